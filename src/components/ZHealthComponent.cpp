/*
 * Keeps an entity's health and runs what follows a hit: knockback, invulnerability, the hurt or
 * dying state with its cycling palettes, and death. A hit enters through ApplyDamage, is passed
 * from a weak point to the entity it is based on, lowers the health and starts timers that Tick
 * counts down. Death comes in two steps: depletion is reported during the hit, and OnDied and the
 * deletion follow when the stun time has run out. Events and callbacks may destroy this component,
 * so the code checks its own handle after them before touching a member again.
 */
#include "components/ZHealthComponent.h"

#include <cmath>

#include "components/ZAllegianceComponent.h"
#include "components/ZAnimComponent.h"
#include "components/ZRenderableComponent.h"
#include "components/ZSpriteComponent.h"
#include "entity/ZDeleteComponent.h"
#include "entity/ZEntity.h"
#include "physics/ZPhysicsComponents.h"

namespace
{
template <class T>
T* Of(ZEntity* entity)
{
    return entity ? entity->GetComponent<T>() : nullptr;
}

// Compares addresses without reading the object, so it can be asked with a this pointer whose
// object is already gone. The handle must have been taken while the object still lived.
bool Alive(ZHandle self, const void* object)
{
    return ZHandleTable::GetInstance()->Resolve(self) == object;
}

// The entity an object is or belongs to.
ZEntity* EntityOf(ZRTTIBase* object)
{
    return ComponentCast<ZEntity>(object);
}

f32 Sign(f32 v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

// trunc(a * b) as a double; 0 when it is not finite.
double TruncatedProduct(f32 a, f32 b)
{
    const double v = std::trunc(static_cast<double>(a) * static_cast<double>(b));
    return std::isfinite(v) ? v : 0.0;
}

struct Keys
{
    ZHashedString max{"Max"}, def{"Default"}, hurtAnim{"HurtAnim"}, stunTime{"StunTime"}, dyingTime{"DyingTime"},
        invTime{"InvTime"}, freeze{"Freeze"}, boss{"Boss"}, weakPoint{"WeakPoint"};
    ZHashedString health{"Health"}, maxHealth{"MaxHealth"}, remInv{"RemInvTime"}, remStun{"RemStunTime"},
        hurtState{"iMyHurtState"}, killer{"Killer"};
    ZHashedString onDamaged{"OnDamaged"}, onDepleted{"OnDepleted"}, onDied{"OnDied"};
    // Three names serve a hurt cycle of four steps; the fourth step has no name and leaves the
    // override null.
    ZHashedString hurtPalettes[3]{ZHashedString("Blue"), ZHashedString("Red"), ZHashedString("Orange")};
    ZHashedString dyingPalettes[3]{ZHashedString("Dying Boss 1"), ZHashedString("Dying Boss 2"),
                                   ZHashedString("Dying Boss 3")};
};

// The keys are built at the first call and shared by all health components.
const Keys& K()
{
    static const Keys keys;
    return keys;
}
} // namespace

ZHealthComponent::ZHealthComponent() : ZTickable(kPhaseFixed | kPhaseLate) {}

void ZHealthComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Health");
    out = name;
}

void ZHealthComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    const Keys& k = K();
    // Max is read before Default because Default is limited by it: Max 8 with Default 12 gives 8.
    // With Max alone the present health is kept within 0 and the new maximum, so 5 under a Max of
    // 3 becomes 3.
    if (const ZString* text = definition.FindValue(k.max))
    {
        maxHealth = text->ToInt();
        const i32 kept = health > 0 ? health : 0;
        health = kept < maxHealth ? kept : maxHealth;
    }
    if (const ZString* text = definition.FindValue(k.def))
    {
        const i32 value = text->ToInt();
        const i32 kept = value > 0 ? value : 0;
        health = kept < maxHealth ? kept : maxHealth;
    }
    if (const ZString* text = definition.FindValue(k.hurtAnim))
        hurtAnimation = text->IsEmpty() ? ZHashedString() : ZHashedString(text->GetText());
    if (const ZString* text = definition.FindValue(k.stunTime))
        stunTime = text->ToFloat();
    if (const ZString* text = definition.FindValue(k.dyingTime))
        dyingTime = text->ToFloat();
    if (const ZString* text = definition.FindValue(k.invTime))
        invulnerabilityTime = text->ToFloat();
    if (const ZString* text = definition.FindValue(k.freeze))
        freeze = text->ToBool();
    // One key sets both flags: a boss has a dying state of its own and also refuses hits that do
    // not come through a weak point.
    if (const ZString* text = definition.FindValue(k.boss))
        boss = weakPointsOnly = text->ToBool();
    if (const ZString* text = definition.FindValue(k.weakPoint))
        weakPoint = text->ToBool();

    // The saved values are read after the definition's keys, so that a saved health has the last
    // word over Max and Default when both are present.
    ZStateValues::GetInt(definition, k.health, health);
    ZStateValues::GetInt(definition, k.maxHealth, maxHealth);
    ZStateValues::GetFloat(definition, k.remInv, remainingInvulnerability);
    ZStateValues::GetFloat(definition, k.remStun, remainingStun);
    i32 savedState = 0;
    if (ZStateValues::GetInt(definition, k.hurtState, savedState))
    {
        // The state comes back without its animation, but with the palette
        // it cycles through; a value that is no state reads as none.
        hurtState = (savedState == kHurt || savedState == kDying) ? savedState : kNotHurt;
        if (hurtState != kNotHurt)
            SetPaletteForState(hurtState);
    }
    ZStateValues::GetHandle(definition, k.killer, killer);
}

