// The menu base: moving the selection, the pointer (clicks on halves,
// dragging, release), accept with and without sound, back, becoming top,
// and underlays.
#include "UITestUtil.h"
#include "audio/AudioTestUtil.h"
#include "audio/ZWaveSound.h"
#include "core/ZTimer.h"

using ui_test::EventLog;
using ui_test::RecordingMenu;
using ui_test::UITest;

namespace
{
// An element that takes left/right or up/down itself and records what the
// menu tells it.
class AdjustingElement : public ZMenuElement
{
public:
    explicit AdjustingElement(bool horizontal) : horizontal(horizontal) {}
    bool TakesHorizontalInput() override { return horizontal; }
    bool TakesVerticalInput() override { return !horizontal; }
    void Step(i32 direction) override { calls.push_back("step" + std::to_string(direction)); }
    void AdjustBy(f32 delta) override { calls.push_back("by" + std::to_string(static_cast<int>(delta))); }
    void SetFromPointer(f32 x) override { calls.push_back("at" + std::to_string(static_cast<int>(x))); }
    void EndAdjust() override { calls.push_back("end"); }
    bool horizontal;
    std::vector<std::string> calls;
};

ZMenuElement* Place(ZMenu* menu, ZMenuElement* e, f32 x, f32 y, f32 w = 100.0f, f32 h = 40.0f)
{
    e->anchor = ZVector2(x, y);
    e->size = ZVector2(w, h);
    e->RefreshLayout();
    menu->AddElement(e);
    return e;
}

class MenuTest : public UITest
{
protected:
    // The menu on top of the manager, so that what it posts reaches it.
    RecordingMenu* OpenOnTop()
    {
        RecordingMenu* menu = new RecordingMenu(&log, "M");
        ZMenuMgr::GetInstance()->stack.Add(menu);
        return menu;
    }
    void Send(ZMenu* menu, i32 id, ZMenuPointerData* data = nullptr)
    {
        ZMenuEvent event;
        event.id = id;
        menu->HandleEvent(&event, data);
    }
    static ZMenuPointerData Pointer(f32 x, f32 y, bool pressed, bool held, bool released, f32 dx = 0.0f,
                                    f32 dy = 0.0f)
    {
        ZMenuPointerData data;
        data.x = x;
        data.y = y;
        data.dx = dx;
        data.dy = dy;
        data.pressed = pressed;
        data.held = held;
        data.released = released;
        return data;
    }

    EventLog log;
};
}  // namespace

TEST_F(MenuTest, SelectionFollowsLinksThenTheNearestAheadThenWraps)
{
    // 0 (512, 200)   1 (400, 300)  2 (600, 300.5)   3 (512, 400)   4 label (512, 500)
    ZMenu menu;
    for (const ZVector2 at : {ZVector2(512, 200), ZVector2(400, 300), ZVector2(600, 300.5f), ZVector2(512, 400)})
        Place(&menu, new ZMenuElement(), at.x, at.y);
    Place(&menu, new ZMenuLabel(), 512, 500);
    menu.elements[3]->links[ZMenuElement::kLinkDown] = 1;
    const struct
    {
        i32 from, direction, to;
    } cases[] = {
        {0, ZMenu::kDown, 1},   // the nearest below (2 is half a unit farther)
        {1, ZMenu::kDown, 3},   // 2 shares the row (0.5 apart) and is skipped
        {3, ZMenu::kDown, 1},   // a link wins over geometry
        {1, ZMenu::kUp, 0},
        {0, ZMenu::kUp, 3},     // nothing above: wraps to the farthest below
        {1, ZMenu::kRight, 0},  // the nearest to the right: 0 and 3 (112), 0 first
        {2, ZMenu::kRight, 1},  // nothing right: the farthest left
        {0, ZMenu::kNext, 1},
        {3, ZMenu::kNext, 0},   // the label is passed: wraps to the first
        {-1, ZMenu::kDown, -1}, // no selection: nothing happens
        {9, ZMenu::kDown, 9},
    };
    for (const auto& c : cases)
    {
        menu.selected = c.from;
        menu.MoveSelection(c.direction);
        EXPECT_EQ(menu.selected, c.to) << c.from << " " << c.direction;
    }

    // A horizontal choice keeps left and right for itself.
    menu.elements[1]->kind = ZMenuElement::kHorizontalChoice;
    menu.selected = 1;
    menu.MoveSelection(ZMenu::kRight);
    EXPECT_EQ(menu.selected, 1);
    menu.MoveSelection(ZMenu::kDown);
    EXPECT_EQ(menu.selected, 3);
}

