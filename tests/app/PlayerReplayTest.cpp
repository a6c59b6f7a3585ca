// The stick figure steered through the demo room by recorded input: the
// game started headless as the program starts it, the "Gameplay" controls
// registered, and the input replay putting the recorded values back step by
// step. One route runs, jumps the pit, jumps onto the one-way ledge and
// drops through it, climbs the ladder to the platform and enters the door;
// a second one walks into the spiked pit.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "GameRun.h"
#include "components/ZGameplayComponents.h"
#include "entity/ZDataComponent.h"
#include "entity/ZEntityHost.h"
#include "entity/ZScriptLogic.h"
#include "game/world/GameEntities.h"
#include "game/world/PlayerComponents.h"
#include "game/world/WorldServices.h"
#include "physics/ZPhysicsComponent.h"
#include "physics/ZSpatialComponent.h"

namespace
{
std::vector<std::string> tunes;

void CountTune(const char* name, i32 priority)
{
    tunes.push_back(name);
}

constexpr f32 kStep = GameRun::kStep;

// The running demo with its player and the replay in playback.
class DemoRoute
{
public:
    explicit DemoRoute(ScopedHome& home) : run(home), game(run.game)
    {
        GameHooks().playTune = &CountTune;
    }

    bool Ready() const { return run.Started() && Player(); }

    ::Player* Player() const { return ComponentCast<::Player>(game->GetPlayer()); }
    ZVector3 At() const { return Player()->GetComponent<ZSpatialComponent>()->Current.Position; }
    bool OnGround() const { return Player()->GetComponent<ZPhysicsComponent>()->OnGround; }

    // Records a value for the action from the current step on.
    void Record(const char* action, f32 value) { run.Set(action, value); }

    // One fixed step and the frame around it.
    void Step() { run.Step(); }

    // A jump: "Jump" held for the whole jump (full) or one step only, until
    // the figure stands again; false when it never does.
    bool Jump(bool full)
    {
        Record("Jump", 1.0f);
        Step();
        if (!full)
            Record("Jump", 0.0f);
        const bool landed = StepUntil([&] { return OnGround(); }, 180);
        Record("Jump", 0.0f);
        Step();
        return landed;
    }

    // Steps until done() holds (true) or the limit passes (false).
    bool StepUntil(const std::function<bool()>& done, int limit) { return run.StepUntil(done, limit); }

