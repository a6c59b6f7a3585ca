// The Meadow played through by its press list (tests/app/presses/
// meadow.presses), from New Game's start point in room (0, 0) to the door on
// the shelf of room (1, 1) that leads to the overworld: the sign read and
// closed, the heart and the coins picked up over the pool and on the ledge,
// a crouch, the pit jumped, the scroll into room
// (1, 0), the walker there jumped and beaten with the sword and its loot
// picked up, the second sign read at the hole's edge, the drop into room
// (1, 1), the crumbling bridge fallen under the figure, the jump up out of
// the trench onto the shelf and the cracked block broken by the sword, the
// door. The picture is checked at the milestones
// and the log is watched all the way.
#include <cmath>
#include <string>

#include "GameRun.h"
#include "components/ZHealthComponent.h"
#include "entity/ZScriptLogic.h"
#include "game/world/PlayerComponents.h"
#include "physics/TileTypes.h"
#include "physics/ZPhysicsComponent.h"
#include "physics/ZSpatialComponent.h"

namespace
{
constexpr const char* kSign = "Ostrel_EntInst_00000012.zdd";
constexpr const char* kHeart = "Ostrel_EntInst_00000013.zdd";
constexpr const char* kWalkers[] = {"Ostrel_EntInst_00000022.zdd", "Ostrel_EntInst_00000024.zdd"};

void CheckMeadow()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_NE(run.Player(), nullptr);
    const auto at = [&] { return run.PlayerAt(); };
    EXPECT_EQ(run.MapName(), "Ostrel_Start");
    EXPECT_TRUE(run.InRoom(0, 0));
    EXPECT_EQ(run.DataValue("Coins"), 0);
    ZEntity* sign = GameRun::FindEntity(kSign);
    ASSERT_NE(sign, nullptr);
    ASSERT_NE(GameRun::FindEntity(kHeart), nullptr);
    // The walkers of room (1, 0) are made with the area, 256 pixels on.
    f32 walkerStart[2];
    for (int i = 0; i < 2; ++i)
    {
        ZEntity* walker = GameRun::FindEntity(kWalkers[i]);
        ASSERT_NE(walker, nullptr) << kWalkers[i];
        walkerStart[i] = GameRun::PositionOf(walker).x;
        EXPECT_GT(walkerStart[i], 256.0f) << kWalkers[i];
    }
    run.ExpectRoomPicture("the start");
    // The list begins half a second after the room is made, as after the
    // title's New Game: the walkers' pacing counts from the room.
    run.StepFor(0.5f);

    ASSERT_TRUE(run.PlayFile("app/presses/meadow.presses"));

