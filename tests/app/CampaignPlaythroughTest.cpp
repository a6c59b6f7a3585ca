// The demo campaign played as a player meets it: the real game started
// headless in an empty home, the intro, the title's press-start page, the
// main page, New Game (and the campaign menu, since more than one campaign
// is installed), all through the menus' keys; then the meadow's entry room
// with the player in it, its picture read back and compared with the room's
// tiles, and the log watched for missing content and errors all the way.
//
// The whole adventure is chained here, after New Game, from the area press
// lists under tests/app/presses, each beginning where the one before ends
// (the player at the area's arrival point) and ending through the area's
// exit:
//   meadow.presses                 the meadow's entry room -> the overworld
//   overworld_to_village.presses   "OverworldArrival" -> the village
//   village.presses                the village, the keeper's bombs
//   village_out.presses            the keeper -> "VillageGate"
//   overworld_to_cave.presses      "VillageGate" -> the cave
//   cave.presses                   the cave -> the Ember, the ending and the credits
// with the milestone checks of each area's own test after each list
// (run.PlayFile, run.StepToEnd, run.MapName / InRoom / OpenDialog /
// DataValue, run.ExpectRoomPicture).
//
// A New Game's player is as the campaign's set-up script makes it: the
// knives its HUD shows are those the script sets, on a fresh first run and
// after the pause menu's return to the title; so is the player of a
// journey begun by the command line's quick start, into a side-view room or
// onto the hills (whose figure carries nothing: the knives show in the
// first side-view room it walks into).
//
// Continue: the title offers it only while the game holds a player, and
// brings back the map and room where the game stood (the title clears the
// world), with the player where it was and what it carried; the
// pause menu's way back to the title resets the game (the player goes), so
// the title it opens offers none, and New Game begins afresh.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "GameRun.h"
#include "ShownText.h"
#include "components/ZHealthComponent.h"
#include "game/world/WorldServices.h"
#include "physics/TileTypes.h"
#include "physics/ZSpatialComponent.h"
#include "ui/ZEngineMenus.h"

namespace
{
// Whether the top menu's entries are those named, in order.
bool EntriesAre(const std::vector<const char*>& names)
{
    ZMenu* menu = GameRun::TopMenu();
    if (!menu || menu->elements.Count() != names.size())
        return false;
    for (u32 i = 0; i < names.size(); ++i)
        if (menu->elements[i]->GetName() != ZHashedString(names[i]))
            return false;
    return true;
}

// The process's peak resident memory so far in kB (the kernel's high-water
// mark), 0 when it cannot be read.
long PeakMemoryKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + std::strlen("VmHWM:"));
    return 0;
}

void ReportPeakMemory(const char* when)
{
    std::printf("Peak memory of the game process %s: %.1f MB\n", when, PeakMemoryKb() / 1024.0);
    std::fflush(stdout);
}

// The knives the campaign's set-up script gives the player ("set Self Ammo"
// in the campaign file's "InitPlayer"); -1 when it sets none.
int SetUpKnives()
{
    const std::string text = game_run::ReadText(game_run::ContentFolder() + "Ostrel.odd.xml");
    const std::regex set(R"re(<InitPlayer>(?:(?!</InitPlayer>)[\s\S])*"set Self Ammo (\d+)")re");
    std::smatch found;
    return std::regex_search(text, found, set) ? std::stoi(found[1]) : -1;
}

// The knives the HUD shows in the frame of the next step (the HUD is
// queued anew each step).
int KnivesShown(GameRun& run)
{
    run.Step(true);
    return shown_text::ShownKnives(run.ReadFrame());
}

