/*
 * Plays a timed logo opening, then hands over to the title menu or the world. Begin builds the
 * image quad, the mesh with its pass, the camera and the sound; Update lets the base class advance
 * the clock, and ApplyTimeline then derives the camera, wipe and screen fade from it. During
 * drawing the mesh pass sets its own textures and wipe offset, while the intro supplies matrices
 * and brightness. All of these values are recomputed from elapsed and duration through Timeline,
 * so no animation state builds up between frames. End starts what follows before the built objects
 * are freed.
 */
#include "ui/ZIntroCinematic.h"

#include <cmath>

#include "audio/ZAudioMgr.h"
#include "game/ZBaseGame.h"
#include "render/ZEffect.h"
#include "render/ZMeshLoader.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZScreen.h"
#include "render/ZTextureMgr.h"
#include "ui/ZMenu.h"
#include "ui/ZMenuMgr.h"

namespace
{
constexpr f32 kPi = 3.14159265f;
constexpr f32 kDegrees = kPi / 180.0f;

// Begin, Update and ReleaseResources must use the same key to create, play and release the sound,
// so it is kept in one place.
const ZHashedString& StingerName()
{
    static const ZHashedString name("VTL Stinger");
    return name;
}

ZVector3 Cross(const ZVector3& a, const ZVector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Limits to 0..1; a value that is not a number gives 0.
f32 Clamp01Or0(f32 x)
{
    // Written as a negated test because every comparison with NaN is false; x <= 0.0f would let
    // NaN through.
    if (!(x > 0.0f))
        return 0.0f;
    return x < 1.0f ? x : 1.0f;
}

// 54 tan(2.5 deg): the framing distance at a field of view of 90 degrees,
// scaled by tan of half the field of view.
f32 FramingDistance(f32 fovDegrees)
{
    // Keeps the framed size constant while the lens narrows: about 2.36 units at 90 degrees,
    // exactly 54 at 5 degrees.
    return 54.0f * std::tan(2.5f * kDegrees) / std::tan(fovDegrees * 0.5f * kDegrees);
}

void AddToGroup(ZDrawable* drawable, void (ZBaseGame::*getter)(ZHashedString&))
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    ZRenderer* renderer = ZRenderer::GetExisting();
    if (!game || !renderer)
        return;
    // The getter writes the group's name into this local; if no such group exists, the drawable is
    // simply not added.
    ZHashedString name;
    (game->*getter)(name);
    if (ZRenderGroup* group = renderer->FindGroup(name))
        group->AddDrawable(drawable);
}
}  // namespace

// Maps 0, 0.5 and 1 to themselves with zero slope at both ends, so motion starts and stops softly.
// It does not clamp: 2 would give 32, so callers limit x first.
f32 ZSmootherStep(f32 x)
{
    return x * x * x * (x * (6.0f * x - 15.0f) + 10.0f);
}

// --- IntroSplashState -------------------------------------------------------------------

IntroSplashState::IntroSplashState()
{
    name = ZHashedString("Intro Splash Cinematic");
    blocksInput = false;
    order = 0;
    skipDelay = 0.0f;
    promptTime = 0.0f;
    elapsed = 0.0f;
    duration = 0.0f;
}

void IntroSplashState::Begin()
{
    elapsed = 0.0f;
}

bool IntroSplashState::Update(f32 time, f32 dt)
{
    // Calls ZTransition directly, passing over the immediate base ZSkippableTransition.
    return ZTransition::Update(time, dt);
}

void IntroSplashState::End()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    // Ended by the game's exit: nothing follows.
    if (!game || ZCore::EngineExiting)
        return;
    if (game->IsQuickStart())
    {
        game->ShowWorld();
        return;
    }
    ZMenu* title = game->CreateTitleMenu(false);
    if (!title)
        return;
    // The title shows at once, without a fade-in of its own.
    ++title->skipCount;
    ZMenuMgr::GetInstance()->OpenMenu(title);
}

// --- ZVTLMeshPass -------------------------------------------------------------------------

ZVTLMeshPass::ZVTLMeshPass()
    : resources("__ZOLT_VTL_Mesh.fxo", ZHashedString("__Default_VTL_Mesh Shader"), ZHashedString("VTLMeshTech"),
                "vtl_grid.dds", ZHashedString("__Default_VTL_Mesh Texture"), defaultTechnique),
      maskTexture("__Default_VTL_Mesh_Mask Texture")
{
    ZTextureMgr::StaticAcquireTexture("vtl_grid_mask.dds", maskTexture);
}

ZVTLMeshPass::~ZVTLMeshPass()
{
    // The effect's parameters let go of the mask before it goes (the
    // effect and the grid go afterwards, with the resources).
    ResetParams();
    // The manager may already be gone at shutdown, so it is looked up without being created.
    if (ZTextureMgr* textures = ZTextureMgr::GetExisting())
        textures->ReleaseTexture(maskTexture);
}

