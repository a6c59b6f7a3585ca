// The program's frame, headless: the real start-up (preinit, init,
// postinit) on the built engine package, a few passes of the loop, then the
// pixels read back. The final target holds the scene (the depth backdrop)
// and the HUD with the engine font's frame-rate text; the back buffer shows the final target
// inside the aspect-keeping box with the background colour around it, or,
// when the box fills the window, holds the frame itself.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest-spi.h>

#include "GameObjectTestUtil.h"
#include "core/ZStreamMgr.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZRenderer.h"
#include "render/ZScreen.h"

namespace
{
std::string BuiltEnginePackage()
{
    return BuildRunFolder() + "Engine.zpk";
}

u32 Red(u32 argb) { return (argb >> 16) & 0xFF; }
u32 Green(u32 argb) { return (argb >> 8) & 0xFF; }
u32 Blue(u32 argb) { return argb & 0xFF; }

class EngineFrameTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetGameSingletons(); }
    void TearDown() override { StopGame(); }

    // Starts the game as the program does, with the top-level settings
    // given, on a 200 x 100 window showing a 4:3 picture with a blue
    // background around it; presentation is delayed so that the back buffer
    // still holds the last frame after a loop pass.
    ZBaseGame* StartGame(const std::string& settings)
    {
        const std::string folder = home.ProductFolder() + "/Config";
        const std::string config = settings +
                                   "\r\n[Video]\r\nFullscreen: false\r\nWidthWindowed: 200\r\nHeightWindowed: 100\r\n"
                                   "FixedAspectRatio: 1.333333\r\nDelayPresentation: true\r\n"
                                   "BackgroundColor: 0.000000,0.000000,1.000000,1.000000\r\n";
        std::error_code notMade;
        std::filesystem::create_directories(folder, notMade);
        EXPECT_FALSE(notMade) << notMade.message();
        EXPECT_TRUE(WriteFileBytes(folder + "/Config.ini", config));
        const std::string package = BuiltEnginePackage();
        EXPECT_EQ(access(package.c_str(), R_OK), 0) << "the engine package is not built: " << package;
        ZStreamMgr::GetInstance()->AddPackageSource(package.c_str());
        ZBaseGame* game = ZCore::GetGameInstance<ZBaseGame>();
        game->preinit();
        game->init();
        game->postinit();
        return game;
    }

    // The frame checks on a started game.
    void CheckFrames(ZBaseGame* game);

    void StopGame()
    {
        if (ZBaseGame* game = ZBaseGame::GetExistingGame())
            game->Shutdown();
        ResetGameSingletons();
        // The settings registry points into the game object that is gone.
        ZConfigVars::Clear();
    }

    ScopedHome home;
};

// White pixels of the target inside and outside the box where the HUD
// draws "FPS: n" (at 8, 8 in a font of about 13 pixels a line).
// The picture is read from the texture given, or from the target's own.
void CountTextPixels(ZRenderer* renderer, ZRenderTarget& target, int& inside, int& outside,
                     ZGfxTexture* texture = nullptr)
{
    inside = outside = 0;
    std::vector<u32> pixels(static_cast<size_t>(target.width) * target.height);
    ASSERT_TRUE(renderer->GetDevice()->ReadPixels(texture ? texture : target.texture, pixels.data(),
                                                  pixels.size() * 4));
    for (int y = 0; y < target.height; ++y)
        for (int x = 0; x < target.width; ++x)
        {
            const u32 p = pixels[y * target.width + x];
            if (Red(p) > 200 && Green(p) > 200 && Blue(p) > 200)
                (x >= 8 && x < 80 && y >= 8 && y < 24 ? inside : outside) += 1;
        }
}
}  // namespace

