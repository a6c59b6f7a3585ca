// The AI component: thresholds and draws, the schedule of steps and waits,
// behaviour sets received as messages, the stun, the wall turn and the
// physics callbacks, and saved state (damaged values included).
#include <string>

#include "components/ComponentWorld.h"
#include "core/ZRandom.h"

namespace
{
// Drives the AI component by hand and watches it through counters: a behaviour is a list of steps,
// its actions add to data values of the entity, and the totals show which steps ran and how often.
// Tests build an actor from behaviour text, tick the AI alone, and compare the counters with the
// active set's behaviour index, step index and wait time. Messages, a stun, physics callbacks and
// saved state are then brought in from outside to see how they change that schedule.
class AITest : public ComponentWorld
{
protected:
    // An entity with an AI of the behaviour set's text and counters.
    ZEntity* Actor(const std::string& behaviors, const std::string& extra = "")
    {
        return Entity("<E>" + Counters({"A", "B", "C"}) + "<AI><BehaviorSet>" + behaviors + "</BehaviorSet></AI>" +
                      extra + "</E>");
    }
    static ZAIComponent* AI(ZEntity* e) { return e->GetComponent<ZAIComponent>(); }
    static void Steps(ZEntity* e, i32 n, f32 dt = 0.2f)
    {
        // Ticks the AI directly, not through the tick manager, so no other component of the entity
        // advances; a test that needs a stun or a ground flag sets it by hand and it stays as set.
        for (i32 i = 0; i < n; ++i)
            AI(e)->Tick(dt, ZTickable::kPhaseFixed);
    }
    static std::string Add(const char* counter, i32 n)
    {
        return std::string("<Action Text=\"add Self ") + counter + " " + std::to_string(n) + "\"/>";
    }
};
} // namespace

TEST_F(AITest, ThresholdsAndDraws)
{
    // A threshold is the running sum of weights divided by their total, and the first one not
    // below the draw wins: weights 1 and 3 give 0.25 and 1, so a draw of 0.25 takes index 0 and
    // 0.2501 takes index 1. Index -1 means nothing was chosen. That happens for a total of 0, for
    // 3e38 twice, which overflows a float to infinity, and for a set without behaviours; where
    // behaviours exist, their thresholds then read -1.
    const struct
    {
        const char* weights;
        f32 draw;
        i32 chosen;
        f32 first, last; // thresholds
    } cases[] = {
        {R"(<Behavior Weight="1"/><Behavior Weight="3"/>)", 0.25f, 0, 0.25f, 1.0f},
        {R"(<Behavior Weight="1"/><Behavior Weight="3"/>)", 0.2501f, 1, 0.25f, 1.0f},
        {R"(<Behavior Weight="1"/><Behavior Weight="3"/>)", 0.0f, 0, 0.25f, 1.0f},
        {R"(<Behavior Weight="1"/><Behavior Weight="3"/>)", 1.0f, 1, 0.25f, 1.0f},
        {R"(<Behavior/><Behavior Weight="0"/>)", 0.5f, -1, -1.0f, -1.0f},
        // A total too large for a float.
        {R"(<Behavior Weight="3e38"/><Behavior Weight="3e38"/>)", 0.5f, -1, -1.0f, -1.0f},
        {R"(<Behavior Weight="1"/><Behavior Weight="-1"/>)", 0.5f, -1, -1.0f, -1.0f},
        // A negative total keeps the arithmetic: -1/-4 and -4/-4.
        {R"(<Behavior Weight="-1"/><Behavior Weight="-3"/>)", 0.5f, 1, 0.25f, 1.0f},
        {R"(<Wait/>)", 0.0f, -1, -1.0f, -1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.weights) + " draw " + std::to_string(c.draw));
        ZEntity* e = Actor(c.weights);
        ZAIComponent* ai = AI(e);
        // Holds for every row, even the one whose set has no behaviour, so index 0 alone does not
        // prove that there is something to run.
        EXPECT_EQ(ai->activeSet.MyBehaviorIndex, 0); // a set starts with its first behaviour
        ai->ChooseBehaviorWithDraw(c.draw);
        EXPECT_EQ(ai->activeSet.MyBehaviorIndex, c.chosen);
        if (ai->activeSet.behaviors.Count() > 0)
        {
            EXPECT_FLOAT_EQ(ai->activeSet.behaviors[0].threshold, c.first);
            EXPECT_FLOAT_EQ(ai->activeSet.behaviors[ai->activeSet.behaviors.Count() - 1].threshold, c.last);
        }
    }

    // Seeded draws from the shared generator.
    ZEntity* e = Actor(R"(<Behavior Weight="1"/><Behavior Weight="1"/><Behavior Weight="2"/>)");
    for (u32 seed : {1u, 7u, 1234u})
    {
        // Seeded twice with the same value: the first pass works out the choices from the raw
        // numbers, the second lets the AI draw them again. This only matches while ChooseBehavior
        // takes exactly one number per call. Weights 1, 1 and 2 put the thresholds at 0.25, 0.5
        // and 1.
        ZSeedRand(seed);
        i32 expected[8];
        for (i32& x : expected)
        {
            const f32 r = static_cast<f32>(ZRand()) / 32767.0f;
            x = r <= 0.25f ? 0 : (r <= 0.5f ? 1 : 2);
        }
        ZSeedRand(seed);
        for (i32 x : expected)
        {
            AI(e)->ChooseBehavior();
            EXPECT_EQ(AI(e)->activeSet.MyBehaviorIndex, x) << seed;
        }
    }
}

