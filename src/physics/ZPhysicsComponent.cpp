/*
 * Turns input, jump rules and collision contacts into the velocity, acceleration and collision
 * response of an entity's spatial component. ApplyMoveInput sets the walking velocity from a bank
 * of smoothed inputs, UpdateJump starts jumps and sets gravity, and StepMovement hands over to the
 * spatial move. PreSweep must run before the contacts of a sweep and PostSweep after them, because
 * HandleContact and HitWall rebuild the ground and wall flags that PreSweep clears. Events and
 * callbacks can destroy the component, so several methods check their own handle before they go
 * on.
 */
#include "physics/ZPhysicsComponent.h"

#include <cmath>
#include <cstdint>

#include "core/ZLog.h"
#include "core/ZTempString.h"
#include "core/ZWorldUp.h"
#include "entity/ZDataComponent.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityHost.h"
#include "physics/ZBasingComponent.h"
#include "physics/ZCollision.h"
#include "physics/ZCollisionComponent.h"
#include "physics/ZCollisionInstance.h"
#include "physics/ZCollisionWorld.h"
#include "physics/ZPhysicsGameplayHooks.h"
#include "physics/ZSpatialComponent.h"

namespace
{
// A surface whose normal has less than this along up is steep (more than
// 60 degrees from the horizontal).
constexpr f32 kSteepLimit = 0.5f;
// Times of the jump timers.
constexpr f32 kCoyoteTime = 0.1f;
// After a jump, a new press within this time goes to the jump buffer; landing ends the wait early.
constexpr f32 kJumpCooldown = 0.1f;
// How long a press that could not jump is remembered. A landing within this time turns it into a
// jump.
constexpr f32 kJumpBufferTime = 0.1f;
// How long after the last airborne wall contact a wall jump is still allowed.
constexpr f32 kWallJumpWindow = 0.15f;
// How long the player is held to a wall once the input no longer points at it.
constexpr f32 kWallStickTime = 0.15f;
// A drop request outlives the step that made it, because the next sweep clears OnDropSurface.
constexpr f32 kDropTime = 0.1f;

struct Names
{
    ZHashedString constants{"Constants"};
    ZHashedString clearJumps{"ClearJumps"};
    ZHashedString jump{"Jump"};
    ZHashedString height{"Height"};
    ZHashedString footSpeed{"FootSpeed"};
    ZHashedString jumpTime{"JumpTime"};
    ZHashedString shortJumpScalar{"ShortJumpScalar"};
    ZHashedString effectsThreshold{"EffectsThreshold"};
    ZHashedString movingJumpScalar{"MovingJumpScalar"};
    ZHashedString movingJumpDelta{"MovingJumpDelta"};
    ZHashedString fastFallGravMult{"FastFallGravMult"};
    ZHashedString movementThreshold{"MovementThreshold"};
    ZHashedString groundFriction{"GroundFriction"};
    ZHashedString airFriction{"AirFriction"};
    ZHashedString inertia{"Inertia"};
    ZHashedString minFriction{"MinFriction"};
    ZHashedString maxFriction{"MaxFriction"};
    ZHashedString numTaps{"NumTaps"};
    ZHashedString bounce{"Bounce"};
    ZHashedString remaining{"Remaining"};
    ZHashedString dampening{"Dampening"};
    ZHashedString threshold{"Threshold"};
    ZHashedString suppressPhysics{"SuppressPhysics"};
    ZHashedString onLand{"OnLand"};
    ZHashedString onHitWall{"OnHitWall"};
    ZHashedString jumpHeightBonus{"JumpHeightBonus"};
    ZHashedString groundControlBonus{"GroundControlBonus"};
    ZHashedString airControlBonus{"AirControlBonus"};
};

// Built at the first call, so it does not depend on the order in which static objects of other
// source files are initialised.
const Names& N()
{
    static const Names names;
    return names;
}

// Null in, null out: a missing entity and a missing component need just one check.
template <class T>
T* Of(ZEntity* entity)
{
    return entity ? entity->GetComponent<T>() : nullptr;
}

ZRTTIBase* Resolve(const ZHandle& handle)
{
    return ZHandleTable::GetInstance()->Resolve(handle);
}

// Tells whether the object behind a handle still exists. Take the handle before firing an event or
// callback; afterwards this compares addresses and reads nothing from an object that may be gone.
bool Alive(const ZHandle& handle, const void* object)
{
    return Resolve(handle) == object;
}

// The part of v along up, and the rest.
ZVector3 AlongUp(const ZVector3& v)
{
    return WorldUp * ZVector3::Dot(v, WorldUp);
}

ZVector3 Horizontal(const ZVector3& v)
{
    return v - AlongUp(v);
}

f32 Max(f32 a, f32 b)
{
    return a > b ? a : b;
}

// Callback arguments are void pointers; a bool travels as the pointer value 1 or 0 and must not be
// dereferenced.
void* Flag(bool on)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(on ? 1 : 0));
}

// The listener gets the caller's own contact, which can be a local copy, so it must not keep the
// pointer after the call.
void* Contact(const ZCollisionContact& contact)
{
    return const_cast<ZCollisionContact*>(&contact);
}

// A number value of the entity's data component (ints and floats).
bool DataNumber(ZEntity* entity, ZHashedString name, f32& out)
{
    // When this returns false, out keeps the value the caller put there.
    ZDataComponent* data = Of<ZDataComponent>(entity);
    ZDatum value;
    if (!data || !data->GetDatum(name, value))
        return false;
    if (value.type == kDatumInt)
        out = static_cast<f32>(value.intValue);
    else if (value.type == kDatumFloat)
        out = value.floatValue;
    else
        return false;
    return true;
}

