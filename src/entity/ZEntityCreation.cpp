/*
 * Builds entities from data definitions and tears them down, carrying their state across through
 * the save data. CreateEntityOfClass and ZEntity::Create both end in CreateFrom, which checks the
 * saved state, runs the entity factories, ties the GUID, makes and defines the components, then
 * hands over to FinishLoad. The entry points look the definition up and pass its root node down to
 * the helpers. Destroy writes the state that a later creation with the same GUID reads back.
 */
#include "entity/ZEntityCreation.h"

#include <cstring>

#include "core/EZNode.h"
#include "core/ZDataFileCache.h"
#include "core/ZHashedString.h"
#include "core/ZLog.h"
#include "core/ZStringUtil.h"
#include "core/ZTempString.h"
#include "entity/ZComponentFactory.h"
#include "entity/ZDeleteComponent.h"
#include "entity/ZEngineComponentHooks.h"
#include "entity/ZEntityFactories.h"
#include "entity/ZEntityHost.h"
#include "entity/ZGUIDComponent.h"
#include "entity/ZSaveData.h"
#include "entity/ZScriptComponent.h"
#include "entity/ZSerialComponent.h"

namespace
{
const ZHashedString& ClassKey()
{
    static const ZHashedString key("Class");
    return key;
}

const ZHashedString& NameKey()
{
    static const ZHashedString key("Name");
    return key;
}

const ZHashedString& GUIDKey()
{
    static const ZHashedString key("GUID");
    return key;
}

// Folds a null entity and one without a GUID component into kNoGUID, so callers test a single
// value.
u32 GUIDOf(ZEntity* entity)
{
    ZGUIDComponent* guid = entity ? entity->GetComponent<ZGUIDComponent>() : nullptr;
    return guid ? guid->GetGUID() : ZGUIDComponent::kNoGUID;
}

bool IsPermanentlyDeleted(ZEntity* entity)
{
    ZDeleteComponent* del = entity->GetComponent<ZDeleteComponent>();
    return del && del->IsPermanentlyDead();
}

// The serial components of the entity's map entries, in ascending key
// order, once per entry (a snapshot, so that the calls may add entries).
void SerialEntries(ZEntity* entity, ZArray<ZSerialComponent*>& out)
{
    u32 serialId;
    ZSerialComponent::StaticTypeId(&serialId);
    for (auto it = entity->ComponentsBegin(); it.IsValid(); it.Next())
    {
        ZComponent* component = it.Value();
        if (component && component->IsA(serialId))
            out.Add(static_cast<ZSerialComponent*>(component));
    }
}

bool HasComponents(ZEntity* entity)
{
    return entity->ComponentsBegin().IsValid();
}
} // namespace

bool IsContentName(const char* name)
{
    if (!name || !name[0])
        return false;
    // A colon is refused at any position, not just after a drive letter.
    if (name[0] == '/' || name[0] == '\\' || std::strchr(name, ':'))
        return false;
    const char* part = name;
    while (*part)
    {
        const char* end = part;
        while (*end && *end != '/' && *end != '\\')
            ++end;
        // Only a whole part equal to ".." is refused: "maps/../x" fails at its second part, while
        // "a..b" is one four-character part and passes.
        if (end - part == 2 && part[0] == '.' && part[1] == '.')
            return false;
        part = *end ? end + 1 : end;
    }
    return true;
}

const EZNode& LoadEntityDefinition(u32 nameId)
{
    const ZHashedString name = ZHashedString::FromValue(nameId);
    if (name.IsNull())
        return EZNode::GetNullNode();
    const char* text = name.GetString();
    if (!text || !text[0])
        return EZNode::GetNullNode();
    if (!IsContentName(text))
    {
        ZLog::LogLine(ZTempString::Format("Definition name \"%s\" is not a content name; nothing loaded.", text));
        return EZNode::GetNullNode();
    }
    const EZNode* root = ZDataFileCache::GetInstance()->GetOrLoad(name);
    return root ? *root : EZNode::GetNullNode();
}

namespace
{
u32 ResolveClassIn(const EZNode& root, u32 classId)
{
    // There is no early exit, so the last "Class" child with a "Name" wins; without one the
    // caller's classId comes back unchanged.
    for (const EZNode& child : root.GetChildren())
    {
        if (child.GetName() != ClassKey())
            continue;
        if (const ZString* text = child.FindValue(NameKey()))
            classId = ZHashedString(text->GetText()).GetValue();
    }
    return classId;
}

ZEntity* CreateFrom(const EZNode& root, u32 nameId, u32 classId, ZHandle context, u32 guidIn);
} // namespace

u32 ResolveEntityClass(u32 nameId, u32 classId)
{
    return ResolveClassIn(LoadEntityDefinition(nameId), classId);
}

