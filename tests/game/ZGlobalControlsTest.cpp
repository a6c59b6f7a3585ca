// The per-frame global controls (console, pause, screenshot), the pause
// count and the cursor's capture; the screenshot file; opening pages and
// folders; and the lines each engine command prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "GameObjectTestUtil.h"
#include "common/WaitUntil.h"
#include "ui/ZEngineMenus.h"
#include "platform/ZDesktop.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZRenderTarget.h"

namespace
{
// Exercises the parts of the game object that a player or the console sets off. Global controls
// are tested by writing control values and calling UpdateGlobalControls, then reading the console
// state, the queued menus and the pause count. Screenshots and opened links are checked through
// what reaches the disk, and commands through the lines left in the console. The game and the
// control, menu and input singletons are shared by all steps of a test, so table-driven cases
// reset what they depend on first.
class GlobalControlsTest : public GameObjectTest
{
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        ZControlMap* controls = ZControlMap::GetInstance();
        controls->AddGroup(ZHashedString("General"), false, false, true, false);
        controls->AddGroup(ZHashedString("Utility"), false, false, true, false);
        pause = controls->AddControl(ZHashedString("General"), ZHashedString("Pause"), false);
        console = controls->AddControl(ZHashedString("Utility"), ZHashedString("OpenConsole"), false);
    }

    // One update of the global controls with these controls just pressed.
    void Press(bool consoleKey, bool pauseKey)
    {
        // Both values are cleared first, so a value of 1 against a previous 0 reads as a new press
        // and no key carries over from an earlier call.
        for (ZControl* c : {console, pause})
            c->previousValue = c->value = 0.0f;
        if (consoleKey)
            console->value = 1.0f;
        if (pauseKey)
            pause->value = 1.0f;
        game->UpdateGlobalControls();
    }

    ZControl* pause = nullptr;
    ZControl* console = nullptr;
};

// A menu that records the events it receives.
class RecordingMenu : public ZMenu
{
public:
    explicit RecordingMenu(std::vector<i32>* log) : log(log) {}
    // Only the id is kept, in order of arrival, so nothing refers to the event once the call
    // returns.
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override { log->push_back(event->id); }
    std::vector<i32>* log;
};
}  // namespace