    // The sign, faced and read with "Interact": its three pages, then shut.
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog() == "MeadowSign"; }, 90));
    EXPECT_EQ(GameRun::DataValue(sign, "Reads"), 1);
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog().empty(); }, 60 * 8));
    run.ExpectRoomPicture("the sign read");
    EXPECT_TRUE(run.InRoom(0, 0));
    // Meanwhile the walkers' behaviour has walked them.
    for (int i = 0; i < 2; ++i)
        EXPECT_GT(std::fabs(GameRun::PositionOf(GameRun::FindEntity(kWalkers[i])).x - walkerStart[i]), 8.0f) << kWalkers[i];

    // Up the ladder to the heart on the platform.
    ASSERT_TRUE(run.StepUntil([&] { return GameRun::FindEntity(kHeart) == nullptr; }, 60 * 5));
    EXPECT_LT(at().y, 100.0f) << "taken on the platform";
    ZHealthComponent* health = run.Player()->GetComponent<ZHealthComponent>();
    EXPECT_EQ(health->health, health->maxHealth);

    // Over the pool for a coin, up onto the one-way ledge for another,
    // crouched and down through it, over the pit.
    ASSERT_TRUE(run.StepUntil([&] { return run.DataValue("Coins") == 1; }, 60 * 5));
    EXPECT_GT(at().x, 96.0f) << "over the pool";
    EXPECT_LT(at().x, 136.0f) << "over the pool";
    ASSERT_TRUE(run.StepUntil([&] { return run.DataValue("Coins") == 2; }, 60 * 3));
    EXPECT_LT(at().y, 136.0f) << "on the ledge";
    ASSERT_TRUE(run.StepUntil(
        [&] { return run.Player()->GetComponent<CrouchComponent>()->Crouching; }, 60 * 2));
    ASSERT_TRUE(run.StepUntil([&] { return at().x > 216.0f && at().y < 180.0f; }, 60 * 3)) << "over the pit";

    // Into room (1, 0): the area scrolls, the room stays.
    ASSERT_TRUE(run.StepUntil([&] { return at().x > 300.0f; }, 60 * 4));
    EXPECT_TRUE(run.InRoom(0, 0));
    run.ExpectRoomPicture("scrolled into (1, 0)");

    // The walker on the way: jumped over, three strikes of the sword from
    // its right beat it; it drops its loot (a coin or a heart), which the
    // figure walks over and takes. The figure is not touched.
    ASSERT_TRUE(run.StepUntil([&] { return GameRun::FindEntity(kWalkers[1]) == nullptr; }, 60 * 4)) << "beaten";
    ASSERT_NE(GameRun::FindEntity(kWalkers[0]), nullptr) << "the other walker paces on";
    ZEntity* loot = GameRun::FindEntity("Coin.zdd");
    const i32 lootCoins = loot ? 1 : 0;
    if (!loot)
        loot = GameRun::FindEntity("Heart.zdd");
    ASSERT_NE(loot, nullptr) << "its loot";
    EXPECT_LT(GameRun::PositionOf(loot).x, 336.0f) << "dropped clear of the ledge above";
    const ZHandle lootHandle = ZHandle::FromObject(loot);
    ASSERT_TRUE(run.StepUntil([&] { return ResolveHandle(lootHandle) == nullptr; }, 60 * 4)) << "picked up";
    EXPECT_EQ(run.DataValue("Coins"), 2 + lootCoins);
    EXPECT_EQ(health->health, health->maxHealth) << "never touched";
    ASSERT_TRUE(run.StepUntil([&] { return run.DataValue("Coins") == 3 + lootCoins; }, 60 * 2)) << "the room's coin";

    // The second sign, at the hole's edge, read to its end: it points down.
    ZEntity* holeSign = GameRun::FindByGuid(0x25);
    ASSERT_NE(holeSign, nullptr);
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog() == "HoleSign"; }, 60 * 3));
    EXPECT_EQ(GameRun::DataValue(holeSign, "Reads"), 1);
    EXPECT_GT(GameRun::PositionOf(holeSign).x, 300.0f) << "in room (1, 0)";
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog().empty(); }, 60 * 6));

    // Down the hole into room (1, 1).
    ASSERT_TRUE(run.StepUntil([&] { return run.InRoom(1, 1); }, 60 * 3));
    EXPECT_EQ(run.MapName(), "Ostrel_Start");
    run.ExpectRoomPicture("room (1, 1)");

    // Up onto the crumbling bridge, which falls away under the figure into
    // the trench; from the trench's bottom a jump reaches the shelf in
    // front of the cracked block, which the sword opens.
    const auto tile = [&](i32 x, i32 y) { return run.game->Map.GetCollisionType(1, 1, x, y); };
    EXPECT_EQ(tile(10, 20), PM_OTT_Soft);
    EXPECT_EQ(tile(16, 22), PM_OTT_Crumbling);
    ASSERT_TRUE(run.StepUntil([&] { return tile(16, 22) != PM_OTT_Crumbling; }, 60 * 3)) << "the bridge falls";
    ASSERT_TRUE(run.StepUntil([&] { return at().y > 184.0f && run.Player()->GetComponent<ZPhysicsComponent>()->OnGround; },
                              60 * 2))
        << "down in the trench";
    EXPECT_EQ(tile(10, 20), PM_OTT_Soft);
    ASSERT_TRUE(run.StepUntil([&] { return at().x < 112.0f && at().y < 170.0f; }, 60 * 3)) << "up on the shelf";
    EXPECT_EQ(tile(10, 20), PM_OTT_Soft) << "reached with the bridge gone";
    ASSERT_TRUE(run.StepUntil([&] { return tile(10, 20) != PM_OTT_Soft; }, 60 * 2)) << "the cracked block broken";
    EXPECT_EQ(tile(10, 18), PM_OTT_Solid) << "the pillar above it stays";
    ASSERT_TRUE(run.StepUntil([&] { return at().x < 80.0f; }, 60 * 2)) << "under the pillar";
    EXPECT_EQ(run.DataValue("Coins"), 3 + lootCoins) << "every pickup of the way counted";

    // Through the door on the shelf to the overworld's arrival point.
    ASSERT_TRUE(run.StepUntil([&] { return run.MapName() == "Ostrel_Overworld"; }, 60 * 4));
    run.StepToEnd();
    run.StepFor(1.0f);
    const ZVector3 arrival = at();
    EXPECT_NEAR(arrival.x, 24.0f, 0.5f);
    EXPECT_NEAR(arrival.y, 104.0f, 0.5f);
    run.ExpectRoomPicture("the overworld");
}

