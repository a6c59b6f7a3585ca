// The console's keyboard: typing with repeat, history, completion and Tab,
// clipboard text, lines from many threads, and the drawn rows.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "../input/InputTestUtil.h"
#include "GameObjectTestUtil.h"
#include "core/ZStreamMgr.h"
#include "game/GameTestUtil.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZEffect.h"
#include "render/ZRenderTarget.h"
#include "game/ZConsoleBackdrop.h"
#include "render/ZFont.h"
#include "input/ZInputHandler.h"
#include "input/ZKeyCodes.h"
#include "platform/ZInputDevices.h"
#include "platform/ZPlatform.h"

namespace
{
constexpr u8 kA = 0x1E;
constexpr u8 kB = 0x30;
constexpr u8 kS = 0x1F;
constexpr u8 kE = 0x12;
constexpr u8 kT = 0x14;

class ConsoleInputTest : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        RegisterEngineVars();
        game->RegisterConsoleCommands();
        input = ZInputHandler::GetInstance();
        std::memset(input->keyChars, 0, sizeof(input->keyChars));
        const struct { u8 key; char plain, shifted; } chars[] = {{kA, 'a', 'A'}, {kB, 'b', 'B'}, {kS, 's', 'S'},
                                                                 {kE, 'e', 'E'}, {kT, 't', 'T'}, {0x39, ' ', ' '}};
        for (const auto& c : chars)
        {
            input->keyChars[c.key][0] = static_cast<u8>(c.plain);
            input->keyChars[c.key][1] = static_cast<u8>(c.shifted);
        }
    }

    // One frame of dt seconds with exactly these keys down.
    void Frame(std::initializer_list<u8> down, f32 dt = 0.125f)
    {
        input->previous = input->current;
        std::memset(input->current.keys, 0, sizeof(input->current.keys));
        for (u8 k : down)
            input->current.keys[k] = 0x80;
        input->current.repeatTimer -= dt;
        now += dt;
        game->Console.HandleKey(input, now);
    }

    void Type(const char* text)
    {
        for (const char* p = text; *p; ++p)
        {
            const u8 key = *p == 'a' ? kA : *p == 'b' ? kB : *p == 's' ? kS : *p == 'e' ? kE : *p == 't' ? kT : 0x39;
            Frame({key});
            Frame({});
        }
    }

    std::vector<std::string> CompletionNames()
    {
        std::vector<std::string> names;
        for (const ZHashedStringPair& c : game->Console.GetCompletions())
            names.push_back(c.a.GetString());
        return names;
    }

    ZInputHandler* input = nullptr;
    f32 now = 1.0f;
};

// Records what the console queues.
class RecordingOutput : public ZConsoleTextOutput
{
public:
    struct Item
    {
        std::string text;
        f32 x, y;
        u32 color;
        bool shadow;
    };
    i32 GetLineHeight() override { return 10; }
    void MeasureText(const char* text, f32& width, f32& height) override
    {
        // Fixed 6 pixels a byte; one line height plus one per line break.
        width = 0;
        height = 10;
        f32 line = 0;
        for (const char* p = text; *p; ++p)
        {
            if (*p == '\n')
            {
                height += 10;
                line = 0;
                continue;
            }
            line += 6;
            width = std::max(width, line);
        }
    }
    void QueueText(const char* text, f32 x, f32 y, u32 color) override { items.push_back({text, x, y, color, false}); }
    void QueueTextWithShadow(const char* text, f32 x, f32 y, u32 color) override
    {
        items.push_back({text, x, y, color, true});
    }
    std::vector<Item> items;
};
}  // namespace

