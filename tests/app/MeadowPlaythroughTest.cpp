// The Meadow played through by its press list (tests/app/presses/
// meadow.presses), from New Game's start point in room (0, 0) to the door on
// the shelf of room (1, 1) that leads to the overworld: the sign read and
// closed, the heart and the coins picked up over the pool and on the ledge,
// a crouch, the pit jumped, the scroll into room
// (1, 0), the walker there jumped and beaten with the sword and its loot
// picked up, the sign at the hole's edge read, the drop into room
// (1, 1), the crumbling bridge fallen under the figure, the jump up out of
// the trench onto the shelf and the cracked block broken by the sword, the
// door. The picture is checked at the milestones
// and the log is watched all the way.
#include <cmath>
#include <string>
#include <vector>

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
    ASSERT_TRUE(run.StepUntil([&] { return at().x > 248.0f && at().y < 180.0f; }, 60 * 3)) << "over the pit";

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

    // The sign at the hole's edge, read to its end: it points down.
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

// The first spike pit is a fair first danger. A new player leaves the pool
// as the sign at its edge teaches: the walk to the right held, the jump key
// tapped again and again to swim up, and tapped on for most of a second
// after the figure stands on dry ground (the time a player takes to see
// that it is out and that spikes lie ahead), then every key let go. At
// every rhythm of tapping the figure lands on the footing between the pool
// and the pit and stops there, short of the spikes, alive.
struct SwimOut
{
    f32 every;  // seconds from one tap to the next
    f32 tap;    // how long each is held
};

void CheckSwimOutStopsShortOfThePit(const std::vector<SwimOut>& rhythms)
{
    // How long a player keeps tapping once the figure has landed.
    constexpr f32 kNoticing = 0.9f;
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    // The pit: the first spikes right of the pool, under the floor's row 23.
    const RoomMap& map = run.game->Map;
    i32 poolRight = -1, pit = -1;
    for (i32 column = 0; column < 32 && pit < 0; ++column)
    {
        if (map.GetCollisionType(0, 0, column, 23) == PM_OTT_Water)
            poolRight = column + 1;
        else if (poolRight >= 0 && map.GetCollisionType(0, 0, column, 24) == PM_OTT_Deadly)
            pit = column;
    }
    ASSERT_GE(poolRight, 0) << "the pool";
    ASSERT_GE(pit, 0) << "the spike pit beyond it";
    const f32 pitLeft = 8.0f * static_cast<f32>(pit);
    for (const SwimOut& rhythm : rhythms)
    {
        SCOPED_TRACE("a tap of " + std::to_string(rhythm.tap) + " s every " + std::to_string(rhythm.every) + " s");
        ASSERT_TRUE(run.StartAt("Ostrel_Start", 0, 0));
        run.StepFor(0.5f);
        // From the sign at the pool's edge (made anew with the room).
        ZEntity* sign = GameRun::FindByGuid(0x16);
        ASSERT_NE(sign, nullptr);
        run.PutPlayer(ZVector3(GameRun::PositionOf(sign).x + 6.0f, 176.0f, 0.0f));
        ASSERT_TRUE(run.StepUntil([&] { return run.Player()->GetComponent<ZPhysicsComponent>()->OnGround; }, 60));
        ZHealthComponent* health = run.Player()->GetComponent<ZHealthComponent>();
        ASSERT_EQ(health->health, health->maxHealth);
        std::string list = "group Gameplay\nhold MoveRight 10\n";
        for (f32 at = 0.3f; at < 10.0f; at += rhythm.every)
            list += std::to_string(at) + " press Jump " + std::to_string(rhythm.tap) + "\n";
        ASSERT_TRUE(run.Play(list));
        // Into the water, out of it onto the floor beyond.
        ASSERT_TRUE(run.StepUntil([&] { return run.PlayerAt().y > 184.0f; }, 2 * 60)) << "into the pool";
        const bool out = run.StepUntil(
            [&] {
                return health->health <= 0 || (run.PlayerAt().x > 8.0f * poolRight && run.PlayerAt().y < 184.0f &&
                                               run.Player()->GetComponent<ZPhysicsComponent>()->OnGround);
            },
            8 * 60);
        ASSERT_TRUE(out) << "the figure never swims out";
        ASSERT_GT(health->health, 0) << "killed on the way out of the pool";
        const f32 landed = run.PlayerAt().x;
        run.StepFor(kNoticing);
        run.StopLists();
        ASSERT_TRUE(run.StepUntil(
            [&] { return health->health <= 0 || run.Player()->GetComponent<ZPhysicsComponent>()->OnGround; }, 2 * 60));
        run.StepFor(0.5f);
        EXPECT_EQ(health->health, health->maxHealth) << "landed at x " << landed << ", the spikes from x " << pitLeft;
        EXPECT_LT(run.PlayerAt().x, pitLeft) << "landed at x " << landed;
        EXPECT_LT(run.PlayerAt().y, 184.0f) << "on the floor";
        EXPECT_NE(run.OpenDialog(), "GameOver");
        if (::testing::Test::HasFailure())
            return;  // a dead figure begins no next try
    }
}

TEST(MeadowPlaythroughTest, SwimmingOutOfThePoolAsTheSignTeachesStopsShortOfTheSpikes)
{
    RunGameInChild([] {
        CheckSwimOutStopsShortOfThePit({{0.15f, 0.05f}, {0.2f, 0.1f}, {0.25f, 0.05f}, {0.3f, 0.15f},
                                        {0.35f, 0.1f}, {0.45f, 0.2f}, {0.5f, 0.3f}});
    });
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
