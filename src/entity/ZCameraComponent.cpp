#include "entity/ZCameraComponent.h"

#include <cmath>
#include <cstdlib>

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

f32 ZCameraComponent::TableSine(f32 turns)
{
    static f32 table[256];
    static bool built = false;
    if (!built)
    {
        for (i32 i = 0; i < 256; ++i)
            table[i] = std::sin(kTwoPi * static_cast<f32>(i) / 256.0f);
        built = true;
    }
    f32 position = (turns - std::floor(turns)) * 256.0f;
    if (!(position >= 0.0f && position < 256.0f))
        position = 0.0f;
    const i32 index = static_cast<i32>(position);
    const f32 fraction = position - static_cast<f32>(index);
    const f32 a = table[index & 255];
    const f32 b = table[(index + 1) & 255];
    return a + (b - a) * fraction;
}

void ZCameraComponent::PostTick(f32 dt, u8 phase)
{
    if (!(phase & kPhaseFixed))
        return;
    ZCameraShake& shake = ZCameraShake::Get();
    const f32 now = ZEntityHost::Get()->GetGameTime();
    if (!(now > shake.lastUpdateTime + shake.interval))
        return;
    const f32 elapsed = now - shake.lastUpdateTime;
    shake.lastUpdateTime = now;
    f32 factor = shake.decayRate * elapsed;
    factor = factor < 0.0f ? 0.0f : (factor > 1.0f ? 1.0f : factor);
    shake.magnitude = shake.magnitude + (0.0f - shake.magnitude) * factor;
    if (shake.magnitude < 0.5f)
        shake.magnitude = 0.0f;
    const f32 turns = static_cast<f32>(std::rand()) * (1.0f / 32768.0f);
    shake.direction[0] = TableSine(turns + 0.25f);
    shake.direction[1] = TableSine(turns);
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
    out = ZMatrix4::Multiply(ZMatrix4::Multiply(camera->GetView(), shift), camera->GetProjection());
}
