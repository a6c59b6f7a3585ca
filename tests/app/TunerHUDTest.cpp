// The television's tuner pages and the HUD on the game started headless in
// the demo room: the tuner's rows stand where the HUD's hearts and counters
// are shown, so the HUD gives way while a tuner page is on top. Read back
// from the game frame's HUD strip: the HUD's pixels are there under the
// television menu, gone under each tuner page, and back when the page
// closes.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "GameStartTestUtil.h"
#include "../game/GameObjectTestUtil.h"
#include "game/app/OstrelGame.h"
#include "game/app/menus/CRTTunerPages.h"
#include "game/app/menus/OstrelCRTMenu.h"
#include "game/display/LowResTargets.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZRenderTarget.h"
#include "render/ZRenderer.h"
#include "ui/ZMenuMgr.h"

namespace
{
// Loop passes until the menus are at rest (at most the given number).
void RunUntilIdle(OstrelGame* game, int passes)
{
    ZMenuMgr* menus = ZMenuMgr::GetInstance();
    for (int pass = 0; pass < passes && game->PumpMessages(); ++pass)
    {
        game->RunLoopPass();
        if (menus->state == ZMenuMgr::kIdle && menus->requests.Count() == 0 && pass > 3)
            return;
    }
}

// The pixels of the frame's 32-line HUD strip that differ from its most
// common colour (its clear colour): what the HUD drew there.
int HUDPixels(OstrelGame* game)
{
    ZRenderTarget& frame = game->CleanFrame->target;
    std::vector<u32> pixels(static_cast<size_t>(frame.width) * frame.height);
    EXPECT_TRUE(
        ZRenderer::GetInstance()->GetDevice()->ReadPixels(frame.texture, pixels.data(), u32(pixels.size() * 4)));
    std::map<u32, int> counts;
    const size_t strip = static_cast<size_t>(frame.width) * 32;
    for (size_t i = 0; i < strip; ++i)
        ++counts[pixels[i] & 0xFFFFFFu];
    int most = 0;
    for (const auto& entry : counts)
        most = std::max(most, entry.second);
    return static_cast<int>(strip) - most;
}

TEST(TunerHUDTest, TheHUDGivesWayWhileATunerPageIsOnTop)
{
    RunGameInChild([] {
        ScopedHome home;
        OstrelGame* game = StartGameInHome(home, "QuickStart: true\r\n\r\n[Video]\r\nFullscreen: false\r\n"
                                                 "WidthWindowed: 800\r\nHeightWindowed: 600\r\n");
        RunUntilPlaying(game);
        ASSERT_TRUE(game->DemoRunning);
        ASSERT_NE(game->CleanFrame, nullptr);
        ZMenuMgr* menus = ZMenuMgr::GetInstance();

        menus->OpenMenu(new OstrelCRTMenu());
        RunUntilIdle(game, 200);
        const int underTheMenu = HUDPixels(game);
        EXPECT_GT(underTheMenu, 40) << "the hearts and counters under the television menu";

        struct Page
        {
            const char* name;
            CRTTunerPage* (*make)();
        } pages[] = {
            {"shape", [] { return static_cast<CRTTunerPage*>(new CRTShapeMenu()); }},
            {"colour", [] { return static_cast<CRTTunerPage*>(new CRTColorMenu()); }},
            {"lighting", [] { return static_cast<CRTTunerPage*>(new CRTLightingMenu()); }},
            {"camera", [] { return static_cast<CRTTunerPage*>(new CRTCameraMenu()); }},
        };
        for (const Page& page : pages)
        {
            CRTTunerPage* tuner = page.make();
            tuner->Build();
            menus->OpenMenu(tuner);
            RunUntilIdle(game, 200);
            ASSERT_EQ(menus->GetTopMenu(), tuner) << page.name;
            EXPECT_EQ(HUDPixels(game), 0) << page.name << ": the HUD is drawn under the tuner's rows";

            menus->CloseMenu();
            RunUntilIdle(game, 200);
            ASSERT_NE(dynamic_cast<OstrelCRTMenu*>(menus->GetTopMenu()), nullptr) << page.name;
            EXPECT_EQ(HUDPixels(game), underTheMenu) << page.name << ": the HUD comes back";
        }
    });
}
} // namespace