TEST_F(MenuTest, ArrowsAdjustAnElementThatTakesThemAndMoveOtherwise)
{
    ZMenu menu;
    auto* slider = static_cast<AdjustingElement*>(Place(&menu, new AdjustingElement(true), 512, 200));
    auto* spinner = static_cast<AdjustingElement*>(Place(&menu, new AdjustingElement(false), 512, 300));
    menu.selected = 0;
    for (i32 id : {kMenuEventLeft, kMenuEventRight})
        Send(&menu, id);
    Send(&menu, kMenuEventDown);  // vertical: the slider does not take it
    EXPECT_EQ(menu.selected, 1);
    for (i32 id : {kMenuEventUp, kMenuEventDown, kMenuEventLeft})
        Send(&menu, id);
    EXPECT_EQ(slider->calls, (std::vector<std::string>{"step-1", "step1"}));
    EXPECT_EQ(spinner->calls, (std::vector<std::string>{"step-1", "step1"}));
    EXPECT_EQ(menu.selected, 1);  // left from the spinner finds nothing beside it
}

TEST_F(MenuTest, ClicksActByKindAndHalf)
{
    RecordingMenu* menu = OpenOnTop();
    Place(menu, new ZMenuElement(), 512, 100);  // 0 button: 462..562 x 80..120
    ZMenuElement* choice = Place(menu, new ZMenuElement(), 512, 200);
    choice->kind = ZMenuElement::kHorizontalChoice;
    // A vertical choice that takes up and down itself, so the posted event
    // leaves the selection where the click put it.
    auto* vertical = static_cast<AdjustingElement*>(Place(menu, new AdjustingElement(false), 512, 300));
    vertical->kind = ZMenuElement::kVerticalChoice;
    auto* slider = static_cast<AdjustingElement*>(Place(menu, new AdjustingElement(true), 512, 400));
    slider->kind = ZMenuElement::kSlider;
    ZMenuElement* hidden = Place(menu, new ZMenuElement(), 512, 500);
    hidden->selectable = false;

    const struct
    {
        f32 x, y;
        bool pressed;
        i32 selected;
        const char* posted;
    } cases[] = {
        {500, 100, true, 0, "M9"},
        {512, 200, true, 1, "M7"},  // exactly on the centre line: right
        {511, 200, true, 1, "M6"},
        {512, 300, true, 2, "M5"},
        {512, 299, true, 2, "M4"},
        {470, 100, false, 0, ""},   // hovering selects, posts nothing
        {512, 500, true, 0, ""},    // not selectable: not hit
        {900, 700, true, 0, ""},
    };
    for (const auto& c : cases)
    {
        log.clear();
        ZMenuPointerData data = Pointer(c.x, c.y, c.pressed, false, false);
        Send(menu, kMenuEventPointer, &data);
        EXPECT_EQ(menu->selected, c.selected) << c.x << "," << c.y;
        const std::string posted = log.size() > 1 ? log[1] : "";
        EXPECT_EQ(posted, c.posted) << c.x << "," << c.y;
    }
    EXPECT_TRUE(slider->calls.empty());
    EXPECT_EQ(vertical->calls, (std::vector<std::string>{"step1", "step-1"}));
}

