// The title's copyright line as the television shows it, read back from the
// final picture in windows of 4:3, 16:10 and 16:9 (and without the
// television, the frame fitted to the window): the main page (its
// entries' panel and, with a game in progress, the save's thumbnail in its
// frame beside them) leaves every pixel of the line as the press-start page
// shows it.
#include <functional>
#include <string>
#include <vector>

#include "FinalPicture.h"
#include "GameStartTestUtil.h"
#include "../game/GameObjectTestUtil.h"
#include "game/ZConsoleBackdrop.h"
#include "game/app/OstrelGame.h"
#include "game/app/menus/OstrelTitleMenu.h"
#include "game/display/TelevisionState.h"
#include "render/ZFont.h"
#include "ui/ZMenuMgr.h"

namespace
{
// The main page dims the picture behind it (the television's menu fade and
// the menus' backdrop follow the top menu's fade) and the press-start page
// does not. Both pictures are drawn with the fade held at the main page's,
// and without the film grain (new noise each frame drawn), so that they
// differ only where the pages draw over the picture.
void HeldFade(TelevisionState& out)
{
    OstrelGame::ReadTelevisionState(out);
    out.menuFade = 1.0f;
    out.grainIntensity = 0.0f;
}

void HoldTheFade(bool hold)
{
    TelevisionState::SetQuery(hold ? &HeldFade : &OstrelGame::ReadTelevisionState);
    if (ZConsoleBackdropShader* backdrop = dynamic_cast<ZConsoleBackdropShader*>(ZMenuMgr::GetInstance()->backdrop->shader))
        backdrop->followsMenuFade = !hold;
}

// Menu frames of 0.1 s until the condition holds (at most 10 s of them).
bool RunMenusUntil(OstrelGame* game, const std::function<bool()>& condition)
{
    ZMenuMgr* menus = ZMenuMgr::GetInstance();
    for (int i = 0; i < 100 && !condition(); ++i)
    {
        game->RealTime += 0.1f;
        game->FrameDelta = 0.1f;
        menus->Update(game->RealTime);
        game->GetMenuFont()->PostTick();
        game->GetDialogFont()->PostTick();
    }
    return condition();
}

// One menu frame (the title queues its lines), drawn and read back.
std::vector<u32> Picture(OstrelGame* game)
{
    game->RealTime += 0.02f;
    game->FrameDelta = 0.02f;
    ZMenuMgr::GetInstance()->Update(game->RealTime);
    std::vector<u32> picture = DrawFinalPicture(game);
    game->GetMenuFont()->PostTick();
    game->GetDialogFont()->PostTick();
    return picture;
}

// Where two pictures of one size differ: the pixels and their rows and
// columns.
struct Band
{
    std::vector<size_t> pixels;
    int top = 0, bottom = -1, left = 0, right = -1;
    int Rows() const { return bottom - top + 1; }
};

Band Difference(const std::vector<u32>& a, const std::vector<u32>& b, int width)
{
    Band band;
    band.top = band.left = 1 << 30;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (Differs(a[i], b[i]))
        {
            band.pixels.push_back(i);
            band.top = std::min(band.top, static_cast<int>(i / width));
            band.bottom = std::max(band.bottom, static_cast<int>(i / width));
            band.left = std::min(band.left, static_cast<int>(i % width));
            band.right = std::max(band.right, static_cast<int>(i % width));
        }
    return band;
}

void CheckCopyrightLine(OstrelGame* game, int width, int height)
{
    const std::string where = std::to_string(width) + "x" + std::to_string(height);
    game->SetAllVideoOptions(width, height, false, false, false, false, 0, 0);
    ASSERT_EQ(game->FinalRenderTarget->target.width, width) << where;
    ZMenuMgr* menus = ZMenuMgr::GetInstance();
    menus->OpenMenu(new OstrelTitleMenu(false));
    ASSERT_TRUE(RunMenusUntil(game, [&] {
        const OstrelTitleMenu* title = dynamic_cast<OstrelTitleMenu*>(menus->GetTopMenu());
        return title && title->IsSettled() && menus->state == ZMenuMgr::kIdle;
    })) << where;
    OstrelTitleMenu* title = static_cast<OstrelTitleMenu*>(menus->GetTopMenu());
    ASSERT_TRUE(title->pressStartShown) << where;
    ASSERT_FALSE(title->copyrightText.IsEmpty()) << where;

    // The line's pixels: where the press-start page's picture changes when
    // the line is left out (its glow included).
    const std::vector<u32> withLine = Picture(game);
    const ZString copyright = title->copyrightText;
    title->copyrightText = ZString();
    const std::vector<u32> withoutLine = Picture(game);
    title->copyrightText = copyright;
    ASSERT_EQ(withLine.size(), static_cast<size_t>(width) * height) << where;
    ASSERT_EQ(withoutLine.size(), withLine.size()) << where;
    const Band line = Difference(withLine, withoutLine, width);
    ASSERT_GT(line.pixels.size(), 200u) << where << ": the copyright line is not shown";
    EXPECT_GT(line.top, height / 2) << where << ": the line is shown in the lower half";
    // And whole: as tall as its text shown at the press-start line's place,
    // well inside the picture (the glass bends a line lower down, which
    // only makes it taller), and clear of the picture's edges.
    const ZString pressStart = title->pressStartText;
    title->pressStartText = copyright;
    title->copyrightText = ZString();
    const std::vector<u32> higher = Picture(game);
    title->pressStartText = ZString();
    const Band whole = Difference(higher, Picture(game), width);
    title->pressStartText = pressStart;
    title->copyrightText = copyright;
    ASSERT_GT(whole.pixels.size(), 200u) << where << ": the line's text is not shown higher up";
    EXPECT_LT(whole.bottom, line.top) << where;
    EXPECT_GE(line.Rows(), whole.Rows() - 1) << where << ": the line is cut (" << line.Rows() << " rows of "
                                             << whole.Rows() << ")";
    EXPECT_GT(line.left, 0) << where;
    EXPECT_LT(line.right, width - 1) << where;
    EXPECT_LT(line.bottom, height - 1) << where;

    // The main page with Continue chosen: its entries' panel and the
    // thumbnail's frame are up.
    menus->PostEvent(kMenuEventAccept);
    ASSERT_TRUE(RunMenusUntil(game, [&] { return !title->pressStartShown && title->IsSettled(); })) << where;
    ASSERT_NE(title->thumbnailFrame, nullptr) << where;
    ASSERT_EQ(title->GetSelectedElement()->GetName(), ZHashedString("Continue")) << where;
    const std::vector<u32> mainPage = Picture(game);
    ASSERT_EQ(mainPage.size(), withLine.size()) << where;
    int covered = 0;
    for (size_t i : line.pixels)
        if (Differs(mainPage[i], withLine[i]))
            ++covered;
    EXPECT_EQ(covered, 0) << where << ": of the copyright line's " << line.pixels.size()
                          << " pixels, the main page changes some (rows " << line.top << " to " << line.bottom << ")";

    menus->CloseAll(0);
    RunMenusUntil(game, [&] { return menus->GetTopMenu() == nullptr; });
}

TEST(TitlePictureTest, MainPageLeavesTheCopyrightLineAsShownAtThreeShapes)
{
    RunGameInChild([] {
        ScopedHome home;
        OstrelGame* game = StartGameInHome(home, "QuickStart: true\r\n\r\n[Video]\r\nFullscreen: false\r\n"
                                                 "WidthWindowed: 800\r\nHeightWindowed: 600\r\n");
        RunUntilPlaying(game);
        ASSERT_NE(game->GetPlayer(), nullptr) << "a game in progress: the title offers Continue";
        ASSERT_TRUE(game->CRTSim) << "the television is on by default";
        HoldTheFade(true);
        for (const auto& size : {std::pair<int, int>{1024, 768}, {1280, 800}, {1280, 720}})
            CheckCopyrightLine(game, size.first, size.second);
        // Without the television the frame is fitted to the window.
        game->CRTSim = false;
        OstrelGame::OnCRTSimChanged();
        CheckCopyrightLine(game, 1280, 720);
        CheckCopyrightLine(game, 800, 600);
        HoldTheFade(false);
    });
}
} // namespace