// The rider leaves its base (unless it is hard-attached).
void LeaveBase(ZEntity* owner)
{
    ZBasingComponent* basing = Of<ZBasingComponent>(owner);
    if (!basing || !basing->Base || basing->HardAttach)
        return;
    // The base is told while the rider still points at it; the link is cut afterwards.
    if (ZBasingComponent* base = Of<ZBasingComponent>(basing->Base))
        base->OnUnbased(owner);
    basing->Base = nullptr;
    basing->HardAttach = false;
}
} // namespace

ZPhysicsComponent::ZPhysicsComponent()
{
    GroundUp = WorldUp;
    IsWallQuery.defaultResult = true;
    IsDropSurfaceQuery.defaultResult = true;
    ComputeJumpConstants(ZPhysicsDefinition());
    // A count of 0 leaves the default tap alone in the bank until a curve is defined.
    BuildInertiaCurve(0, 0.0f, 0.0f);
    WallStickTimer = kWallStickTime;
}

void ZPhysicsComponent::Init()
{
    // Gives the launch values a first setting before any jump is made.
    PrepareJump(0);
}

void ZPhysicsComponent::OnEntityLoaded()
{
    // Looks for a floor from 4 units above the loaded position to 8 below it: the sweep starts 4
    // up and goes 12 down.
    SettleOnGround(4.0f, 12.0f);
}

// ---- Definition ---------------------------------------------------------------

void ZPhysicsComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    const Names& n = N();

    const EZNode& constants = definition.FindChild(0, n.constants);
    if (!constants.IsNull())
    {
        // Works on a copy of the current values, so keys missing from this node keep what an
        // earlier definition set.
        ZPhysicsDefinition d = Definition;
        // Jump nodes append to the heights already there. With 48 present, a Jump of 30 gives 48
        // and 30, or 30 alone after ClearJumps.
        if (!constants.FindChild(0, n.clearJumps).IsNull())
            d.JumpHeights.Reset();
        for (const EZNode& child : constants.GetChildren())
        {
            if (child.GetName() != n.jump)
                continue;
            if (const ZString* height = child.FindValue(n.height))
                d.JumpHeights.Add(height->ToFloat());
        }
        const struct
        {
            const ZHashedString& key;
            f32& field;
        } floats[] = {
            {n.footSpeed, d.FootSpeed},
            {n.jumpTime, d.JumpTime},
            {n.shortJumpScalar, d.ShortJumpScalar},
            {n.effectsThreshold, d.EffectsThreshold},
            {n.movingJumpScalar, d.MovingJumpScalar},
            {n.movingJumpDelta, d.MovingJumpDelta},
            {n.fastFallGravMult, d.FastFallGravMult},
            {n.movementThreshold, d.MovementThreshold},
        };
        for (const auto& f : floats)
            if (const ZString* text = constants.FindValue(f.key))
                f.field = text->ToFloat();
        if (const ZString* text = constants.FindValue(n.groundFriction))
        {
            d.GroundFriction = text->ToFloat();
            // A negative friction switches ground inertia off, unless the touched surface brings a
            // friction of its own.
            d.HasGroundFriction = d.GroundFriction >= 0.0f;
        }
        if (const ZString* text = constants.FindValue(n.airFriction))
        {
            d.AirFriction = text->ToFloat();
            d.HasAirFriction = d.AirFriction >= 0.0f;
        }
        ComputeJumpConstants(d);
    }

    const EZNode& inertia = definition.FindChild(0, n.inertia);
    if (!inertia.IsNull())
    {
        const ZString* minFriction = inertia.FindValue(n.minFriction);
        const ZString* maxFriction = inertia.FindValue(n.maxFriction);
        const ZString* numTaps = inertia.FindValue(n.numTaps);
        // All three values are needed; with one missing the present curve stays.
        if (minFriction && maxFriction && numTaps)
        {
            const i32 count = numTaps->ToInt();
            // The count sizes the filter bank, which every step walks.
            if (count > kMaxInertiaTaps)
                ZLog::LogLine(ZTempString::Format("Physics: an inertia curve of %d taps is refused (at most %d); "
                                                  "the curve is left as it was.",
                                                  count, kMaxInertiaTaps));
            else
                BuildInertiaCurve(count, minFriction->ToFloat(), maxFriction->ToFloat());
        }
    }

    const EZNode& bounce = definition.FindChild(0, n.bounce);
    if (!bounce.IsNull())
    {
        if (const ZString* text = bounce.FindValue(n.remaining))
            BounceRemaining = text->ToInt();
        if (const ZString* text = bounce.FindValue(n.dampening))
            BounceDampening = text->ToFloat();
        if (const ZString* text = bounce.FindValue(n.threshold))
            BounceThreshold = text->ToFloat();
    }

    if (const ZString* text = definition.FindValue(n.suppressPhysics))
        SuppressPhysics = text->ToBool();
}

