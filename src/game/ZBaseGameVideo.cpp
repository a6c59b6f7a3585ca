// The game window and the video options: window creation, the window
// procedure, the game area and reference canvas, window style and placement
// for the video mode, and the full-screen toggle.
#include <cmath>

#include "core/ZLog.h"
#include "core/ZTempString.h"
#include "game/ZBaseGame.h"
#include "game/ZConfigVars.h"
#include "input/ZInputHandler.h"
#include "platform/ZDesktop.h"
#include "platform/ZPlatform.h"
#include "platform/ZWindow.h"
#include "render/ZRenderer.h"
#include "render/ZScreen.h"

namespace
{
// Set while the video options are applied from the window procedure: the
// reset resizes the window, whose size messages must not apply them again.
bool gApplyingVideoOptions = false;

// Applies a new window size and passes the other options through unchanged. A call that arrives
// while another is running is dropped, not queued, so its size is lost.
void ApplyGuarded(ZBaseGame* game, i32 width, i32 height)
{
    if (gApplyingVideoOptions)
    {
        ZLog::LogLine("Suppressing reentrant renderer reset.");
        return;
    }
    gApplyingVideoOptions = true;
    game->SetAllVideoOptions(width, height, game->VSync, game->Fullscreen, game->FullscreenWindowed,
                             game->FullscreenWindowedStretch, game->Tate, game->FXAA);
    // This line is the only reset of the flag: a return added before it would suppress every later
    // size message.
    gApplyingVideoOptions = false;
}
} // namespace

// Creates the window in the style of the current video mode. The game dimensions must be computed
// first, because IsWindowedFullscreen and the placement calls below read them.
void ZBaseGame::setupWindow()
{
    ZLog::LogLine("ZBaseGame::setupWindow");
    ZLog::LogToFile("Window creation");
    ZWindowDesc desc;
    desc.Instance = Instance;
    desc.ShowCommand = kShowHide;
    desc.ClassName = "Default ZOLT Window Class";
    desc.Title = GetGameName();
    const bool exclusive = Fullscreen && !FullscreenWindowed;
    if (exclusive)
    {
        desc.Width = WidthFullscreen;
        desc.Height = HeightFullscreen;
        desc.Style = kWindowStylePopup | kWindowStyleSysMenu;
    }
    else if (IsWindowedFullscreen())
    {
        desc.Style = kWindowStylePopup | kWindowStyleSysMenu;
        desc.Width = FullscreenWindowedStretch ? PrimaryMonitorWidth : WidthFullscreen;
        desc.Height = FullscreenWindowedStretch ? PrimaryMonitorHeight : HeightFullscreen;
    }
    else
    {
        desc.Width = WidthWindowed;
        desc.Height = HeightWindowed;
        desc.Style = kWindowStyleCaption | kWindowStyleSysMenu | kWindowStyleThickFrame | kWindowStyleMinimizeBox;
    }
    Window = ZWindow::Create(&desc);
    // AdjustWindowForResize gives the client area the back buffer's size, or the desktop's when
    // stretched, and CenterWindow then places it. An exclusive window keeps the size it was
    // created with.
    if (!exclusive)
    {
        AdjustWindowForResize();
        CenterWindow();
    }
    ClipCursorToWindow(false);
}

