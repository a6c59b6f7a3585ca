// The engine's pages through the game object: the Pause control opens the
// pause page, which keys, the pad and the mouse close again, frame by frame
// as the loop runs; the uitest command's page; the base game's hooks.
#include <memory>

#include "UITestUtil.h"
#include "game/ZUIHooks.h"
#include "input/InputTestUtil.h"
#include "platform/ZInputDevices.h"
#include "render/ZMenuShaders.h"
#include "ui/ZEngineMenus.h"
#include "ui/ZMenuSlider.h"
#include "ui/ZMenuTextEntry.h"

using ui_test::UITest;

namespace
{
// Sets up real event and input handling, so the tests can inject device events and let whole
// frames carry them to the menus.
class PausePageTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        // The button texts are made up for the test, so finding "Carry on" on a page proves that
        // it came from this file.
        WriteContent("Menus.txt", "[PauseMenu]\nResume: Carry on\n[TextEntryMenu]\nAccept: OK\nCancel: No\n");
        ZUIHooks* ui = ZUIHooks::Get();
        ui->AddStringFile("Menus.txt");
        ui->SetDefaultPath(false);
        ASSERT_TRUE(ZPlatform::InitEvents());
        ASSERT_TRUE(ZInputDevices::Start());
        // Events still waiting are taken in first and the key state is cleared after that, so
        // nothing left over counts as held in the first frame.
        PumpEvents();
        ZInputDevices::ClearKeyboardAndMouse();
        game->Controller = ZHashedString("").GetValue();
        game->UsePreferredController = true;
        game->InitInput();
        // The controls are created before their bindings are loaded.
        game->CreateControls();
        game->LoadControlBindings();
        game->AllocateTimingRings();
        game->StartupThrottlingDone = true;
    }
    void TearDown() override
    {
        // The queue is emptied before the base takes things down, so events injected by this test
        // do not reach the next one.
        PumpEvents();
        ZInputDevices::ClearKeyboardAndMouse();
        UITest::TearDown();
    }

    // One pass of the loop's per-frame work, with the window's focus.
    void Frame(f32 dt = 0.05f)
    {
        // Messages are pumped first, so an event injected just before the call already counts in
        // this frame.
        game->PumpMessages();
        clock += dt;
        game->AdvanceFrameTiming(clock, dt);
        game->RunFrameServices();
        game->UpdateGlobalControls();
    }
    // A control held for a frame, then let go for a few (the fades).
    template <class Down, class Up>
    void Tap(Down down, Up up)
    {
        // The key is down for exactly one frame. The eight frames after its release make 0.4
        // seconds at the default step, time for the page's fade to finish before the test looks at
        // it.
        down();
        Frame();
        up();
        for (int i = 0; i < 8; ++i)
            Frame();
    }
    ZMenu* Top() const
    {
        // Asking for the existing manager avoids creating one just by looking; without a manager
        // there is no top menu.
        const ZMenuMgr* menus = ZMenuMgr::GetExisting();
        return menus ? menus->GetTopMenu() : nullptr;
    }

    f32 clock = 0.0f;
};
}  // namespace

TEST_F(PausePageTest, ThePauseControlOpensThePageAndKeysCloseIt)
{
    // The outer call injects nothing; it returns the action that Tap runs at the right moment.
    auto escape = [](bool down) { return [down] { InjectKey(SDL_SCANCODE_ESCAPE, down); }; };
    auto enter = [](bool down) { return [down] { InjectKey(SDL_SCANCODE_RETURN, down); }; };
    // The second round shows that the page can be opened again after closing and that the pause
    // count goes back to 0 each time.
    for (int round = 0; round < 2; ++round)
    {
        Tap(escape(true), escape(false));
        ZPauseMenu* page = dynamic_cast<ZPauseMenu*>(Top());
        ASSERT_NE(page, nullptr) << round;
        EXPECT_EQ(ZMenuMgr::GetInstance()->state, ZMenuMgr::kIdle);
        EXPECT_TRUE(game->IsPaused());
        EXPECT_EQ(game->PauseCount, 1);
        ASSERT_EQ(page->elements.Count(), 3u);  // Resume, Options, Title
        EXPECT_STREQ(page->elements[0]->text.GetText(), "Carry on");
        EXPECT_EQ(page->elements[0]->name, ZHashedString("Resume"));
        EXPECT_EQ(page->selected, 0);
        ASSERT_EQ(page->underlays.Count(), 1u);
        EXPECT_TRUE(page->elements[0]->renderInstance->enabled);

        // Accept on "Resume", then back: each closes the page.
        if (round == 0)
            Tap(enter(true), enter(false));
        else
            Tap(escape(true), escape(false));
        EXPECT_EQ(Top(), nullptr) << round;
        EXPECT_FALSE(game->IsPaused()) << round;
        EXPECT_EQ(game->PauseCount, 0);
    }
}