void CheckNewGameFromTheTitle()
{
    ScopedHome home;
    GameRun run(home, GameRun::kFromTitle);
    ASSERT_TRUE(run.AtTitle()) << "the title does not come up after the intro";
    OstrelTitleMenu* title = GameRun::TopMenuAs<OstrelTitleMenu>();
    EXPECT_TRUE(title->pressStartShown);
    EXPECT_EQ(run.Player(), nullptr);

    // Past the press-start page: no game yet, so no Continue.
    ASSERT_TRUE(run.PressMenu("Accept"));
    ASSERT_EQ(GameRun::TopMenuAs<OstrelTitleMenu>(), title);
    EXPECT_FALSE(title->pressStartShown);
    EXPECT_TRUE(EntriesAre({"NewGame", "Options", "Exit"})) << "no game yet: no Continue";
    EXPECT_EQ(GameRun::SelectedEntry(), "NewGame") << "the main page opens on New Game";

    ASSERT_TRUE(run.NewGameFromTitle("Ostrel.odd"));
    EXPECT_EQ(run.MapName(), "Ostrel_Start");
    EXPECT_TRUE(run.InRoom(0, 0));
    EXPECT_FALSE(run.game->IsPaused());
    EXPECT_FALSE(GameRun::SaveWritten()) << "New Game deletes the save";
    run.StepFor(0.5f);
    run.ExpectRoomPicture("the meadow's entry room after New Game");
    ASSERT_GE(SetUpKnives(), 0);
    EXPECT_EQ(KnivesShown(run), SetUpKnives()) << "the knives the campaign's set-up gives";

    // The player stands and takes the game's keys: a jump on the spot
    // rises and comes down where it began.
    const ZVector3 start = run.PlayerAt();
    ASSERT_TRUE(run.Play("group Gameplay\npress Jump 0.2\n"));
    EXPECT_TRUE(run.StepUntil([&] { return run.PlayerAt().y < start.y - 4.0f; }, 60)) << "the player does not jump";
    run.StepFor(1.5f);
    EXPECT_NEAR(run.PlayerAt().x, start.x, 0.5f);
    EXPECT_NEAR(run.PlayerAt().y, start.y, 0.5f) << "the player does not land where it stood";
    EXPECT_TRUE(run.InRoom(0, 0));

    ReportPeakMemory("from the title into the meadow");
}