// Turns window messages into game actions. A new size is applied on a maximise, on the restore
// after one, and at the end of a drag; other size messages are only logged, which avoids a
// renderer reset for each of them.
void ZBaseGame::WindowProc(const ZWindowMessage& message)
{
    switch (message.type)
    {
    case ZWindowMessageType::SizeRestored:
        ZLog::LogLine(ZTempString::Format("This window was resized. Client area is %dx%d.", message.width,
                                          message.height));
        // Only the first restore after a maximise applies its size; clearing the flag makes later
        // ones log only.
        if (WasMaximized)
        {
            WasMaximized = false;
            ApplyGuarded(this, message.width, message.height);
        }
        break;
    case ZWindowMessageType::SizeMinimized:
        ZLog::LogLine(ZTempString::Format("This window was minimized. Client area is %dx%d.", message.width,
                                          message.height));
        break;
    case ZWindowMessageType::SizeMaximized:
        WasMaximized = true;
        ZLog::LogLine(ZTempString::Format("This window was maximized. Client area is %dx%d.", message.width,
                                          message.height));
        ApplyGuarded(this, message.width, message.height);
        break;
    case ZWindowMessageType::Activate:
        ZLog::LogLine("WM_ACTIVATE / WA_ACTIVE");
        ActivateWindow(false);
        break;
    case ZWindowMessageType::Inactive:
        ZLog::LogLine("WM_ACTIVATE / WA_INACTIVE");
        OnDeactivateInput();
        break;
    case ZWindowMessageType::Close:
        RequestQuit();
        break;
    case ZWindowMessageType::ExitSizeMove:
        ZLog::LogLine(ZTempString::Format("This window position has finished being sized or moved. Client area is "
                                          "%dx%d.",
                                          message.width, message.height));
        // An empty client area is never applied. With a 1280x720 window, Tate 0, PixelSize 1 and
        // no fixed aspect ratio, a plain move finds the size equal to the game area and causes no
        // reset.
        if (message.width > 0 && message.height > 0 && (message.width != GameWidth || message.height != GameHeight))
            ApplyGuarded(this, message.width, message.height);
        ClipCursorToWindow(false);
        break;
    case ZWindowMessageType::None:
        break;
    }
}

bool ZBaseGame::HasFocus()
{
    return Window && Window->HasFocus();
}

// Takes the client origin off the desktop position and converts the rest to game pixels in out[0]
// and out[1]. Without a window the client position counts as (0, 0), so the caller gets a position
// and no sign of failure.
f32* ZBaseGame::GetCursorGamePosition(f32* out)
{
    i32 x = 0;
    i32 y = 0;
    ZDesktop::GetCursorPosition(x, y);
    if (Window && Window->GetHandle())
    {
        i32 originX = 0;
        i32 originY = 0;
        Window->GetClientOrigin(originX, originY);
        x -= originX;
        y -= originY;
    }
    else
    {
        x = 0;
        y = 0;
    }
    return ClientToGamePosition(static_cast<f32>(x), static_cast<f32>(y), out);
}

// Converts a client position to game pixels. With a 1280x720 back buffer, PixelSize 2 and Tate 0,
// the game area is 640x360: client (960, 360) is (320, 0) from the centre, (160, 0) in game
// pixels, and ends at (480, 180). The result is not clamped, so it can lie outside the game area.
f32* ZBaseGame::ClientToGamePosition(f32 clientX, f32 clientY, f32* out)
{
    f32 x = clientX;
    f32 y = clientY;
    // Stretched, the client area is the whole desktop while the back buffer
    // is smaller.
    if (IsWindowedFullscreen() && FullscreenWindowedStretch && PrimaryMonitorWidth > 0 && PrimaryMonitorHeight > 0)
    {
        // On a 1920 wide desktop with a 1280 wide back buffer, client x 960 becomes 640.
        x *= static_cast<f32>(BackBufferWidth) / static_cast<f32>(PrimaryMonitorWidth);
        y *= static_cast<f32>(BackBufferHeight) / static_cast<f32>(PrimaryMonitorHeight);
    }
    // From the centre of the back buffer, in game pixels, turned with the
    // picture, to the game area's corner.
    x -= static_cast<f32>(BackBufferWidth) * 0.5f;
    y -= static_cast<f32>(BackBufferHeight) * 0.5f;
    // This must follow the same rule as UpdateGameDimensions, which divides the game area by the
    // same value; otherwise the cursor drifts from the picture.
    const f32 p = PixelSize >= 1.0f ? PixelSize : 1.0f;
    x *= 1.0f / p;
    y *= 1.0f / p;
    // Each step of Tate is a quarter turn. With Tate 1 and a 1280x720 back buffer the game area is
    // 720x1280, and client (0, 0) maps to (0, 1280).
    const f32 angle = static_cast<f32>(Tate) * -1.5707964f;
    const f32 c = std::cos(angle);
    const f32 s = std::sin(angle);
    out[0] = c * x - s * y + static_cast<f32>(GameWidth) * 0.5f;
    out[1] = s * x + c * y + static_cast<f32>(GameHeight) * 0.5f;
    return out;
}

