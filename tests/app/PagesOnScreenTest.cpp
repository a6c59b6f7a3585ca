// The menu pages as a player sees them at 800 x 600, 1280 x 720, 1280 x 800
// and 1920 x 1080: every page of the game opened, drawn, and read back from
// the shown picture. What a part of a page draws is found by drawing the
// page again without it: the pixels that change are its own. Every panel
// with its border, every glow of a line and every text stays inside the
// picture and clear of its edges; on the pages whose lines stand on panels,
// each glow and each text stays within the panel's sides; the tuner pages'
// labels keep the margin of their Back; the Export notice's text (a long
// folder path) is whole on screen; the credits stand in the middle of their
// panel; the language help names no address when none is set; the title
// after a return from the game looks as it does when it is reached from its
// press-start page.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "FinalPicture.h"
#include "GameRun.h"
#include "MenuPages.h"
#include "game/app/menus/CRTTunerPages.h"
#include "render/ZFont.h"
#include "ui/ZEngineMenus.h"
#include "ui/ZMenuSlider.h"

namespace
{
struct WindowSize
{
    int width;
    int height;
};

void PrintTo(const WindowSize& s, std::ostream* os)
{
    *os << s.width << "x" << s.height;
}

// The pixels a part of the page draws: where two pictures differ.
struct Footprint
{
    int width = 0;
    int height = 0;
    std::vector<bool> mask;
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;

    Footprint(const std::vector<u32>& a, const std::vector<u32>& b, int w, int h) : width(w), height(h), mask(a.size())
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const size_t i = static_cast<size_t>(y) * w + x;
                if (!Differs(a[i], b[i]))
                    continue;
                mask[i] = true;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    bool Empty() const { return right < 0; }
    bool At(int x, int y) const { return mask[static_cast<size_t>(y) * width + x]; }
    // Clear of the picture's edges (a part cut by an edge touches it).
    bool Inside() const { return !Empty() && left > 0 && top > 0 && right < width - 1 && bottom < height - 1; }
    // The leftmost and rightmost changed pixel of a row; false when none.
    bool Row(int y, int& from, int& to) const
    {
        from = width;
        to = -1;
        for (int x = 0; x < width; ++x)
            if (At(x, y))
            {
                from = std::min(from, x);
                to = x;
            }
        return to >= 0;
    }
};

std::string Describe(const Footprint& f)
{
    return "x " + std::to_string(f.left) + " to " + std::to_string(f.right) + ", y " + std::to_string(f.top) +
           " to " + std::to_string(f.bottom) + " of " + std::to_string(f.width) + " x " + std::to_string(f.height);
}

class PagesOnScreen
{
public:
    explicit PagesOnScreen(GameRun& run) : run(run), game(run.game) {}

    ZMenu* Top() const { return GameRun::TopMenu(); }

    // The page drawn as it stands: a menu frame (its texts queued) without
    // time passing, drawn and read back.
    std::vector<u32> Picture()
    {
        ZMenuMgr::GetInstance()->Update(game->RealTime);
        std::vector<u32> picture = DrawFinalPicture(game);
        game->GetMenuFont()->PostTick();
        game->GetDialogFont()->PostTick();
        return picture;
    }

    // The page as it stands, drawn until it holds still (what the last step
    // queued, the HUD's text, gone; the darkening behind the menus at
    // rest): the same as two drawings before.
    std::vector<u32> Shown()
    {
        std::vector<u32> before = Picture();
        Picture();
        std::vector<u32> shown = Picture();
        int pairs = 0;
        for (; pairs < 30 && !Footprint(before, shown, size.width, size.height).Empty(); ++pairs)
        {
            before = shown;
            Picture();
            shown = Picture();
        }
        EXPECT_LT(pairs, 30) << "the page does not hold still";
        return shown;
    }

    // What changes when the change is made, against the picture as it was.
    // The television shows its two composite frames in turn, so pictures
    // are compared two drawings apart, and the page is drawn twice more
    // after the change is undone.
    Footprint Part(const std::vector<u32>& shown, const std::function<void(bool)>& without)
    {
        without(true);
        Picture();
        const std::vector<u32> less = Picture();
        without(false);
        Picture();
        Picture();
        return Footprint(shown, less, size.width, size.height);
    }

    // The page's panels (the quads of those shown hidden).
    Footprint Panels(const std::vector<u32>& shown)
    {
        ZMenu* menu = Top();
        std::vector<bool> was;
        for (ZMenuUnderlay* u : menu->underlays)
            was.push_back(u->renderInstance->enabled);
        return Part(shown, [&](bool hide) {
            for (size_t i = 0; i < menu->underlays.Count(); ++i)
                menu->underlays[static_cast<u32>(i)]->renderInstance->enabled = hide ? false : was[i];
        });
    }

