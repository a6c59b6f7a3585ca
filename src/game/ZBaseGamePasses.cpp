// The engine's render passes and groups: nine passes in drawing order,
// fifteen groups, which pass draws which groups, and the final pass's clear
// colour and aspect-keeping viewport.
#include <cmath>

#include "core/ZColor.h"
#include "core/ZLog.h"
#include "game/ZBaseGame.h"
#include "render/ZHmd.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderSettings.h"
#include "render/ZRenderer.h"
#include "render/ZScreen.h"

namespace
{
// Builds the renderer's list of passes and groups, links them, and sets up the final pass that
// brings the picture to the back buffer. Passes and groups are found by name through getters held
// as member pointers, so creation and linking use the same names. The creating methods must run in
// drawing order, and AssignGroupsToPasses() after all of them. For each drawn frame
// UpdateFinalPassSkip() decides whether the final pass is needed or the earlier passes can draw
// straight to the back buffer.
typedef void (ZBaseGame::*NameGetter)(ZHashedString&);

void StepLog(ZBaseGame* game, const char* text)
{
    if (game->IsLoggingEnabled())
        ZLog::LogLine(text);
}

// Appends a pass of the getter's name unless one of that name exists (a
// game class may have made it already; it keeps its place and settings).
void AddPass(ZBaseGame* game, NameGetter getter)
{
    ZRenderer* renderer = ZRenderer::GetInstance();
    ZHashedString name;
    (game->*getter)(name);
    if (renderer->FindPass(name))
        return;
    // Added at the end of the list, so the order of AddPass() calls is the order of drawing.
    renderer->GetPasses().Add(new ZRenderPass(name));
}
} // namespace

// Adds the setter pass to the list; no render target changes during this call. The same holds for
// the two other methods that set a default render target.
void ZBaseGame::SetPreHUDDefaultRenderTarget()
{
    StepLog(this, "ZBaseGame::SetPreHUDDefaultRenderTarget");
    AddPass(this, &ZBaseGame::GetPreHUDRTSetterName);
}

void ZBaseGame::CreateRenderPasses()
{
    StepLog(this, "ZBaseGame::CreateRenderPasses");
    AddPass(this, &ZBaseGame::GetDefaultPassName);
}

void ZBaseGame::SetFinalDefaultRenderTarget()
{
    StepLog(this, "ZBaseGame::SetFinalDefaultRenderTarget");
    // The setter goes in before the pre-HUD pass, so the pre-HUD, HUD, menu and console passes all
    // come after the switch to the final target.
    AddPass(this, &ZBaseGame::GetFinalRTSetterName);
    AddPass(this, &ZBaseGame::GetPreHUDPassName);
}

void ZBaseGame::CreateHUDRenderPasses()
{
    StepLog(this, "ZBaseGame::CreateHUDRenderPasses");
    AddPass(this, &ZBaseGame::GetHUDPassName);
    AddPass(this, &ZBaseGame::GetMenuPassName);
    AddPass(this, &ZBaseGame::GetConsolePassName);
}

void ZBaseGame::SetActualDefaultRenderTarget()
{
    StepLog(this, "ZBaseGame::SetActualDefaultRenderTarget");
    AddPass(this, &ZBaseGame::GetActualRTSetterName);
}

void ZBaseGame::CreateFinalRenderPass()
{
    StepLog(this, "ZBaseGame::CreateFinalRenderPass");
    AddPass(this, &ZBaseGame::GetFinalPassName);
    ZHashedString name;
    GetFinalPassName(name);
    // Looked up again because AddPass() returns nothing and may have kept a pass made earlier;
    // that one gets the clear colour too.
    if (ZRenderPass* pass = ZRenderer::GetInstance()->FindPass(name))
    {
        pass->clearColor = true;
        const ZColor32 c =
            ZColor(BackgroundColor[0], BackgroundColor[1], BackgroundColor[2], BackgroundColor[3]).ToBytes();
        // Packed as alpha, red, green, blue from the highest byte down: bytes 255, 255, 0, 0 in
        // that order make 0xFFFF0000.
        pass->clearColorValue = (static_cast<u32>(c.alpha) << 24) | (static_cast<u32>(c.red) << 16) |
                                (static_cast<u32>(c.green) << 8) | static_cast<u32>(c.blue);
    }
    // Needs the pass in the list already, since it finds it by name.
    UpdateFinalPassAspect();
}

