// The video page: resolution texts and ratios, the first mode chosen, the
// entries that wrap and toggle, the changed flag, the question when leaving
// and what "Yes" applies, and a mode list that is empty or holds a mode of
// no size.
#include "UIPagesTestUtil.h"

using ui_test::PagesTest;

namespace
{
// The pages read the game's settings and mode list as they are constructed, so each test arranges
// both before it makes a page.
class VideoMenuTest : public PagesTest
{
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        // With Fullscreen off, the windowed pair below is the current size that the pages start
        // from.
        game->Fullscreen = false;
        game->WidthWindowed = 1280;
        game->HeightWindowed = 720;
    }
    void Modes(std::initializer_list<std::pair<u32, u32>> sizes)
    {
        // Clearing first makes a call replace the list instead of extending it, so Modes({})
        // leaves the game with no modes.
        game->Resolutions.Clear();
        for (const auto& size : sizes)
        {
            ZResolution r;
            r.width = size.first;
            r.height = size.second;
            game->Resolutions.Add(r);
        }
    }
    ZVideoMenu* OpenVideo()
    {
        // Made through the game and opened, so that posted events reach it. Tests that only look
        // at values construct a ZVideoMenu locally instead.
        ZVideoMenu* page = dynamic_cast<ZVideoMenu*>(game->CreateVideoMenu());
        Open(page);
        return page;
    }
};
}  // namespace

TEST_F(VideoMenuTest, ResolutionTextsShowTheirRatios)
{
    // The ratio is exact or marked with "~": 1280/800 is 1.6, written 16:10 and not reduced to
    // 8:5, while 1366/768 is about 1.779 against 1.778 for 16:9 and so gets the mark.
    const struct
    {
        u32 w, h;
        const char* text;
    } cases[] = {
        {1920, 1080, "< Resolution: 1920x1080 (16:9) >"}, {1280, 800, "< Resolution: 1280x800 (16:10) >"},
        {1366, 768, "< Resolution: 1366x768 (~16:9) >"},  {1360, 768, "< Resolution: 1360x768 (~16:9) >"},
        {1024, 768, "< Resolution: 1024x768 (4:3) >"},    {1280, 1024, "< Resolution: 1280x1024 (5:4) >"},
        {0, 0, "< Resolution: 0x0 >"},                    // no ratio for a mode of no size
    };
    for (const auto& c : cases)
    {
        Modes({{c.w, c.h}});
        // The list holds one mode, so index 0 is shown even where that mode is larger than the
        // current 1280x720.
        ZVideoMenu page;
        EXPECT_EQ(page.FormatResolution(), ZString(c.text));
        EXPECT_EQ(Text(page.elements[1]), c.text);
    }
    // No modes at all: the current size.
    Modes({});
    // The fallback text carries no ratio, although 1280x720 would be 16:9.
    ZVideoMenu page;
    EXPECT_EQ(Text(page.elements[1]), "< Resolution: 1280x720 >");
}

TEST_F(VideoMenuTest, TheFirstModeIsTheLastNotAboveTheCurrentSize)
{
    // Width decides first and height only between equal widths. 1300x600 therefore picks 1280x800
    // (index 3) although 800 is above 600, while 1280x720 stops at index 2 because 1280x800 is
    // taller. At 800x500 even the first mode is too tall, and the index falls back to 0.
    const struct
    {
        i32 w, h;
        i32 index;
    } cases[] = {{1280, 720, 2}, {1280, 1024, 3}, {1300, 600, 3}, {1920, 1080, 4}, {600, 400, 0}, {800, 500, 0}};
    for (const auto& c : cases)
    {
        Modes({{800, 600}, {1024, 768}, {1280, 720}, {1280, 800}, {1920, 1080}});
        game->WidthWindowed = c.w;
        game->HeightWindowed = c.h;
        ZVideoMenu page;
        EXPECT_EQ(page.resolutionIndex, c.index) << c.w << "x" << c.h;
    }
}