    // The glows behind the page's elements (the quads of those shown).
    Footprint Glows(const std::vector<u32>& shown, const std::vector<ZMenuElement*>& elements)
    {
        std::vector<bool> was;
        for (ZMenuElement* e : elements)
            was.push_back(e->renderInstance->enabled);
        return Part(shown, [&](bool hide) {
            for (size_t i = 0; i < elements.size(); ++i)
                elements[i]->renderInstance->enabled = hide ? false : was[i];
        });
    }

    // The texts of the elements (emptied for one picture, their layout
    // kept).
    Footprint Texts(const std::vector<u32>& shown, const std::vector<ZMenuElement*>& elements)
    {
        std::vector<ZString> kept;
        for (ZMenuElement* e : elements)
            kept.push_back(e->text);
        return Part(shown, [&](bool hide) {
            for (size_t i = 0; i < elements.size(); ++i)
                elements[i]->text = hide ? ZString() : kept[i];
        });
    }

    std::vector<ZMenuElement*> Elements() const
    {
        return std::vector<ZMenuElement*>(Top()->elements.begin(), Top()->elements.end());
    }

    // The checks every page takes: its panels, their borders, its glows and
    // its texts inside the picture, clear of its edges; on a page whose
    // lines stand on panels, every glow and every text within the sides of
    // the panels at its height.
    void CheckPanelsAndGlows(const std::string& where, bool glowsOnPanels)
    {
        const std::vector<u32> shown = Shown();
        const Footprint panels = Panels(shown);
        EXPECT_TRUE(Top()->underlays.Count() == 0 || panels.Inside())
            << where << ": the panels reach the picture's edge: " << Describe(panels);
        const Footprint glows = Glows(shown, Elements());
        EXPECT_TRUE(glows.Empty() || glows.Inside()) << where << ": a glow reaches the picture's edge: "
                                                     << Describe(glows);
        const Footprint texts = Texts(shown, Elements());
        EXPECT_TRUE(texts.Empty() || texts.Inside()) << where << ": a text reaches the picture's edge: "
                                                     << Describe(texts);
        if (!glowsOnPanels)
            return;
        ExpectOnPanels(where, "glows", glows, panels);
        ExpectOnPanels(where, "texts", texts, panels);
    }

    // Each row of the part lies within the leftmost and rightmost pixel of
    // the panels in that row.
    static void ExpectOnPanels(const std::string& where, const char* what, const Footprint& part,
                               const Footprint& panels)
    {
        int outside = 0;
        std::string first;
        for (int y = std::max(part.top, 0); y <= part.bottom; ++y)
        {
            int from = 0, to = 0, panelFrom = 0, panelTo = 0;
            if (!part.Row(y, from, to))
                continue;
            // A pixel of slack for the rounding of the two to whole units.
            const bool onPanel = panels.Row(y, panelFrom, panelTo) && from >= panelFrom - 2 && to <= panelTo + 2;
            if (!onPanel && outside++ == 0)
                first = "row " + std::to_string(y) + ": " + what + " " + std::to_string(from) + " to " +
                        std::to_string(to) + ", panel " + std::to_string(panelFrom) + " to " +
                        std::to_string(panelTo);
        }
        EXPECT_EQ(outside, 0) << where << ": " << what << " run past the panel's sides in " << outside
                              << " rows; first " << first;
    }

    // Opens a page from play: the pause key, then each entry accepted in
    // turn with the menus' keys.
    bool Open(const std::vector<const char*>& entries)
    {
        if (!run.PressMenu("Pause", "General"))
            return false;
        for (const char* entry : entries)
            if (!run.AcceptMenuEntry(entry))
                return false;
        return true;
    }

    // Back to play: every menu closed.
    void CloseAll()
    {
        ZMenuMgr::GetInstance()->CloseAll(0);
        run.StepUntil([] { return !GameRun::TopMenu() && GameRun::MenusSettled(); }, 600);
    }

    void SetSize(const WindowSize& s)
    {
        size = s;
        game->SetAllVideoOptions(s.width, s.height, false, false, false, false, 0, game->FXAA);
        run.StepFor(0.25f);
        ASSERT_EQ(game->FinalRenderTarget->target.width, s.width);
        ASSERT_EQ(game->FinalRenderTarget->target.height, s.height);
    }

