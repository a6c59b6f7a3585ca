/*
 * Answers a drawable's request for its matrix with the place of a shadow on the ground.
 * SetShaderParam takes the stored matrix when frozen, otherwise ComputeTransform sweeps the probe
 * through the collision world afresh, and the camera's view-projection is multiplied in last.
 * Freezing therefore fixes the world matrix only, and a frozen shadow still answers to camera
 * movement.
 */
#include "components/ZShadowComponent.h"

#include "entity/ZCameraComponent.h"
#include "entity/ZEntity.h"
#include "physics/ZCollision.h"
#include "physics/ZCollisionWorld.h"
#include "physics/ZSpatialComponent.h"
#include "render/ZCamera.h"
#include "render/ZEffect.h"
#include "render/ZRenderer.h"

bool GetEntityViewProjection(ZEntity* entity, ZMatrix4& out)
{
    ZCameraComponent* cameraComponent = entity ? entity->GetComponent<ZCameraComponent>() : nullptr;
    ZCamera* camera = cameraComponent ? cameraComponent->GetCamera() : nullptr;
    if (!camera)
        return false;
    out = camera->GetViewProjection();
    return true;
}

ZShadowComponent::ZShadowComponent() : Probe(new ZCollisionPoint()) {}

ZShadowComponent::~ZShadowComponent()
{
    // Taken out of the groups while the pointer is still valid.
    if (Child)
    {
        if (ZRenderer* renderer = ZRenderer::GetExisting())
            renderer->RemoveFromAllGroups(Child);
        delete Child;
        Child = nullptr;
    }
    delete Probe;
    Probe = nullptr;
}

void ZShadowComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Shadow");
    out = name;
}

void ZShadowComponent::SetFrozen(bool frozen)
{
    // Freezing twice keeps the first matrix. The capture must come before the flag is stored,
    // since the old flag is what tells the two cases apart.
    if (frozen && !Frozen)
        FrozenTransform = ComputeTransform();
    Frozen = frozen;
}

// On a slope with normal (0, 0.6, 0.8), X' is (0, 0.8, -0.6) and Y' is (1, 0, 0), so the shadow
// tilts with the slope and keeps its x direction.
ZQuaternion ZShadowComponent::SurfaceRotation(const ZVector3& normal)
{
    const ZVector3 xAxis = ZVector3::Cross(normal, ZVector3(1.0f, 0.0f, 0.0f)).Normalized();
    const ZVector3 yAxis = ZVector3::Cross(xAxis, normal).Normalized();
    return ZQuaternion::FromMatrix(ZMatrix4::FromBasis(yAxis, xAxis, normal));
}

ZMatrix4 ZShadowComponent::ComputeTransform()
{
    ZQuaternion rotation;
    // Kept between calls, so that following a shadow allocates nothing once
    // the list has grown.
    static ZArray<ZCollisionContact> contacts;
    contacts.SetNoShrink(true);
    contacts.Reset();

    ZEntity* owner = GetOwner();
    ZSpatialComponent* spatial = owner ? owner->GetComponent<ZSpatialComponent>() : nullptr;
    if (!spatial)
        return ZMatrix4::Identity();

    const ZVector3 start = spatial->Drawn.Position;
    ZVector3 position = start;
    // From z = 5 the sweep ends at z = -95.
    const ZVector3 end(start.x, start.y, start.z - 100.0f);
    const bool clear = ZCollision::SweepInstance(Probe, start, end, ZCollisionWorld::GetInstance()->Instances,
                                                 contacts, 0, 0xFFFFFFFFu);
    if (!clear && contacts.Count() > 0)
    {
        const ZCollisionContact& ground = contacts[0];
        position = ground.Point;
        rotation = SurfaceRotation(ground.ResponseNormal);
    }
    position.z -= ZCollisionWorld::GetMargin();

    const ZVector3 drawnScale = spatial->Drawn.Scale;
    const ZVector3 scale(drawnScale.x * Scale, drawnScale.y * Scale, drawnScale.z * Scale);
    // Scale, then turn, then move: the scale works along the shadow's own axes and the position
    // stays unscaled.
    return ZMatrix4::Multiply(ZMatrix4::Multiply(ZMatrix4::MakeScale(scale), ZQuaternion::ToMatrix(rotation, false)),
                              ZMatrix4::MakeTranslation(position));
}

bool ZShadowComponent::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString wvpMat("wvpMat");
    if (param->name != wvpMat)
        return parent ? parent->SetShaderParam(param, passName, owner) : false;
    ZMatrix4 m = Frozen ? FrozenTransform : ComputeTransform();
    ZMatrix4 viewProjection;
    // Without a camera the parameter is still set, to the world matrix alone, and counts as
    // answered.
    if (GetEntityViewProjection(GetOwner(), viewProjection))
        m = ZMatrix4::Multiply(m, viewProjection);
    param->SetMatrix(&m.m[0][0]);
    return true;
}
