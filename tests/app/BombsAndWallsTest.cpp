// No choice a player makes with the bombs and the hard walls loses the
// journey, played by the game's own presses, each replay to the credits
// room with THE END on its wall:
// - all three bombs thrown away in the village, then Marrow again, who
//   fills the satchel (after he has sent the player on, not greeted it
//   back, when it had gone nowhere);
// - the cave's wall opened, the cave left and entered again: the walk
//   through it, without a bomb, passes the wall;
// - the wall opened, a death in the cave, and the walk back from the
//   meadow's entry over the hills: the wall is still open.
// The lists are the areas' own (tests/app/presses) where they fit; the
// cave's own list, less its bomb, where the cave is as it was the first
// time. And a save's opened tiles open only the walls the sword or a bomb
// breaks; what else it names is dropped from the save.
#include <functional>
#include <string>
#include <utility>

#include "GameRun.h"
#include "game/world/OpenedTiles.h"
#include "game/world/WorldServices.h"
#include "physics/TileTypes.h"

namespace
{
// A tile of the cave's wall of hard blocks, in room (1, 0).
constexpr i32 kWallX = 24;
constexpr i32 kWallY = 20;
// The walker on the meadow's way to the hole, whom the meadow's list beats.
constexpr u32 kMeadowWalker = 0x24;

// The page shown, its line breaks read as spaces.
std::string ShownPage(const GameRun& run)
{
    ZDialogConsumerComponent* consumer = run.Player()->GetComponent<ZDialogConsumerComponent>();
    std::string page = consumer && consumer->page.GetText() ? consumer->page.GetText() : "";
    for (char& c : page)
        c = c == '\n' ? ' ' : c;
    return page;
}

bool WallOpen(GameRun& run)
{
    return run.MapName() == "Ostrel_Cave" && run.game->Map.GetCollisionType(1, 0, kWallX, kWallY) != PM_OTT_Hard;
}

// Waits for the map and the end of its door's wipe (a walking key first
// pressed while the wipe shows is held until let go), the end of the lists
// played and a moment more, as the areas' own tests wait before their
// lists.
bool ArriveIn(GameRun& run, const char* map, f32 moment = 0.5f)
{
    if (!run.StepUntil([&] { return run.MapName() == map && !IsRoomTransitionActive(); }, 60 * 60))
        return false;
    run.StepToEnd();
    run.StepFor(moment);
    return true;
}

// A list from "CaveEntry" with no bomb in it, played to the credits room:
// it passes the wall only when the wall is open.
bool ToTheEndWithoutABomb(GameRun& run, const std::string& text)
{
    const i32 bombs = run.DataValue("Bombs");
    EXPECT_EQ(text.find("Bomb"), std::string::npos);
    if (!run.Play(text))
        return false;
    const bool passed = run.StepUntil([&] { return run.InRoom(2, 0); }, 30 * 60);
    EXPECT_TRUE(passed) << "the way to the Ember is shut";
    EXPECT_EQ(run.DataValue("Bombs"), bombs) << "no bomb thrown";
    const bool end = passed && run.StepUntil([&] { return run.InRoom(4, 0); }, 20 * 60);
    EXPECT_TRUE(end) << "THE END is not reached";
    return end;
}

// The cave from its mouth with the village's three bombs.
bool IntoTheCave(GameRun& run)
{
    return run.StartAt("Ostrel_Cave", 0, 0) &&
           run.Player()->GetComponent<ZDataComponent>()->SetDatum(ZHashedString("Bombs"), ZDatum::MakeInt(3));
}

// Over the hills to the village, the satchel, and Marrow again at once: he
// sends the player on. All three bombs thrown in the street, and Marrow
// fills the satchel again with a line of his own; out over the hills to the
// cave, where a bomb opens the wall to the Ember.
void CheckBombsThrownAwayAndMarrowAgain()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.StartAt("Ostrel_Overworld", 0, 0));
    ASSERT_TRUE(run.PlayFile("app/presses/overworld_to_village.presses"));
    ASSERT_TRUE(ArriveIn(run, "Ostrel_Village"));
    ASSERT_TRUE(run.PlayFile("app/presses/village.presses"));
    ASSERT_TRUE(run.StepUntil([&] { return run.DataValue("Bombs") == 3; }, 40 * 60)) << "the satchel";
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog().empty(); }, 10 * 60));
    run.StepToEnd();

    // Straight back to him: nothing has happened since, and he says so.
    ASSERT_TRUE(run.Play("0.3 press Interact\ngroup Menus\n2.5 press Accept 0.1\n"));
    ASSERT_TRUE(run.StepUntil([&] { return ShownPage(run).find("won't come to you") != std::string::npos; }, 3 * 60))
        << ShownPage(run);
    EXPECT_EQ(ShownPage(run).find("Back already"), std::string::npos) << ShownPage(run);
    run.StepToEnd();
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog().empty(); }, 60));

    // The three bombs thrown away in the street.
    ASSERT_TRUE(run.Play("0.3 press Bomb\n1.3 press Bomb\n2.3 press Bomb\n"));
    run.StepToEnd();
    ASSERT_EQ(run.DataValue("Bombs"), 0);
    run.StepFor(2.0f);

    // Marrow again: the satchel full again, and his line says so.
    ASSERT_TRUE(run.Play("0.3 press Interact\ngroup Menus\n3.5 press Accept 0.1\n4.5 press Accept 0.1\n"));
    ASSERT_TRUE(run.StepUntil([&] { return ShownPage(run).find("fills it again: 3 bombs") != std::string::npos; }, 4 * 60))
        << ShownPage(run);
    EXPECT_EQ(run.DataValue("Bombs"), 3);
    run.StepToEnd();
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog().empty(); }, 60));

    ASSERT_TRUE(run.PlayFile("app/presses/village_out.presses"));
    ASSERT_TRUE(ArriveIn(run, "Ostrel_Overworld"));
    ASSERT_TRUE(run.PlayFile("app/presses/overworld_to_cave.presses"));
    ASSERT_TRUE(ArriveIn(run, "Ostrel_Cave", 0.1f));
    ASSERT_TRUE(run.PlayFile("app/presses/cave.presses"));
    EXPECT_TRUE(run.StepUntil([&] { return run.InRoom(4, 0); }, 60 * 60)) << "THE END is not reached";
    EXPECT_EQ(run.DataValue("Bombs"), 2);
}

