// The window and full-screen sizes a hand-written Config.ini gives, as the
// real start-up takes them: a size is a pair, the display decides whether a
// full-screen size is shown, and a refused exclusive full screen is
// windowed for the run while the file keeps the player's choice.
#include <gtest/gtest.h>

#include <string>

#include "../game/GameObjectTestUtil.h"
#include "GameStartTestUtil.h"
#include "game/ZConfigVars.h"
#include "platform/ZDisplayModes.h"

namespace
{
std::string ConfigFile(const ScopedHome& home)
{
    return home.ProductFolder("Palovex") + "/Config/Config.ini";
}

i32 DefaultOf(const char* name)
{
    return ZConfigVars::FindOrAddVar(ZHashedString("Video"), ZHashedString(name))->defaultValue.GetInt();
}

std::string SizeLines(const char* width, i32 w, const char* height, i32 h)
{
    return std::string(width) + ": " + std::to_string(w) + "\r\n" + height + ": " + std::to_string(h) + "\r\n";
}

// The game started on the small display with an exclusive full screen of
// 640 x 480, which fits every desktop and is none of the display's modes.
OstrelGame* StartWithARefusedFullScreen(ScopedHome& home)
{
    ZDisplayModes::SetModeSource(&SmallDisplay);
    return StartGameInHome(home, "DoLogging: true\r\n[Video]\r\nFullscreen: true\r\n"
                                 "FullscreenWindowed: false\r\n"
                                 "WidthFullscreen: 640\r\nHeightFullscreen: 480\r\n");
}
} // namespace

