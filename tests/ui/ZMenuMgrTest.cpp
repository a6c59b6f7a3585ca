// The menu manager: the events menus receive when requests are carried
// out, fades and slides over time, refused requests, the pause, the input
// pass (filters, fades, capture, a menu that re-creates the input handler),
// the game fade and Clear.
#include "UITestUtil.h"
#include "input/ZKeyCodes.h"
#include "game/ZConsoleBackdrop.h"

using ui_test::EventLog;
using ui_test::RecordingMenu;
using ui_test::UITest;
using ui_test::WithoutFrames;

namespace
{
// Base of the manager tests, and of the input tests further down. All menus made by one test write
// to the same log, so the order of events between menus can be checked as well.
class MenuMgrTest : public UITest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first; it provides the game whose clock UpdateAt sets.
        UITest::SetUp();
        menus = ZMenuMgr::GetInstance();
    }
    // One frame of the manager at the game's real time t.
    void UpdateAt(f32 t)
    {
        // The clock and the argument get the same value, so code that reads either one sees the
        // same time.
        game->RealTime = t;
        menus->Update(t);
    }
    // Allocated and handed to the manager, which deletes it on closing or clearing. An event is
    // logged as tag and id, such as "A14", and the deletion as "A~".
    RecordingMenu* Menu(const char* tag) { return new RecordingMenu(&log, tag); }

    ZMenuMgr* menus = nullptr;
    EventLog log;
};
}  // namespace

TEST_F(MenuMgrTest, OpeningWithNoMenuOpenHappensAtOncePausesAndFadesIn)
{
    // Opening only queues a request, but the game counts as paused from this moment, before the
    // manager's next update.
    menus->OpenMenu(Menu("A"));
    EXPECT_TRUE(game->IsPaused());  // queued to open
    // The fade takes 0.25 s. Halfway, at 10.125, it is 0.5: alpha is 127.5 cut to 127 and the
    // slide is 0.5 to the fourth, 0.0625. At exactly 10.25 the values are final but the state is
    // still fading in; it turns idle only in a later frame. The rows are one continuous run, so
    // their times must rise.
    const struct
    {
        f32 time;
        i32 state;
        f32 fade;
        u8 alpha;
        f32 slide;
    } frames[] = {
        {10.0f, ZMenuMgr::kFadingIn, 0.0f, 0, 1.0f},        // carried out in this frame
        {10.125f, ZMenuMgr::kFadingIn, 0.5f, 127, 0.0625f},  // (1 - fade)^4, coming in from the right
        {10.25f, ZMenuMgr::kFadingIn, 1.0f, 255, 0.0f},
        {10.3f, ZMenuMgr::kIdle, 1.0f, 255, 0.0f},          // past 0.25 s: shown
    };
    for (const auto& f : frames)
    {
        UpdateAt(f.time);
        EXPECT_EQ(menus->state, f.state) << f.time;
        EXPECT_FLOAT_EQ(menus->fade, f.fade) << f.time;
        EXPECT_EQ(menus->fadeColour.alpha, f.alpha) << f.time;
        EXPECT_EQ(menus->fadeColour.red, 255) << f.time;
        EXPECT_FLOAT_EQ(menus->slide, f.slide) << f.time;
        // The pause is taken once for the opening, not again in each frame.
        EXPECT_EQ(game->PauseCount, 1) << f.time;
        EXPECT_TRUE(menus->backdrop->enabled) << f.time;
    }
    EXPECT_EQ(WithoutFrames(log), (EventLog{"A14", "A18"}));
    EXPECT_EQ(log.back(), "A20");  // every frame ends with the per-frame event
}

