// The pusher component: whether the entity pushes others, can be pushed,
// or both, and the pushes its move has collected and not yet applied.
//
// Pushing is part of the move: when a moving entity that can push meets an
// entity that can be pushed, its sweep queues the part of the travel the
// contact cut off, and the same Move sweeps each pushed entity by its push
// and empties the queue. Data name "Pusher"; no ticks, events or state.
//
// Definition: "CanPush", "CanBePushed": true only for the text "true" (any
// case); an absent key keeps the setting.
#pragma once

#include "core/ZArray.h"
#include "core/ZHandle.h"
#include "core/ZMath.h"
#include "entity/ZComponentDefaults.h"
#include "entity/ZSerialComponent.h"

struct ZPushRecord
{
    ZHandle Target; // the entity to push
    ZVector3 Push;  // the displacement to sweep it by
};

class ZPusherComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZPusherComponent, ZSerialComponent)

public:
    ZPusherComponent() { Pushes.SetNoShrink(true); }

    void Define(const EZNode& definition, bool fromSavedState) override;
    Z_STATELESS_COMPONENT("Pusher")

    void AddPush(ZHandle target, const ZVector3& push) { Pushes.Add(ZPushRecord{target, push}); }

    bool CanPush = false;
    bool CanBePushed = false;
    // Emptied by the move that applies them; keeps its memory.
    ZArray<ZPushRecord> Pushes;
};