TEST_F(AITest, StepScheduleWithWaits)
{
    // Action, wait 0.5, action; steps of 0.2 s.
    ZEntity* e = Actor(R"(<Behavior Weight="1">)" + Add("A", 1) + R"(<Wait Time="0.5"/>)" + Add("A", 10) +
                       "<Other/></Behavior>");
    // The second action runs in the third step, where the behaviour also
    // ends (its last step is a message nobody takes) and is chosen again;
    // its first step runs in the fourth.
    const i32 after[] = {1, 1, 11, 12, 12, 22, 23};
    // The index of the step to run next: 2 is the second action, held back by the wait at index 1,
    // and 0 is a behaviour just chosen again. The step that starts the wait counts toward it, so
    // 0.5 s is over in the third step (3 x 0.2 = 0.6) and the second action adds its 10 there,
    // then again in the sixth.
    const i32 tags[] = {2, 2, 0, 2, 2, 0, 2};
    for (u32 i = 0; i < 7; ++i)
    {
        Steps(e, 1);
        EXPECT_EQ(Count(e, "A"), after[i]) << "step " << i + 1;
        EXPECT_EQ(AI(e)->activeSet.MyBehaviorTagIndex, tags[i]) << "step " << i + 1;
    }

    // A negative wait halts the behaviour until something chooses again.
    ZEntity* halted = Actor(R"(<Behavior Weight="1">)" + Add("B", 1) + R"(<Wait Time="-1"/>)" + Add("B", 10) +
                            "</Behavior>");
    // Five steps are a full second, yet the action after the wait stays unrun: a negative time is
    // not taken as one that has already passed. Choosing again drops the wait and starts from the
    // first action, so the counter goes from 1 to 2.
    Steps(halted, 5);
    EXPECT_EQ(Count(halted, "B"), 1);
    AI(halted)->ChooseBehavior();
    Steps(halted, 1);
    EXPECT_EQ(Count(halted, "B"), 2);
}