// With Fullscreen off, a game area exactly as large as the desktop also counts as borderless full
// screen. That case reads GameWidth and GameHeight, so UpdateGameDimensions must run before this
// is asked about a new size.
bool ZBaseGame::IsWindowedFullscreen()
{
    if (Fullscreen)
        return FullscreenWindowed;
    return GameWidth == PrimaryMonitorWidth && GameHeight == PrimaryMonitorHeight;
}

// Applies the stored settings again, with the size pair of the current mode. The mode passed
// equals the mode stored, so ExclusiveFullscreenRefused is not cleared on this path; callers that
// make a new choice clear it themselves.
void ZBaseGame::ApplyVideoOptions()
{
    SetAllVideoOptions(Fullscreen ? WidthFullscreen : WidthWindowed, Fullscreen ? HeightFullscreen : HeightWindowed,
                       VSync, Fullscreen, FullscreenWindowed, FullscreenWindowedStretch, Tate, FXAA);
}

// Stores the options, then brings the dimensions, window and renderer in line with them. The order
// matters: the dimensions come first because window placement reads them, and the window style is
// handled on both sides of the reset because exclusive mode needs it before and the other modes
// after.
void ZBaseGame::SetAllVideoOptions(i32 width, i32 height, bool vsync, bool fullscreen, bool fullscreenWindowed,
                                   bool stretch, i32 tate, i32 fxaa)
{
    ZLog::LogToFile("SetAllVideoOptions() called");
    // Another mode than the one shown is a new choice; the same one (a
    // resize of the window shown after a refused full screen) is not.
    if (fullscreen != Fullscreen || fullscreenWindowed != FullscreenWindowed)
        ExclusiveFullscreenRefused = false;
    // The members are overwritten only after the comparison above, which needs the old mode.
    VSync = vsync;
    Fullscreen = fullscreen;
    FullscreenWindowed = fullscreenWindowed;
    FullscreenWindowedStretch = stretch;
    FXAA = fxaa < 0 ? 0 : (fxaa > 4 ? 4 : fxaa);
    Tate = tate;
    // The pre-HUD pass's shader depends on the anti-aliasing level: it is
    // made again once the device is reset.
    if (PreHUDQuad && PreHUDQuad->shader)
    {
        // The null pointer keeps the reset from meeting a deleted shader.
        delete PreHUDQuad->shader;
        PreHUDQuad->shader = nullptr;
    }
    // A window as large as the desktop becomes full screen. This precedes the store below, so the
    // size goes into the full-screen pair and the windowed pair keeps its last size for a later
    // toggle.
    if (!Fullscreen && width == PrimaryMonitorWidth && height == PrimaryMonitorHeight)
        Fullscreen = true;
    if (Fullscreen)
    {
        WidthFullscreen = width;
        HeightFullscreen = height;
    }
    else
    {
        WidthWindowed = width;
        HeightWindowed = height;
    }
    UpdateGameDimensions();
    ZLog::LogLine("Setting window style on video options applied. (Pre-reset)");
    ApplyWindowStyle(true);
    ZLog::LogToFile("Resetting renderer (SetAllVideoOptions())");
    ApplyFullscreenFallback();
    ZLog::LogLine("Setting window style on video options applied. (Post-reset)");
    ApplyWindowStyle(false);
    if (PreHUDQuad)
        PreHUDQuad->shader = CreatePreHUDPassShader();
    ClipCursorToWindow(false);
}