TEST(MeadowPlaythroughTest, FromNewGamesStartThroughTheShelfDoor)
{
    RunGameInChild(&CheckMeadow);
}

// A quick start into room (1, 0) puts the figure at the best start point
// of the room's area, the entry room's (it outranks room (1, 0)'s own), and
// so enters room (0, 0), where the figure stands in the room the game shows,
// not on the walkers' floor: it stands there unhurt while they pace a whole
// round of walking, looking and turning, and longer.
TEST(MeadowPlaythroughTest, AQuickStartIntoTheWalkersRoomBeginsUnhurt)
{
    RunGameInChild([] {
        ScopedHome home;
        GameRun run(home);
        ASSERT_TRUE(run.Started());
        run.QuickStart("Ostrel_Start", 1, 0);
        ASSERT_TRUE(run.InRoom(0, 0)) << "the start point's room is entered";
        for (const char* walker : kWalkers)
            ASSERT_NE(GameRun::FindEntity(walker), nullptr) << walker;
        ZEntity* start = GameRun::FindByGuid(0x10);
        ASSERT_NE(start, nullptr) << "the entry room's start point";
        EXPECT_NEAR(run.PlayerAt().x, GameRun::PositionOf(start).x, 0.5f);
        EXPECT_GE(run.PlayerAt().x, 0.0f) << "inside the room the game holds as current";
        ZHealthComponent* health = run.Player()->GetComponent<ZHealthComponent>();
        ASSERT_NE(health, nullptr);
        for (int second = 0; second < 8; ++second)
        {
            run.StepFor(1.0f);
            ASSERT_EQ(health->health, health->maxHealth) << "hit within " << second + 1 << " s of the start";
        }
    });
}
// A save made in the entry room stores the walkers of room (1, 0), live
// beside it, at their own room's places: the campaign started again with
// the save finds them where they were, not a room further on.
TEST(MeadowPlaythroughTest, ASaveKeepsTheNextRoomsWalkersInTheirPlaces)
{
    RunGameInChild([] {
        ScopedHome home;
        GameRun run(home);
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.StartAt("Ostrel_Start", 0, 0));
        run.StepFor(1.0f);
        ZEntity* walker = GameRun::FindByGuid(0x22);
        ASSERT_NE(walker, nullptr);
        const ZVector3 before = GameRun::PositionOf(walker);
        ASSERT_GT(before.x, 256.0f) << "the walker lives in room (1, 0)";
        ZWordList words;
        ZConsole::Tokenize("forcesave", words);
        run.game->ExecuteCommand(words);
        ZConsole::Tokenize("", words);
        ASSERT_TRUE(run.StartAt("Ostrel_Start", 0, 0));
        walker = GameRun::FindByGuid(0x22);
        ASSERT_NE(walker, nullptr);
        EXPECT_NEAR(GameRun::PositionOf(walker).x, before.x, 8.0f);
        EXPECT_NEAR(GameRun::PositionOf(walker).y, before.y, 8.0f);
    });
}
} // namespace
