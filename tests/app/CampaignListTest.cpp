// The campaign list over fixture definitions, the command line's quick
// start, the start-point choice, the strings file name and string
// resolution through the kernel's and the campaign's files.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameStartTestUtil.h"
#include "core/ZDataFileCache.h"
#include "entity/EntityWorld.h"
#include "game/ZConfigVars.h"
#include "game/ZConsole.h"
#include "game/app/OstrelGame.h"
#include "game/app/OstrelGameCampaign.h"
#include "ui/ZLocMgr.h"

namespace
{
// Each test gets its own game: SetUp drops whatever core instance is left before asking for the
// singleton, and TearDown undoes the process-wide state a test may have changed, in roughly the
// reverse order, with the base fixture last. Definitions and text files go into the base's folder.
class CampaignListTest : public EntityWorld
{
protected:
    void SetUp() override
    {
        EntityWorld::SetUp();
        ZConfigVars::Clear();
        // The game is a singleton, so without this a test could be handed the one an earlier test
        // in the same process had already changed.
        ZCore::DestroyInstance();
        game = OstrelGame::GetInstance();
        game->DoLogging = false;
    }

    void TearDown() override
    {
        // The runner is set for the whole process, not for one game, so RecordRun would stay
        // installed after the quick-start test if it were not taken out here.
        SetQuickStartRunner(nullptr);
        ZCore::DestroyInstance();
        ZConfigVars::Clear();
        // The string files a test adds belong to this shared manager and would otherwise still
        // resolve keys in a later test.
        ZLocMgr::DestroyInstance();
        EntityWorld::TearDown();
    }

    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the caller goes on to read it.
    void WriteText(const std::string& name, const std::string& text) { std::ofstream(folder + "/" + name) << text; }

