/*
 * Makes entities from a template on a timer, up to a limit, and keeps handles to them. Define
 * reads the settings and any saved handles, Tick counts down and creates, and AdoptSpawned
 * restarts the timer, places the entity and records its handle. OnEntityLoaded hooks
 * OnFollowedDeleted to the owner's delete component, and that callback frees a place when a
 * followed entity goes. AdoptTrap brings entities with a listed trap name into the same count.
 */
#include "components/ZSpawnComponent.h"

#include "core/ZLog.h"
#include "core/ZTempString.h"
#include "entity/ZDeleteComponent.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityCreation.h"
#include "entity/ZEntityHost.h"
#include "entity/ZGUIDComponent.h"
#include "physics/ZPhysicsComponents.h"

namespace
{
struct Keys
{
    ZHashedString templateKey{"Template"}, inheritLocation{"InheritLocation"}, autonomous{"Autonomous"},
        firstSpawn{"FirstSpawn"}, nextSpawn{"NextSpawn"}, maxSpawn{"MaxSpawn"}, trap{"Trap"}, name{"Name"};
    ZHashedString count{"NumSpawnedHandles"};
};

const Keys& K()
{
    static const Keys keys;
    return keys;
}

// One log line per missing template for the run, however many spawners
// name it and however often they try.
void LogMissingTemplate(const ZString& path)
{
    static ZArray<ZString> logged;
    for (const ZString& name : logged)
        if (name == path)
            return;
    logged.Add(path);
    ZLog::LogLine(ZTempString::Format(
        "Spawn: the template \"%s\" has no definition; nothing is spawned from it (the spawner keeps trying).",
        path.GetText()));
}
} // namespace

ZSpawnComponent::ZSpawnComponent() : ZTickable(kPhaseFixed | kPhaseLate) {}

void ZSpawnComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Spawn");
    out = name;
}

void ZSpawnComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    const Keys& k = K();
    if (const ZString* text = definition.FindValue(k.templateKey))
    {
        templateName = *text;
        templateName += ".zdd";
    }
    if (const ZString* text = definition.FindValue(k.inheritLocation))
        inheritLocation = text->ToBool();
    if (const ZString* text = definition.FindValue(k.autonomous))
        autonomous = text->ToBool();
    // FirstSpawn loads the running timer itself, while NextSpawn is the wait that AdoptSpawned
    // loads later.
    if (const ZString* text = definition.FindValue(k.firstSpawn))
        spawnTimer = text->ToFloat();
    if (const ZString* text = definition.FindValue(k.nextSpawn))
        nextSpawn = text->ToFloat();
    if (const ZString* text = definition.FindValue(k.maxSpawn))
        maxSpawn = text->ToInt();
    for (const EZNode& child : definition.GetChildren())
    {
        if (child.IsNull())
            break;
        if (child.GetName() != k.trap)
            continue;
        if (const ZString* text = child.FindValue(k.name))
            trapNames.Add(text->IsEmpty() ? ZHashedString() : ZHashedString(text->GetText()));
    }

    i32 count = 0;
    // A count of 5 with keys for 0 to 2 restores three handles; a count of 0 or none leaves the
    // list as it was.
    if (ZStateValues::GetInt(definition, k.count, count) && count > 0)
    {
        // As many handles as the save holds keys for, however large the
        // count it claims.
        spawned.Clear();
        for (i32 i = 0; i < count; ++i)
        {
            ZHandle handle;
            if (!ZStateValues::GetHandle(definition, ZStateValues::IndexedKey("SpawnedHandles[%d]", i), handle))
                break;
            spawned.Add(handle);
        }
    }
}

void ZSpawnComponent::SerializeState(EZNode& out)
{
    const Keys& k = K();
    ZStateValues::SetInt(out, k.count, static_cast<i32>(spawned.Count()));
    for (u32 i = 0; i < spawned.Count(); ++i)
        ZStateValues::SetHandle(out, ZStateValues::IndexedKey("SpawnedHandles[%d]", static_cast<i32>(i)),
                                spawned[i]);
}

void ZSpawnComponent::OnEntityLoaded()
{
    ZEntity* owner = GetOwner();
    if (ZDeleteComponent* del = owner ? owner->GetComponent<ZDeleteComponent>() : nullptr)
        del->SetFollowedDeletedCallback(&OnFollowedDeleted);
}

