#include "physics/ZPhysicsComponent.h"

#include "entity/ZEntity.h"
#include "physics/ZSpatialComponent.h"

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
    if (move)
        moveInput = *move;
}

void ZPhysicsComponent::UpdateTimers(f32 dt)
{
    for (f32& timer : timers)
    {
        timer -= dt;
        if (timer < -1.0f)
            timer = -1.0f;
    }
}