TEST_F(GlobalControlsTest, ConsolePauseAndDemoModeMatrix)
{
    const struct
    {
        bool demo, consoleOpen, capture, consoleKey, pauseKey;
        bool consoleAfter;
        u32 pauseMenus;
    } cases[] = {
        {false, false, false, true, false, true, 0},   // OpenConsole opens it
        {false, true, false, true, false, false, 0},   // and closes it
        {false, true, false, false, true, false, 0},   // Pause closes an open console, no pause menu
        {false, false, false, false, true, false, 1},  // Pause opens the pause menu
        {false, false, true, true, false, false, 0},   // binding capture holds OpenConsole back
        {true, false, false, true, false, false, 0},   // demo mode: no console
        {true, true, false, false, true, true, 0},     // demo mode: Pause leaves the console and opens nothing
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.demo << c.consoleOpen << c.capture << c.consoleKey << c.pauseKey);
        // Drops the menu requests of the previous case; the queued count below then belongs to
        // this case alone.
        ZMenuMgr::DestroyInstance();
        // An open console holds one pause request. The count is zeroed before and after closing a
        // leftover console, so each case starts from exactly 0.
        game->PauseCount = 0;
        if (game->Console.IsOpen())
            game->Console.Toggle();
        game->PauseCount = 0;
        // Demo mode is off while the console is opened for the case and is set only afterwards,
        // because the last row needs a console that is already open in demo mode.
        game->DemoMode = false;
        if (c.consoleOpen)
            game->Console.Toggle();
        game->DemoMode = c.demo;
        game->BindingCaptureActive = c.capture;
        Press(c.consoleKey, c.pauseKey);
        EXPECT_EQ(game->Console.IsOpen(), c.consoleAfter);
        ZMenuMgr* menus = ZMenuMgr::GetInstance();
        EXPECT_EQ(menus->GetQueuedOpenCount(), c.pauseMenus);
        if (c.pauseMenus)
        {
            // Guards the index on the next line.
            ASSERT_EQ(menus->requests.Count(), 1u);
            EXPECT_NE(dynamic_cast<ZPauseMenu*>(menus->requests[0].menu), nullptr);
        }
        // Only an open console counts here. The pause menu is merely queued at this point, so the
        // fourth row expects one request and still a count of 0.
        EXPECT_EQ(game->PauseCount, c.consoleAfter ? 1 : 0);
    }

    // The menus read the controls only while a menu pauses the game and the
    // console is closed.
    game->DemoMode = false;
    game->BindingCaptureActive = false;
    for (const bool consoleOpen : {false, true})
    {
        ZMenuMgr::DestroyInstance();
        // Toggle only flips the state, so it is called just when the present state differs from
        // the wanted one.
        if (game->Console.IsOpen() != consoleOpen)
            game->Console.Toggle();
        std::vector<i32> events;
        // Put straight on the stack, the menu is open at once and pauses the game without waiting
        // in the request queue.
        ZMenuMgr::GetInstance()->stack.Add(new RecordingMenu(&events));
        Press(false, false);
        // No key is pressed, yet the open menu receives events 2 and 3 from one update; with the
        // console open it receives none.
        const std::vector<i32> expected = consoleOpen ? std::vector<i32>() : std::vector<i32>{2, 3};
        EXPECT_EQ(events, expected) << consoleOpen;
        // The menu holds a pointer to events, so it must be gone before events leaves scope at the
        // end of this pass.
        ZMenuMgr::DestroyInstance();
    }
    if (game->Console.IsOpen())
        game->Console.Toggle();

    // SuppressPauseOnce holds the pause menu back once.
    ZMenuMgr::DestroyInstance();
    // The next Pause press uses the flag up: no menu is requested, and the flag is false again for
    // later presses.
    game->SuppressPauseOnce = true;
    Press(false, true);
    EXPECT_EQ(ZMenuMgr::GetInstance()->requests.Count(), 0u);
    EXPECT_FALSE(game->SuppressPauseOnce);
}

TEST_F(GlobalControlsTest, PushPauseCountsRequests)
{
    // The count runs 0, 1, 2, 1, 0, 0: a release at zero is ignored, and input is paused exactly
    // while the count is above zero.
    const struct { bool on; i32 count; bool paused; } steps[] = {
        {false, 0, false}, {true, 1, true}, {true, 2, true}, {false, 1, true}, {false, 0, false}, {false, 0, false},
    };
    for (const auto& s : steps)
    {
        game->PushPause(s.on);
        EXPECT_EQ(game->PauseCount, s.count);
        EXPECT_EQ(ZInputHandler::GetInstance()->paused, s.paused);
    }
}

TEST_F(GlobalControlsTest, CursorIsFreeOnlyWhilePausedWithKeyboardAndMouse)
{
    ZControlMap* controls = ZControlMap::GetInstance();
    // The rows run in order on one game. The last one follows two controller rows, so it shows
    // that the cursor is freed again and not only on the first pause.
    const struct { i32 family; bool paused; bool wantsFree; bool free; } cases[] = {
        {kInputFamilyKeyboardMouse, false, false, false},
        {kInputFamilyKeyboardMouse, true, false, true},
        {kInputFamilyXInput, true, false, false},
        {kInputFamilyJoystick, true, false, false},
        {kInputFamilyKeyboardMouse, true, false, true},  // back to the mouse in a menu
    };
    for (const auto& c : cases)
    {
        controls->SetActiveDeviceFamily(c.family);
        ZMenuMgr* menus = ZMenuMgr::GetInstance();
        // An empty stack is the unpaused state; the pause comes from a menu on the stack, not from
        // PushPause.
        menus->Clear();
        if (c.paused)
            menus->stack.Add(new ZMenu());
        game->RefreshCursorCapture();
        EXPECT_EQ(game->CursorFree, c.free) << c.family << c.paused;
    }
    ZMenuMgr::GetInstance()->Clear();
}