void EngineFrameTest::CheckFrames(ZBaseGame* game)
{
    ZRenderer* renderer = ZRenderer::GetInstance();
    ASSERT_TRUE(renderer->IsInitialised());
    for (int pass = 0; pass < 5 && game->PumpMessages(); ++pass)
        game->RunLoopPass();

    // The game area: the 4:3 box of the 200 x 100 back buffer.
    EXPECT_EQ(game->BackBufferWidth, 200);
    EXPECT_EQ(game->BackBufferHeight, 100);
    EXPECT_EQ(game->GameWidth, 133);
    EXPECT_EQ(game->GameHeight, 100);

    // The final target has the game area's size and holds the HUD text at
    // the top left: white glyph pixels there and nowhere else.
    ASSERT_NE(game->FinalRenderTarget, nullptr);
    ZRenderTarget& final = game->FinalRenderTarget->target;
    ASSERT_EQ(final.width, 133);
    ASSERT_EQ(final.height, 100);
    int inside = 0;
    int outside = 0;
    CountTextPixels(renderer, final, inside, outside);
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    // Behind it the scene shows the depth backdrop's grey.
    std::vector<u32> pixels(133 * 100);
    ASSERT_TRUE(renderer->GetDevice()->ReadPixels(final.texture, pixels.data(), pixels.size() * 4));
    for (int channel : {0, 8, 16})
        EXPECT_NEAR(static_cast<int>((pixels[50 * 133 + 66] >> channel) & 0xFF), 128, 2) << std::hex
                                                                                       << pixels[50 * 133 + 66];

    // The back buffer: blue bars left and right of the 4:3 box (x 33..166).
    pixels.assign(200 * 100, 0);
    ASSERT_TRUE(renderer->GetDevice()->ReadPixels(renderer->GetBackBuffer(), pixels.data(), pixels.size() * 4));
    for (int y : {0, 50, 99})
        for (int x : {0, 20, 180, 199})
            EXPECT_EQ(pixels[y * 200 + x], 0xFF0000FFu) << x << "," << y;
    EXPECT_NE(pixels[50 * 200 + 100], 0xFF0000FFu);

    EXPECT_FALSE(game->FinalPassSkipped);

    // The player drags the window to 320 x 240: the targets are made again
    // at the new game area. The final pass would now copy its target
    // unchanged, so it draws nothing and the frame goes straight to the
    // back buffer.
    ZWindowMessage resized;
    resized.type = ZWindowMessageType::ExitSizeMove;
    resized.width = 320;
    resized.height = 240;
    game->WindowProc(resized);
    game->RunLoopPass();
    EXPECT_EQ(game->GameWidth, 320);
    EXPECT_EQ(game->GameHeight, 240);
    ASSERT_EQ(final.width, 320);
    ASSERT_EQ(final.height, 240);
    EXPECT_TRUE(game->FinalPassSkipped);
    EXPECT_EQ(game->GetShownPictureTexture(), renderer->GetBackBuffer());
    CountTextPixels(renderer, final, inside, outside, renderer->GetBackBuffer());
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    pixels.assign(320 * 240, 0);
    ASSERT_TRUE(renderer->GetDevice()->ReadPixels(renderer->GetBackBuffer(), pixels.data(), pixels.size() * 4));
    EXPECT_NE(pixels[120 * 320 + 4], 0xFF0000FFu);  // no bars at 4:3
}

// Each test runs the game in a child process of its own: the shut-down at
// its end frees process-wide tables (the hashed strings among them) that the
// rest of this test program still uses.
TEST_F(EngineFrameTest, LoopDrawsTheHUDTextIntoTheFinalTargetAndTheBarsInTheBackground)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        RunChecksAndExit([&] {
            // Quick start: no intro darkens the scene.
            CheckFrames(StartGame("ShowFPS: true\r\nQuickStart: true\r\n"));
            StopGame();
        }),
        ::testing::ExitedWithCode(0), "");
}

TEST_F(EngineFrameTest, StartInConsoleOpensTheConsoleUnlessInDemoMode)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char* settings;
        bool open;
    };
    const Case cases[] = {
        {"StartInConsole: true\r\n", true},
        {"StartInConsole: true\r\nDemoMode: true\r\n", false},
        {"StartInConsole: false\r\n", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.settings);
        EXPECT_EXIT(
            RunChecksAndExit([&] {
                ZBaseGame* game = StartGame(c.settings);
                EXPECT_EQ(game->Console.IsOpen(), c.open);
                EXPECT_EQ(game->IsPaused(), c.open);
                game->RunLoopPass();
                // The open console writes its lines with the engine font;
                // with the frame-rate text off nothing else is white.
                int inside = 0;
                int outside = 0;
                CountTextPixels(ZRenderer::GetInstance(), game->FinalRenderTarget->target, inside, outside);
                EXPECT_EQ(inside + outside > 20, c.open);
                StopGame();
            }),
            ::testing::ExitedWithCode(0), "");
    }
}
