/*
 * Turns requests to open and close menus into timed changes of a stack. OpenMenu, CloseMenu and
 * CloseAll only append to the queue; Update starts the top menu's fade-out, and once that has run,
 * ProcessRequests works through the queue as one batch and BeginFadeIn brings in the new top. The
 * state, fadeStart and direction fields tie these steps together, and UpdateFade derives the fade,
 * the colour and the slide from them. HandleInput feeds control presses through PostEvent, but
 * only between fades.
 */
#include "ui/ZMenuMgr.h"

#include "core/ZLog.h"
#include "game/ZBaseGame.h"
#include "game/ZConsoleBackdrop.h"
#include "input/ZControlMap.h"
#include "input/ZInputHandler.h"
#include "input/ZKeyCodes.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "ui/ZMenu.h"

namespace
{
ZMenuMgr* gInstance = nullptr;

struct MenuControls
{
    ZHashedString group{"Menus"};
    ZHashedString up{"NavUp"};
    ZHashedString down{"NavDown"};
    ZHashedString left{"NavLeft"};
    ZHashedString right{"NavRight"};
    ZHashedString next{"NavNext"};
    ZHashedString accept{"Accept"};
    ZHashedString cancel{"Cancel"};
    ZHashedString click{"Click"};
};

// Built on the first call rather than at program start, so the hashed names do not depend on the
// order in which statics are initialised.
const MenuControls& Controls()
{
    static const MenuControls names;
    return names;
}

// The game's real elapsed time, against which fades run.
f32 Now()
{
    const ZBaseGame* game = ZBaseGame::GetExistingGame();
    // Without a game the clock reads 0, so a fade begun and measured then makes no progress in
    // UpdateFade.
    return game ? game->RealTime : 0.0f;
}

bool KeyDown(const ZInputHandler* input, u8 key)
{
    // The high bit of a key's byte is set while the key is down; the other bits are ignored.
    return (input->current.keys[key] & 0x80) != 0;
}
}  // namespace

ZMenuMgr* ZMenuMgr::GetInstance()
{
    if (!gInstance)
        gInstance = new ZMenuMgr();
    return gInstance;
}

ZMenuMgr* ZMenuMgr::GetExisting()
{
    // Null before the first GetInstance and after DestroyInstance; unlike GetInstance, asking here
    // creates nothing.
    return gInstance;
}

void ZMenuMgr::DestroyInstance()
{
    // The destructor still delivers events; the pointer is cleared only
    // afterwards so that menus reaching the manager find this one.
    delete gInstance;
    gInstance = nullptr;
}

ZMenuMgr::ZMenuMgr()
{
    backdrop = new ZBackdropQuad(1);
    backdrop->shader = new ZConsoleBackdropShader(true);
    backdrop->enabled = false;
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    ZRenderer* renderer = ZRenderer::GetExisting();
    // The backdrop joins its render group only when game and renderer both exist at this moment;
    // this class does not try again later.
    if (game && renderer)
    {
        ZHashedString name;
        game->GetMenuBackdropGroupName(name);
        if (ZRenderGroup* group = renderer->FindGroup(name))
            group->AddDrawable(backdrop);
    }
}

ZMenuMgr::~ZMenuMgr()
{
    // Every menu gets its close events and the pause is released.
    accepting = false;
    // Added to the queue by hand because CloseAll refuses while accepting is false. It stands
    // last, so a menu still waiting to open is first opened and then closed and deleted with the
    // rest. Calling ProcessRequests directly skips the fade-out.
    Request closeAll;
    closeAll.kind = kCloseAll;
    requests.Add(closeAll);
    ProcessRequests();
    delete backdrop->shader;
    backdrop->shader = nullptr;
    delete backdrop;
    backdrop = nullptr;
}

// ---- Requests ---------------------------------------------------------------------

void ZMenuMgr::OpenMenu(ZMenu* menu)
{
    // A factory that has no page answers null: nothing to open.
    if (!menu)
        return;
    if (!accepting)
    {
        ZLog::LogLine("Attempted to call ZMenuMgr::OpenMenu during Update().");
        // Nobody else holds the menu: it goes with the request.
        delete menu;
        return;
    }
    // Set when the request is made, not when it is carried out, so the old menu's fade-out already
    // slides the right way. The latest call decides for the whole batch: CloseMenu followed by
    // OpenMenu slides forward.
    direction = kForward;
    Request request;
    request.kind = kOpen;
    request.menu = menu;
    requests.Add(request);
}