// Derives the game area from the configured size; the back buffer keeps that size unturned and
// uncut. The turn comes before the aspect ratio, so the ratio applies to the picture as the player
// sees it. For 1920x1080 with a ratio of 4:3 and PixelSize 2, the area becomes 1440x1080 and then
// 720x540.
void ZBaseGame::UpdateGameDimensions()
{
    GameWidth = Fullscreen ? WidthFullscreen : WidthWindowed;
    GameHeight = Fullscreen ? HeightFullscreen : HeightWindowed;
    BackBufferWidth = GameWidth;
    BackBufferHeight = GameHeight;
    if (Tate % 2 == 1)
    {
        const i32 t = GameWidth;
        GameWidth = GameHeight;
        GameHeight = t;
    }
    if (FixedAspectRatio > 0.0f && GameHeight > 0)
    {
        const f32 ratio = static_cast<f32>(GameWidth) / static_cast<f32>(GameHeight);
        // The area is only ever cut: a ratio narrower than the area reduces the width, a wider one
        // the height.
        if (FixedAspectRatio <= ratio)
            GameWidth = static_cast<i32>(static_cast<f32>(GameHeight) * FixedAspectRatio + 0.5f);
        else
            GameHeight = static_cast<i32>(static_cast<f32>(GameWidth) / FixedAspectRatio + 0.5f);
    }
    // PixelSize below 1 (or not a number) counts as 1.
    const f32 p = PixelSize >= 1.0f ? PixelSize : 1.0f;
    // The division truncates: 1366 at PixelSize 1.25 gives 1092, not 1093.
    GameWidth = static_cast<i32>(static_cast<f32>(GameWidth) / p);
    GameHeight = static_cast<i32>(static_cast<f32>(GameHeight) / p);
    // An empty area (no size configured yet) keeps the canvas at its last
    // values instead of dividing by zero.
    if (GameWidth > 0 && GameHeight > 0)
    {
        GameAspect = static_cast<f32>(GameWidth) / static_cast<f32>(GameHeight);
        const f32 w = static_cast<f32>(GameWidth);
        const f32 h = static_cast<f32>(GameHeight);
        if (GameAspect >= 4.0f / 3.0f)
        {
            // The canvas is 384 units high and widens with the area. At 1920x1080 it is about
            // 682.7 wide, CanvasMarginX is 0.25, the scale is 768/1080 and CanvasOffsetX is -240,
            // half of what exceeds a 1440 wide 4:3 picture.
            CanvasInvWidth = 1.0f / (384.0f * GameAspect);
            CanvasInvHeight = 1.0f / 384.0f;
            CanvasMarginX = 1.0f - (4.0f / 3.0f) / GameAspect;
            CanvasMarginY = 0.0f;
            CanvasScaleX = CanvasScaleY = 768.0f / h;
            CanvasOffsetX = -(w - h * 4.0f / 3.0f) / 2.0f;
            CanvasOffsetY = 0.0f;
        }
        else
        {
            // Here the width is fixed at 512 units and the height grows. At 600x800 CanvasMarginY
            // is 0.4375 and CanvasOffsetY is -175. At exactly 4:3 both branches give the same
            // values, so the canvas does not jump between them.
            CanvasInvWidth = 1.0f / 512.0f;
            CanvasInvHeight = GameAspect / 512.0f;
            CanvasMarginX = 0.0f;
            CanvasMarginY = 1.0f - 0.75f * GameAspect;
            CanvasScaleX = CanvasScaleY = 1024.0f / w;
            CanvasOffsetX = 0.0f;
            CanvasOffsetY = -(h - w * 3.0f / 4.0f) / 2.0f;
        }
    }
    // These run for an empty area too, so listeners must cope with a size of 0.
    UpdateViewport();
    ZResizeListener::NotifyAll(GameWidth, GameHeight);
}

// Called on both sides of a renderer reset. Exclusive full screen acts only on the call before it,
// the other modes only on the call after it, when the window also gets its size and place.
void ZBaseGame::ApplyWindowStyle(bool beforeReset)
{
    if (!Window || !Window->GetHandle())
        return;
    const u32 style = Window->GetStyle();
    const u32 popup = kWindowStylePopup | kWindowStyleSysMenu;
    if (Fullscreen && !FullscreenWindowed)
    {
        if (beforeReset && (style & popup) != popup)
            Window->SetStyle(popup);
        return;
    }
    if (beforeReset)
        return;
    if (IsWindowedFullscreen())
    {
        if ((style & popup) != popup)
            Window->SetStyle(popup);
        AdjustWindowForResize();
        CenterWindow();
    }
    else
    {
        const u32 framed = kWindowStyleCaption | kWindowStyleSysMenu | kWindowStyleThickFrame | kWindowStyleMinimizeBox;
        bool changed = false;
        // The popup bit is tested separately, because a style can hold all the framed bits and
        // still be a popup.
        if ((style & framed) != framed || (style & kWindowStylePopup))
        {
            Window->SetStyle(framed);
            changed = true;
        }
        AdjustWindowForResize();
        // A window that was already framed is not centred again, so resizing it leaves it where
        // the player put it.
        if (changed)
            CenterWindow();
    }
    Window->ShowWindow(kShowNormal);
}

