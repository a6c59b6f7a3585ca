// The animation component's frame attachments: the entities that the shown
// frames list (held weapons, projectiles, effects).
#include "components/ZAnimComponent.h"

#include "components/ZFacingComponent.h"
#include "components/ZHandlerComponent.h"
#include "components/ZSpawnComponent.h"
#include "core/ZDataFileCache.h"
#include "entity/ZDataComponent.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityCreation.h"
#include "entity/ZEntityHost.h"
#include "entity/ZGUIDComponent.h"
#include "physics/ZCollision.h"
#include "physics/ZCollisionWorld.h"
#include "physics/ZPhysicsComponents.h"

namespace
{
// Accepts a null entity, so lookups can be chained onto owners and resolved handles without a
// separate test.
template <class T>
T* Of(ZEntity* entity)
{
    return entity ? entity->GetComponent<T>() : nullptr;
}

ZEntity* ResolveEntity(ZHandle handle)
{
    return DynamicCast<ZEntity>(ZHandleTable::GetInstance()->Resolve(handle));
}

// The name alone identifies an attachment, so two records with the same name in one frame share a
// single live entry.
i32 FindByName(const ZArray<ZAnimAttachInstance>& list, ZHashedString name)
{
    for (u32 i = 0; i < list.Count(); ++i)
        if (list[i].name == name)
            return static_cast<i32>(i);
    return -1;
}

// The data component that pays for a creation: the owner's, else that of
// its handler's target.
ZDataComponent* PayingData(ZEntity* owner)
{
    if (ZDataComponent* data = Of<ZDataComponent>(owner))
        return data;
    ZHandlerComponent* handler = Of<ZHandlerComponent>(owner);
    return handler ? Of<ZDataComponent>(ResolveEntity(handler->target)) : nullptr;
}

// The entity of the owner in front of which free instances are placed,
// with its collision primitive.
ZCollisionInstance* CurrentPrimitive(ZEntity* entity)
{
    ZCollisionComponent* collision = Of<ZCollisionComponent>(entity);
    return collision ? collision->GetCurrentPrimitive() : nullptr;
}
} // namespace

// Brings the live list in line with the frame in two passes: move or create what is listed, then
// drop what is not. With A live and a frame listing A and B, A is only moved and B is created; a
// later frame listing just B removes A. Answers false when this component was destroyed on the
// way, and the caller must then not touch it.
bool ZAnimComponent::RunFrameEvents(ZAnimSequence* sequence, const ZArray<ZAnimAttachInstance>& attachments)
{
    const ZHandle self = ZHandle::FromObject(this);
    // A copy: what the creations run may not reach the frame, but keep the
    // walk independent of it all the same.
    const ZArray<ZAnimAttachInstance> list = attachments;
    for (const ZAnimAttachInstance& record : list)
    {
        const i32 known = FindByName(attachmentInstances, record.name);
        if (known >= 0)
        {
            ZAnimAttachInstance& live = attachmentInstances[known];
            const f32 dx = live.location.x - record.location.x;
            const f32 dy = live.location.y - record.location.y;
            // Compares squared distance, so moves of up to 0.01 units are ignored. Depth takes no
            // part.
            if (dx * dx + dy * dy > 0.0001f)
            {
                live.location.x = record.location.x;
                live.location.y = record.location.y;
                // Free instances hold a null handle, so for them only the recorded location
                // changes and the entity is left alone.
                if (ZBasingComponent* basing = Of<ZBasingComponent>(ResolveEntity(live.instance)))
                {
                    basing->BaseOffset.x = record.location.x;
                    basing->BaseOffset.y = record.location.y;
                }
            }
            continue;
        }
        // Added before the creation, which stores the new entity's handle in this slot. The entry
        // also stays when nothing gets created.
        attachmentInstances.Add(record);
        if (!CreateAttachInstance(sequence, record, attachmentInstances.Count() - 1))
            return false;
    }

    // Names the frame no longer lists leave; hard-attached entities go
    // with them, free ones (null handles) live on.
    for (u32 i = 0; i < attachmentInstances.Count();)
    {
        // The index advances only for entries that are kept; after a removal another entry
        // occupies slot i and has to be tested as well.
        if (FindByName(list, attachmentInstances[i].name) >= 0)
        {
            ++i;
            continue;
        }
        // The handle is saved and the entry removed before Destroy, so code run by the destruction
        // already finds the list without it. That code may also take this component down, hence
        // the test that follows.
        const ZHandle instance = attachmentInstances[i].instance;
        attachmentInstances.RemoveAt(i);
        if (ZEntity* entity = ResolveEntity(instance))
        {
            ZEntity::Destroy(entity);
            if (ZHandleTable::GetInstance()->Resolve(self) != this)
                return false;
        }
    }
    return true;
}