namespace
{
class ScreenshotTest : public GameObjectTest
{
protected:
    // Built from the test home rather than asked of the game, so it also checks where the game
    // puts its files.
    std::string ScreenshotFolder() { return home.ProductFolder() + "/Screenshots"; }
};

// Reads four bytes, lowest first: 36 00 00 00 in hex gives 54. The casts to u8 keep bytes of 0x80
// and above from being sign-extended, and the u32 cast keeps the top byte's shift out of the sign
// bit.
u32 ReadU32(const std::string& b, size_t at)
{
    return static_cast<u8>(b[at]) | (static_cast<u8>(b[at + 1]) << 8) | (static_cast<u8>(b[at + 2]) << 16) |
           (static_cast<u32>(static_cast<u8>(b[at + 3])) << 24);
}
}  // namespace

TEST_F(ScreenshotTest, FinalTargetIsWrittenAsTheFirstFree24BitBmp)
{
    // The window is 8 x 4 but the target below is 5 x 3, so the size in the file shows which of
    // the two was written.
    game->WidthWindowed = 8;
    game->HeightWindowed = 4;
    game->InitRenderer();
    ZRenderer* renderer = ZRenderer::GetInstance();
    ASSERT_TRUE(renderer->IsInitialised());
    ZRenderTarget target(5, 3, ZRenderTarget::kFormatA8R8G8B8, false, false);
    target.Create(ZHashedString("__ZOLT_Final_Pass_Texture"), false);
    ASSERT_NE(target.texture, nullptr);

    // Left half red, right part blue, the top row green.
    ZGraphicsDevice* device = renderer->GetDevice();
    device->SetColorTarget(0, target.texture);
    device->SetViewport(ZGfxRect{0, 0, 5, 3});
    device->Clear(true, false, 0xFFFF0000u, 1.0f, 0);
    // Position, then size: columns 3 and 4 over all three rows. The clears overlap, so their order
    // matters; the green one comes last and covers the whole top row.
    const ZGfxRect right{3, 0, 2, 3};
    device->Clear(true, false, 0xFF0000FFu, 1.0f, 0, &right);
    const ZGfxRect top{0, 0, 5, 1};
    device->Clear(true, false, 0xFF00FF00u, 1.0f, 0, &top);
    // Unbinds the target, so the game's own Render does not start out drawing into it.
    device->SetColorTarget(0, nullptr);

    // screen_0000 and screen_0002 exist: the next is screen_0001.
    char folder[ZFileUtil::kMaxPath];
    // Comes before the two writes because they need the folder to exist.
    ASSERT_TRUE(game->GetUserFolderPath(game->GetScreenshotsFolder(), folder, sizeof(folder), game->GetProductName(), true));
    ASSERT_TRUE(WriteFileBytes(ScreenshotFolder() + "/screen_0000.bmp", "x"));
    ASSERT_TRUE(WriteFileBytes(ScreenshotFolder() + "/screen_0002.bmp", "x"));
    game->ScreenshotFormat = ZHashedString("png").GetValue();  // still a BMP

    // The request only sets a flag; the file is written during Render, which then clears the flag.
    game->RequestScreenshot();
    game->Render();
    EXPECT_FALSE(game->ScreenshotRequested);
    const std::string bytes = ReadFileBytes(ScreenshotFolder() + "/screen_0001.bmp");
    target.Free(false);

    // 5 x 3 = 15 bytes a row, rounded up to 16, so the file is 54 + 3 x 16 = 102 bytes long.
    const u32 stride = 16;  // 5 x 3 bytes padded to 4
    // Stops the test if the file is missing or short, since the reads below index into it.
    ASSERT_EQ(bytes.size(), 54u + stride * 3);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(ReadU32(bytes, 2), bytes.size());
    // The pixels start after a 14-byte file header and a 40-byte info header: 14 + 40 = 54.
    EXPECT_EQ(ReadU32(bytes, 10), 54u);
    EXPECT_EQ(ReadU32(bytes, 14), 40u);
    EXPECT_EQ(ReadU32(bytes, 18), 5u);
    // A positive height means bottom-up rows, which the pixel lookup below relies on.
    EXPECT_EQ(ReadU32(bytes, 22), 3u);
    EXPECT_EQ(static_cast<u8>(bytes[28]), 24);
    EXPECT_EQ(ReadU32(bytes, 30), 0u);
    // Rows are stored bottom-up, pixels as blue, green, red.
    auto pixel = [&](int x, int y) {
        // Pixel (0, 0) lies at 54 + 2 x 16 = 86 and pixel (3, 2) at 54 + 9 = 63.
        const size_t at = 54 + (2 - y) * stride + x * 3;
        return (static_cast<u8>(bytes[at + 2]) << 16) | (static_cast<u8>(bytes[at + 1]) << 8) |
               static_cast<u8>(bytes[at]);
    };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(pixel(x, y), y == 0 ? 0x00FF00 : (x < 3 ? 0xFF0000 : 0x0000FF)) << x << "," << y;
}