TEST_F(AITest, BehaviorSetMessageTakesOverForOneBehaviour)
{
    ZEntity* e = Actor(R"(<Behavior Weight="1">)" + Add("A", 1) + R"(<BehaviorSet><Behavior Weight="1">)" +
                       Add("C", 1) + "</Behavior></BehaviorSet>" + Add("A", 100) + "</Behavior>");
    ZAIComponent* ai = AI(e);
    Steps(e, 1);
    // The steps after the set did not run; the set took over at once.
    EXPECT_EQ(Count(e, "A"), 1);
    // Temporary and no longer pending after a single step means that the set was sent, received
    // and made active within that one tick.
    EXPECT_TRUE(ai->temporary);
    EXPECT_FALSE(ai->pending);
    EXPECT_EQ(ai->activeSet.behaviors.Count(), 1u);
    EXPECT_EQ(ai->activeSet.MyBehaviorIndex, 0);
    Steps(e, 1); // its one step, then its end brings the default set back
    EXPECT_EQ(Count(e, "C"), 1);
    EXPECT_FALSE(ai->temporary);
    Steps(e, 1);
    // The default set begins again at its first step instead of resuming after the nested set: A
    // goes from 1 to 2, and the step that would add 100 stays unreached. C is still 1 because the
    // nested set has only just taken over again.
    EXPECT_EQ(Count(e, "A"), 2);
    EXPECT_EQ(Count(e, "C"), 1);

    // A "Wait" message sets the wait time; other messages are declined.
    EXPECT_TRUE(ai->HandleMessage(Node(R"(<Wait Time="0.75"/>)"), ZHandle(), ZHandle()));
    EXPECT_FLOAT_EQ(ai->activeSet.WaitTime, 0.75f);
    EXPECT_FALSE(ai->HandleMessage(Node("<Jump/>"), ZHandle(), ZHandle()));
}

TEST_F(AITest, StunFreezesTheSchedule)
{
    ZEntity* e = Actor(R"(<Behavior Weight="1">)" + Add("A", 1) + R"(<Wait Time="1"/>)" + Add("A", 1) +
                           "</Behavior>",
                       "<Health/>");
    ZAIComponent* ai = AI(e);
    ZHealthComponent* health = e->GetComponent<ZHealthComponent>();
    Steps(e, 1);
    const f32 wait = ai->activeSet.WaitTime;
    // Set directly, and nothing here ticks the health component, so the stun does not run out
    // during the ten steps below, although they add up to 2 s.
    health->remainingStun = 0.5f;
    const std::string set = R"(<BehaviorSet><Behavior Weight="1">)" + Add("B", 1) + "</Behavior></BehaviorSet>";
    EXPECT_TRUE(ai->HandleMessage(Node(set.c_str()), ZHandle(), ZHandle()));
    Steps(e, 10);
    // Compared exactly, not within a tolerance, since a stunned tick must not take anything off
    // the wait.
    EXPECT_EQ(ai->activeSet.WaitTime, wait);
    EXPECT_EQ(ai->activeSet.MyBehaviorTagIndex, 2);
    EXPECT_TRUE(ai->pending);
    EXPECT_EQ(Count(e, "B"), 0);
    health->remainingStun = 0.0f;
    // The first free step only swaps the waiting set in. Had it also run the set's single action,
    // the set would have ended and temporary would be false again, so B is counted one step later.
    Steps(e, 1);
    EXPECT_FALSE(ai->pending);
    EXPECT_TRUE(ai->temporary);
    Steps(e, 1);
    EXPECT_EQ(Count(e, "B"), 1);
}