ZEntity* CreateEntityOfClass(u32 nameId, u32 classId, ZHandle context, u32 guid)
{
    const EZNode& root = LoadEntityDefinition(nameId);
    return CreateFrom(root, nameId, ResolveClassIn(root, classId), context, guid);
}

bool DataFileHasEntry(u32 nameId, u32 childNameId)
{
    for (const EZNode& child : LoadEntityDefinition(nameId).GetChildren())
        if (child.GetName().GetValue() == childNameId)
            return true;
    return false;
}

namespace
{
u32 ResolveGUIDIn(const EZNode& root, u32 guid)
{
    for (const EZNode& child : root.GetChildren())
    {
        if (child.GetName() != GUIDKey())
            continue;
        const ZString* text = child.FindValue(GUIDKey());
        // The text "assign" leaves the GUID found so far in place. With 5 from the caller and
        // children "1A" then "assign", the result is 0x1A.
        if (text && !text->EqualsNoCase("assign"))
            guid = ZStringUtil::ParseHex(text->GetText());
    }
    return guid;
}

bool ShouldCreateFrom(const EZNode& root, u32 guid)
{
    // The GUID is resolved first because saved state is filed under the definition's GUID when it
    // has one. Without any GUID there is no state to consult, so the entity may be made.
    const u32 resolved = ResolveGUIDIn(root, guid);
    if (resolved == ZGUIDComponent::kNoGUID)
        return true;
    static const ZHashedString deleteName("Delete");
    static const ZHashedString deadKey("Dead");
    const EZNode& state = ZSaveData::GetInstance()->GetEntityState(resolved);
    for (const EZNode& child : state.GetChildren())
    {
        if (child.GetName() != deleteName)
            continue;
        const ZString* dead = child.FindValue(deadKey);
        if (dead && dead->EqualsNoCase("true"))
            return false;
    }
    return true;
}

// Both passes over the definition's children: every component made, then
// every component defined from its child in order.
void CreateComponentsFrom(ZEntity* entity, const EZNode& root)
{
    const ZArray<EZNode>& children = root.GetChildren();
    // Making every component before defining any lets a Define find siblings that stand later in
    // the definition. The second pass calls the factories again and relies on them returning the
    // component already added instead of making another.
    for (const EZNode& child : children)
        RunComponentFactories(entity, child.GetName().GetValue());
    u32 definedId;
    ZDefinedComponent::StaticTypeId(&definedId);
    for (const EZNode& child : children)
    {
        ZComponent* component = RunComponentFactories(entity, child.GetName().GetValue());
        if (component && component->IsA(definedId))
            static_cast<ZDefinedComponent*>(component)->Define(child, false);
    }
}
} // namespace

u32 ZEntity::ResolveGUID(u32 guid, u32 nameId)
{
    return ResolveGUIDIn(LoadEntityDefinition(nameId), guid);
}

bool ZEntity::ShouldCreate(u32 guid, u32 nameId)
{
    return ShouldCreateFrom(LoadEntityDefinition(nameId), guid);
}

// Takes classId as given; unlike CreateEntityOfClass, it does not consult the definition's "Class"
// child.
ZEntity* ZEntity::Create(u32 nameId, u32 classId, ZHandle context, u32 guidIn)
{
    // The definition is looked up once; the cached tree stays valid.
    return CreateFrom(LoadEntityDefinition(nameId), nameId, classId, context, guidIn);
}

namespace
{
ZEntity* CreateFrom(const EZNode& root, u32 nameId, u32 classId, ZHandle context, u32 guidIn)
{
    // Checked before the factories run, so a refusal leaves no object to undo.
    if (!ShouldCreateFrom(root, guidIn))
        return nullptr;
    static const ZHashedString entityClass("Entity");
    if (ZHashedString::FromValue(classId).IsNull())
        classId = entityClass.GetValue();

    ZEntity* entity = RunEntityFactories(classId);
    if (!entity)
    {
        const char* className = ZHashedString::FromValue(classId).GetString();
        const char* defName = ZHashedString::FromValue(nameId).GetString();
        ZLog::LogLine(ZTempString::Format("No entity factory makes class \"%s\" (definition \"%s\"); no entity made.",
                                          className ? className : "?", defName ? defName : "?"));
        return nullptr;
    }
    const u32 guid = ResolveGUIDIn(root, guidIn);
    // Tied before any component exists, so handles taken while the components load already use the
    // id that belongs to the GUID.
    if (guid != ZGUIDComponent::kNoGUID)
        ZHandleTable::GetInstance()->RegisterGUID(entity, guid);
    entity->SetNameId(ZHashedString::FromValue(nameId));
    // This tests the caller's GUID, not the resolved one: when only the definition supplies a
    // GUID, the handle table learns it above but no component is added here.
    if (guidIn != ZGUIDComponent::kNoGUID)
        AddComponent<ZGUIDComponent>(entity)->SetGUID(guidIn);
    CreateComponentsFrom(entity, root);
    ZEntity::FinishLoad(entity, nameId, context);
    // The GUID is read back from the component after loading, so the map holds the value the
    // entity ended up with. Until this line FindByGUID cannot return the entity, even from its own
    // load callbacks.
    ZEntity::LiveEntities.Insert(entity, GUIDOf(entity));
    return entity;
}
} // namespace