TEST_F(PausePageTest, ThePadOpensAndClosesThePage)
{
    auto pad = std::make_unique<VirtualDevice>(true, 0x045E, 0x028E);
    // Input is started again because the pad was created after SetUp had done so.
    game->DeinitInput();
    game->InitInput();
    Frame();
    // The button and its state are copied into the returned action, while the pad is referred to
    // and has to outlive it.
    auto button = [&](int b, bool down) { return [&pad, b, down] { pad->Button(b, down); }; };
    Tap(button(SDL_CONTROLLER_BUTTON_START, true), button(SDL_CONTROLLER_BUTTON_START, false));
    ASSERT_NE(dynamic_cast<ZPauseMenu*>(Top()), nullptr);
    // Pressing Start on the pad is enough to make it the active device family.
    EXPECT_EQ(ZControlMap::GetInstance()->GetActiveDeviceFamily(), kInputFamilyXInput);
    Tap(button(SDL_CONTROLLER_BUTTON_B, true), button(SDL_CONTROLLER_BUTTON_B, false));
    EXPECT_EQ(Top(), nullptr);

    // The first closing went through B as back; this one goes through A, which accepts the
    // selected "Resume".
    Tap(button(SDL_CONTROLLER_BUTTON_START, true), button(SDL_CONTROLLER_BUTTON_START, false));
    ASSERT_NE(Top(), nullptr);
    Tap(button(SDL_CONTROLLER_BUTTON_A, true), button(SDL_CONTROLLER_BUTTON_A, false));
    EXPECT_EQ(Top(), nullptr);
    EXPECT_EQ(game->PauseCount, 0);
}

TEST_F(PausePageTest, AClickOnResumeClosesThePage)
{
    auto escape = [](bool down) { return [down] { InjectKey(SDL_SCANCODE_ESCAPE, down); }; };
    Tap(escape(true), escape(false));
    ZMenu* page = Top();
    ASSERT_NE(page, nullptr);
    // With nothing selected, the page can close through "Resume" only if the click itself finds
    // the button.
    page->selected = -1;
    // The pointer (the game area's corner without a window) lands on the
    // button's centre through the canvas transform.
    f32 cursor[2];
    game->GetCursorGamePosition(cursor);
    const ZMenuElement* resume = page->elements[0];
    // At a scale of 1 the offset is simply added to the cursor. For a button from 400 to 600 and a
    // cursor at 0 it would be 500, the button's middle.
    game->CanvasOffsetX = resume->topLeft.x + resume->size.x * 0.5f - cursor[0];
    game->CanvasOffsetY = resume->topLeft.y + resume->size.y * 0.5f - cursor[1];
    game->CanvasScaleX = game->CanvasScaleY = 1.0f;
    auto mouse = [](bool down) {
        return [down] {
            SDL_Event e;
            SDL_zero(e);
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            // SDL copies the event into its queue, so the local one may go out of scope.
            SDL_PushEvent(&e);
        };
    };
    ZControlMap::GetInstance()->SetActiveDeviceFamily(kInputFamilyKeyboardMouse);
    Tap(mouse(true), mouse(false));
    EXPECT_EQ(Top(), nullptr);
    EXPECT_EQ(game->PauseCount, 0);
}