void ZBaseGame::CreateRenderGroups()
{
    StepLog(this, "ZBaseGame::CreateRenderGroups");
    static const NameGetter kGroups[] = {
        &ZBaseGame::GetDefaultGroupName,        &ZBaseGame::GetDefaultBackdropGroupName,
        &ZBaseGame::GetDefaultAlphaGroupName,   &ZBaseGame::GetPreHUDGroupName,
        &ZBaseGame::GetHUDGroupName,            &ZBaseGame::GetHUDGlyphGroupName,
        &ZBaseGame::GetMenuBackdropGroupName,   &ZBaseGame::GetMenuUnderlayGroupName,
        &ZBaseGame::GetTitleScreenGroupName,    &ZBaseGame::GetMenuGroupName,
        &ZBaseGame::GetMenuGlyphGroupName,      &ZBaseGame::GetConsoleBackdropGroupName,
        &ZBaseGame::GetConsoleGroupName,        &ZBaseGame::GetConsoleGlyphGroupName,
        &ZBaseGame::GetFinalGroupName,
    };
    ZRenderer* renderer = ZRenderer::GetInstance();
    for (NameGetter getter : kGroups)
    {
        ZHashedString name;
        (this->*getter)(name);
        // A group that already exists under the name is reused, so running this again adds no
        // duplicates.
        renderer->GetOrCreateGroup(name);
    }
}

void ZBaseGame::AssignGroupsToPasses()
{
    StepLog(this, "ZBaseGame::AssignGroupsToPasses");
    struct Pair
    {
        NameGetter pass;
        NameGetter group;
    };
    static const Pair kPairs[] = {
        {&ZBaseGame::GetDefaultPassName, &ZBaseGame::GetDefaultGroupName},
        {&ZBaseGame::GetDefaultPassName, &ZBaseGame::GetDefaultBackdropGroupName},
        {&ZBaseGame::GetDefaultPassName, &ZBaseGame::GetDefaultAlphaGroupName},
        {&ZBaseGame::GetPreHUDPassName, &ZBaseGame::GetPreHUDGroupName},
        {&ZBaseGame::GetHUDPassName, &ZBaseGame::GetHUDGroupName},
        {&ZBaseGame::GetHUDPassName, &ZBaseGame::GetHUDGlyphGroupName},
        {&ZBaseGame::GetMenuPassName, &ZBaseGame::GetMenuBackdropGroupName},
        {&ZBaseGame::GetMenuPassName, &ZBaseGame::GetMenuUnderlayGroupName},
        {&ZBaseGame::GetMenuPassName, &ZBaseGame::GetTitleScreenGroupName},
        {&ZBaseGame::GetMenuPassName, &ZBaseGame::GetMenuGroupName},
        {&ZBaseGame::GetMenuPassName, &ZBaseGame::GetMenuGlyphGroupName},
        {&ZBaseGame::GetConsolePassName, &ZBaseGame::GetConsoleBackdropGroupName},
        {&ZBaseGame::GetConsolePassName, &ZBaseGame::GetConsoleGroupName},
        {&ZBaseGame::GetConsolePassName, &ZBaseGame::GetConsoleGlyphGroupName},
        {&ZBaseGame::GetFinalPassName, &ZBaseGame::GetFinalGroupName},
    };
    ZRenderer* renderer = ZRenderer::GetInstance();
    for (const Pair& p : kPairs)
    {
        ZHashedString passName;
        ZHashedString groupName;
        (this->*p.pass)(passName);
        (this->*p.group)(groupName);
        // A pair whose pass or group was never created is passed over without a message, so a
        // misspelt or missing name shows only as a group that is not drawn.
        ZRenderPass* pass = renderer->FindPass(passName);
        ZRenderGroup* group = renderer->FindGroup(groupName);
        if (pass && group)
            pass->AddGroup(group);
    }
}

// Writes x, y, width and height as fractions of the back buffer, fitting the largest centred area
// of the wanted aspect. A positive fixed aspect wins over the game's own.
void ZBaseGame::ComputeFinalPassViewport(f32 fixedAspectRatio, f32 gameAspect, i32 tate, f32 width, f32 height,
                                         f32 out[4])
{
    f32 a = fixedAspectRatio > 0.0f ? fixedAspectRatio : gameAspect;
    // An odd tate is a quarter turn, which swaps width and height: 4:3 becomes 3:4. A zero aspect
    // becomes infinite here, which the finite check below catches.
    if (tate % 2 == 1)
        a = 1.0f / a;
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = 1.0f;
    out[3] = 1.0f;
    // No size or no aspect yet: the full viewport.
    if (!(width > 0.0f) || !(height > 0.0f) || !(a > 0.0f) || !std::isfinite(a))
        return;
    if (a > width / height)
    {
        // Picture wider than the buffer: bars above and below. For 16:9 in 1024 x 768 the picture
        // is 576 high, so y is 96 / 768 = 0.125 and the height 0.75.
        const f32 y0 = (height - width / a) * 0.5f / height;
        out[1] = y0;
        out[3] = 1.0f - 2.0f * y0;
    }
    else
    {
        // Picture narrower: bars at the sides. For 4:3 in 1920 x 1080 it is 1440 wide, so x is 240
        // / 1920 = 0.125 and the width 0.75. Equal aspects come here too and give the full
        // viewport.
        const f32 x0 = (width - a * height) * 0.5f / width;
        out[0] = x0;
        out[2] = 1.0f - 2.0f * x0;
    }
}