TEST_F(VideoMenuTest, EntriesWrapToggleAndMarkTheChange)
{
    Modes({{800, 600}, {1024, 768}, {1280, 720}});
    ZVideoMenu* page = OpenVideo();
    ASSERT_EQ(page->elements.Count(), 6u);
    EXPECT_EQ(page->selected, 0);  // "Back", made first though it stands last
    EXPECT_EQ(page->elements[0]->anchor.y, 524.0f);
    EXPECT_EQ(page->elements[5]->GetName(), ZHashedString("ColorBlind"));
    EXPECT_EQ(Text(page->elements[5]), "Accessibility");
    EXPECT_GE(page->underlays[0]->size.x, 960.0f);
    EXPECT_FALSE(page->changed);

    // The steps run in order on one page, each starting from the value the last one left. The
    // resolution starts at index 2 of 3, so right wraps to 0, left returns to 2 and another left
    // gives 1. Accept moves the windowing and sync entries on, from 3 round to 0 for windowing,
    // but leaves the resolution alone.
    const struct
    {
        const char* entry;
        i32 event;
        const char* text;
    } steps[] = {
        {"Spinner_AvailRes", kMenuEventRight, "< Resolution: 800x600 (4:3) >"},  // wraps forward
        {"Spinner_AvailRes", kMenuEventLeft, "< Resolution: 1280x720 (16:9) >"}, // and back
        {"Spinner_AvailRes", kMenuEventLeft, "< Resolution: 1024x768 (4:3) >"},
        {"Spinner_AvailRes", kMenuEventAccept, "< Resolution: 1024x768 (4:3) >"},  // accept: nothing
        {"Spinner_Windowing", kMenuEventLeft, "< Display: Full-screen window >"},   // 0 wraps to 3
        {"Spinner_Windowing", kMenuEventAccept, "< Display: Windowed >"},
        {"Spinner_VSync", kMenuEventLeft, "< Vertical sync: Off >"},
        {"Spinner_VSync", kMenuEventRight, "< Vertical sync: On >"},
        {"Spinner_VSync", kMenuEventAccept, "< Vertical sync: Off >"},
    };
    // Set after the page was opened, so a fresh page is needed to see it read; the open page has
    // its own copy set by hand below.
    game->VSync = true;
    ZVideoMenu fresh;  // reads VSync on
    EXPECT_EQ(Text(fresh.elements[3]), "< Vertical sync: On >");
    page->vsync = true;
    for (const auto& s : steps)
    {
        ASSERT_TRUE(Select(s.entry));
        menus->PostEvent(s.event);
        EXPECT_EQ(Text(page->GetSelectedElement()), s.text) << s.entry << " " << s.event;
        // Changing a value neither closes the page nor opens another over it.
        EXPECT_EQ(Top(), page);
    }
    EXPECT_TRUE(page->changed);

    // A single mode shows the same text whichever way it steps.
    Modes({{1024, 768}});
    // This page is never opened, so RefreshSpinners is called directly with the direction that an
    // event would give. With one mode, both directions wrap from index 0 back to 0.
    ZVideoMenu single;
    single.selected = 1;
    single.RefreshSpinners(1);
    EXPECT_EQ(Text(single.elements[1]), "< Resolution: 1024x768 (4:3) >");
    single.RefreshSpinners(-1);
    EXPECT_EQ(single.resolutionIndex, 0);
    // Left or right on "Back" marks the change too.
    single.changed = false;
    single.selected = 0;
    single.RefreshSpinners(1);
    EXPECT_TRUE(single.changed);
}