// Derives the motion constants from the first jump height h and the rise time t: launch speed 2h /
// t and gravity 2h / (t * t). With h = 48 and t = 0.4 that is 240 and 600. A zero time gives zeros
// instead of a division by zero.
void ZPhysicsComponent::ComputeJumpConstants(const ZPhysicsDefinition& definition)
{
    if (&definition != &Definition)
        Definition = definition;
    const ZArray<f32>& heights = Definition.JumpHeights;
    TotalJumpHeight = 0.0f;
    for (u32 i = 0; i < heights.Count(); ++i)
        TotalJumpHeight += heights[i];
    JumpCount = static_cast<i32>(heights.Count());
    MoveSpeed = Definition.FootSpeed;
    ShortJumpFactor = Definition.ShortJumpScalar;
    RiseTime = Definition.JumpTime;

    const f32 h = heights.Count() > 0 ? heights[0] : 0.0f;
    FirstJumpHeight = h;
    const f32 t = RiseTime;
    // Launched at L against g, a body rises exactly h in t seconds.
    BaseLaunchSpeed = t > 0.0f ? 2.0f * h / t : 0.0f;
    Gravity = t > 0.0f ? BaseLaunchSpeed / t : 0.0f;
    // Stronger gravity for a tapped jump: the same launch rises ShortJumpFactor times as high. A
    // factor of 0.5 turns 600 into 1200 and a rise of 48 into 24.
    ShortJumpGravity = ShortJumpFactor > 0.0f ? Gravity / ShortJumpFactor : 0.0f;
    // The speed reached by falling the sum of all jump heights: two jumps of 48 give 240 *
    // sqrt(2), about 339.
    MaxFallSpeed = h > 0.0f ? BaseLaunchSpeed * ZMath::Sqrt(TotalJumpHeight / h) : 0.0f;
    // Negative, because it is compared with the velocity along up, where falling is below zero.
    HardImpactSpeed = -std::fabs(Definition.EffectsThreshold) * BaseLaunchSpeed;
    WallJumpSpeed = Definition.FootSpeed;
    WallJumpBlendTime = 0.4f;
    FallGravityFactor = Definition.FastFallGravMult;
    MovingJumpExtra = Definition.MovingJumpDelta;
    // The scalar counts only when no delta is given: 1.25 on a first height of 48 becomes 12
    // extra.
    if (std::fabs(Definition.MovingJumpDelta) < 0.0001f && std::fabs(1.0f - Definition.MovingJumpScalar) > 0.0001f)
        MovingJumpExtra = (Definition.MovingJumpScalar - 1.0f) * h;
}

// Replaces the whole definition, so values not passed here, such as the frictions, go back to
// their defaults.
void ZPhysicsComponent::InitPhysics(f32 footSpeed, const f32* height, f32 jumpTime, f32 shortJumpScalar,
                                    f32 effectsThreshold)
{
    ZPhysicsDefinition d;
    d.FootSpeed = footSpeed;
    if (height)
        d.JumpHeights.Add(*height);
    d.JumpTime = jumpTime;
    d.ShortJumpScalar = shortJumpScalar;
    d.EffectsThreshold = effectsThreshold;
    ComputeJumpConstants(d);
}

// Rebuilds the bank as one default tap followed by count taps whose rates grow by a constant ratio
// from rateA to rateB. For 3 taps from 2 to 8 the ratio is the square root of 4, so the rates are
// 2, 4 and 8.
void ZPhysicsComponent::BuildInertiaCurve(i32 count, f32 rateA, f32 rateB)
{
    InertiaTaps.Reset();
    InertiaTaps.Add(ZInertiaTap());
    // Refused input leaves just the default tap. A count of 1 would divide by zero below, and the
    // negated comparisons also reject NaN.
    if (!(rateA > 0.0f) || !(rateB > rateA) || count < 2 || count > kMaxInertiaTaps)
        return;
    const f32 ratio = ZMath::Pow(rateB / rateA, 1.0f / static_cast<f32>(count - 1));
    f32 rate = rateA;
    for (i32 i = 0; i < count; ++i)
    {
        ZInertiaTap tap;
        tap.Rate = rate;
        InertiaTaps.Add(tap);
        rate *= ratio;
    }
}

// Also true when no air friction is defined; only a defined value of about zero makes it false.
bool ZPhysicsComponent::AirFrictionIsNonZero() const
{
    return !(Definition.HasAirFriction && std::fabs(Definition.AirFriction) <= 0.001f);
}

// ---- Contacts -------------------------------------------------------------------

void ZPhysicsComponent::PreSweep()
{
    // OnSteep is not cleared with the other flags: it keeps the result of the last contact, which
    // OnContactCandidate and ApplyMoveInput read.
    WasTouchingWall = TouchingWall;
    WallNormal = ZVector3();
    WasOnGround = OnGround;
    OnGround = false;
    TouchingWall = false;
    OnDropSurface = false;
}

void ZPhysicsComponent::PostSweep()
{
    // Standing before the sweep and touching no floor during it means the floor was left, by
    // walking off or by a jump.
    if (WasOnGround && !OnGround)
        LeaveGround();
}

// For a walker, turns a steep surface into an upright wall by replacing the response normal with
// its horizontal part, so that walking into it does not lead up the slope. A normal of 0.96 across
// and 0.28 along up becomes 1 across.
void ZPhysicsComponent::OnContactCandidate(ZCollisionContact& contact)
{
    if (OnSteep || !WasOnGround)
        return;
    const ZVector3& n = contact.ResponseNormal;
    if (!(ZVector3::Dot(n, WorldUp) < kSteepLimit))
        return;
    const ZVector3 w = ZVector3::Cross(n, WorldUp).Normalized();
    const ZVector3 h = ZVector3::Cross(WorldUp, w).Normalized();
    // A ceiling facing straight down has no horizontal part and keeps its normal.
    if (h.LengthSquared() > 0.0f)
        contact.ResponseNormal = h;
}