TEST_F(ConsoleInputTest, TypingFollowsKeyOrderShiftAndTheLengthLimit)
{
    Frame({kB, kA});  // both in one frame: key-code order
    EXPECT_STREQ(game->Console.GetEditLine(), "ab");
    Frame({kB});      // held, not yet repeating
    EXPECT_STREQ(game->Console.GetEditLine(), "ab");
    Frame({ZKeyCodes::kLeftShift, kA});
    EXPECT_STREQ(game->Console.GetEditLine(), "abA");
    Frame({ZKeyCodes::kLeftCtrl, kB});  // Ctrl holds typing back
    EXPECT_STREQ(game->Console.GetEditLine(), "abA");

    for (int i = 0; i < 100; ++i)
    {
        Frame({kA});
        Frame({});
    }
    EXPECT_EQ(game->Console.GetLength(), ZConsole::kMaxLineChars);
}

TEST_F(ConsoleInputTest, HeldBackspaceRepeatsAfterTheDelayThenQuickly)
{
    game->Console.SetEditLine("abcdefgh");
    // Frames of 0.125 s: pressed at once, again after 0.25 s, then every
    // 0.05 s (here every frame).
    const int expected[] = {7, 7, 6, 5, 4};
    for (int length : expected)
    {
        Frame({ZKeyCodes::kBackspace});
        EXPECT_EQ(game->Console.GetLength(), length);
    }
    // Pressing another key takes the repeat over.
    Frame({ZKeyCodes::kBackspace, kA});
    Frame({ZKeyCodes::kBackspace, kA});
    EXPECT_STREQ(game->Console.GetEditLine(), "abcda");
}

TEST_F(ConsoleInputTest, EnterRunsTheLineAndTheHistoryKeepsEachLineOnce)
{
    game->Console.SetEditLine("show DevMode");
    Frame({ZKeyCodes::kEnter});
    EXPECT_EQ(Newest(1), "> show DevMode");
    EXPECT_STREQ(game->Console.GetEditLine(), "");

    game->Console.AddToHistory("version");
    game->Console.AddToHistory("SHOW devmode");  // same line apart from case: moves to the newest place
    EXPECT_STREQ(game->Console.GetHistoryEntry(23), "SHOW devmode");
    EXPECT_STREQ(game->Console.GetHistoryEntry(22), "version");
    EXPECT_STREQ(game->Console.GetHistoryEntry(21), "");

    // A full history drops the oldest line.
    for (int i = 0; i < 30; ++i)
        game->Console.AddToHistory(("line " + std::to_string(i)).c_str());
    EXPECT_STREQ(game->Console.GetHistoryEntry(0), "line 6");
    EXPECT_STREQ(game->Console.GetHistoryEntry(23), "line 29");

    // An empty line is not run.
    Frame({});
    Frame({ZKeyCodes::kEnter});
    EXPECT_STREQ(game->Console.GetHistoryEntry(23), "line 29");
}

// The presses of one poll (a game that fell behind the typist) type and
// edit in the order they were made, each with its own Shift.
TEST_F(ConsoleInputTest, ThePressesOfOnePollTypeAndEditInTheOrderMade)
{
    constexpr u8 kShift = ZPlatformKeyPress::kShift, kCtrl = ZPlatformKeyPress::kCtrl,
                 kAlt = ZPlatformKeyPress::kAlt;
    const struct
    {
        const char* what;
        std::vector<ZPlatformKeyPress> presses;
        const char* line;
        const char* ran;  // the newest history entry afterwards
    } cases[] = {
        {"Shift as pressed", {{kS, 0}, {kE, kShift}, {kT, 0}}, "sEt", ""},
        {"a key pressed three times", {{kA, 0}, {kA, 0}, {kA, kShift}}, "aaA", ""},
        {"Backspace between letters", {{kA, 0}, {kB, 0}, {ZKeyCodes::kBackspace, 0}, {kS, 0}}, "as", ""},
        {"the cursor keys",
         {{kA, 0}, {kB, 0}, {ZKeyCodes::kLeft, 0}, {kS, 0}, {ZKeyCodes::kEnd, 0}, {kE, 0}, {ZKeyCodes::kHome, 0},
          {ZKeyCodes::kDelete, 0}},
         "sbe", ""},
        {"with Ctrl or Alt nothing types", {{kA, kCtrl}, {kB, kAlt}, {kS, kShift | kCtrl}, {kT, 0}}, "t", ""},
        {"what came before the console key", {{kA, 0}, {ZKeyCodes::kGrave, 0}, {kB, 0}}, "b", ""},
        {"Enter between two lines",
         {{kT, 0}, {kE, 0}, {kA, 0}, {ZKeyCodes::kEnter, 0}, {kB, 0}, {kE, 0}},
         "be", "tea"},
    };
    for (const auto& c : cases)
    {
        game->Console.SetEditLine("");
        input->presses.Clear();
        for (const ZPlatformKeyPress& press : c.presses)
            input->presses.Add(press);
        input->previous = input->current;  // no key down by the state
        game->Console.HandleKey(input, now += 0.1f);
        EXPECT_STREQ(game->Console.GetEditLine(), c.line) << c.what;
        EXPECT_STREQ(game->Console.GetHistoryEntry(ZConsole::kHistoryCount - 1), c.ran) << c.what;
    }
    input->presses.Clear();
}