// One side of a size that is not used (out of its range, or no whole
// number) takes the other with it: the pair's default is used, never the
// other side alone beside a replaced one (a strip of picture).
TEST(VideoSizeStartupTest, ASizeWithASideNotUsedIsReplacedAsAPair)
{
    const struct
    {
        const char* what;
        bool fullscreen;
        const char* sizes; // the [Video] lines
        bool replaced;
    } cases[] = {
        {"a window too narrow", false, "WidthWindowed: -5\r\nHeightWindowed: 100\r\n", true},
        {"a window too tall, height last", false, "WidthWindowed: 300\r\nHeightWindowed: 9000\r\n", true},
        {"a window's height no whole number", false, "HeightWindowed: 1e40\r\nWidthWindowed: 300\r\n", true},
        {"a full screen too narrow", true, "WidthFullscreen: -5\r\nHeightFullscreen: 100\r\n", true},
        {"a small window kept", false, "WidthWindowed: 300\r\nHeightWindowed: 100\r\n", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RunGameInChild([&] {
            ScopedHome home;
            const std::string mode = c.fullscreen ? "Fullscreen: true\r\nFullscreenWindowed: true\r\n"
                                                    "FullscreenWindowedStretch: false\r\n"
                                                  : "Fullscreen: false\r\n";
            OstrelGame* game = StartGameInHome(home, "DoLogging: true\r\n[Video]\r\n" + mode + c.sizes);
            const i32 width = c.fullscreen ? game->WidthFullscreen : game->WidthWindowed;
            const i32 height = c.fullscreen ? game->HeightFullscreen : game->HeightWindowed;
            const char* widthName = c.fullscreen ? "WidthFullscreen" : "WidthWindowed";
            const char* heightName = c.fullscreen ? "HeightFullscreen" : "HeightWindowed";
            if (c.replaced)
            {
                EXPECT_EQ(width, DefaultOf(widthName));
                EXPECT_EQ(height, DefaultOf(heightName));
                EXPECT_EQ(CountInLog(std::string("One side of the ") + (c.fullscreen ? "full-screen" : "window") +
                                     " size in the configuration file is not used, so the pair is replaced: " +
                                     std::to_string(width) + " x " + std::to_string(height) + " is used."),
                          1u);
            }
            else
            {
                EXPECT_EQ(width, 300);
                EXPECT_EQ(height, 100);
                EXPECT_EQ(CountInLog("so the pair is replaced"), 0u);
            }
            // The picture has the pair's size, and so has the file.
            EXPECT_EQ(game->BackBufferWidth, width);
            EXPECT_EQ(game->BackBufferHeight, height);
            game->Shutdown();
            ResetGameSingletons();
            EXPECT_NE(ReadFileBytes(ConfigFile(home)).find(SizeLines(widthName, width, heightName, height)),
                      std::string::npos);
        });
    }
}

// A full-screen size the display cannot show (larger than the desktop and
// every mode) is replaced at start-up by the desktop's size, as a pair.
TEST(VideoSizeStartupTest, AFullScreenSizeTheDisplayCannotShowIsReplacedAtStartUp)
{
    RunGameInChild([] {
        ScopedHome home;
        ZDisplayModes::SetModeSource(&SmallDisplay);
        OstrelGame* game = StartGameInHome(home, "DoLogging: true\r\n[Video]\r\nFullscreen: true\r\n"
                                                 "FullscreenWindowed: true\r\nFullscreenWindowedStretch: false\r\n"
                                                 "WidthFullscreen: 8000\r\nHeightFullscreen: 6000\r\n");
        ASSERT_GT(game->PrimaryMonitorWidth, 0);
        EXPECT_EQ(game->WidthFullscreen, game->PrimaryMonitorWidth);
        EXPECT_EQ(game->HeightFullscreen, game->PrimaryMonitorHeight);
        EXPECT_EQ(CountInLog("The full-screen size 8000 x 6000 is larger than the display shows; the desktop's "
                             "size "),
                  1u);
        game->Shutdown();
        ResetGameSingletons();
        ZDisplayModes::SetModeSource(nullptr);
    });
}

// The display refuses an exclusive full screen of a size it has no mode of:
// the run is windowed, and the file written at the end still asks for the
// full screen the player chose.
TEST(VideoSizeStartupTest, ARefusedExclusiveFullScreenIsWindowedForTheRunOnly)
{
    RunGameInChild([] {
        ScopedHome home;
        OstrelGame* game = StartWithARefusedFullScreen(home);
        EXPECT_EQ(CountInLog("Exclusive fullscreen was rejected. Reverting to logical windowed."), 1u);
        EXPECT_FALSE(game->Fullscreen);
        for (int pass = 0; pass < 5 && game->PumpMessages(); ++pass)
            game->RunLoopPass();
        EXPECT_FALSE(game->Fullscreen);
        game->Shutdown();
        ResetGameSingletons();
        ZDisplayModes::SetModeSource(nullptr);
        const std::string written = ReadFileBytes(ConfigFile(home));
        EXPECT_NE(written.find("\r\nFullscreen: true\r\nFullscreenWindowed: false\r\n"), std::string::npos)
            << written;
        EXPECT_NE(written.find(SizeLines("WidthFullscreen", 640, "HeightFullscreen", 480)), std::string::npos);
    });
}

// After the refusal the player's own choice counts again: asked once more
// (typed), the full screen is refused again and still kept in the file;
// a window typed is written as a window.
TEST(VideoSizeStartupTest, AChoiceTypedAfterARefusedFullScreenIsWhatTheFileKeeps)
{
    RunGameInChild([] {
        ScopedHome home;
        OstrelGame* game = StartWithARefusedFullScreen(home);
        const ZHashedString video("Video");
        const ZHashedString fullscreen("Fullscreen");
        const std::string kept = "\r\nFullscreen: true\r\nFullscreenWindowed: false\r\n";
        const std::string window = "\r\nFullscreen: false\r\nFullscreenWindowed: false\r\n";
        ASSERT_TRUE(ZConfigVars::SetFromText("true", video, fullscreen));
        EXPECT_FALSE(game->Fullscreen);
        EXPECT_EQ(CountInLog("Exclusive fullscreen was rejected."), 2u);
        ASSERT_TRUE(game->SaveConfig());
        EXPECT_NE(ReadFileBytes(ConfigFile(home)).find(kept), std::string::npos);
        ASSERT_TRUE(ZConfigVars::SetFromText("false", video, fullscreen));
        ASSERT_TRUE(game->SaveConfig());
        EXPECT_NE(ReadFileBytes(ConfigFile(home)).find(window), std::string::npos);
        game->Shutdown();
        ResetGameSingletons();
        ZDisplayModes::SetModeSource(nullptr);
        EXPECT_NE(ReadFileBytes(ConfigFile(home)).find(window), std::string::npos);
    });
}
