// The window on SDL (created hidden, style, size, registry), the mapping of
// SDL's window events to window messages, and the display-mode lists.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/ZDisplayModes.h"
#include "platform/ZPlatform.h"
#include "platform/ZWindow.h"

namespace
{
// Mode table shared by the DisplayModesTest cases: a test fills it, ZDisplayModes reads it through
// TableSource, and TearDown empties it so that no case inherits another's modes.
std::vector<ZDisplayMode> gModes;

bool TableSource(u32 index, ZDisplayMode& out)
{
    // An index past the end returns false and leaves out as it was; with an empty table that is
    // already so for index 0.
    if (index >= gModes.size())
        return false;
    out = gModes[index];
    return true;
}

class DisplayModesTest : public ::testing::Test
{
protected:
    void SetUp() override { ZDisplayModes::SetModeSource(&TableSource); }
    void TearDown() override
    {
        // The source is set through a static call and outlives the fixture object. Left in place,
        // it would make the last test of this file read gModes instead of SDL's modes.
        ZDisplayModes::SetModeSource(nullptr);
        gModes.clear();
    }
};

// Flattens the list to plain pairs, so one EXPECT_EQ checks sizes, count and order together.
std::vector<std::pair<u32, u32>> Pairs(ZArray<ZResolution>& list)
{
    std::vector<std::pair<u32, u32>> out;
    for (const ZResolution& r : list)
        out.emplace_back(r.width, r.height);
    return out;
}
}  // namespace

TEST_F(DisplayModesTest, ResolutionListIsDistinctSortedAndGrowsOnlyByNewEntries)
{
    // Six modes but three sizes: 1280x720 differs only in refresh rate, and 800x600 comes three
    // times, once at 16 bits.
    gModes = {{1280, 1024, 32, 60}, {800, 600, 32, 60}, {1280, 720, 32, 60}, {1280, 720, 32, 75},
              {800, 600, 16, 60},   {800, 600, 32, 60}};
    ZArray<ZResolution> list;
    ZDisplayModes::BuildResolutionList(list);
    // Width sorts first, then height, so 1280x720 precedes 1280x1024 although the table has them
    // the other way round.
    const std::vector<std::pair<u32, u32>> expected = {{800, 600}, {1280, 720}, {1280, 1024}};
    EXPECT_EQ(Pairs(list), expected);
    // Building into the filled list must still leave three entries; appending without a check
    // would give six.
    ZDisplayModes::BuildResolutionList(list);
    EXPECT_EQ(Pairs(list), expected);
}

TEST_F(DisplayModesTest, DuplicatesGoAndTheFirstOfEachKindKeepsItsPlace)
{
    // The two kinds alternate, so equal modes are never neighbours; a pass comparing only adjacent
    // entries would keep all five.
    gModes = {{640, 480, 32, 60}, {800, 600, 32, 60}, {640, 480, 32, 60}, {800, 600, 32, 60}, {640, 480, 32, 60}};
    ZArray<ZDisplayMode> modes;
    ZDisplayModes::Enumerate(modes);
    ZDisplayModes::RemoveDuplicates(modes);
    // Stops here on a wrong count, before the indexing below could run past the end.
    ASSERT_EQ(modes.Count(), 2u);
    EXPECT_EQ(modes[0].width, 640u);
    EXPECT_EQ(modes[1].width, 800u);
}

TEST_F(DisplayModesTest, FindModeTable)
{
    gModes = {{1920, 1080, 16, 60}, {1280, 720, 24, 60}, {1280, 720, 32, 75}, {800, 600, 32, 60}};
    struct Case
    {
        u32 w, h, bpp;
        bool found;
        u32 refresh;
    };
    // A zero in the request matches anything for that field, so {800, 0, 0} is decided by width
    // alone. For 1280x720 at 32 bits the expected 60 Hz shows that the earlier 24-bit row wins
    // over the 75 Hz one.
    const Case cases[] = {
        {0, 0, 0, true, 60},          // any: the first the system reports
        {1920, 1080, 32, false, 0},   // only offered at 16 bits
        {1920, 1080, 16, true, 60},
        {1280, 720, 32, true, 60},    // a 24-bit mode counts as 32-bit
        {800, 0, 0, true, 60},
        {1024, 768, 0, false, 0},
    };
    for (const Case& c : cases)
    {
        // Marker values: a refresh rate still at 4 would show that a match wrote nothing, and a
        // width other than 1 that a miss wrote something.
        ZDisplayMode out{1, 2, 3, 4};
        EXPECT_EQ(ZDisplayModes::FindMode(out, c.w, c.h, c.bpp), c.found) << c.w << "x" << c.h << "@" << c.bpp;
        if (c.found)
            EXPECT_EQ(out.refreshRate, c.refresh);
        else
            EXPECT_EQ(out.width, 1u);  // untouched
    }
}

TEST_F(DisplayModesTest, NoModesGiveAnEmptyListAndNoMatch)
{
    ZArray<ZResolution> list;
    ZDisplayModes::BuildResolutionList(list);
    EXPECT_EQ(list.Count(), 0u);
    // Even the request that accepts any mode has to fail when the source reports none.
    ZDisplayMode out;
    EXPECT_FALSE(ZDisplayModes::FindMode(out, 0, 0, 0));
}

