// The demo idle timer on the menu manager of a game object: when its popup
// opens, when its clock stands, and the stand-in popup closing on input.
#include <string>

#include <gtest/gtest.h>

#include "core/ZTempHome.h"
#include "core/ZTempString.h"
#include "game/ZBaseGame.h"
#include "game/ZConfigVars.h"
#include "game/world/IdleComponent.h"
#include "input/ZControlMap.h"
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

class IdleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Reset();
        game = ZCore::GetGameInstance<ZBaseGame>();
        game->DoLogging = false;
        RegisterUIWithGame();
        menus = ZMenuMgr::GetInstance();
    }

    void TearDown() override { Reset(); }

    static void Reset()
    {
        ZMenuMgr::DestroyInstance();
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

    ZTempHome home;
    ZBaseGame* game = nullptr;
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

TEST_F(IdleTest, TheStandInPopupClosesOnAnyInput)
{
    const i32 inputs[] = {kMenuEventInputBegin, kMenuEventUp, kMenuEventAccept, kMenuEventBack};
    for (i32 input : inputs)
    {
        menus->CloseAll(0);
        Settle();
        TimerMenu* below = new TimerMenu();
        Open(below);
        Open(new DemoIdleMenu(false, -1.0f));
        ASSERT_TRUE(PopupOnTop()) << input;
        // Frames and fades are not input.
        menus->PostEvent(kMenuEventFrame);
        Settle();
        ASSERT_TRUE(PopupOnTop()) << input;
        menus->PostEvent(input);
        menus->PostEvent(input); // a second input closes nothing more
        Settle();
        EXPECT_EQ(menus->GetTopMenu(), below) << input;
    }
}
} // namespace