// The wall opened by the cave's list; back out to the hills, one step into
// the mouth again, and the cave's walk without a bomb passes the wall.
void CheckTheCaveLeftAndEnteredAgain()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(IntoTheCave(run));
    ASSERT_TRUE(run.PlayFile("app/presses/cave.presses"));
    ASSERT_TRUE(run.StepUntil([&] { return run.InRoom(1, 0) && WallOpen(run); }, 30 * 60));
    run.StopLists();
    ASSERT_TRUE(run.PlayFile("app/presses/cave_back_out.presses"));
    ASSERT_TRUE(ArriveIn(run, "Ostrel_Overworld"));
    ASSERT_TRUE(run.Play("group Overworld\n0.5 hold MoveEast 0.2\n"));
    ASSERT_TRUE(ArriveIn(run, "Ostrel_Cave", 0.1f));
    EXPECT_TRUE(WallOpen(run)) << "the wall is whole again";
    ASSERT_TRUE(ToTheEndWithoutABomb(
        run, game_run::ReadText(std::string(PALOVEX_SOURCE_DIR) + "/tests/app/presses/cave_again.presses")));
}

// Straight into room (1, 0) (the blobs of room (0, 0) are met only on the
// way back), the wall opened as the cave's list opens it; back left into
// the blobs until the figure falls. The game-over confirmed, the journey
// begins again at the meadow's entry: the meadow's list to the hills, along
// the path to the cave mouth, and the cave's walk without a bomb passes the
// wall.
void CheckADeathInTheCaveAndTheWalkBack()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(IntoTheCave(run));
    ASSERT_TRUE(run.EnterRoom(1, 0));
    run.PutPlayer(ZVector3(4.0f, 176.0f, 0.0f));
    ASSERT_TRUE(run.Play("hold MoveRight 3.3\n3.4 hold JumpDown 0.6\n3.6 press Bomb 0.1\n4.1 hold MoveLeft 0.6\n"));
    ASSERT_TRUE(run.StepUntil([&] { return WallOpen(run); }, 10 * 60));
    run.StopLists();
    ASSERT_TRUE(run.Play("hold MoveLeft 5\n5 hold MoveRight 8\n"));
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog() == "GameOver"; }, 15 * 60)) << "the blobs kill no one";
    EXPECT_TRUE(run.InRoom(0, 0));
    run.StopLists();

    // Confirmed, the journey begins again at the meadow's entry; its list
    // begins half a second after the room is made (its walker is there
    // again), as after New Game.
    ASSERT_TRUE(run.Play("group Menus\n1 press Accept 0.1\n"));
    ASSERT_TRUE(run.StepUntil([&] { return GameRun::FindByGuid(kMeadowWalker) != nullptr; }, 5 * 60));
    EXPECT_EQ(run.MapName(), "Ostrel_Start");
    EXPECT_TRUE(run.InRoom(0, 0));
    run.StepToEnd();
    run.StepFor(0.5f);
    ASSERT_TRUE(run.PlayFile("app/presses/meadow.presses"));
    ASSERT_TRUE(ArriveIn(run, "Ostrel_Overworld"));
    ASSERT_TRUE(run.Play("group Overworld\n0.50 hold MoveEast 3.0\n3.70 hold MoveSouth 2.2\n6.10 hold MoveEast 0.2\n"));
    ASSERT_TRUE(ArriveIn(run, "Ostrel_Cave", 0.1f));
    EXPECT_TRUE(WallOpen(run)) << "the wall is whole again";
    // As the first time, the blobs and the pop block untouched: the cave's
    // own list, less its bomb (the crouch in front of the wall stays).
    std::string cave = game_run::ReadText(std::string(PALOVEX_SOURCE_DIR) + "/tests/app/presses/cave.presses");
    const size_t bomb = cave.find("press Bomb");
    ASSERT_NE(bomb, std::string::npos);
    const size_t line = cave.rfind('\n', bomb) + 1;
    cave.erase(line, cave.find('\n', bomb) + 1 - line);
    ASSERT_TRUE(ToTheEndWithoutABomb(run, cave));
}