f32 ZVTLMeshPass::GetMaskOffset() const
{
    // Runs from 0.75 at progress 0 through 0.05 at the halfway point to -0.65 at 1.
    return 0.75f - 1.4f * Clamp01Or0(progress);
}

bool ZVTLMeshPass::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kTexture("VTLMeshTexture"), kMask("VTLMeshMaskTexture"), kOffset("MaskOffset");
    const ZHashedString n = param->name;
    if (n == kTexture)
        param->SetTexture(resources.textureName);
    else if (n == kMask)
        param->SetTexture(maskTexture);
    else if (n == kOffset)
    {
        const f32 k = GetMaskOffset();
        param->SetVector(k, k, 0.0f, 0.0f);
    }
    else
        return ZShaderBase::SetShaderParam(param, passName, owner);
    return true;
}

// --- ZIntroCinematic ----------------------------------------------------------------------

ZIntroCinematic::Timeline::Timeline(f32 t)
{
    // For 4.5 s, l is 4.25 and the instants fall in the order f1 1.156, e1 1.475, b 1.9, f2 2.431,
    // e2 2.75, c 3.175, d 4.45. The order depends on the duration: with 0, l is negative and b
    // (0.1) lies before the 0.2 s start, which is why users of b check the span.
    const f32 l = t - 0.25f;
    b = 0.2f + 0.4f * l;
    e1 = 0.2f + 0.3f * l;
    e2 = 0.2f + 0.6f * l;
    f1 = 0.2f + 0.225f * l;
    f2 = f1 + 0.3f * l;
    c = (t - 0.05f) - 0.3f * l;
    d = t - 0.05f;
}

ZIntroCinematic::ZIntroCinematic()
{
    blocksInput = true;
    fixedStep = true;
    const ZBaseGame* game = ZBaseGame::GetExistingGame();
    duration = game && game->IsQuickStart() ? 0.0f : kDuration;
}

ZIntroCinematic::~ZIntroCinematic()
{
    // Covers destruction without End; after End the pointers are null and the sound flag is clear,
    // so nothing is freed twice.
    ReleaseResources();
}

void ZIntroCinematic::Begin()
{
    IntroSplashState::Begin();
    ZBaseGame* game = ZBaseGame::GetExistingGame();

    // Frees what an earlier Begin built before the pointers are overwritten.
    ReleaseResources();
    backdrop = ZCreateScreenQuad();
    backdrop->shader = new ZLogoShader();
    backdrop->shader->SetParent(this);
    AddToGroup(backdrop, &ZBaseGame::GetTitleScreenGroupName);

    mesh = new ZDrawable();
    ZMeshLoader::LoadM3D("vtl.m3d", mesh);
    meshPass = new ZVTLMeshPass();
    meshPass->SetParent(this);
    mesh->shader = meshPass;
    AddToGroup(mesh, &ZBaseGame::GetDefaultGroupName);

    // Without a game or a valid size the aspect ratio falls back to 4:3, which also avoids
    // dividing by zero.
    const f32 width = game && game->GameWidth > 0 ? static_cast<f32>(game->GameWidth) : 4.0f;
    const f32 height = game && game->GameHeight > 0 ? static_cast<f32>(game->GameHeight) : 3.0f;
    camera = new ZScreenCamera(90.0f, width / height, 0.1f, 100.0f);
    camera->SetProjectionParameter(4.0f / 3.0f);
    // The camera's up axis is world x; it turns about it.
    camera->SetFixedAxis(false);
    const ZVector3 up(1.0f, 0.0f, 0.0f);
    const ZVector3 forward(0.0f, 0.0f, -1.0f);
    camera->SetAxes(Cross(up, forward).Normalized(), up, forward);
    camera->SetPosition(ZVector3(-0.425f, -0.0875f, FramingDistance(90.0f)));

    if (game)
    {
        ZHashedString group;
        game->GetSFXSoundGroupName(group);
        ZAudioMgr::GetInstance()->CreateSound("vtl3.wav", StingerName().GetValue(), group.GetValue(), false);
        stingerCreated = true;
        // The scale is reversed from what the name suggests: 0 is black and 1 shows the screen
        // fully.
        game->ScreenFadeOut = 0.0f;
    }
}

bool ZIntroCinematic::Update(f32 time, f32 dt)
{
    const bool running = IntroSplashState::Update(time, dt);
    if (!stingerPlayed && elapsed > 0.2f)
    {
        // Set before the lookup, so a missing sound is tried once and not on every update.
        stingerPlayed = true;
        if (ZAudioMgr* audio = ZAudioMgr::GetExisting(); audio && audio->FindSound(StingerName().GetValue()))
            audio->PlaySound(StingerName().GetValue());
    }
    ApplyTimeline();
    return running;
}