// Sorts a contact by its surface normal. Below kSteepLimit along up it is steep and gives no
// footing; otherwise it is ground. An entity that stood before the sweep then just gets its jumps
// back, and any other goes through a landing.
void ZPhysicsComponent::HandleContact(const ZCollisionContact& c)
{
    ZEntity* owner = GetOwner();
    const ZHandle self = ZHandle::FromObject(this);
    ZRTTIBase* touched = Resolve(c.Other);

    // A floor contact with anything but the base ends the ride.
    ZBasingComponent* basing = Of<ZBasingComponent>(owner);
    if (basing && basing->Base && !basing->HardAttach)
    {
        ZBasingComponent* base = Of<ZBasingComponent>(basing->Base);
        ZBasingComponent* touchedBasing = touched ? ComponentCast<ZBasingComponent>(touched) : nullptr;
        if (!touchedBasing || touchedBasing != base)
        {
            if (base)
                base->OnUnbased(owner);
            basing->Base = nullptr;
            basing->HardAttach = false;
        }
    }

    // The friction of the touched piece wins, so it is applied second. With neither,
    // CurrentFriction keeps its old value but FrictionOverride is off.
    if (Definition.HasGroundFriction)
        CurrentFriction = Definition.GroundFriction;
    FrictionOverride = Definition.HasGroundFriction;
    if (c.Piece.HasFriction)
    {
        CurrentFriction = c.Piece.Friction;
        FrictionOverride = true;
    }

    const ZVector3& s = c.SurfaceNormal;
    ZSpatialComponent* spatial = Of<ZSpatialComponent>(owner);
    if (ZVector3::Dot(s, WorldUp) < kSteepLimit)
    {
        OnSteep = true;
        if (spatial)
        {
            if (SteepContactCallback.IsSet())
            {
                // Reported as hard at most once per landing, because LandedSinceSteep is cleared
                // below. Both speeds are negative when falling, so less means faster.
                const bool hard =
                    LandedSinceSteep && ZVector3::Dot(spatial->Current.Velocity, WorldUp) < HardImpactSpeed;
                SteepContactCallback.Call(owner, Contact(c), Flag(hard));
            }
            LandedSinceSteep = false;
        }
        return;
    }

    OnSteep = false;
    GroundUp = s;
    OnGround = true;
    if (IsDropSurfaceQuery.Call(owner, Contact(c)))
        OnDropSurface = true;

    if (WasOnGround)
    {
        if (JumpsRemaining < MaxJumps)
        {
            JumpsRemaining = MaxJumps;
            ShortJumpRatio = 1.0f;
        }
        return;
    }

    // Landing: a press made just before it jumps at the next step.
    CoyoteTimer = -1.0f;
    JumpCooldown = -1.0f;
    if (JumpBuffer > 0.0f)
        JumpQueued = true;
    const f32 now = ZEntityHost::Get()->GetGameTime();
    const ZVector3 before = spatial ? spatial->Previous.Velocity : ZVector3();
    // A landing is hard by speed, or by time when at least RiseTime has passed since the jump
    // began. JumpStartTime is -1 after a landing, which switches the time test off.
    const bool hard = ZVector3::Dot(before, WorldUp) < HardImpactSpeed ||
                      (JumpStartTime > 0.0f && now - JumpStartTime >= RiseTime);
    if (spatial)
    {
        ZBasingComponent* landedOn = touched ? ComponentCast<ZBasingComponent>(touched) : nullptr;
        FireEvent(N().onLand, self, ZHandle::FromObject(landedOn));
        if (!Alive(self, this))
            return;
        // Passed on as hard only if LeaveGround has run since the last landing.
        LandCallback.Call(owner, Contact(c), Flag(LeftGround && hard));
        if (!Alive(self, this))
            return;
        LeftGround = false;
        JumpStartTime = -1.0f;
        LandedSinceSteep = true;
    }
    ShortJumpRatio = 1.0f;
    JumpsRemaining = MaxJumps;
    // Landing without horizontal motion stays exactly where it touched.
    spatial = Of<ZSpatialComponent>(GetOwner());
    if (spatial && Horizontal(spatial->Previous.Velocity).LengthSquared() < 0.001f)
        spatial->Current.Position = c.Point;
}

// Reports the hit first, then acts on it: on the floor the inertia is cleared, in the air the wall
// can slow a fall and arm a wall jump.
void ZPhysicsComponent::HitWall(const ZCollisionContact& c)
{
    const ZHandle self = ZHandle::FromObject(this);
    FireEvent(N().onHitWall, self, ZHandle());
    if (!Alive(self, this))
        return;
    ZEntity* owner = GetOwner();
    HitWallCallback.Call(owner, Contact(c));
    if (!Alive(self, this))
        return;
    owner = GetOwner();

    // A wall met while standing does nothing more.
    if (OnGround)
    {
        ClearInertia();
        ZPhysicsGameplayHooks& hooks = PhysicsGameplayHooks();
        if (owner && hooks.stopKnockbackOnWall)
            hooks.stopKnockbackOnWall(owner, c);
        return;
    }

    // A listener can deny that the surface is a wall; then neither the slide nor the wall jump is
    // armed.
    if (!IsWallQuery.Call(owner, Contact(c)))
        return;
    const ZVector3& s = c.SurfaceNormal;
    TouchingWall = true;
    WallNormal = s;
    if (!WallJumpEnabled)
        return;
    // Raises the count to at least MaxJumps - 1 and never lowers it: with MaxJumps 2, 0 becomes 1
    // and 2 stays 2.
    JumpsRemaining = JumpsRemaining > MaxJumps - 1 ? JumpsRemaining : MaxJumps - 1;
    WallJumpDirection = Horizontal(s).Normalized();
    ShortJumpRatio = 1.0f;
    WallJumpWindow = kWallJumpWindow;
    // Called at the first sweep of a touch, as WasTouchingWall holds the result of the sweep
    // before.
    if (TouchingWall && !WasTouchingWall)
        WallGrabCallback.Call(owner, Contact(c));
}