TEST_F(MenuTest, DraggingMovesOnlyTheSelectedElementAndReleaseEndsIt)
{
    RecordingMenu* menu = OpenOnTop();
    auto* slider = static_cast<AdjustingElement*>(Place(menu, new AdjustingElement(true), 512, 100));
    slider->kind = ZMenuElement::kSlider;
    Place(menu, new ZMenuElement(), 512, 200);

    ZMenuPointerData press = Pointer(480, 100, true, false, false);
    Send(menu, kMenuEventPointer, &press);
    EXPECT_TRUE(menu->dragging);
    // Held and moved over the other element: the slider moves, the
    // selection stays.
    ZMenuPointerData drag = Pointer(480, 200, false, true, false, 30, 100);
    Send(menu, kMenuEventPointer, &drag);
    ZMenuPointerData still = Pointer(480, 200, false, true, false, 0.0001f, 0);
    Send(menu, kMenuEventPointer, &still);
    EXPECT_EQ(menu->selected, 0);
    ZMenuPointerData release = Pointer(480, 100, false, false, true);
    Send(menu, kMenuEventPointer, &release);
    EXPECT_FALSE(menu->dragging);
    EXPECT_EQ(slider->calls, (std::vector<std::string>{"at480", "by30", "end"}));

    // Released over the other element: the release selects it first, so the
    // slider is not told; dragging ends all the same.
    Send(menu, kMenuEventPointer, &press);
    release = Pointer(480, 200, false, false, true);
    Send(menu, kMenuEventPointer, &release);
    EXPECT_EQ(menu->selected, 1);
    EXPECT_FALSE(menu->dragging);
    EXPECT_EQ(slider->calls.back(), "at480");

    // Without a drag, held movement changes nothing.
    ZMenuPointerData again = Pointer(480, 100, false, true, false, 40, 0);
    menu->selected = 0;
    Send(menu, kMenuEventPointer, &again);
    EXPECT_EQ(slider->calls.size(), 4u);

    // The canvas transform of the game: (x + offset) x scale, movement scaled.
    game->CanvasOffsetX = -100.0f;
    game->CanvasScaleX = 2.0f;
    press = Pointer(340, 100, true, false, false);
    Send(menu, kMenuEventPointer, &press);
    drag = Pointer(340, 100, false, true, false, 5, 0);
    Send(menu, kMenuEventPointer, &drag);
    EXPECT_EQ(slider->calls.back(), "by10");
    EXPECT_EQ(slider->calls[slider->calls.size() - 2], "at480");
}

TEST_F(MenuTest, BackClosesUnlessTheMenuHandlesItAndBecomingTopSelectsTheFirst)
{
    RecordingMenu* menu = OpenOnTop();
    Place(menu, new ZMenuLabel(), 512, 100);
    menu->elements[0]->text = ZString("Label");
    Send(menu, kMenuEventBecameTop);
    EXPECT_EQ(menu->selected, 0);  // even a label
    EXPECT_TRUE(menu->elements[0]->renderInstance->enabled);
    Send(menu, kMenuEventCovered);
    EXPECT_FALSE(menu->elements[0]->renderInstance->enabled);
    Send(menu, kMenuEventRevealed);
    EXPECT_TRUE(menu->elements[0]->renderInstance->enabled);
    // A label with nothing to read shows no quad until it has a text.
    menu->elements[0]->SetText(ZString(" \n "));
    EXPECT_FALSE(menu->elements[0]->renderInstance->enabled);
    menu->elements[0]->SetText(ZString("Label"));
    EXPECT_TRUE(menu->elements[0]->renderInstance->enabled);

    ZMenuMgr* menus = ZMenuMgr::GetInstance();
    menu->handlesBack = true;
    Send(menu, kMenuEventBack);
    EXPECT_EQ(menus->requests.Count(), 0u);
    menu->handlesBack = false;
    Send(menu, kMenuEventBack);
    ASSERT_EQ(menus->requests.Count(), 1u);
    EXPECT_EQ(menus->requests[0].kind, ZMenuMgr::kClose);
}