void ZMenuMgr::CloseMenu()
{
    if (!accepting)
    {
        ZLog::LogLine("Attempted to call ZMenuMgr::CloseMenu() during Update().");
        return;
    }
    direction = kBackward;
    Request request;
    request.kind = kClose;
    requests.Add(request);
}

void ZMenuMgr::CloseAll(i32 closeDirection)
{
    if (!accepting)
    {
        ZLog::LogLine("Attempted to call ZMenuMgr::CloseAll() during Update().");
        return;
    }
    // Kept as given; a value other than kForward or kBackward makes UpdateSlide hold the slide at
    // 0.
    direction = closeDirection;
    Request request;
    request.kind = kCloseAll;
    requests.Add(request);
}

void ZMenuMgr::MarkPendingOpensReopened()
{
    for (const Request& request : requests)
        if (request.kind == kOpen && request.menu)
        {
            request.menu->reopened = true;
            request.menu->reopenedEntrance = true;
        }
}

void ZMenuMgr::Clear()
{
    // Taken out of the lists first: a menu's destructor finds them empty.
    ZArray<ZMenu*> menus;
    menus.Assign(stack);
    stack.Clear();
    ZArray<Request> queued;
    queued.Assign(requests);
    requests.Clear();
    for (ZMenu* menu : menus)
        delete menu;
    // Closing requests carry a null menu, and deleting null does nothing.
    for (const Request& request : queued)
        delete request.menu;
}

// ---- Events ---------------------------------------------------------------------------

ZMenu* ZMenuMgr::GetTopMenu() const
{
    return stack.Count() > 0 ? stack[stack.Count() - 1] : nullptr;
}

void ZMenuMgr::PostEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    ZMenu* top = GetTopMenu();
    if (!top)
        return;
    // An element that captures the input receives the event instead of the menu, not in addition
    // to it. This holds for every event sent through here, the fade and closing events included.
    if (top->IsValidIndex(top->pressedIndex))
    {
        ZMenuElement* pressed = top->elements[static_cast<u32>(top->pressedIndex)];
        if (pressed && pressed->TakesActivation())
        {
            pressed->HandleEvent(event, data);
            return;
        }
    }
    top->HandleEvent(event, data);
}

void ZMenuMgr::PostEvent(i32 id)
{
    ZMenuEvent event;
    event.id = id;
    PostEvent(&event, nullptr);
}

// ---- Per frame ----------------------------------------------------------------------

void ZMenuMgr::Update(f32 time)
{
    // From here until accepting is set again, requests made by event handlers are refused, so the
    // batch cannot grow while it runs. The frame event at the end goes out after that, so a menu
    // may queue requests from it.
    accepting = false;
    // Requests that arrive during a fade-out join the batch carried out at its end. Those that
    // arrive during a fade-in do not wait for it to finish.
    if (state != kFadingOut && requests.Count() > 0)
    {
        if (stack.Count() > 0)
            BeginFadeOut();
        else
            ProcessRequests();
    }
    if (state == kIdle)
        UpdateFade();
    else if (ZMenu* top = GetTopMenu())
    {
        UpdateFade();
        const f32 duration = state == kFadingIn ? top->fadeInTime : top->fadeOutTime;
        // The time passed in must run on the same clock as Now(), which set fadeStart. With a
        // duration of 0.25 and a start at 10.0, the fade ends on the first update whose time is
        // past 10.25.
        if (duration < time - fadeStart)
        {
            if (state == kFadingOut)
            {
                // Sent before the batch runs, while the faded menu is still on top to receive it.
                PostEvent(kMenuEventFadeOutDone);
                ProcessRequests();
            }
            else
            {
                PostEvent(kMenuEventFadeInDone);
                EndFadeIn();
            }
        }
    }
    accepting = true;

    if (backdrop->enabled)
    {
        const ZBaseGame* game = ZBaseGame::GetExistingGame();
        const f32 h = game ? static_cast<f32>(game->GameHeight) : 0.0f;
        for (f32& value : backdrop->world)
            value = 0.0f;
        // Only the diagonal is filled. Element 5 scales y by the negated game height, -720 for a
        // height of 720, and the depth scale stays 0, which keeps the quad flat.
        backdrop->world[0] = 1.0f;
        backdrop->world[5] = -h;
        backdrop->world[15] = 1.0f;
    }
    // The batch may have changed the top menu or the state, so the published values are brought up
    // to date before the frame event.
    UpdateFade();
    PostEvent(kMenuEventFrame);
}