TEST_F(MenuMgrTest, ClosingTheLastMenuFadesOutThenDeletesItAndReleasesThePause)
{
    // Set before the menu opens, so that the backdrop is sized from it.
    game->GameHeight = 300;
    menus->OpenMenu(Menu("A"));
    UpdateAt(1.0f);
    // A second later the fade-in is over, so the close below starts from a fully shown menu.
    UpdateAt(2.0f);
    EXPECT_EQ(menus->backdrop->world[5], -300.0f);  // the backdrop covers the screen's height
    log.clear();

    menus->CloseMenu();
    // The fade runs from 1 down to 0 over the same 0.25 s. Once it is over, fade and slide go back
    // to their resting values of 1 and 0 even though no menu is left.
    const struct
    {
        f32 time;
        i32 state;
        f32 fade;
        f32 slide;
    } frames[] = {
        {3.0f, ZMenuMgr::kFadingOut, 1.0f, 0.0f},
        {3.125f, ZMenuMgr::kFadingOut, 0.5f, 0.0625f},  // going out to the right
        {3.3f, ZMenuMgr::kIdle, 1.0f, 0.0f},
    };
    for (const auto& f : frames)
    {
        UpdateAt(f.time);
        EXPECT_EQ(menus->state, f.state) << f.time;
        EXPECT_FLOAT_EQ(menus->fade, f.fade) << f.time;
        EXPECT_FLOAT_EQ(menus->slide, f.slide) << f.time;
    }
    // Both closing events arrive while the menu still exists; its deletion comes last.
    EXPECT_EQ(WithoutFrames(log), (EventLog{"A17", "A15", "A~"}));
    EXPECT_EQ(menus->stack.Count(), 0u);
    EXPECT_EQ(game->PauseCount, 0);
    EXPECT_FALSE(menus->backdrop->enabled);
    EXPECT_FALSE(game->IsPaused());
}

TEST_F(MenuMgrTest, TwoOpensInOneBatchNeverFadeTheFirst)
{
    // Both requests are carried out in one update. A goes through shown and covered within it,
    // with no time passing, and the fade-in belongs to B alone. B has no 18 yet because its fade
    // has only begun.
    menus->OpenMenu(Menu("A"));
    menus->OpenMenu(Menu("B"));
    UpdateAt(5.0f);
    EXPECT_EQ(WithoutFrames(log), (EventLog{"A14", "A18", "A17", "A19", "B14"}));
    EXPECT_EQ(menus->GetTopMenu(), menus->stack[1]);
    EXPECT_EQ(menus->state, ZMenuMgr::kFadingIn);
    // The second menu adds no pause of its own: one is held however many menus are open.
    EXPECT_EQ(game->PauseCount, 1);
    EXPECT_TRUE(menus->previousTop);

    // Closing B reveals A, which is shown again and fades in.
    UpdateAt(6.0f);
    // Drops what B received when its fade-in ended, so that only the closing is compared.
    log.clear();
    menus->CloseMenu();
    UpdateAt(7.0f);
    // Past the fade-out. In this one frame B is deleted, A gets event 16 and its fade-in starts at
    // 0, so the slide is at its full size, with a minus sign for the way back.
    UpdateAt(7.5f);
    EXPECT_EQ(WithoutFrames(log), (EventLog{"B17", "B15", "B~", "A16"}));
    EXPECT_EQ(menus->state, ZMenuMgr::kFadingIn);
    // A is still open, so closing B does not release the pause.
    EXPECT_EQ(game->PauseCount, 1);
    EXPECT_FLOAT_EQ(menus->slide, -1.0f);  // backward: coming in from the left
}

TEST_F(MenuMgrTest, ClosingWithNoMenuOpenStillReleasesOnePause)
{
    // Two pauses held by others make the count visible: the close takes it from 2 to 1, the first
    // close-all to 0, and the second finds nothing left to release.
    game->PushPause(true);
    game->PushPause(true);
    menus->CloseMenu();
    UpdateAt(1.0f);
    EXPECT_EQ(game->PauseCount, 1);
    menus->CloseAll(0);
    UpdateAt(2.0f);
    EXPECT_EQ(game->PauseCount, 0);
    menus->CloseAll(1);
    UpdateAt(3.0f);
    EXPECT_EQ(game->PauseCount, 0);  // never below 0
}

