// Every menu page of the game walked as a player walks it: the game started
// headless on the built packages with a pad plugged in, each page opened on
// its own, and from the page's first choice every way on that the arrow
// keys (and, again, the pad's left stick) lead is followed, through the
// input devices, the bindings and the menu manager. Every control a player
// can choose on the page is reached. A press that changes a value instead of
// the choice is undone with the opposite press.
#include <SDL.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "GameStartTestUtil.h"
#include "MenuPages.h"
#include "../game/GameObjectTestUtil.h"
#include "../input/InputTestUtil.h"
#include "game/app/OstrelGame.h"
#include "input/ZControlMap.h"
#include "input/ZInputHandler.h"
#include "render/ZFont.h"
#include "ui/ZMenuMgr.h"

namespace
{
using namespace menu_pages;

enum Direction
{
    kUp,
    kDown,
    kLeft,
    kRight
};

// The player's hand: the arrow keys or the pad's left stick.
class Hand
{
public:
    Hand(OstrelGame* game, VirtualDevice* pad) : game(game), pad(pad) {}

    // One press and its release, a frame each, as a player taps.
    void Press(Direction direction)
    {
        Set(direction, true);
        Frame();
        Set(direction, false);
        Frame();
    }

private:
    void Set(Direction direction, bool down)
    {
        if (!pad)
        {
            static const SDL_Scancode keys[] = {SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT,
                                                SDL_SCANCODE_RIGHT};
            InjectKey(keys[direction], down);
            return;
        }
        const bool vertical = direction == kUp || direction == kDown;
        const Sint16 full = direction == kUp || direction == kLeft ? -32767 : 32767;
        pad->Axis(vertical ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_LEFTX, down ? full : 0);
    }

    // The game's input and menu services of one frame.
    void Frame()
    {
        game->PumpMessages();
        constexpr f32 kFrame = 0.05f;
        game->RealTime += kFrame;
        game->FrameDelta = kFrame;
        ZControlMap* controls = ZControlMap::GetInstance();
        ZInputHandler::GetInstance()->PollDevices(kFrame, controls->GetActiveDeviceFamily());
        controls->Update(kFrame, game->RealTime, 1);
        ZMenuMgr::GetInstance()->HandleInput();
        ZMenuMgr::GetInstance()->Update(game->RealTime);
        game->GetMenuFont()->PostTick();
        game->GetDialogFont()->PostTick();
    }

    OstrelGame* game;
    VirtualDevice* pad;
};

std::string Describe(const ZMenuElement* element, i32 index)
{
    std::string text = element->text.IsEmpty() ? "(no text)" : element->text.GetText();
    const char* name = element->GetName().GetString();
    if (name && std::string(name) != "NULL")
        text += std::string(" [") + name + "]";
    return text + " #" + std::to_string(index);
}

// Every control the page's first choice leads to, by any number of presses.
void Walk(Hand& hand, ZMenu* menu, const std::string& where)
{
    std::set<i32> reached;
    std::vector<i32> waiting;
    if (menu->IsValidIndex(menu->selected) && menu->GetSelectedElement()->IsSelectable())
    {
        reached.insert(menu->selected);
        waiting.push_back(menu->selected);
    }
    const Direction opposite[] = {kDown, kUp, kRight, kLeft};
    while (!waiting.empty())
    {
        const i32 from = waiting.back();
        waiting.pop_back();
        for (Direction direction : {kUp, kDown, kLeft, kRight})
        {
            ASSERT_EQ(ZMenuMgr::GetInstance()->GetTopMenu(), menu) << where << ": the page closed";
            menu->selected = from;
            menu->RefreshSelectedElement();
            hand.Press(direction);
            const i32 to = menu->selected;
            if (to == from)
            {
                // A value changed (a slider, a choice): changed back.
                hand.Press(opposite[direction]);
                continue;
            }
            if (menu->IsValidIndex(to) && reached.insert(to).second)
                waiting.push_back(to);
        }
    }
    for (u32 i = 0; i < menu->elements.Count(); ++i)
    {
        ZMenuElement* element = menu->elements[i];
        if (element && element->IsSelectable())
        {
            EXPECT_TRUE(reached.count(static_cast<i32>(i)))
                << where << ": " << Describe(element, static_cast<i32>(i)) << " cannot be reached";
        }
    }
}

TEST(MenuWalkTest, EveryControlOfEveryPageIsReachedWithTheArrowsAndTheStick)
{
    RunGameInChild([] {
        ScopedHome home;
        OstrelGame* game = StartGameInHome(
            home, "QuickStart: true\r\n\r\n[Video]\r\nFullscreen: false\r\nWidthWindowed: 1024\r\nHeightWindowed: 768\r\n");
        RunUntilPlaying(game);
        ASSERT_TRUE(game->DemoRunning);
        // A pad plugged in: the game's pump finds it. A headless window never
        // has the focus, and SDL keeps a pad's input from a window without it
        // unless told otherwise.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        VirtualDevice pad(true, 0x045E, 0x028E);
        RunMenus(game, 1);
        game->PumpMessages();
        ASSERT_TRUE(ZInputHandler::GetInstance()->IsPadSelected());
        ZMenuMgr* menus = ZMenuMgr::GetInstance();
        for (const Page& page : Pages())
        {
            // The capture page waits for any input as the new binding.
            if (std::string(page.name) == "capture")
                continue;
            for (VirtualDevice* device : {static_cast<VirtualDevice*>(nullptr), &pad})
            {
                const std::string where = std::string(page.name) + (device ? " with the stick" : " with the arrows");
                page.open(game);
                RunMenus(game, 6);
                ZMenu* top = menus->GetTopMenu();
                ASSERT_NE(top, nullptr) << where;
                Hand hand(game, device);
                Walk(hand, top, where);
                menus->CloseAll(0);
                RunMenus(game, 3);
            }
        }
    });
}
} // namespace
