/*
 * Carries out three script roles. Picking up rewires the basing links between two entities and
 * then adjusts the item's physics and shadow; a checkpoint only passes handles on to the host;
 * collecting checks the roles of both parties before it fires an event. The basing links have two
 * sides, Base on the rider and Riders on the carrier, and PickUp has to keep them in agreement.
 */
#include "components/ZPickupComponents.h"

#include "components/ZShadowComponent.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityHost.h"
#include "entity/ZScriptLogic.h"
#include "physics/ZBasingComponent.h"
#include "physics/ZPhysicsComponent.h"
#include "physics/ZSpatialComponent.h"

void ZPickupComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Pickup");
    out = name;
}

void ZPickupComponent::PickUp(ZRTTIBase* carrierObject)
{
    ZEntity* owner = GetOwner();
    if (!owner)
        return;
    if (ZSpatialComponent* spatial = owner->GetComponent<ZSpatialComponent>())
        spatial->ResetTransformHistory();

    // Only an entity that can list riders carries: the carrier's basing
    // component is what lets the rider go when the carrier goes.
    ZEntity* carrier = DynamicCast<ZEntity>(carrierObject);
    // An entity cannot be its own base, so picking itself up counts as having no carrier.
    if (carrier == owner)
        carrier = nullptr;
    ZBasingComponent* carrierBasing = carrier ? carrier->GetComponent<ZBasingComponent>() : nullptr;
    if (!carrierBasing)
        carrier = nullptr;

    ZBasingComponent* basing = owner->GetComponent<ZBasingComponent>();
    if (basing)
    {
        // Leave the base ridden so far, so it no longer lists this entity.
        if (basing->Base && basing->Base != carrier)
            if (ZBasingComponent* previous = basing->Base->GetComponent<ZBasingComponent>())
                previous->OnUnbased(owner);
        // Written even when the carrier is null, which clears the old base. When the same carrier
        // picks the item up again, the step above is skipped and the link simply stays.
        basing->Base = carrier;
    }
    // The carrier lists the item only if the item has a basing component to point back with;
    // otherwise the link would be one-sided.
    if (carrierBasing && basing)
        carrierBasing->Riders.AddUnique(owner);
    if (basing)
    {
        basing->HardAttach = true;
        basing->BaseOffset = ZVector3(0.0f, 0.0f, 1.8f);
    }

    static const ZHashedString sound("Pickup");
    ZEntityHost::Get()->PlaySound(sound, 0.8f);

    // Done whether or not a carrier was found: these steps depend only on the item's own
    // components.
    if (ZPhysicsComponent* physics = owner->GetComponent<ZPhysicsComponent>())
        physics->Held = true;
    if (ZShadowComponent* shadow = owner->GetComponent<ZShadowComponent>())
        shadow->Frozen = false;
}

void ZCheckpointComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Checkpoint");
    out = name;
}

void ZCheckpointComponent::Activate(ZHandle activator)
{
    ZEntityHost::Get()->OnCheckpoint(ZHandle::FromObject(this), activator);
}

void ZCollectComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Collect");
    out = name;
}

void ZCollectComponent::Define(const EZNode& definition, bool fromSavedState)
{
    // Flags are only ever set here, not cleared, so a second definition with the other role leaves
    // the component holding both.
    ZDefinedComponent::Define(definition, fromSavedState);
    static const ZHashedString role("Role");
    const ZString* text = definition.FindValue(role);
    if (!text)
        return;
    if (text->EqualsNoCase("collectable"))
        Collectable = true;
    else if (text->EqualsNoCase("collector"))
        Collector = true;
}

void ZCollectComponent::TryCollect(ZHandle context, ZHandle other)
{
    ZCollectComponent* collectable = ComponentCast<ZCollectComponent>(ResolveHandle(context));
    ZCollectComponent* collector = ComponentCast<ZCollectComponent>(ResolveHandle(other));
    // The roles are not interchangeable: a collector passed as context with a collectable as other
    // fires nothing. Handles that yield no collect component end here too.
    if (!collectable || !collector || !collectable->Collectable || !collector->Collector)
        return;
    static const ZHashedString collected("OnCollected");
    collectable->FireEvent(collected, context, other);
}