    OstrelGame* game = nullptr;
};

std::vector<std::string> Strings(const ZArray<ZString>& list)
{
    std::vector<std::string> out;
    for (const ZString& s : list)
        out.push_back(s.GetText());
    return out;
}

TEST_F(CampaignListTest, ListKeepsCampaignsAndDropsKernels)
{
    // A definition is dropped only when it has a Kernel and no Campaign: "both.odd" stays, and so
    // do the file with neither and the one that cannot be parsed. "notes.txt" holds a Campaign but
    // is left out for its extension.
    Define("campaign.odd", "<D><Campaign ID=\"A\"/></D>");
    Define("kernel.odd", "<D><Kernel ID=\"K\"/></D>");
    Define("both.odd", "<D><Kernel ID=\"K\"/><Campaign ID=\"B\"/></D>");
    Define("neither.odd", "<D><Other/></D>");
    WriteText("unreadable.odd", "not a definition");
    WriteText("notes.txt", "<D><Campaign/></D>");
    ZArray<ZString> list;
    // An entry already in the list must be gone afterwards, which shows that the filter replaces
    // the list instead of adding to it.
    list.Add(ZString("stale"));
    FilterCampaignDefinitions(list);
    std::vector<std::string> names = Strings(list);
    // The order in which a folder's files are found is not part of the check, so both sides are
    // compared in alphabetical order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"both.odd", "campaign.odd", "neither.odd", "unreadable.odd"}));
}

TEST(QuickStartParseTest, WordsAfterEachQuickStart)
{
    struct Start
    {
        std::string campaign, map;
        i32 x, y;
        bool operator==(const Start& o) const { return campaign == o.campaign && map == o.map && x == o.x && y == o.y; }
    };
    // The word matches in any case. A room number that is missing or not a number reads as 0: "-1
    // x" gives (-1, 0), and "B N 4" gives (4, 0). Numbers too large for an i32 stop at its limits;
    // the lowest is written as -2147483647 - 1 because 2147483648 itself does not fit an int.
    struct Case
    {
        const char* line;
        std::vector<Start> starts;
    } cases[] = {
        {"QuickStart Ostrel Ostrel_Start 2 3", {{"Ostrel", "Ostrel_Start", 2, 3}}},
        {"-w quickstart", {{"", "", 0, 0}}},
        {"QUICKSTART A M -1 x QuickStart B N 4", {{"A", "M", -1, 0}, {"B", "N", 4, 0}}},
        // The scan goes on after each "QuickStart", into its own words.
        {"QuickStart QuickStart C", {{"QuickStart", "C", 0, 0}, {"C", "", 0, 0}}},
        {"QuickStart A M 99999999999 -99999999999", {{"A", "M", 2147483647, -2147483647 - 1}}},
        {"Start Quick", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        ZWordList words;
        ZConsole::Tokenize(c.line, words);
        const ZArray<QuickStartArgs> parsed = ParseQuickStarts(words);
        // The word list is tokenized anew before the results are read, so the parsed arguments
        // must hold up without the words they came from.
        ZConsole::Tokenize("", words);
        std::vector<Start> got;
        for (const QuickStartArgs& a : parsed)
            got.push_back({a.campaign.GetText(), a.map.GetText(), a.roomX, a.roomY});
        EXPECT_TRUE(got == c.starts);
    }
}

// RecordRun is passed as a plain function and can carry no state of its own, so its record is a
// global, which the test clears before each game.
std::vector<std::string> gRuns;

// Writes one run as "Ostrel/Ostrel_Start/2,3 quick". The last word is "quick" only if the game's
// flag is set and the fade is already at 1 when the runner is called, so the text also checks that
// order.
void RecordRun(OstrelGame* game, const QuickStartArgs& args)
{
    gRuns.push_back(std::string(args.campaign.GetText()) + "/" + args.map.GetText() + "/" +
                    std::to_string(args.roomX) + "," + std::to_string(args.roomY) +
                    (game->IsQuickStart() && game->ScreenFadeOut == 1.0f ? " quick" : " slow"));
}

// The command line's quick start sets the game's flag for the run; the
// QuickStart setting stays as the player has it, so no write of the
// settings stores it.
TEST_F(CampaignListTest, QuickStartSkipsTheTitleThenStartsEachInOrder)
{
    SetQuickStartRunner(&RecordRun);
    for (const bool setting : {false, true})
    {
        SCOPED_TRACE(setting ? "the setting on" : "the setting off");
        // A new game for each setting, so that the request left by the round before cannot make
        // IsQuickStart true.
        ZCore::DestroyInstance();
        game = OstrelGame::GetInstance();
        gRuns.clear();
        game->QuickStart = setting;
        game->ScreenFadeOut = 0.0f;
        // Pass 0 only prepares: it sets the flag and the full fade but starts nothing. The starts
        // themselves belong to pass 1.
        game->RunCommandLine("-x QuickStart Ostrel Ostrel_Start 2 3 QuickStart Trial", 0);
        EXPECT_TRUE(game->IsQuickStart());
        EXPECT_EQ(game->QuickStart, setting);
        EXPECT_EQ(game->ScreenFadeOut, 1.0f);
        EXPECT_TRUE(gRuns.empty());
        // Flag and fade are put back between the passes, so "quick" in the record can only come
        // from pass 1 setting them again before it calls the runner.
        game->QuickStartRequested = false;
        game->ScreenFadeOut = 0.0f;
        game->RunCommandLine("-x QuickStart Ostrel Ostrel_Start 2 3 QuickStart Trial", 1);
        EXPECT_EQ(gRuns, (std::vector<std::string>{"Ostrel/Ostrel_Start/2,3 quick", "Trial//0,0 quick"}));
        EXPECT_EQ(game->QuickStart, setting);
    }

    // Without the word nothing changes.
    ZCore::DestroyInstance();
    game = OstrelGame::GetInstance();
    gRuns.clear();
    // "Quick" and "Start" as two words are no quick start. RecordRun is still installed here, so a
    // start made by mistake would show in gRuns.
    for (i32 pass : {0, 1})
        game->RunCommandLine("-w Quick Start", pass);
    EXPECT_FALSE(game->IsQuickStart());
    EXPECT_TRUE(gRuns.empty());
}

// The real game started with a quick start on its command line plays at
// once; a write of the settings during the run (a "set" typed at the
// console writes them) stores the QuickStart setting as the player's
// hand-written file has it.
TEST(QuickStartCommandLineTest, AWriteDuringTheRunKeepsThePlayersSetting)
{
    const struct
    {
        const char* what;
        const char* settings;
        // The leading line break makes this match a whole line that is not the file's first. The
        // two inputs that name QuickStart have it on their first line, so an untouched file fails
        // the check; the write also turns "no" into false and "on" into true.
        const char* written;
    } cases[] = {
        {"not named, no line break at the end", "; the laptop\r\nDoLogging: true\r\n[Video]\r\nFullscreen: false",
         "\r\nQuickStart: false\r\n"},
        {"off, beside a typo", "QuickStart: no\r\nDoLogging: true\r\n[Video]\r\nFullscreen: false\r\nVSync: flase\r\n",
         "\r\nQuickStart: false\r\n"},
        {"on", "QuickStart: on\r\nDoLogging: true\r\n[Video]\r\nFullscreen: false\r\n", "\r\nQuickStart: true\r\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RunGameInChild([&c] {
            ScopedHome home;
            // Set on the singleton before StartGameInHome, so that the quick start is already
            // there when the game starts.
            OstrelGame::GetInstance()->CommandLine = "QuickStart Ostrel.odd Ostrel_Start 1 0";
            OstrelGame* game = StartGameInHome(home, c.settings);
            // Ends as soon as a player exists or the message pump reports the end; the limit of
            // 600 passes makes a quick start that never plays fail the assertion below instead of
            // hanging.
            for (int pass = 0; pass < 600 && !game->GetPlayer() && game->PumpMessages(); ++pass)
                game->RunLoopPass();
            ASSERT_NE(game->GetPlayer(), nullptr) << "the quick start plays at once";
            EXPECT_TRUE(game->IsQuickStart());
            const std::string config = home.ProductFolder("Palovex") + "/Config/Config.ini";
            ZWordList words;
            ZConsole::Tokenize("set Audio MasterVolume 0.5", words);
            game->ExecuteCommand(words);
            ZConsole::Tokenize("", words);
            const std::string written = ReadFileBytes(config);
            // Shows that the file really was written during the run; the QuickStart line would
            // prove nothing about a write without it.
            EXPECT_NE(written.find("\r\n[Audio]\r\nMasterVolume: 0.500000\r\n"), std::string::npos) << "written";
            EXPECT_NE(written.find(c.written), std::string::npos) << written.substr(0, 200);
        });
    }
}

TEST(StartPointTest, HighestPriorityThenNearestRoom)
{
    struct Case
    {
        const char* name;
        // Each point is a priority followed by a room offset in x and y. Priority decides first,
        // so {5, 9, 9} beats {0, 0, 0}; at equal priority {0, 0, 1} is nearer than {0, 2, -2}. A
        // full tie keeps the lowest index, and an empty list gives -1.
        std::vector<StartPointRank> points;
        i32 chosen;
    } cases[] = {
        {"none", {}, -1},
        {"nearer room of equal priority", {{0, 2, -2}, {0, 0, 1}}, 1},
        {"priority before distance", {{0, 0, 0}, {5, 9, 9}}, 1},
        {"first of equals", {{1, 1, 0}, {1, 0, -1}, {1, -1, 0}}, 0},
        {"negative priorities", {{-3, 0, 0}, {-1, 4, 4}}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZArray<StartPointRank> points;
        for (const StartPointRank& p : c.points)
            points.Add(p);
        EXPECT_EQ(ChooseStartPoint(points), c.chosen);
    }
}

TEST_F(CampaignListTest, StringsFileNameAndResolutionKernelFirst)
{
    game->KernelPrefix = ZString("Core_");
    game->CampaignPrefix = ZString("Ostrel_");
    ZHashedString stringsFile;
    game->GetStringsFileName(stringsFile);
    // The name is built from the campaign's prefix, even with a kernel prefix set.
    EXPECT_EQ(stringsFile, ZHashedString("Ostrel_Strings"));

    // "Both" has a different text in each file, so the answer tells which file was asked first.
    WriteText("Core_Strings.txt", "[Sign]\nBoth: from the kernel\nKernelOnly: kernel text\n");
    WriteText("Ostrel_Strings.txt", "[Sign]\nBoth: from the campaign\nCampaignOnly: campaign text\n");
    ZLocMgr* loc = ZLocMgr::GetInstance();
    loc->AddStringFile("Core_Strings.txt");
    loc->AddStringFile("Ostrel_Strings.txt");
    loc->SetDefaultPath(false);
    struct Case
    {
        const char* key;
        const char* text;
    } cases[] = {
        {"Both", "from the kernel"},
        {"KernelOnly", "kernel text"},
        {"CampaignOnly", "campaign text"},
        {"Missing", "[Unable to resolve string Strings.Sign.Missing.]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        // The caller names the file without a prefix. "CampaignOnly" is not in Core_Strings, so
        // the lookup goes on to Ostrel_Strings; "Missing" is in neither and gives the bracketed
        // text with the unprefixed name.
        EXPECT_STREQ(game->ResolveString(ZHashedString("Strings"), ZHashedString("Sign"), ZHashedString(c.key)).GetText(),
                     c.text);
    }
    // The placeholder mode's masking is the manager's; a missing text is
    // never the manager's not-found text.
    EXPECT_STREQ(game->ResolveString(ZHashedString("Other"), ZHashedString("Sign"), ZHashedString("Both")).GetText(),
                 "[Unable to resolve string Other.Sign.Both.]");
}

} // namespace