// Creates one listed entity, at the entry liveIndex of the live list. False means only that this
// component no longer exists; a refused, unknown or failed creation answers true, so the caller
// goes on with the next record.
bool ZAnimComponent::CreateAttachInstance(ZAnimSequence* sequence, const ZAnimAttachInstance& record,
                                          u32 liveIndex)
{
    // Queries, creation and playback can run code that destroys this component, so the handle is
    // resolved again after them, before any member is used.
    const ZHandle self = ZHandle::FromObject(this);
    ZEntity* owner = GetOwner();
    const ZHashedString sequenceName = sequence ? sequence->name : ZHashedString();

    // The template's name.
    const char* templateText = record.spawnTemplate.GetString();
    ZString text(templateText ? templateText : "");
    // The record's template name is the starting value, and the query may replace it.
    if (record.queryCallback && TemplateQuery.IsSet())
        TemplateQuery.Call(owner, const_cast<ZHashedString*>(&sequenceName), &text);
    if (ZHandleTable::GetInstance()->Resolve(self) != this)
        return false;
    const ZHashedString templateName = text.IsEmpty() ? ZHashedString() : ZHashedString(text.GetText());

    // What the creation costs; a refused one stays in the live list, so it
    // is not tried again while the following frames list it.
    if (CostQuery.IsSet())
    {
        ZHashedString valueName;
        f32 amount = 0.0f;
        CostQuery.Call(owner, const_cast<ZHashedString*>(&sequenceName), &valueName, &amount);
        if (ZHandleTable::GetInstance()->Resolve(self) != this)
            return false;
        // Without a value name, a positive amount, a paying component or a matching datum, the
        // creation costs nothing.
        ZDataComponent* data = !valueName.IsNull() && amount > 0.0f ? PayingData(owner) : nullptr;
        ZDatum value;
        if (data && data->GetDatum(valueName, value))
        {
            // A value of 5 and an amount of 3 leave 2; a value of 2 is refused and nothing is
            // taken.
            if (static_cast<f32>(value.intValue) < amount)
                return true;
            data->SubtractFromDatum(valueName, ZDatum::MakeInt(static_cast<i32>(amount)));
            data->MaxDatum(valueName, ZDatum::MakeInt(0));
        }
    }

    const ZHashedString fileName = ZDataFileCache::GetInstance()->FindName(templateName);
    if (fileName.IsNull())
        return true;
    ZEntity* entity = CreateEntity<ZEntity>(fileName.GetValue(), ZHandle(), ZGUIDComponent::kNoGUID);
    if (ZHandleTable::GetInstance()->Resolve(self) != this)
        return false;
    if (!entity)
        return true;
    // The new entity can vanish during later calls too, so it is checked through this handle
    // before its components are used again.
    const ZHandle made = ZHandle::FromObject(entity);

    if (ZHandlerComponent* handler = entity->GetComponent<ZHandlerComponent>())
    {
        ZHandlerComponent* ownerHandler = Of<ZHandlerComponent>(owner);
        // An owner that has a handler itself passes on its own target, so entities created in a
        // chain all point to the same one instead of to the link before them.
        handler->target = ownerHandler ? ownerHandler->target : ZHandle::FromObject(owner);
    }
    // Only free instances are handed to the host; hard-attached ones are tracked through the
    // handle in the live list.
    if (!record.hardAttach)
        ZEntityHost::Get()->AddSpawnedEntity(entity);
    ZFacingComponent* ownerFacing = Of<ZFacingComponent>(owner);
    if (ZFacingComponent* facing = entity->GetComponent<ZFacingComponent>())
        if (ownerFacing)
            facing->facing = ownerFacing->facing;

    // Where it appears: the owner's position plus the location, mirrored
    // for a free instance of an owner facing left; its own depth stays.
    ZSpatialComponent* ownerSpatial = Of<ZSpatialComponent>(owner);
    ZSpatialComponent* spatial = entity->GetComponent<ZSpatialComponent>();
    if (ownerSpatial && spatial)
    {
        // With the owner at x 10 and a location x of 2, an owner facing left puts a free instance
        // at 8, but a hard-attached one at 12.
        ZVector3 offset = record.location;
        if (ownerFacing && ownerFacing->facing == ZFacingComponent::kLeft && !record.hardAttach)
            offset.x = -offset.x;
        spatial->Current.Position.x = ownerSpatial->Current.Position.x + offset.x;
        spatial->Current.Position.y = ownerSpatial->Current.Position.y + offset.y;
    }
    if (!record.hardAttach)
    {
        PlaceFreeInstance(entity);
        if (VelocityQuery.IsSet() && spatial)
        {
            // The query receives the entity's current velocity and may change it. The result is
            // written back only after both this component and the entity are known to have
            // survived the call.
            ZVector3 velocity = spatial->Current.Velocity;
            VelocityQuery.Call(owner, const_cast<ZHashedString*>(&sequenceName), &velocity);
            if (ZHandleTable::GetInstance()->Resolve(self) != this)
                return false;
            if (ResolveEntity(made) != entity)
                return true;
            spatial->Current.Velocity = velocity;
        }
    }
    // Follows the position and velocity writes above, so the history restarts from the chosen
    // place and not from where the entity was created.
    if (spatial)
        spatial->ResetTransformHistory();

    if (record.hardAttach)
    {
        ZBasingComponent* basing = entity->GetComponent<ZBasingComponent>();
        ZAttachmentComponent* attachment = entity->GetComponent<ZAttachmentComponent>();
        if (basing && attachment)
        {
            // The base is set first, then the offset is stored from the position assigned above.
            // The direct PostTick call applies the attachment at once, without waiting for the
            // entity's next tick.
            basing->BaseOn(self);
            basing->StoreBaseOffset();
            attachment->PostTick(0.0f, kPhaseFixed);
        }
        if (ZHandleTable::GetInstance()->Resolve(self) != this)
            return false;
        if (ResolveEntity(made) != entity)
            return true;
    }

    ZAnimComponent* anim = entity->GetComponent<ZAnimComponent>();
    static const ZHashedString emptyText("");
    // A null, empty or unknown sequence name leaves the entity's own animation as it is.
    if (anim && !record.play.IsNull() && record.play != emptyText && anim->HasSequence(record.play))
    {
        anim->StopAllSequences(false);
        // Stopping sequences may destroy the entity or replace its animation component, so both
        // are checked before anim is used again.
        if (ResolveEntity(made) == entity && entity->GetComponent<ZAnimComponent>() == anim)
            anim->PlaySequence(record.play, false, -1.0f);
        if (ZHandleTable::GetInstance()->Resolve(self) != this)
            return false;
    }

    // The calls above may have changed the live list, so the slot is verified by range and name. A
    // free instance gets a null handle, which keeps later clean-up from destroying it.
    if (liveIndex < attachmentInstances.Count() && attachmentInstances[liveIndex].name == record.name)
        attachmentInstances[liveIndex].instance = record.hardAttach ? made : ZHandle();
    if (ZSpawnComponent* spawn = Of<ZSpawnComponent>(owner))
        if (ResolveEntity(made) == entity)
            spawn->AdoptTrap(templateName, entity);
    return ZHandleTable::GetInstance()->Resolve(self) == this;
}