// Counts one jump as used, for PostSweep when the floor is lost and for DoJump in the air. With
// MaxJumps 2, walking off a ledge leaves 1. A jump in coyote time puts it back to 2, uses the
// first height, and this method takes it to 1 again.
void ZPhysicsComponent::LeaveGround()
{
    ZEntity* owner = GetOwner();
    ZSpatialComponent* spatial = Of<ZSpatialComponent>(owner);
    // With zero air friction, a fall that starts without a jump starts without inertia. After a
    // jump the upward velocity fails this test, so the direction stored by UpdateJump survives.
    if (spatial && ZVector3::Dot(spatial->Current.Velocity, WorldUp) <= 0.0f && !AirFrictionIsNonZero())
        ClearInertia();
    LeftGround = true;
    // A full count marks a fresh departure; an air jump with some already used skips the callback.
    if (JumpsRemaining == MaxJumps)
    {
        // Walking off a ledge leaves a moment in which the ground jump is
        // still allowed.
        if (spatial && ZVector3::Dot(spatial->Current.Velocity, GroundUp) <= 0.0f)
            CoyoteTimer = kCoyoteTime;
        LeaveBase(owner);
        const ZHandle self = ZHandle::FromObject(this);
        LeftGroundCallback.Call(owner);
        if (!Alive(self, this))
            return;
    }
    --JumpsRemaining;
}

// ---- Jumping and falling ----------------------------------------------------------

void ZPhysicsComponent::UpdateJumpHold(bool held)
{
    const f32 elapsed = ZEntityHost::Get()->GetGameTime() - JumpStartTime;
    ZSpatialComponent* spatial = Of<ZSpatialComponent>(GetOwner());
    if (!held)
    {
        // The ratio is fixed once per jump, at the first step without the
        // button.
        if (spatial && !JumpReleased)
        {
            // The y axis grows downwards, so the height gained is start minus current.
            const f32 risen = JumpStartY - spatial->Current.Position.y;
            JumpReleased = true;
            // Places the release between short and full height: with 24 and 48, letting go after
            // 36 gives 0.5, and at 24 or less gives 0.
            ShortJumpRatio = ZMath::Clamp((risen - ShortJumpHeight) / (JumpHeight - ShortJumpHeight), 0.0f, 1.0f);
        }
        return;
    }
    // Held for the whole rise: the ratio stays 1 and letting go later changes nothing.
    if (elapsed > RiseTime)
        JumpReleased = true;
}

// Handles a jump request, then sets the acceleration for the step. The order matters: DoJump
// changes the vertical velocity and resets ShortJumpRatio, and the gravity below depends on both.
void ZPhysicsComponent::UpdateJump(const ZVector3& move, bool jumpRequested, bool gravityOff)
{
    const bool noGravity = gravityOff || SuppressPhysics;
    bool canCoyote = CoyoteTimer > 0.0f;
    if (jumpRequested || JumpQueued)
    {
        // At a wall, or shortly after leaving it, a jump is allowed whatever the count was.
        if ((TouchingWall || WallJumpWindow > 0.0f) && WallJumpEnabled)
        {
            JumpsRemaining = MaxJumps;
            canCoyote = true;
        }
        if (JumpsRemaining > 0 || canCoyote)
        {
            // A jump queued by a landing does not have to wait.
            if (JumpCooldown > 0.0f && !JumpQueued)
            {
                // Too soon after the last jump: remembered instead.
                JumpBuffer = kJumpBufferTime;
            }
            else
            {
                // With zero air friction, tap 0 takes the input of the take-off at once instead of
                // easing towards it.
                if (!AirFrictionIsNonZero() && InertiaTaps.Count() > 0)
                    InertiaTaps[0].Velocity = Horizontal(move);
                const ZHandle self = ZHandle::FromObject(this);
                DoJump();
                if (!Alive(self, this))
                    return;
            }
        }
        else
        {
            JumpBuffer = kJumpBufferTime;
        }
    }

    // Mixes the two gravities by the ratio: with 1200 for short and 600 for full, 0.5 gives 900.
    f32 g = ShortJumpGravity + (Gravity - ShortJumpGravity) * ShortJumpRatio;
    if (ZSpatialComponent* spatial = Of<ZSpatialComponent>(GetOwner()))
    {
        if (ZVector3::Dot(spatial->Current.Velocity, WorldUp) < 0.0f)
            g *= FallGravityFactor;
        // Turning gravity off clears the acceleration, but a jump started above keeps its
        // velocity.
        spatial->Current.Acceleration = noGravity ? ZVector3() : WorldUp * -g;
    }
}

