// The spatial component: where an entity is and how it moves.
//
// Four copies of the state let the fixed-step simulation and the
// variable-rate drawing differ:
//   Previous   the state at the start of the last Move
//   Current    the simulated state; every reader and writer of the position
//              or the velocity uses this one
//   LastDrawn  the interpolated state of the previous frame
//   Drawn      the interpolated state of this frame; the matrices come
//              from it
// Define and ResetTransformHistory make all four equal, so a loaded or
// teleported entity is drawn where it is. After the fixed steps of a frame
// (phase 4) the component moves Drawn between Previous and Current by the
// frame's interpolation fraction.
//
// It is the owner through which collision objects find their place
// (ZCollisionOwner). Data names "Spatial" and "Space".
//
// Definition (children, each optional; a "Vector" child's "X", "Y", "Z"
// are read only when present):
//   <Position><Vector X= Y= Z=/></Position>   likewise Velocity,
//   Acceleration, Scale; <Rotation Angle=><Axis X= Y= Z=/></Rotation>
// Saved state (typed values): "Game_Curr.Position", "Game_Curr.Velocity",
// "Game_Curr.Acceleration", "Game_Curr.Scale" from Current; the rotation is
// not saved.
#pragma once

#include "core/ZArray.h"
#include "core/ZHandle.h"
#include "core/ZMath.h"
#include "core/ZTickManager.h"
#include "core/ZTypes.h"
#include "entity/ZCallback.h"
#include "entity/ZSerialComponent.h"
#include "physics/ZCollisionOwner.h"
#include "physics/ZCollisionTypes.h"

// One complete state of an entity.
struct ZSpatialState
{
    ZVector3 Position;
    ZQuaternion Rotation{1.0f, 0.0f, 0.0f, 0.0f};
    ZVector3 Scale{1.0f, 1.0f, 1.0f};
    ZVector3 Velocity;
    ZVector3 Acceleration;
};

class ZSpatialComponent : public ZSerialComponent, public ZCollisionOwner, public ZTickable
{
    Z_DECLARE_TYPE(ZSpatialComponent, ZSerialComponent)

public:
    // Registers for the fixed-step and after-steps phases (priority 0).
    ZSpatialComponent();
    ~ZSpatialComponent() override = default;

    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override;

    // ZCollisionOwner: Current's position, rotation and scale.
    void GetPosition(ZVector3& out) override { out = Current.Position; }
    void GetRotation(ZQuaternion& out) override { out = Current.Rotation; }
    void GetScale(ZVector3& out) override { out = Current.Scale; }
    ZSpatialComponent* GetSpatialComponent() override { return this; }
    // Passed on to the entity's physics component, when it has one.
    void OnContactCandidate(ZCollisionContact& contact) override;
    // With a physics component that was on the ground at the start of the
    // step and touches no steep surface, a slide not taken from the velocity
    // keeps no vertical blend (vertical factor 0).
    void AdjustSlideFactors(f32* horizontal, f32* vertical, bool fromVelocity) override;

    void Tick(f32 dt, u8 phase) override {}
    // Phase 4: Interpolate by the game's interpolation fraction.
    void PostTick(f32 dt, u8 phase) override;

    // Copies Current into Previous, LastDrawn and Drawn.
    void ResetTransformHistory();

    // One fixed step of the entity (see ZSpatialMove.cpp): integrates the
    // state, sweeps the current collision primitive from the previous to the
    // new position and resolves what it met, moves what it pushed, then
    // carries its riders.
    void Move(f32 dt);
    // Moves the owner from start towards target under collision, with the
    // touch events, basing, velocity response, ground and wall reports,
    // contact callbacks and pushes that follow from the contacts. A body
    // the sweep leaves inside a solid interior is pushed out of it first
    // (ZCollision::PushOut), its velocity into it dropped.
    void SweepAndResolve(const ZVector3& start, const ZVector3& target);

    // LastDrawn := Drawn; Drawn := Previous + alpha (Current - Previous),
    // the rotation by spherical interpolation.
    void Interpolate(f32 alpha);

    // Scale x rotation x translation of Drawn.
    ZMatrix4 GetWorldMatrix() const;
    // The same with Drawn's position snapped to whole units, each axis
    // rounded after the fraction of the reference (the camera's position),
    // so sprites and camera step together.
    ZMatrix4 GetSpriteMatrix(f32 referenceX, f32 referenceY, f32 referenceZ) const;

    ZSpatialState Previous;
    ZSpatialState Current;
    ZSpatialState LastDrawn;
    ZSpatialState Drawn;
    // Called for every contact of a move with (owner entity, contact); the
    // other arguments are null. Empty when constructed.
    ZCallback ContactCallback;

private:
    ZMatrix4 MatrixAt(const ZVector3& position) const;
};