namespace
{
// A stand-in opener that writes its arguments, one a line, to a file.
class OpenURLTest : public GameObjectTest
{
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        script = home.Path() + "/opener.sh";
        log = home.Path() + "/opened.txt";
        // The log lies beside the script, found from its own path, so that
        // no path is written into the script's text.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"${0%/*}/opened.txt\"; done\n";
        // The script needs its execute bit to be started as a program. The temporary stream above
        // is closed at the end of its statement, so the text is complete by now.
        chmod(script.c_str(), 0755);
        ZDesktop::SetOpenProgram(script.c_str());
    }
    void TearDown() override
    {
        // The opener is a setting of ZDesktop, not of the game, so it would otherwise stay in
        // force and point at a script of this test.
        ZDesktop::SetOpenProgram(nullptr);
        GameObjectTest::TearDown();
    }
    // The opener's lines once it has written count of them.
    std::string Opened(size_t count)
    {
        std::string text;
        // The openers run on their own, so the log is read again until enough line ends are there.
        // Counting line ends, not text, leaves out a line that is still being written.
        WaitUntil([&] {
            text = ReadFileBytes(log);
            return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= count;
        });
        return text;
    }
    std::string script, log;
};
}  // namespace

TEST_F(OpenURLTest, OnlyWebAddressesAndTheGamesOwnFoldersOpen)
{
    char folder[ZFileUtil::kMaxPath];
    ASSERT_TRUE(game->GetUserFolderPath(game->GetScreenshotsFolder(), folder, sizeof(folder), game->GetProductName(), true));
    const std::string shots = home.ProductFolder() + "/Screenshots";
    // The first three rows open: two web addresses, one with an upper-case scheme, and the game's
    // own folder. The path with /../../.. starts with that folder but leads out of it, so
    // comparing the beginning is not enough. The rest are other schemes, an outside folder, an
    // option and an address with a line break.
    const struct { std::string target; bool opens; } cases[] = {
        {"https://palovex.example/a b;$(touch x)", true},
        {"HTTP://palovex.example/", true},
        {folder, true},
        {"file:///etc/passwd", false},
        {"/etc", false},
        {shots + "/../../..", false},
        {"--help", false},
        {"javascript:alert(1)", false},
        {"https://x\n--y", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game->OpenURL(ZString(c.target.c_str())), c.opens) << c.target;
    // Each target reached the opener whole, as one argument (the openers
    // run side by side, so in any order).
    std::vector<std::string> lines;
    // Three is the number of rows that open. The script writes one line per argument, so an
    // address split at its space would show up as extra lines.
    const std::string text = Opened(3);
    // Takes the text up to each line end; a last piece without one is left out.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> expected = {"https://palovex.example/a b;$(touch x)", "HTTP://palovex.example/", shots};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
}

namespace
{
// Runs console lines through the game with the engine variables and commands registered, and
// compares the text they print.
class EngineCommandOutputTest : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        RegisterEngineVars();
        game->RegisterConsoleCommands();
    }
    // The lines the line printed after its echo.
    std::vector<std::string> Run(const char* line)
    {
        // Old output is cleared first, so an echo left by an earlier run of the same line cannot
        // be taken for this one.
        game->Console.ClearLines();
        game->RunConsoleLine(line);
        std::vector<std::string> out;
        bool echoed = false;
        for (i32 i = 0; i < ZConsole::kLineCount; ++i)
        {
            const std::string text = game->Console.GetLine(i).GetText();
            if (echoed)
                out.push_back(text);
            // Set after the check above, so the echo itself is left out and all that follows is
            // kept, empty lines included, as libconfig expects. If output pushed the echo out of
            // the buffer, the result would be empty.
            echoed |= text == std::string("> ") + line;
        }
        return out;
    }
};
typedef std::vector<std::string> Lines;
}  // namespace