void ZHealthComponent::SerializeState(EZNode& out)
{
    const Keys& k = K();
    ZStateValues::SetInt(out, k.health, health);
    ZStateValues::SetInt(out, k.maxHealth, maxHealth);
    ZStateValues::SetFloat(out, k.remInv, remainingInvulnerability);
    ZStateValues::SetFloat(out, k.remStun, remainingStun);
    ZStateValues::SetInt(out, k.hurtState, hurtState);
    ZStateValues::SetHandle(out, k.killer, killer);
}

// ---- Hits -----------------------------------------------------------------------

ZHealthComponent* ZHealthComponent::BaseHealth() const
{
    // A base counts only when the owner has an attachment component as well as a basing component;
    // otherwise the weak point has nobody to pass its hits to.
    ZEntity* owner = GetOwner();
    if (!owner || !owner->GetComponent<ZAttachmentComponent>())
        return nullptr;
    ZBasingComponent* basing = owner->GetComponent<ZBasingComponent>();
    return basing ? Of<ZHealthComponent>(basing->Base) : nullptr;
}

ZHealthComponent* ZHealthComponent::ResolveWeakPoint(bool* redirected)
{
    if (redirected)
        *redirected = false;
    ZHealthComponent* resolved = this;
    // Follows weak points to the first health component that is not one, or to the last that has
    // no base. The limit on steps ends the walk even if entities are based on each other in a
    // ring.
    for (i32 depth = 0; depth < kMaxWeakPointChain && resolved->weakPoint; ++depth)
    {
        ZHealthComponent* base = resolved->BaseHealth();
        if (!base)
            break;
        resolved = base;
    }
    if (redirected)
        *redirected = resolved != this;
    return resolved;
}

// Tells whether this component itself would take the hit, so a weak point answers false although
// it passes damage on. Both sides need an allegiance and the two must differ; an attacker that no
// longer resolves does no damage.
bool ZHealthComponent::CanBeDamagedBy(ZHandle attacker, bool viaWeakPoint) const
{
    if (remainingInvulnerability > 0.0f || weakPoint)
        return false;
    if (weakPointsOnly && !viaWeakPoint)
        return false;
    ZAllegianceComponent* mine = Of<ZAllegianceComponent>(GetOwner());
    ZAllegianceComponent* theirs = ComponentCast<ZAllegianceComponent>(ZHandleTable::GetInstance()->Resolve(attacker));
    return mine && theirs && mine->Differs(*theirs);
}

void ZHealthComponent::ApplyDamage(i32 amount, f32 knockbackStrength, f32 knockbackDecay_,
                                   const ZVector3& knockbackDirection, ZHandle attacker, bool viaWeakPoint,
                                   bool* applied)
{
    ApplyDamageChained(amount, knockbackStrength, knockbackDecay_, knockbackDirection, attacker, viaWeakPoint,
                       applied, 0);
}

