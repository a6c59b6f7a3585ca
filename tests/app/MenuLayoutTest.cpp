// Every menu page of the game at the window sizes players have: the game
// started headless on the built packages, each page opened on its own at
// 800 x 600, 1024 x 768, 1280 x 720, 1280 x 800 and 1920 x 1080, and in
// German at 800 x 600, and drawn once. The text boxes come from the menu framework (each element's laid
// out rectangle, and the text a page draws beside its elements), mapped
// from the menu canvas onto the window: no two of a page may overlap and
// none may leave the window. Long lists scroll: the bindings list with its
// last line chosen shows it. Beside the pages: the tuner's picture shows
// only beside tuner pages.
#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "GameStartTestUtil.h"
#include "MenuPages.h"
#include "../game/GameObjectTestUtil.h"
#include "game/ZConfigVars.h"
#include "game/ZLanguageSetting.h"
#include "game/app/OstrelGame.h"
#include "game/app/menus/CRTTunerPages.h"
#include "game/app/menus/CampaignMenu.h"
#include "game/app/menus/OstrelTitleMenu.h"
#include "render/ZFont.h"
#include "render/ZRenderer.h"
#include "ui/ZEngineMenus.h"
#include "ui/ZMenuMgr.h"

namespace
{
using namespace menu_pages;

struct TextBox
{
    std::string text;
    f32 left, top, right, bottom;  // window pixels
    // The width of two spaces of the text's font and size (window pixels);
    // 0 for a slider's bar.
    f32 twoSpaces = 0.0f;
};

// An element's rectangle, or a text's, from the menu canvas to the window.
TextBox ToWindow(const OstrelGame* game, const std::string& text, const ZVector2& topLeft, const ZVector2& size)
{
    TextBox box;
    box.text = text;
    box.left = topLeft.x / game->CanvasScaleX - game->CanvasOffsetX;
    box.top = topLeft.y / game->CanvasScaleY - game->CanvasOffsetY;
    box.right = (topLeft.x + size.x) / game->CanvasScaleX - game->CanvasOffsetX;
    box.bottom = (topLeft.y + size.y) / game->CanvasScaleY - game->CanvasOffsetY;
    return box;
}

// Where a page keeps what it does not show: thousands of units off the
// canvas (the campaign list's page arrows on a single page, the bindings
// lines outside the shown window).
bool Parked(const ZMenuElement* e)
{
    return e->anchor.x < -5000.0f || e->anchor.x > 6000.0f || e->anchor.y < -5000.0f || e->anchor.y > 6000.0f;
}

// Two spaces of the font at the scale, in window pixels.
f32 TwoSpaces(const OstrelGame* game, ZFont* font, f32 scale)
{
    f32 width = 0.0f, height = 0.0f;
    font->MeasureText("  ", 0x7FFFFFFF, &width, &height, scale, scale, 0.0f, 0.0f, false);
    return width / game->CanvasScaleX;
}

// The boxes of the texts the page draws: every element with a font and a
// size (texts, and the sliders' bars), and the texts a page draws beside
// its elements (the menu font's texts of this frame that no element
// queued, as the font lays them out: the campaign list's highlighted name,
// the translators' help).
std::vector<TextBox> TextBoxes(OstrelGame* game, ZMenu* menu)
{
    std::vector<TextBox> boxes;
    std::vector<std::string> drawn;
    for (ZMenuElement* e : menu->elements)
    {
        drawn.push_back(e->text.GetText());
        if (e->font && e->size.x > 0.0f && e->size.y > 0.0f && !Parked(e))
        {
            boxes.push_back(ToWindow(game, e->text.IsEmpty() ? "(bar)" : e->text.GetText(), e->topLeft, e->size));
            if (!e->text.IsEmpty())
                boxes.back().twoSpaces = TwoSpaces(game, e->font, e->textScale);
        }
    }
    ZFont* font = game->GetMenuFont();
    for (const ZTextRecord& record : font->GetQueue())
    {
        const std::string text(record.text ? record.text : "", record.length);
        // A shadow comes with its text: one box for both. A slider draws its
        // bar and knob as pictures in a line of their own (boxed above), a
        // text field its brackets beside its text.
        const bool words = std::any_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
        if (!words || static_cast<u8>(text[0]) == ZString::kInlineCodeByte ||
            std::find(drawn.begin(), drawn.end(), text) != drawn.end())
            continue;
        drawn.push_back(text);
        f32 width = 0.0f, height = 0.0f;
        font->MeasureText(text.c_str(), 0x7FFFFFFF, &width, &height, record.scaleX, record.scaleY, record.widthLimit,
                          record.heightLimit, false);
        boxes.push_back(ToWindow(game, text, ZVector2(record.x, record.y), ZVector2(width, height)));
        boxes.back().twoSpaces = TwoSpaces(game, font, record.scaleX);
    }
    return boxes;
}

// No string table's backslash-n shown as it is; inside the window, and
// apart from every other box: boxes side by side on one line keep a gap of
// a quarter of the lower one's height, and two texts at least two spaces
// of the larger one, so that they never read as one phrase; lines of a
// list may touch (the layout's rounding down to whole canvas units lets
// them overlap by up to 2 pixels).
void CheckBoxes(const std::vector<TextBox>& boxes, int width, int height, const std::string& where)
{
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        const TextBox& a = boxes[i];
        EXPECT_EQ(a.text.find("\\n"), std::string::npos) << where << ": \"" << a.text << "\" shows a backslash-n";
        EXPECT_TRUE(a.left >= -2.0f && a.top >= -2.0f && a.right <= width + 2.0f && a.bottom <= height + 2.0f)
            << where << ": \"" << a.text << "\" leaves the window: " << a.left << ", " << a.top << " to " << a.right
            << ", " << a.bottom;
        for (size_t j = i + 1; j < boxes.size(); ++j)
        {
            const TextBox& b = boxes[j];
            const f32 phrase = a.twoSpaces > 0.0f && b.twoSpaces > 0.0f ? std::max(a.twoSpaces, b.twoSpaces) : 0.0f;
            const f32 gap = std::max(0.25f * std::min(a.bottom - a.top, b.bottom - b.top), phrase);
            const f32 across = std::min(a.right, b.right) - std::max(a.left, b.left) + gap;
            const f32 down = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
            EXPECT_FALSE(across > 2.0f && down > 2.0f)
                << where << ": \"" << a.text << "\" and \"" << b.text << "\" overlap or touch";
        }
    }
}

