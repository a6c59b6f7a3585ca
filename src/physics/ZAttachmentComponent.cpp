/*
 * Ties an entity's place and looks to the base it rides. PostTick picks the phase and Place does
 * the work, asking the entity's basing component for the base and offset afresh on each call, so
 * this component holds only its options. Without a basing component or a base, nothing is changed.
 */
#include "physics/ZAttachmentComponent.h"

#include "entity/ZEntity.h"
#include "physics/ZBasingComponent.h"
#include "physics/ZPhysicsGameplayHooks.h"
#include "physics/ZSpatialComponent.h"

ZAttachmentComponent::ZAttachmentComponent() : ZTickable(kPhaseFixed | kPhaseLate)
{
    SetTickPriority(100);
}

void ZAttachmentComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    static const ZHashedString transmit("Transmit");
    static const ZHashedString relZ("RelZ");
    if (const ZString* text = definition.FindValue(transmit))
        Transmit = text->ToBool();
    if (const ZString* text = definition.FindValue(relZ))
    {
        // A separate flag lets a RelZ of 0 count as set.
        HasRelZ = true;
        RelZ = text->ToFloat();
    }
}

void ZAttachmentComponent::PostTick(f32 dt, u8 phase)
{
    if (phase == kPhaseFixed)
        Place();
}

void ZAttachmentComponent::Place()
{
    ZEntity* self = GetOwner();
    ZBasingComponent* basing = self ? self->GetComponent<ZBasingComponent>() : nullptr;
    ZEntity* base = basing ? basing->Base : nullptr;
    if (!base)
        return;
    const ZPhysicsGameplayHooks& hooks = PhysicsGameplayHooks();
    // Facing comes first because GetBaseOffset below mirrors x by this entity's own facing; in the
    // other order, a turn of the base would reach the offset one step late.
    if (hooks.copyFacing)
        hooks.copyFacing(base, self);

    ZSpatialComponent* own = self->GetComponent<ZSpatialComponent>();
    ZSpatialComponent* baseSpatial = base->GetComponent<ZSpatialComponent>();
    if (own && baseSpatial)
    {
        const ZVector3 offset = basing->GetBaseOffset();
        ZSpatialState* blocks[] = {&own->Previous, &own->Current, &own->LastDrawn, &own->Drawn};
        const ZSpatialState* baseBlocks[] = {&baseSpatial->Previous, &baseSpatial->Current, &baseSpatial->LastDrawn,
                                             &baseSpatial->Drawn};
        for (u32 i = 0; i < 4; ++i)
        {
            blocks[i]->Position = baseBlocks[i]->Position + offset;
            // Replaces the offset's z: base z 5, offset z 2 and RelZ 1 give 6, not 7.
            if (HasRelZ)
                blocks[i]->Position.z = baseBlocks[i]->Position.z + RelZ;
        }
    }

    if (hooks.copySubpalette)
    {
        if (Transmit)
            hooks.copySubpalette(self, base);
        else
            hooks.copySubpalette(base, self);
    }
    if (hooks.copyVisibility)
        hooks.copyVisibility(base, self);
}