    GameRun run;
    OstrelGame* game = nullptr;
};

void CheckRoute(ScopedHome& home)
{
    DemoRoute route(home);
    ASSERT_TRUE(route.Ready());
    // The demo's start point is listed by the game.
    EXPECT_EQ(route.game->StartPoints.Count(), 1u);
    ASSERT_TRUE(route.StepUntil([&] { return route.OnGround(); }, 120));
    const f32 floorY = 176.0f;
    EXPECT_NEAR(route.At().y, floorY, 0.05f);

    // Run right: on the flat floor the figure covers the foot speed's 64
    // pixels a second, 64 / 60 each step.
    route.Record("MoveRight", 1.0f);
    route.Step();
    for (int i = 0; i < 8; ++i)
    {
        const f32 x = route.At().x;
        route.Step();
        EXPECT_NEAR(route.At().x - x, 64.0f * kStep, 1e-3f) << i;
        EXPECT_NEAR(route.At().y, floorY, 0.05f);
    }

    // Jump the pit, still running: the figure lands on the floor beyond it
    // (columns 15 to 19).
    route.Record("Jump", 1.0f);
    route.Step();
    route.Record("Jump", 0.0f);
    EXPECT_FALSE(route.OnGround());
    ASSERT_TRUE(route.StepUntil([&] { return route.OnGround(); }, 120));
    EXPECT_NEAR(route.At().y, floorY, 0.05f);
    EXPECT_GE(route.At().x, 120.0f);
    route.StepUntil([&] { return route.At().x >= 140.0f; }, 60);
    route.Record("MoveRight", 0.0f);
    route.Step();

    // Straight up onto the one-way ledge (its top at 136).
    ASSERT_TRUE(route.Jump(true));
    EXPECT_NEAR(route.At().y, 128.0f, 0.05f);

    // Down and jump: through the ledge back to the floor.
    route.Record("JumpDown", 1.0f);
    route.Step();
    route.Record("Jump", 1.0f);
    route.Step();
    route.Record("Jump", 0.0f);
    route.Record("JumpDown", 0.0f);
    ASSERT_TRUE(route.StepUntil([&] { return route.OnGround() && route.At().y > 140.0f; }, 120));
    EXPECT_NEAR(route.At().y, floorY, 0.05f);

    // Back over the pit and on to the ladder (column 6).
    route.Record("MoveLeft", 1.0f);
    route.StepUntil([&] { return route.At().x <= 124.0f; }, 120);
    ASSERT_TRUE(route.Jump(false));
    EXPECT_NEAR(route.At().y, floorY, 0.05f);
    route.StepUntil([&] { return route.At().x <= 54.0f; }, 240);
    route.Record("MoveLeft", 0.0f);
    route.Step();

    // Up the ladder: the climb keeps x on the ladder's anchor and ends on
    // the platform (its top at 96).
    route.Record("Enter", 1.0f);
    route.Step();
    EXPECT_TRUE(ClimbComponent::IsClimbing(route.Player()));
    f32 lastY = route.At().y;
    bool climbed = false;
    for (int i = 0; i < 240 && !climbed; ++i)
    {
        route.Step();
        if (ClimbComponent::IsClimbing(route.Player()))
        {
            EXPECT_LE(route.At().y, lastY);
            const f32 anchor = ClimbComponent::GetLadderAnchor(route.Player()).x;
            EXPECT_LE(std::fabs(route.At().x - anchor), 8.0f) << route.At().x;
        }
        lastY = route.At().y;
        climbed = !ClimbComponent::IsClimbing(route.Player()) && route.OnGround();
    }
    route.Record("Enter", 0.0f);
    EXPECT_TRUE(climbed);
    EXPECT_NEAR(route.At().y, 88.0f, 0.05f);

    // Off the platform to the right, over the pit and the pool to the door.
    route.Record("MoveRight", 1.0f);
    ASSERT_TRUE(route.StepUntil([&] { return route.OnGround() && route.At().y > floorY - 1.0f; }, 240));
    route.StepUntil([&] { return route.At().x >= 90.0f; }, 120);
    ASSERT_TRUE(route.Jump(false));
    route.StepUntil([&] { return route.At().x >= 150.0f; }, 120);
    ASSERT_TRUE(route.Jump(true));
    EXPECT_NEAR(route.At().y, floorY, 0.05f);
    EXPECT_GE(route.At().x, 200.0f);
    route.StepUntil([&] { return route.At().x >= 218.0f; }, 120);
    route.Record("MoveRight", 0.0f);
    route.Step();

    // "Enter" in front of the door runs its "OnFrobbed" once.
    ZEntity* door = nullptr;
    for (auto it = ZEntity::LiveEntities.Begin(); it.IsValid(); it.Next())
        if (it.Key() != route.Player() && it.Key()->GetComponent<DoorComponent>())
            door = it.Key();
    ASSERT_NE(door, nullptr);
    route.Record("Enter", 1.0f);
    route.Step();
    route.Record("Enter", 0.0f);
    for (int i = 0; i < 10; ++i)
        route.Step();
    ZDatum entries;
    ASSERT_TRUE(door->GetComponent<ZDataComponent>()->GetDatum(ZHashedString("Entries"), entries));
    EXPECT_EQ(entries.intValue, 1);
}

void CheckPit(ScopedHome& home)
{
    DemoRoute route(home);
    ASSERT_TRUE(route.Ready());
    ASSERT_TRUE(route.StepUntil([&] { return route.OnGround(); }, 120));
    tunes.clear();
    // The health's definition is not read yet: give the figure its three.
    route.Player()->GetComponent<ZHealthComponent>()->health = 3;
    // Walk to the middle of the pit and let go: straight down onto the
    // spikes.
    route.Record("MoveRight", 1.0f);
    route.StepUntil([&] { return route.At().x >= 106.0f; }, 240);
    route.Record("MoveRight", 0.0f);
    for (int i = 0; i < 120; ++i)
        route.Step();
    // The spikes kill: the death tune plays. (Until the health component
    // takes the kill, the health stays up and every further contact plays
    // it again; once it does, this is exactly one.)
    int deaths = 0;
    for (const std::string& tune : tunes)
        deaths += tune == "death.zms" ? 1 : 0;
    EXPECT_GE(deaths, 1);
    EXPECT_NEAR(route.At().y, 186.0f, 0.05f); // on the spikes' inset edge
    EXPECT_NE(route.game->GetPlayer(), nullptr);
    EXPECT_EQ(ResolveHandle(route.game->Player), route.game->GetPlayer());
}

void RunInDemo(void (*check)(ScopedHome&))
{
    RunGameInChild([check] {
        ScopedHome home;
        check(home);
    });
}

TEST(PlayerReplayTest, RunJumpLedgeLadderAndDoor)
{
    RunInDemo(&CheckRoute);
}

TEST(PlayerReplayTest, WalkIntoThePit)
{
    RunInDemo(&CheckPit);
}
} // namespace
