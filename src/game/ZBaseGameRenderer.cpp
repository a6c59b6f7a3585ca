// The game object's side of the renderer: start-up on the game window, the
// reset and lost-device hooks, and the reset with its full-screen fallback.
#include "core/ZLog.h"
#include "game/ZBaseGame.h"
#include "game/ZCore.h"
#include "game/ZUIHooks.h"
#include "platform/ZPlatform.h"
#include "render/ZMenuShaders.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderSettings.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZRenderer.h"
#include "render/ZScreen.h"

namespace
{
// What the renderer's shaders and screen-sized objects read of the game.
void AnswerRenderSettings(ZRenderSettings& out)
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    if (!game)
        return;
    // The screen is the game area as shown (swapped for a quarter-turned
    // picture, reduced to the fixed aspect, divided by the pixel size); the
    // back buffer stands in until the area is known.
    const bool known = game->GameWidth > 0 && game->GameHeight > 0;
    const bool turned = (game->Tate & 1) != 0;
    if (known)
    {
        out.screenWidth = game->GameWidth;
        out.screenHeight = game->GameHeight;
    }
    else if (game->BackBufferWidth > 0 && game->BackBufferHeight > 0)
    {
        out.screenWidth = turned ? game->BackBufferHeight : game->BackBufferWidth;
        out.screenHeight = turned ? game->BackBufferWidth : game->BackBufferHeight;
    }
    out.unrotatedWidth = turned ? out.screenHeight : out.screenWidth;
    out.unrotatedHeight = turned ? out.screenWidth : out.screenHeight;
    out.brightnessFactor = game->BrightnessFactor;
    out.tate = game->Tate;
    out.colorBlindType = game->ColorBlindType;
    out.colorBlindCorrection = game->ColorBlindCorrection;
    out.colorBlindSimulation = game->ColorBlindSimulation;
    out.fadeOut = game->ScreenFadeOut;
    out.fxaa = game->FXAA;
}

// What the menu shaders read: menu space is the game's 1024 x 768 canvas
// (x right and y down from its top-left corner) placed in the game area,
// so the reciprocal half sizes and the clip-space offsets are the canvas's;
// the colour, the slide and the vertical adjustment come from the menus.
void AnswerMenuShaderState(ZMenuShaderState& out)
{
    if (const ZBaseGame* game = ZBaseGame::GetExistingGame())
    {
        out.invHalfWidth = game->CanvasInvWidth;
        out.invHalfHeight = game->CanvasInvHeight;
        out.xOffset = game->CanvasMarginX;
        out.yOffset = -game->CanvasMarginY;
        out.aspectRatio = game->GameAspect;
    }
    ZUIHooks::Get()->AnswerMenuShaderState(out);
}

// The depth backdrop quad's shader, made by the game object.
ZShaderBase* MakeDepthBackdropShader()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    return game ? game->CreateDepthBackdropShader() : nullptr;
}
}  // namespace