namespace
{
// Notes its deletion.
class TrackedMenu : public ZMenu
{
public:
    // Counts through a pointer into the test, because the menu itself is gone by the time the
    // count is checked.
    explicit TrackedMenu(int* deleted) : deleted(deleted) {}
    ~TrackedMenu() override { ++*deleted; }
    int* deleted;
};

// Asks for more while the manager carries out requests.
class PushyMenu : public RecordingMenu
{
public:
    PushyMenu(EventLog* log, int* deleted) : RecordingMenu(log, "P"), deleted(deleted) {}
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override
    {
        RecordingMenu::HandleEvent(event, data);
        if (event->id == kMenuEventClosing)
        {
            // This event arrives while the manager is carrying out requests, so all three calls
            // are refused. The menu passed to OpenMenu has no other owner, so the manager has to
            // delete it on refusal or it would leak.
            ZMenuMgr::GetInstance()->OpenMenu(new TrackedMenu(deleted));
            ZMenuMgr::GetInstance()->CloseMenu();
            ZMenuMgr::GetInstance()->CloseAll(1);
        }
    }
    int* deleted;
};
}  // namespace

TEST_F(MenuMgrTest, RequestsDuringABatchAreRefusedWithALogLineAndTheMenuDeleted)
{
    int deleted = 0;
    menus->OpenMenu(new PushyMenu(&log, &deleted));
    UpdateAt(1.0f);
    UpdateAt(2.0f);
    // Logging is on only around the frames in which the calls are refused.
    game->DoLogging = true;
    // Called outside an update, so this close is accepted and sets off the refused ones.
    menus->CloseMenu();
    UpdateAt(3.0f);
    UpdateAt(4.0f);
    game->DoLogging = false;
    // Counts the refused TrackedMenu; the PushyMenu only passes the counter on.
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(menus->stack.Count(), 0u);
    EXPECT_EQ(menus->requests.Count(), 0u);
    // The lines are searched for inside the whole log, so whatever stands before the colon is left
    // open.
    const std::string text = LogText();
    for (const char* line : {": Attempted to call ZMenuMgr::OpenMenu during Update().\r\n",
                             ": Attempted to call ZMenuMgr::CloseMenu() during Update().\r\n",
                             ": Attempted to call ZMenuMgr::CloseAll() during Update().\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(MenuMgrTest, ClearDeletesEveryMenuWithoutEvents)
{
    menus->OpenMenu(Menu("A"));
    UpdateAt(1.0f);
    // Not followed by an update, so A is on the stack and B still in the queue: Clear has to
    // delete menus from both places.
    menus->OpenMenu(Menu("B"));
    log.clear();
    menus->Clear();
    EXPECT_EQ(log, (EventLog{"A~", "B~"}));
    EXPECT_EQ(menus->stack.Count(), 0u);
    EXPECT_EQ(menus->requests.Count(), 0u);
    EXPECT_EQ(game->PauseCount, 1);  // the pause and the backdrop stay as they were
    EXPECT_TRUE(menus->backdrop->enabled);
}

TEST_F(MenuMgrTest, PendingOpensAreMarkedReopened)
{
    menus->OpenMenu(Menu("A"));
    UpdateAt(1.0f);
    // The queue now holds an open followed by a close. Only the menu waiting to be opened is
    // marked; A, already on the stack, is left as it was.
    menus->OpenMenu(Menu("B"));
    menus->CloseMenu();
    menus->MarkPendingOpensReopened();
    EXPECT_FALSE(menus->stack[0]->reopened);
    EXPECT_TRUE(menus->requests[0].menu->reopened);
    EXPECT_TRUE(menus->requests[0].menu->reopenedEntrance);
}

namespace
{
class FadingMenu : public ZMenu
{
public:
    // Each row picks the two answers, so opening and closing can be tried apart.
    FadingMenu(bool onOpen, bool onClose) : onOpen(onOpen), onClose(onClose) {}
    bool FadesOnOpen() override { return onOpen; }
    bool FadesOnClose() override { return onClose; }
    bool onOpen, onClose;
};
}  // namespace

TEST_F(MenuMgrTest, TheGameFadeFollowsTheOnlyMenuThatAsksForIt)
{
    // With no menu open the result is 0. Otherwise it is 1, unless the open menu asks to fade in
    // the direction now running and no other menu comes before or after it; then the manager's own
    // fade passes through.
    const struct
    {
        u32 menusOpen;
        i32 queued;  // 0 none, 1 an open, 3 a close-all
        i32 state;
        bool onOpen, onClose, previousTop;
        f32 expected;
    } cases[] = {
        {0, 0, ZMenuMgr::kIdle, true, true, false, 0.0f},
        {1, 0, ZMenuMgr::kIdle, true, true, false, 1.0f},
        {1, 0, ZMenuMgr::kFadingIn, true, false, false, 0.3f},
        {1, 0, ZMenuMgr::kFadingIn, false, true, false, 1.0f},
        {1, 0, ZMenuMgr::kFadingIn, true, false, true, 1.0f},  // another menu was on top before
        {1, 0, ZMenuMgr::kFadingOut, false, true, false, 0.3f},
        {1, 1, ZMenuMgr::kFadingOut, false, true, false, 1.0f},  // one more is coming
        {2, 0, ZMenuMgr::kFadingOut, false, true, false, 1.0f},
        {2, 3, ZMenuMgr::kFadingOut, false, true, false, 0.3f},  // all of them are going
    };
    for (const auto& c : cases)
    {
        // Deletes the menus and requests of the row before, so each row starts empty.
        menus->Clear();
        // Put straight on the stack, so no event, pause or fade disturbs the state set below.
        for (u32 i = 0; i < c.menusOpen; ++i)
            menus->stack.Add(new FadingMenu(c.onOpen, c.onClose));
        if (c.queued)
        {
            ZMenuMgr::Request request;
            request.kind = c.queued;
            // Only an open carries a menu; a close-all has none.
            request.menu = c.queued == ZMenuMgr::kOpen ? new ZMenu() : nullptr;
            menus->requests.Add(request);
        }
        menus->state = c.state;
        menus->previousTop = c.previousTop;
        // Neither 0 nor 1, so a fade that passes through cannot be mistaken for a fixed result.
        menus->fade = 0.3f;
        EXPECT_FLOAT_EQ(menus->GetTopMenuFade(), c.expected)
            << c.menusOpen << " " << c.queued << " " << c.state << c.onOpen << c.onClose << c.previousTop;
    }
    // The menu backdrop's opacity is the game fade.
    menus->state = ZMenuMgr::kFadingOut;
    // Still uses the last row's two menus and queued close-all, which is why 0.3 is expected.
    EXPECT_FLOAT_EQ(static_cast<ZConsoleBackdropShader*>(menus->backdrop->shader)->GetOpacity(), 0.3f);
    menus->state = ZMenuMgr::kIdle;
}

namespace
{
// The "Menus" controls of the engine, pressed by hand.
class MenuInputTest : public MenuMgrTest
{
protected:
    void SetUp() override
    {
        MenuMgrTest::SetUp();
        // The controls must exist before Press looks them up by name.
        game->CreateControls();
        ZControlMap::GetInstance()->SetActiveDeviceFamily(kInputFamilyKeyboardMouse);
        top = Menu("M");
        top->handlesBack = true;
        // Bypasses OpenMenu: the manager stays idle, so input is not held back by a fade and the
        // log starts without opening events.
        menus->stack.Add(top);
    }
    void Press(const std::vector<const char*>& names)
    {
        ZControlMap* map = ZControlMap::GetInstance();
        for (const char* name : {"NavUp", "NavDown", "NavLeft", "NavRight", "NavNext", "Accept", "Cancel", "Click"})
        {
            ZControl* control = map->GetControl(ZHashedString("Menus"), ZHashedString(name));
            // All eight controls are cleared first, with their repeat timers. A named one then
            // goes from 0 to 1, which reads as a fresh press, and nothing is left over from an
            // earlier call.
            control->previousValue = control->value = 0.0f;
            control->repeatTimer = 0.0f;
        }
        for (const char* name : names)
            map->GetControl(ZHashedString("Menus"), ZHashedString(name))->value = 1.0f;
    }
    // Writes into the handler's current key state directly, so no real keyboard is needed.
    void Key(u8 key, bool down) { ZInputHandler::GetInstance()->current.keys[key] = down ? 0x80 : 0; }

    RecordingMenu* top = nullptr;
};
}  // namespace

TEST_F(MenuInputTest, ControlsBecomeEventsInTheirOrderWithTheAltAndShiftFilters)
{
    // Each pass is framed by events 2 and 3, even if nothing gets through between them. Left and
    // right together cancel out. Sideways movement (7) comes before up (4), whatever the order of
    // the names. Shift holds back NavNext but lets Accept through.
    const struct
    {
        std::vector<const char*> pressed;
        u8 key;
        i32 family;
        EventLog expected;
    } cases[] = {
        {{"Accept"}, 0, kInputFamilyKeyboardMouse, {"M2", "M9", "M3"}},
        {{"Accept"}, ZKeyCodes::kLeftAlt, kInputFamilyKeyboardMouse, {"M2", "M3"}},  // Alt+Enter: the window's
        {{"Accept"}, ZKeyCodes::kRightAlt, kInputFamilyKeyboardMouse, {"M2", "M3"}},
        {{"NavNext"}, 0, kInputFamilyKeyboardMouse, {"M2", "M8", "M3"}},
        {{"NavNext"}, ZKeyCodes::kLeftShift, kInputFamilyKeyboardMouse, {"M2", "M3"}},
        {{"NavNext", "Accept"}, ZKeyCodes::kRightShift, kInputFamilyKeyboardMouse, {"M2", "M9", "M3"}},
        {{"NavLeft", "NavRight"}, 0, kInputFamilyKeyboardMouse, {"M2", "M3"}},
        {{"NavUp", "NavRight", "NavNext", "Accept", "Cancel"}, 0, kInputFamilyKeyboardMouse,
         {"M2", "M7", "M4", "M8", "M9", "M10", "M3"}},
        {{"Click"}, 0, kInputFamilyKeyboardMouse, {"M2", "M11", "M3"}},
        {{"Click"}, 0, kInputFamilyXInput, {"M2", "M3"}},  // no pointer without the mouse in use
    };
    for (const auto& c : cases)
    {
        // The key state outlasts a row, so all four modifiers are released before the row's own
        // key, if it has one, is pressed.
        for (u8 key : {ZKeyCodes::kLeftAlt, ZKeyCodes::kRightAlt, ZKeyCodes::kLeftShift, ZKeyCodes::kRightShift})
            Key(key, false);
        if (c.key)
            Key(c.key, true);
        ZControlMap::GetInstance()->SetActiveDeviceFamily(c.family);
        Press(c.pressed);
        log.clear();
        menus->HandleInput();
        EXPECT_EQ(log, c.expected) << c.expected.size();
    }
}

TEST_F(MenuInputTest, NoInputEventsDuringAFadeButThePointerIsFollowed)
{
    // Set by hand, since a real fade would need a menu to be opened and time to pass.
    menus->state = ZMenuMgr::kFadingIn;
    // A place off the canvas, so the check below shows that the pointer was really updated.
    menus->lastPointer = ZVector2(-50.0f, -50.0f);
    Press({"Accept", "Click"});
    log.clear();
    menus->HandleInput();
    // Not even the framing events 2 and 3 are sent while a fade is running.
    EXPECT_TRUE(log.empty());
    f32 cursor[2];
    game->GetCursorGamePosition(cursor);
    EXPECT_EQ(menus->lastPointer.x, cursor[0]);
    EXPECT_EQ(menus->lastPointer.y, cursor[1]);
    menus->state = ZMenuMgr::kIdle;
}

namespace
{
// An element that captures the input once accepted, as text entries do.
class CapturingElement : public ZMenuElement
{
public:
    // Shares its log with the menu, so the order in which element and menu see an event can be
    // checked.
    explicit CapturingElement(EventLog* log) : log(log) {}
    bool TakesActivation() override { return true; }
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override
    {
        // Noted before the base class handles the event, because handling may pass it on to the
        // menu; that is why E22 stands before M22.
        log->push_back("E" + std::to_string(event->id));
        ZMenuElement::HandleEvent(event, data);
    }
    EventLog* log;
};
}  // namespace

TEST_F(MenuInputTest, APressedElementCapturesTheInputUntilReleased)
{
    ZMenuElement* element = new CapturingElement(&log);
    top->AddElement(element);
    // Accept acts on the selected element, so the selection has to be made first.
    top->selected = 0;
    Press({"Accept"});
    menus->HandleInput();  // accept presses it; the activation goes to it
    EXPECT_EQ(top->pressedIndex, 0);
    EXPECT_TRUE(element->pressed);
    // Press also lets go of Accept, so this pass holds nothing but the two new controls.
    Press({"NavDown", "Cancel"});
    log.clear();
    menus->HandleInput();
    // Navigation stays with the element; only events from 12 on reach the menu.
    EXPECT_EQ(log, (EventLog{"E2", "E5", "E10", "E3"}));
    log.clear();
    // The release reaches the captor first and then, as its id is 12 or higher, the menu too.
    // After that nothing is pressed, and the next navigation event goes to the menu alone.
    menus->PostEvent(kMenuEventRelease);
    EXPECT_EQ(log, (EventLog{"E22", "M22"}));
    EXPECT_EQ(top->pressedIndex, -1);
    EXPECT_FALSE(element->pressed);
    log.clear();
    menus->PostEvent(kMenuEventDown);
    EXPECT_EQ(log, (EventLog{"M5"}));
}

namespace
{
// Re-creates the input handler while it handles accept, as the menus that
// re-detect the devices do.
class ReinitMenu : public RecordingMenu
{
public:
    ReinitMenu(EventLog* log, ZBaseGame* game) : RecordingMenu(log, "R"), game(game) {}
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override
    {
        // Logged before the handler is replaced, so the accept is on record whatever happens
        // afterwards.
        RecordingMenu::HandleEvent(event, data);
        if (event->id == kMenuEventAccept)
        {
            // From here on the handler that began the pass is gone. Code that runs after an event
            // must fetch the handler again and not keep an earlier pointer.
            game->DeinitInput();
            game->InitInput();
        }
    }
    ZBaseGame* game;
};
}  // namespace

TEST_F(MenuInputTest, AMenuThatRecreatesTheInputHandlerLeavesTheRestOfThePassSound)
{
    ReinitMenu* menu = new ReinitMenu(&log, game);
    menu->handlesBack = true;
    // Goes on top of the menu from the set-up, so it alone receives the events.
    menus->stack.Add(menu);
    Key(ZKeyCodes::kLeftShift, false);
    // Accept comes out as the third event, with Cancel, Click and the closing 3 still to come.
    // These have to arrive although the handler was replaced in between.
    Press({"Accept", "Cancel", "Click", "NavNext"});
    log.clear();
    menus->HandleInput();
    EXPECT_EQ(log, (EventLog{"R2", "R8", "R9", "R10", "R11", "R3"}));
    EXPECT_NE(ZInputHandler::GetExisting(), nullptr);
}