TEST(WindowEventTest, SDLWindowEventsMapToMessages)
{
    struct Case
    {
        u8 sdlEvent;
        ZWindowMessageType type;
    };
    const Case cases[] = {
        {SDL_WINDOWEVENT_SIZE_CHANGED, ZWindowMessageType::SizeRestored},
        {SDL_WINDOWEVENT_RESTORED, ZWindowMessageType::SizeRestored},
        {SDL_WINDOWEVENT_MINIMIZED, ZWindowMessageType::SizeMinimized},
        {SDL_WINDOWEVENT_MAXIMIZED, ZWindowMessageType::SizeMaximized},
        {SDL_WINDOWEVENT_RESIZED, ZWindowMessageType::ExitSizeMove},
        {SDL_WINDOWEVENT_FOCUS_GAINED, ZWindowMessageType::Activate},
        {SDL_WINDOWEVENT_FOCUS_LOST, ZWindowMessageType::Inactive},
        {SDL_WINDOWEVENT_CLOSE, ZWindowMessageType::Close},
    };
    for (const Case& c : cases)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = c.sdlEvent;
        e.window.data1 = 640;
        e.window.data2 = 480;
        ZWindowMessage m;
        ASSERT_TRUE(ZWindow::TranslateEvent(&e, m)) << int(c.sdlEvent);
        EXPECT_EQ(m.type, c.type) << int(c.sdlEvent);
        // The size is checked only for the two SDL events that carry it in data1 and data2. The
        // test looks at sdlEvent for one of them because SDL_WINDOWEVENT_RESTORED yields
        // SizeRestored too, without a size.
        if (c.type == ZWindowMessageType::ExitSizeMove || c.sdlEvent == SDL_WINDOWEVENT_SIZE_CHANGED)
        {
            EXPECT_EQ(m.width, 640);
            EXPECT_EQ(m.height, 480);
        }
    }
    // Both a window event with no matching message and an event of another type must be refused.
    SDL_Event other{};
    other.type = SDL_WINDOWEVENT;
    other.window.event = SDL_WINDOWEVENT_MOVED;
    ZWindowMessage m;
    EXPECT_FALSE(ZWindow::TranslateEvent(&other, m));
    other.type = SDL_KEYDOWN;
    EXPECT_FALSE(ZWindow::TranslateEvent(&other, m));
}

TEST(WindowTest, CreatedHiddenWithDefaultsThenShownAndRestyled)
{
    ZWindowDesc desc;
    desc.Width = 320;
    desc.Height = 200;
    ZWindow* window = ZWindow::Create(&desc);
    ASSERT_NE(window, nullptr);
    // The caller's description keeps its zeros; the window got the defaults.
    EXPECT_EQ(desc.Style, 0u);
    EXPECT_EQ(desc.Title, nullptr);
    EXPECT_EQ(window->GetStyle(), static_cast<u32>(kWindowStyleOverlappedWindow));
    ASSERT_NE(window->GetHandle(), nullptr);
    // The handle is the SDL window itself, so the flags below come from SDL rather than from the
    // wrapper's own record.
    SDL_Window* sdl = static_cast<SDL_Window*>(window->GetHandle());
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_HIDDEN);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_RESIZABLE);
    EXPECT_EQ(ZWindow::FromHandle(window->GetHandle()), window);

    i32 w = 0, h = 0;
    window->GetClientSize(w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);

    window->ShowWindow(kShowNormal);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN);
    window->SetStyle(kWindowStylePopup | kWindowStyleSysMenu);
    EXPECT_EQ(window->GetStyle(), static_cast<u32>(kWindowStylePopup | kWindowStyleSysMenu));
    // The off-screen driver keeps no frame; a real display drops it.
    if (std::string(SDL_GetCurrentVideoDriver()) != "offscreen")
    {
        EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_BORDERLESS);
        EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_RESIZABLE);
    }
    // The last two arguments are the client size, without any frame, which is why GetClientSize
    // must return exactly 400 by 300.
    EXPECT_TRUE(window->MoveClient(10, 20, 400, 300));
    window->GetClientSize(w, h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);

    // Saved before the delete because the window can't be asked afterwards. The test uses it only
    // as a lookup key, to show that destruction removes the registry entry.
    void* handle = window->GetHandle();
    delete window;
    EXPECT_EQ(ZWindow::FromHandle(handle), nullptr);
}

// Runs without the fixture, so no table source is installed. The loop also passes on an empty
// list, so a driver that reports no modes does not fail the test.
TEST(WindowTest, SDLDisplayModesAreListedWithTwentyFourBitsAsThirtyTwo)
{
    ZArray<ZDisplayMode> modes;
    ZDisplayModes::Enumerate(modes);
    for (const ZDisplayMode& m : modes)
    {
        EXPECT_GT(m.width, 0u);
        EXPECT_NE(m.bitsPerPixel, 24u);
    }
}
