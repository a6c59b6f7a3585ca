// The demonstration mode's idle timer: after a while without input it
// opens the demo idle popup.
#pragma once

#include "core/EZNode.h"
#include "core/ZHashedString.h"
#include "core/ZTickManager.h"
#include "core/ZTypes.h"
#include "entity/ZSerialComponent.h"
#include "game/world/DemoIdleMenu.h"

// Counts the seconds without input, each frame; with the configuration's
// "DemoMode" on, opens a DemoIdleMenu after 45 idle seconds in play or 15
// while the game is paused. The clock stands while a menu other than one
// that allows the idle timer is on top. Reads no keys and saves nothing.
class IdleComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(IdleComponent, ZSerialComponent)

public:
    IdleComponent();
    ~IdleComponent() override = default;

    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    // The idle clock.
    void Tick(f32 dt, u8 phase) override;
    // The timeout.
    void PostTick(f32 dt, u8 phase) override;

    f32 idleTime = 0.0f;
};
