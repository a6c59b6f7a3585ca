// The Meadow's ladder to the heart (column 6 of room (0, 0), x 48 to 56),
// climbed with Up held from every x on the floor at which the figure grabs
// it: the 6-pixel body touches the ladder's column from x = 45 to just below
// 59. The climb's centring pulls the figure towards the ladder's edges, by a
// share of the way that grows with the step's length, so the body passes
// the platform a little off the ladder's column, the more so on a machine
// whose frames come slowly (the game steps by its frames' time). Wherever
// it starts and whatever the step, the figure comes out on the platform
// (feet at 96).
#include <string>

#include "GameRun.h"
#include "game/world/PlayerComponents.h"
#include "physics/ZPhysicsComponent.h"
#include "physics/ZSpatialComponent.h"

namespace
{
constexpr f32 kFloorY = 176.0f;
constexpr f32 kOnPlatformY = 88.0f;

void ClimbFromEveryGrabbingX()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.InRoom(0, 0));
    ZEntity* player = run.Player();
    ZSpatialComponent* spatial = player->GetComponent<ZSpatialComponent>();
    ZPhysicsComponent* physics = player->GetComponent<ZPhysicsComponent>();

    // Steps a second: the loop's own 60, and the longer steps of slower
    // frames down to the ten a second the frame time is held to.
    for (f32 rate : {60.0f, 30.0f, 20.0f, 15.0f, 10.0f})
    {
        run.replay->stepLength = 1.0f / rate;
        std::string failed;
        for (f32 x = 45.0f; x < 59.0f; x += 0.25f)
        {
            // On the floor at x, standing still (off the ladder, should the
            // last climb have stuck on it).
            ClimbComponent::StopClimb(player);
            spatial->Current.Position = ZVector3(x, kFloorY, 0.0f);
            spatial->Current.Velocity = ZVector3();
            spatial->ResetTransformHistory();
            ASSERT_TRUE(run.StepUntil([&] { return physics->OnGround; }, 60)) << x;
            run.StepFor(0.3f);
            ASSERT_FLOAT_EQ(run.PlayerAt().x, x) << "standing where it was put";

            // Up held: the figure grabs the ladder and climbs to its top.
            ASSERT_TRUE(run.Set("Enter", 1.0f));
            EXPECT_TRUE(run.StepUntil([&] { return ClimbComponent::IsClimbing(player); }, 10))
                << "grabbed from " << x << " at " << rate << " steps a second";
            run.StepFor(3.0f);
            ASSERT_TRUE(run.Set("Enter", 0.0f));
            run.StepFor(0.3f);
            const ZVector3 end = run.PlayerAt();
            if (!(end.y <= kOnPlatformY + 0.05f && physics->OnGround && !ClimbComponent::IsClimbing(player)))
                failed += " " + std::to_string(x) + " (stopped at " + std::to_string(end.x) + ", " +
                          std::to_string(end.y) + ")";
        }
        EXPECT_TRUE(failed.empty()) << "at " << rate << " steps a second, climbs from these x end short of the platform:"
                                    << failed;
    }
}

TEST(MeadowLadderTest, UpHeldFromAnyGrabbingXReachesThePlatform)
{
    RunGameInChild(&ClimbFromEveryGrabbingX);
}
} // namespace
