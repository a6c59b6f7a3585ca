/*
 * Integrates an entity's motion, builds its world matrix, owns its named collision shapes and
 * records movement input and timers. StepMovement reaches the spatial component through the owner
 * entity and does nothing when either is absent. ApplyMoveInput and UpdateJump write the same
 * moveInput, so the later call wins when both supply a move.
 */
#include "physics/ZPhysicsComponents.h"

#include "entity/ZEntity.h"

void ZSpatialComponent::Move(f32 dt, f32 unused)
{
    // Velocity is advanced first, so the position step already includes this step's acceleration:
    // from rest with acceleration 10 and dt 0.1, velocity becomes 1 and position moves 0.1.
    current.velocity = current.velocity + current.acceleration * dt;
    current.position = current.position + current.velocity * dt;
}

ZMatrix4 ZSpatialComponent::GetWorldMatrix() const
{
    const ZQuaternion& q = current.rotation;
    // Rotation matrix of the unit quaternion (row vectors).
    const f32 xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const f32 xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const f32 wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    ZMatrix4 rotation = ZMatrix4::Identity();
    rotation.m[0][0] = 1.0f - 2.0f * (yy + zz);
    rotation.m[0][1] = 2.0f * (xy + wz);
    rotation.m[0][2] = 2.0f * (xz - wy);
    rotation.m[1][0] = 2.0f * (xy - wz);
    rotation.m[1][1] = 1.0f - 2.0f * (xx + zz);
    rotation.m[1][2] = 2.0f * (yz + wx);
    rotation.m[2][0] = 2.0f * (xz + wy);
    rotation.m[2][1] = 2.0f * (yz - wx);
    rotation.m[2][2] = 1.0f - 2.0f * (xx + yy);
    const ZMatrix4 scaled = ZMatrix4::Multiply(ZMatrix4::MakeScale(current.scale), rotation);
    return ZMatrix4::Multiply(scaled, ZMatrix4::MakeTranslation(current.position));
}

ZCollisionComponent::~ZCollisionComponent()
{
    for (auto& entry : shapes)
        delete entry.value;
    shapes.Clear();
}

void ZCollisionComponent::AddShape(ZHashedString name, ZCollisionInstance* shape)
{
    // The component owns its shapes, so a replaced one is deleted here and pointers to it become
    // invalid. Adding the same pointer again under its name must not delete it.
    if (const auto* old = shapes.FindNode(name))
        if (old->value != shape)
            delete old->value;
    shapes.Insert(name, shape);
}

ZCollisionInstance* ZCollisionComponent::FindShape(ZHashedString name) const
{
    const auto* node = shapes.FindNode(name);
    return node ? node->value : nullptr;
}

void ZPhysicsComponent::ApplyMoveInput(const ZVector3* move, bool a, bool b, bool c, f32 dt, bool d)
{
    moveInput = move ? *move : ZVector3();
    moveInputApplied = true;
}

void ZPhysicsComponent::InitPhysics(f32 first, f32 height, f32 a, f32 b, f32 c)
{
    jumpHeight = height;
}

void ZPhysicsComponent::StepMovement(f32 dt)
{
    if (suppressed)
        return;
    ZEntity* entity = GetOwner();
    if (ZSpatialComponent* spatial = entity ? entity->GetComponent<ZSpatialComponent>() : nullptr)
        spatial->Move(dt);
}

void ZPhysicsComponent::UpdateJump(const ZVector3* move, bool requested, bool flag)
{
    jumpRequested = requested;
    // A null move keeps the earlier input, whereas ApplyMoveInput turns null into zero.
    if (move)
        moveInput = *move;
}

void ZPhysicsComponent::UpdateTimers(f32 dt)
{
    for (f32& timer : timers)
    {
        // An expired timer runs on below zero and rests at -1: 0.1 less a step of 0.25 gives
        // -0.15.
        timer -= dt;
        if (timer < -1.0f)
            timer = -1.0f;
    }
}
