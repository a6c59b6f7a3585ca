// The menu manager: owns every open menu.
//
// Menus form a stack; only the top menu is active and receives events.
// Nobody changes the stack directly: OpenMenu, CloseMenu and CloseAll queue
// requests, and the per-frame Update carries them out after the top menu
// has faded out, then fades the new top menu in. The manager also turns the
// "Menus" controls into menu events (HandleInput), draws a dark backdrop
// behind the menus, pauses the game while any menu is open, and publishes
// the fade, the fade colour and the slide that the menu shaders read.
//
// Requests made while the manager carries out requests (from the events it
// sends then) are refused with a log line; a refused menu is deleted.
// Main thread only.
#pragma once

#include "core/ZArray.h"
#include "core/ZColor.h"
#include "core/ZHashedString.h"
#include "core/ZMath.h"
#include "core/ZTypes.h"
#include "ui/ZMenuEvent.h"

class ZBackdropQuad;
class ZMenu;

// Called after every batch of requests with five zero arguments.
struct ZMenuStackListener
{
    void (*callback)(i32, i32, i32, i32, i32) = nullptr;
};

class ZMenuMgr
{
public:
    enum RequestKind : i32
    {
        kOpen = 1,
        kClose = 2,
        kCloseAll = 3,
    };
    enum State : i32
    {
        kIdle = 0,
        kFadingIn = 1,
        kFadingOut = 2,
    };
    enum Direction : i32
    {
        kForward = 0,   // an opening
        kBackward = 1,  // a closing
    };

    struct Request
    {
        i32 kind = 0;
        ZMenu* menu = nullptr;
    };

    static ZMenuMgr* GetInstance();
    static ZMenuMgr* GetExisting();
    // Deletes the manager (its destructor closes every menu).
    static void DestroyInstance();

    // Closes every menu (with its close events, releasing the pause), then
    // frees the backdrop.
    ~ZMenuMgr();

    // ---- Requests ---------------------------------------------------------
    // Takes the menu and queues its opening; a null menu is no request.
    void OpenMenu(ZMenu* menu);
    // Queues the closing of the top menu.
    void CloseMenu();
    // Queues the closing of every menu; direction 0 or 1 as for the slide.
    void CloseAll(i32 closeDirection);
    // Sets both re-opened flags of every menu waiting to open.
    void MarkPendingOpensReopened();
    // Deletes every menu on the stack (bottom first) and in the queue, with
    // no events; the pause and the backdrop are left as they are.
    void Clear();

    // ---- Per frame ----------------------------------------------------------
    // Carries out requests and fades against the game's real elapsed time,
    // then sends the per-frame event.
    void Update(f32 time);
    // Turns the "Menus" controls into events for the top menu.
    void HandleInput();
    // Delivers an event at once: to the top menu, or to its pressed element
    // when that element has captured the input. Nothing with no menu.
    void PostEvent(const ZMenuEvent* event, ZMenuPointerData* data);
    void PostEvent(i32 id);

    // ---- Queries ----------------------------------------------------------
    ZMenu* GetTopMenu() const;
    // How far the world behind the menus is darkened: 1 with a menu open, 0
    // without; the fade itself while the only menu fades in or out and asks
    // for it; then the top menu's adjustment.
    f32 GetTopMenuFade();
    u32 GetQueuedOpenCount() const;

    // The sound menus play on accept, release and selection moves.
    ZHashedString soundName;
    ZVector2 lastPointer;
    ZArray<ZMenuStackListener> listeners;
    ZArray<Request> requests;
    bool accepting = true;
    i32 state = kIdle;
    i32 direction = kForward;
    ZArray<ZMenu*> stack;
    // A menu was on top before the latest push or pop.
    bool previousTop = false;
    f32 fadeStart = 0.0f;
    f32 fade = 1.0f;
    ZColor32 fadeColour{255, 255, 255, 255};
    f32 slide = 0.0f;
    ZBackdropQuad* backdrop = nullptr;

    // The steps of Update (public for the menus of later pages and tests).
    void BeginFadeOut();
    void BeginFadeIn();
    void EndFadeIn();
    void ProcessRequests();
    void UpdateFade();
    void UpdateSlide();
    void PostNavigationEvents(f32 horizontal, f32 vertical, bool next, bool accept, bool cancel);
    void PostPointerEvent(f32 x, f32 y, f32 dx, f32 dy, bool pressed, bool held, bool released);

private:
    ZMenuMgr();
    ZMenuMgr(const ZMenuMgr&) = delete;
    ZMenuMgr& operator=(const ZMenuMgr&) = delete;

    // A fade back to fully shown, idle, with the slide updated.
    void ResetFade();
    void SetBackdropAndPause(bool on);
};