void CheckTitleAgainAndContinue()
{
    ScopedHome home;
    GameRun run(home, GameRun::kFromTitle);
    ASSERT_TRUE(run.AtTitle());
    ASSERT_TRUE(run.NewGameFromTitle());
    PlayerBase* player = run.Player();

    // What the player carries: coins and bombs.
    ZDataComponent* data = player->GetComponent<ZDataComponent>();
    ASSERT_NE(data, nullptr);
    for (const auto& [name, value] : {std::pair{"Coins", 7}, std::pair{"Bombs", 2}})
    {
        ZDatum datum;
        ASSERT_TRUE(data->GetDatum(ZHashedString(name), datum)) << name;
        datum.intValue = value;
        ASSERT_TRUE(data->SetDatum(ZHashedString(name), datum)) << name;
    }
    // A few steps into the room, so that where it stood tells.
    ASSERT_TRUE(run.Play("group Gameplay\nhold MoveRight 0.5\n"));
    run.StepToEnd();
    run.StepFor(0.5f);
    const ZVector3 stood = run.PlayerAt();
    EXPECT_GT(stood.x, 40.0f);

    // Continue, offered while the game holds the player: the title over the
    // running game (as the game's factory makes it for a return that keeps
    // the game), Continue, and the game goes on with the same player and
    // what it carried, in the campaign's map.
    GameRun::Menus()->OpenMenu(run.game->CreateTitleMenu(true));
    ASSERT_TRUE(run.StepUntil([] { return GameRun::MenusSettled() && GameRun::TopMenu(); }, 600));
    ASSERT_NE(GameRun::TopMenuAs<OstrelTitleMenu>(), nullptr);
    EXPECT_TRUE(EntriesAre({"Continue", "NewGame", "Options", "Exit"}))
        << "with a game in progress the title offers Continue first";
    ASSERT_TRUE(run.AcceptMenuEntry("Continue"));
    ASSERT_TRUE(run.StepUntil([&] { return !GameRun::TopMenu() && run.InCampaign(); }, 600));
    run.StepFor(0.5f);
    EXPECT_EQ(run.Player(), player) << "Continue keeps the player";
    EXPECT_EQ(run.DataValue("Coins"), 7);
    EXPECT_EQ(run.DataValue("Bombs"), 2);
    EXPECT_EQ(run.MapName(), "Ostrel_Start");
    EXPECT_TRUE(run.InRoom(0, 0));
    EXPECT_NEAR(run.PlayerAt().x, stood.x, 0.5f) << "Continue comes back to where the player stood";
    EXPECT_NEAR(run.PlayerAt().y, stood.y, 0.5f);
    EXPECT_NE(GameRun::FindByGuid(0x12), nullptr) << "the room's characters come back with it";
    EXPECT_FALSE(run.game->IsPaused());
    run.ExpectRoomPicture("after Continue");

    // The pause menu's way back: Pause, "Title", yes. The game is reset:
    // the player goes and the title, on its main page, offers no Continue.
    ASSERT_TRUE(run.PressMenu("Pause", "General"));
    EXPECT_TRUE(run.game->IsPaused());
    EXPECT_EQ(GameRun::SelectedEntry(), "Resume");
    ASSERT_TRUE(run.AcceptMenuEntry("Title"));
    // The question says what is lost: the game in progress, not "progress
    // since the last save", for the player makes no save.
    const ZConfirmationMenu* question = GameRun::TopMenuAs<ZConfirmationMenu>();
    ASSERT_NE(question, nullptr);
    ASSERT_NE(question->message, nullptr);
    std::string asked = question->message->text.GetText() ? question->message->text.GetText() : "";
    for (char& c : asked)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(asked.find("journey"), std::string::npos) << asked;
    EXPECT_EQ(asked.find("save"), std::string::npos) << asked;
    EXPECT_FALSE(GameRun::SaveWritten()) << "no save was made to go back to";
    ASSERT_TRUE(run.SelectMenuIndex(0));  // the confirmation's "Yes"
    ASSERT_TRUE(run.PressMenu("Accept"));
    ASSERT_TRUE(run.StepUntil([] { return GameRun::TopMenuAs<OstrelTitleMenu>() && GameRun::MenusSettled(); }, 600));
    EXPECT_FALSE(GameRun::TopMenuAs<OstrelTitleMenu>()->pressStartShown);
    EXPECT_EQ(run.Player(), nullptr) << "the pause menu's return to the title resets the game";
    EXPECT_TRUE(EntriesAre({"NewGame", "Options", "Exit"}));

    // New Game from there begins afresh: the entry room, nothing carried.
    ASSERT_TRUE(run.NewGameFromTitle());
    EXPECT_TRUE(run.InRoom(0, 0));
    EXPECT_EQ(run.DataValue("Coins"), 0);
    run.ExpectRoomPicture("New Game after the pause menu's return");
    EXPECT_EQ(KnivesShown(run), SetUpKnives()) << "the knives the campaign's set-up gives";
    ReportPeakMemory("over New Game, Continue and a second New Game");
}

