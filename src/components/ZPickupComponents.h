// Roles that script commands act on: things that can be picked up and
// carried, checkpoints, and things that can be collected and collectors.
//
// Pickup (data name "Pickup"): "pickup" makes the event's other entity
// carry this one, held 1.8 units above it along z (hard-attached through
// both basing components), with the "Pickup" sound.
// Checkpoint (data names "Checkpoint" and "Check"): "checkpoint" hands its
// handle and the command's context to the game (ZEntityHost::OnCheckpoint).
// Collect (data name "Collect"): "Role" "collectable" or "collector" (any
// case) sets that flag; "trycollect" fires "OnCollected" on a collectable
// when the other party is a collector.
// None of them ticks or saves state.
#pragma once

#include "core/ZHandle.h"
#include "core/ZTypes.h"
#include "entity/ZSerialComponent.h"

class ZRTTIBase;

class ZPickupComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZPickupComponent, ZSerialComponent)

public:
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    // The carrier picks this entity up. Its transform history is reset (no
    // blending into the jump); it leaves a base it rode before; the
    // carrier, when it is an entity with a basing component, becomes its
    // base and lists it as a rider (once), otherwise it has no base; it is
    // held at (0, 0, 1.8) hard-attached; the "Pickup" sound plays at 0.8;
    // its physics is held and its shadow follows it again. Each step that
    // needs a missing component is left out.
    void PickUp(ZRTTIBase* carrier);
};

class ZCheckpointComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZCheckpointComponent, ZSerialComponent)

public:
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    // Tells the game: this component's handle, then the given one.
    void Activate(ZHandle activator);
};

class ZCollectComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZCollectComponent, ZSerialComponent)

public:
    // Events, then "Role"; a missing or other role leaves both flags.
    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    // "OnCollected" on the context's collect component when it is
    // collectable and the other party's is a collector; nothing otherwise.
    static void TryCollect(ZHandle context, ZHandle other);

    bool Collectable = false;
    bool Collector = false;
};
