// Timers: the "timer" command's sub-commands, the catch-up of a long step,
// redefinition against the time already run, firing order, saved state,
// the phases, a tiny period. Lifetimes: the default, expiry, blinking
// around the 3 s and 1 s marks, missing delete or renderable components,
// saved state. The table sine.
#include <cmath>

#include "components/GameplayWorld.h"
#include "entity/ZDeleteComponent.h"

namespace
{
class TimerTest : public GameplayWorld
{
protected:
    static ZTimerComponent* Timers(ZEntity* e) { return e->GetComponent<ZTimerComponent>(); }
    static ZTimerEntry& T(ZEntity* e, const char* name) { return Timers(e)->GetTimer(ZHashedString(name)); }
};

class LifetimeTest : public GameplayWorld
{
protected:
    // An entity with a lifetime of the definition's keys, and a delete
    // component and a drawable in a renderable when asked.
    ZEntity* Mortal(const std::string& lifetime, bool withDelete = true, bool withRenderable = true)
    {
        ZEntity* e = Entity("<E>" + std::string(withDelete ? "<Delete/>" : "") + lifetime + "</E>");
        if (withRenderable)
            AddComponent<ZRenderableComponent>(e)->AddDrawable(ZHashedString("Quad"), new ZDrawable());
        return e;
    }
    static ZLifetimeComponent* Life(ZEntity* e) { return e->GetComponent<ZLifetimeComponent>(); }
    static bool Dead(ZEntity* e)
    {
        ZDeleteComponent* del = e->GetComponent<ZDeleteComponent>();
        return del && del->IsDead();
    }
    static bool Shown(ZEntity* e) { return e->GetComponent<ZRenderableComponent>()->IsVisible(); }
};
} // namespace

TEST_F(TimerTest, CommandsActOnTheNamedTimer)
{
    const struct
    {
        const char* line;
        f32 duration, remaining;
        bool active;
        f32 wantRemaining;
        bool wantActive;
    } cases[] = {
        {"timer Self start T", 2.0f, -1.0f, false, 2.0f, true},  // never started: a full period
        {"timer Self START T", 2.0f, 0.7f, false, 0.7f, true},   // time left: resumes with it
        {"timer Self restart T", 3.0f, 0.7f, false, 3.0f, true},
        {"timer Self stop T", 2.0f, 0.7f, true, 2.0f, false},
        {"timer Self reset T", 2.0f, 0.7f, true, 2.0f, true},     // activity unchanged
        {"timer Self Reset T", 2.0f, 0.7f, false, 2.0f, false},
        {"timer Self pause T", 2.0f, 0.7f, true, 0.7f, false},    // toggles
        {"timer Self pause T", 2.0f, 0.7f, false, 0.7f, true},
        {"timer Self bogus T", 2.0f, 0.7f, true, 0.7f, true},     // unknown word: nothing
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        ZEntity* e = Entity("<E><Timer/></E>");
        ZTimerEntry& t = T(e, "T");
        t.Duration = c.duration;
        t.Remaining = c.remaining;
        t.Active = c.active;
        RunActionNow(ZString(c.line), ZHandle::FromObject(e), ZHandle());
        EXPECT_FLOAT_EQ(t.Remaining, c.wantRemaining);
        EXPECT_EQ(t.Active, c.wantActive);
    }

    // A name never declared is made with the defaults and never elapses;
    // an unknown word makes nothing.
    ZEntity* e = Entity(R"(<E><Timer><Timer Name="Known" Duration="1"/></Timer></E>)");
    RunActionNow(ZString("timer Self start New"), ZHandle::FromObject(e), ZHandle());
    RunActionNow(ZString("timer Self bogus Other"), ZHandle::FromObject(e), ZHandle());
    ASSERT_TRUE(Timers(e)->HasTimer(ZHashedString("New")));
    EXPECT_FALSE(Timers(e)->HasTimer(ZHashedString("Other")));
    EXPECT_FLOAT_EQ(T(e, "New").Duration, -1.0f);
    EXPECT_FLOAT_EQ(T(e, "New").Remaining, -1.0f);
    EXPECT_TRUE(T(e, "New").Active);
    Step(100.0f);
    EXPECT_FLOAT_EQ(T(e, "New").Remaining, -1.0f);
}

