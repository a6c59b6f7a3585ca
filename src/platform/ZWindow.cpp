/*
 * Wraps an SDL window made for OpenGL and keeps a registry from SDL window ids to the wrappers.
 * Create fills in the description, works out the rectangles, makes the window hidden, then shows
 * and registers it; FromHandle finds it again until the destructor takes it out. Handle is null
 * when SDL could not make the window, so the methods check it before they call SDL with it.
 * TranslateEvent stands apart: it turns SDL window events into ZWindowMessage values from the
 * event's window id, without the registry.
 */
#include "platform/ZWindow.h"
#include "platform/ZGraphicsDevice.h"

#include <SDL.h>

#include "platform/ZPlatform.h"

#include "core/ZLog.h"
#include "core/ZTempString.h"

namespace
{
SDL_Window* AsSDL(void* handle)
{
    return static_cast<SDL_Window*>(handle);
}

// One text shared by all windows: each creation clears it first, so it tells of the latest attempt
// and is empty after a success.
char gCreateError[256] = "";
} // namespace

const char* ZWindow::GetCreateError()
{
    return gCreateError;
}

ZMap<u32, ZWindow*>& ZWindow::GetRegistry()
{
    // Built on the first call, so it is ready whenever the first window is made.
    static ZMap<u32, ZWindow*> registry;
    return registry;
}

ZWindow* ZWindow::FromHandle(void* handle)
{
    if (!handle)
        return nullptr;
    auto* node = GetRegistry().Find(SDL_GetWindowID(AsSDL(handle)));
    return node ? node->value : nullptr;
}

// Answers an object even when SDL made no window; the caller learns of the failure from a null
// Handle and GetCreateError. The order matters: the style default must be set before
// CreateWindowObject reads it, and the rectangle must exist before the window is sized from it. A
// null desc means the defaults of ZWindowDesc.
ZWindow* ZWindow::Create(const ZWindowDesc* desc)
{
    ZWindowDesc copy;
    if (desc)
        copy = *desc;
    ZWindow* window = new ZWindow();
    window->PrepareDesc(copy);
    window->ComputeWindowRect(copy);
    window->CreateWindowObject(copy);
    window->Show(copy);
    return window;
}

ZWindow::~ZWindow()
{
    if (Handle)
    {
        // The id has to be read and the entry erased while the SDL window still exists. The entry
        // goes only if it names this object.
        const u32 id = SDL_GetWindowID(AsSDL(Handle));
        auto* node = GetRegistry().Find(id);
        if (node && node->value == this)
            GetRegistry().Erase(id);
        SDL_DestroyWindow(AsSDL(Handle));
        Handle = nullptr;
    }
}

void ZWindow::PrepareDesc(ZWindowDesc& desc)
{
    if (desc.Style == 0)
        desc.Style = kWindowStyleOverlappedWindow;
    if (!desc.Title)
        desc.Title = "";
}

void ZWindow::ComputeWindowRect(const ZWindowDesc& desc)
{
    // Stored as left, top, right, bottom: X 100 and Width 800 give a left of 100 and a right of
    // 900.
    ClientRect[0] = desc.X;
    ClientRect[1] = desc.Y;
    ClientRect[2] = desc.X + desc.Width;
    ClientRect[3] = desc.Y + desc.Height;
    // SDL places and sizes the client area; the frame is the window
    // manager's, so the outer rectangle is the client rectangle.
    for (i32 i = 0; i < 4; ++i)
        WindowRect[i] = ClientRect[i];
    ZLog::LogToFile("Window dimensions:");
    ZLog::LogToFile(ZTempString::Format("    Left: %d", WindowRect[0]));
    ZLog::LogToFile(ZTempString::Format("    Right: %d", WindowRect[2]));
    ZLog::LogToFile(ZTempString::Format("    Top: %d", WindowRect[1]));
    ZLog::LogToFile(ZTempString::Format("    Bottom: %d", WindowRect[3]));
    ZLog::LogToFile(ZTempString::Format("    Width: %d", WindowRect[2] - WindowRect[0]));
    ZLog::LogToFile(ZTempString::Format("    Height: %d", WindowRect[3] - WindowRect[1]));
}

void ZWindow::CreateWindowObject(const ZWindowDesc& desc)
{
    ZLog::LogToFile("CreateWindowEx");
    Style = desc.Style;
    gCreateError[0] = 0;
    if (!ZPlatform::StartVideo())
    {
        SDL_snprintf(gCreateError, sizeof(gCreateError), "the video did not start: %s", SDL_GetError());
        return;
    }
    // Made hidden so that nothing appears before Show. The popup style is tested first: with both
    // bits set the window is borderless and not resizable.
    u32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (Style & kWindowStylePopup)
        flags |= SDL_WINDOW_BORDERLESS;
    else if (Style & kWindowStyleThickFrame)
        flags |= SDL_WINDOW_RESIZABLE;
    // An empty or negative extent becomes 1, so SDL is never asked for a window without area.
    const i32 w = WindowRect[2] - WindowRect[0] > 0 ? WindowRect[2] - WindowRect[0] : 1;
    const i32 h = WindowRect[3] - WindowRect[1] > 0 ? WindowRect[3] - WindowRect[1] : 1;
    Handle = SDL_CreateWindow(desc.Title ? desc.Title : "", WindowRect[0], WindowRect[1], w, h, flags);
    if (!Handle)
    {
        // Copied at once, since later SDL calls may overwrite SDL's own error text.
        SDL_snprintf(gCreateError, sizeof(gCreateError), "%s", SDL_GetError());
        ZLog::LogLine(ZTempString::Format("Window: SDL_CreateWindow failed: %s", gCreateError));
    }
    else
        ZPinGLDriver();
}