// A save whose opened tiles name, in the meadow's room (1, 1), the cracked
// block the sword breaks, a hard block a bomb breaks and a tile of plain
// rock (as a save made before the map changed may): entering the map
// opens the two blocks and keeps the rock, with one log line; "forcesave"
// writes the save without the rock, so that, read back with "forceload",
// the map opens the same and the line does not come again.
void CheckSavedTilesOpenOnlyWhatBreaks()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ZSaveData* save = ZSaveData::GetInstance();
    for (const auto& [x, y] : {std::pair{10, 20}, std::pair{4, 18}, std::pair{0, 10}})
        OpenedTiles::Record(run.game->Map, 1, 1, x, y);
    const EZNode saved = save->GetEntityState(OpenedTiles::kGUID);
    const char* const dropped = "a tile that neither the sword nor a bomb breaks";
    const auto expectTiles = [&](const char* when) {
        SCOPED_TRACE(when);
        const RoomMap& map = run.game->Map;
        EXPECT_EQ(map.GetCollisionType(1, 1, 10, 20), PM_OTT_None) << "the cracked block";
        EXPECT_EQ(map.GetCollisionType(1, 1, 4, 18), PM_OTT_None) << "the hard block";
        EXPECT_EQ(map.GetCollisionType(1, 1, 0, 10), PM_OTT_Solid) << "the rock";
    };
    const auto command = [&](const char* text) {
        ZWordList words;
        ZConsole::Tokenize(text, words);
        run.game->ExecuteCommand(words);
    };
    // From the village, the meadow read again and its room (1, 1) entered,
    // as a way back to it does.
    const auto enterFromTheVillage = [&](const std::function<void()>& before) {
        if (!run.StartAt("Ostrel_Village", 0, 0))
            return false;
        before();
        run.game->LoadMap(ZString("Ostrel_Start"));
        return run.EnterRoom(1, 1);
    };

    int lines = game_run::LogLinesWith(dropped);
    ASSERT_TRUE(enterFromTheVillage([&] { save->FindOrAddEntityState(OpenedTiles::kGUID) = saved; }));
    expectTiles("entered");
    EXPECT_EQ(game_run::LogLinesWith(dropped), lines + 1);
    command("forcesave");

    lines = game_run::LogLinesWith(dropped);
    ASSERT_TRUE(enterFromTheVillage([&] { command("forceload"); }));
    expectTiles("entered again with the save read back");
    EXPECT_EQ(game_run::LogLinesWith(dropped), lines) << "the dropped tile came back with the save";
}

TEST(BombsAndWallsTest, ASavedOpenedTileOpensOnlyWhatTheSwordOrABombBreaks)
{
    RunGameInChild(&CheckSavedTilesOpenOnlyWhatBreaks);
}

TEST(BombsAndWallsTest, AllThreeBombsThrownAwayAndMarrowFillsTheSatchelAgain)
{
    RunGameInChild(&CheckBombsThrownAwayAndMarrowAgain);
}

TEST(BombsAndWallsTest, TheCaveLeftAndEnteredAgainKeepsItsWallOpen)
{
    RunGameInChild(&CheckTheCaveLeftAndEnteredAgain);
}

TEST(BombsAndWallsTest, ADeathInTheCaveKeepsItsWallOpenForTheWalkBack)
{
    RunGameInChild(&CheckADeathInTheCaveAndTheWalkBack);
}
} // namespace