void ZIntroCinematic::ApplyTimeline()
{
    const Timeline line(duration);
    const f32 t = elapsed;
    const f32 zoom = line.b - 0.2f;
    // Progress runs from 0.2 s to b and then stays at 1. At 4.5 s duration, t = 1.05 gives 0.85 /
    // 1.7 = 0.5. A span that is not positive counts as finished.
    const f32 p = t <= line.b && zoom > 0.0f ? Clamp01Or0((t - 0.2f) / zoom) : 1.0f;
    if (meshPass)
        meshPass->progress = p;

    const f32 s = ZSmootherStep(p);
    const f32 fov = 120.0f - 115.0f * s;
    const f32 r = (0.31f + 0.69f * s) * FramingDistance(fov);
    // The half turn starts behind the mesh at negative z with a 120 degree view and ends in front
    // at z = 54 with 5 degrees, inside the far plane of 100. The look-at point drifts from the
    // origin to its final offset meanwhile.
    const f32 a = kPi - kPi * s;
    const ZVector3 centre(-0.425f * s, -0.0875f * s, 0.0f);
    // RotationX(a) applied to (0, 0, r).
    const ZVector3 position(centre.x, centre.y - std::sin(a) * r, centre.z + std::cos(a) * r);
    if (camera)
    {
        camera->SetFieldOfView(fov);
        const ZVector3 up(1.0f, 0.0f, 0.0f);
        const ZVector3 forward = (centre - position).Normalized();
        // Up stays on world x and the orbit lies in the y-z plane, so forward is never parallel to
        // up and the cross product cannot vanish.
        camera->SetAxes(Cross(up, forward).Normalized(), up, forward);
        camera->SetPosition(position);
    }

    f32 q = 1.0f;
    if (t <= line.b)
        q = zoom > 0.0f ? Clamp01Or0((t - 0.2f) / zoom) : 1.0f;
    else if (t >= line.c)
        q = Clamp01Or0((t - line.d) / (line.c - line.d));
    if (ZBaseGame* game = ZBaseGame::GetExistingGame())
        game->ScreenFadeOut = ZSmootherStep(q);
}

f32 ZIntroCinematic::GetMeshModColor() const
{
    const Timeline line(duration);
    const f32 t = elapsed;
    // Brightness peaks at e1 and is back to 0 at e2, with no hold between.
    const f32 m = t <= line.e1 ? Clamp01Or0((t - 0.2f) / (line.e1 - 0.2f))
                               : Clamp01Or0((t - line.e2) / (line.e1 - line.e2));
    return ZSmootherStep(m);
}

f32 ZIntroCinematic::GetModColor() const
{
    const Timeline line(duration);
    const f32 t = elapsed;
    f32 m = 1.0f;
    // The image rises from f1 to f2, overlapping the mesh's decline, so one fades into the other.
    // Clamping holds it at 1 from f2 to e2, the initial value of m holds it until c, and it then
    // falls along with the screen fade.
    if (t <= line.e2)
        m = Clamp01Or0((t - line.f1) / (line.f2 - line.f1));
    else if (t >= line.c)
        m = Clamp01Or0((t - line.d) / (line.c - line.d));
    return ZSmootherStep(m);
}

bool ZIntroCinematic::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kWvp("wvpMat"), kWorld("worldMat"), kCamPos("camPos"), kMeshMod("MeshModColor"),
        kMod("ModColor");
    const ZHashedString n = param->name;
    // Without a camera the name falls through to the base class, as camPos does below.
    if (n == kWvp && camera)
        param->SetMatrix(&camera->GetViewProjection().m[0][0]);
    else if (n == kWorld)
    {
        // The mesh itself never moves; all motion comes from the camera.
        const ZMatrix4 identity = ZMatrix4::Identity();
        param->SetMatrix(&identity.m[0][0]);
    }
    else if (n == kCamPos && camera)
    {
        const ZVector3& p = camera->GetPosition();
        param->SetVector(p.x, p.y, p.z, 1.0f);
    }
    else if (n == kMeshMod)
    {
        const f32 v = GetMeshModColor();
        param->SetVector(v, v, v, 1.0f);
    }
    else if (n == kMod)
    {
        const f32 v = GetModColor();
        param->SetVector(v, v, v, 1.0f);
    }
    else
        return ZRenderObject::SetShaderParam(param, passName, owner);
    return true;
}

void ZIntroCinematic::End()
{
    // A skip can land in mid-fade and a full run ends in black, so the screen is restored before
    // the next menu or the world appears.
    if (ZBaseGame* game = ZBaseGame::GetExistingGame())
        game->ScreenFadeOut = 1.0f;
    IntroSplashState::End();
    ReleaseResources();
}

void ZIntroCinematic::ReleaseResources()
{
    if (stingerCreated)
    {
        stingerCreated = false;
        if (ZAudioMgr* audio = ZAudioMgr::GetExisting())
            audio->ReleaseSound(StingerName().GetValue());
    }
    ZDeleteScreenQuad(backdrop);
    backdrop = nullptr;
    // The mesh pass goes with the mesh.
    ZDeleteScreenQuad(mesh);
    mesh = nullptr;
    // Only a borrowed pointer to the mesh's shader; cleared so that ApplyTimeline does not write
    // to a freed pass.
    meshPass = nullptr;
    delete camera;
    camera = nullptr;
}