// Sweeps the new entity from the owner to its intended position and stops it at the first contact,
// so it does not appear beyond an obstacle between the two.
void ZAnimComponent::PlaceFreeInstance(ZEntity* entity)
{
    ZEntity* owner = GetOwner();
    ZCollisionInstance* ownerPrimitive = CurrentPrimitive(owner);
    ZCollisionInstance* primitive = CurrentPrimitive(entity);
    ZCollisionComponent* collision = Of<ZCollisionComponent>(entity);
    ZSpatialComponent* spatial = Of<ZSpatialComponent>(entity);
    // Without both primitives and a place to move there is nothing to sweep.
    if (!ownerPrimitive || !primitive || !collision || !spatial)
        return;

    ZVector3 p0;
    ownerPrimitive->GetWorldPosition(p0);
    ZVector3 facedOffset;
    primitive->GetFacedOffset(facedOffset);
    // Taking off the primitive's own offset makes the start an entity position that puts the
    // primitive, not the entity's origin, on the owner's primitive.
    p0 = p0 - facedOffset;
    ZCollisionBounds bounds;
    primitive->GetBounds(bounds, ZCollisionInterface::kBoundsMargin);
    f32 hx = (bounds.Max.x - bounds.Min.x) / 2.0f;
    f32 hz = (bounds.Max.z - bounds.Min.z) / 2.0f;
    if (ZFacingComponent* facing = Of<ZFacingComponent>(owner))
    {
        // The start is pulled back by half the entity's size, signed by the facing scale. With the
        // start at x 10 and bounds 2 wide, a scale of 1 gives 9 and a scale of -1 gives 11. An
        // owner without a facing component skips this.
        const ZVector3 scale = facing->FacingToScale();
        hx *= scale.x;
        hz *= scale.z;
        p0.x -= hx;
        p0.z -= hz;
    }
    const ZVector3 end = spatial->Current.Position;
    // The start takes its height from the end point, so the sweep never moves vertically.
    const ZVector3 start(p0.x, end.y, p0.z);

    // One list for every placement.
    static ZArray<ZCollisionContact> contacts;
    // The list is static and keeps its contents between calls; it is emptied so that the contact
    // read below belongs to this sweep.
    contacts.Clear();
    const bool clear = ZCollision::SweepInstance(primitive, start, end, ZCollisionWorld::GetInstance()->Instances,
                                                 contacts, ZCollision::kOptionStopAtContact, collision->SweepMask);
    if (!clear && contacts.Count() > 0)
        spatial->Current.Position = contacts[0].Point;
}

void ZAnimComponent::DestroyAttachedInstances(ZAnimSequence* sequence)
{
    // Works on a copy with the member list already empty, so code run by a destruction sees no
    // live attachments. The loop uses no members after this, so it can finish even if this
    // component is destroyed meanwhile.
    const ZArray<ZAnimAttachInstance> live = attachmentInstances;
    attachmentInstances.Clear();
    for (const ZAnimAttachInstance& record : live)
    {
        ZEntity* entity = ResolveEntity(record.instance);
        // Skips entries without an entity, such as free instances and refused creations.
        if (!entity)
            continue;
        if (ZBasingComponent* basing = entity->GetComponent<ZBasingComponent>())
        {
            basing->UnbaseAll();
            // The base is notified before the pointer is cleared, since that pointer is the only
            // way to reach it here.
            if (ZBasingComponent* baseBasing = Of<ZBasingComponent>(basing->Base))
                baseBasing->OnUnbased(entity);
            basing->Base = nullptr;
            basing->HardAttach = false;
        }
        // The unbasing calls may already have destroyed the entity, so it is resolved again first.
        if (ResolveEntity(record.instance) == entity)
            ZEntity::Destroy(entity);
    }
}