// Keys typed into a stalled game through the real event queue, past a
// flood of other keys: the line holds them whole and in order after one
// poll, the line typed before Enter was run, and the state is current.
TEST_F(ConsoleInputTest, AKeyFloodReachesTheLineWholeAndInOrder)
{
    ASSERT_TRUE(ZPlatform::InitEvents());
    ZPlatformEvent event;
    while (ZPlatform::PollEvent(event))
    {
    }
    ZInputDevices::ClearKeyboardAndMouse();
    input->InitInputDevices(nullptr, nullptr);
    input->BuildKeyCharTable();
    const auto type = [](const char* text) {
        for (const char* p = text; *p; ++p)
        {
            InjectTypedChar(*p);
            // Between letters the player taps a key that types nothing.
            for (int tap = 0; tap < 40; ++tap)
            {
                InjectKey(SDL_SCANCODE_F5, true);
                InjectKey(SDL_SCANCODE_F5, false);
            }
        }
    };
    type("zero Lines\b\b\b\b\bwait\nThe Quick Brown Fox Jumps Over");
    while (ZPlatform::PollEvent(event))
    {
    }
    input->PollDevices(0.02f, 1);
    game->Console.HandleKey(input, now += 0.1f);
    EXPECT_STREQ(game->Console.GetHistoryEntry(ZConsole::kHistoryCount - 1), "zero wait");
    EXPECT_STREQ(game->Console.GetEditLine(), "The Quick Brown Fox Jumps Over");
    input->PollDevices(0.02f, 1);
    game->Console.HandleKey(input, now += 0.1f);
    EXPECT_STREQ(game->Console.GetEditLine(), "The Quick Brown Fox Jumps Over");
    for (int key = 0; key < 256; ++key)
        EXPECT_FALSE(input->current.keys[key] & 0x80) << "key " << key << " is still down";
    ZInputDevices::ClearKeyboardAndMouse();
}

TEST_F(ConsoleInputTest, UpAndDownBrowseOnlyTheEntriesPresent)
{
    for (const char* line : {"one", "two", "three"})
        game->Console.AddToHistory(line);
    const struct { u8 key; const char* shown; } steps[] = {
        {ZKeyCodes::kUp, "three"}, {ZKeyCodes::kUp, "two"}, {ZKeyCodes::kUp, "one"}, {ZKeyCodes::kUp, "three"},
        {ZKeyCodes::kDown, "one"}, {ZKeyCodes::kDown, "two"},
    };
    for (const auto& step : steps)
    {
        Frame({step.key});
        Frame({});
        EXPECT_STREQ(game->Console.GetEditLine(), step.shown);
        EXPECT_EQ(game->Console.GetCursor(), static_cast<i32>(strlen(step.shown)));
    }
    // From a fresh line the first Down shows the oldest entry.
    game->Console.SetEditLine("");
    Frame({ZKeyCodes::kEnter});  // empty: not run, browsing stays
    game->Console.Toggle();
    game->Console.Toggle();      // reopening with an empty line stops browsing
    EXPECT_EQ(game->Console.GetHistoryIndex(), -1);
    Frame({ZKeyCodes::kDown});
    EXPECT_STREQ(game->Console.GetEditLine(), "one");
}

