// Melee for the side-view world, in one of two roles its definition picks.
//
// On a weapon ("Role" "weapon") it is the hit detector: once per fixed step
// (tick priority -50) it finds what the weapon's current collision
// primitive touches (an overlap query where it stands, and, when the base
// it rides moved, a second one where it ends and a sweep between), deals
// damage and knockback to each health it reaches once per continuous
// contact, gives the wielder a recoil or a pogo bounce, records the last
// struck enemy on the wielder's own combat component, and breaks the soft
// tiles under the blade.
//
// On a wielder it has no update: it answers which attack animation plays
// and keeps the last target its weapon struck (the HUD shows it).
//
// Definition: "Role", "Damage", "Knockback", "Falloff". Nothing is saved.
#pragma once

#include "core/ZArray.h"
#include "core/ZHandle.h"
#include "core/ZMap.h"
#include "core/ZMath.h"
#include "core/ZTickManager.h"
#include "core/ZTypes.h"
#include "entity/ZSerialComponent.h"

class ZCollisionInterface;
class ZRTTIBase;
struct ZCollisionContact;

class CombatComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(CombatComponent, ZSerialComponent)

public:
    CombatComponent();
    ~CombatComponent() override = default;

    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    void Tick(f32 dt, u8 phase) override {}
    // The fixed step of a weapon: the base's motion over the step, then
    // Update.
    void PostTick(f32 dt, u8 phase) override;
    // One fixed step of a weapon whose base moves by the displacement.
    void Update(const ZVector3& displacement);

    // Whether the object's animation plays one of the attack sequences
    // ("AttackHighWindup", "AttackHigh", "AttackLow", "DownThrust",
    // "UpThrust"; not the cooldown); false without an animation component.
    static bool IsAttacking(ZRTTIBase* object);
    static bool IsInAttackCooldown(ZRTTIBase* object);
    static bool IsDownThrusting(ZRTTIBase* object);
    static bool IsUpThrusting(ZRTTIBase* object);

    // The entity whose health this wielder's weapon last struck.
    void SetTarget(ZHandle target) { lastTarget = target; }
    ZHandle GetTarget() const { return lastTarget; }

    // The contact lists the weapons share (emptied, never freed).
    static ZArray<ZCollisionContact>& QueryList();
    static ZArray<ZCollisionContact>& MergedList();

    bool weapon = false;
    i32 damage = 0;
    f32 knockback = 0.0f;
    f32 falloff = 1.0f;
    ZHandle lastTarget;
    // Objects struck during their current contact, by handle: a new
    // object made where a destroyed one was is a new contact.
    ZMap<u32, bool> hitSet;

private:
    ZArray<u32> touching;
    ZArray<u32> stale;
};
