// The physics component as far as the entity framework and the move use it
// today: the step operations keep the inputs of the step, and the move's
// calls (pre- and post-sweep bookkeeping, the contact reports, the
// drop-through test) are there with the fields they read at their
// defaults. The jump and walking model comes with the character physics.
// Driven by its actor entity; does not tick by itself.
#pragma once

#include "core/ZMath.h"
#include "core/ZTypes.h"
#include "entity/ZSerialComponent.h"
#include "physics/ZCollisionTypes.h"
#include "entity/ZComponentDefaults.h"

class ZPhysicsComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZPhysicsComponent, ZSerialComponent)

public:
    Z_STATELESS_COMPONENT("Physics")

    bool AirFrictionIsNonZero() const { return true; }
    void ApplyMoveInput(const ZVector3* move, bool a, bool b, bool c, f32 dt, bool d);
    void ClampFallSpeed() {}
    void InitPhysics(f32 first, f32 jumpHeight, f32 a, f32 b, f32 c);
    // Moves the entity through its spatial component unless physics is
    // suppressed.
    void StepMovement(f32 dt);
    void UpdateBounceResponse() { ++bounceUpdates; }
    void UpdateJump(const ZVector3* move, bool jumpRequested, bool flag);
    void UpdateJumpAscent(f32 dt) {}
    void UpdateJumpHold(bool held) { jumpHeld = held; }
    // Counts the four movement timers down by dt, stopping at -1.
    void UpdateTimers(f32 dt);

    // What the move calls (see ZSpatialComponent::Move): before and after
    // the entity's own sweep, for each accepted contact candidate, for each
    // blocking contact with a floor and with a wall.
    void PreSweep() {}
    void PostSweep() {}
    void OnContactCandidate(ZCollisionContact& contact) {}
    void HandleContact(const ZCollisionContact& contact) {}
    void HitWall(const ZCollisionContact& contact) {}
    // Whether the entity is dropping through one-way platforms.
    bool IsDroppingThrough() const { return false; }

    bool suppressed = false;
    bool rejump = false;

    // Read by the move.
    bool WasOnGround = false;
    bool OnSteep = false;
    // Bounces still damped (negative: every bounce) and their factor.
    i32 BounceRemaining = 0;
    f32 BounceDampening = 1.0f;

    // Inputs of the latest step.
    ZVector3 moveInput;
    bool moveInputApplied = false;
    bool jumpRequested = false;
    bool jumpHeld = false;
    u32 bounceUpdates = 0;
    f32 timers[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    f32 jumpHeight = 0.0f;
};
