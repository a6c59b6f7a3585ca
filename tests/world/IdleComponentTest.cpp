// The demo idle timer on the menu manager of a game object: when its popup
// opens and when its clock stands; the popup's countdown, its ways out and
// its end, and the check of a translated countdown text.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/ZTempHome.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempString.h"
#include "game/ZBaseGame.h"
#include "game/ZConfigVars.h"
#include "game/world/IdleComponent.h"
#include "input/ZControlMap.h"
#include "ui/ZLocMgr.h"
#include "ui/ZMenuEvent.h"
#include "ui/ZMenuMgr.h"
#include "ui/ZUIRegistration.h"

namespace
{
// A menu on which the idle clock runs, as on the pause menu.
class TimerMenu : public ZMenu
{
public:
    bool AllowsIdleTimer() override { return true; }
};

// A title menu that the game below makes.
class TitleStandIn : public ZMenu
{
};

// Counts the quits to the title and the title menus it makes.
class CountingGame : public ZBaseGame
{
public:
    void QuitToTitle(bool arg) override
    {
        ++quits;
        lastQuitArg = arg;
    }
    ZMenu* CreateTitleMenu(bool returning) override
    {
        ++titles;
        return new TitleStandIn();
    }
    int quits = 0;
    int titles = 0;
    bool lastQuitArg = false;
};

class IdleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Reset();
        game = ZCore::GetGameInstance<CountingGame>();
        game->DoLogging = false;
        RegisterUIWithGame();
        menus = ZMenuMgr::GetInstance();
    }

    void TearDown() override { Reset(); }

    static void Reset()
    {
        ZMenuMgr::DestroyInstance();
        ZLocMgr::DestroyInstance();
        ZStreamMgr::DestroyInstance();
        ZControlMap::DestroyInstance();
        ZCore::DestroyInstance();
        ZCore::EngineExiting = false;
        ZConfigVars::Clear();
        ZTempString::FreeAll();
    }

    // Runs the menu manager far enough for its requests and fades to end.
    void Settle()
    {
        for (int i = 0; i < 4; ++i)
        {
            clock += 1.0f;
            menus->Update(clock);
        }
    }

    void Open(ZMenu* menu)
    {
        menus->OpenMenu(menu);
        Settle();
    }

    bool PopupOnTop() const { return dynamic_cast<DemoIdleMenu*>(menus->GetTopMenu()) != nullptr; }

    // Frames of one second until the popup is queued; 0 when it is not
    // within the limit.
    int FramesUntilPopup(IdleComponent& idle, int limit)
    {
        for (int frame = 1; frame <= limit; ++frame)
        {
            idle.Tick(1.0f, ZTickable::kPhaseFrame);
            idle.PostTick(1.0f, ZTickable::kPhaseFrame);
            if (menus->GetQueuedOpenCount() > 0)
                return frame;
        }
        return 0;
    }

    // The game's strings with the countdown text given.
    void UseCountdownText(const std::string& countdown)
    {
        const std::string folder = home.Path() + "/content/";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "OstrelMenus.txt", std::ios::binary)
            << "[DemoIdleMenu]\r\nPrompt: Keep playing\r\nCountdown: " << countdown << "\r\n";
        ZStreamMgr::GetInstance()->AddFolderSource(folder.c_str());
        ZLocMgr* loc = ZLocMgr::GetInstance();
        loc->AddStringFile("OstrelMenus.txt");
        loc->SetDefaultPath(true);
        loc->SetDefaultPath(false);
    }

    // One frame of the popup: its ticks, then the menu manager.
    void Frame(DemoIdleMenu* popup, f32 dt)
    {
        popup->Tick(dt, ZTickable::kPhaseFrame);
        popup->PostTick(dt, ZTickable::kPhaseFrame);
        clock += dt;
        menus->Update(clock);
    }

    ZTempHome home;
    CountingGame* game = nullptr;
    ZMenuMgr* menus = nullptr;
    f32 clock = 0.0f;
};

