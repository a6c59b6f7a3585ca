/*
 * Splits an entity's last seconds between two phases: Tick lowers LifetimeRemaining in the fixed
 * step, and PostTick reads it in the late phase to switch the renderable on and off. Both work on
 * the same remaining time, which Define may restore from saved state.
 */
#include "components/ZLifetimeComponent.h"

#include "components/ZRenderableComponent.h"
#include "core/ZMath.h"
#include "core/ZRandom.h"
#include "entity/ZDeleteComponent.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityHost.h"

namespace
{
constexpr f32 kTwoPi = 6.28318531f;
constexpr f32 kPi = 3.14159265f;

struct LifetimeNames
{
    ZHashedString lifetime{"Lifetime"};
    ZHashedString remaining{"LifetimeRemaining"};
    ZHashedString stagger{"FlickerStagger"};
};

const LifetimeNames& Names()
{
    static const LifetimeNames names;
    return names;
}
} // namespace

// The random phase is only a starting value: a FlickerStagger read by Define replaces it, so a
// restored entity goes on blinking at its saved phase.
ZLifetimeComponent::ZLifetimeComponent()
    : ZTickable(kPhaseFixed | kPhaseLate),
      FlickerStagger(kTwoPi * static_cast<f32>(ZRand()) / 32767.0f)
{
}

void ZLifetimeComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Lifetime");
    out = name;
}

void ZLifetimeComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    const LifetimeNames& n = Names();
    // Read before the typed remaining time, so that in a node holding both the time left wins over
    // the full lifetime.
    if (const ZString* lifetime = definition.FindValue(n.lifetime))
        LifetimeRemaining = lifetime->ToFloat();
    ZStateValues::GetFloat(definition, n.remaining, LifetimeRemaining);
    ZStateValues::GetFloat(definition, n.stagger, FlickerStagger);
}

void ZLifetimeComponent::SerializeState(EZNode& out)
{
    const LifetimeNames& n = Names();
    ZStateValues::SetFloat(out, n.remaining, LifetimeRemaining);
    ZStateValues::SetFloat(out, n.stagger, FlickerStagger);
}

void ZLifetimeComponent::Tick(f32 dt, u8 phase)
{
    if (!(phase & kPhaseFixed))
        return;
    LifetimeRemaining -= dt;
    // A remaining time that is not a number fails this test too, and so leads to the delete
    // request.
    if (LifetimeRemaining > 0.0f)
        return;
    ZEntity* owner = GetOwner();
    if (ZDeleteComponent* del = owner ? owner->GetComponent<ZDeleteComponent>() : nullptr)
        del->RequestDelete(false);
}

bool ZLifetimeComponent::IsShownAt(f32 gameTime) const
{
    if (!(LifetimeRemaining < 3.0f)) // not a number as well
        return true;
    // At 20 pi radians a second the sine makes 10 full turns a second, so the entity is shown for
    // 0.05 s and hidden for 0.05 s; in the last second both halves shrink to 0.025 s.
    const f32 rate = LifetimeRemaining < 1.0f ? 40.0f * kPi : 20.0f * kPi;
    return ZMath::TableSin(gameTime * rate + FlickerStagger) >= 0.0f;
}

void ZLifetimeComponent::PostTick(f32 dt, u8 phase)
{
    if (!(phase & kPhaseLate))
        return;
    ZEntity* owner = GetOwner();
    ZRenderableComponent* renderable = owner ? owner->GetComponent<ZRenderableComponent>() : nullptr;
    // With 3 seconds or more left the visibility is not written at all, so a value set elsewhere
    // stands until the blinking starts.
    if (!renderable || !(LifetimeRemaining < 3.0f))
        return;
    renderable->SetVisible(IsShownAt(ZEntityHost::Get()->GetGameTime()));
}
