// The physics and collision components as far as the entity framework uses
// them today: each class exists under its name with the fields and
// operations that entity creation, the script commands and the actors
// reach. Their definitions read nothing yet and their movement is the
// least the callers need (a spatial component integrates its velocity);
// collision, sweeps, basing and the jump model come with the physics
// subsystem.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZMath.h"
#include "core/ZTickManager.h"
#include "core/ZTypes.h"
#include "entity/ZSerialComponent.h"

class ZEntity;
class ZSpatialComponent;

// Data name answered by a component that saves no state yet.
#define Z_STATELESS_COMPONENT(dataName)                                                                  \
    void GetDataName(ZHashedString& out) const override                                                  \
    {                                                                                                    \
        static const ZHashedString name(dataName);                                                       \
        out = name;                                                                                      \
    }                                                                                                    \
    void SerializeState(EZNode& out) override {}

// A component updated in the fixed-step and late phases (mask 6).
#define Z_TICKING_COMPONENT_DEFAULTS                                                                     \
    void Tick(f32 dt, u8 phase) override {}                                                              \
    void PostTick(f32 dt, u8 phase) override {}

// ---- Collision objects ------------------------------------------------------

// Base of every collision object; its type tells collision objects from
// other objects of the model.
class ZCollisionInterface : public ZRTTIBase
{
    Z_DECLARE_TYPE(ZCollisionInterface, ZRTTIBase)
};

// Position interface of the spatial component: how a collision object
// reaches the entity that carries it.
class ZPositionInterface
{
public:
    virtual ~ZPositionInterface() = default;
    virtual ZSpatialComponent* GetSpatialComponent() = 0;
};

class ZCollisionInstance : public ZCollisionInterface
{
    Z_DECLARE_TYPE(ZCollisionInstance, ZCollisionInterface)

public:
    virtual void SetOwner(ZPositionInterface* newOwner) { owner = newOwner; }
    virtual void SetFilter(u32 bits) { filter = bits; }
    ZPositionInterface* GetOwner() const { return owner; }
    u32 GetFilter() const { return filter; }

private:
    ZPositionInterface* owner = nullptr;
    u32 filter = 0;
};

// A point shape.
class ZCollisionPoint : public ZCollisionInstance
{
    Z_DECLARE_TYPE(ZCollisionPoint, ZCollisionInstance)
};

// ---- Components -----------------------------------------------------------

// Transform state: position, rotation (quaternion), scale, velocity,
// acceleration.
struct ZTransformState
{
    ZVector3 position;
    ZQuaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    ZVector3 scale{1.0f, 1.0f, 1.0f};
    ZVector3 velocity;
    ZVector3 acceleration;
};

class ZSpatialComponent : public ZSerialComponent, public ZTickable, public ZPositionInterface
{
    Z_DECLARE_TYPE(ZSpatialComponent, ZSerialComponent)

public:
    typedef void (*TileContactCallback)(ZSpatialComponent* spatial, void* contact);

    ZSpatialComponent() : ZTickable(kPhaseFixed | kPhaseLate) {}
    Z_STATELESS_COMPONENT("Spatial")
    Z_TICKING_COMPONENT_DEFAULTS

    ZSpatialComponent* GetSpatialComponent() override { return this; }

    // One step: velocity += acceleration * dt, position += velocity * dt.
    void Move(f32 dt, f32 unused = 0.0f);
    // Scale, then rotation, then translation, row-major.
    ZMatrix4 GetWorldMatrix() const;

    // The current state and the three earlier states kept for
    // interpolation.
    ZTransformState current;
    ZTransformState history[3];
    TileContactCallback tileContact = nullptr;
};

class ZCollisionComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(ZCollisionComponent, ZSerialComponent)

public:
    ZCollisionComponent() : ZTickable(kPhaseFixed | kPhaseLate) {}
    ~ZCollisionComponent() override;
    Z_STATELESS_COMPONENT("Collision")
    Z_TICKING_COMPONENT_DEFAULTS

    void SetEnabled(bool on) { enabled = on; }
    bool IsEnabled() const { return enabled; }

    // Named shapes, owned.
    void AddShape(ZHashedString name, ZCollisionInstance* shape);
    ZCollisionInstance* FindShape(ZHashedString name) const;

private:
    bool enabled = true;
    ZMap<ZHashedString, ZCollisionInstance*> shapes;
};

class ZAttachmentComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(ZAttachmentComponent, ZSerialComponent)

public:
    ZAttachmentComponent() : ZTickable(kPhaseFixed | kPhaseLate) {}
    Z_STATELESS_COMPONENT("Attachment")
    Z_TICKING_COMPONENT_DEFAULTS
};

class ZBasingComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZBasingComponent, ZSerialComponent)

public:
    Z_STATELESS_COMPONENT("Basing")
};

class ZPusherComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZPusherComponent, ZSerialComponent)

public:
    Z_STATELESS_COMPONENT("Pusher")
};

// Driven by its actor entity; does not tick by itself. The step operations
// keep the inputs of the step (the jump and walking model comes with the
// physics subsystem).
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

    bool suppressed = false;
    bool rejump = false;

    // Inputs of the latest step.
    ZVector3 moveInput;
    bool moveInputApplied = false;
    bool jumpRequested = false;
    bool jumpHeld = false;
    u32 bounceUpdates = 0;
    f32 timers[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    f32 jumpHeight = 0.0f;
};