TEST_F(EngineCommandOutputTest, EachCommandPrintsItsText)
{
    char folder[ZFileUtil::kMaxPath];
    ASSERT_TRUE(game->GetUserFolderPath(nullptr, folder, sizeof(folder), game->GetProductName(), false));
    // A fixed name makes the showname row independent of the machine the test runs on.
    game->machineName = ZString("BOX");
    // Put together from the game's own getters, so the row checks the layout of the line and not
    // particular version numbers.
    const std::string version = std::string(game->GetGameName()) + " (" + game->GetVersionString() + ") " +
                                game->GetEngineName() + " (" + game->GetEngineVersionString() + ")";
    // An empty list means that the command prints nothing after its echo. The platformtests row
    // holds for a 64-bit Linux build, with a long of 8 bytes and a wchar_t of 4.
    const struct { const char* line; Lines expected; } cases[] = {
        {"setres", {"\"setres\" command requires dimensions of the form \"1280x720\""}},
        {"setres 1920 x 1080", {"resolution \"1920\" not parsed. syntax is \"1280x720\""}},
        {"hitch", {"\"hitch\" command requires variable duration"}},
        {"hitch 0", {}},
        {"slomo", {"\"slomo\" command requires value"}},
        {"kest create", {"Error: ZOLT Base Game does not specify a Lyrem ID."}},
        {"lyrem", {"Error: ZOLT Base Game does not specify a Lyrem ID."}},
        {"clipboard", {"\"clipboard\" command requires action [copy|paste] and optional value if copying"}},
        {"clipboard cut", {"\"clipboard\" action must be \"copy\" or \"paste\""}},
        {"unlockachievement", {"\"unlockachievement\" command requires achievement name"}},
        {"unlockachievement Win", {"Achievement \"Win\" not unlocked."}},
        {"resetachievements", {}},
        {"displayachievements", {}},
        {"steaminfo", {"Steam is not running.", "Steam AppID is 0.", "Overlay is inactive."}},
        {"dumprenderinfo", {}},
        {"dumpcontent", {"Dumping all content...", "...done!"}},
        {"dumpallcontent", {"Dumping all content...", "...done!"}},
        {"showname", {"PC name is BOX."}},
        {"path", {std::string("Game data path: ") + folder}},
        {"paths", {std::string("Game data path: ") + folder}},
        {"version", {version}},
        {"libconfig", {"ZOLT Math:  _FINALRELEASE _PLAT_WIN\r", "ZOLT Util:  _FINALRELEASE _PLAT_WIN\r",
                       "ZOLT Renderer:  _FINALRELEASE _PLAT_WIN\r", "ZOLT Audio:  _FINALRELEASE _PLAT_WIN\r",
                       "ZOLT Game:  _FINALRELEASE _PLAT_WIN\r", ""}},
        {"locstats",
         {"Current language: [File Startup for string NULL.Autoglottonym not found]",
          "Percent of localization of known strings: 0.00%"}},
        {"platformtests",
         {"sizeof(int): 4", "sizeof(short): 2", "sizeof(long): 8", "sizeof(long long): 8", "sizeof(float): 4",
          "sizeof(double): 8", "sizeof(long double): 16", "sizeof(char): 1", "sizeof(wchar_t): 4",
          "sizeof(bool): 1", "sizeof(void*): 8"}},
        {"videotests",
         {"Repeat each test on every OS from XP SP2 to Windows 7:", "1. Alt+Enter to toggle to and from fullscreen.",
          "    A. In exclusive fullscreen mode.", "    B. In windowed fullscreen mode.",
          "2. Windows key to escape game.", "    A. From window.", "    B. From exclusive fullscreen.",
          "    C. From windowed fullscreen.", "3. Alt+Tab to escape game.", "    A. From window.",
          "    B. From exclusive fullscreen.", "    C. From windowed fullscreen.", "4. Minimize window.",
          "5. Win+L to lock screen.", "    A. From window.", "    B. From exclusive fullscreen.",
          "    C. From windowed fullscreen.", "6. Ctrl+Alt+Del to lock screen.", "    A. From window.",
          "    B. From exclusive fullscreen.", "    C. From windowed fullscreen."}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.line), c.expected) << c.line;

    // Kept out of the table because the hash is read back from GetClientId after the command has
    // changed it; the showname that follows depends on that change.
    const Lines debug = Run("debugname bob");
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_EQ(debug[0], "Set debug PC name to \"bob\" with hash " + std::string(game->GetClientId().GetText()) + ".");
    EXPECT_EQ(Run("showname"), Lines{"PC name is bob."});

    const Lines count = Run("stringcount");
    // The figures vary with the strings in the table, so only the number of lines and their
    // beginnings are compared; rfind with position 0 tests for a prefix.
    ASSERT_EQ(count.size(), 6u);
    EXPECT_EQ(count[0].rfind("The hashed string table contains ", 0), 0u);
    EXPECT_EQ(count[5].rfind("Standard deviation: ", 0), 0u);
    EXPECT_EQ(Run("thread")[0].rfind("Current thread is: ", 0), 0u);
    EXPECT_EQ(Run("threads")[0], "All threads are:");
}

