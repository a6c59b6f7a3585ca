// The title screen on the game started headless as the program starts it
// (no quick start, the built packages): after the intro the title opens on
// its press-start page; menu input walks to the television's shape page,
// where moving the overscan slider changes the setting the screen reads and
// the picture the television shows; New Game with the demo campaign chosen
// drops the player into its entry room.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>

#include "GameStartTestUtil.h"
#include "../game/GameObjectTestUtil.h"
#include "core/ZRandom.h"
#include "core/ZStreamMgr.h"
#include "game/ZConfigVars.h"
#include "game/app/OstrelGame.h"
#include "game/app/menus/CRTTunerPages.h"
#include "game/app/menus/CampaignMenu.h"
#include "game/app/menus/OstrelCRTMenu.h"
#include "game/app/menus/OstrelOptionMenus.h"
#include "game/app/menus/OstrelTitleMenu.h"
#include "game/display/DisplayRegistration.h"
#include "game/world/WorldRegistration.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZRenderTarget.h"
#include "render/ZRenderer.h"
#include "render/ZScreen.h"
#include "ui/ZMenuMgr.h"
#include "ui/ZMenuSlider.h"

namespace
{
// Loop passes until the condition holds (at most the given number).
template <class Condition>
bool RunUntil(OstrelGame* game, int passes, Condition condition)
{
    for (int pass = 0; pass < passes && game->PumpMessages(); ++pass)
    {
        if (condition())
            return true;
        game->RunLoopPass();
    }
    return condition();
}

// The television's picture as the game draws it now: one frame rendered
// (no game tick between two calls, the screen's grain from a fixed seed)
// and read back where it is shown.
std::vector<u32> DrawFinalPicture(OstrelGame* game)
{
    std::vector<u32> argb;
    if (!game->FinalRenderTarget)
    {
        ADD_FAILURE() << "the game has no final target";
        return argb;
    }
    ZSeedRand(1234);
    game->Render();
    ZRenderTarget& final = game->FinalRenderTarget->target;
    argb.assign(static_cast<size_t>(final.width) * final.height, 0);
    EXPECT_TRUE(ZRenderer::GetInstance()->GetDevice()->ReadPixels(game->GetShownPictureTexture(), argb.data(),
                                                                  u32(argb.size() * 4)));
    return argb;
}

// How many pixels of the band of rows [top, bottom) differ by more than a
// small step in some channel.
int ChangedPixels(const std::vector<u32>& a, const std::vector<u32>& b, int width, int top, int bottom)
{
    int changed = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < width; ++x)
        {
            const u32 p = a[static_cast<size_t>(y) * width + x];
            const u32 q = b[static_cast<size_t>(y) * width + x];
            for (int channel : {0, 8, 16})
                if (std::abs(static_cast<int>((p >> channel) & 0xFF) - static_cast<int>((q >> channel) & 0xFF)) > 4)
                {
                    ++changed;
                    break;
                }
        }
    return changed;
}


