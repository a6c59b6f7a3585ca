// The health component: definitions and saved state, the rules of a hit,
// the order of its events and the deletion after the hurt or dying state,
// the hurt palettes, knockback, and the "damage" and "heal" commands.
#include <string>
#include <vector>

#include "components/ComponentWorld.h"
#include "entity/ZDeleteComponent.h"
#include "entity/ZScriptLogic.h"

namespace
{
// Fighters are built from definition text and keep their event counts in their own data, so a test
// can read from the entity which events ran. Hit and Steps drive the health component directly: no
// other component is ticked, so the number of steps alone decides when a state ends.
class HealthTest : public ComponentWorld
{
protected:
    // An entity of the side with a health of the definition's keys, a
    // sprite (the hurt state needs one) and the event counters.
    ZEntity* Fighter(const char* side, const std::string& healthKeys, const std::string& extra = "")
    {
        // The three event actions sit inside the Health element, while extra lands beside it as a
        // further component. Delete is there because the tests read an entity's death from its
        // delete component.
        return Entity(std::string("<E>") + kSprite + "<Allegiance Name=\"" + side + "\"/>" +
                      Counters({"Damaged", "Depleted", "Died"}) + "<Health " + healthKeys + ">" +
                      "<Event Name=\"OnDamaged\"><Action Text=\"add Self Damaged 1\"/></Event>" +
                      "<Event Name=\"OnDepleted\"><Action Text=\"add Self Depleted 1\"/></Event>" +
                      "<Event Name=\"OnDied\"><Action Text=\"add Self Died 1\"/></Event></Health>" + extra +
                      "<Delete/></E>");
    }

    // Callers use the result unchecked, so the entity must have been defined with a Health
    // element.
    static ZHealthComponent* Health(ZEntity* e) { return e->GetComponent<ZHealthComponent>(); }

    // Pass applied to learn whether the hit counted. It is the only way to tell a refused hit from
    // one whose damage went to another entity.
    static void Hit(ZEntity* target, i32 amount, ZEntity* attacker, bool viaWeakPoint = false,
                    bool* applied = nullptr)
    {
        // The two zeros and the default vector stay the same for every hit, so only the amount,
        // the attacker and the weak-point flag decide the outcome.
        Health(target)->ApplyDamage(amount, 0.0f, 0.0f, ZVector3(), ZHandle::FromObject(attacker), viaWeakPoint,
                                    applied);
    }

    // A weak point of the entity: attached to it, riding on it.
    ZEntity* WeakPointOn(ZEntity* base)
    {
        // The point names no Max, so it starts with health 1 of its own. Tests compare against
        // that 1 to see that damage never lands on the point itself.
        ZEntity* point = Entity(std::string("<E>") + kSprite +
                                R"(<Spatial/><Basing/><Attachment/><Health WeakPoint="true"/></E>)");
        if (base)
        {
            // A Fighter has no basing component in its definition and gets one here. A weak point
            // used as a base already has one, so none is added twice.
            if (!base->GetComponent<ZBasingComponent>())
                AddComponent<ZBasingComponent>(base);
            point->GetComponent<ZBasingComponent>()->BaseOn(ZHandle::FromObject(base));
        }
        return point;
    }

    // Runs n fixed-phase ticks of the health component alone, each of dt seconds.
    static void Steps(ZEntity* e, i32 n, f32 dt)
    {
        for (i32 i = 0; i < n; ++i)
            Health(e)->Tick(dt, ZTickable::kPhaseFixed);
    }
};

// The callbacks are plain functions without access to the fixture, so they record here. The vector
// outlives a test case, so clear it before the hits that are to be compared.
std::vector<std::string> calls;

// Notes the callback's name with the three counters as they stand at that moment, in the order
// Damaged, Depleted, Died. "depleted 210" thus means two damage events, one depletion and no death
// so far. The digits are joined without a separator, so the text is clear only while each counter
// is below 10. The owner must carry the data component with all three counters.
bool Record(const char* what, void* owner)
{
    ZEntity* e = static_cast<ZEntity*>(owner);
    ZDatum d, p, x;
    ZDataComponent* data = e->GetComponent<ZDataComponent>();
    data->GetDatum(ZHashedString("Damaged"), d);
    data->GetDatum(ZHashedString("Depleted"), p);
    data->GetDatum(ZHashedString("Died"), x);
    calls.push_back(std::string(what) + " " + std::to_string(d.intValue) + std::to_string(p.intValue) +
                    std::to_string(x.intValue));
    return false;
}
bool OnDamaged(void* owner, void*, void*, void*, void*)
{
    return Record("damaged", owner);
}
bool OnDepleted(void* owner, void*, void*, void*, void*)
{
    return Record("depleted", owner);
}
bool OnDied(void* owner, void*, void*, void*, void*)
{
    return Record("died", owner);
}
} // namespace