void ZMenuMgr::BeginFadeOut()
{
    ZMenu* top = GetTopMenu();
    if (top && top->fadeOutTime > 0.0f)
    {
        // Each update with requests waiting uses up one skip: with a skipCount of 2, the fade-out
        // starts on the third update.
        if (top->skipCount > 0)
        {
            // The requests wait for the next update.
            --top->skipCount;
            return;
        }
        state = kFadingOut;
        fadeStart = Now();
        UpdateFade();
        return;
    }
    ProcessRequests();
}

void ZMenuMgr::BeginFadeIn()
{
    ZMenu* top = GetTopMenu();
    if (!top)
        return;
    if (top->fadeInTime > 0.0f && top->skipCount <= 0)
    {
        state = kFadingIn;
        fadeStart = Now();
        UpdateFade();
        return;
    }
    // A skip is spent only when there was a fade to leave out. The menu then shows fully at once,
    // and no fade-in-done event is sent on this path.
    if (top->fadeInTime > 0.0f)
        --top->skipCount;
    EndFadeIn();
}

void ZMenuMgr::EndFadeIn()
{
    ResetFade();
}

void ZMenuMgr::ResetFade()
{
    fadeStart = 0.0f;
    fade = 1.0f;
    state = kIdle;
    fadeColour = ZColor32(255, 255, 255, 255);
    // Comes last because the slide is computed from the fade and state set above; a fade of 1
    // brings it to rest.
    UpdateSlide();
}

void ZMenuMgr::SetBackdropAndPause(bool on)
{
    backdrop->enabled = on;
    if (ZBaseGame* game = ZBaseGame::GetExistingGame())
        game->PushPause(on);
}

void ZMenuMgr::ProcessRequests()
{
    // These remember menus that this batch opened or uncovered. If a later opening covers such a
    // menu, its own fades never run, so the kOpen case sends the done events in their place.
    ZMenu* openedInBatch = nullptr;
    ZMenu* revealedTop = nullptr;
    // Requests made while the batch runs are refused, so the queue keeps
    // its length; it is read by index all the same.
    for (u32 i = 0; i < requests.Count(); ++i)
    {
        // A copy, so the cases do not depend on the array's storage staying where it is.
        const Request request = requests[i];
        switch (request.kind)
        {
        case kOpen:
            if (!request.menu)
                break;
            if (openedInBatch)
            {
                // Its fade-in will never run.
                PostEvent(kMenuEventFadeInDone);
                PostEvent(kMenuEventFadeOutDone);
                if (openedInBatch == revealedTop)
                    revealedTop = nullptr;
            }
            else if (revealedTop)
            {
                PostEvent(kMenuEventFadeOutDone);
                revealedTop = nullptr;
            }
            // PostEvent reaches whichever menu is on top at that moment, so the order decides the
            // receiver: before the push the old top hears that it is covered, after it the new
            // menu hears that it became top.
            PostEvent(kMenuEventCovered);
            // Read before the push; GetTopMenuFade uses it to tell a first menu from one that
            // follows another.
            previousTop = stack.Count() > 0;
            stack.Add(request.menu);
            PostEvent(kMenuEventBecameTop);
            BeginFadeIn();
            openedInBatch = request.menu;
            if (stack.Count() == 1)
                SetBackdropAndPause(true);
            break;
        case kClose:
            PostEvent(kMenuEventClosing);
            previousTop = stack.Count() > 0;
            if (ZMenu* top = GetTopMenu())
            {
                // Off the stack before it is deleted, so a lookup of the top menu during its
                // destructor finds the one below.
                stack.RemoveAt(stack.Count() - 1);
                delete top;
            }
            PostEvent(kMenuEventRevealed);
            revealedTop = GetTopMenu();
            // Needed before BeginFadeIn, which returns at once on an empty stack and would leave
            // the state at kFadingOut.
            ResetFade();
            BeginFadeIn();
            if (stack.Count() == 0)
                SetBackdropAndPause(false);
            break;
        case kCloseAll:
            // Closes from the top down. Menus uncovered on the way get no revealed event, since
            // they are closed next.
            while (ZMenu* top = GetTopMenu())
            {
                PostEvent(kMenuEventClosing);
                previousTop = true;
                stack.RemoveAt(stack.Count() - 1);
                delete top;
            }
            ResetFade();
            SetBackdropAndPause(false);
            break;
        default: break;
        }
    }
    // Emptied before the listeners run, so they see no pending requests. A callback must not add
    // or remove listeners, because the loop walks the live array.
    requests.Clear();
    for (const ZMenuStackListener& listener : listeners)
        if (listener.callback)
            listener.callback(0, 0, 0, 0, 0);
}

