// The attachment component: keeps an entity glued to the base it rides.
//
// After every fixed step (its post-tick, priority 100, after the other
// movers) it copies the base's facing, places the entity at its stored
// offset from the base in all four spatial state blocks (so it shows no
// interpolation lag), passes the sprite subpalette one way or the other and
// copies the base's visibility; each step is skipped when its components
// are missing. It also changes two collision rules: a mover that rides its
// base and has an attachment does not collide with the base, and its
// primitives switch without the overlap check. Data names "Attachment" and
// "Attach"; no state saved.
//
// Definition: "Transmit" (boolean text: the subpalette flows from this
// entity to its base); "RelZ" (number: this entity's z is the base's z plus
// this, whatever the offset says).
#pragma once

#include "core/ZTickManager.h"
#include "core/ZTypes.h"
#include "entity/ZComponentDefaults.h"
#include "entity/ZSerialComponent.h"

class ZAttachmentComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(ZAttachmentComponent, ZSerialComponent)

public:
    ZAttachmentComponent();

    void Define(const EZNode& definition, bool fromSavedState) override;
    Z_STATELESS_COMPONENT("Attachment")

    void Tick(f32 dt, u8 phase) override {}
    // Places the entity in the fixed-step phase only.
    void PostTick(f32 dt, u8 phase) override;
    void Place();

    bool Transmit = false;
    bool HasRelZ = false;
    f32 RelZ = 0.0f;
};
