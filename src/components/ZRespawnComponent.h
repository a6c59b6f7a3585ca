// The respawn component: remembers the definition its entity was made
// from, so that "respawn" can rebuild the entity in place.
//
// Entity creation writes the definition each time the entity finishes
// loading. A rebuild deletes every component of the entity and makes and
// defines them again from that definition; the entity keeps its handle.
// While a component of the entity is running (one of its events is being
// delivered, or the command comes from the entity itself), the rebuild
// waits for the deferred-action pass, queued once per entity, and then
// happens only if the entity and its respawn component are still there.
// Data name "Respawn"; no keys and no state.
#pragma once

#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "entity/ZSerialComponent.h"

class ZRespawnComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZRespawnComponent, ZSerialComponent)

public:
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    // Rebuilds the owner now, or queues the rebuild (see above) when the
    // context (the command's) is the owner or one of its components, or an
    // event of the owner is being delivered. Nothing without an owner or a
    // definition.
    void Respawn(ZHandle context);

    // The hashed name of the definition file; empty until the entity loads.
    ZHashedString Definition;

private:
    void RebuildNow();
    static void RunQueued(ZHandle entity, ZHandle unused);
};