void ZMenuMgr::UpdateFade()
{
    // With a fade time of 0.5 begun at 10.0, the value at 10.125 is 0.25 when fading in and 0.75
    // when fading out. A menu that is idle, or no menu at all, counts as fully shown.
    f32 value = 1.0f;
    ZMenu* top = GetTopMenu();
    if (top && state == kFadingIn)
        value = top->fadeInTime > 0.0f ? (Now() - fadeStart) / top->fadeInTime : 1.0f;
    else if (top && state == kFadingOut)
        value = top->fadeOutTime > 0.0f ? 1.0f - (Now() - fadeStart) / top->fadeOutTime : 0.0f;
    fade = Clamp01(value);

    // The menu adjusts a copy, so only the colour's alpha changes; the slide and GetTopMenuFade
    // keep using the plain fade.
    f32 opacity = fade;
    if (top)
        top->AdjustOpacity(&opacity);
    const f32 alpha = opacity * 255.0f;
    // Limited before the cast, because converting a float outside the range of u8 is undefined. An
    // opacity of 0.25 gives 63.75, stored as 63.
    fadeColour = ZColor32(255, 255, 255, static_cast<u8>(alpha >= 255.0f ? 255 : (alpha > 0.0f ? alpha : 0.0f)));
    UpdateSlide();
}

void ZMenuMgr::UpdateSlide()
{
    ZMenu* top = GetTopMenu();
    if (top && top->SuppressesSlide(direction, state))
    {
        slide = 0.0f;
        return;
    }
    const f32 rest = 1.0f - fade;
    // The fourth power makes the slide large only near the hidden end of a fade: at a fade of 0.5
    // it is 0.0625. An opening brings the new menu in from the positive side and sends the old one
    // to the negative; a closing mirrors this.
    const f32 s = rest * rest * rest * rest;
    if (direction == kForward)
        slide = state == kFadingIn ? s : -s;
    else if (direction == kBackward)
        slide = state == kFadingIn ? -s : s;
    else
        slide = 0.0f;
}

f32 ZMenuMgr::GetTopMenuFade()
{
    f32 value = stack.Count() > 0 ? 1.0f : 0.0f;
    // Queued openings count as menus, so the world stays dark when one menu replaces another: one
    // fading out with an opening queued makes 2, and the value stays 1. A queued CloseAll resets
    // the count to 1, so the darkness leaves with the top menu however many lie below.
    u32 menus = stack.Count();
    for (const Request& request : requests)
    {
        if (request.kind == kOpen)
            ++menus;
        else if (request.kind == kCloseAll)
            menus = 1;
    }
    if (ZMenu* top = GetTopMenu())
    {
        if (menus == 1 && ((state == kFadingIn && top->FadesOnOpen() && !previousTop) ||
                           (state == kFadingOut && top->FadesOnClose())))
            value = fade;
        top->AdjustFade(&value);
    }
    return value;
}

u32 ZMenuMgr::GetQueuedOpenCount() const
{
    u32 count = 0;
    for (const Request& request : requests)
        if (request.kind == kOpen)
            ++count;
    return count;
}

// ---- Input --------------------------------------------------------------------------