TEST_F(HealthTest, DefinitionsAndSavedState)
{
    // The starting health is held between 0 and Max: with Max 5, a Default of 9 becomes 5 and -3
    // becomes 0. Without a Default it is 1, and without a Max the maximum is 1, which is why a
    // Default of 4 alone also ends at 1. Max 0 pulls even the implied 1 down to 0.
    const struct
    {
        const char* keys;
        i32 health, max;
    } cases[] = {
        {"", 1, 1},
        {R"(Max="5")", 1, 5},
        {R"(Max="5" Default="9")", 5, 5},
        {R"(Max="5" Default="-3")", 0, 5},
        {R"(Default="4")", 1, 1},
        {R"(Max="0")", 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keys);
        ZEntity* e = Entity(std::string("<E><Health ") + c.keys + "/></E>");
        EXPECT_EQ(Health(e)->health, c.health);
        EXPECT_EQ(Health(e)->maxHealth, c.max);
    }
    ZEntity* e = Entity(R"(<E><Health HurtAnim="Ouch" StunTime="0.5" DyingTime="2" InvTime="1" Freeze="yes"
                           Boss="true" WeakPoint="false"/></E>)");
    ZHealthComponent* h = Health(e);
    EXPECT_EQ(h->hurtAnimation, ZHashedString("Ouch"));
    EXPECT_FLOAT_EQ(h->stunTime, 0.5f);
    EXPECT_FLOAT_EQ(h->dyingTime, 2.0f);
    EXPECT_FLOAT_EQ(h->invulnerabilityTime, 1.0f);
    // Freeze accepts "yes" as true, and the single Boss key switches on both boss and
    // weakPointsOnly.
    EXPECT_TRUE(h->freeze && h->boss && h->weakPointsOnly);
    EXPECT_FALSE(h->weakPoint);

    // Saved state: every value back, the hurt state with its palette (so
    // the next tick has a count to cycle through) and without its
    // animation; a value that is no state reads as none.
    const struct
    {
        // State 1 brings 4 palettes at 60 per second, state 2 brings 3 at 24. The values 3 and -1
        // lie just outside the valid range on either side and must give the same result as 0.
        i32 saved, state, count;
        f32 rate;
    } states[] = {{0, 0, 0, 1.0f}, {1, 1, 4, 60.0f}, {2, 2, 3, 24.0f}, {3, 0, 0, 1.0f}, {-1, 0, 0, 1.0f}};
    for (const auto& c : states)
    {
        SCOPED_TRACE(c.saved);
        ZEntity* hurt = Entity(std::string("<E>") + kSprite +
                               R"(<Anim><Sequence Name="Stand" StartPlaying="True" Loop="True"><Frame W="8" H="8"/>
                               </Sequence><Sequence Name="Ouch" Priority="1"><Frame W="8" H="8"/></Sequence></Anim>
                               <Health Max="9" HurtAnim="Ouch" StunTime="1"/></E>)");
        ZHealthComponent* health = Health(hurt);
        // These values differ from what a fresh component holds, so they can only come back by
        // being read from the saved state.
        health->health = 3;
        health->remainingInvulnerability = 0.25f;
        health->remainingStun = 0.5f;
        health->killer = ZHandle::FromObject(hurt);
        EZNode state;
        health->SerializeState(state);
        // The state number is overwritten in the saved node rather than reached through a hit,
        // which is the only way to get the invalid 3 and -1 in there.
        ZStateValues::SetInt(state, ZHashedString("iMyHurtState"), c.saved);

        // The restored component sits on a bare entity. Its sprite is added before Define because
        // restoring a hurt state also sets up the palettes.
        ZHealthComponent* restored = AddComponent<ZHealthComponent>(Make<ZEntity>(nullptr));
        AddComponent<ZSpriteComponent>(restored->GetOwner());
        restored->Define(state, true);
        EXPECT_EQ(restored->health, 3);
        EXPECT_EQ(restored->maxHealth, 9);
        EXPECT_FLOAT_EQ(restored->remainingInvulnerability, 0.25f);
        EXPECT_FLOAT_EQ(restored->remainingStun, 0.5f);
        EXPECT_EQ(restored->hurtState, c.state);
        EXPECT_EQ(restored->paletteCount, c.count);
        EXPECT_FLOAT_EQ(restored->paletteRate, c.rate);
        restored->Tick(0.01f, ZTickable::kPhaseFixed);
        EXPECT_FALSE(hurt->GetComponent<ZAnimComponent>()->IsSequencePlaying(ZHashedString("Ouch")));
    }
}