TEST_F(MenuTest, AnUnderlayOfNoElementsIsCentredOnTheOrigin)
{
    ZMenu menu;
    ZArray<ZMenuElement*> none;
    ZMenuUnderlay* underlay = menu.AddUnderlayTo(none, 80.0f, 64.0f);
    EXPECT_EQ(underlay->anchor.x, 0.0f);
    EXPECT_EQ(underlay->anchor.y, 0.0f);
    EXPECT_EQ(underlay->size.x, 160.0f - 20000.0f);
    EXPECT_EQ(underlay->size.y, 128.0f - 20000.0f);
    ASSERT_EQ(menu.underlays.Count(), 1u);

    // Around two elements with margins.
    Place(&menu, new ZMenuElement(), 512, 100, 100, 40);  // 462..562 x 80..120
    Place(&menu, new ZMenuElement(), 512, 200, 200, 40);  // 412..612 x 180..220
    ZMenuUnderlay* panel = menu.AddUnderlay(80.0f, 64.0f);
    EXPECT_EQ(panel->anchor.x, 512.0f);
    EXPECT_EQ(panel->anchor.y, 150.0f);
    EXPECT_EQ(panel->size.x, 360.0f);
    EXPECT_EQ(panel->size.y, 268.0f);
    EXPECT_EQ(panel->topLeft.x, 332.0f);
    EXPECT_EQ(panel->topLeft.y, 16.0f);
    EXPECT_EQ(ZMenuUnderlay::GetLiveCount(), 2);
}

namespace
{
class MenuSoundTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        ASSERT_TRUE(ZAudioMgr::GetInstance()->InitWithoutOutput(44100, 2, false));
        std::vector<i16> samples(4410, 1000);
        const std::vector<u8> wave = audiotest::MakeWave(samples, 1, 44100);
        WriteContent("select.wav", std::string(wave.begin(), wave.end()));
        voice = static_cast<ZStaticWaveVoice*>(
            ZAudioMgr::GetInstance()->CreateSound("select.wav", ZHashedString("Select").GetValue(), 0, false));
        ZMenuMgr::GetInstance()->soundName = ZHashedString("Select");
        // A voice starts again only 50 ms after its last start.
        ZTimer& timer = ZTimer::GetGlobalTimer();
        timer.Update();
        const f64 start = timer.GetElapsedTime();
        while (timer.GetElapsedTime() - start < 0.06)
            timer.Update();
    }
    void TearDown() override
    {
        ZAudioMgr::GetInstance()->ReleaseAllSounds();
        ZAudioMgr::GetInstance()->ServeVoices();
        ZAudioMgr::DestroyInstance();
        UITest::TearDown();
    }
    ZStaticWaveVoice* voice = nullptr;
};
}  // namespace

TEST_F(MenuSoundTest, SilentAcceptsPlayNoSoundUntilTheyAreUsedUp)
{
    ASSERT_NE(voice, nullptr);
    ZMenu* menu = new ZMenu();
    ZMenuMgr::GetInstance()->stack.Add(menu);
    menu->silentAccepts = 2;
    ZMenuEvent accept;
    accept.id = kMenuEventAccept;
    menu->HandleEvent(&accept, nullptr);
    menu->HandleEvent(&accept, nullptr);
    EXPECT_EQ(menu->silentAccepts, 0);
    EXPECT_EQ(voice->instances.Count(), 0u);
    menu->HandleEvent(&accept, nullptr);
    EXPECT_EQ(voice->instances.Count(), 1u);
}

TEST(MenuScrollTest, TheWindowKeepsTheCursorInItsMiddleAndInsideTheList)
{
    const struct
    {
        i32 cursor, count, visible, first;
    } cases[] = {
        {0, 10, 5, 0},   // at the top: no room above
        {2, 10, 5, 0},   // the third row of five
        {3, 10, 5, 1},
        {7, 10, 5, 5},   // near the end: the window stops at the last row
        {9, 10, 5, 5},
        {1, 3, 5, 0},    // a list shorter than the window never scrolls
        {15, 16, 13, 3},
        {6, 16, 13, 0},
        {7, 16, 13, 1},
        {0, 0, 13, 0},   // an empty list
        {3, 10, 0, 0},   // no room at all
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZMenuFirstVisibleRow(c.cursor, c.count, c.visible), c.first)
            << c.cursor << " of " << c.count << " in " << c.visible;
}