void ZEntity::CreateComponents(ZEntity* entity, u32 nameId)
{
    if (entity)
        CreateComponentsFrom(entity, LoadEntityDefinition(nameId));
}

// The order matters: saved values are applied first, so the script's messages and the
// OnEntityLoaded calls see the restored state. The spawn hook comes last and receives a fully
// loaded entity.
void ZEntity::FinishLoad(ZEntity* entity, u32 nameId, ZHandle context)
{
    if (!entity)
        return;
    bool foundState = false;
    const u32 guid = GUIDOf(entity);
    if (guid != ZGUIDComponent::kNoGUID && ZSaveData::GetInstance()->HasEntityState(guid))
    {
        foundState = true;
        // A copy: a component's Define may reach the save data.
        const EZNode state = ZSaveData::GetInstance()->GetEntityState(guid);
        ZArray<ZSerialComponent*> serials;
        SerialEntries(entity, serials);
        for (ZSerialComponent* serial : serials)
        {
            ZHashedString dataName;
            serial->GetDataName(dataName);
            // The flag tells the component that the data is saved state; CreateComponentsFrom
            // passes false for definition data.
            serial->Define(state.FindChild(0, dataName), true);
        }
    }
    if (ZScriptComponent* script = entity->GetComponent<ZScriptComponent>())
        script->RunOnFullyLoaded(ZHandle::FromObject(entity), context, foundState);
    if (EngineComponentHooks().setRespawnDefinition)
        EngineComponentHooks().setRespawnDefinition(entity, ZHashedString::FromValue(nameId));
    if (HasComponents(entity))
    {
        // Collected afresh, because the script messages and the respawn hook may have entered
        // components since the first snapshot.
        ZArray<ZSerialComponent*> serials;
        SerialEntries(entity, serials);
        for (ZSerialComponent* serial : serials)
            serial->OnEntityLoaded();
    }
    entity->OnLoaded();
    ZEntityHost::Get()->OnEntitySpawned(entity);
}

// False for null, and for an entity that is both permanently dead and carries a GUID accepted by
// IsAssignedGUID. An entity without a GUID component gives true here; StoreSavedState turns it
// away itself.
bool ZEntity::ShouldStoreState(ZEntity* entity)
{
    if (!entity)
        return false;
    ZGUIDComponent* guid = entity->GetComponent<ZGUIDComponent>();
    return !(guid && ZGUIDComponent::IsAssignedGUID(guid->GetGUID()) && IsPermanentlyDeleted(entity));
}

void ZEntity::StoreSavedState(ZEntity* entity)
{
    ZGUIDComponent* guidComponent = entity ? entity->GetComponent<ZGUIDComponent>() : nullptr;
    if (!guidComponent)
        return;
    const u32 guid = guidComponent->GetGUID();
    ZSaveData* save = ZSaveData::GetInstance();
    if (!ShouldStoreState(entity))
    {
        // Dropping the old entry keeps a later load from laying stale state over a new entity with
        // this GUID.
        save->RemoveEntityState(guid);
        return;
    }
    // Starting from a copy of the stored state keeps the entries that no serial component touches.
    EZNode state = save->GetEntityState(guid);
    ZArray<ZSerialComponent*> serials;
    SerialEntries(entity, serials);
    for (ZSerialComponent* serial : serials)
        serial->StoreState(state);
    // The entry is looked up only after the StoreState calls, so no reference into the save data
    // is held while component code runs.
    save->FindOrAddEntityState(guid) = state;
}

// The components must outlive everything up to the delete: the GUID, the deletion mark and the
// stored state are all read from them. The pointer is dead on return.
void ZEntity::Destroy(ZEntity* entity)
{
    if (!entity)
        return;
    if (ZGUIDComponent* guid = entity->GetComponent<ZGUIDComponent>())
        if (guid->GetGUID() != ZGUIDComponent::kNoGUID && !IsPermanentlyDeleted(entity))
            ZHandleTable::GetInstance()->UnregisterGUID(guid->GetGUID(), entity->GetHandleId());
    // Erased before the hook and the state storing run, so FindByGUID no longer returns an entity
    // that is on its way out.
    LiveEntities.Erase(entity);
    ZEntityHost::Get()->OnEntityRemoved(entity);
    StoreSavedState(entity);
    delete entity;
}