TEST_F(PausePageTest, TheUITestPageClosesOnlyThroughAccept)
{
    game->DoLogging = false;
    game->RegisterConsoleCommands();
    game->RunConsoleLine("uitest");
    Frame();
    ZTextEntryMenu* page = dynamic_cast<ZTextEntryMenu*>(Top());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->hasCancel);
    EXPECT_TRUE(page->handlesBack);
    EXPECT_STREQ(page->prompt->text.GetText(), "Test Menu");
    // "Accept", the prompt, the entry, the slider's row of three and the
    // bare spinner.
    ASSERT_EQ(page->elements.Count(), 7u);
    EXPECT_STREQ(page->elements[0]->text.GetText(), "OK");
    // The single button stands in the middle of the 1024 wide canvas; with a second one beside it,
    // it moves to 256, as checked further down.
    EXPECT_EQ(page->elements[0]->anchor.x, 512.0f);
    EXPECT_EQ(page->elements[1], page->prompt);
    EXPECT_EQ(page->elements[2], page->entry);
    EXPECT_STREQ(page->entry->GetDisplayText().GetText(), "Text Entry");
    // The slider comes last in its row, which takes up places 3 to 5.
    EXPECT_EQ(page->elements[5], page->slider);
    EXPECT_EQ(page->slider->name, ZHashedString("FOV"));
    EXPECT_EQ(page->slider->descriptionElement, page->prompt);
    EXPECT_EQ(page->elements[6], page->bareSpinner);
    EXPECT_TRUE(page->bareSpinner->name.IsNull());
    // The world behind it is not darkened.
    EXPECT_EQ(ZUIHooks::Get()->GetTopMenuFade(), 0.0f);
    // The page gets time to finish opening, so that the Escape below is not lost in the fade.
    for (int i = 0; i < 8; ++i)
        Frame();

    auto escape = [](bool down) { return [down] { InjectKey(SDL_SCANCODE_ESCAPE, down); }; };
    auto enter = [](bool down) { return [down] { InjectKey(SDL_SCANCODE_RETURN, down); }; };
    // The page takes back for itself and has no cancel, so Escape must leave it open.
    Tap(escape(true), escape(false));
    EXPECT_EQ(Top(), page);
    Tap(enter(true), enter(false));
    EXPECT_EQ(Top(), nullptr);

    // With cancel: "Cancel" beside "OK", and back closes.
    ZTextEntryMenu* withCancel = new ZTextEntryMenu(true);
    // With cancel the second element is the "No" button, where the page without it has its prompt.
    EXPECT_EQ(withCancel->elements[0]->anchor.x, 256.0f);
    EXPECT_STREQ(withCancel->elements[1]->text.GetText(), "No");
    ZUIHooks::Get()->OpenMenu(withCancel);
    for (int i = 0; i < 8; ++i)
        Frame();
    Tap(escape(true), escape(false));
    EXPECT_EQ(Top(), nullptr);
}

TEST_F(PausePageTest, TheMenuShadersFollowTheManager)
{
    // A 16:9 area is wider than the 4:3 menu canvas, so the horizontal offset is not zero and can
    // be checked.
    game->WidthWindowed = 1600;
    game->HeightWindowed = 900;
    game->UpdateGameDimensions();
    game->InitRenderer();  // installs the menu shaders' query
    ZMenuMgr* menus = ZMenuMgr::GetInstance();
    class SlidingMenu : public ZMenu
    {
        // One override scales the value it is given and the other replaces it, which shows that
        // both results reach the shader state.
        void AdjustSlideX(f32* value) override { *value *= 2.0f; }
        void AdjustSlideY(f32* value) override { *value = 0.125f; }
    };
    // The page is put on the stack directly, without the usual opening, so the slide and colour
    // set next stay as they are.
    menus->stack.Add(new SlidingMenu());
    menus->slide = 0.25f;
    menus->fadeColour = ZColor32(255, 255, 255, 64);
    const ZMenuShaderState state = ZMenuShaderState::Get();
    // Alpha goes into the top byte: 64 is 0x40, above three full colour bytes.
    EXPECT_EQ(state.colour, 0x40FFFFFFu);
    EXPECT_FLOAT_EQ(state.slide, 0.5f);
    EXPECT_FLOAT_EQ(state.topMenuYOffset, 0.125f);
    // Menu space: the 1024 x 768 canvas in the middle of a 16:9 area.
    EXPECT_FLOAT_EQ(state.invHalfWidth, game->CanvasInvWidth);
    EXPECT_FLOAT_EQ(state.xOffset, 0.25f);
    // At 768 high the area is about 1365 wide, of which 1024 is three quarters. The canvas
    // therefore runs from -1 + 0.25 = -0.75 to 1.5 - 1 + 0.25 = 0.75 and is centred.
    EXPECT_FLOAT_EQ(1024.0f * state.invHalfWidth - 1.0f + state.xOffset, 0.75f);
    EXPECT_FLOAT_EQ(state.yOffset, 0.0f);
    // The query is taken out again so that it does not stay installed after this test.
    ZMenuShaderState::SetQuery(nullptr);
}