// Picks the jump by how many are used: with MaxJumps 2, 2 left gives index 0 and 1 left gives
// index 1. The queue and the buffer are emptied first, so one press does not jump twice.
void ZPhysicsComponent::DoJump()
{
    JumpQueued = false;
    JumpBuffer = -1.0f;
    JumpCooldown = kJumpCooldown;
    if (CoyoteTimer > 0.0f)
    {
        // The jump that walking off the ledge used up is given back.
        CoyoteTimer = -1.0f;
        ++JumpsRemaining;
    }
    const i32 index = MaxJumps - JumpsRemaining;
    PrepareJump(index);

    ZEntity* owner = GetOwner();
    ZBasingComponent* basing = Of<ZBasingComponent>(owner);
    if (ZSpatialComponent* spatial = Of<ZSpatialComponent>(owner))
    {
        ZVector3& v = spatial->Current.Velocity;
        // The vertical speed is replaced, not added to, so an air jump made while falling loses no
        // height.
        v = Horizontal(v) + WorldUp * LaunchSpeed;
        // A jump from a rising platform inherits part of its rise.
        if (basing && basing->Base)
        {
            ZBasingComponent* base = Of<ZBasingComponent>(basing->Base);
            ZSpatialComponent* baseSpatial = Of<ZSpatialComponent>(basing->Base);
            if (base && base->Impart > 0.0f && baseSpatial)
            {
                const ZVector3 rise = AlongUp(baseSpatial->Current.Velocity);
                if (ZVector3::Dot(rise, WorldUp) > 0.0f)
                    v = v + rise * base->Impart;
            }
        }
        if ((TouchingWall || WallJumpWindow > 0.0f) && WallJumpEnabled)
        {
            WallJumpWindow = -1.0f;
            // The push replaces the sideways speed; UpdateWallJumpBlend then returns control bit
            // by bit.
            v = AlongUp(v) + WallJumpDirection * WallJumpSpeed;
            WallJumpBlendTimer = WallJumpBlendTime;
        }
    }

    const ZHandle self = ZHandle::FromObject(this);
    if (basing && basing->Base)
    {
        LeaveBase(owner);
    }
    else if (!OnGround)
    {
        // An air jump uses itself up at once; a ground jump is counted when
        // the next move leaves the floor.
        LeaveGround();
        if (!Alive(self, this))
            return;
    }
    // The jump index travels as the pointer value itself.
    JumpCallback.Call(GetOwner(), reinterpret_cast<void*>(static_cast<std::intptr_t>(index)));
}

// Computes the launch for one jump and notes where and when it starts, for UpdateJumpHold and the
// landing test. With an index outside the list, or no spatial component, the earlier numbers stay
// and only the hold state is reset.
void ZPhysicsComponent::PrepareJump(i32 index)
{
    ZEntity* owner = GetOwner();
    ZSpatialComponent* spatial = Of<ZSpatialComponent>(owner);
    if (index >= 0 && index < JumpCount && spatial && static_cast<u32>(index) < Definition.JumpHeights.Count())
    {
        JumpHeight = Definition.JumpHeights[static_cast<u32>(index)];
        f32 bonus = 0.0f;
        if (DataNumber(owner, N().jumpHeightBonus, bonus))
            JumpHeight += bonus;
        // The speed that just reaches the height: sqrt(2 * 48 * 600) = 240. Gravity comes from the
        // first height, so a higher jump also takes longer.
        LaunchSpeed = ZMath::Sqrt(2.0f * JumpHeight * Gravity);
        ShortJumpHeight = ShortJumpFactor * JumpHeight;
        JumpStartY = spatial->Current.Position.y;
        JumpStartTime = ZEntityHost::Get()->GetGameTime();
        // At full horizontal speed the jump reaches MovingJumpExtra higher.
        const f32 f = ZMath::Clamp(HorizontalSpeed / MoveSpeed, 0.0f, 1.0f);
        const f32 moving = ZMath::Sqrt(2.0f * (MovingJumpExtra + JumpHeight) * Gravity);
        // With 12 extra on 48, the full-speed launch is sqrt(2 * 60 * 600), about 268, so half
        // speed launches at about 254.
        LaunchSpeed = LaunchSpeed + f * (moving - LaunchSpeed);
    }
    JumpReleased = false;
    ShortJumpRatio = 1.0f;
}

// Fades the wall push into the steered velocity: with 0.1 of 0.4 seconds left, a quarter of the
// push and three quarters of the steering count. It has to run after ApplyMoveInput, which
// overwrites the horizontal velocity.
void ZPhysicsComponent::UpdateWallJumpBlend(f32 dt)
{
    if (!(WallJumpBlendTimer > 0.0f))
        return;
    WallJumpBlendTimer -= dt;
    ZSpatialComponent* spatial = Of<ZSpatialComponent>(GetOwner());
    if (!spatial)
        return;
    ZVector3& v = spatial->Current.Velocity;
    const ZVector3 p = AlongUp(v);
    const ZVector3 h = v - p;
    const ZVector3 push = WallJumpDirection * WallJumpSpeed;
    const f32 t = WallJumpBlendTimer / WallJumpBlendTime;
    v = p + h + (push - h) * t;
}

void ZPhysicsComponent::ClampFallSpeed()
{
    ZSpatialComponent* spatial = Of<ZSpatialComponent>(GetOwner());
    if (!spatial)
        return;
    ZVector3& v = spatial->Current.Velocity;
    ZVector3 p = AlongUp(v);
    const f32 u = ZVector3::Dot(p, WorldUp);
    // On a wall that can be jumped from, the fall is held to a fifth of the usual limit.
    const f32 limit = TouchingWall && WallJumpEnabled ? 0.2f * MaxFallSpeed : MaxFallSpeed;
    // Both -limit and u are negative when scaling, so falling at 500 with a limit of 340 scales by
    // 0.68. Rising is not limited.
    if (u < -limit)
        p = p * (-limit / u);
    v = Horizontal(v) + p;
}

void ZPhysicsComponent::UpdateTimers(f32 dt)
{
    // Expired timers rest at -1; they count as running only above 0.
    for (f32* timer : {&CoyoteTimer, &JumpCooldown, &JumpBuffer, &WallJumpWindow})
        *timer = Max(*timer - dt, -1.0f);
}

void ZPhysicsComponent::ResetMotion()
{
    JumpsRemaining = MaxJumps;
    ShortJumpRatio = 1.0f;
    OnGround = true;
    // With both flags set, the next floor contact counts as standing and fires no landing event.
    WasOnGround = true;
    OnSteep = false;
    GroundUp = WorldUp;
    if (ZSpatialComponent* spatial = Of<ZSpatialComponent>(GetOwner()))
    {
        spatial->Current.Acceleration = ZVector3();
        spatial->Current.Velocity = ZVector3();
        spatial->ResetTransformHistory();
    }
}