void ZMenuMgr::HandleInput()
{
    const MenuControls& n = Controls();
    f32 cursor[2] = {0.0f, 0.0f};
    if (ZBaseGame* game = ZBaseGame::GetExistingGame())
        game->GetCursorGamePosition(cursor);

    if (state == kIdle)
    {
        ZControlMap* controls = ZControlMap::GetInstance();
        // Opposite directions held together cancel out to 0 and send no event.
        const f32 horizontal = (controls->IsPressedRepeating(n.group, n.left) ? -1.0f : 0.0f) +
                               (controls->IsPressedRepeating(n.group, n.right) ? 1.0f : 0.0f);
        const f32 vertical = (controls->IsPressedRepeating(n.group, n.up) ? -1.0f : 0.0f) +
                             (controls->IsPressedRepeating(n.group, n.down) ? 1.0f : 0.0f);
        bool next = controls->IsPressedRepeating(n.group, n.next);
        bool accept = controls->WasPressed(n.group, n.accept, 0.5f);
        const bool cancel = controls->WasPressed(n.group, n.cancel, 0.5f);
        // Alt+Enter belongs to the window and Shift+Tab to no menu. The key
        // states are read before any event goes out: a menu may re-create
        // the input handler while it handles one.
        if (const ZInputHandler* input = ZInputHandler::GetExisting())
        {
            if (KeyDown(input, ZKeyCodes::kLeftAlt) || KeyDown(input, ZKeyCodes::kRightAlt))
                accept = false;
            if (KeyDown(input, ZKeyCodes::kLeftShift) || KeyDown(input, ZKeyCodes::kRightShift))
                next = false;
        }

        PostEvent(kMenuEventInputBegin);
        PostNavigationEvents(horizontal, vertical, next, accept, cancel);

        // Fetched again rather than reusing the pointer obtained before the events went out.
        controls = ZControlMap::GetInstance();
        if (controls->GetActiveDeviceFamily() == kInputFamilyKeyboardMouse)
        {
            const bool pressed = controls->WasPressed(n.group, n.click, 0.5f);
            // The frame of the press reports pressed alone; held starts with the next one.
            const bool held = controls->IsDown(n.group, n.click, 0.5f) && !pressed;
            const bool released = controls->WasReleased(n.group, n.click, 0.5f);
            PostPointerEvent(cursor[0], cursor[1], cursor[0] - lastPointer.x, cursor[1] - lastPointer.y, pressed,
                             held, released);
        }
        PostEvent(kMenuEventInputEnd);
    }
    // Recorded during fades too, so the first pointer event afterwards does not report all the
    // movement made meanwhile.
    lastPointer = ZVector2(cursor[0], cursor[1]);
}

void ZMenuMgr::PostNavigationEvents(f32 horizontal, f32 vertical, bool next, bool accept, bool cancel)
{
    // Several events can go out in one frame, in this fixed order. An opening or closing that one
    // of them asks for only queues until Update.
    if (horizontal >= 0.5f || horizontal <= -0.5f)
        PostEvent(horizontal > 0.0f ? kMenuEventRight : kMenuEventLeft);
    if (vertical >= 0.5f || vertical <= -0.5f)
        PostEvent(vertical > 0.0f ? kMenuEventDown : kMenuEventUp);
    if (next)
        PostEvent(kMenuEventNext);
    if (accept)
        PostEvent(kMenuEventAccept);
    if (cancel)
        PostEvent(kMenuEventBack);
}

void ZMenuMgr::PostPointerEvent(f32 x, f32 y, f32 dx, f32 dy, bool pressed, bool held, bool released)
{
    // A resting pointer sends nothing, even with the button held. The limit is on the squared
    // distance: a move of 0.003 gives 0.000009 and is sent, one of 0.0005 is not.
    if (!pressed && !released && !(dx * dx + dy * dy > 0.000001f))
        return;
    ZMenuPointerData data;
    data.x = x;
    data.y = y;
    data.dx = dx;
    data.dy = dy;
    data.dz = 0.0f;
    data.pressed = pressed;
    data.held = held;
    data.released = released;
    ZMenuEvent event;
    event.id = kMenuEventPointer;
    // Event and data live on this call's stack, so a receiver must not keep the pointers.
    PostEvent(&event, &data);
}