void ZBaseGame::InitRenderer()
{
    ZRenderSettings::SetQuery(&AnswerRenderSettings);
    ZMenuShaderState::SetQuery(&AnswerMenuShaderState);
    ZQuadDrawable::SetShaderFactory(&MakeDepthBackdropShader);
    ZResizeListener::SetListenerList(&ResizeListeners);
    ZInstallPassRenderer();
    // The window computes the back-buffer size once it exists; until then
    // the windowed size stands in for it.
    if (BackBufferWidth <= 0 || BackBufferHeight <= 0)
    {
        BackBufferWidth = WidthWindowed;
        BackBufferHeight = HeightWindowed;
    }
    if (BackBufferWidth <= 0 || BackBufferHeight <= 0)
        return;
    ZRenderer* renderer = ZRenderer::GetInstance();
    ZArray<ZHashedString> warnings;
    bool fullscreen = Fullscreen && !FullscreenWindowed;
    renderer->init(Window ? Window->GetHandle() : nullptr, &BackBufferWidth, &BackBufferHeight, &VSync,
                   &fullscreen, warnings);
    renderer->AddPreResetCallback(&StaticOnPreResetRenderer);
    renderer->AddPostResetCallback(&StaticOnPostResetRenderer);
    renderer->AddLostDeviceCallback(&StaticOnLostDevice);
    if (warnings.Count() > 0 && ShowInitWarnings)
    {
        const ZString text = BuildInitWarningsText(warnings);
        ZPlatform::ShowMessageBox("Warning", text.GetText(), ZMessageBoxIcon::Warning);
    }
    if (!renderer->IsInitialised())
    {
        CannotDraw = true;
        return;
    }
    ZLog::LogLine("Presenting a blank scene");
    // Straight into the window when it has the back buffer's size, as the
    // game's own loop draws: the offscreen back buffer is then made only
    // when something needs it (a read, a screenshot, a window of another
    // size).
    ZGraphicsDevice* device = renderer->GetDevice();
    if (device)
        device->SetDrawBackBufferInWindow(true);
    renderer->BeginScene();
    renderer->Clear(true, false, 0xFF000000u, 1.0f);
    renderer->EndScene();
    renderer->present();
    if (device)
        device->SetDrawBackBufferInWindow(false);
    // The start writes the player's files from here on: a display already
    // lost ends it before that.
    ZPlatform::WaitForDisplay();
}

ZString ZBaseGame::BuildInitWarningsText(const ZArray<ZHashedString>& warnings)
{
    ZUIHooks* loc = ZUIHooks::Get();
    const ZHashedString file("General");
    const ZHashedString section("D3DInitWarnings");
    ZString text = loc->GetString(file, section, ZHashedString("Header"));
    text += "\n\n";
    for (const ZHashedString& warning : warnings)
    {
        text += loc->GetString(file, section, warning);
        text += "\n";
    }
    text += "\n";
    text += loc->GetString(file, section, ZHashedString("Footer"));
    return text;
}

void ZBaseGame::ApplyFullscreenFallback()
{
    ZRenderer* renderer = ZRenderer::GetInstance();
    if (!renderer->IsInitialised())
        return;
    const bool exclusive = Fullscreen && !FullscreenWindowed;
    bool granted = exclusive;
    renderer->reset(Window ? Window->GetHandle() : nullptr, &BackBufferWidth, &BackBufferHeight, &VSync, &granted);
    // SDL may refuse the display change even for a listed mode.
    if (exclusive && granted && Window && Window->GetHandle() && !Window->IsExclusiveFullscreen())
        granted = false;
    if (exclusive)
        ExclusiveFullscreenRefused = !granted;
    if (exclusive && !granted)
    {
        Fullscreen = false;
        ZLog::LogLine("Exclusive fullscreen was rejected. Reverting to logical windowed.");
        ApplyWindowStyle(false);
    }
}

void ZBaseGame::OnPreResetRenderer()
{
    ZLog::LogLine("#### ZBaseGame::OnPreResetRenderer");
}

void ZBaseGame::OnPostResetRenderer()
{
    ZLog::LogLine("#### ZBaseGame::OnPostResetRenderer");
}

void ZBaseGame::OnLostDevice()
{
    ZLog::LogLine("#### ZBaseGame::OnLostDevice");
}

void ZBaseGame::StaticOnPreResetRenderer()
{
    if (ZBaseGame* game = GetInstance())
        game->OnPreResetRenderer();
}

void ZBaseGame::StaticOnPostResetRenderer()
{
    if (ZBaseGame* game = GetInstance())
        game->OnPostResetRenderer();
}

void ZBaseGame::StaticOnLostDevice()
{
    if (ZBaseGame* game = GetInstance())
        game->OnLostDevice();
}

bool ZBaseGame::StaticIsHMDEnabled()
{
    ZCore* core = ZCore::GetInstance();
    return core && core->IsHMDEnabled();
}