TEST_F(VideoMenuTest, LeavingAsksOnlyAfterAChange)
{
    Modes({{1024, 768}, {1280, 720}});
    // A plain menu underneath gives the test something to recognise on top once the video page has
    // closed.
    Open(new ZMenu());
    ZMenu* under = Top();
    ZVideoMenu* page = OpenVideo();
    Send(kMenuEventBack);
    EXPECT_EQ(Top(), under);

    // Left then right: the value is back, the question comes all the same.
    const struct
    {
        i32 button;  // -1: back
        bool leaves;
        bool applies;
    } cases[] = {{0, true, true}, {1, true, false}, {2, false, false}, {-1, false, false}};
    for (const auto& c : cases)
    {
        // Starting from off makes the final check conclusive: the page's copy ends up on, and the
        // game's value follows only if the changes were applied.
        game->VSync = false;
        page = OpenVideo();
        Select("Spinner_VSync");
        // Two toggles take the copy from off to on and back to off; the accept further down is the
        // third and leaves it on.
        menus->PostEvent(kMenuEventLeft);
        menus->PostEvent(kMenuEventRight);
        EXPECT_FALSE(page->vsync);
        Accept("Spinner_VSync");  // vsync on
        Accept("Back");
        ZConfirmationMenu* box = dynamic_cast<ZConfirmationMenu*>(Top());
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->hasCancel);
        EXPECT_EQ(Text(box->message), "Apply the new video settings?");
        if (c.button >= 0)
        {
            box->selected = c.button;
            Send(kMenuEventAccept);
        }
        else
            Send(kMenuEventBack);
        EXPECT_EQ(Top(), c.leaves ? under : page) << c.button;
        EXPECT_EQ(game->VSync, c.applies) << c.button;
        if (!c.leaves)
        {
            // The page is still open and still marked as changed. Without clearing the flag, back
            // would raise the question again and the page would stay above the menu underneath.
            page->changed = false;
            Send(kMenuEventBack);
        }
    }
}

TEST_F(VideoMenuTest, YesAppliesTheWindowingTable)
{
    Modes({{1024, 768}});
    // Starting flags differ from the results where a write has to show: mode 3 begins with stretch
    // on and must clear it, and mode 1 must clear the windowed flag but keep stretch as it was, on
    // or off.
    const struct
    {
        i32 mode;
        bool windowedBefore, stretchBefore;
        bool fullscreen, windowed, stretch;
    } cases[] = {
        {0, false, false, false, false, false}, {0, true, false, false, true, true},   // windowed
        {1, true, true, true, false, true},     {1, false, false, true, false, false}, // full screen
        {2, false, false, true, true, true},    {3, false, true, true, true, false},
    };
    for (const auto& c : cases)
    {
        // Applying writes to the game, so flags and size are put back before each case.
        game->Fullscreen = false;
        game->FullscreenWindowed = c.windowedBefore;
        game->FullscreenWindowedStretch = c.stretchBefore;
        game->WidthWindowed = 800;
        game->HeightWindowed = 600;
        ZVideoMenu page;
        page.windowingMode = c.mode;
        page.antialias = 3;
        ZVideoMenu::ApplyChanges(&page);
        EXPECT_EQ(game->Fullscreen, c.fullscreen) << c.mode;
        EXPECT_EQ(game->FullscreenWindowed, c.windowed) << c.mode;
        EXPECT_EQ(game->FullscreenWindowedStretch, c.stretch) << c.mode;
        EXPECT_EQ(game->FXAA, 3);
        // The chosen mode goes to the size pair that matches the resulting Fullscreen flag; 1024
        // cannot be left over in the windowed pair, which was reset to 800.
        EXPECT_EQ(c.fullscreen ? game->WidthFullscreen : game->WidthWindowed, 1024);
    }
    menus->Clear();

    // Without a mode, or with a mode of no size, the size stays.
    for (bool empty : {true, false})
    {
        if (empty)
            Modes({});
        else
            Modes({{0, 0}});
        game->Fullscreen = false;
        game->WidthWindowed = 800;
        game->HeightWindowed = 600;
        ZVideoMenu page;
        // Stepping both ways on the resolution entry makes the wrap cope with a count of zero
        // before the changes are applied.
        page.selected = 1;
        page.RefreshSpinners(1);
        page.RefreshSpinners(-1);
        ZVideoMenu::ApplyChanges(&page);
        EXPECT_EQ(game->WidthWindowed, 800);
        EXPECT_EQ(game->HeightWindowed, 600);
    }
}
