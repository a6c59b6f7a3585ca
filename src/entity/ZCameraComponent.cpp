/*
 * Fades and re-aims the one shared camera shake in the fixed step, and applies it when drawing
 * code asks for a view-projection. The post-tick writes the shake and GetViewProjection only reads
 * it, so requests between two updates get the same offset.
 */
#include "entity/ZCameraComponent.h"

#include "core/ZRandom.h"
#include "entity/ZEntityHost.h"
#include "render/ZCamera.h"

namespace
{
constexpr f32 kTwoPi = 6.28318531f;
}

ZCameraShake& ZCameraShake::Get()
{
    static ZCameraShake shake;
    return shake;
}

ZCameraComponent::ZCameraComponent() : ZTickable(kPhaseFixed | kPhaseLate) {}

void ZCameraComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    camera = ZEntityHost::Get()->GetGameCamera();
}

void ZCameraComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Camera");
    out = name;
}

void ZCameraComponent::PostTick(f32 dt, u8 phase)
{
    if (!(phase & kPhaseFixed))
        return;
    ZCameraShake& shake = ZCameraShake::Get();
    const f32 now = ZEntityHost::Get()->GetGameTime();
    // The comparison is strict, so with an interval of 0 a second camera component ticking at the
    // same game time does not decay the shake again.
    if (!(now > shake.lastUpdateTime + shake.interval))
        return;
    const f32 elapsed = now - shake.lastUpdateTime;
    shake.lastUpdateTime = now;
    f32 factor = shake.decayRate * elapsed;
    // Clamping stops a long gap from overshooting zero. At decay rate 3, 0.1 seconds gives 0.3 and
    // takes magnitude 10 to 7, while 0.5 seconds gives 1.5, cut to 1, and ends the shake.
    factor = factor < 0.0f ? 0.0f : (factor > 1.0f ? 1.0f : factor);
    shake.magnitude = shake.magnitude + (0.0f - shake.magnitude) * factor;
    if (shake.magnitude < 0.5f)
        shake.magnitude = 0.0f;
    const f32 angle = static_cast<f32>(ZRand()) / 32768.0f * kTwoPi;
    // A quarter turn added to a sine gives the cosine, so the pair is a unit direction.
    shake.direction[0] = ZMath::FastSin(angle + kTwoPi * 0.25f);
    shake.direction[1] = ZMath::FastSin(angle);
}

void ZCameraComponent::GetViewProjection(ZCameraComponent* component, ZMatrix4& out)
{
    ZCamera* camera = component ? component->camera : nullptr;
    if (!camera)
    {
        out = ZMatrix4::Identity();
        return;
    }
    const ZCameraShake& shake = ZCameraShake::Get();
    if (shake.magnitude < 0.5f)
    {
        out = camera->GetViewProjection();
        return;
    }
    const ZMatrix4 shift = ZMatrix4::MakeTranslation(
        ZVector3(-shake.direction[0] * shake.magnitude, shake.direction[1] * shake.magnitude, 0.0f));
    // The shift sits between view and projection, so it moves the picture along the camera's own
    // axes whichever way the camera faces.
    out = ZMatrix4::Multiply(ZMatrix4::Multiply(camera->GetView(), shift), camera->GetProjection());
}
