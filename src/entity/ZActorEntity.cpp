/*
 * Connects entities to the drawing code's matrix requests. A parameter first goes to the entity's
 * own matrix answer, and only an unanswered one falls back to the render-object parent. The plain
 * entity builds on this: its constructor adds its components, AddPlainTarget wires drawables to
 * it, and its destructor detaches them again by the names it recorded. Movement, drawable
 * bookkeeping and the world matrix go through engine hooks, and each hook is tested before use, so
 * an unset one simply skips that work.
 */
#include "entity/ZActorEntity.h"

#include <cstdio>

#include "entity/ZCameraComponent.h"
#include "entity/ZComponentFactory.h"
#include "entity/ZEngineComponentHooks.h"
#include "entity/ZEntityHost.h"
#include "render/ZCamera.h"
#include "render/ZEffect.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"

namespace
{
u32 plainTargetCounter = 0;

// Engine matrices are kept row by row; effect parameters take the sixteen
// values in the same order.
void HandMatrix(ZEffectParam* param, const ZMatrix4& matrix)
{
    param->SetMatrix(&matrix.m[0][0]);
}
} // namespace

bool ZActorEntity::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    if (!param)
        return false;
    // Handed on only when the matrix form returns true, so an unanswered parameter is never
    // overwritten with this identity.
    ZMatrix4 matrix = ZMatrix4::Identity();
    if (SetShaderParam(param->name, passName, &matrix))
    {
        HandMatrix(param, matrix);
        return true;
    }
    // The qualified call runs the parent's version directly; a plain virtual call would come
    // straight back here.
    return ZRenderObject::SetShaderParam(param, passName, owner);
}

ZPlainEntity::ZPlainEntity()
{
    CreateEngineComponentByName(this, ZHashedString("Renderable").GetValue());
    ZCameraComponent* camera = AddComponent<ZCameraComponent>(this);
    CreateEngineComponentByName(this, ZHashedString("Spatial").GetValue());
    // Define, which normally supplies the camera, is not called by AddComponent, so the camera is
    // set by hand.
    camera->SetCamera(ZEntityHost::Get()->GetCamera());
}

ZPlainEntity::~ZPlainEntity()
{
    if (EngineComponentHooks().detachDrawable)
        for (const ZHashedString& name : plainTargets)
            EngineComponentHooks().detachDrawable(this, name);
}

ZHashedString ZPlainEntity::AddPlainTarget(ZShaderBase* shader, ZPlainEntity* entity, ZDrawable* drawable,
                                           ZHashedString groupName)
{
    // Returning before the counter is touched means a refused call uses up no number.
    if (!entity)
        return ZHashedString();
    entity->renderGroup = groupName;
    if (drawable)
    {
        drawable->SetParent(entity);
        if (shader)
            drawable->shader = shader;
        if (ZRenderer* renderer = ZRenderer::GetExisting())
        {
            if (ZRenderGroup* group = renderer->FindGroup(groupName))
                group->AddDrawable(drawable);
        }
    }
    char name[32];
    // The longest result is 8 characters plus 10 digits, which fits the buffer with its
    // terminator.
    std::snprintf(name, sizeof(name), "__PLAIN_%u", plainTargetCounter);
    ++plainTargetCounter;
    const ZHashedString id(name);
    entity->plainTargets.Add(id);
    if (EngineComponentHooks().addDrawable)
        EngineComponentHooks().addDrawable(entity, id, drawable);
    return id;
}

u32 ZPlainEntity::GetPlainTargetCounter()
{
    return plainTargetCounter;
}

void ZPlainEntity::ResetPlainTargetCounter()
{
    // Numbering restarts at "__PLAIN_0", so names handed out earlier can come up again.
    plainTargetCounter = 0;
}

void ZPlainEntity::PostTick(f32 dt, u8 phase)
{
    if (phase != kPhaseFixed)
        return;
    if (EngineComponentHooks().move)
        EngineComponentHooks().move(this, dt);
}

bool ZPlainEntity::SetShaderParam(ZHashedString parameter, ZHashedString passName, ZMatrix4* matrix)
{
    static const ZHashedString wvp("wvpMat");
    static const ZHashedString world("worldMat");
    if (parameter != wvp && parameter != world)
        return false;
    ZMatrix4 worldMatrix = ZMatrix4::Identity();
    if (EngineComponentHooks().worldMatrix)
        EngineComponentHooks().worldMatrix(this, worldMatrix);
    ZMatrix4 result = worldMatrix;
    if (parameter == wvp)
    {
        ZCamera* camera = ZEntityHost::Get()->GetCameraValue(passName);
        const ZMatrix4 viewProjection = camera ? camera->GetViewProjection() : ZMatrix4::Identity();
        // World comes first, then view-projection. Without a camera for the pass the second factor
        // is the identity, and "wvpMat" equals "worldMat".
        result = ZMatrix4::Multiply(worldMatrix, viewProjection);
    }
    // A null matrix still gets true, so a caller can ask only whether the name is known.
    if (matrix)
        *matrix = result;
    return true;
}