// The whole adventure as a new player meets it: from the title through New
// Game, the meadow, the hills, the village and its keeper, the hills again,
// the cave and the Ember to the credits, one area press list after the
// other; each area's own test checks its stretch in detail, this one the way
// through and what the player carries from one area to the next. The lists
// go only where the world shows the way: the first sign, the sign at
// the hole it points down, the cracked block at the foot of the pillar (the
// bridge to it let fall on the way), the door behind it, the path over the
// hills to the village, Marrow, the path to the cave mouth, the cave.
void CheckTheWholeAdventure()
{
    ScopedHome home;
    GameRun run(home, GameRun::kFromTitle);
    ASSERT_TRUE(run.AtTitle());
    ASSERT_TRUE(run.NewGameFromTitle("Ostrel.odd"));
    ASSERT_TRUE(run.InRoom(0, 0));
    EXPECT_EQ(run.DataValue("Coins"), 0);
    EXPECT_EQ(run.DataValue("Bombs"), 0) << "no bombs before the keeper's satchel";
    run.StepFor(0.5f);
    run.ExpectRoomPicture("the meadow");

    // The meadow: the sign read, coins and the heart taken, the walker on
    // the way beaten for its loot (a coin or a heart), the sign read
    // at the hole, down the hole, the cracked block broken, out through the
    // shelf door.
    ASSERT_TRUE(run.PlayFile("app/presses/meadow.presses"));
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog() == "MeadowSign"; }, 4 * 60));
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog().empty(); }, 8 * 60)) << "the sign's dialog closes";
    ASSERT_NE(GameRun::FindByGuid(0x24), nullptr);
    ASSERT_TRUE(run.StepUntil([&] { return GameRun::FindByGuid(0x24) == nullptr; }, 20 * 60)) << "the walker beaten";
    const i32 walkerCoins = GameRun::FindEntity("Coin.zdd") ? 1 : 0;
    EXPECT_TRUE(walkerCoins == 1 || GameRun::FindEntity("Heart.zdd")) << "its loot";
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog() == "HoleSign"; }, 10 * 60)) << "the sign at the hole";
    ASSERT_TRUE(run.StepUntil([&] { return run.InRoom(1, 1); }, 30 * 60));
    run.ExpectRoomPicture("the meadow's lower room");
    const auto tile = [&](i32 x, i32 y) { return run.game->Map.GetCollisionType(1, 1, x, y); };
    ASSERT_TRUE(run.StepUntil([&] { return tile(10, 20) != PM_OTT_Soft; }, 10 * 60)) << "the cracked block broken";
    const i32 meadowCoins = run.DataValue("Coins");
    EXPECT_EQ(meadowCoins, 3 + walkerCoins) << "the meadow's three coins and the walker's loot";
    ZHealthComponent* health = run.Player()->GetComponent<ZHealthComponent>();
    EXPECT_EQ(health->health, health->maxHealth) << "unhurt through the meadow";
    ASSERT_TRUE(run.StepUntil([&] { return run.MapName() == "Ostrel_Overworld"; }, 20 * 60));
    run.StepToEnd();
    run.StepFor(1.0f);
    run.ExpectRoomPicture("the hills", "Ostrel_Tiles.sheet.xml", 0x183018u);

    // The hills to the village; the lamp lit, the keeper's satchel.
    ASSERT_TRUE(run.PlayFile("app/presses/overworld_to_village.presses"));
    ASSERT_TRUE(run.StepUntil([&] { return run.MapName() == "Ostrel_Village"; }, 10 * 60));
    run.StepToEnd();
    run.StepFor(0.5f);
    run.ExpectRoomPicture("the village", "Ostrel_Tiles.sheet.xml", 0x201830u);
    EXPECT_EQ(run.DataValue("Coins"), meadowCoins) << "the meadow's coins, carried over the hills";
    ASSERT_TRUE(run.PlayFile("app/presses/village.presses"));
    ZEntity* lamp = GameRun::FindByGuid(0x305);
    ASSERT_NE(lamp, nullptr);
    ASSERT_TRUE(run.StepUntil([&] { return GameRun::DataValue(lamp, "Lit") == 1; }, 10 * 60)) << "the lamp lit";
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog() == "Marrow"; }, 10 * 60));
    ASSERT_TRUE(run.StepUntil([&] { return run.DataValue("Bombs") == 3; }, 15 * 60)) << "the keeper's satchel";
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog().empty(); }, 10 * 60)) << "the keeper's dialog closes";
    EXPECT_EQ(run.DataValue("Coins"), meadowCoins);
    ASSERT_TRUE(run.PlayFile("app/presses/village_out.presses"));
    ASSERT_TRUE(run.StepUntil([&] { return run.MapName() == "Ostrel_Overworld"; }, 15 * 60));
    run.StepToEnd();
    run.StepFor(0.5f);

    // The hills to the cave, with the bombs; the cave's list begins once
    // the door's wipe is gone (a walking key first pressed in it is held).
    ASSERT_TRUE(run.PlayFile("app/presses/overworld_to_cave.presses"));
    ASSERT_TRUE(run.StepUntil([&] { return run.MapName() == "Ostrel_Cave" && !IsRoomTransitionActive(); }, 10 * 60));
    run.StepToEnd();
    run.StepFor(0.1f);
    EXPECT_EQ(run.DataValue("Bombs"), 3) << "the satchel's bombs, carried over the hills";
    EXPECT_EQ(run.DataValue("Coins"), meadowCoins);
    run.ExpectRoomPicture("the cave");

    // The cave: blobs beaten for their coins, the wall bombed, the Ember
    // and the credits.
    ASSERT_TRUE(run.PlayFile("app/presses/cave.presses"));
    ASSERT_TRUE(run.StepUntil([&] { return run.InRoom(1, 0); }, 30 * 60));
    EXPECT_EQ(run.DataValue("Coins"), meadowCoins + 2) << "the blobs' coins";
    ASSERT_TRUE(run.StepUntil([&] { return run.InRoom(2, 0); }, 20 * 60));
    EXPECT_EQ(run.DataValue("Bombs"), 2) << "one bomb for the wall";
    run.ExpectRoomPicture("the Ember's room");
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog() == "Ember"; }, 5 * 60));
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog() != "Ember"; }, 10 * 60));
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog() == "Credits"; }, 6 * 60));
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog().empty(); }, 12 * 60)) << "the credits close";
    run.StepToEnd();
    EXPECT_TRUE(run.InRoom(4, 0));
    run.ExpectRoomPicture("the end");
    std::printf("The adventure took %.1f s of game time.\n", run.game->TimeSinceStart);
    ReportPeakMemory("over the whole adventure");
}

