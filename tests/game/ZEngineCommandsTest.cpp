/*
 * Runs command lines against a game whose engine variables and commands are registered, and checks
 * the lines printed, the variables changed and the files written. Run takes a line through the
 * console and returns what was printed after its echo, so an empty list is how a quiet success
 * looks. The commands act on the shared game, its managers and the files in the user's folder, so
 * the steps inside a test build on each other and their order matters. Completion, the startup
 * command line, the history file and the banner are called directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ZINIFile.h"
#include "game/GameTestUtil.h"
#include <filesystem>

#include "core/ZFileUtil.h"
#include "platform/ZDesktop.h"
#include "platform/ZWindow.h"

namespace
{
class EngineCommandsTest : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        RegisterEngineVars();
        game->RegisterConsoleCommands();
        configPath = UserConfigFile("Config.ini");
    }

    // Runs the line and answers the lines it printed after its echo.
    std::vector<std::string> Run(const char* line)
    {
        // Emptying the rows first makes the first non-blank row the echo. Rows above it are
        // skipped, while blank rows below it count as output. The echo and the output must fit
        // into the console's rows together, or the echo scrolls away. If the console stays blank,
        // the answer is an empty list too.
        game->Console.ClearLines();
        game->RunConsoleLine(line);
        std::vector<std::string> printed;
        bool echoed = false;
        for (i32 i = 0; i < ZConsole::kLineCount; ++i)
        {
            const std::string text = game->Console.GetLine(i).GetText();
            if (echoed)
                printed.push_back(text);
            else if (!text.empty())
            {
                EXPECT_EQ(text, std::string("> ") + line);
                echoed = true;
            }
        }
        return printed;
    }

    // The settings file that the commands save to; tests read it back or delete it to see whether
    // a command wrote it.
    std::string configPath;
};

// A list of several lines needs parentheses around it inside EXPECT_EQ, because the preprocessor
// splits macro arguments at commas within braces.
typedef std::vector<std::string> Lines;
} // namespace

TEST_F(EngineCommandsTest, SetChangesTheVariableAndSavesTheFile)
{
    EXPECT_EQ(Run("set Video VSync false"), Lines{});
    EXPECT_FALSE(game->VSync);
    // The line breaks on both sides make this match a whole line of the file and not part of a
    // longer one.
    EXPECT_NE(ReadFileBytes(configPath).find("\r\nVSync: false\r\n"), std::string::npos);

    // The command's name is matched without regard to case, and "on" counts as true.
    EXPECT_EQ(Run("SET DevMode on"), Lines{});
    EXPECT_TRUE(game->DevMode);

    // Without a section the variable is looked for at the top level.
    EXPECT_EQ(Run("set VSync true"), Lines{"variable \"VSync\" not found"});
    // Still false from the first command: a failed lookup must not touch the variable of that name
    // in another section.
    EXPECT_FALSE(game->VSync);
    EXPECT_EQ(Run("set Video Nothing 1"), Lines{"variable \"[Video].Nothing\" not found"});
    EXPECT_EQ(Run("set"), Lines{"\"set\" command requires optional section name and variable name and value"});
    // One word could only be a name without a value, so it gets the same usage message as none.
    EXPECT_EQ(Run("set VSync"), Lines{"\"set\" command requires optional section name and variable name and value"});

    // A value holding blanks is one quoted word.
    EXPECT_EQ(Run("set Video BackgroundColor \"0.5, 0.25, 1, 1\""), Lines{});
    // The second component shows that the commas and blanks inside the quotes reached the variable
    // as one value.
    EXPECT_EQ(game->BackgroundColor[1], 0.25f);
}

// Typed text that is no value of the setting's type gives the default (the
// game stays audible) and one log line naming the setting, as from the file.
TEST_F(EngineCommandsTest, TypedTextThatIsNoValueGivesTheDefaultAndOneLogLine)
{
    game->CreateSoundGroups();
    // The checks below count log lines, so logging has to be on.
    game->DoLogging = true;
    const struct
    {
        const char* line;
        const char* section;
        const char* name;
        f32 value;
        // Null for a valid value, which must log nothing about the setting.
        const char* logged;
    } cases[] = {
        {"set Audio MusicVolume loud", "Audio", "MusicVolume", 0.3f,
         "The setting Audio.MusicVolume \"loud\" is not a number; its default 0.3 is used."},
        {"set Audio MasterVolume .", "Audio", "MasterVolume", 0.7f,
         "The setting Audio.MasterVolume \".\" is not a number; its default 0.7 is used."},
        {"set FOV abc", nullptr, "FOV", 75.0f, "The setting FOV \"abc\" is not a number; its default 75 is used."},
        {"set Video PixelSize 1,5", "Video", "PixelSize", 1.0f,
         "The setting Video.PixelSize \"1,5\" is not a number; its default 1 is used."},
        {"set Audio MusicVolume 0.25", "Audio", "MusicVolume", 0.25f, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        // Both volumes start each round at 0.1, which is neither a default nor a value expected
        // below, so finding 0.3 or 0.7 afterwards proves that the default was really applied.
        Run("set Audio MusicVolume 0.1");
        Run("set Audio MasterVolume 0.1");
        // The log keeps growing from round to round, so the test compares counts before and after
        // instead of looking for the text alone.
        const size_t before = c.logged ? CountInLog(c.logged) : 0;
        // The shared beginning of these messages also catches an extra line about some other
        // setting.
        const size_t settings = CountInLog("The setting ");
        EXPECT_EQ(Run(c.line), Lines{});
        const ZConfigVar* var = ZConfigVars::FindOrAddVar(c.section ? ZHashedString(c.section) : ZHashedString(),
                                                          ZHashedString(c.name));
        EXPECT_EQ(var->GetCurrent().GetFloat(), c.value);
        EXPECT_EQ(CountInLog("The setting "), settings + (c.logged ? 1 : 0));
        if (c.logged)
        {
            EXPECT_EQ(CountInLog(c.logged), before + 1);
        }
    }
    // What the audio manager plays at.
    EXPECT_FLOAT_EQ(ZAudioMgr::GetInstance()->masterVolume, 0.1f);
    // The last round left MasterVolume at 0.1 and MusicVolume at 0.25. The mistyped word must move
    // only the first, to its default 0.7, and the change must reach the manager without a restart.
    Run("set Audio MasterVolume loud");
    EXPECT_FLOAT_EQ(ZAudioMgr::GetInstance()->masterVolume, 0.7f);
    EXPECT_FLOAT_EQ(ZAudioMgr::GetInstance()->musicVolume, 0.25f);

    // Logging keeps its value: its default (on) is not what a mistyped word
    // means.
    for (const char* word : {"maybe", "flase"})
    {
        SCOPED_TRACE(word);
        const std::string line =
            std::string("The setting DoLogging \"") + word + "\" is not true or false; it stays true.";
        const size_t before = CountInLog(line);
        EXPECT_EQ(Run((std::string("set DoLogging ") + word).c_str()), Lines{});
        EXPECT_TRUE(game->DoLogging);
        EXPECT_EQ(CountInLog(line), before + 1);
    }
    game->DoLogging = false;
}

TEST_F(EngineCommandsTest, LockCursorConfinesTheCursorAndTurnedOffFreesItAtOnce)
{
    // An active window without the keyboard focus (as off-screen windows
    // are): only the setting confines the cursor there.
    ZWindowDesc desc;
    desc.Width = 64;
    desc.Height = 48;
    ZWindow* window = ZWindow::Create(&desc);
    ASSERT_NE(window->GetHandle(), nullptr);
    // The game needs to know the window before the setting changes, since the command is given no
    // window of its own.
    game->Window = window;
    game->WindowActive = true;
    EXPECT_FALSE(ZDesktop::IsCursorConfined(window->GetHandle()));

    EXPECT_EQ(Run("set Input LockCursor true"), Lines{});
    EXPECT_TRUE(ZDesktop::IsCursorConfined(window->GetHandle()));
    EXPECT_EQ(Run("set Input LockCursor false"), Lines{});
    EXPECT_FALSE(ZDesktop::IsCursorConfined(window->GetHandle()));

    // Detached before the delete so that the game does not keep a pointer to a destroyed window.
    game->Window = nullptr;
    delete window;
}

TEST_F(EngineCommandsTest, ResetAndDefaultReturnVariablesToTheirDefaults)
{
    Run("set Audio MasterVolume 0.1");
    Run("set Audio Mute 1");
    EXPECT_EQ(Run("reset Audio MasterVolume"), Lines{});
    EXPECT_FLOAT_EQ(game->MasterVolume, 0.7f);
    Run("set Audio MasterVolume 0.1");
    // The word "def" in place of a value asks for the default, with the same result as reset.
    EXPECT_EQ(Run("set Audio MasterVolume def"), Lines{});
    EXPECT_FLOAT_EQ(game->MasterVolume, 0.7f);
    // MasterVolume is back at its default by now, so Mute is the changed variable that shows the
    // whole section was reset.
    EXPECT_EQ(Run("unsetall Audio"), Lines{});
    EXPECT_FALSE(game->Mute);

    Run("set ShowFPS true");
    EXPECT_EQ(Run("unset ShowFPS"), Lines{});
    EXPECT_FALSE(game->ShowFPS);
    EXPECT_EQ(Run("reset Video Missing"), Lines{"variable \"[Video].Missing\" not found"});
    EXPECT_EQ(Run("resetall"), Lines{"\"resetall\" command requires section name"});

    // The usage message, and the file is still written.
    std::remove(configPath.c_str());
    // The file was just removed, so finding it afterwards shows that even a command without a name
    // ends by saving.
    EXPECT_EQ(Run("unset"), Lines{"\"unset\" command requires variable name"});
    EXPECT_TRUE(ZFileUtil::FileExists(configPath.c_str()));
}

TEST_F(EngineCommandsTest, ShowAndListingLines)
{
    EXPECT_EQ(Run("show Video VSync"), Lines{"Video.VSync: true"});
    Run("set Video VSync false");
    // A changed value is marked with a star and followed by its default. The name is printed as
    // registered, "VSync", although it was typed in lower case.
    EXPECT_EQ(Run("show Video vsync"), Lines{"Video.VSync: false* (default: true)"});
    EXPECT_EQ(Run("show"), Lines{"\"show\" command requires variable name"});

    EXPECT_EQ(Run("listconfig Accessibility"), (Lines{"Variables in config section [Accessibility] are:",
                                                     "    ColorBlindType: 0", "    ColorBlindCorrection: 0.000000",
                                                     "    ColorBlindSimulation: 0.000000"}));
    // Logging is kept off by the tests (as a first run does).
    EXPECT_EQ(Run("listconfigdeltas"), (Lines{"Config deltas are:", "NULL.DoLogging: false* (default: true)",
                                              "Video.VSync: false* (default: true)"}));
    // NULL stands for the top level, whose variables have no section name.
    EXPECT_EQ(Run("listconfigsections"), (Lines{"Config sections are:", "    NULL", "    Video", "    Audio",
                                                "    Input", "    Accessibility", "    Web"}));
    const Lines top = Run("listconfig");
    // The header and 18 variables, together with the echo, take 20 of the console's 24 rows, so
    // nothing has scrolled out before Run collects them.
    ASSERT_EQ(top.size(), 19u); // the header and every top-level variable
    EXPECT_EQ(top[0], "Variables in config section [NULL] are:");
    EXPECT_EQ(top[1], "    Language: ");
}

TEST_F(EngineCommandsTest, ShowingAnUnknownNameLeavesARecordThatSetThenAccepts)
{
    EXPECT_EQ(Run("show Ghost"), Lines{"variable \"Ghost\" not found"});
    // The lookup left an empty record: set now reports nothing and stores
    // nothing, and the file gets no line for it.
    EXPECT_EQ(Run("set Ghost 5"), Lines{});
    EXPECT_EQ(ReadFileBytes(configPath).find("Ghost"), std::string::npos);
    // The empty record is listed last as the bare indentation, with neither name nor value.
    EXPECT_EQ(Run("listconfig").back(), "    ");
}

TEST_F(EngineCommandsTest, UnknownCommandIsReportedAndTheHistoryIsSaved)
{
    EXPECT_EQ(Run("frobnicate now"), Lines{"command \"frobnicate\" unrecognized"});
    // The history is written even though the command was not recognised.
    EXPECT_TRUE(ZFileUtil::FileExists(UserConfigFile("ConsoleMemory.txt").c_str()));
    // A line of blanks holds no word, so there is no command to report as unknown.
    EXPECT_EQ(Run("   "), Lines{});
}

TEST_F(EngineCommandsTest, CompletionHidesDeveloperCommandsUnlessDevMode)
{
    // The last argument marks the command as one for developers; its handler does nothing because
    // only the listing is tested.
    game->RegisterConsoleCommand(ZHashedString("devonly"), [](ZWordList&) {}, ZString("secret"), true);
    ZArray<ZHashedStringPair> completions;
    // The answer is 5, the length of "devon", even though DevMode is off and the list stays empty.
    EXPECT_EQ(game->GetCommandCompletions("devon", completions), 5);
    EXPECT_EQ(completions.Count(), 0u);
    Run("set DevMode true");
    game->GetCommandCompletions("devon", completions);
    ASSERT_EQ(completions.Count(), 1u);
    EXPECT_STREQ(completions[0].b.GetString(), "secret");

    // The blank ends the word, so only the exact name matches and longer names such as "setres"
    // drop out. A count of 1 also shows that the list is refilled, since "devonly" was in it
    // before.
    game->GetCommandCompletions("set ", completions);
    ASSERT_EQ(completions.Count(), 1u);
    EXPECT_STREQ(completions[0].a.GetString(), "set");
    EXPECT_STREQ(completions[0].b.GetString(), "[section] variable value");
}

TEST_F(EngineCommandsTest, LanguageCommandSetsTheVariableWithoutItsCallback)
{
    ZLocMgr* loc = ZLocMgr::GetInstance();
    Run("language xxx");
    EXPECT_TRUE(loc->placeholder);
    // The variable holds the hash of the name, not its text.
    EXPECT_EQ(game->Language, ZHashedString("xxx").GetValue());
    Run("setlanguage Italiano");
    // A language that is found has to switch the placeholder off again, which the unknown "xxx"
    // had turned on.
    EXPECT_FALSE(loc->placeholder);
    EXPECT_STREQ(loc->localizedPath.GetText(), "Italiano");
    // A name that climbs out of its folder is not taken over as a path: the path of the previous
    // language is replaced by an empty one.
    Run("language ../outside");
    EXPECT_STREQ(loc->localizedPath.GetText(), "");
    // Without an argument the command stores an empty name instead of keeping the previous
    // language.
    Run("language");
    EXPECT_EQ(game->Language, ZHashedString("").GetValue());
}

TEST_F(EngineCommandsTest, CommandLineRunsModesOnlyInTheFirstPass)
{
    // The font generator writes its files below the user's folder.
    char folder[ZFileUtil::kMaxPath], resolved[ZFileUtil::kMaxPath];
    ASSERT_TRUE(game->GetUserFolderPath(nullptr, folder, sizeof(folder), game->GetProductName(), true));
    // Resolved first, so that the folder checked below is the real one on disk.
    ASSERT_TRUE(ZFileUtil::ResolvePath(folder, resolved, sizeof(resolved)));
    const std::filesystem::path output = std::filesystem::path(resolved) / "Font Output";
    // The later pass has to be tried first: once pass 0 has run, the folder exists and its absence
    // would prove nothing.
    game->RunCommandLine("fontgen", 1);
    EXPECT_FALSE(std::filesystem::exists(output));
    // The mode is found behind another argument, inside quotes and in capitals.
    game->RunCommandLine("-x \"FONTGEN\"", 0);
    // The generated files can only be expected where this font is installed.
    if (ZFileUtil::FileExists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
    {
        EXPECT_TRUE(
            std::filesystem::exists(output / "DejaVu Sans 8 (13) (256 x 256)" / "DejaVu Sans 8 (13) (256 x 256).uv"));
    }

    // A console command on the command line runs nothing.
    game->RunCommandLine("set Video VSync false", 0);
    EXPECT_TRUE(game->VSync);
    game->RunCommandLine(nullptr, 0);
    game->RunCommandLine("", 0);

    // No word of a long command line is lost.
    std::string line;
    // The quotes keep each argument of three words together, giving 300 arguments ahead of the one
    // that matters.
    for (int i = 0; i < 300; ++i)
        line += "\"argument number " + std::to_string(i) + "\" ";
    // Placed last, the mode is reached only if none of the words before it were dropped.
    line += "TestLoc";
    EXPECT_FALSE(ZLocMgr::GetInstance()->placeholder);
    game->RunCommandLine(line.c_str(), 0);
    EXPECT_TRUE(ZLocMgr::GetInstance()->placeholder);
}

TEST_F(EngineCommandsTest, HistoryLoadsByKeyAndSavesWithoutGaps)
{
    const std::string path = UserConfigFile("ConsoleMemory.txt");
    // The keys leave gaps and are out of order, with 07 at the end, so entries must be placed by
    // their number and not by their position in the file. Number 24 lies just past the last slot,
    // 23.
    ASSERT_TRUE(WriteFileBytes(path, "MemoryLine00: show Video VSync\r\n"
                                     "MemoryLine05: set DevMode true\r\n"
                                     "MemoryLine23: listconfig\r\n"
                                     "MemoryLine24: ignored\r\n"
                                     "MemoryLine07: " +
                                         std::string(70, 'a') + "\r\n"));
    game->Console.LoadHistory(path.c_str());
    EXPECT_STREQ(game->Console.GetHistoryEntry(0), "show Video VSync");
    EXPECT_STREQ(game->Console.GetHistoryEntry(5), "set DevMode true");
    EXPECT_STREQ(game->Console.GetHistoryEntry(23), "listconfig");
    // The 70 characters are cut to the 64 that a console line can hold.
    EXPECT_EQ(std::string(game->Console.GetHistoryEntry(7)), std::string(64, 'a'));
    // A slot without a key in the file stays empty.
    EXPECT_STREQ(game->Console.GetHistoryEntry(1), "");

    // Saving closes the gaps: slots 0, 5, 7 and 23 are written as keys 00 to 03 in that order, so
    // the long line now comes before "listconfig".
    ASSERT_TRUE(game->Console.SaveHistory(path.c_str()));
    ZINIFile saved;
    saved.LoadINIFile(path.c_str(), true);
    const std::string expected[] = {"show Video VSync", "set DevMode true", std::string(64, 'a'), "listconfig"};
    for (int i = 0; i < 4; ++i)
    {
        ZString value;
        char key[16];
        std::snprintf(key, sizeof(key), "MemoryLine%02d", i);
        ASSERT_TRUE(saved.GetValue(ZHashedString(), ZHashedString(key), value)) << key;
        EXPECT_EQ(value.GetText(), expected[i]);
    }
    // With four entries the last key is 03; a key 04 would mean that an empty slot was written or
    // an old line survived.
    EXPECT_FALSE(saved.HasValue(ZHashedString(), ZHashedString("MemoryLine04")));

    // A missing file changes nothing.
    game->Console.LoadHistory(UserConfigFile("Missing.txt").c_str());
    // The history already loaded is kept, not cleared, when there is no file to read.
    EXPECT_STREQ(game->Console.GetHistoryEntry(0), "show Video VSync");
}

TEST_F(EngineCommandsTest, BannerOverwritesTheLastFourLines)
{
    // More lines than the console has rows, so every row holds filler before the banner is
    // written.
    for (int i = 0; i < 30; ++i)
        game->Console.AddLine("filler");
    game->Console.WriteBanner();
    // The row just above the banner, which has to keep its text.
    EXPECT_EQ(Newest(4), "filler");
    EXPECT_EQ(Newest(3), "ZOLT Base Game 1.00.0000");
    EXPECT_EQ(Newest(2), "ZOLT Game Engine 1.08.0000");
    EXPECT_EQ(Newest(1), std::string(game->GetNoticeLine()) + " " + game->GetAuthorName());
    // The closing row is one blank and not an empty string.
    EXPECT_EQ(Newest(0), " ");
}