// Puts the entity on the floor beneath it without a landing: lifts it, sweeps down by drop and
// takes the contact point as its position. If nothing is hit, the lift is undone.
void ZPhysicsComponent::SettleOnGround(f32 lift, f32 drop)
{
    ZEntity* owner = GetOwner();
    ZSpatialComponent* spatial = Of<ZSpatialComponent>(owner);
    ZCollisionComponent* collision = Of<ZCollisionComponent>(owner);
    if (!spatial || !collision)
        return;
    spatial->Current.Position.y -= lift;
    bool settled = false;
    if (ZCollisionInstance* primitive = collision->GetCurrentPrimitive())
    {
        static ZArray<ZCollisionContact> contacts;
        contacts.SetNoShrink(true);
        contacts.Reset();
        const ZVector3 from = spatial->Current.Position;
        const bool free = ZCollision::SweepInstance(primitive, from, from + ZVector3(0.0f, drop, 0.0f),
                                                    ZCollisionWorld::GetInstance()->Instances, contacts, 0,
                                                    collision->SweepMask);
        if (!free)
        {
            // Copied, and the list emptied, before any callback runs: the list is static, and a
            // listener could settle another entity.
            const ZCollisionContact first = contacts[0];
            contacts.Reset();
            // Read now, because a callback in HandleContact may remove the primitive.
            const i32 response = primitive->GetResponse();
            spatial->Current.Position = first.Point;
            // Has to come before HandleContact, whose ground normal and steep flag it would
            // otherwise wipe out.
            ResetMotion();
            const ZHandle self = ZHandle::FromObject(this);
            HandleContact(first);
            if (!Alive(self, this))
                return;
            spatial = Of<ZSpatialComponent>(GetOwner());
            if (!spatial)
                return;
            // The downward speed keeps the body pressed to the floor; a bouncing one would spring
            // off it.
            if (response != kResponseBounce)
                spatial->Current.Velocity = WorldUp * -MaxFallSpeed;
            UpdateJump(ZVector3(), false, false);
            settled = true;
        }
        contacts.Reset();
    }
    if (!settled)
        spatial->Current.Position.y += lift;
    spatial->ResetTransformHistory();
}

// ---- Walking ---------------------------------------------------------------------

void ZPhysicsComponent::ApplyMoveInput(const ZVector3* move, bool jumping, bool redirect, bool dropRequest, f32 dt,
                                       bool directControl)
{
    const ZVector3 m = move ? *move : ZVector3();
    const bool direct = directControl || SuppressPhysics;
    DropTimer = Max(DropTimer - dt, 0.0f);
    // A request made away from a drop surface is ignored, not remembered.
    if (dropRequest && OnDropSurface)
        DropTimer = kDropTime;

    ZEntity* owner = GetOwner();
    f32 groundBonus = 1.0f;
    f32 airBonus = 1.0f;
    f32 value = 0.0f;
    // Each point of bonus doubles the friction and each negative point halves it: 1 gives a factor
    // of 2, -1 gives 0.5.
    if (DataNumber(owner, N().groundControlBonus, value))
        groundBonus = ZMath::Pow(2.0f, value);
    if (DataNumber(owner, N().airControlBonus, value))
        airBonus = ZMath::Pow(2.0f, value);

    // The bank advances once and is then sampled twice, since ground and air friction read
    // different points of it.
    UpdateInertia(m, dt);
    const ZVector3 g = SampleInertia(CurrentFriction * groundBonus, m);
    const ZVector3 a = SampleInertia(Definition.AirFriction * airBonus, m);
    // An entity still gliding on earlier input counts as moving, so it is not stopped before its
    // inertia runs out.
    const bool moving = m.LengthSquared() > 0.0f || (OnGround && g.LengthSquared() > 0.0f) ||
                        (!OnGround && a.LengthSquared() > 0.0f);
    const bool flat = OnGround && !jumping && ZVector3::Dot(GroundUp, WorldUp) >= kSteepLimit;

    // Standing still on flat ground stops: no sliding down a slope.
    if (ZCollisionComponent* collision = Of<ZCollisionComponent>(owner))
    {
        // The defined response is the default. Standing still is tested first, so it wins over a
        // redirect request.
        i32 response = collision->GetCurrentResponse();
        if (flat && !moving)
            response = kResponseStop;
        else if (jumping || redirect || OnSteep)
            response = kResponseRedirect;
        collision->SetActiveResponseOnAll(response);
    }

    ZSpatialComponent* spatial = Of<ZSpatialComponent>(owner);
    if (!spatial)
        return;
    ZVector3& v = spatial->Current.Velocity;
    // Measured before the velocity is replaced; PrepareJump uses it as the run-up of a moving
    // jump.
    HorizontalSpeed = Horizontal(v).Length();
    // Without a friction in force the input sets the speed at once. On flat ground the touched
    // piece can supply one, elsewhere only the definition.
    const bool inertia = flat ? (Definition.HasGroundFriction || FrictionOverride) : Definition.HasAirFriction;
    const ZVector3 wanted = (inertia && !direct) ? (flat ? g : a) * MoveSpeed : m * MoveSpeed;
    // On flat ground the vertical speed is replaced too; otherwise it is kept, so that jumps and
    // falls go on.
    if (flat || direct)
        v = wanted;
    else
        v = Horizontal(wanted) + AlongUp(v);
}

