/*
 * Turns the swing's elapsed time into a matrix and hands it to the drawable's effect on request.
 * SetShaderParam computes it anew at each "wvpMat" request from SwingState, SwingElapsed,
 * SwingDuration and the owner's drawn transform, so those fields are all that drives the picture.
 */
#include "components/ZMeleeComponent.h"

#include "components/ZShadowComponent.h"
#include "entity/ZEntity.h"
#include "physics/ZCollisionInstance.h"
#include "physics/ZSpatialComponent.h"
#include "render/ZEffect.h"
#include "render/ZRenderer.h"

ZMeleeComponent::ZMeleeComponent() : HitSphere(new ZCollisionSphere())
{
    HitSphere->Radius = 0.8f;
    HitSphere->SetResponse(4);
}

ZMeleeComponent::~ZMeleeComponent()
{
    // The child leaves the renderer's groups before it is deleted, so that none of them keeps a
    // pointer to a dead drawable.
    if (Child)
    {
        if (ZRenderer* renderer = ZRenderer::GetExisting())
            renderer->RemoveFromAllGroups(Child);
        delete Child;
        Child = nullptr;
    }
    delete HitSphere;
    HitSphere = nullptr;
}

void ZMeleeComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Melee");
    out = name;
}

ZMatrix4 ZMeleeComponent::ComputeSwingTransform()
{
    // A zero duration is tolerated: with some time elapsed the quotient is infinite and counts as
    // a finished swing.
    const f32 r = SwingElapsed / SwingDuration;
    f32 p = 0.0f;
    if (r >= 1.0f)
        p = 1.0f;
    else if (r > 0.0f) // not a number gives 0
        p = r;
    // q runs from -1 to 1, quickest at the start because the exponent is below 1. Halfway through
    // the time p is 0.5, its power about 0.595 and q about 0.19, so the swing is already past its
    // middle.
    const f32 q = 2.0f * ZMath::Pow(p, 0.75f) - 1.0f;
    const f32 s = SwingState == 2 ? 1.0f : 0.0f;
    const f32 absQ = q < 0.0f ? -q : q;
    const f32 size = 0.35f + 0.65f * ZMath::Pow(1.0f - absQ, 0.5f);

    ZVector3 scale(1.0f, 1.0f, 1.0f);
    ZQuaternion rotation;
    ZVector3 position;
    ZEntity* owner = GetOwner();
    if (ZSpatialComponent* spatial = owner ? owner->GetComponent<ZSpatialComponent>() : nullptr)
    {
        scale = spatial->Drawn.Scale;
        rotation = spatial->Drawn.Rotation;
        position = spatial->Drawn.Position;
    }

    // Applied from first to last. The owner's scale comes first, so it sizes the shape but not the
    // unit offsets; the turn comes after the second offset, so the shape circles the entity
    // instead of spinning in place. At q = 1 the angle is 0.3 pi, or 54 degrees.
    const ZMatrix4 chain[] = {
        ZMatrix4::MakeScale(scale),
        ZMatrix4::MakeTranslation(ZVector3(1.0f, 0.0f, 0.0f)),
        ZMatrix4::MakeScale(ZVector3(2.0f, 0.8f, 0.8f)),
        ZMatrix4::MakeUniformScale(s),
        ZMatrix4::MakeUniformScale(size),
        ZMatrix4::MakeTranslation(ZVector3(1.0f, 0.0f, 0.0f)),
        ZMatrix4::MakeRotationZ(q * 6.28318531f * 0.15f),
        ZQuaternion::ToMatrix(rotation, true),
        ZMatrix4::MakeTranslation(position),
    };
    ZMatrix4 m = chain[0];
    for (u32 i = 1; i < sizeof(chain) / sizeof(chain[0]); ++i)
        m = ZMatrix4::Multiply(m, chain[i]);
    return m;
}

bool ZMeleeComponent::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString wvpMat("wvpMat");
    if (param->name != wvpMat)
        return parent ? parent->SetShaderParam(param, passName, owner) : false;
    ZMatrix4 m = ComputeSwingTransform();
    ZMatrix4 viewProjection;
    if (GetEntityViewProjection(GetOwner(), viewProjection))
        m = ZMatrix4::Multiply(m, viewProjection);
    param->SetMatrix(&m.m[0][0]);
    return true;
}