// From the press-start page on to New Game (the demo campaign chosen) or to
// the television's shape page.
void WalkFromTheTitle(ScopedHome& home, bool newGame)
{
    OstrelGame* game =
        StartGameInHome(home, "[Video]\r\nFullscreen: false\r\nWidthWindowed: 512\r\nHeightWindowed: 480\r\nCRTSim: true\r\n");
    ZMenuMgr* menus = ZMenuMgr::GetInstance();
    auto top = [&] { return menus->GetTopMenu(); };

    // After the intro: the game's title on its press-start page.
    ASSERT_TRUE(RunUntil(game, 3000, [&] { return dynamic_cast<OstrelTitleMenu*>(top()) != nullptr; }));
    OstrelTitleMenu* title = static_cast<OstrelTitleMenu*>(top());
    EXPECT_TRUE(title->pressStartShown);
    EXPECT_FALSE(game->DemoRunning) << "the title replaces the direct start";
    ASSERT_TRUE(RunUntil(game, 3000, [&] { return title->IsSettled() && menus->state == ZMenuMgr::kIdle; }));

    // Each step: the input, then passes until the page it leads to is up.
    auto accept = [&](const char* name) {
        ZMenu* menu = top();
        for (u32 i = 0; menu && i < menu->elements.Count(); ++i)
            if (menu->elements[i]->GetName() == ZHashedString(name))
                menu->selected = static_cast<i32>(i);
        menus->PostEvent(kMenuEventAccept);
    };
    accept("PressStart");
    ASSERT_TRUE(RunUntil(game, 3000, [&] { return !title->pressStartShown && title->IsSettled(); }));
    if (newGame)
    {
        // Two campaigns: the choice, then the demo's entry room with its
        // characters and the player in it, every menu closed.
        accept("NewGame");
        ASSERT_TRUE(RunUntil(game, 3000, [&] {
            return dynamic_cast<CampaignMenu*>(top()) != nullptr && menus->state == ZMenuMgr::kIdle;
        }));
        CampaignMenu* campaigns = static_cast<CampaignMenu*>(top());
        i32 demo = -1;
        for (u32 i = 0; i < campaigns->campaignFiles.Count(); ++i)
            if (campaigns->campaignFiles[i].EqualsNoCase("Ostrel.odd"))
                demo = static_cast<i32>(i);
        ASSERT_GE(demo, 0);
        ASSERT_LT(demo, CampaignMenu::kPerPage);
        campaigns->selected = CampaignMenu::kFirstCampaign + demo;
        menus->PostEvent(kMenuEventAccept);
        ASSERT_TRUE(RunUntil(game, 3000, [&] { return game->DemoRunning && !top(); }));
        RunUntil(game, 30, [] { return false; });
        EXPECT_TRUE(game->DemoRunning) << "started once, not again by the world shown";
        EXPECT_STREQ(game->Map.MapName.GetText(), "Ostrel_Start");
        EXPECT_NE(game->GetPlayer(), nullptr);
        return;
    }
    accept("Options");
    ASSERT_TRUE(RunUntil(game, 3000, [&] {
        return dynamic_cast<OstrelOptionsMenu*>(top()) != nullptr && menus->state == ZMenuMgr::kIdle;
    }));
    accept("CRT");
    ASSERT_TRUE(RunUntil(game, 3000, [&] {
        return dynamic_cast<OstrelCRTMenu*>(top()) != nullptr && menus->state == ZMenuMgr::kIdle;
    }));
    accept("TunerButton_Shape");
    ASSERT_TRUE(RunUntil(game, 3000, [&] {
        return dynamic_cast<CRTShapeMenu*>(top()) != nullptr && menus->state == ZMenuMgr::kIdle;
    }));
    CRTShapeMenu* shape = static_cast<CRTShapeMenu*>(top());
    EXPECT_EQ(menus->GetTopMenuFade(), 0.0f) << "the picture is not dimmed";

    // Down twice from Back reaches the overscan row; right moves it.
    const f32 before = game->Overscan;
    RunUntil(game, 3, [] { return false; });
    const std::vector<u32> pictureBefore = DrawFinalPicture(game);
    const std::vector<u32> pictureAgain = DrawFinalPicture(game);
    menus->PostEvent(kMenuEventDown);
    menus->PostEvent(kMenuEventDown);
    ASSERT_EQ(shape->GetSelectedElement(), shape->RowSlider(1));
    menus->PostEvent(kMenuEventRight);
    RunUntil(game, 3, [] { return false; });
    EXPECT_GT(game->Overscan, before);
    EXPECT_FLOAT_EQ(game->Overscan, std::stof(shape->RowSlider(1)->valueLabel->text.GetText()))
        << "the setting holds the shown text";

    // The screen reads the new overscan: the picture's scale changes, which
    // shows along the top band of the frame (above the tuner page's rows),
    // while drawing twice with nothing changed gives the same picture.
    const std::vector<u32> pictureAfter = DrawFinalPicture(game);
    ASSERT_EQ(pictureBefore.size(), pictureAfter.size());
    ASSERT_FALSE(pictureBefore.empty());
    const int width = game->FinalRenderTarget->target.width;
    const int band = game->FinalRenderTarget->target.height / 4;
    const int noise = ChangedPixels(pictureBefore, pictureAgain, width, 0, band);
    const int moved = ChangedPixels(pictureBefore, pictureAfter, width, 0, band);
    EXPECT_EQ(noise, 0) << "the same frame drawn twice differs";
    EXPECT_GT(moved, width * band / 50) << "moving the overscan left the picture as it was";
}

TEST(TitleWalkTest, TitleToTheShapePageMovesTheOverscan)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        RunChecksAndExit([] {
            ResetGameSingletons();
            ScopedHome home;
            WalkFromTheTitle(home, false);
            if (ZBaseGame* game = ZBaseGame::GetExistingGame())
                game->Shutdown();
            ResetGameSingletons();
            ZConfigVars::Clear();
        }),
        ::testing::ExitedWithCode(0), "");
}

TEST(TitleWalkTest, NewGameStartsTheChosenCampaignInItsEntryRoom)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        RunChecksAndExit([] {
            ResetGameSingletons();
            ScopedHome home;
            WalkFromTheTitle(home, true);
            if (ZBaseGame* game = ZBaseGame::GetExistingGame())
                game->Shutdown();
            ResetGameSingletons();
            ZConfigVars::Clear();
        }),
        ::testing::ExitedWithCode(0), "");
}
} // namespace