    GameRun& run;
    OstrelGame* game;
    WindowSize size{};
};

const WindowSize kSizes[] = {{800, 600}, {1280, 720}, {1280, 800}, {1920, 1080}};

std::string At(const char* page, const WindowSize& s)
{
    return std::string(page) + " at " + std::to_string(s.width) + "x" + std::to_string(s.height);
}

// Every page of the game (menu_pages::Pages), each opened on its own, at
// each of the four sizes (one size a test, so the sizes run side by side).
// The tuner pages' rows stand beside the picture, on no panel.
class EveryPageOnScreenTest : public ::testing::TestWithParam<WindowSize>
{
};

TEST_P(EveryPageOnScreenTest, KeepsItsPanelsGlowsAndTextsOnScreen)
{
    const WindowSize size = GetParam();
    RunGameInChild([size] {
        ScopedHome home;
        GameRun run(home);
        ASSERT_TRUE(run.Started());
        PagesOnScreen pages(run);
        ZMenuMgr* menus = ZMenuMgr::GetInstance();
        pages.SetSize(size);
        for (const menu_pages::Page& page : menu_pages::Pages())
        {
            const std::string where = At(page.name, size);
            page.open(run.game);
            menu_pages::RunMenus(run.game, 6);
            ZMenu* top = pages.Top();
            ASSERT_NE(top, nullptr) << where;
            const bool rowsOnPanels = top->underlays.Count() > 0 && dynamic_cast<CRTTunerPage*>(top) == nullptr;
            pages.CheckPanelsAndGlows(where, rowsOnPanels);
            menus->CloseAll(0);
            menu_pages::RunMenus(run.game, 3);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Sizes, EveryPageOnScreenTest, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<WindowSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// The tuner pages' row labels start no further left than Back's text, and
// before a row is chosen nothing but Back's glow stands in the Back panel.
TEST(PagesOnScreenTest, TunerLabelsKeepTheMarginAndTheBackPanelHoldsNoBar)
{
    RunGameInChild([] {
        ScopedHome home;
        GameRun run(home);
        ASSERT_TRUE(run.Started());
        PagesOnScreen pages(run);
        for (const WindowSize& size : kSizes)
        {
            pages.SetSize(size);
            for (const char* button : {"TunerButton_Shape", "TunerButton_Color"})
            {
                const std::string where = At(button, size);
                ASSERT_TRUE(pages.Open({"Options", "CRT", button})) << where;
                CRTTunerPage* page = GameRun::TopMenuAs<CRTTunerPage>();
                ASSERT_NE(page, nullptr) << where;
                const std::vector<u32> shown = pages.Shown();
                std::vector<ZMenuElement*> labels;
                for (u32 i = 2; i < page->elements.Count(); i += 3)
                    labels.push_back(page->elements[i]);
                const Footprint labelTexts = pages.Texts(shown, labels);
                const Footprint backText = pages.Texts(shown, {page->elements[0]});
                ASSERT_FALSE(labelTexts.Empty() || backText.Empty()) << where;
                // A few pixels for the letters' own sides.
                EXPECT_GE(labelTexts.left, backText.left - 4)
                    << where << ": a label starts at x " << labelTexts.left << ", Back at " << backText.left;
                EXPECT_TRUE(pages.Glows(shown, {page->elements[1]}).Empty())
                    << where << ": the empty help draws a bar";
                pages.CloseAll();
            }
        }
    });
}

// The Export notice names the folder the tables went to; a player's
// documents folder may be deep: the whole path shows, broken after a
// slash, on the panel and on screen.
TEST(PagesOnScreenTest, TheExportNoticeShowsTheWholeFolderOnScreen)
{
    RunGameInChild([] {
        ScopedHome home;
        GameRun run(home);
        ASSERT_TRUE(run.Started());
        const std::string documents = home.Path() + "/home/firstname.lastname-of-a-player/Documents";
        std::error_code notMade;
        std::filesystem::create_directories(documents, notMade);
        ASSERT_FALSE(notMade) << notMade.message();
        setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
        PagesOnScreen pages(run);
        for (const WindowSize& size : kSizes)
        {
            const std::string where = At("export notice", size);
            pages.SetSize(size);
            ASSERT_TRUE(pages.Open({"Options", "Language", "Help", "Export"})) << where;
            ZNoticeMenu* notice = GameRun::TopMenuAs<ZNoticeMenu>();
            ASSERT_NE(notice, nullptr) << where;
            std::string text = notice->message->text.GetText();
            EXPECT_NE(text.find("/\n"), std::string::npos) << where << ": the path does not break after a slash";
            // A break stands for the space it took, or between two
            // characters of the path: the whole path is there, spaces aside.
            const auto bare = [](std::string t) {
                t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == '\n' || c == ' '; }), t.end());
                return t;
            };
            EXPECT_NE(bare(text).find(bare(documents + "/My Games/Palovex/Localization/English")), std::string::npos)
                << where << ": " << text;
            pages.CheckPanelsAndGlows(where, true);
            const std::vector<u32> shown = pages.Shown();
            const Footprint panels = pages.Panels(shown);
            const Footprint message = pages.Texts(shown, {notice->message});
            EXPECT_TRUE(message.left > panels.left && message.right < panels.right)
                << where << ": the message at " << Describe(message) << ", the panel at " << Describe(panels);
            pages.CloseAll();
        }
    });
}

// The credits' lines stand in the middle of their panel.
TEST(PagesOnScreenTest, TheCreditsStandInTheMiddleOfTheirPanel)
{
    RunGameInChild([] {
        ScopedHome home;
        GameRun run(home);
        ASSERT_TRUE(run.Started());
        PagesOnScreen pages(run);
        for (const WindowSize& size : kSizes)
        {
            const std::string where = At("credits", size);
            pages.SetSize(size);
            ASSERT_TRUE(pages.Open({"Options", "Credits"})) << where;
            ZMenu* credits = pages.Top();
            const std::vector<u32> shown = pages.Shown();
            std::vector<ZMenuElement*> lines(credits->elements.begin() + 1, credits->elements.end());
            const Footprint texts = pages.Texts(shown, lines);
            const Footprint panels = pages.Panels(shown);
            ASSERT_FALSE(texts.Empty()) << where;
            int from = 0, to = 0;
            ASSERT_TRUE(panels.Row((texts.top + texts.bottom) / 2, from, to)) << where;
            const int leftGap = texts.left - from;
            const int rightGap = to - texts.right;
            EXPECT_LE(std::abs(leftGap - rightGap), size.width / 100)
                << where << ": " << leftGap << " pixels left of the lines, " << rightGap << " right of them";
            pages.CloseAll();
        }
    });
}

// With no contact address set, the help names none and ends with what the
// player can do.
TEST(PagesOnScreenTest, TheLanguageHelpShowsNoPlaceholderAddress)
{
    RunGameInChild([] {
        ScopedHome home;
        GameRun run(home);
        ASSERT_TRUE(run.Started());
        PagesOnScreen pages(run);
        ASSERT_TRUE(pages.Open({"Options", "Language", "Help"}));
        ASSERT_NE(GameRun::TopMenuAs<ZLanguageHelpMenu>(), nullptr);
        ZMenuMgr::GetInstance()->Update(run.game->RealTime);
        std::string help;
        for (const ZTextRecord& record : run.game->GetMenuFont()->GetQueue())
        {
            const std::string text(record.text ? record.text : "", record.length);
            if (text.find("translate") != std::string::npos)
                help = text;
        }
        run.game->GetMenuFont()->PostTick();
        ASSERT_FALSE(help.empty()) << "the help text is not drawn";
        const std::string last = help.substr(help.rfind("\n\n") + 2);
        EXPECT_EQ(last.find('<'), std::string::npos) << last;
        EXPECT_EQ(last.find("address"), std::string::npos) << last;
        EXPECT_EQ(last.find(" at "), std::string::npos) << last;
        EXPECT_EQ(last.find("let us know"), std::string::npos) << last;
        EXPECT_NE(last.find("save the tables as UTF-8"), std::string::npos) << last;
        pages.CloseAll();
    });
}
// The title reached from the game (pause, Title, Yes) opens on its main
// page; it looks as it does when the player comes to that page from the
// press-start page: the entries' panel in the same place (within the
// settling of a panel that follows the line as the camera shakes it) and
// the copyright line under it.
TEST(PagesOnScreenTest, TheTitleAfterAReturnLooksAsFromItsPressStartPage)
{
    RunGameInChild([] {
        ScopedHome home;
        GameRun run(home);
        ASSERT_TRUE(run.Started());
        PagesOnScreen pages(run);
        // The entries' panel as shown, and the rows below it that the
        // copyright line draws (the panel follows the line: without it the
        // panel moves too).
        struct Look
        {
            int panelTop = 0, panelBottom = 0, panelLeft = 0, panelRight = 0;
            int linePixels = 0, lineBottom = -1;
        };
        const auto look = [&](const std::string& where) {
            Look seen;
            OstrelTitleMenu* title = GameRun::TopMenuAs<OstrelTitleMenu>();
            EXPECT_NE(title, nullptr) << where;
            EXPECT_FALSE(title == nullptr || title->pressStartShown) << where << ": the main page";
            if (!title)
                return seen;
            const std::vector<u32> shown = pages.Shown();
            ZMenuUnderlay* entries = title->entriesPanel;
            const Footprint panel = pages.Part(shown, [entries](bool hide) {
                if (entries)
                    entries->renderInstance->enabled = !hide;
            });
            EXPECT_FALSE(panel.Empty()) << where << ": the entries' panel";
            seen = Look{panel.top, panel.bottom, panel.left, panel.right, 0, -1};
            const ZString copyright = title->copyrightText;
            const Footprint line = pages.Part(shown, [&](bool hide) {
                title->copyrightText = hide ? ZString() : copyright;
            });
            for (int y = panel.bottom + 3; y < line.height; ++y)
                for (int x = 0; x < line.width; ++x)
                    if (line.At(x, y))
                    {
                        ++seen.linePixels;
                        seen.lineBottom = std::max(seen.lineBottom, y);
                    }
            return seen;
        };
        for (const WindowSize& size : kSizes)
        {
            const std::string where = At("title", size);
            pages.SetSize(size);
            ASSERT_TRUE(pages.Open({"Title"})) << where;
            ASSERT_TRUE(run.SelectMenuIndex(0) && run.PressMenu("Accept")) << where << ": Yes";
            ASSERT_TRUE(run.StepUntil([&] { return run.AtTitle(); }, 600)) << where;
            const Look returned = look(where + " after a return");
            ASSERT_TRUE(run.PressMenu("Cancel")) << where;
            ASSERT_TRUE(run.PressMenu("Accept")) << where;
            const Look pressed = look(where + " from its press-start page");
            ASSERT_GT(pressed.linePixels, 200) << where << ": the copyright line from the press-start page";
            EXPECT_GT(returned.linePixels, 200) << where << ": the copyright line after a return";
            const int slack = size.height / 100 + 1;
            EXPECT_NEAR(returned.panelTop, pressed.panelTop, slack) << where << ": the entries' panel's top";
            EXPECT_NEAR(returned.panelBottom, pressed.panelBottom, slack) << where << ": its bottom";
            EXPECT_EQ(returned.panelLeft, pressed.panelLeft) << where << ": its left side";
            EXPECT_EQ(returned.panelRight, pressed.panelRight) << where << ": its right side";
            // (Its top is not compared: without the line the panel comes
            // down into the rows above it.)
            EXPECT_NEAR(returned.lineBottom, pressed.lineBottom, 2) << where << ": the copyright line's bottom";
            // Back to play for the next size.
            bool inProgress = false;
            for (const ZMenuElement* entry : pages.Top()->elements)
                inProgress = inProgress || entry->GetName() == ZHashedString("Continue");
            ASSERT_TRUE(inProgress ? run.AcceptMenuEntry("Continue") : run.NewGameFromTitle()) << where;
            ASSERT_TRUE(run.StepUntil([] { return GameRun::TopMenu() == nullptr && GameRun::MenusSettled(); }, 600))
                << where;
        }
    });
}

// The video page's rows at every value of its Display choice: each row
// whole (no "..."), all of them at one text size, and the page's texts on
// its panel in the shown picture.
TEST(PagesOnScreenTest, TheVideoRowsShowWholeValuesAtOneSize)
{
    RunGameInChild([] {
        ScopedHome home;
        GameRun run(home);
        ASSERT_TRUE(run.Started());
        PagesOnScreen pages(run);
        for (const WindowSize& size : {kSizes[0], kSizes[3]})
        {
            pages.SetSize(size);
            ASSERT_TRUE(pages.Open({"Options", "Video"}));
            ASSERT_TRUE(run.SelectMenuEntry("Spinner_Windowing"));
            for (int mode = 0; mode < 4; ++mode)
            {
                const std::string where = At("video", size) + ", display mode " + std::to_string(mode);
                ZMenu* page = pages.Top();
                for (const ZMenuElement* row : page->elements)
                {
                    EXPECT_EQ(std::string(row->text.GetText()).find("..."), std::string::npos)
                        << where << ": " << row->text.GetText();
                    EXPECT_FLOAT_EQ(row->textScale, page->elements[0]->textScale) << where << ": " << row->text.GetText();
                }
                pages.CheckPanelsAndGlows(where, true);
                ASSERT_TRUE(run.PressMenu("NavRight")) << where;
            }
            // Leaving after a change asks; No leaves without applying.
            ASSERT_TRUE(run.PressMenu("Cancel"));
            ASSERT_TRUE(run.SelectMenuIndex(1) && run.PressMenu("Accept"));
            pages.CloseAll();
        }
    });
}
} // namespace
