// The game window on SDL: creation from a description (hidden until shown),
// its style (framed and resizable, or a borderless pop-up), client size and
// position, showing and focus, and the translation of SDL's window events
// into the messages the game's window procedure handles.
#pragma once

#include "core/ZMap.h"
#include "core/ZTypes.h"

// Style bits of a window description. Only these matter on SDL: a pop-up is
// borderless, a caption gives the window its frame, a thick frame makes it
// resizable.
enum : u32
{
    kWindowStylePopup = 0x80000000u,
    kWindowStyleCaption = 0x00C00000u,
    kWindowStyleSysMenu = 0x00080000u,
    kWindowStyleThickFrame = 0x00040000u,
    kWindowStyleMinimizeBox = 0x00020000u,
    kWindowStyleMaximizeBox = 0x00010000u,
    kWindowStyleOverlappedWindow = kWindowStyleCaption | kWindowStyleSysMenu | kWindowStyleThickFrame |
                                   kWindowStyleMinimizeBox | kWindowStyleMaximizeBox,
};

// Show commands.
enum : i32
{
    kShowHide = 0,
    kShowNormal = 1,
};

struct ZWindowDesc
{
    void* Instance = nullptr;
    i32 ShowCommand = 0;
    // The client area's top-left corner and size.
    i32 X = 0;
    i32 Y = 0;
    i32 Width = 0;
    i32 Height = 0;
    const char* ClassName = nullptr;
    const char* Title = nullptr;
    u32 Style = 0;
    u32 ExStyle = 0;
    void* WindowProc = nullptr;
    void* Parent = nullptr;
    void* Menu = nullptr;
};

// What the window procedure receives for one window event.
enum class ZWindowMessageType : i32
{
    None = 0,
    SizeRestored,   // the client area changed size (or the window was restored)
    SizeMinimized,
    SizeMaximized,
    Activate,       // the window got the keyboard focus
    Inactive,       // the window lost it
    Close,          // the user asked to close the window
    ExitSizeMove,   // a user's resize has settled
};

struct ZWindowMessage
{
    ZWindowMessageType type = ZWindowMessageType::None;
    i32 width = 0;   // the client size carried by size messages
    i32 height = 0;
    u32 windowId = 0;
};

class ZWindow
{
public:
    // Completes a copy of the description, then creates the window from it
    // and shows it with its show command (0 leaves it hidden). The caller's
    // description is not changed. Never null; GetHandle is null when SDL
    // could not make the window (the reason is logged).
    static ZWindow* Create(const ZWindowDesc* desc);
    virtual ~ZWindow();

    // The steps of Create, in order.
    virtual void PrepareDesc(ZWindowDesc& desc);
    virtual void ComputeWindowRect(const ZWindowDesc& desc);
    virtual void CreateWindowObject(const ZWindowDesc& desc);
    virtual void Show(const ZWindowDesc& desc);

    // The SDL_Window behind the object (null when there is none).
    void* GetHandle() const { return Handle; }
    // True when this window has the keyboard focus.
    bool HasFocus() const;
    bool IsMinimized() const;

    // 0 hides; anything else shows the window, restores it and raises it.
    void ShowWindow(i32 command);
    // Brings the window to the front and gives it the keyboard focus.
    void SetForeground();

    u32 GetStyle() const { return Style; }
    // Applies the style bits: pop-up borderless, caption framed, thick frame
    // resizable.
    void SetStyle(u32 style);

    void GetClientSize(i32& width, i32& height) const;
    void GetClientOrigin(i32& x, i32& y) const;
    // Moves and sizes the client area (SDL positions the client area, so
    // the outer rectangle needs no adjustment). False without a window.
    bool MoveClient(i32 x, i32 y, i32 width, i32 height);
    // Exclusive full screen on the window's display at its current size;
    // false when SDL refuses it.
    bool SetExclusiveFullscreen(bool on);
    bool IsExclusiveFullscreen() const;

    // Why the last window could not be made (SDL's reason); empty when it
    // was.
    static const char* GetCreateError();

    // The window registry: handle -> window object, filled by Show.
    static ZWindow* FromHandle(void* handle);
    static ZMap<u32, ZWindow*>& GetRegistry();

    // Translates one SDL event (an SDL_Event*) into a window message; false
    // when it is not a window event the procedure handles.
    static bool TranslateEvent(const void* sdlEvent, ZWindowMessage& out);

    i32 WindowRect[4] = {0, 0, 0, 0};  // left, top, right, bottom
    i32 ClientRect[4] = {0, 0, 0, 0};
    void* Handle = nullptr;
    u32 Style = 0;

protected:
    ZWindow() = default;
};