TEST_F(EngineCommandOutputTest, SlomoIsClampedAndClearLeavesTheBanner)
{
    // The scale is held between 0 and 10: 25 becomes 10, -1 becomes 0, and 10 itself is kept. A
    // word that is no number counts as 0.
    const struct { const char* line; f32 scale; } cases[] = {
        {"slomo 25", 10.0f}, {"slomo -1", 0.0f}, {"slomo 0.5", 0.5f}, {"slomo fast", 0.0f}, {"slomo 10", 10.0f},
    };
    for (const auto& c : cases)
    {
        Run(c.line);
        EXPECT_FLOAT_EQ(game->SlomoScale, c.scale) << c.line;
    }
    game->Console.AddLine("old");
    // Calls RunConsoleLine directly, because Run clears the lines itself and would remove the old
    // one before the command could.
    game->RunConsoleLine("cls");
    int shown = 0;
    for (i32 i = 0; i < ZConsole::kLineCount; ++i)
        shown += !game->Console.GetLine(i).IsEmpty();
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(Newest(), " ");
}

TEST_F(EngineCommandOutputTest, RegistersEverySixtySixNames)
{
    // An exact count, so adding or removing a command means changing this number as well.
    EXPECT_EQ(game->Commands.Count(), 66u);
}

TEST(ParseResolution, AcceptsTheThreeFormsOnly)
{
    // Two numbers are joined by one x, X or multiplication sign, or by spaces alone, but not by an
    // x with spaces around it. Leading spaces and trailing text are allowed. The literal with \xD7
    // is split because the escape would otherwise take in the digits of 720.
    const struct { const char* text; bool ok; i32 w, h; } cases[] = {
        {" 1920x1080", true, 1920, 1080}, {" 1920 1080", true, 1920, 1080}, {" 1920X1080", true, 1920, 1080},
        {" 1280\xD7" "720", true, 1280, 720}, {"1280x720 junk", true, 1280, 720}, {" 1920 x 1080", false, 0, 0},
        {"x720", false, 0, 0}, {"1280xx720", false, 0, 0}, {"1280", false, 0, 0}, {"1280-720", false, 0, 0},
        {"", false, 0, 0}, {"  640   480", true, 640, 480},
    };
    for (const auto& c : cases)
    {
        i32 w = 0, h = 0;
        EXPECT_EQ(ZBaseGame::ParseResolution(c.text, w, h), c.ok) << c.text;
        // The sizes are compared only on success; what a refused text leaves in w and h is not
        // checked.
        if (c.ok)
        {
            EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.w, c.h)) << c.text;
        }
    }
}
