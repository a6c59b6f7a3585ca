// The physics component: what makes a character of an entity with a spatial
// component. It walks through a bank of inertia filters whose response the
// ground's friction picks; jumps with a buffer, coyote time, short jumps,
// air jumps and wall jumps; falls under gravity with a capped speed; lands
// and meets walls with their events and callbacks; bounces; and drops
// through ledges.
//
// It does not tick by itself: the entity that owns it calls its step
// operations once per fixed step, in this order (other owners keep it):
//   Tick      UpdateJumpHold (the jump button, or false); then either
//             ApplyMoveInput (move, jump, jump, false, dt, false) with the
//             AI's move and jump attempts, or UpdateBounceResponse with no
//             move and no jump; then UpdateJump (move, jump, false)
//   PostTick  UpdateWallJumpBlend (dt); the health's knockback update;
//             StepMovement (dt); ClampFallSpeed; UpdateTimers (dt)
// A player calls ApplyTurnaroundDelay on its input first and moves its
// spatial component itself between the knockback and ClampFallSpeed. The
// contact operations (PreSweep, OnContactCandidate, HandleContact, HitWall,
// PostSweep) are called by the entity's own move (ZSpatialComponent::Move).
//
// "Up" is WorldUp; the velocity is Current.Velocity of the spatial
// component; times are seconds and read the game time through the entity
// host. Jump heights are measured on y, which grows downwards.
//
// Data names "Physics", "Jump" and "Gravity"; no state saved. Definition:
//   <Constants>            each value only when present
//     <ClearJumps/>        forget the heights of an earlier definition
//     <Jump Height=/>      one per jump, ground jump first
//     FootSpeed= JumpTime= ShortJumpScalar= EffectsThreshold=
//     MovingJumpScalar= MovingJumpDelta= FastFallGravMult=
//     MovementThreshold= GroundFriction= AirFriction= (a friction below 0
//     counts as not given)
//   <Inertia MinFriction= MaxFriction= NumTaps=/>   all three or nothing;
//     more than kMaxInertiaTaps taps are refused with a log line
//   <Bounce Remaining= Dampening= Threshold=/>
//   SuppressPhysics=       boolean text
// Events: "OnLand" (context this component, other the landed-on object's
// basing component) and "OnHitWall" (context this component).
#pragma once

#include "core/ZArray.h"
#include "core/ZMath.h"
#include "core/ZTypes.h"
#include "entity/ZCallback.h"
#include "entity/ZComponentDefaults.h"
#include "entity/ZSerialComponent.h"
#include "physics/ZCollisionTypes.h"

// The tunable block of a definition's "Constants".
struct ZPhysicsDefinition
{
    f32 FootSpeed = 0.0f;
    ZArray<f32> JumpHeights;
    f32 JumpTime = 0.0f;
    f32 ShortJumpScalar = 1.0f;
    f32 EffectsThreshold = 0.0f;
    f32 MovingJumpScalar = 1.0f;
    f32 MovingJumpDelta = 0.0f;
    f32 FastFallGravMult = 1.0f;
    bool HasGroundFriction = false;
    f32 GroundFriction = 0.0f;
    bool HasAirFriction = false;
    f32 AirFriction = 0.0f;
    // Kept for the game's player; not used here.
    f32 MovementThreshold = -1.0f;
};

// One low-pass filter of the horizontal move input: its velocity moves
// towards the input at its rate (per second).
struct ZInertiaTap
{
    ZVector3 Velocity;
    f32 Rate = 0.0f;
};

class ZPhysicsComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZPhysicsComponent, ZSerialComponent)