void ZHealthComponent::ApplyDamageChained(i32 amount, f32 strength, f32 decay, const ZVector3& direction,
                                          ZHandle attacker, bool viaWeakPoint, bool* applied, i32 depth)
{
    // A weak point loses no health itself. It passes the hit on with viaWeakPoint true, which is
    // what lets a base that accepts weak point hits alone take it; without a base the hit is
    // dropped.
    if (weakPoint)
    {
        ZHealthComponent* base = BaseHealth();
        if (base && depth < kMaxWeakPointChain)
            base->ApplyDamageChained(amount, strength, decay, direction, attacker, true, applied, depth + 1);
        return;
    }
    // Health at 0 refuses further hits, so depletion is not reported again while the entity waits
    // for its death.
    if (!CanBeDamagedBy(attacker, viaWeakPoint) || health <= 0 || remainingInvulnerability > 0.0f)
        return;
    if (applied)
        *applied = true;
    ApplyKnockback(direction, strength, decay);
    // Worked out in 64 bits so that a large amount of either sign cannot overflow: health 3 less 5
    // gives -2, stored as 0, and a negative amount raises the health up to the largest i32.
    const i64 left = static_cast<i64>(health) - amount;
    health = left < 0 ? 0 : static_cast<i32>(left < 0x7FFFFFFF ? left : 0x7FFFFFFF);
    // Set before any event goes out, so a handler that strikes again at once is refused if the
    // invulnerability time is above 0.
    remainingInvulnerability = invulnerabilityTime;

    const ZHandle self = ZHandle::FromObject(this);
    // Only a boss gets the dying state at 0 health; others die at the end of an ordinary hurt
    // state.
    SetHurtState(health == 0 && boss ? kDying : kHurt);
    if (!Alive(self, this))
        return;
    const Keys& k = K();
    const ZHandle ownerHandle = ZHandle::FromObject(GetOwner());
    FireEvent(k.onDamaged, ownerHandle, attacker);
    if (!Alive(self, this))
        return;
    ZHandle other = attacker;
    damagedCallback.Call(GetOwner(), &other);
    // The health is read again here, after the handlers: one that healed the entity prevents the
    // depletion.
    if (!Alive(self, this) || health != 0)
        return;

    if (ZCollisionComponent* collision = Of<ZCollisionComponent>(GetOwner()))
        collision->SetEnabled(false);
    if (!Alive(self, this))
        return;
    // The killer is stored before OnDepleted goes out and is kept for OnDied, which Tick fires
    // later. An attacker given as a component is turned into its entity.
    ZEntity* killerEntity = EntityOf(ZHandleTable::GetInstance()->Resolve(attacker));
    killer = ZHandle::FromObject(killerEntity);
    FireEvent(k.onDepleted, ownerHandle, attacker);
    if (!Alive(self, this))
        return;
    other = attacker;
    depletedCallback.Call(GetOwner(), &other);
}

// An ordinary hit for the full health, so the usual refusals hold: nothing happens while the
// entity is invulnerable, or when the killer's allegiance is missing or does not differ.
void ZHealthComponent::Kill(ZHandle killerHandle)
{
    ApplyDamage(health, 0.0f, 0.0f, ZVector3(), killerHandle, false, nullptr);
}

void ZHealthComponent::Heal(i32 amount)
{
    // The sum is taken in 64 bits and cut at the maximum: 8 of 10 healed by 5 gives 10. A negative
    // amount lowers the health without hurt state or events.
    const i64 raised = static_cast<i64>(health) + amount;
    const i64 capped = raised < maxHealth ? raised : maxHealth;
    health = static_cast<i32>(capped > -0x7FFFFFFF ? capped : -0x7FFFFFFF);
}

// ---- Knockback ------------------------------------------------------------------

void ZHealthComponent::ApplyKnockback(const ZVector3& direction, f32 strength, f32 decay)
{
    // Only the horizontal part pushes, and its sign comes from the direction alone: strength 200
    // along (3, 4, 0) gives 200 * 0.6 = 120. A weaker push does not replace a stronger one still
    // running, but its decay does take over.
    const f32 speed = std::fabs(strength) * direction.Normalized().x;
    if (std::fabs(speed) > std::fabs(knockbackSpeed))
        knockbackSpeed = speed;
    knockbackDecay = decay;
}

void ZHealthComponent::UpdateKnockback(f32 dt)
{
    ZEntity* owner = GetOwner();
    // Speeds of 10 or less no longer move the entity, though they go on fading below.
    if (std::fabs(knockbackSpeed) > 10.0f)
    {
        if (ZSpatialComponent* spatial = Of<ZSpatialComponent>(owner))
            spatial->Current.Velocity.x += knockbackSpeed;
        if (ZCollisionComponent* collision = Of<ZCollisionComponent>(owner))
            collision->SetActiveResponseOnAll(1);
    }
    // The share of speed lost in this step: decay 5 and dt 0.02 give 0.1, so 200 becomes 180. It
    // is held within 0 and 1, since a long step would otherwise turn the push around; the negated
    // test also makes NaN 0.
    f32 fraction = knockbackDecay * dt;
    if (!(fraction > 0.0f))
        fraction = 0.0f;
    if (fraction > 1.0f)
        fraction = 1.0f;
    knockbackSpeed *= 1.0f - fraction;
}

void ZHealthComponent::StopKnockbackOnWall(const ZCollisionContact& wall)
{
    // The signs differ when the wall pushes against the motion: normal -1 and speed 120 give a
    // difference of 2, and the push ends. A normal with no x part also differs from a moving push,
    // so the caller must pass walls and not floors.
    if (std::fabs(Sign(wall.ResponseNormal.x) - Sign(knockbackSpeed)) > 0.5f)
        knockbackSpeed = 0.0f;
}

// ---- Hurt state -----------------------------------------------------------------

