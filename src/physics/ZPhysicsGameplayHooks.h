// What the physics library asks of the gameplay components.
//
// Collision offsets and base offsets are mirrored by the entity's facing,
// and an attached entity copies its base's facing, subpalette and
// visibility; a character's movement stops while its health freezes it,
// and a wall met while standing stops its knockback; the tile collision's
// hint walls hold back only characters with an AI. Those components live in
// the gameplay library above this one, which fills these slots when it
// registers at start-up. An empty slot does nothing and answers false.
#pragma once

#include "core/ZMath.h"

class ZEntity;
struct ZCollisionContact;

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
    // The entity's health (its base's, for a weak point) has "Freeze" set
    // and is hurt.
    bool (*isMovementFrozen)(ZEntity* entity) = nullptr;
    // The entity's health (its base's, for a weak point) stops its
    // knockback against the wall of the contact.
    void (*stopKnockbackOnWall)(ZEntity* entity, const ZCollisionContact& wall) = nullptr;
    // The entity has an AI component.
    bool (*hasAI)(ZEntity* entity) = nullptr;
};

// The one set of slots.
ZPhysicsGameplayHooks& PhysicsGameplayHooks();
