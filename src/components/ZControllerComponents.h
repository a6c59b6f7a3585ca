// Controller components: where an entity's code asks for its input, so the
// same code runs a player-driven or a computer-driven entity.
//
// ZControllerComponent names seven queries, each by control group and
// action; AreInputsDown tells whether the action's own inputs are held,
// whatever a directional control made of its value (Up and Down held
// together leave north and south at 0, yet each is held).
// ZPlayerControllerComponent answers them from the control map (threshold
// 0.5 for the button queries), and with nothing pressed while the game is
// paused or there is no control map; ZAIControllerComponent answers
// nothing pressed to every query, leaving its entity to its AI component.
// Data names "PlayerController" and "AIController"; no keys, state or
// events.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZTypes.h"
#include "entity/ZComponentDefaults.h"
#include "entity/ZSerialComponent.h"

class ZControllerComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZControllerComponent, ZSerialComponent)

public:
    virtual f32 GetValue(ZHashedString group, ZHashedString action) = 0;
    virtual bool WasPressed(ZHashedString group, ZHashedString action) = 0;
    virtual bool WasReleased(ZHashedString group, ZHashedString action) = 0;
    virtual bool IsDown(ZHashedString group, ZHashedString action) = 0;
    virtual bool WasUp(ZHashedString group, ZHashedString action) = 0;
    virtual bool IsPressedRepeating(ZHashedString group, ZHashedString action) = 0;
    virtual bool AreInputsDown(ZHashedString group, ZHashedString action) = 0;
};

class ZPlayerControllerComponent : public ZControllerComponent
{
    Z_DECLARE_TYPE(ZPlayerControllerComponent, ZControllerComponent)

public:
    Z_STATELESS_COMPONENT("PlayerController")
    f32 GetValue(ZHashedString group, ZHashedString action) override;
    bool WasPressed(ZHashedString group, ZHashedString action) override;
    bool WasReleased(ZHashedString group, ZHashedString action) override;
    bool IsDown(ZHashedString group, ZHashedString action) override;
    bool WasUp(ZHashedString group, ZHashedString action) override;
    bool IsPressedRepeating(ZHashedString group, ZHashedString action) override;
    bool AreInputsDown(ZHashedString group, ZHashedString action) override;
};

class ZAIControllerComponent : public ZControllerComponent
{
    Z_DECLARE_TYPE(ZAIControllerComponent, ZControllerComponent)

public:
    Z_STATELESS_COMPONENT("AIController")
    f32 GetValue(ZHashedString, ZHashedString) override { return 0.0f; }
    bool WasPressed(ZHashedString, ZHashedString) override { return false; }
    bool WasReleased(ZHashedString, ZHashedString) override { return false; }
    bool IsDown(ZHashedString, ZHashedString) override { return false; }
    bool WasUp(ZHashedString, ZHashedString) override { return false; }
    bool IsPressedRepeating(ZHashedString, ZHashedString) override { return false; }
    bool AreInputsDown(ZHashedString, ZHashedString) override { return false; }
};
