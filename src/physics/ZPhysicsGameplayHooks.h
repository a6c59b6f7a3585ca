// What the physics library asks of the gameplay components.
//
// Collision offsets and base offsets are mirrored by the entity's facing,
// and an attached entity copies its base's facing, subpalette and
// visibility; those components live in the gameplay library above this
// one, which fills these slots when it registers at start-up. An empty slot
// does nothing and answers false.
#pragma once

#include "core/ZMath.h"

class ZEntity;

struct ZPhysicsGameplayHooks
{
    // The facing scale of the entity's facing component ((-1, 1, 1) when it
    // faces left, else (1, 1, 1)); false without a facing component.
    bool (*facingScale)(ZEntity* entity, ZVector3& out) = nullptr;
    // The attached entity takes the base's facing, when both have a facing
    // component.
    void (*copyFacing)(ZEntity* from, ZEntity* to) = nullptr;
    // The sprite subpalette flows from one entity to the other, whose colours
    // are refreshed, when both have a sprite component.
    void (*copySubpalette)(ZEntity* from, ZEntity* to) = nullptr;
    // The second entity's renderable is visible exactly when the first one's
    // is, when both have a renderable component.
    void (*copyVisibility)(ZEntity* from, ZEntity* to) = nullptr;
};

// The one set of slots.
ZPhysicsGameplayHooks& PhysicsGameplayHooks();