TEST_F(IdleTest, PopupTimingByMenuAndDemoMode)
{
    enum Top
    {
        kNone,
        kTimer,
        kOther
    };
    struct Case
    {
        bool demoMode;
        Top top;
        int popupFrame; // 0: none within 100 frames
        f32 idleAfter;  // without a popup
    } cases[] = {
        {true, kNone, 46, 0.0f},
        // Paused on a menu that lets the clock run: 15 seconds.
        {true, kTimer, 16, 0.0f},
        // Any other menu on top: the clock stands.
        {true, kOther, 0, 0.0f},
        // Demo mode off: the clock runs, nothing opens.
        {false, kNone, 0, 100.0f},
    };
    for (const Case& c : cases)
    {
        menus->CloseAll(0);
        Settle();
        game->DemoMode = c.demoMode;
        if (c.top == kTimer)
            Open(new TimerMenu());
        else if (c.top == kOther)
            Open(new ZMenu());
        IdleComponent idle;
        EXPECT_EQ(FramesUntilPopup(idle, 100), c.popupFrame) << c.demoMode << " " << c.top;
        if (c.popupFrame == 0)
            EXPECT_FLOAT_EQ(idle.idleTime, c.idleAfter) << c.demoMode << " " << c.top;
        else
            EXPECT_FLOAT_EQ(idle.idleTime, 0.0f);
    }
}

TEST_F(IdleTest, InputResetsTheClockAndTheOpenPopupStopsIt)
{
    game->DemoMode = true;
    ZControlMap* controls = ZControlMap::GetInstance();
    controls->AddGroup(ZHashedString("Menu"), false, false, true, false);
    ZControl* accept = controls->AddControl(ZHashedString("Menu"), ZHashedString("Accept"), false);
    ASSERT_NE(accept, nullptr);

    IdleComponent idle;
    for (int i = 0; i < 30; ++i)
        idle.Tick(1.0f, ZTickable::kPhaseFrame);
    EXPECT_FLOAT_EQ(idle.idleTime, 30.0f);
    accept->value = 0.25f;
    idle.Tick(1.0f, ZTickable::kPhaseFrame);
    EXPECT_FLOAT_EQ(idle.idleTime, 0.0f);
    accept->value = 0.0f;

    EXPECT_EQ(FramesUntilPopup(idle, 100), 46);
    Settle();
    ASSERT_TRUE(PopupOnTop());
    // The popup on top: the clock stands and no second one opens.
    EXPECT_EQ(FramesUntilPopup(idle, 100), 0);
    EXPECT_FLOAT_EQ(idle.idleTime, 0.0f);
}

TEST_F(IdleTest, TheCountdownRunsInWholeSecondsWhilePaused)
{
    UseCountdownText("Back to the title in %d");
    game->DemoMode = true;
    Open(new TimerMenu());
    struct Case
    {
        bool withoutResume;
        f32 seconds;
        f32 after;
        const char* shown;
    } cases[] = {
        {false, -1.0f, 0.0f, "Back to the title in 15"}, {false, 0.0f, 0.98f, "Back to the title in 15"},
        {false, -1.0f, 1.0f, "Back to the title in 14"}, {false, -1.0f, 15.5f, "Back to the title in 0"},
        {true, 5.99f, 0.0f, "Back to the title in 5"},   {true, 5.99f, 3.5f, "Back to the title in 2"},
    };
    for (const Case& c : cases)
    {
        DemoIdleMenu popup(c.withoutResume, c.seconds);
        ASSERT_EQ(popup.elements.Count(), c.withoutResume ? 1u : 2u);
        EXPECT_EQ(popup.elements.Count() == 2 && popup.elements[0]->GetName() == ZHashedString("Resume"),
                  !c.withoutResume);
        EXPECT_FALSE(popup.countdown->IsSelectable());
        EXPECT_FLOAT_EQ(popup.countdown->anchor.y, 400.0f);
        // The game is paused under the menus; the popup's frame ticks run.
        ASSERT_TRUE(game->IsPaused());
        popup.Tick(c.after, ZTickable::kPhaseFrame);
        ZMenuEvent frame{kMenuEventFrame};
        popup.HandleEvent(&frame, nullptr);
        EXPECT_EQ(std::string(popup.countdown->text.GetText()), c.shown) << c.seconds << " " << c.after;
    }
}