// A timer of exactly 0 counts as ready. Neither the autonomous flag nor the template is looked at,
// so the answer also holds for a spawner that does not create by itself.
bool ZSpawnComponent::CanSpawn() const
{
    return !(spawnTimer > 0.0f) && static_cast<i32>(spawned.Count()) < maxSpawn;
}

void ZSpawnComponent::Tick(f32 dt, u8 phase)
{
    if (phase != kPhaseFixed)
        return;
    // The timer stands still while the limit is reached: with NextSpawn 2 and MaxSpawn 3, the
    // third adoption sets it to 2, and that wait begins only once a handle is removed.
    if (static_cast<i32>(spawned.Count()) >= maxSpawn)
        return;
    spawnTimer -= dt;
    if (spawnTimer > 0.0f)
        return;
    if (!autonomous || templateName.IsEmpty())
        return;
    ZEntityHost* host = ZEntityHost::Get();
    const ZString path = host->BuildDataPath(templateName.GetText());
    const u32 file = ZHashedString(path.GetText()).GetValue();
    // A template without a definition (a misspelt name) would make a bare
    // entity and fill the spawner with invisible ones: nothing is made, and
    // the next step tries again.
    if (LoadEntityDefinition(file).IsNull())
    {
        LogMissingTemplate(path);
        return;
    }
    // Creating the entity may run code that removes this spawner; the handle shows afterwards
    // whether this object is still there.
    const ZHandle self = ZHandle::FromObject(this);
    ZEntity* entity = CreateEntity<ZEntity>(file, ZHandle(), ZGUIDComponent::kNoGUID);
    if (!entity)
        return;
    // The host gets the entity in either case, before members of this object are touched again.
    host->AddSpawnedEntity(entity);
    if (ZHandleTable::GetInstance()->Resolve(self) == this)
        AdoptSpawned(entity);
}

void ZSpawnComponent::AdoptSpawned(ZEntity* entity)
{
    if (!entity)
        return;
    spawnTimer = nextSpawn;
    ZEntity* owner = GetOwner();
    ZDeleteComponent* ownDelete = owner ? owner->GetComponent<ZDeleteComponent>() : nullptr;
    // The owner follows the entity only when both have a delete component; otherwise no following
    // is set up here and the handle keeps counting towards MaxSpawn.
    if (ZDeleteComponent* theirDelete = ownDelete ? entity->GetComponent<ZDeleteComponent>() : nullptr)
        theirDelete->AddFollower(owner);
    ZSpatialComponent* mine = owner ? owner->GetComponent<ZSpatialComponent>() : nullptr;
    ZSpatialComponent* theirs = entity->GetComponent<ZSpatialComponent>();
    if (inheritLocation && mine && theirs)
    {
        // The entity keeps its own height: an owner at (10, 20, 5) and an entity at z = 1 give
        // (10, 20, 1). The velocity is set after the copy, which would otherwise carry over the
        // owner's.
        const f32 z = theirs->Current.Position.z;
        theirs->Current = mine->Current;
        theirs->Current.Position.z = z;
        theirs->Current.Velocity = spawnVelocity;
        theirs->ResetTransformHistory();
    }
    spawned.Add(ZHandle::FromObject(entity));
}

// A name listed twice adopts once, and an unlisted name does nothing.
void ZSpawnComponent::AdoptTrap(ZHashedString name, ZEntity* entity)
{
    for (const ZHashedString& trap : trapNames)
        if (trap == name)
        {
            AdoptSpawned(entity);
            return;
        }
}

bool ZSpawnComponent::OnFollowedDeleted(ZEntity* owner, ZEntity* deleted)
{
    ZSpawnComponent* spawn = owner ? owner->GetComponent<ZSpawnComponent>() : nullptr;
    if (!spawn || !deleted)
        return false;
    // Compared by handle id, since the list holds handles; the loop stops at the removal, so the
    // shifted indices do not matter.
    const u32 id = ZHandle::FromObject(deleted).GetId();
    for (u32 i = 0; i < spawn->spawned.Count(); ++i)
        if (spawn->spawned[i].GetId() == id)
        {
            spawn->spawned.RemoveAt(i);
            break;
        }
    return false;
}