TEST_F(ConsoleInputTest, CompletionsRankPrefixThenHistoryThenLengthAndTabCycles)
{
    Type("se");
    std::vector<std::string> names = CompletionNames();
    ASSERT_GE(names.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"set", "setres", "setlanguage"}));
    // Every name that only contains the word comes after those that start
    // with it.
    EXPECT_EQ(names[3], "close");
    EXPECT_STREQ(game->Console.GetPreviewSuffix(), "t");

    const size_t count = names.size();
    for (size_t i = 0; i <= count; ++i)
    {
        Frame({ZKeyCodes::kTab});
        Frame({});
        EXPECT_STREQ(game->Console.GetEditLine(), names[i % count].c_str()) << i;
    }

    // A name used in the history ranks first among the prefix matches.
    game->Console.AddToHistory("setres 640x480");
    game->Console.SetEditLine("");
    Type("se");
    names = CompletionNames();
    EXPECT_EQ(names[0], "setres");
    EXPECT_EQ(names[1], "set");
}

TEST_F(ConsoleInputTest, AWordEndedBySpaceListsOnlyThatCommand)
{
    Type("set ");
    ASSERT_EQ(CompletionNames(), std::vector<std::string>{"set"});
    EXPECT_STREQ(game->Console.GetCompletions()[0].b.GetString(), "[section] variable value");
}

TEST_F(ConsoleInputTest, CopyJoinsTrimmedLogLinesAndPasteTakesTheFirstNonBlankLine)
{
    game->Console.ClearLines();
    game->Console.AddLine("  first  ");
    game->Console.AddLine("second");
    game->Console.SetEditLine("not copied");
    EXPECT_STREQ(game->Console.GetLogText().GetText(), "first\r\nsecond\r\n");

    game->Console.SetEditLine("[]");
    Frame({ZKeyCodes::kLeft});
    game->Console.PasteText(ZString("  \r\n  \nab cd\r\nignored"));
    EXPECT_STREQ(game->Console.GetEditLine(), "[ab cd]");

    game->Console.SetEditLine("");
    game->Console.PasteText(ZString(std::string(100, 'z').c_str()));
    EXPECT_EQ(game->Console.GetLength(), ZConsole::kMaxLineChars);
}

TEST_F(ConsoleInputTest, LinesFromTenThreadsArriveIntactWhileTheConsoleDraws)
{
    ZConsole& console = game->Console;
    console.ClearLines();
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 10; ++t)
        threads.emplace_back([&console, t] {
            const std::string text = "thread " + std::to_string(t) + " " + std::string(100 + t, 'a' + t);
            for (int i = 0; i < 300; ++i)
                console.AddLine(text.c_str());
        });
    RecordingOutput output;
    std::thread reader([&] {
        while (!done.load())
        {
            output.items.clear();
            console.DrawText(&output, 0.0f);
            // The log text holds whole lines only.
            const std::string log = output.items.empty() ? "" : output.items[0].text;
            size_t start = 0;
            for (size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1)
            {
                const std::string line = log.substr(start, end - start);
                const int t = line[7] - '0';
                ASSERT_EQ(line, "thread " + std::to_string(t) + " " + std::string(100 + t, 'a' + t));
            }
        }
    });
    for (std::thread& t : threads)
        t.join();
    done = true;
    reader.join();
    for (int i = 0; i < ZConsole::kLineCount; ++i)
    {
        const std::string line = console.GetLine(i).GetText();
        const int t = line[7] - '0';
        EXPECT_EQ(line, "thread " + std::to_string(t) + " " + std::string(100 + t, 'a' + t));
    }
}