TEST_F(AITest, WallTurnAndLeftGround)
{
    ZEntity* e = Actor(R"(<Behavior Weight="1"/>)", R"(<Facing Facing="Left"/><Physics/>)");
    ZAIComponent* ai = AI(e);
    ZPhysicsComponent* physics = e->GetComponent<ZPhysicsComponent>();
    ZFacingComponent* facing = e->GetComponent<ZFacingComponent>();
    ASSERT_EQ(physics->HitWallCallback.function, &ZAIComponent::HitWallCallback);
    ASSERT_EQ(physics->LeftGroundCallback.function, &ZAIComponent::LeftGroundCallback);
    // The actor starts facing and moving left in each row. A wall normal pointing right turns it
    // and flips the move from -2.5 to 2.5, provided it is on the ground now or was before. A
    // normal of 0.8 counts as a wall and 0.5 does not; -0.9 asks for the direction it already has.
    const struct
    {
        bool onGround, wasOnGround;
        f32 nx;
        i32 facing;
        f32 moveX;
    } cases[] = {
        {true, false, 1.0f, ZFacingComponent::kRight, 2.5f},
        {false, true, 0.8f, ZFacingComponent::kRight, 2.5f},
        {true, true, -0.9f, ZFacingComponent::kLeft, -2.5f},
        {true, false, 0.5f, ZFacingComponent::kLeft, -2.5f}, // a slope: the facing stays
        {false, false, 1.0f, ZFacingComponent::kLeft, -2.5f}, // in the air: nothing
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nx);
        facing->facing = ZFacingComponent::kLeft;
        ai->SetMoveAttempt(ZVector3(-2.5f, 0, 0), false);
        physics->OnGround = c.onGround;
        physics->WasOnGround = c.wasOnGround;
        ZCollisionContact wall;
        wall.ResponseNormal = ZVector3(c.nx, 0, 0);
        EXPECT_FALSE(physics->HitWallCallback.Call(e, &wall));
        EXPECT_EQ(facing->facing, c.facing);
        EXPECT_FLOAT_EQ(ai->moveAttempt.x, c.moveX);
    }
    // Leaving the ground clears the jump attempt but keeps the horizontal move.
    ai->SetMoveAttempt(ZVector3(1, 0, 0), true);
    physics->LeftGroundCallback.Call(e);
    EXPECT_FALSE(ai->jumpAttempt);
    EXPECT_EQ(ai->moveAttempt.x, 1.0f);
}

TEST_F(AITest, SavedStateAndDamagedSaves)
{
    const std::string set =
        R"(<Behavior Weight="1">)" + Add("A", 1) + Add("A", 10) + R"(<Wait Time="2"/></Behavior>)";
    ZEntity* e = Actor(set);
    ZAIComponent* ai = AI(e);
    Steps(e, 1);
    ai->SetMoveAttempt(ZVector3(3, 0, 0), true);
    EZNode state;
    ai->SerializeState(state);

    ZEntity* copy = Actor(set);
    AI(copy)->Define(state, true);
    EXPECT_EQ(AI(copy)->activeSet.MyBehaviorIndex, 0);
    // 3 is one past the last step, a valid state: both actions and the wait ran in one tick, and
    // the behaviour is still waiting before it ends.
    EXPECT_EQ(AI(copy)->activeSet.MyBehaviorTagIndex, 3);
    EXPECT_FLOAT_EQ(AI(copy)->activeSet.WaitTime, ai->activeSet.WaitTime);
    EXPECT_EQ(AI(copy)->moveAttempt.x, 3.0f);
    EXPECT_TRUE(AI(copy)->jumpAttempt);

    // The steps add 1, add 10 and wait 2 s. Resuming at step 1 adds only the 10 and then waits. A
    // behaviour index outside the list runs nothing in either step. A bad step index ends the
    // behaviour in the first step without running an action, and the restarted behaviour adds 1 +
    // 10 = 11 in the second.
    const struct
    {
        const char* what;
        i32 index, tag;
        i32 firstStep, secondStep; // "A" after one and two steps
    } cases[] = {
        {"running", 0, 1, 10, 10},
        {"index past the list", 4, 0, 0, 0},
        {"negative index", -7, 0, 0, 0},
        {"step index past the steps", 0, 99, 0, 11},
        {"negative step index", 0, -5, 0, 11},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZEntity* restored = Actor(set);
        EZNode saved;
        ZStateValues::SetInt(saved, ZHashedString("ActiveSet.MyBehaviorIndex"), c.index);
        ZStateValues::SetInt(saved, ZHashedString("ActiveSet.MyBehaviorTagIndex"), c.tag);
        AI(restored)->Define(saved, true);
        Steps(restored, 1);
        EXPECT_EQ(Count(restored, "A"), c.firstStep);
        Steps(restored, 1);
        EXPECT_EQ(Count(restored, "A"), c.secondStep);
    }
}