TEST_F(TimerTest, AdvanceCatchesUpInOneStep)
{
    const struct
    {
        f32 duration, remaining, dt;
        bool looping;
        bool fired;
        f32 wantRemaining;
        bool wantActive;
    } cases[] = {
        {1.0f, 0.25f, 2.0f, true, true, 0.25f, true},    // -1.75 -> 0.25, once
        {1.0f, 0.25f, 0.25f, true, true, 1.0f, true},    // exactly 0: a full period
        {1.0f, 0.5f, 0.25f, true, false, 0.25f, true},
        {1.0f, 0.25f, 2.0f, false, true, 0.25f, false},  // stops, refilled
        {0.0f, 0.5f, 1.0f, true, false, 0.5f, true},     // period 0: never
        {-2.0f, 0.5f, 1.0f, true, false, 0.5f, true},
        {NAN, 0.5f, 1.0f, true, false, 0.5f, true},
        {1e-30f, 0.01f, 0.016f, true, true, -1.0f, true}, // tiny period: at once, in (0, 1e-30]
        {1e-6f, 0.0f, 1e6f, true, true, -1.0f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.duration << " " << c.remaining << " " << c.dt);
        ZTimerEntry t;
        t.Duration = c.duration;
        t.Remaining = c.remaining;
        t.Looping = c.looping;
        t.Active = true;
        EXPECT_EQ(t.Advance(c.dt), c.fired);
        EXPECT_EQ(t.Active, c.wantActive);
        if (c.wantRemaining >= 0.0f)
            EXPECT_FLOAT_EQ(t.Remaining, c.wantRemaining);
        else
        {
            EXPECT_GT(t.Remaining, 0.0f);
            EXPECT_LE(t.Remaining, c.duration);
        }
    }
    ZTimerEntry idle;
    idle.Duration = 1.0f;
    idle.Remaining = 0.1f;
    EXPECT_FALSE(idle.Advance(5.0f));
    EXPECT_FLOAT_EQ(idle.Remaining, 0.1f);
}

TEST_F(TimerTest, ElapsedMessagesRunInKeyOrderOnTheFixedStepOnly)
{
    // Each timer appends its letter to the value "Order" (as digits).
    std::string timers;
    const char* names[] = {"Alpha", "Bravo", "Charlie", "Delta"};
    for (int i = 0; i < 4; ++i)
        timers += std::string("<Timer Name=\"") + names[i] + R"(" Duration="0.5" Active="true"><OnElapsed>)" +
                  "<Action Text=\"set Self Last" + std::to_string(i) + " Order\"/><Action Text=\"add Self Order 1\"/>" +
                  "</OnElapsed></Timer>";
    ZEntity* e = Entity("<E>" + Counters({"Order"}) + "<Timer>" + timers + "</Timer></E>");

    // After-steps and per-frame phases: nothing.
    ZTickManager::GetInstance()->RunPhase(ZTickable::kPhaseLate, 1.0f);
    ZTickManager::GetInstance()->RunPhase(ZTickable::kPhaseFrame, 1.0f);
    EXPECT_EQ(Count(e, "Order"), 0);
    EXPECT_FLOAT_EQ(T(e, "Alpha").Remaining, 0.5f);

    ZTickManager::GetInstance()->RunPhase(ZTickable::kPhaseFixed, 0.5f);
    EXPECT_EQ(Count(e, "Order"), 4);
    // The order of firing is that of the keys as signed numbers.
    std::vector<std::pair<i32, int>> byKey;
    for (int i = 0; i < 4; ++i)
        byKey.push_back({static_cast<i32>(ZHashedString(names[i]).GetValue()), i});
    std::sort(byKey.begin(), byKey.end());
    for (int rank = 0; rank < 4; ++rank)
        EXPECT_EQ(Count(e, ("Last" + std::to_string(byKey[rank].second)).c_str()), rank) << names[byKey[rank].second];
    // Not looping: all stopped with a refilled remainder.
    EXPECT_FALSE(T(e, "Delta").Active);
    EXPECT_FLOAT_EQ(T(e, "Delta").Remaining, 0.5f);
}