TEST_F(ConsoleInputTest, DrawnRowsAndTheBackdropCoveringThem)
{
    ZBackdropQuad backdrop;
    game->Console.SetBackdrop(&backdrop);
    game->Console.ClearLines();
    game->Console.AddLine("one");
    game->Console.AddLine("two");
    Type("se");
    Frame({ZKeyCodes::kLeft});

    RecordingOutput output;
    game->Console.DrawText(&output, now);
    // Two lines: the band covers five rows of 10 pixels from the top.
    EXPECT_FLOAT_EQ(backdrop.GetCoveredHeight(), 50.0f);
    ASSERT_GE(output.items.size(), 6u);
    EXPECT_EQ(output.items[0].text, "one\ntwo\n");
    EXPECT_FLOAT_EQ(output.items[0].y, 10.0f);
    // The prompt row below the log: "> ", grey prefix, the line, grey suffix,
    // and the cursor (shown just after the edit) behind "> s".
    EXPECT_EQ(output.items[1].text, "> ");
    EXPECT_FLOAT_EQ(output.items[1].y, 30.0f);
    EXPECT_EQ(output.items[3].text, "se");
    EXPECT_EQ(output.items[4].text, "t");
    EXPECT_EQ(output.items[4].color, ZConsole::kGreyColor);
    EXPECT_EQ(output.items[5].text, "_");
    EXPECT_FLOAT_EQ(output.items[5].x, 10.0f + 6.0f * 3);
    // The completion list starts one row below the band, with shadows.
    ASSERT_GE(output.items.size(), 8u);
    EXPECT_EQ(output.items[6].text, "set");
    EXPECT_FLOAT_EQ(output.items[6].y, 60.0f);
    EXPECT_TRUE(output.items[6].shadow);
    EXPECT_EQ(output.items[7].text, "[section] variable value");
    EXPECT_FLOAT_EQ(output.items[7].x, 10.0f + 6.0f * 4);

    // No line: three rows. The cursor blinks off a quarter period later.
    game->Console.ClearLines();
    output.items.clear();
    game->Console.DrawText(&output, now + 0.3f);
    EXPECT_FLOAT_EQ(backdrop.GetCoveredHeight(), 30.0f);
    EXPECT_EQ(output.items[5].text, " ");
    game->Console.SetBackdrop(nullptr);
}