TEST_F(HealthTest, RulesOfAHit)
{
    ZEntity* player = Fighter("Player", R"(Max="5" Default="5")");
    ZEntity* enemy = Fighter("Enemy", R"(Max="5" Default="5")");
    ZEntity* otherEnemy = Fighter("Enemy", R"(Max="5" Default="5")");
    ZEntity* neutral = Entity("<E/>");
    ZEntity* envA = Fighter("Environmental", R"(Max="5" Default="5")");
    ZEntity* envB = Fighter("Environmental", R"(Max="5" Default="5")");
    ZEntity* boss = Fighter("Enemy", R"(Max="5" Default="5" Boss="true")");
    // This point rides on the boss, so a hit on it should be passed on. The loose point after it
    // has no base to pass anything to.
    ZEntity* bossPoint = WeakPointOn(boss);
    ZEntity* loosePoint = WeakPointOn(nullptr);
    const struct
    {
        const char* what;
        ZEntity* target;
        ZEntity* attacker;
        f32 invulnerable;
        bool viaWeakPoint;
        ZEntity* takes; // whose health falls, null for nobody
    } cases[] = {
        {"player hits enemy", enemy, player, 0, false, enemy},
        {"enemy hits player", player, enemy, 0, false, player},
        {"same side", enemy, otherEnemy, 0, false, nullptr},
        {"two environmental", envA, envB, 0, false, nullptr},
        {"attacker without allegiance", enemy, neutral, 0, false, nullptr},
        {"invulnerable", enemy, player, 0.1f, false, nullptr},
        {"invulnerability run out", enemy, player, -0.5f, false, enemy},
        {"boss hit directly", boss, player, 0, false, nullptr},
        {"boss hit with the weak-point flag", boss, player, 0, true, boss},
        {"boss hit through its weak point", bossPoint, player, 0, false, boss},
        {"weak point without a base", loosePoint, player, 0, false, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each row starts from full health and no invulnerability, so no row depends on the one
        // before. The environmental pair is left out because its only hit is refused.
        for (ZEntity* e : {player, enemy, boss})
        {
            Health(e)->health = 5;
            Health(e)->remainingInvulnerability = 0.0f;
        }
        // This must follow the reset above, which would otherwise wipe the row's invulnerability
        // whenever the target is one of the three.
        Health(c.target)->remainingInvulnerability = c.invulnerable;
        bool applied = false;
        Hit(c.target, 2, c.attacker, c.viaWeakPoint, &applied);
        EXPECT_EQ(applied, c.takes != nullptr);
        // All three are checked, not just the target: the taker drops from 5 to 3 and the others
        // must stay at 5.
        for (ZEntity* e : {player, enemy, boss})
            EXPECT_EQ(Health(e)->health, e == c.takes ? 3 : 5);
        // A weak point without a base must not fall back on its own health.
        EXPECT_EQ(Health(loosePoint)->health, 1);
    }
    EXPECT_EQ(Health(bossPoint)->ResolveWeakPoint(nullptr), Health(boss));

    // Weak points riding each other in a ring absorb the hit.
    ZEntity* ringA = WeakPointOn(nullptr);
    // B is based on A here, and the next line bases A on B, which closes the ring.
    ZEntity* ringB = WeakPointOn(ringA);
    ringA->GetComponent<ZBasingComponent>()->BaseOn(ZHandle::FromObject(ringB));
    bool applied = false;
    Hit(ringA, 1, player, false, &applied);
    EXPECT_FALSE(applied);
    // Only the return of this call matters. A search that followed the bases without a limit would
    // never come back.
    Health(ringA)->ResolveWeakPoint(nullptr);
}

TEST_F(HealthTest, EventsInOrderAndDeletionAfterTheState)
{
    const struct
    {
        const char* what;
        const char* keys;
        // With steps of 0.1 s, a stun of 0.25 s leaves 0.15, 0.05 and then less than nothing, so
        // death comes on step 3. Dying for 0.45 s still has 0.05 left after step 4 and ends on
        // step 5.
        i32 state, stepsToDie;
    } cases[] = {
        {"stunned to death", R"(Max="3" Default="3" StunTime="0.25" InvTime="1")", 1, 3},
        {"boss dying", R"(Max="3" Default="3" StunTime="0.25" DyingTime="0.45" Boss="true")", 2, 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZEntity* hero = Fighter("Player", "");
        ZEntity* victim = Fighter("Enemy", c.keys, R"(<Collision><Primitive Type="Box" Default="true"/></Collision>)");
        ZHealthComponent* health = Health(victim);
        health->damagedCallback.function = &OnDamaged;
        health->depletedCallback.function = &OnDepleted;
        health->diedCallback.function = &OnDied;
        calls.clear();
        // The shape has to start enabled, or the later check that depletion disables it would
        // prove nothing.
        ASSERT_TRUE(victim->GetComponent<ZCollisionComponent>()->GetCurrentPrimitive()->IsEnabled());

        // A boss is only hurt through weak points.
        Hit(victim, 1, hero, c.state == 2);
        EXPECT_EQ(health->health, 2);
        // The first hit leaves health, so even the boss is merely stunned. State 2 is reserved for
        // its last hit.
        EXPECT_EQ(health->hurtState, 1);
        // Damaged already reads 1 inside the callback, so the event's action has run before the
        // callback is called.
        EXPECT_EQ(calls, std::vector<std::string>{"damaged 100"});
        // Within the invulnerability time a second hit is refused.
        if (health->invulnerabilityTime > 0.0f)
        {
            Hit(victim, 1, hero);
            EXPECT_EQ(health->health, 2);
        }
        Steps(victim, 3, 0.1f); // the stun of 0.25 s ends
        EXPECT_EQ(health->hurtState, 0);
        // The three steps cover only 0.3 s of the first row's 1 s of invulnerability, so the rest
        // is cleared by hand to let the killing blow through.
        health->remainingInvulnerability = 0.0f;

        calls.clear();
        // 7 damage against the 2 health left: health must stop at 0 instead of going to -5.
        Hit(victim, 7, hero, c.state == 2);
        EXPECT_EQ(health->health, 0);
        EXPECT_EQ(health->hurtState, c.state);
        EXPECT_EQ(health->killer.GetId(), ZHandle::FromObject(hero).GetId());
        // The shape goes off with the depleting hit itself, while the entity is still playing out
        // its hurt or dying state.
        EXPECT_FALSE(victim->GetComponent<ZCollisionComponent>()->GetCurrentPrimitive()->IsEnabled());
        // One hit raises both events, damage first: Depleted is still 0 when the damaged callback
        // runs and 1 when the depleted one does.
        EXPECT_EQ(calls, (std::vector<std::string>{"damaged 200", "depleted 210"}));
        // One step short of the end: about 0.05 s remain, so neither the event nor the deletion
        // may have happened yet.
        Steps(victim, c.stepsToDie - 1, 0.1f);
        EXPECT_EQ(Count(victim, "Died"), 0);
        EXPECT_FALSE(victim->GetComponent<ZDeleteComponent>()->IsDead());
        Steps(victim, 1, 0.1f);
        EXPECT_EQ(calls.back(), "died 211");
        // Dead for good: its saved state will not make it again.
        EXPECT_TRUE(victim->GetComponent<ZDeleteComponent>()->IsPermanentlyDead());
        EXPECT_EQ(health->hurtState, 0);
        // Once only.
        Steps(victim, 3, 0.1f);
        EXPECT_EQ(Count(victim, "Died"), 1);
    }

    // Without a sprite there is no hurt state: the entity never dies here.
    ZEntity* hero = Fighter("Player", "");
    // No Max is given, so this entity has health 1 and the hit of 5 depletes it at once.
    ZEntity* ghost = Entity(R"(<E><Allegiance Name="Enemy"/><Health StunTime="0.1"/><Delete/></E>)");
    Hit(ghost, 5, hero);
    EXPECT_EQ(Health(ghost)->health, 0);
    EXPECT_EQ(Health(ghost)->hurtState, 0);
    // These 0.5 s are well past the stun of 0.1 s, so a state that had started would have ended in
    // a deletion by now.
    Steps(ghost, 5, 0.1f);
    EXPECT_FALSE(ghost->GetComponent<ZDeleteComponent>()->IsDead());
}

TEST_F(HealthTest, HurtPalettesRunDownThenTheSpritesOwnReturns)
{
    const struct
    {
        const char* keys;
        bool viaWeakPoint;
        f32 dt;
        // The durations are chosen so that each step lands half way through a palette. For the
        // stun, 0.075 s is 4.5 palettes at 60 per second, leaving 3.5, 2.5, 1.5 and 0.5 after the
        // four steps. For the dying boss, 0.1458 s is about 3.5 palettes at 24 per second, leaving
        // 2.5, 1.5 and 0.5. Rounding therefore cannot tip a step into its neighbour.
        std::vector<const char*> palettes; // after each step; "" none
    } cases[] = {
        {R"(StunTime="0.075" Max="2" Default="2")", false, 1.0f / 60.0f, {"", "Orange", "Red", "Blue"}},
        {R"(DyingTime="0.1458" Boss="true")", true, 1.0f / 24.0f, {"Dying Boss 3", "Dying Boss 2", "Dying Boss 1"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keys);
        ZEntity* hero = Fighter("Player", "");
        ZEntity* victim = Fighter("Enemy", c.keys);
        ZSpriteComponent* sprite = victim->GetComponent<ZSpriteComponent>();
        // The first victim keeps 1 of 2 health and is stunned. The boss has only the default 1, so
        // the same hit depletes it and starts the dying state.
        Hit(victim, 1, hero, c.viaWeakPoint);
        for (const char* expected : c.palettes)
        {
            Steps(victim, 1, c.dt);
            EXPECT_EQ(sprite->subpaletteOverride, *expected ? ZHashedString(expected) : ZHashedString());
        }
        // One more step takes the remaining half palette below zero, which ends the state and
        // clears the override.
        Steps(victim, 1, c.dt);
        EXPECT_EQ(Health(victim)->hurtState, 0);
        EXPECT_TRUE(sprite->subpaletteOverride.IsNull());
    }
}

TEST_F(HealthTest, Knockback)
{
    ZEntity* e = Entity(R"(<E><Spatial/><Health/><Collision><Primitive Type="Box" Response="stop" Default="true"/></Collision></E>)");
    ZHealthComponent* health = Health(e);
    ZSpatialComponent* spatial = e->GetComponent<ZSpatialComponent>();
    ZCollisionInstance* box = e->GetComponent<ZCollisionComponent>()->GetCurrentPrimitive();
    ASSERT_NE(box, nullptr);

    // The stronger knockback stays; the decay is always the new one.
    health->ApplyKnockback(ZVector3(3, 4, 0), 50.0f, 2.0f); // x share 0.6: 30
    EXPECT_FLOAT_EQ(health->knockbackSpeed, 30.0f);
    // Strength is compared by size without the sign: 20 to the left is weaker than the 30 already
    // there, so only the decay changes.
    health->ApplyKnockback(ZVector3(1, 0, 0), -20.0f, 4.0f);
    EXPECT_FLOAT_EQ(health->knockbackSpeed, 30.0f);
    EXPECT_FLOAT_EQ(health->knockbackDecay, 4.0f);
    // 40 beats 30 although it points the other way, so it replaces the old speed instead of being
    // added to it.
    health->ApplyKnockback(ZVector3(-1, 0, 0), 40.0f, 0.5f);
    EXPECT_FLOAT_EQ(health->knockbackSpeed, -40.0f);

    const struct
    {
        // The speed lost per update is the share decay * dt of the current speed, held between 0
        // and 1. 30 with 2 * 0.25 loses half and keeps 15; 8 * 0.5 would be 4 and is cut to 1,
        // leaving 0; a negative decay counts as 0, so 30 stays. The velocity is set from the speed
        // before that loss.
        f32 speed, decay, dt;
        f32 velocity, after;
        bool slides;
    } cases[] = {
        {30.0f, 2.0f, 0.25f, 30.0f, 15.0f, true},
        {-12.0f, 1.0f, 0.5f, -12.0f, -6.0f, true},
        {10.0f, 1.0f, 0.5f, 0.0f, 5.0f, false}, // at 10 it no longer pushes, but still decays
        {30.0f, 8.0f, 0.5f, 30.0f, 0.0f, true}, // the decay is at most the whole speed
        {30.0f, -1.0f, 0.5f, 30.0f, 30.0f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.speed);
        spatial->Current.Velocity = ZVector3();
        // Velocity and response are reset for every row, so an x velocity or a response of 1
        // afterwards can only come from this update.
        box->SetActiveResponse(0);
        health->knockbackSpeed = c.speed;
        health->knockbackDecay = c.decay;
        health->UpdateKnockback(c.dt);
        EXPECT_FLOAT_EQ(spatial->Current.Velocity.x, c.velocity);
        EXPECT_FLOAT_EQ(health->knockbackSpeed, c.after);
        EXPECT_EQ(box->GetActiveResponse(), c.slides ? 1 : 0);
    }

    // Walls: moving right, a wall facing left stops it; one facing right
    // (behind it) does not.
    const struct
    {
        // The knockback survives only when speed and normal point the same way. The last row shows
        // that a normal without an x part also stops it.
        f32 speed, normalX, after;
    } walls[] = {{30, -1, 0}, {30, 1, 30}, {-30, 1, 0}, {-30, -1, -30}, {30, 0, 0}};
    for (const auto& w : walls)
    {
        health->knockbackSpeed = w.speed;
        ZCollisionContact wall;
        wall.ResponseNormal = ZVector3(w.normalX, 0, 0);
        health->StopKnockbackOnWall(wall);
        EXPECT_EQ(health->knockbackSpeed, w.after) << w.speed << " " << w.normalX;
    }
}

TEST_F(HealthTest, DamageAndHealCommands)
{
    const struct
    {
        // Healing stops at the maximum, so 2 more on a full 5 changes nothing, while a negative
        // amount takes health away: 5 - 2 = 3. The fractional 1.5 does no damage at all, not even
        // 1.
        const char* line;
        i32 enemy, base;
    } cases[] = {
        {"damage Other 2", 3, 5},
        {"damage Other 1.5", 5, 5},
        {"damage Other", 5, 5},      // no amount: a hit of 0
        {"damage Self 2", 5, 5},     // the player cannot hurt itself
        {"heal Other 2", 5, 5},
        {"heal Other -2", 3, 5},
        {"heal Other 0.5", 5, 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        ZEntity* hero = Fighter("Player", "");
        ZEntity* enemy = Fighter("Enemy", R"(Max="5" Default="5")");
        // The hero is Self and the enemy is Other in every line.
        RunActionNow(ZString(c.line), ZHandle::FromObject(hero), ZHandle::FromObject(enemy));
        EXPECT_EQ(Health(enemy)->health, c.enemy);
    }
    // The part below relies on the same two commands, so it is skipped when the simple cases have
    // already failed.
    if (::testing::Test::HasFailure())
        return;

    // Through a weak point: the base takes the damage and the healing.
    ZEntity* hero = Fighter("Player", "");
    ZEntity* boss = Fighter("Enemy", R"(Max="9" Default="9" Boss="true")");
    ZEntity* point = WeakPointOn(boss);
    RunActionNow(ZString("damage Other 4"), ZHandle::FromObject(hero), ZHandle::FromObject(point));
    EXPECT_EQ(Health(boss)->health, 5);
    // The damage event is raised on the boss, not on the point that was hit.
    EXPECT_EQ(Count(boss, "Damaged"), 1);
    RunActionNow(ZString("heal Other 3"), ZHandle::FromObject(hero), ZHandle::FromObject(point));
    EXPECT_EQ(Health(boss)->health, 8);
    // After 9 - 4 + 3 = 8 on the boss, the point still has its own untouched 1.
    EXPECT_EQ(Health(point)->health, 1);
}