void ZHealthComponent::SetPaletteForState(i32 state)
{
    if (state == kHurt)
    {
        paletteCount = 4;
        paletteRate = 60.0f;
    }
    else if (state == kDying)
    {
        paletteCount = 3;
        paletteRate = 24.0f;
    }
}

void ZHealthComponent::SetHurtState(i32 state)
{
    ZEntity* owner = GetOwner();
    ZSpriteComponent* sprite = Of<ZSpriteComponent>(owner);
    // Without a sprite component the state does not change at all, and no stun time is started.
    if (!sprite || (state == kNotHurt && hurtState == kNotHurt))
        return;
    const i32 from = hurtState;
    hurtState = state;
    ZAnimComponent* anim = Of<ZAnimComponent>(owner);
    if (state == kNotHurt)
    {
        // The override is cleared before the sheet is looked up again, so that the lookup sees the
        // sprite without it.
        sprite->subpaletteOverride = ZHashedString();
        ZSpriteSheets::Find(sprite);
        if (anim && !hurtAnimation.IsNull())
            anim->StopSequence(hurtAnimation, true);
        return;
    }
    // A further hit restarts the stun time, while the animation below starts only when coming from
    // kNotHurt and so is not begun anew.
    remainingStun = state == kDying ? dyingTime : stunTime;
    SetPaletteForState(state);
    if (from == kNotHurt && anim && !hurtAnimation.IsNull())
        anim->PlaySequence(hurtAnimation, false, -1.0f);
}

void ZHealthComponent::ShowHurtPalette()
{
    ZSpriteComponent* sprite = Of<ZSpriteComponent>(GetOwner());
    if (!sprite || paletteCount <= 0)
        return;
    // The remaining time picks the palette, so the cycle runs backwards. Hurt with 0.5 seconds
    // left gives 30, and 30 mod 4 = 2, "Orange"; dying gives 12, and 12 mod 3 = 0, "Dying Boss 1".
    const double step = TruncatedProduct(remainingStun, paletteRate);
    const i32 index = static_cast<i32>(std::fmod(step, static_cast<double>(paletteCount)));
    const Keys& k = K();
    ZHashedString name;
    if (hurtState == kHurt && index >= 0 && index < 3)
        name = k.hurtPalettes[index];
    else if (hurtState == kDying && index >= 0 && index < 3)
        name = k.dyingPalettes[index];
    sprite->subpaletteOverride = name;
    ZSpriteSheets::Find(sprite);
}

void ZHealthComponent::Tick(f32 dt, u8 phase)
{
    if (phase != kPhaseFixed)
        return;
    ZEntity* owner = GetOwner();
    const ZHandle self = ZHandle::FromObject(this);
    const bool wasInvulnerable = remainingInvulnerability > 0.0f;
    remainingInvulnerability -= dt;
    // Runs once, in the step where the time passes from above 0 to 0 or below. Visibility is
    // restored here because the blinking below may have stopped on a hidden frame.
    if (wasInvulnerable && !(remainingInvulnerability > 0.0f))
    {
        if (ZCollisionComponent* collision = Of<ZCollisionComponent>(owner))
            collision->SetEnabled(true);
        if (!Alive(self, this))
            return;
        if (ZRenderableComponent* renderable = Of<ZRenderableComponent>(owner))
            renderable->SetVisible(true);
    }

    if (hurtState == kNotHurt)
    {
        // Blinks once the hurt state is over but the invulnerability is not: at rate 60, 0.5
        // seconds left gives 30, even and hidden, and 0.49 gives 29, odd and shown.
        if (remainingInvulnerability > 0.0f)
            if (ZRenderableComponent* renderable = Of<ZRenderableComponent>(owner))
                renderable->SetVisible(std::fmod(TruncatedProduct(paletteRate, remainingInvulnerability), 2.0) != 0.0);
        return;
    }

    if (!Of<ZSpriteComponent>(owner) || remainingStun < 0.0f)
        return;
    remainingStun -= dt;
    if (!(remainingStun < 0.0f))
    {
        ShowHurtPalette();
        return;
    }
    // The state ends before death is decided, and the health is read afterwards, so an entity
    // healed during its stun time lives on.
    SetHurtState(kNotHurt);
    if (!Alive(self, this) || health != 0)
        return;
    const Keys& k = K();
    FireEvent(k.onDied, ZHandle::FromObject(GetOwner()), killer);
    if (!Alive(self, this))
        return;
    ZHandle other = killer;
    diedCallback.Call(GetOwner(), &other);
    if (!Alive(self, this))
        return;
    // For good: a dead entity is not made again from its saved state, which
    // would hold it at 0 health, touching and not to be hurt.
    if (ZDeleteComponent* del = Of<ZDeleteComponent>(GetOwner()))
        del->RequestDelete(true);
}