void ZBaseGame::UpdateFinalPassAspect()
{
    // Does nothing until both the renderer and the final pass exist, so it can be called before
    // start-up has made them.
    ZRenderer* renderer = ZRenderer::GetExisting();
    if (!renderer)
        return;
    ZHashedString name;
    GetFinalPassName(name);
    ZRenderPass* pass = renderer->FindPass(name);
    if (!pass)
        return;
    ComputeFinalPassViewport(FixedAspectRatio, GameAspect, Tate, static_cast<f32>(BackBufferWidth),
                             static_cast<f32>(BackBufferHeight), pass->viewport);
}

// True when the final pass would only copy its source pixel for pixel: no active headset, no
// brightness, turn or colour-blind change, a viewport covering the whole back buffer and a source
// of the same size. A new effect in the final pass needs its own test here, or it vanishes
// whenever the pass is skipped.
bool ZBaseGame::IsFinalPassIdentity()
{
    ZRenderer* renderer = ZRenderer::GetExisting();
    if (!renderer || !FinalRenderTarget)
        return false;
    if (ZHmd* hmd = ZHmd::GetExisting())
        if (hmd->IsActive())
            return false;
    const ZRenderSettings settings = ZRenderSettings::Get();
    if (settings.brightnessFactor != 1.0f || settings.tate != 0 || settings.colorBlindCorrection != 0.0f ||
        settings.colorBlindSimulation != 0.0f)
        return false;
    ZHashedString name;
    GetFinalPassName(name);
    const ZRenderPass* pass = renderer->FindPass(name);
    if (!pass)
        return false;
    // The viewport in whole pixels, rounded as the pass renderer rounds it,
    // must be the back buffer.
    const i32 w = renderer->GetBackBufferWidth(), h = renderer->GetBackBufferHeight();
    // Rounds to the nearest pixel, so small float errors do not matter: at 1920 wide, 0.9998 gives
    // 1920 and counts as full, while 0.9995 gives 1919 and does not.
    const auto pixels = [](f32 fraction, i32 size) { return static_cast<i32>(fraction * static_cast<f32>(size) + 0.5f); };
    if (pixels(pass->viewport[0], w) != 0 || pixels(pass->viewport[1], h) != 0 || pixels(pass->viewport[2], w) != w ||
        pixels(pass->viewport[3], h) != h)
        return false;
    const ZRenderTarget& target = FinalRenderTarget->target;
    return target.width == w && target.height == h;
}

void ZBaseGame::UpdateFinalPassSkip()
{
    ZRenderer* renderer = ZRenderer::GetExisting();
    if (!renderer || !FinalRenderTarget)
        return;
    ZHashedString finalName, setterName;
    GetFinalPassName(finalName);
    GetFinalRTSetterName(setterName);
    ZRenderPass* pass = renderer->FindPass(finalName);
    ZRenderPass* setter = renderer->FindPass(setterName);
    if (!pass || !setter)
        return;
    // Kept in a member because the screenshot and GetShownPictureTexture() must know which texture
    // holds the picture.
    FinalPassSkipped = IsFinalPassIdentity();
    pass->skipDraw = FinalPassSkipped;
    // Must change together with skipDraw. If the final draw were skipped while the setter still
    // chose the offscreen target, the picture would never reach the back buffer.
    setter->setterTarget = FinalPassSkipped ? nullptr : &FinalRenderTarget->target;
}

// Gives the back buffer while the final pass is skipped, otherwise the final target's texture;
// null when there is neither.
ZGfxTexture* ZBaseGame::GetShownPictureTexture() const
{
    if (FinalPassSkipped)
        if (ZRenderer* renderer = ZRenderer::GetExisting())
            return renderer->GetBackBuffer();
    return FinalRenderTarget ? FinalRenderTarget->target.texture : nullptr;
}