// Resizes the client area around its own centre. A client area of 800x600 at (100, 100) that
// becomes 1024x768 moves to (-12, 16).
void ZBaseGame::AdjustWindowForResize()
{
    ZLog::LogToFile("Window adjustment (resize)");
    if (!Window || !Window->GetHandle())
        return;
    i32 x = 0;
    i32 y = 0;
    i32 w = 0;
    i32 h = 0;
    Window->GetClientOrigin(x, y);
    Window->GetClientSize(w, h);
    const bool stretch = IsWindowedFullscreen() && FullscreenWindowedStretch;
    const i32 wantW = stretch ? PrimaryMonitorWidth : BackBufferWidth;
    const i32 wantH = stretch ? PrimaryMonitorHeight : BackBufferHeight;
    const bool moved = Window->MoveClient(x + (w - wantW) / 2, y + (h - wantH) / 2, wantW, wantH);
    ZLog::LogToFile(ZTempString::Format("MoveWindow: %d", moved ? 1 : 0));
    ClipCursorToWindow(false);
}

void ZBaseGame::CenterWindow()
{
    ZLog::LogToFile("Window adjustment (center)");
    if (!Window || !Window->GetHandle())
        return;
    const bool stretch = IsWindowedFullscreen() && FullscreenWindowedStretch;
    const i32 wantW = stretch ? PrimaryMonitorWidth : BackBufferWidth;
    const i32 wantH = stretch ? PrimaryMonitorHeight : BackBufferHeight;
    // Without a known desktop the window stays where it is.
    if (PrimaryMonitorWidth <= 0 || PrimaryMonitorHeight <= 0)
        return;
    // The client area is centred, not the outer frame: 1280x720 on a 1920x1080 desktop goes to
    // (320, 180). A size larger than the desktop gives a negative position and hangs over equally
    // on both sides.
    const bool moved = Window->MoveClient((PrimaryMonitorWidth - wantW) / 2, (PrimaryMonitorHeight - wantH) / 2,
                                          wantW, wantH);
    ZLog::LogToFile(ZTempString::Format("MoveWindow: %d", moved ? 1 : 0));
}

// Flips the member directly, so SetAllVideoOptions sees no change of mode; that is why the refusal
// is cleared here.
void ZBaseGame::ToggleFullscreen()
{
    ZLog::LogToFile("ToggleFullscreen() called");
    Fullscreen = !Fullscreen;
    ExclusiveFullscreenRefused = false;
    // Stored before it is applied: a refused exclusive mode stays asked for.
    SaveConfig();
    ApplyVideoOptions();
}

void ZBaseGame::ActivateWindow(bool clicked)
{
    // Activation can arrive before the renderer exists, so it is looked up without being created.
    ZRenderer* renderer = ZRenderer::GetExisting();
    if (renderer && renderer->IsInitialised())
    {
        ZLog::LogToFile("(renderer initialised)");
        if (Fullscreen && !FullscreenWindowed && !renderer->IsDeviceLost())
        {
            ZLog::LogToFile("(ExclusiveFullscreen() && !DeviceLost)");
            ZLog::LogToFile("### Resetting in ActivateWindow due to fullscreen and lost device (10/05/2009: possibly "
                            "unnecessary!)");
            ApplyFullscreenFallback();
        }
    }
    // The next poll takes the devices back and switches the pads on again.
    ZInputHandler::GetInstance()->reenableXInput = true;
    // A click on the frame or title bar leaves the cursor free so the window
    // can be dragged; SDL reports activation without the click, so every
    // activation counts as a plain one.
    (void)clicked;
    ClipCursorToWindow(true);
}

// Switches the pads off and frees the cursor while the window is inactive. ActivateWindow undoes
// both, the pads through the flag read at the next poll.
void ZBaseGame::OnDeactivateInput()
{
    ZInputHandler::GetInstance()->EnableXInput(false);
    ZDesktop::ConfineCursor(GetWindowHandle(), false);
}
