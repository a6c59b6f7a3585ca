// The health component: hit points, the rules under which an entity can be
// hurt, and what happens while it is hurt and when it dies.
//
// A hit (ApplyDamage) is taken only from an attacker of another allegiance
// (both need an allegiance component), outside the invulnerability time,
// while health is above 0; a health marked "Boss" takes hits only through
// one of its weak points. A weak point ("WeakPoint") takes no damage
// itself: it passes every hit on to the health of the entity it is
// attached to (attachment and basing components), and absorbs it when it
// has none. A hit pushes a horizontal knockback, takes the amount off,
// starts the invulnerability time and the hurt state, fires "OnDamaged",
// and when health reaches 0 disables the collision component, remembers
// the killer and fires "OnDepleted".
//
// Hurt states (only for an entity with a sprite component): 1 hurt, for
// "StunTime", with the "HurtAnim" sequence and the sprite cycling through
// the subpalettes "Blue", "Red", "Orange" and its own at 60 steps a
// second; 2 dying (a depleted boss), for "DyingTime", cycling "Dying Boss
// 1" to "Dying Boss 3" at 24. When the state runs out a depleted entity
// fires "OnDied" and is deleted for good through its delete component. Outside the
// hurt state the entity blinks while it is invulnerable.
//
// Data name "Health". Definition: Max= Default= HurtAnim= StunTime=
// DyingTime= InvTime= Freeze= Boss= WeakPoint=. Saved: "Health",
// "MaxHealth", "RemInvTime", "RemStunTime", "iMyHurtState", "Killer".
// Events "OnDamaged", "OnDepleted" (context the owner, other the attacker)
// and "OnDied" (other the killer).
#pragma once

#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZMath.h"
#include "core/ZTickManager.h"
#include "core/ZTypes.h"
#include "entity/ZCallback.h"
#include "entity/ZSerialComponent.h"

struct ZCollisionContact;

class ZHealthComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(ZHealthComponent, ZSerialComponent)

public:
    enum : i32
    {
        kNotHurt = 0,
        kHurt = 1,
        kDying = 2,
    };
    // How many weak points may pass a hit on in a row; a longer chain (weak
    // points riding each other in a ring) absorbs the hit.
    static constexpr i32 kMaxWeakPointChain = 16;

    ZHealthComponent();
    ~ZHealthComponent() override = default;

    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override;

    // Fixed step only: invulnerability, blinking, the hurt state's palette
    // and its end.
    void Tick(f32 dt, u8 phase) override;
    void PostTick(f32 dt, u8 phase) override {}

    // A hit: see the file comment. applied (when given) is set when the
    // hit was taken.
    void ApplyDamage(i32 amount, f32 knockbackStrength, f32 knockbackDecay, const ZVector3& knockbackDirection,
                     ZHandle attacker, bool viaWeakPoint, bool* applied);
    bool CanBeDamagedBy(ZHandle attacker, bool viaWeakPoint) const;
    // A hit of the whole health, under the same rules.
    void Kill(ZHandle killer);
    // The health that takes this one's hits and heals: the base's (through
    // any chain of weak points) for an attached weak point, else this one.
    // redirected (when given) says whether it is another one.
    ZHealthComponent* ResolveWeakPoint(bool* redirected);
    // The stronger of the two knockbacks is kept; the decay is the new one.
    void ApplyKnockback(const ZVector3& direction, f32 strength, f32 decay);
    // Called by the owning entity after its tick: pushes the velocity
    // while the knockback is faster than 10, then lets it decay.
    void UpdateKnockback(f32 dt);
    // A wall stops the knockback unless it pushes away from the wall.
    void StopKnockbackOnWall(const ZCollisionContact& wall);
    void SetHurtState(i32 state);
    void Heal(i32 amount);

    bool IsStunned() const { return remainingStun > 0.0f; }
    bool IsDying() const { return hurtState == kDying; }
    bool IsMovementFrozen() const { return freeze && hurtState > 0; }
    bool IsAlive() const { return health > 0; }

    // Called after their events with (owner entity, const ZHandle* of the
    // attacker, or of the killer for the died callback).
    ZCallback damagedCallback;
    ZCallback depletedCallback;
    ZCallback diedCallback;

    i32 health = 1;
    i32 maxHealth = 1;
    f32 invulnerabilityTime = 0.0f;
    f32 stunTime = 0.0f;
    f32 dyingTime = 0.0f;
    f32 remainingInvulnerability = 0.0f;
    f32 remainingStun = 0.0f;
    bool freeze = false;
    bool weakPointsOnly = false;
    bool weakPoint = false;
    f32 knockbackSpeed = 0.0f;
    f32 knockbackDecay = 0.0f;
    i32 hurtState = kNotHurt;
    f32 paletteRate = 1.0f;
    i32 paletteCount = 0;
    ZHandle killer;
    ZHashedString hurtAnimation;
    bool boss = false;

private:
    void ApplyDamageChained(i32 amount, f32 knockbackStrength, f32 knockbackDecay, const ZVector3& direction,
                            ZHandle attacker, bool viaWeakPoint, bool* applied, i32 depth);
    // The health of the base this weak point is attached to, or null.
    ZHealthComponent* BaseHealth() const;
    // The palette rate and count of a hurt state.
    void SetPaletteForState(i32 state);
    void ShowHurtPalette();
};
