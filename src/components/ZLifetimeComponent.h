// The lifetime component: how long an entity exists.
//
// It counts its remaining time down in the fixed step and, once the time
// is up, asks the entity's delete component to remove it (again at every
// later step, which changes nothing). During the last three seconds the
// entity blinks, ten times a second, and twenty times a second during the
// last one; each component blinks at a phase of its own, so things made
// together do not blink in step. Data name "Lifetime".
//
// Definition: "Lifetime" (seconds, 10 by default). Saved state: the typed
// floats "LifetimeRemaining" and "FlickerStagger".
#pragma once

#include "core/ZHashedString.h"
#include "core/ZTickManager.h"
#include "core/ZTypes.h"
#include "entity/ZSerialComponent.h"

class ZLifetimeComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(ZLifetimeComponent, ZSerialComponent)

public:
    ZLifetimeComponent();
    ~ZLifetimeComponent() override = default;

    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override;

    // Fixed step: the countdown and, at or below 0, the deletion request.
    void Tick(f32 dt, u8 phase) override;
    // After the steps: the blinking, on the entity's renderable component.
    void PostTick(f32 dt, u8 phase) override;

    // Whether the entity is shown at the game time, given the time left
    // (true from 3 seconds up).
    bool IsShownAt(f32 gameTime) const;

    f32 LifetimeRemaining = 10.0f;
    // Phase of the blinking in radians.
    f32 FlickerStagger = 0.0f;
};