TEST_F(IdleTest, ResumeAndBackCloseEveryMenu)
{
    struct Case
    {
        bool withoutResume;
        i32 event;
        bool closes;
    } cases[] = {
        {false, kMenuEventAccept, true},
        {false, kMenuEventBack, true},
        // Without Resume nothing can be selected: accept does nothing.
        {true, kMenuEventAccept, false},
        {true, kMenuEventBack, true},
    };
    for (const Case& c : cases)
    {
        menus->CloseAll(0);
        Settle();
        Open(new TimerMenu());
        Open(new TimerMenu());
        Open(new DemoIdleMenu(c.withoutResume, -1.0f));
        ASSERT_TRUE(PopupOnTop());
        menus->PostEvent(c.event);
        Settle();
        EXPECT_EQ(menus->stack.Count(), c.closes ? 0u : 3u) << c.withoutResume << " " << c.event;
    }
    EXPECT_EQ(game->quits, 0);
}

TEST_F(IdleTest, TheEndQuitsToTheTitleOnceWithOneTitleMenu)
{
    game->DemoMode = true;
    Open(new TimerMenu());
    DemoIdleMenu* popup = new DemoIdleMenu(true, 0.5f);
    Open(popup);
    ASSERT_TRUE(PopupOnTop());
    // 1/60 s frames: the fade-out alone takes 15 of them after the end.
    const f32 dt = 1.0f / 60.0f;
    int frames = 0;
    while (PopupOnTop() && frames < 200)
    {
        Frame(popup, dt);
        ++frames;
    }
    ASSERT_FALSE(PopupOnTop());
    for (int i = 0; i < 30; ++i)
    {
        clock += dt;
        menus->Update(clock);
    }
    EXPECT_EQ(game->quits, 1);
    EXPECT_TRUE(game->lastQuitArg);
    EXPECT_EQ(game->titles, 1);
    ASSERT_EQ(menus->stack.Count(), 1u);
    EXPECT_NE(dynamic_cast<TitleStandIn*>(menus->GetTopMenu()), nullptr);
}

TEST_F(IdleTest, OnlyASafeCountdownTextIsUsedAsAFormat)
{
    struct Case
    {
        const char* text;
        bool safe;
        const char* shown; // for 7 seconds
    } cases[] = {
        {"Back in %d", true, "Back in 7"},
        {"%i seconds, 100%% sure", true, "7 seconds, 100% sure"},
        {"[%-3d]", true, "[7  ]"},
        {"[%03i]", true, "[007]"},
        {"No number", true, "No number"},
        {"%s", false, "7"},
        {"%d and %d", false, "7"},
        {"%n", false, "7"},
        {"%ld", false, "7"},
        {"%.2d", false, "7"},
        {"%*d", false, "7"},
        {"%9999d", false, "7"},
        {"50%", false, "7"},
        {"%x", false, "7"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(DemoIdleMenu::IsCountdownFormatSafe(c.text), c.safe) << c.text;
        EXPECT_EQ(std::string(DemoIdleMenu::FormatCountdown(ZString(c.text), 7).GetText()), c.shown) << c.text;
    }
    // A long text is cut to the buffer.
    const std::string longText(600, 'a');
    EXPECT_EQ(DemoIdleMenu::FormatCountdown(ZString((longText + "%d").c_str()), 3).Length(),
              static_cast<i32>(DemoIdleMenu::kCountdownBytes - 1));
}
} // namespace