public:
    // The largest "NumTaps" a definition may ask for.
    static constexpr i32 kMaxInertiaTaps = 64;

    // A component without jumps or speed: every derived constant is 0.
    ZPhysicsComponent();
    ~ZPhysicsComponent() override = default;

    // PrepareJump (0).
    void Init() override;
    void Define(const EZNode& definition, bool fromSavedState) override;
    // SettleOnGround (4, 12).
    void OnEntityLoaded() override;
    Z_STATELESS_COMPONENT("Physics")

    // ---- Definition -------------------------------------------------------

    // Copies the definition into Definition and derives the jump constants.
    void ComputeJumpConstants(const ZPhysicsDefinition& definition);
    // A definition of one jump of *height (none when null) with the other
    // values given and every other field at its default.
    void InitPhysics(f32 footSpeed, const f32* height, f32 jumpTime, f32 shortJumpScalar, f32 effectsThreshold);
    // The zero tap, then with rateA > 0, rateB > rateA and count >= 2 count
    // taps at rates growing geometrically from rateA to rateB.
    void BuildInertiaCurve(i32 count, f32 rateA, f32 rateB);
    // True unless HasAirFriction is set and |AirFriction| <= 0.001.
    bool AirFrictionIsNonZero() const;

    // ---- Contacts (called by the entity's move) ---------------------------

    // Moves this step's ground and wall flags to the previous ones and
    // clears them for the sweep's contacts to set again.
    void PreSweep();
    // Leaves the ground when the sweep found no floor after a step on it.
    void PostSweep();
    // On the ground at the start of the step and not on a steep surface: a
    // contact steeper than 60 degrees answers as a vertical wall (its
    // response normal becomes horizontal).
    void OnContactCandidate(ZCollisionContact& contact);
    // A floor or steep contact: base check, friction, ground flags, landing.
    void HandleContact(const ZCollisionContact& contact);
    // A wall contact.
    void HitWall(const ZCollisionContact& contact);
    void LeaveGround();

    // ---- Jumping and falling ----------------------------------------------

    // Whether the jump button is held this step: the first step without it
    // fixes the jump's short-jump ratio.
    void UpdateJumpHold(bool held);
    // Jump requests (with the buffer, coyote time and wall jumps) and this
    // step's gravity; gravityOff or SuppressPhysics leaves no acceleration.
    void UpdateJump(const ZVector3& move, bool jumpRequested, bool gravityOff);
    void DoJump();
    // Height, launch speed and start of jump number index.
    void PrepareJump(i32 index);
    // Pulls the horizontal velocity towards a wall jump's push while its
    // blend runs.
    void UpdateWallJumpBlend(f32 dt);
    // Caps the falling speed (a fifth of it while sliding down a wall with
    // wall jumps enabled).
    void ClampFallSpeed();
    // Counts the coyote, cooldown, buffer and wall-jump timers down to -1.
    void UpdateTimers(f32 dt);
    // Stops all motion and stands on the ground.
    void ResetMotion();
    // Sweeps from lift units above the position down to drop units below
    // it and stands the entity on the floor it meets; without one the
    // entity stays where it was.
    void SettleOnGround(f32 lift, f32 drop);

    // ---- Walking ----------------------------------------------------------

    // The horizontal control of one step: move (in units of the foot speed,
    // null for none), whether jumping, whether to redirect, a request to drop
    // through the floor, the step and direct control (velocity follows the
    // input at once).
    void ApplyMoveInput(const ZVector3* move, bool jumping, bool redirect, bool dropRequest, f32 dt,
                        bool directControl);
    void UpdateInertia(const ZVector3& move, f32 dt);
    // The bank sampled at the friction x by interpolation between the taps
    // of the rates around it, plus the vertical part of move.
    ZVector3 SampleInertia(f32 x, const ZVector3& move) const;
    void ClearInertia();
    // The collision response for owners that give no move input: bounce
    // while bounces remain (or above the threshold speed), else stop.
    void UpdateBounceResponse();
    // While sliding down a wall with wall jumps enabled: input into the wall
    // renews the stick time; without it, the input is turned into the wall
    // until the time runs out.
    void ApplyTurnaroundDelay(f32* inputX, f32 dt);
    // Ledges do not hold the entity: while DropTimer runs, else the answer
    // of DropThroughQuery (false when not set).
    bool IsDroppingThrough() const;
    // Moves the entity for the step unless it is hard-attached to a base,
    // its health is frozen while hurt, or SuppressPhysics is set.
    void StepMovement(f32 dt);

    // ---- Callback slots ---------------------------------------------------
    // Each is called with the owner entity, one argument and empty ones;
    // flags are passed as a pointer-sized 0 or 1, the jump index as a
    // pointer-sized integer, contacts as const ZCollisionContact*.
    ZCallback JumpCallback;           // (owner, jump index)
    ZCallback HitWallCallback;        // (owner, wall contact)
    ZCallback LandCallback;           // (owner, floor contact, hard landing)
    ZCallback SteepContactCallback;   // (owner, contact, hard impact)
    ZCallback LeftGroundCallback;     // (owner)
    ZCallback WallGrabCallback;       // (owner, wall contact)
    ZCallback IsWallQuery;            // (owner, wall contact): counts as a wall; true when not set
    ZCallback IsDropSurfaceQuery;     // (owner, floor contact): can be dropped through; true when not set
    ZCallback InstantAirControlQuery; // (owner): input applies at once in the air
    ZCallback DropThroughQuery;       // (owner): ledges may be fallen through

    // ---- State ------------------------------------------------------------

    // Bounces left (negative: unlimited), the speed factor of each counted
    // bounce, and the speed at or below which unlimited bouncing stops.
    i32 BounceRemaining = 0;
    f32 BounceDampening = 1.0f;
    f32 BounceThreshold = 0.0f;
    ZPhysicsDefinition Definition;
    bool OnGround = false;
    bool WasOnGround = false;
    // The last contact handled was steeper than 60 degrees.
    bool OnSteep = false;
    ZVector3 GroundUp;
    bool TouchingWall = false;
    bool WasTouchingWall = false;
    ZVector3 WallNormal;
    f32 DropTimer = 0.0f;
    f32 WallStickTimer = 0.15f;
    i32 MaxJumps = 1;
    i32 JumpsRemaining = 1;
    f32 ShortJumpRatio = 1.0f;
    bool WallJumpEnabled = false;
    bool OnDropSurface = false;
    i32 JumpCount = 0;
    f32 MaxFallSpeed = 0.0f;
    f32 MoveSpeed = 0.0f;
    f32 JumpHeight = 0.0f;
    f32 LaunchSpeed = 0.0f;
    f32 ShortJumpHeight = 0.0f;
    f32 JumpStartY = 0.0f;
    f32 JumpStartTime = -1.0f;
    f32 HorizontalSpeed = 0.0f;
    bool JumpReleased = false;
    f32 CoyoteTimer = -1.0f;
    f32 JumpCooldown = -1.0f;
    f32 JumpBuffer = -1.0f;
    f32 WallJumpWindow = -1.0f;
    ZVector3 WallJumpDirection;
    f32 WallJumpBlendTimer = 0.0f;
    bool JumpQueued = false;
    f32 TotalJumpHeight = 0.0f;
    f32 ShortJumpFactor = 1.0f;
    f32 RiseTime = 0.0f;
    f32 FirstJumpHeight = 0.0f;
    f32 BaseLaunchSpeed = 0.0f;
    f32 Gravity = 0.0f;
    f32 ShortJumpGravity = 0.0f;
    f32 MovingJumpExtra = 0.0f;
    f32 FallGravityFactor = 1.0f;
    bool LeftGround = false;
    bool LandedSinceSteep = false;
    // An impact whose velocity along up is below this is hard (negative).
    f32 HardImpactSpeed = 0.0f;
    f32 WallJumpSpeed = 0.0f;
    f32 WallJumpBlendTime = 0.4f;
    // Set when the entity is picked up or put at rest; nothing here reads it.
    bool Held = false;
    // Set by the "rejump" command; read by the game's player.
    bool Rejump = false;
    ZArray<ZInertiaTap> InertiaTaps;
    // The last floor contact supplied a friction.
    bool FrictionOverride = false;
    f32 CurrentFriction = 0.0f;
    // No gravity, direct velocity control and no movement step.
    bool SuppressPhysics = false;
};
