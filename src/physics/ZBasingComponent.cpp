/*
 * Keeps a two-way link between a rider and its base: Base on the rider's component, Riders on the
 * base's. BaseOn makes both halves, while Release, a change of base and the destructor undo them.
 * Both halves are plain pointers, so code that changes one must change the other. OnBased and
 * OnUnbased update the list before firing their event, so a handler sees the new list.
 */
#include "physics/ZBasingComponent.h"

#include "core/ZWorldUp.h"
#include "entity/ZDeleteComponent.h"
#include "entity/ZEntity.h"
#include "physics/ZCollisionTypes.h"
#include "physics/ZPhysicsGameplayHooks.h"
#include "physics/ZSpatialComponent.h"

namespace
{
ZBasingComponent* BasingOf(ZEntity* entity)
{
    return entity ? entity->GetComponent<ZBasingComponent>() : nullptr;
}

void Release(ZEntity* riderEntity)
{
    ZBasingComponent* rider = BasingOf(riderEntity);
    if (!rider)
        return;
    if (ZBasingComponent* base = BasingOf(rider->Base))
        base->OnUnbased(riderEntity);
    rider->Base = nullptr;
    rider->HardAttach = false;
}
} // namespace

ZBasingComponent::~ZBasingComponent()
{
    UnbaseAll();
    if (ZBasingComponent* base = BasingOf(Base))
        if (base != this)
            base->OnUnbased(GetOwner());
    Base = nullptr;
}

void ZBasingComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    static const ZHashedString role("Role");
    static const ZHashedString hardAttach("HardAttach");
    static const ZHashedString impart("Impart");
    if (const ZString* text = definition.FindValue(role))
    {
        // Roles only switch flags on: "child" defined after "parent" leaves both set, and an
        // unknown word changes nothing.
        if (text->EqualsNoCase("parent"))
            CanBeBase = true;
        else if (text->EqualsNoCase("child"))
            CanRide = true;
        else if (text->EqualsNoCase("both") || text->EqualsNoCase("any") || text->EqualsNoCase("either"))
            CanBeBase = CanRide = true;
    }
    if (const ZString* text = definition.FindValue(hardAttach))
        HardAttach = text->ToBool();
    if (const ZString* text = definition.FindValue(impart))
        Impart = text->ToFloat();
}

// A refused handle leaves the present base and its attachment as they were. Basing again on the
// same base skips the release below, keeps HardAttach and fires no event, since the rider is
// already listed.
void ZBasingComponent::BaseOn(ZHandle handle)
{
    ZRTTIBase* object = ZHandleTable::GetInstance()->Resolve(handle);
    ZBasingComponent* baseBasing = ComponentCast<ZBasingComponent>(object);
    if (!baseBasing)
        return;
    ZEntity* baseEntity = ComponentCast<ZEntity>(object);
    ZDeleteComponent* deletion = baseEntity ? baseEntity->GetComponent<ZDeleteComponent>() : nullptr;
    if (deletion && deletion->IsDead())
        return;
    ZEntity* self = GetOwner();
    if (Base && Base != baseEntity)
    {
        if (ZBasingComponent* old = BasingOf(Base))
            old->OnUnbased(self);
        Base = nullptr;
        // The attachment belonged to the old base. A first base does not come through here, so a
        // HardAttach set by the definition survives it.
        HardAttach = false;
    }
    Base = baseEntity;
    baseBasing->OnBased(self);
}

void ZBasingComponent::OnBased(ZEntity* rider)
{
    for (ZEntity* listed : Riders)
        if (listed == rider)
            return;
    Riders.Add(rider);
    static const ZHashedString event("OnBased");
    FireEvent(event, ZHandle::FromObject(this), ZHandle::FromObject(rider));
}

void ZBasingComponent::OnUnbased(ZEntity* rider)
{
    for (u32 i = 0; i < Riders.Count(); ++i)
    {
        if (Riders[i] == rider)
        {
            // Removal comes before the event, and the loop ends right after it, so a handler may
            // change Riders freely.
            Riders.RemoveAt(i);
            static const ZHashedString event("OnUnbased");
            FireEvent(event, ZHandle::FromObject(this), ZHandle::FromObject(rider));
            return;
        }
    }
}

void ZBasingComponent::UnbaseAll()
{
    // Each release takes the rider off this list and may run scripts: walk
    // a copy, by handle.
    ZArray<ZHandle> riders;
    for (ZEntity* rider : Riders)
        riders.Add(ZHandle::FromObject(rider));
    const ZHandle self = ZHandle::FromObject(this);
    for (const ZHandle& handle : riders)
    {
        Release(DynamicCast<ZEntity>(ZHandleTable::GetInstance()->Resolve(handle)));
        // A handler may have deleted this component; its members must not be touched after that.
        if (ZHandleTable::GetInstance()->Resolve(self) != this)
            return;
    }
    Riders.Reset();
}

bool ZBasingComponent::TryBaseOn(ZBasingComponent* rider, ZBasingComponent* base, const ZVector3& normal)
{
    // With unit vectors, 0.8 is a tilt of about 37 degrees from straight up. Writing the test as a
    // negated "greater than" also refuses a NaN normal.
    if (!rider || !base || !rider->CanRide || !base->CanBeBase || !(ZVector3::Dot(normal, WorldUp) > 0.8f))
        return false;
    rider->BaseOn(ZHandle::FromObject(base));
    return true;
}

bool ZBasingComponent::TryBaseEitherWay(const ZCollisionContact& contact, ZBasingComponent* first,
                                        ZBasingComponent* second)
{
    if (TryBaseOn(first, second, contact.ResponseNormal))
        return true;
    // The normal is turned round for the second party. An upward part of 1 lets the first ride, -1
    // becomes 1 here and lets the second ride, and a side hit of 0 fits neither.
    return TryBaseOn(second, first, ZVector3() - contact.ResponseNormal);
}

void ZBasingComponent::StoreBaseOffset()
{
    if (!Base)
        return;
    // Set even when a spatial component is missing; BaseOffset then keeps its earlier value.
    HardAttach = true;
    ZSpatialComponent* own = GetOwner() ? GetOwner()->GetComponent<ZSpatialComponent>() : nullptr;
    ZSpatialComponent* base = Base->GetComponent<ZSpatialComponent>();
    if (own && base)
        BaseOffset = own->Current.Position - base->Current.Position;
}

ZVector3 ZBasingComponent::GetBaseOffset() const
{
    ZVector3 offset = BaseOffset;
    ZVector3 scale;
    const ZPhysicsGameplayHooks& hooks = PhysicsGameplayHooks();
    // Only x is scaled: a stored x of 10 with a scale of -1 gives -10. Without the hook, or when
    // it returns false, the stored offset is returned unchanged.
    if (GetOwner() && hooks.facingScale && hooks.facingScale(GetOwner(), scale))
        offset.x *= scale.x;
    return offset;
}

ZEntity* ZBasingComponent::GetBaseOf(ZRTTIBase* object)
{
    ZBasingComponent* basing = ComponentCast<ZBasingComponent>(object);
    return basing ? basing->Base : nullptr;
}
