// The option pages as a player sees them at 800 x 600, 1280 x 720,
// 1280 x 800 and 1920 x 1080: each opened from the pause menu with the
// menus' keys, drawn, and read back from the shown picture. What a part of
// a page draws is found by drawing the page again without it: the pixels
// that change are its own. Every panel with its border, every glow of a
// line and every text stays inside the picture; on the pages whose lines
// stand on a panel, each glow stays within the panel's sides; the tuner
// pages' labels keep the margin of their Back; the Export notice's text
// (a long folder path) is whole on screen; the credits stand in the middle
// of their panel; the language help names no address when none is set.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "FinalPicture.h"
#include "GameRun.h"
#include "game/app/menus/CRTTunerPages.h"
#include "render/ZFont.h"
#include "ui/ZEngineMenus.h"
#include "ui/ZMenuSlider.h"

namespace
{
struct Size
{
    int width;
    int height;
};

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

    // The page's panels (their quads hidden).
    Footprint Panels(const std::vector<u32>& shown)
    {
        ZMenu* menu = Top();
        return Part(shown, [menu](bool hide) {
            for (ZMenuUnderlay* u : menu->underlays)
                u->renderInstance->enabled = !hide;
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
    // its texts inside the picture; on a page whose lines stand on panels,
    // every glow within the sides of the panel at its height.
    void CheckPanelsAndGlows(const std::string& where, bool glowsOnPanels)
    {
        const std::vector<u32> shown = Shown();
        const Footprint panels = Panels(shown);
        EXPECT_TRUE(panels.Inside()) << where << ": the panels reach the picture's edge: " << Describe(panels);
        const Footprint glows = Glows(shown, Elements());
        EXPECT_TRUE(glows.Empty() || glows.Inside()) << where << ": a glow reaches the picture's edge: "
                                                     << Describe(glows);
        const Footprint texts = Texts(shown, Elements());
        EXPECT_TRUE(texts.Inside()) << where << ": a text reaches the picture's edge: " << Describe(texts);
        if (!glowsOnPanels)
            return;
        int outside = 0;
        std::string first;
        for (int y = std::max(glows.top, 0); y <= glows.bottom; ++y)
        {
            int from = 0, to = 0, panelFrom = 0, panelTo = 0;
            if (!glows.Row(y, from, to))
                continue;
            // A pixel of slack for the rounding of the two to whole units.
            const bool onPanel = panels.Row(y, panelFrom, panelTo) && from >= panelFrom - 2 && to <= panelTo + 2;
            if (!onPanel && outside++ == 0)
                first = "row " + std::to_string(y) + ": glow " + std::to_string(from) + " to " + std::to_string(to) +
                        ", panel " + std::to_string(panelFrom) + " to " + std::to_string(panelTo);
        }
        EXPECT_EQ(outside, 0) << where << ": glows run past the panel's sides in " << outside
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

    void SetSize(const Size& s)
    {
        size = s;
        game->SetAllVideoOptions(s.width, s.height, false, false, false, false, 0, game->FXAA);
        run.StepFor(0.25f);
        ASSERT_EQ(game->FinalRenderTarget->target.width, s.width);
        ASSERT_EQ(game->FinalRenderTarget->target.height, s.height);
    }

    GameRun& run;
    OstrelGame* game;
    Size size{};
};

const Size kSizes[] = {{800, 600}, {1280, 720}, {1280, 800}, {1920, 1080}};

std::string At(const char* page, const Size& s)
{
    return std::string(page) + " at " + std::to_string(s.width) + "x" + std::to_string(s.height);
}

TEST(PagesOnScreenTest, PanelsGlowsAndTextsStayOnScreenAtFourSizes)
{
    RunGameInChild([] {
        ScopedHome home;
        GameRun run(home);
        ASSERT_TRUE(run.Started());
        PagesOnScreen pages(run);
        // The pages whose lines stand on panels, and those whose rows do not.
        const struct
        {
            const char* name;
            std::vector<const char*> entries;
            bool glowsOnPanels;
        } kPages[] = {
            {"game options", {"Options", "Game"}, true},
            {"video", {"Options", "Video"}, true},
            {"television", {"Options", "CRT"}, true},
            {"screen shape tuner", {"Options", "CRT", "TunerButton_Shape"}, false},
            {"colour tuner", {"Options", "CRT", "TunerButton_Color"}, false},
        };
        for (const Size& size : kSizes)
        {
            pages.SetSize(size);
            for (const auto& page : kPages)
            {
                const std::string where = At(page.name, size);
                ASSERT_TRUE(pages.Open(page.entries)) << where;
                pages.CheckPanelsAndGlows(where, page.glowsOnPanels);
                pages.CloseAll();
            }
        }
    });
}

// The tuner pages' row labels start no further left than Back's text, and
// before a row is chosen nothing but Back's glow stands in the Back panel.
TEST(PagesOnScreenTest, TunerLabelsKeepTheMarginAndTheBackPanelHoldsNoBar)
{
    RunGameInChild([] {
        ScopedHome home;
        GameRun run(home);
        ASSERT_TRUE(run.Started());
        PagesOnScreen pages(run);
        for (const Size& size : kSizes)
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
        ASSERT_EQ(std::system(("mkdir -p '" + documents + "'").c_str()), 0);
        setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
        PagesOnScreen pages(run);
        for (const Size& size : kSizes)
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
        for (const Size& size : kSizes)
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
} // namespace