TEST_F(TimerTest, DefinitionCountsTheTimeAlreadyRunAndSavedStateWins)
{
    const struct
    {
        f32 remaining;     // before the redefinition
        const char* again; // the second definition's keys
        f32 wantDuration, wantRemaining;
        bool wantActive;
    } cases[] = {
        {0.5f, R"(Duration="3")", 3.0f, 1.5f, true},
        {0.5f, R"(Duration="1")", 1.0f, -0.5f, true},
        {-1.0f, R"(Duration="3")", 3.0f, 3.0f, true},               // never started: the full period
        {0.5f, R"(Remaining="0.4" Active="false")", 2.0f, 0.4f, false}, // saved state over the definition
        {0.5f, R"(Duration="3" Remaining="0.4")", 3.0f, 0.4f, true},    // "Remaining" after "Duration"
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.again);
        ZEntity* e = Entity(R"(<E><Timer><Timer Name="T" Duration="2" Looping="TRUE" Active="true"/></Timer></E>)");
        ZTimerEntry& t = T(e, "T");
        EXPECT_TRUE(t.Looping);
        t.Remaining = c.remaining;
        Timers(e)->Define(Node((std::string(R"(<Timer><Timer Name="T" )") + c.again + "/></Timer>").c_str()), true);
        EXPECT_FLOAT_EQ(t.Duration, c.wantDuration);
        EXPECT_FLOAT_EQ(t.Remaining, c.wantRemaining);
        EXPECT_EQ(t.Active, c.wantActive);
        EXPECT_TRUE(t.Looping);
    }

    // Timers without a name, or without any value, are skipped.
    ZEntity* e = Entity(R"(<E><Timer><Timer/><Timer Duration="1"/><Timer Name="N" Looping="yes"/></Timer></E>)");
    EXPECT_EQ(Timers(e)->GetTimers().Count(), 1u);
    EXPECT_FALSE(T(e, "N").Looping); // only "true" loops
}

TEST_F(TimerTest, SavedTimersComeBackOverTheDefinition)
{
    Define("Clock.zdd", R"(<E><GUID GUID="51"/><Timer>
        <Timer Name="Tick" Duration="2" Looping="true" Active="true"/>
        <Timer Name="Tock" Duration="5"/></Timer></E>)");
    ZEntity* e = Make<ZEntity>("Clock.zdd", 0x51);
    ASSERT_NE(e, nullptr);
    Step(0.5f);
    EXPECT_FLOAT_EQ(T(e, "Tick").Remaining, 1.5f);

    EZNode saved;
    Timers(e)->SerializeState(saved);
    ASSERT_EQ(saved.GetChildren().Count(), 2u);
    // In key order, with the name, the time left and the activity.
    const ZHashedString first = static_cast<i32>(ZHashedString("Tick").GetValue()) <
                                        static_cast<i32>(ZHashedString("Tock").GetValue())
                                    ? ZHashedString("Tick")
                                    : ZHashedString("Tock");
    EXPECT_STREQ(saved.GetChildren()[0].FindValue(ZHashedString("Name"))->GetText(), first.GetString());
    const EZNode& tick = saved.GetChildren()[first == ZHashedString("Tick") ? 0 : 1];
    EXPECT_STREQ(tick.FindValue(ZHashedString("Remaining"))->GetText(), "1.500000");
    EXPECT_STREQ(tick.FindValue(ZHashedString("Active"))->GetText(), "true");

    // Rebuilt from its saved state: the definition's period and looping,
    // the saved time and activity.
    ZEntity::Destroy(e);
    e = Make<ZEntity>("Clock.zdd", 0x51);
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(T(e, "Tick").Remaining, 1.5f);
    EXPECT_FLOAT_EQ(T(e, "Tick").Duration, 2.0f);
    EXPECT_TRUE(T(e, "Tick").Looping);
    EXPECT_FALSE(T(e, "Tock").Active);
}

TEST_F(TimerTest, AnElapsedMessageMayRestartItsOwnTimerOrRespawnTheEntity)
{
    Define("Phoenix.zdd", R"(<E><Respawn/><Data><Datum Name="Lives" Type="Int" Value="0"/></Data><Timer>
        <Timer Name="Again" Duration="1" Active="true"><OnElapsed>
            <Action Text="timer Self restart Again"/><Action Text="add Self Lives 1"/>
            <Action Text="respawn Self"/><Action Text="add Self Lives 1"/></OnElapsed></Timer>
        </Timer></E>)");
    ZEntity* e = Make<ZEntity>("Phoenix.zdd");
    const ZHandle timers = ZHandle::FromObject(Timers(e));
    Step(1.0f);
    // The whole message list ran; the rebuild waits for the deferred pass.
    EXPECT_EQ(Count(e, "Lives"), 2);
    EXPECT_EQ(Resolve(timers), Timers(e));
    RunDeferredActions();
    EXPECT_EQ(Resolve(timers), nullptr);
    EXPECT_EQ(Count(e, "Lives"), 0);
    EXPECT_FLOAT_EQ(T(e, "Again").Remaining, 1.0f);
}

