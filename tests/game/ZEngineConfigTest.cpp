/*
 * Pins down how the engine's settings behave, from their defaults through text input and the
 * config file to the members and managers that use them. Each test calls RegisterEngineVars before
 * it sets or loads a value, since that call creates the variables with their defaults. Values then
 * arrive as text, either through the fixture's Set or through a Config.ini handed to
 * ZConfigVars::Load, and the checks look at what came out: game members, singletons, the log or
 * the rewritten file. The variable registry is reached through static calls, so loops that
 * register again clear it first. Log checks compare counts before and after a step, because
 * earlier lines stay in the log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <sys/stat.h>

#include "core/ZLog.h"
#include "game/GameTestUtil.h"
#include "game/ZConfigVars.h"
#include "platform/ZDisplayModes.h"
#include "render/ZScreen.h"

namespace
{
// The whole file a first run must produce, compared byte for byte, so the order of sections and
// variables, the CRLF ends and the six decimals all count. The window and full-screen sizes are
// those for a 1920 x 1080 desktop. A new variable or a changed default needs its line here too.
const char kFirstRunConfig[] =
    "Language: \r\n"
    "QuickStart: false\r\n"
    "StartInConsole: false\r\n"
    "ShowInitWarnings: true\r\n"
    "FixedEngineFPS: 0.000000\r\n"
    "FixedGameFPS: 0.000000\r\n"
    "MinGameFPS: 10.000000\r\n"
    "RecGameFPS: 60.000000\r\n"
    "FOV: 75.000000\r\n"
    "ShowFPS: false\r\n"
    "DemoMode: false\r\n"
    "DemoModeHLD: 2\r\n"
    "ScreenshotNumber: 0\r\n"
    "ScreenshotFormat: png\r\n"
    "DeadlockCheckTime: 10.000000\r\n"
    "DevMode: false\r\n"
    "DoLogging: false\r\n"
    "OpaqueDialogBoxes: false\r\n"
    "\r\n"
    "[Video]\r\n"
    "WidthWindowed: 1024\r\n"
    "HeightWindowed: 768\r\n"
    "WidthFullscreen: 1920\r\n"
    "HeightFullscreen: 1080\r\n"
    "Fullscreen: true\r\n"
    "FullscreenWindowed: true\r\n"
    "FullscreenWindowedStretch: true\r\n"
    "FXAA: 0\r\n"
    "VSync: true\r\n"
    "DelayPresentation: false\r\n"
    "Brightness: 0.000000\r\n"
    "Tate: 0\r\n"
    "FixedAspectRatio: 0.000000\r\n"
    "PixelSize: 1.000000\r\n"
    "BackgroundColor: 0.000000, 0.000000, 0.000000, 1.000000\r\n"
    "\r\n"
    "[Audio]\r\n"
    "MasterVolume: 0.700000\r\n"
    "MusicVolume: 0.300000\r\n"
    "SoundVolume: 0.700000\r\n"
    "Mute: false\r\n"
    "StreamLength: 0.500000\r\n"
    "StreamUpdatePercent: 0.250000\r\n"
    "StreamWriteDelay: 0.050000\r\n"
    "MuteWhenUnfocused: false\r\n"
    "MultiSynthExclusiveChannels: false\r\n"
    "\r\n"
    "[Input]\r\n"
    "MouseScalar: 0.000000\r\n"
    "LockCursor: false\r\n"
    "Controller: \r\n"
    "UsePreferredController: true\r\n"
    "GlyphSet: \r\n"
    "ShowDeviceGUIDs: false\r\n"
    "\r\n"
    "[Accessibility]\r\n"
    "ColorBlindType: 0\r\n"
    "ColorBlindCorrection: 0.000000\r\n"
    "ColorBlindSimulation: 0.000000\r\n"
    "\r\n"
    "[Web]\r\n"
    "KestrinHost: \r\n"
    "SiteURL: \r\n"
    "ContactEmail: \r\n";

// Adds one shortcut to the common game fixture: setting a variable from text, so that parsing,
// ranges and callbacks all run as part of the test.
class EngineConfigTest : public GameTest
{
protected:
    void Set(const char* section, const char* name, const char* text)
    {
        // A null section stands for the unnamed one, whose variables come before the first header
        // in the file. FOV and DoLogging live there.
        const ZHashedString id = section ? ZHashedString(section) : ZHashedString();
        // A failed ASSERT leaves only this helper, not the test that called it, so the checks
        // after a rejected Set still run. The variable's name in the message tells which call it
        // was.
        ASSERT_TRUE(ZConfigVars::SetFromText(text, id, ZHashedString(name))) << name;
    }
};
} // namespace

TEST_F(EngineConfigTest, FirstRunWritesTheDefaultsWithLoggingOff)
{
    // The desktop size is given explicitly because the expected text depends on it: 1920 x 1080
    // yields the 1024 x 768 window.
    RegisterEngineVars(1920, 1080);
    game->DoLogging = false; // as start-up does right before loading the file
    const std::string path = UserConfigFile("Config.ini");
    // There is no file at this path yet, so Load has nothing to apply and writes one from the
    // registered values. DoLogging must already be false here, as the expected text holds that
    // value.
    ZConfigVars::Load(path.c_str());
    EXPECT_EQ(ReadFileBytes(path), kFirstRunConfig);

    // Read back, the file changes nothing.
    ZConfigVars::Load(path.c_str());
    EXPECT_FALSE(game->DoLogging);
    EXPECT_EQ(game->WidthWindowed, 1024);
}

TEST_F(EngineConfigTest, RegistersFiftyOneVariablesWithTheirRanges)
{
    RegisterEngineVars();
    u32 count = 0, ranged = 0;
    // Goes through the sections instead of a list of names, so a variable added anywhere changes
    // the totals and has to be accounted for below.
    for (u32 i = 0; i < ZConfigVars::GetSectionCount(); ++i)
        for (const ZConfigVar& var : ZConfigVars::GetSection(i)->vars)
        {
            ++count;
            ranged += var.hasRange ? 1 : 0;
        }
    // The total agrees with the lines of kFirstRunConfig: 18 without a section, 15 in Video, 9 in
    // Audio, 6 in Input, 3 in Accessibility and 3 in Web make 54.
    EXPECT_EQ(count, 54u); // the 51 engine settings, the web service's host, the site URL and the contact address
    // Seven for the menus' sliders, four for the window and full-screen
    // sizes, ten whose far values would leave the game unplayable, the demo
    // station's prompt family and the screenshot number, and the background
    // colour (each of its four numbers 0 to 1).
    EXPECT_EQ(ranged, 24u);

    const ZConfigVar* mouse = ZConfigVars::FindOrAddVar(ZHashedString("Input"), ZHashedString("MouseScalar"));
    EXPECT_TRUE(mouse->hasRange);
    EXPECT_EQ(mouse->step.GetFloat(), 0.25f);
    EXPECT_EQ(mouse->minimum.GetFloat(), -5.0f);
    EXPECT_EQ(mouse->maximum.GetFloat(), 5.0f);
    const ZConfigVar* brightness = ZConfigVars::FindOrAddVar(ZHashedString("Video"), ZHashedString("Brightness"));
    EXPECT_EQ(brightness->minimum.GetFloat(), -1.0f);
    EXPECT_EQ(brightness->step.GetFloat(), 0.05f);
}

TEST_F(EngineConfigTest, WindowedDefaultIsTheLargestCandidateStrictlyInsideTheDesktop)
{
    // A candidate must be smaller than the desktop on both sides. 1024 x 768 does not fit a
    // desktop of the same size, which gets 800 x 600, nor one of 1025 x 700, where the width fits
    // but 768 exceeds 700. When nothing fits, as on 300 x 200, the smallest candidate, 320 x 240,
    // is used all the same.
    const struct
    {
        i32 desktopWidth, desktopHeight, width, height;
    } cases[] = {
        {1920, 1080, 1024, 768}, {1024, 768, 800, 600}, {640, 480, 320, 240},
        {300, 200, 320, 240},    {1025, 700, 800, 600},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.desktopWidth) + "x" + std::to_string(c.desktopHeight));
        // Each case needs fresh variables, because the default sizes are worked out from the
        // desktop size at registration.
        ZConfigVars::Clear();
        RegisterEngineVars(c.desktopWidth, c.desktopHeight);
        EXPECT_EQ(game->WidthWindowed, c.width);
        EXPECT_EQ(game->HeightWindowed, c.height);
        // The full-screen default is the desktop's own size, with no list of candidates, even for
        // a desktop as small as 300 x 200.
        EXPECT_EQ(game->WidthFullscreen, c.desktopWidth);
    }
}

TEST_F(EngineConfigTest, FrameRateVariablesSetTheFrameAndStepLengths)
{
    RegisterEngineVars();
    // The rates turn into lengths as 1 / rate: MinGameFPS 10 gives a longest frame of 0.1 s. The
    // two fixed rates default to 0, which means off and must give a length of 0, not a division by
    // zero.
    EXPECT_FLOAT_EQ(game->MaxFrameTime, 0.1f);
    EXPECT_FLOAT_EQ(game->RecStepLength, 1.0f / 60.0f);
    EXPECT_EQ(game->FixedFrameTime, 0.0f);
    EXPECT_EQ(game->FixedStepLength, 0.0f);
    EXPECT_FLOAT_EQ(ZInputReplay::GetInstance()->stepLength, 1.0f / 60.0f);

    // The two rates feed different members, and unequal values show a mix-up: the game rate 50
    // gives a step of 1 / 50 = 0.02 s, the engine rate 25 a frame of 1 / 25 = 0.04 s.
    Set(nullptr, "FixedGameFPS", "50");
    Set(nullptr, "FixedEngineFPS", "25");
    EXPECT_FLOAT_EQ(game->FixedStepLength, 0.02f);
    EXPECT_FLOAT_EQ(game->FixedFrameTime, 0.04f);

    // RecGameFPS 0: no recorded step length, the replay keeps its own.
    Set(nullptr, "RecGameFPS", "0");
    EXPECT_EQ(game->RecStepLength, 0.0f);
    EXPECT_FLOAT_EQ(ZInputReplay::GetInstance()->stepLength, 1.0f / 60.0f);
}

// A number whose far values leave the game unplayable (a frame rate that
// hangs or freezes the loop, a game area of no pixels, a wait at quitting
// without end) is kept in a range, with the line of every ranged setting;
// where 0 means "off", 0 stays and a number below it is 0.
TEST_F(EngineConfigTest, FarValuesThatBreakTheGameAreKeptInARange)
{
    RegisterEngineVars(1920, 1080);
    // The range lines are only there to count while logging is on.
    game->DoLogging = true;
    const struct
    {
        const char* section;
        const char* name;
        const char* text;
        f32 used;
        const char* range; // the line's range and value, or null for no line
    } cases[] = {
        {nullptr, "FixedGameFPS", "1e9", 1000.0f, "0 or 10 to 1000: 1000"},
        {nullptr, "FixedGameFPS", "1e40", 1000.0f, "0 or 10 to 1000: 1000"},
        {nullptr, "FixedGameFPS", "5", 10.0f, "0 or 10 to 1000: 10"},
        {nullptr, "FixedGameFPS", "-1", 0.0f, "0 or 10 to 1000: 0"},
        {nullptr, "FixedGameFPS", "-1e40", 0.0f, "0 or 10 to 1000: 0"},
        {nullptr, "FixedGameFPS", "1e-40", 0.0f, nullptr},
        {nullptr, "FixedGameFPS", "0", 0.0f, nullptr},
        {nullptr, "FixedGameFPS", "60", 60.0f, nullptr},
        {nullptr, "FixedEngineFPS", "1e9", 240.0f, "0 or 10 to 240: 240"},
        {nullptr, "FixedEngineFPS", "0.5", 10.0f, "0 or 10 to 240: 10"},
        {nullptr, "MinGameFPS", "1e9", 60.0f, "0 or 1 to 60: 60"},
        {nullptr, "MinGameFPS", "0", 0.0f, nullptr},
        {nullptr, "RecGameFPS", "-1e9", 0.0f, "0 or 10 to 1000: 0"},
        {nullptr, "RecGameFPS", "1e9", 1000.0f, "0 or 10 to 1000: 1000"},
        {nullptr, "DeadlockCheckTime", "1e9", 60.0f, "0 or 1 to 60: 60"},
        {nullptr, "DeadlockCheckTime", "-1", 0.0f, "0 or 1 to 60: 0"},
        {nullptr, "DeadlockCheckTime", "0.001", 1.0f, "0 or 1 to 60: 1"},
        {"Video", "FixedAspectRatio", "1e40", 2.5f, "0 or 0.5 to 2.5: 2.5"},
        {"Video", "FixedAspectRatio", "0.01", 0.5f, "0 or 0.5 to 2.5: 0.5"},
        {"Video", "FixedAspectRatio", "1.333333", 1.333333f, nullptr},
        {"Video", "PixelSize", "1e40", 2.0f, "1 to 2: 2"},
        {"Video", "PixelSize", "0", 1.0f, "1 to 2: 1"},
        {"Audio", "StreamLength", "1e9", 2.0f, "0.1 to 2: 2"},
        {"Audio", "StreamLength", "0", 0.1f, "0.1 to 2: 0.1"},
        {"Audio", "StreamUpdatePercent", "-1", 0.05f, "0.05 to 0.95: 0.05"},
        {"Audio", "StreamWriteDelay", "1e40", 0.5f, "0 to 0.5: 0.5"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        const std::string qualified = c.section ? std::string(c.section) + "." + c.name : std::string(c.name);
        // The line quotes the text as it was given, not the parsed number, so "1e40" appears as
        // typed. A variable of the unnamed section is listed without a dot.
        const std::string line = "The setting " + qualified + " \"" + c.text + "\" lies outside its range " +
                                 (c.range ? c.range : "") + " is used.";
        const size_t before = CountInLog(line);
        const size_t all = CountInLog("The setting ");
        Set(c.section, c.name, c.text);
        const ZHashedString section = c.section ? ZHashedString(c.section) : ZHashedString();
        EXPECT_FLOAT_EQ(ZConfigVars::FindOrAddVar(section, ZHashedString(c.name))->GetCurrent().GetFloat(), c.used);
        // Two counts work together: the total over the common prefix shows that no second line of
        // another wording was added, and the count of the full line below shows that the wording
        // is right.
        EXPECT_EQ(CountInLog("The setting "), all + (c.range ? 1 : 0));
        if (c.range)
        {
            EXPECT_EQ(CountInLog(line), before + 1);
        }
    }
    // The step the loop takes follows the kept rate.
    Set(nullptr, "FixedGameFPS", "1e9");
    EXPECT_FLOAT_EQ(game->FixedStepLength, 0.001f);
    game->DoLogging = false;
}

TEST_F(EngineConfigTest, CallbacksCorrectTheirOwnVariables)
{
    RegisterEngineVars();
    // Each row sets exactly one of the two member pointers, which also picks the comparison. The
    // expected value is a float for both kinds, exact for integers this small.
    const struct
    {
        const char* section;
        const char* name;
        const char* text;
        i32* intMember;
        f32* floatMember;
        f32 expected;
    } cases[] = {
        {"Video", "Tate", "4", &game->Tate, nullptr, 0},
        {"Video", "Tate", "-1", &game->Tate, nullptr, 0},
        {"Video", "Tate", "3", &game->Tate, nullptr, 3},
        {"Accessibility", "ColorBlindType", "7", &game->ColorBlindType, nullptr, 2},
        {"Accessibility", "ColorBlindType", "-3", &game->ColorBlindType, nullptr, 2},
        {"Accessibility", "ColorBlindType", "5", &game->ColorBlindType, nullptr, 0},
        {"Accessibility", "ColorBlindType", "-1", &game->ColorBlindType, nullptr, 4},
        {"Video", "FXAA", "12", &game->FXAA, nullptr, 4},
        {"Video", "FXAA", "-2", &game->FXAA, nullptr, 0},
        {"Video", "FXAA", "3", &game->FXAA, nullptr, 3},
        {"Video", "PixelSize", "0.5", nullptr, &game->PixelSize, 1.0f},
        {"Video", "PixelSize", "1.5", nullptr, &game->PixelSize, 1.5f},
        {"Video", "Brightness", "-1", nullptr, &game->BrightnessFactor, 2.0f},
        {"Video", "Brightness", "1", nullptr, &game->BrightnessFactor, 0.5f},
        {"Video", "Brightness", "0", nullptr, &game->BrightnessFactor, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " <- " + c.text);
        Set(c.section, c.name, c.text);
        if (c.intMember)
            EXPECT_EQ(*c.intMember, static_cast<i32>(c.expected));
        else
            EXPECT_FLOAT_EQ(*c.floatMember, c.expected);
    }
    // NaN compares false with both ends of a range, so comparisons alone would let it through; it
    // has to be caught as a case of its own.
    Set("Video", "PixelSize", "nan");
    EXPECT_EQ(game->PixelSize, 1.0f); // no number: the default
}

TEST_F(EngineConfigTest, MouseScalarSpansSensitivitiesAroundOne)
{
    RegisterEngineVars();
    // The scale is symmetric around 0: a value v from 0 up gives 1 + v, one below 0 gives 1 / (1 -
    // v). So 5 gives 6 and -5 gives 1 / 6, and the scale never reaches 0 or turns negative within
    // the range -5 to 5.
    const struct
    {
        const char* text;
        f32 sensitivity;
    } cases[] = {{"-1", 0.5f}, {"0", 1.0f}, {"1", 2.0f}, {"-5", 1.0f / 6.0f}, {"5", 6.0f}};
    for (const auto& c : cases)
    {
        Set("Input", "MouseScalar", c.text);
        EXPECT_FLOAT_EQ(ZInputHandler::GetInstance()->mouseScale, c.sensitivity) << c.text;
    }
}

TEST_F(EngineConfigTest, ScreenshotFormatKeepsOnlyKnownFormats)
{
    RegisterEngineVars();
    // The member holds the hash of the format's name, so the comparison is between hashes. ".JPEG"
    // loses its dot and takes the short name jpg; "gif" is stored as it is.
    const struct
    {
        const char* text;
        const char* stored;
    } cases[] = {{".JPEG", "jpg"}, {"Bmp", "bmp"}, {"dds", "dds"}, {"jpg", "jpg"}, {"gif", "gif"}};
    for (const auto& c : cases)
    {
        Set(nullptr, "ScreenshotFormat", c.text);
        EXPECT_EQ(game->ScreenshotFormat, ZHashedString(c.stored).GetValue()) << c.text;
    }
}

TEST_F(EngineConfigTest, LanguageIsASingleFolderName)
{
    RegisterEngineVars();
    ZLocMgr* loc = ZLocMgr::GetInstance();
    // The text becomes part of a path, so one with a slash, a backslash or ".." leaves the path
    // empty, just as an empty text does. "XXX" also leaves it empty but switches the placeholder
    // mode on. The last row shows that a plain name is still taken after the refused ones.
    const struct
    {
        const char* text;
        const char* path;
        bool placeholder;
    } cases[] = {
        {"French", "French", false}, {"XXX", "", true},     {"", "", false},        {"../../etc", "", false},
        {"a/b", "", false},          {"a\\b", "", false},   {"..", "", false},      {"/abs", "", false},
        {"Deutsch", "Deutsch", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Starts from the opposite of the expected flag, so the check passes only if the callback
        // really wrote it, whether to true or to false.
        loc->placeholder = !c.placeholder;
        Set(nullptr, "Language", c.text);
        EXPECT_STREQ(loc->localizedPath.GetText(), c.path);
        EXPECT_EQ(loc->placeholder, c.placeholder);
    }
}

TEST_F(EngineConfigTest, GlyphSetOverridesEveryControllerFamily)
{
    RegisterEngineVars();
    // Held by reference, so the checks below see the changes that each Set makes to the registry.
    auto& overrides = ZGlyphSetRegistry::GetInstance()->aliasOverrides;
    EXPECT_EQ(overrides.Count(), 0u);
    Set("Input", "GlyphSet", "ps");
    // One entry for each controller family, "ps" itself included, which then maps to its own name.
    // An empty setting takes all three away again.
    ASSERT_EQ(overrides.Count(), 3u);
    for (const char* family : {"xbox", "gen", "ps"})
        EXPECT_EQ(overrides.Get(ZHashedString(family)), ZHashedString("ps")) << family;
    Set("Input", "GlyphSet", "");
    EXPECT_EQ(overrides.Count(), 0u);
}

TEST_F(EngineConfigTest, AudioSettingsReachTheAudioManagerAndItsGroups)
{
    RegisterEngineVars();
    // The groups are created after the settings were registered, so they must pick up the volumes
    // already in force; no later change brings them 0.7 and 0.3.
    game->CreateSoundGroups();
    ZAudioMgr* audio = ZAudioMgr::GetInstance();
    ZSoundGroup* effects = audio->FindSoundGroup(ZHashedString("__ZOLT_AudioGroup_SFX").GetValue());
    ZSoundGroup* music = audio->FindSoundGroup(ZHashedString("__ZOLT_AudioGroup_BGM").GetValue());
    ASSERT_TRUE(effects && music);
    EXPECT_FLOAT_EQ(effects->volume, 0.7f);
    EXPECT_FLOAT_EQ(music->volume, 0.3f);
    EXPECT_FLOAT_EQ(audio->masterVolume, 0.7f);

    // Muting works through the manager's master volume. The sound volume set next, while muted,
    // must still reach both the effects group and the manager.
    Set("Audio", "Mute", "true");
    EXPECT_EQ(audio->masterVolume, 0.0f);
    Set("Audio", "SoundVolume", "0.25");
    Set("Audio", "StreamWriteDelay", "0.125");
    EXPECT_FLOAT_EQ(effects->volume, 0.25f);
    EXPECT_FLOAT_EQ(audio->soundVolume, 0.25f);
    EXPECT_FLOAT_EQ(audio->streamWriteDelay, 0.125f);
}

TEST_F(EngineConfigTest, FieldOfViewGoesToTheCameraWhenThereIsOne)
{
    // Registration applies the default FOV while no camera exists, and must get through that
    // without one.
    RegisterEngineVars(); // no camera yet: skipped
    ZScreenCamera camera;
    game->ScreenCamera = &camera;
    Set(nullptr, "FOV", "60");
    // The setting is in degrees and the camera works in radians: 60 degrees are about 1.047.
    EXPECT_FLOAT_EQ(camera.GetFieldOfView(), 60.0f * ZCamera::kRadiansPerDegree);
    // The camera is a local of this test, so the pointer is cleared before it goes out of scope.
    game->ScreenCamera = nullptr;
}

TEST_F(EngineConfigTest, FileValuesApplyInOrderWithTheirCallbacks)
{
    RegisterEngineVars();
    const std::string path = UserConfigFile("Config.ini");
    // Mixes what a hand-edited file may contain: a UTF-8 byte order mark, a comment, both kinds of
    // line end, and "=" as well as ":". "[null]" leads back to the unnamed section, where "yes"
    // counts as true. Of the two MasterVolume lines the later one wins, and "default" restores
    // 0.7.
    ASSERT_TRUE(WriteFileBytes(path, "\xEF\xBB\xBF"
                                     "; a comment\r\n"
                                     "DoLogging: true\n"
                                     "[Video]\n"
                                     "Tate = 9\n"
                                     "VSync: false\n"
                                     "[null]\n"
                                     "DevMode: yes\n"
                                     "[Audio]\n"
                                     "MasterVolume: 0.5\n"
                                     "MasterVolume: default\n"
                                     "[Extra]\n"
                                     "Unknown: 1\n"));
    ZConfigVars::Load(path.c_str());
    EXPECT_TRUE(game->DoLogging);
    EXPECT_EQ(game->Tate, 0);
    EXPECT_FALSE(game->VSync);
    EXPECT_TRUE(game->DevMode);
    EXPECT_FLOAT_EQ(game->MasterVolume, 0.7f);
    game->DoLogging = false;

    // The unknown section is kept as an empty section at the end.
    ASSERT_TRUE(game->SaveConfig());
    const std::string written = ReadFileBytes(path);
    EXPECT_NE(written.find("\r\n[Accessibility]\r\n"), std::string::npos);
    // The tail is 11 characters long: a blank line's 2, the header's 7 and the 2 of its line end.
    // Nothing may follow the header, so the unknown variable is dropped on saving.
    EXPECT_EQ(written.substr(written.size() - 11), "\r\n[Extra]\r\n");
    EXPECT_EQ(written.find("Unknown"), std::string::npos);
}

// A value outside its variable's range, in the file or typed, is moved into
// the range with one log line. The file's lines are logged after the whole
// file is applied: its FOV comes before the line that switches logging on.
TEST_F(EngineConfigTest, ValuesOutsideTheirRangeAreKeptInItAndLoggedOnce)
{
    RegisterEngineVars();
    ZConfigVar* fov = ZConfigVars::FindOrAddVar(ZHashedString(), ZHashedString("FOV"));
    // FOV gets a range for this test only, set before the file is loaded, because values are
    // checked while they are applied. With 0.05 as the lower end, the file's 0 falls just outside.
    fov->hasRange = true;
    fov->minimum = ZConfigValue::FromFloat(0.05f);
    fov->maximum = ZConfigValue::FromFloat(60.0f);
    const auto logText = [] {
        char path[ZFileUtil::kMaxPath];
        char resolved[ZFileUtil::kMaxPath];
        // Without a log file there is simply no text, so the counts are 0 instead of the test
        // failing here.
        if (!ZLog::GetInstance()->GetLogFilePath(path, sizeof(path)) ||
            !ZFileUtil::ResolvePath(path, resolved, sizeof(resolved)))
            return std::string();
        return ReadFileBytes(resolved);
    };
    const auto count = [&logText](const std::string& text) {
        const std::string log = logText();
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    };
    const std::string fovLine = "The setting FOV \"0\" lies outside its range 0.05 to 60: 0.05 is used.";
    const std::string volumeLine = "The setting Audio.MasterVolume \"3\" lies outside its range 0 to 1: 1 is used.";
    const size_t fovBefore = count(fovLine);
    const size_t volumeBefore = count(volumeLine);

    const std::string path = UserConfigFile("Config.ini");
    // FOV stands before the line that turns logging on, so its message appears only if messages
    // are held until the whole file is applied. Brightness -4 is moved to -1, which gives the
    // factor 2.
    ASSERT_TRUE(WriteFileBytes(path, "FOV: 0\r\nDoLogging: true\r\n[Audio]\r\nMasterVolume: 3\r\n"
                                     "[Video]\r\nBrightness: -4\r\n"));
    ZConfigVars::Load(path.c_str());
    EXPECT_FLOAT_EQ(game->FOV, 0.05f);
    EXPECT_FLOAT_EQ(game->MasterVolume, 1.0f);
    EXPECT_FLOAT_EQ(game->BrightnessFactor, 2.0f); // Brightness -1
    EXPECT_EQ(count(fovLine), fovBefore + 1);
    EXPECT_EQ(count(volumeLine), volumeBefore + 1);

    // Typed, it is logged at once.
    const std::string typed = "The setting FOV \"180\" lies outside its range 0.05 to 60: 60 is used.";
    const size_t typedBefore = count(typed);
    Set(nullptr, "FOV", "180");
    EXPECT_FLOAT_EQ(game->FOV, 60.0f);
    EXPECT_EQ(count(typed), typedBefore + 1);
    game->DoLogging = false;
}

TEST_F(EngineConfigTest, UnreadableFileIsNeitherAppliedNorReplaced)
{
    RegisterEngineVars();
    const std::string path = UserConfigFile("Config.ini");
    // A folder at this path exists but cannot be read as a file. That differs from a missing file,
    // for which Load writes the defaults; here the registered values must simply stay.
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0); // a folder where the file should be
    ZConfigVars::Load(path.c_str());
    EXPECT_TRUE(game->VSync);
}

// No stored window or full-screen size leaves the game without a picture:
// each side is 64 to 8192 pixels (the largest picture a device makes); a
// size outside, or one that is no whole number, takes the default (the
// desktop's size for the full screen) with one log line. Whether the
// display shows a full-screen size is a question of the pair (below).
TEST_F(EngineConfigTest, WindowAndFullScreenSizesKeepToWhatADeviceDraws)
{
    RegisterEngineVars(1920, 1080);
    game->DoLogging = true;
    const struct
    {
        const char* name;
        const char* text;
        i32 used;
        const char* line; // the end of the line logged, or null for none
    } cases[] = {
        {"WidthFullscreen", "0", 1920, "\"0\" lies outside its range 64 to 8192: 1920 is used."},
        {"WidthFullscreen", "-1", 1920, "\"-1\" lies outside its range 64 to 8192: 1920 is used."},
        {"WidthFullscreen", "2147483647", 1920, "\"2147483647\" lies outside its range 64 to 8192: 1920 is used."},
        {"WidthFullscreen", "1e40", 1920, "\"1e40\" is not a whole number; its default 1920 is used."},
        {"WidthFullscreen", "2560", 2560, nullptr},
        {"WidthFullscreen", "64", 64, nullptr},
        {"HeightFullscreen", "0", 1080, "\"0\" lies outside its range 64 to 8192: 1080 is used."},
        {"HeightFullscreen", "8193", 1080, "\"8193\" lies outside its range 64 to 8192: 1080 is used."},
        {"HeightFullscreen", "1e40", 1080, "\"1e40\" is not a whole number; its default 1080 is used."},
        {"HeightFullscreen", "1441", 1441, nullptr},
        {"WidthWindowed", "-1", 1024, "\"-1\" lies outside its range 64 to 8192: 1024 is used."},
        {"WidthWindowed", "2147483647", 1024, "\"2147483647\" lies outside its range 64 to 8192: 1024 is used."},
        {"WidthWindowed", "8192", 8192, nullptr},
        {"WidthWindowed", "200", 200, nullptr},
        {"HeightWindowed", "63", 768, "\"63\" lies outside its range 64 to 8192: 768 is used."},
        {"HeightWindowed", "abc", 768, "\"abc\" is not a whole number; its default 768 is used."},
        {"HeightWindowed", "100", 100, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        const std::string line = std::string("The setting Video.") + c.name + " " + (c.line ? c.line : "");
        const size_t before = CountInLog(line);
        const size_t all = CountInLog("The setting Video.");
        Set("Video", c.name, c.text);
        EXPECT_EQ(ZConfigVars::FindOrAddVar(ZHashedString("Video"), ZHashedString(c.name))->GetCurrent().GetInt(),
                  c.used);
        EXPECT_EQ(CountInLog("The setting Video."), all + (c.line ? 1 : 0));
        if (c.line)
        {
            EXPECT_EQ(CountInLog(line), before + 1);
        }
    }
    game->DoLogging = false;
}

namespace
{
// A mode source with nothing to offer: it answers false for every index and leaves the mode
// untouched. Together with a desktop of 0 x 0 it makes a display about which nothing is known.
bool NoModes(u32, ZDisplayMode&)
{
    return false;
}
} // namespace

// Start-up reads the full-screen size from a hand-written file and checks
// it as a pair: one the display shows (inside its desktop or one of its
// modes) is kept as stored; one it cannot show is replaced as a pair, by
// the desktop's size (its largest mode when the desktop is not known), with
// one line, never one side at a time into a size no display offers.
TEST_F(EngineConfigTest, AFullScreenSizeIsKeptOrReplacedAsAPair)
{
    const struct
    {
        const char* what;
        i32 desktopWidth, desktopHeight;
        ZDisplayModes::ModeSource modes;
        i32 width, height; // stored
        i32 usedWidth, usedHeight;
    } cases[] = {
        {"from a larger display", 1280, 720, &SmallDisplay, 1024, 768, 1280, 720},
        {"wider than the display", 1280, 720, &SmallDisplay, 1366, 720, 1280, 720},
        {"the desktop's", 1280, 720, &SmallDisplay, 1280, 720, 1280, 720},
        {"a mode of the display", 1280, 720, &SmallDisplay, 800, 600, 800, 600},
        {"no mode, inside the desktop", 1280, 720, &SmallDisplay, 1000, 700, 1000, 700},
        {"desktop not known", 0, 0, &SmallDisplay, 1024, 768, 1280, 720},
        {"desktop not known, inside a mode", 0, 0, &SmallDisplay, 1024, 576, 1024, 576},
        {"nothing known", 0, 0, &NoModes, 1024, 768, 1024, 768},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZConfigVars::Clear();
        ZDisplayModes::SetModeSource(c.modes);
        RegisterEngineVars(c.desktopWidth, c.desktopHeight);
        game->DoLogging = true;
        const std::string path = UserConfigFile("Config.ini");
        // The last line has no line end, and its height must be read all the same.
        ASSERT_TRUE(WriteFileBytes(path, "; my own\r\nDoLogging: true\r\n[Video]\r\nWidthFullscreen: " +
                                             std::to_string(c.width) + "\r\nHeightFullscreen: " +
                                             std::to_string(c.height)));
        const bool replaced = c.usedWidth != c.width || c.usedHeight != c.height;
        const std::string line = "The full-screen size " + std::to_string(c.width) + " x " +
                                 std::to_string(c.height) + " is larger than the display shows; " +
                                 (c.desktopWidth > 0 ? "the desktop's size " : "its largest mode ") +
                                 std::to_string(c.usedWidth) + " x " + std::to_string(c.usedHeight) + " is used.";
        const size_t before = CountInLog(line);
        const size_t all = CountInLog("The full-screen size ");
        const size_t settings = CountInLog("The setting Video.");
        ZConfigVars::Load(path.c_str());
        // Loading must not judge the pair: both sides lie within 64 to 8192, so neither gives a
        // range line.
        EXPECT_EQ(CountInLog("The setting Video."), settings) << "each side alone is a size";
        // Runs after the whole file is loaded, because width and height arrive one after the
        // other, and between them the new width would be paired with the old height.
        game->KeepFullscreenSizeShowable();
        // The mode source is taken out before the checks, so it does not carry over into later
        // tests.
        ZDisplayModes::SetModeSource(nullptr);
        EXPECT_EQ(game->WidthFullscreen, c.usedWidth);
        EXPECT_EQ(game->HeightFullscreen, c.usedHeight);
        EXPECT_EQ(CountInLog("The full-screen size "), all + (replaced ? 1 : 0));
        EXPECT_EQ(CountInLog(line), before + (replaced ? 1 : 0));
        // Written as a pair.
        ASSERT_TRUE(ZConfigVars::Save(path.c_str()));
        // Searching for both lines as one string also shows that they are adjacent and that a
        // replaced pair reaches the file, so the next start reads a size that needs no correction.
        EXPECT_NE(ReadFileBytes(path).find("WidthFullscreen: " + std::to_string(c.usedWidth) +
                                           "\r\nHeightFullscreen: " + std::to_string(c.usedHeight) + "\r\n"),
                  std::string::npos);
    }
    game->DoLogging = false;
}