// What draws beside a page: the tuner's picture shows beside the tuner
// pages' rows only.
void CheckSurroundings(OstrelGame* game, ZMenu* top, const std::string& where)
{
    const bool tunerPage = dynamic_cast<CRTTunerPage*>(top) != nullptr;
    for (ZDrawable* tuner : {game->TunerBackQuad, game->TunerBallQuad})
    {
        if (tuner)
        {
            EXPECT_EQ(tuner->enabled, tunerPage) << where << ": the tuner's picture";
        }
    }
}

void CheckPages(ScopedHome& home)
{
    OstrelGame* game = StartGameInHome(
        home, "QuickStart: true\r\n\r\n[Video]\r\nFullscreen: false\r\nWidthWindowed: 800\r\nHeightWindowed: 600\r\n");
    RunUntilPlaying(game);
    ASSERT_TRUE(game->DemoRunning);
    ASSERT_NE(game->GetPlayer(), nullptr) << "a game in progress: the title offers Continue";
    ZMenuMgr* menus = ZMenuMgr::GetInstance();
    // English at every size, then each language that comes with the game
    // (its words longer than English ones) at the narrowest.
    const struct
    {
        const char* language;
        int width, height;
    } runs[] = {{"", 800, 600},        {"", 1024, 768},  {"", 1280, 720},
                {"", 1280, 800},       {"", 1920, 1080}, {"Deutsch", 800, 600}};
    for (const auto& run : runs)
    {
        const int size[2] = {run.width, run.height};
        ZLanguageSetting::Apply(run.language);
        game->SetAllVideoOptions(size[0], size[1], false, false, false, false, 0, 0);
        ASSERT_EQ(game->GameWidth, size[0]);
        ASSERT_EQ(game->GameHeight, size[1]);
        for (const Page& page : Pages())
        {
            const std::string where = std::string(page.name) + " at " + std::to_string(size[0]) + "x" +
                                      std::to_string(size[1]) + (*run.language ? " in " : "") + run.language;
            page.open(game);
            RunMenus(game, 6);
            ZMenu* top = menus->GetTopMenu();
            ASSERT_NE(top, nullptr) << where;
            // One more frame, its texts queued, then drawn once.
            menus->Update(game->RealTime);
            CheckBoxes(TextBoxes(game, top), size[0], size[1], where);
            CheckSurroundings(game, top, where);
            game->Render();
            game->GetMenuFont()->PostTick();
            game->GetDialogFont()->PostTick();
            menus->CloseAll(0);
            RunMenus(game, 3);
        }
    }
}

TEST(MenuLayoutTest, EveryPageFitsTheWindowWithoutOverlapsAtFiveSizes)
{
    RunGameInChild([] {
        ScopedHome home;
        CheckPages(home);
    });
}
} // namespace