struct QuickStartOnTheLine
{
    const char* what;
    const char* line;  // the command line
    const char* walk;  // the press list into a side-view room, if needed
};

void CheckKnivesAfterAQuickStart(const QuickStartOnTheLine& c)
{
    ScopedHome home;
    OstrelGame::GetInstance()->CommandLine = c.line;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    if (c.walk)
    {
        ASSERT_EQ(DynamicCast<Player>(run.Player()), nullptr) << "the quick start did not set the figure on the hills";
        ASSERT_TRUE(run.Play(c.walk));
        ASSERT_TRUE(run.StepUntil([&] { return DynamicCast<Player>(run.Player()) != nullptr; }, 5 * 60));
        run.StepToEnd();
    }
    run.StepFor(1.0f);
    ASSERT_NE(DynamicCast<Player>(run.Player()), nullptr);
    ASSERT_GE(SetUpKnives(), 0);
    EXPECT_EQ(KnivesShown(run), SetUpKnives()) << "the knives the campaign's set-up gives";
}

TEST(CampaignPlaythroughTest, AQuickStartGivesTheKnivesOfTheCampaignsSetUp)
{
    const QuickStartOnTheLine cases[] = {
        {"into the cave", "QuickStart Ostrel.odd Ostrel_Cave 0 0", nullptr},
        {"onto the hills, then through the gap to the meadow", "QuickStart Ostrel.odd Ostrel_Overworld 0 0",
         "group Overworld\n0.5 hold MoveWest 0.6\n"},
    };
    for (const QuickStartOnTheLine& c : cases)
    {
        SCOPED_TRACE(c.what);
        RunGameInChild([c] { CheckKnivesAfterAQuickStart(c); });
    }
}

TEST(CampaignPlaythroughTest, TheWholeAdventureFromTheTitleToTheCredits)
{
    RunGameInChild(&CheckTheWholeAdventure);
}

TEST(CampaignPlaythroughTest, FromTheTitleThroughNewGameIntoTheMeadow)
{
    RunGameInChild(&CheckNewGameFromTheTitle);
}

TEST(CampaignPlaythroughTest, ContinueKeepsThePlayerAndThePauseMenusReturnResets)
{
    RunGameInChild(&CheckTitleAgainAndContinue);
}
} // namespace