void ZPhysicsComponent::UpdateInertia(const ZVector3& move, f32 dt)
{
    const ZVector3 h = Horizontal(move);
    if (h.Length() < 0.0001f)
    {
        // Without input, taps that have all but stopped stop exactly.
        for (ZInertiaTap& tap : InertiaTaps)
            if (tap.Velocity.Length() < 0.05f)
                tap.Velocity = ZVector3();
    }
    for (ZInertiaTap& tap : InertiaTaps)
    {
        // The share of the gap to the input closed in this step: a rate of 5 at dt 0.02 closes a
        // tenth. The clamp keeps a fast tap from overshooting on a long step.
        const f32 k = ZMath::Clamp(tap.Rate * dt, 0.0f, 1.0f);
        tap.Velocity = tap.Velocity + (h - tap.Velocity) * k;
    }
    if (!AirFrictionIsNonZero() && InertiaTaps.Count() > 0)
    {
        // With zero air friction, tap 0 follows the input at once on the ground, and in the air if
        // the query allows it.
        if (OnGround || InstantAirControlQuery.Call(GetOwner()))
            InertiaTaps[0].Velocity = h;
    }
}

// Reads the bank at friction x by mixing the two taps whose rates enclose it: with rates 2 and 4,
// x = 3 gives the mean of their velocities. The vertical input is added at the end, since the taps
// follow the horizontal part alone.
ZVector3 ZPhysicsComponent::SampleInertia(f32 x, const ZVector3& move) const
{
    ZVector3 out;
    const u32 n = InertiaTaps.Count();
    bool found = false;
    for (u32 i = 0; i + 1 < n; ++i)
    {
        const ZInertiaTap& low = InertiaTaps[i];
        const ZInertiaTap& high = InertiaTaps[i + 1];
        // The half-open range keeps the divisor above zero.
        if (low.Rate <= x && x < high.Rate)
        {
            out = low.Velocity + (high.Velocity - low.Velocity) * ((x - low.Rate) / (high.Rate - low.Rate));
            found = true;
            break;
        }
    }
    // Past the last rate the last tap is used. A single tap forms no pair, so the inertia part is
    // then zero.
    if (!found && n >= 2 && x > 0.0f)
    {
        if (x < InertiaTaps[0].Rate)
            out = InertiaTaps[0].Velocity;
        else if (x >= InertiaTaps[n - 1].Rate)
            out = InertiaTaps[n - 1].Velocity;
    }
    return out + AlongUp(move);
}

// Stops the taps but keeps their rates, so the curve need not be rebuilt.
void ZPhysicsComponent::ClearInertia()
{
    for (ZInertiaTap& tap : InertiaTaps)
        tap.Velocity = ZVector3();
}

// Chooses between bounce and stop. A positive BounceRemaining allows a bounce, zero forbids it,
// and a negative one allows it without a count while the body is fast enough.
void ZPhysicsComponent::UpdateBounceResponse()
{
    ZEntity* owner = GetOwner();
    ZCollisionComponent* collision = Of<ZCollisionComponent>(owner);
    if (!collision)
        return;
    const i32 defined = collision->GetCurrentResponse();
    // A body defined to penetrate is not made solid by the bounce rules.
    if (defined == kResponsePenetrate)
    {
        collision->SetActiveResponseOnAll(kResponsePenetrate);
        return;
    }
    bool bounce = BounceRemaining > 0;
    if (BounceRemaining < 0)
    {
        ZSpatialComponent* spatial = Of<ZSpatialComponent>(owner);
        const f32 speed2 = spatial ? spatial->Current.Velocity.LengthSquared() : 0.0f;
        // Squares are compared to save a root. A threshold of 0 or less allows a bounce at any
        // speed.
        bounce = BounceThreshold <= 0.0f || speed2 > BounceThreshold * BounceThreshold;
    }
    collision->SetActiveResponseOnAll(bounce ? kResponseBounce : kResponseStop);
}

// Holds the player to a wall for a moment, leaving time to jump while steering away. With
// WallNormal.x at -1, an input of 1 refills the timer; after that, 0 or -1 is rewritten to 1 until
// 0.15 seconds are used up.
void ZPhysicsComponent::ApplyTurnaroundDelay(f32* inputX, f32 dt)
{
    if (!inputX || !(TouchingWall && WallJumpEnabled))
        return;
    const f32 nx = WallNormal.x;
    if ((*inputX > 0.0f && nx < 0.0f) || (*inputX < 0.0f && nx > 0.0f))
    {
        WallStickTimer = kWallStickTime;
    }
    else if (WallStickTimer > 0.0f)
    {
        WallStickTimer -= dt;
        *inputX = -nx;
    }
}

bool ZPhysicsComponent::IsDroppingThrough() const
{
    // A drop under way needs no listener; the query is asked once the timer has run out.
    if (DropTimer > 0.0f)
        return true;
    return DropThroughQuery.Call(GetOwner());
}

void ZPhysicsComponent::StepMovement(f32 dt)
{
    ZEntity* owner = GetOwner();
    ZSpatialComponent* spatial = Of<ZSpatialComponent>(owner);
    if (!spatial || SuppressPhysics)
        return;
    // A hard-attached rider is carried by its base.
    ZBasingComponent* basing = owner->GetComponent<ZBasingComponent>();
    if (basing && basing->Base && basing->HardAttach)
        return;
    ZPhysicsGameplayHooks& hooks = PhysicsGameplayHooks();
    // The hook is optional; without one, movement is not frozen.
    if (hooks.isMovementFrozen && hooks.isMovementFrozen(owner))
        return;
    spatial->Move(dt);
}