void ZWindow::Show(const ZWindowDesc& desc)
{
    ZLog::LogToFile(ZTempString::Format("ShowWindow(%d, %d)", Handle ? SDL_GetWindowID(AsSDL(Handle)) : 0,
                                      desc.ShowCommand));
    ShowWindow(desc.ShowCommand);
    // Until this point FromHandle does not find the window. Without a Handle there is no id to
    // register, so a failed window never enters the registry.
    if (Handle)
        GetRegistry().Insert(SDL_GetWindowID(AsSDL(Handle)), this);
}

bool ZWindow::HasFocus() const
{
    // Without the Handle test, a null Handle would equal the null SDL answers when no window of
    // the program has the focus.
    return Handle && SDL_GetKeyboardFocus() == AsSDL(Handle);
}

bool ZWindow::IsMinimized() const
{
    return Handle && (SDL_GetWindowFlags(AsSDL(Handle)) & SDL_WINDOW_MINIMIZED) != 0;
}

void ZWindow::ShowWindow(i32 command)
{
    if (!Handle)
        return;
    if (command == kShowHide)
    {
        SDL_HideWindow(AsSDL(Handle));
        return;
    }
    // Showing alone leaves a minimized window minimized, so it is restored as well. Every command
    // other than kShowHide ends here.
    SDL_ShowWindow(AsSDL(Handle));
    SDL_RestoreWindow(AsSDL(Handle));
}

void ZWindow::SetForeground()
{
    if (!Handle)
        return;
    SDL_RaiseWindow(AsSDL(Handle));
}

void ZWindow::SetStyle(u32 style)
{
    Style = style;
    if (!Handle)
        return;
    // Popup overrides the other bits: a style with popup, caption and thick frame gets neither
    // border nor resizing.
    const bool popup = (style & kWindowStylePopup) != 0;
    SDL_SetWindowBordered(AsSDL(Handle), (!popup && (style & kWindowStyleCaption)) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(AsSDL(Handle), (!popup && (style & kWindowStyleThickFrame)) ? SDL_TRUE : SDL_FALSE);
}

void ZWindow::GetClientSize(i32& width, i32& height) const
{
    // Without a window the caller reads 0 by 0 rather than whatever its variables held.
    width = 0;
    height = 0;
    if (Handle)
        SDL_GetWindowSize(AsSDL(Handle), &width, &height);
}

void ZWindow::GetClientOrigin(i32& x, i32& y) const
{
    x = 0;
    y = 0;
    if (Handle)
        SDL_GetWindowPosition(AsSDL(Handle), &x, &y);
}

bool ZWindow::MoveClient(i32 x, i32 y, i32 width, i32 height)
{
    // A refused move changes neither the window nor the stored rectangles.
    if (!Handle || width <= 0 || height <= 0)
        return false;
    SDL_SetWindowSize(AsSDL(Handle), width, height);
    SDL_SetWindowPosition(AsSDL(Handle), x, y);
    // These are the requested values, not read back from SDL. A resize by the user does not update
    // them here; GetClientSize asks SDL for the current size.
    ClientRect[0] = WindowRect[0] = x;
    ClientRect[1] = WindowRect[1] = y;
    ClientRect[2] = WindowRect[2] = x + width;
    ClientRect[3] = WindowRect[3] = y + height;
    return true;
}

bool ZWindow::SetExclusiveFullscreen(bool on)
{
    if (!Handle)
        return false;
    return SDL_SetWindowFullscreen(AsSDL(Handle), on ? SDL_WINDOW_FULLSCREEN : 0) == 0;
}

bool ZWindow::IsExclusiveFullscreen() const
{
    return Handle && (SDL_GetWindowFlags(AsSDL(Handle)) & SDL_WINDOW_FULLSCREEN) == SDL_WINDOW_FULLSCREEN;
}

bool ZWindow::TranslateEvent(const void* sdlEvent, ZWindowMessage& out)
{
    // Cleared before any test, so a false answer leaves no data of an earlier event in out.
    out = ZWindowMessage();
    const SDL_Event* e = static_cast<const SDL_Event*>(sdlEvent);
    if (!e || e->type != SDL_WINDOWEVENT)
        return false;
    out.windowId = e->window.windowID;
    switch (e->window.event)
    {
    // SDL sends SIZE_CHANGED also when the program itself sets the size, while RESIZED below is
    // for changes from outside, so one drag by the user can give both message types.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
        out.type = ZWindowMessageType::SizeRestored;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        out.type = ZWindowMessageType::SizeMinimized;
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        out.type = ZWindowMessageType::SizeMaximized;
        break;
    case SDL_WINDOWEVENT_RESIZED:
        // Sent once a resize by the user (or the window manager) is done.
        out.type = ZWindowMessageType::ExitSizeMove;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.type = ZWindowMessageType::Activate;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        out.type = ZWindowMessageType::Inactive;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        out.type = ZWindowMessageType::Close;
        break;
    default:
        return false;
    }
    // Only these two types take data1 and data2 as a size; for a move event, for example, SDL puts
    // a position there.
    if (out.type == ZWindowMessageType::SizeRestored || out.type == ZWindowMessageType::ExitSizeMove)
    {
        out.width = e->window.data1;
        out.height = e->window.data2;
    }
    // Restores and maximizes carry no size: the procedure reads the window.
    if (out.width == 0 && out.height == 0 && out.type != ZWindowMessageType::Close)
    {
        // Minimize and focus messages get their size here too. If the id no longer belongs to a
        // window, the size stays 0 by 0 and the message is still delivered.
        SDL_Window* w = SDL_GetWindowFromID(out.windowId);
        if (w)
            SDL_GetWindowSize(w, &out.width, &out.height);
    }
    return true;
}