TEST_F(LifetimeTest, CountsDownAndAsksForDeletion)
{
    const struct
    {
        const char* lifetime;
        f32 step;
        bool deadAfterOne;
    } cases[] = {
        {"<Lifetime/>", 9.9f, false},               // 10 s by default
        {"<Lifetime/>", 10.0f, true},
        {R"(<Lifetime Lifetime="0"/>)", 0.001f, true}, // at the first step
        {R"(<Lifetime Lifetime="2.5"/>)", 2.4f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lifetime);
        ZEntity* e = Mortal(c.lifetime);
        Step(c.step);
        EXPECT_EQ(Dead(e), c.deadAfterOne);
        DestroyLiveEntities();
    }

    // Without a delete component the entity stays, counting below zero.
    ZEntity* immortal = Mortal(R"(<Lifetime Lifetime="0.5"/>)", false);
    Step(1.0f, 2);
    EXPECT_FLOAT_EQ(Life(immortal)->LifetimeRemaining, -1.5f);
    EXPECT_EQ(ZEntity::LiveEntities.Count(), 1u);

    // Without a renderable component it is deleted all the same.
    ZEntity* plain = Mortal(R"(<Lifetime Lifetime="0.5"/>)", true, false);
    Step(1.0f);
    EXPECT_TRUE(Dead(plain));
}

TEST_F(LifetimeTest, BlinksFasterNearTheEnd)
{
    ZEntity* e = Mortal("<Lifetime/>");
    ZLifetimeComponent* life = Life(e);
    life->FlickerStagger = 0.0f;
    const f32 kPi = 3.14159265f;
    const struct
    {
        f32 remaining;
        f32 gameTime;
        bool shown;
    } cases[] = {
        {3.0f, 0.075f, true},   // at 3 s: untouched (10 Hz would hide here)
        {2.99f, 0.075f, false}, // 20 pi t = 1.5 pi: hidden
        {2.99f, 0.025f, true},  // 0.5 pi
        {1.0f, 0.075f, false},  // at 1 s still 10 blinks a second
        {1.0f, 0.0375f, true},  // 20 pi t = 0.75 pi, where 40 pi t would hide
        {0.99f, 0.0375f, false},
        {-5.0f, 0.0125f, true}, // past the end (no removal): 20 a second
        {-5.0f, 0.0375f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.remaining << " at " << c.gameTime);
        e->GetComponent<ZRenderableComponent>()->SetVisible(!c.shown);
        life->LifetimeRemaining = c.remaining;
        gameplayHost.gameTime = c.gameTime;
        ZTickManager::GetInstance()->RunPhase(ZTickable::kPhaseLate, 0.0f);
        EXPECT_EQ(Shown(e), c.remaining >= 3.0f ? !c.shown : c.shown);
        EXPECT_EQ(life->IsShownAt(c.gameTime), c.shown);
    }
    // The stagger shifts the phase.
    life->LifetimeRemaining = 2.0f;
    life->FlickerStagger = kPi;
    EXPECT_FALSE(life->IsShownAt(0.025f));
}

TEST_F(LifetimeTest, StaggerDiffersAndBothValuesAreSaved)
{
    ZEntity* a = Mortal(R"(<Lifetime Lifetime="4"/>)");
    ZEntity* b = Mortal(R"(<Lifetime Lifetime="4"/>)");
    EXPECT_NE(Life(a)->FlickerStagger, Life(b)->FlickerStagger);
    EXPECT_GE(Life(a)->FlickerStagger, 0.0f);
    EXPECT_LE(Life(a)->FlickerStagger, 6.2832f);

    Step(1.5f);
    EZNode saved;
    Life(a)->SerializeState(saved);
    ZLifetimeComponent* restored = AddComponent<ZLifetimeComponent>(Make<ZEntity>(nullptr));
    restored->Define(saved, true);
    EXPECT_FLOAT_EQ(restored->LifetimeRemaining, 2.5f);
    EXPECT_FLOAT_EQ(restored->FlickerStagger, Life(a)->FlickerStagger);
}

TEST(TableSin, FollowsTheSineThroughTheTable)
{
    for (int k = 0; k < 256; k += 5)
    {
        const f32 x = 6.2831853f * k / 256.0f;
        EXPECT_NEAR(ZMath::TableSin(x), std::sin(x), 1e-5f) << k;
    }
    for (f32 x : {0.3f, 1.0f, 2.5f, 4.0f, 100.0f, -0.3f, -4.0f})
        EXPECT_NEAR(ZMath::TableSin(x), std::sin(x), 2e-4f) << x;
    EXPECT_EQ(ZMath::TableSin(NAN), 0.0f);
    EXPECT_EQ(ZMath::TableSin(1e30f), 0.0f);
}