TEST_F(ConsoleInputTest, BackdropColoursAndOpacity)
{
    const ZBackdropQuad console;
    EXPECT_EQ(console.colors[0], 0xFF000000u);
    EXPECT_EQ(console.colors[1], 0xC0000000u);
    EXPECT_EQ(console.colors[2], 0xFF202020u);
    EXPECT_EQ(console.colors[3], 0xC0202020u);
    const ZBackdropQuad menu(1);
    EXPECT_EQ(menu.colors[0], 0x80000000u);
    EXPECT_EQ(menu.colors[3], 0xC0000000u);

    game->GameHeight = 400;
    // A menu that darkens the world behind it to a quarter.
    class QuarterMenu : public ZMenu
    {
        void AdjustFade(f32* value) override { *value = 0.25f; }
    };
    ZMenuMgr::GetInstance()->stack.Add(new QuarterMenu());
    const ZConsoleBackdropShader band(false);
    const ZConsoleBackdropShader menus(true);
    EXPECT_FLOAT_EQ(band.GetInvHalfScreenHeight(), 0.005f);
    EXPECT_FLOAT_EQ(band.GetOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(menus.GetOpacity(), 0.25f);
    ZMenuMgr::DestroyInstance();
}

namespace
{
std::string EngineContent()
{
    return PALOVEX_ENGINE_CONTENT_DIR;
}
}  // namespace

TEST(ConsoleBackdrop, TheBandCoversItsRowsOnScreen)
{
    ScopedHome home;
    ResetGameSingletons();
    ZBaseGame* game = ZCore::GetGameInstance<ZBaseGame>();
    game->DoLogging = false;
    game->WidthWindowed = 32;
    game->HeightWindowed = 64;
    game->GameHeight = 64;
    game->InitRenderer();
    ZRenderer* renderer = ZRenderer::GetInstance();
    ASSERT_TRUE(renderer->IsInitialised());
    ZStreamMgr::GetInstance()->AddFolderSource(EngineContent().c_str());

    game->CreateConsoleBackdrop();
    ZBackdropQuad* quad = game->ConsoleBackdrop;
    ASSERT_NE(quad, nullptr);
    EXPECT_FALSE(quad->enabled);  // hidden until the console opens
    game->Console.Toggle();
    EXPECT_TRUE(quad->enabled);
    game->Console.Toggle();
    EXPECT_FALSE(quad->enabled);

    auto* shader = static_cast<ZConsoleBackdropShader*>(quad->shader);
    ASSERT_NE(shader->effect, nullptr);
    ASSERT_NE(shader->defaultTechnique, nullptr);
    ZFxEffect* fx = shader->effect->GetInterface();
    ASSERT_NE(fx, nullptr);

    // Two lines of an 8-pixel font: five rows, 40 pixels of 64.
    quad->SetRows(5, 8.0f);
    ZRenderTarget target(32, 64, ZRenderTarget::kFormatA8R8G8B8, false, false);
    target.Create(ZHashedString("backdrop test"), false);
    ZGraphicsDevice* device = renderer->GetDevice();
    renderer->BeginScene();
    renderer->SetRenderTarget(0, &target);
    device->Clear(true, false, 0xFFFFFFFFu, 1.0f, 0);
    fx->SetTechnique(fx->GetTechniqueByName("Backdrop"));
    fx->SetMatrix(ZHashedString("wvpMat"), quad->world);
    fx->SetFloat(ZHashedString("invHalfScreenHeight"), shader->GetInvHalfScreenHeight());
    fx->SetFloat(ZHashedString("BackdropOpacity"), shader->GetOpacity());
    u32 passes = 0;
    fx->Begin(&passes);
    fx->BeginPass(0);
    quad->Render(renderer, nullptr);
    fx->EndPass();
    fx->End();
    renderer->EndScene();
    std::vector<u32> pixels(32 * 64);
    ASSERT_TRUE(renderer->ReadRenderTarget(target.texture, pixels.data(), 32 * 64 * 4, ZHashedString()));
    renderer->SetRenderTarget(0, nullptr);
    target.Free(false);

    // The band is dark down to row 39 (opaque black at the top left) and the
    // picture below it is untouched.
    EXPECT_EQ(pixels[0] & 0xFFFFFFu, 0x000000u);
    EXPECT_LT(pixels[38 * 32 + 16] & 0xFFu, 0x80u);
    EXPECT_EQ(pixels[41 * 32 + 16] & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(pixels[63 * 32 + 0] & 0xFFFFFFu, 0xFFFFFFu);

    game->ReleaseConsoleBackdrop();
    EXPECT_EQ(game->Console.GetBackdrop(), nullptr);
    ZStreamMgr::DestroyInstance();
    ResetGameSingletons();
}

TEST_F(ConsoleInputTest, ConsoleTextGoesToTheConsoleFontsQueue)
{
    ZFont font;
    game->ConsoleFont = &font;
    game->Console.ClearLines();
    game->Console.AddLine("hello");
    game->Console.DrawText(game->GetConsoleTextOutput(), now);
    ASSERT_GE(font.GetQueue().Count(), 2u);
    EXPECT_STREQ(font.GetQueue()[0].text, "hello\n");
    EXPECT_EQ(font.GetQueue()[0].topColor, ZConsole::kWhiteColor);
    EXPECT_STREQ(font.GetQueue()[1].text, "> ");
    game->ConsoleFont = nullptr;
}
