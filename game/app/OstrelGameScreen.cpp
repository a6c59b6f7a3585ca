// The television of OstrelGame: the screen-sized targets and quads of the
// post-processing, the screen and monitor meshes, the HUD strip's clear,
// the no-CRT quad, the game's pre-HUD and backdrop shaders, and the state
// the television's shaders read.
#include <cmath>
#include <cstring>

#include "components/ZRenderableComponent.h"
#include "core/ZColor.h"
#include "core/ZLog.h"
#include "entity/ZActorEntity.h"
#include "entity/ZEntityCreation.h"
#include "core/ZHandle.h"
#include "core/ZTempString.h"
#include "game/app/OstrelGame.h"
#include "game/display/BloomTarget.h"
#include "game/display/CRTShaders.h"
#include "game/display/LowResTargets.h"
#include "game/display/PostShaders.h"
#include "game/display/TelevisionState.h"
#include "render/ZCamera.h"
#include "render/ZMeshLoader.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderSettings.h"
#include "render/ZRenderer.h"
#include "render/ZScreen.h"
#include "ui/ZMenuMgr.h"

// CreateFrameTargets registers this as the query of TelevisionState, and ReleaseTelevision takes
// it away. It copies the game's current settings; with no game it returns at once and out keeps
// the values it came with.
void OstrelGame::ReadTelevisionState(TelevisionState& out)
{
    OstrelGame* game = OstrelGame::GetExisting();
    if (!game)
        return;
    const ZRenderSettings settings = ZRenderSettings::Get();
    out.frameWidth = game->FrameWidth;
    // At least 1 in each direction, so that dividing by the size is possible before a real one is
    // known.
    out.screenWidth = settings.screenWidth > 0 ? settings.screenWidth : 1;
    out.screenHeight = settings.screenHeight > 0 ? settings.screenHeight : 1;
    out.overscan = game->Overscan;
    out.pixelAspectRatio = game->PixelAspectRatio;
    out.pixelSharpness = game->PixelSharpness;
    out.dim = game->Dim;
    out.sat = game->Sat;
    out.bloom = game->Bloom;
    out.bloomPower = game->BloomPower;
    out.refl = game->Refl;
    out.barrel = game->Barrel;
    out.scanBright = game->ScanBright;
    out.scanOpacity = game->ScanOpacity;
    out.chrAbbSpread = game->ChrAbbSpread;
    out.chrAbbColor = game->ChrAbbColor;
    out.grainIntensity = game->GrainIntensity;
    out.borderBrightness = game->BorderBrightness;
    out.diffuseLight = game->DiffuseLight;
    out.specularLight = game->SpecularLight;
    out.specularPower = game->SpecularPower;
    out.fresnelLight = game->FresnelLight;
    out.lightPosX = game->LightPosX;
    out.lightPosY = game->LightPosY;
    out.crtSim = game->CRTSim;
    out.bloomDown = game->BloomDown;
    out.bloomUp = game->BloomUp;
    // Without the bloom's target, the three bloom arrays are left as the caller passed them.
    if (game->DownsampledTarget)
        for (i32 k = 0; k < 4; ++k)
        {
            out.bloomRect[k] = game->DownsampledTarget->rect[k];
            out.bloomFit[k] = game->DownsampledTarget->fit[k];
            out.bloomBounds[k] = game->DownsampledTarget->bounds[k];
        }
    out.cameraEffects = game->GetCameraEffectsAmount();
    ZMenuMgr* menus = ZMenuMgr::GetExisting();
    out.menuFade = menus ? menus->GetTopMenuFade() : 0.0f;
    out.fadeOut = game->ScreenFadeOut;
    out.camera = game->GetCamera();
    out.compositeFrames = game->CompositeFramesWritten();
}

namespace
{
// Null when there is no renderer or no pass of that name. The helpers and methods here test for
// it, so a missing pass skips a step and does not stop the setup.
ZRenderPass* Pass(const char* name)
{
    ZRenderer* renderer = ZRenderer::GetExisting();
    return renderer ? renderer->FindPass(ZHashedString(name)) : nullptr;
}

ZRenderGroup* Group(const char* name)
{
    ZRenderer* renderer = ZRenderer::GetExisting();
    return renderer ? renderer->FindGroup(ZHashedString(name)) : nullptr;
}

// AddUnique keeps a repeated call from listing the target twice. The pass holds only a pointer to
// it, so ReleaseTelevision must take the target out of the pass before deleting it.
void AddTarget(const char* pass, ZRenderTarget* target)
{
    if (ZRenderPass* found = Pass(pass))
        found->targets.AddUnique(target);
}

// The shader is set even when the group is missing; the drawable then simply belongs to no group.
void PutInGroup(const char* group, ZDrawable* drawable, ZShaderBase* shader)
{
    if (ZRenderGroup* found = Group(group))
        found->AddDrawable(drawable);
    drawable->shader = shader;
}

// A mesh on a plain entity of its own in "Screen Group".
ZPlainEntity* MakeMeshEntity(const char* mesh, ZDrawable* drawable, ZShaderBase* shader)
{
    // When no entity can be made, the drawable still gets its shader and its mesh, but is not put
    // in the group here, and null is returned. A mesh that fails to load is only logged, and the
    // entity is returned all the same.
    ZPlainEntity* entity = CreateEntity<ZPlainEntity>(ZHashedString().GetValue(), ZHandle(), 0xFFFFFFFFu);
    if (entity)
        ZPlainEntity::AddPlainTarget(shader, entity, drawable, ZHashedString("Screen Group"));
    else
        drawable->shader = shader;
    if (!ZMeshLoader::LoadM3D(mesh, drawable))
        ZLog::LogLine(ZTempString::Format("The television's mesh \"%s\" could not be loaded.", mesh));
    return entity;
}

// Takes the pointer by reference so the member itself becomes null. The create methods test those
// members to see whether their work is already done, so clearing them lets the television be built
// again.
template <typename T> void DeleteAndClear(T*& object)
{
    delete object;
    object = nullptr;
}
} // namespace

bool OstrelGame::CompositeFramesWritten()
{
    // Until the composite pass has its quad, the screen shows the clean
    // frame itself.
    ZRenderGroup* composite = Group("Composite Group");
    return composite && composite->drawables.Count() > 0;
}

// Hands the shader to TelevisionShaders, which owns it until ReleaseTelevision deletes the whole
// list. A shader must be added once only and not be deleted anywhere else. Returning it lets a
// caller create, keep and assign a shader in one expression.
ZShaderBase* OstrelGame::KeepShader(ZShaderBase* shader)
{
    TelevisionShaders.Add(shader);
    return shader;
}

namespace
{
bool RendererReady()
{
    ZRenderer* renderer = ZRenderer::GetExisting();
    return renderer && renderer->IsInitialised();
}
} // namespace

void OstrelGame::SetupScreenCamera()
{
    // Free to turn, planes until the projection places it, and a 4:3
    // reference aspect (a narrower window keeps 4:3's horizontal view).
    // Its orientation comes with its place.
    if (ZCamera* camera = GetCamera())
    {
        camera->SetFixedAxis(false);
        camera->SetNearPlane(1.0f);
        camera->SetFarPlane(5000.0f);
        camera->SetProjectionParameter(1.333333f);
    }
}

// Has to run before SetupPostProcessing, which does nothing until CameraEffectsTarget exists. The
// two sets of targets have separate guards because ReleaseTelevision deletes the screen-sized ones
// and leaves the low-resolution frames: a call after a release makes only the former again, and a
// plain repeated call just resets CompositeToggle.
void OstrelGame::CreateFrameTargets()
{
    if (!RendererReady())
        return;
    if (!CleanFrame)
    {
        CleanFrame = new LowResRenderTarget(ZHashedString("Clean Frame"), FrameWidth);
        NTSCFrame = new LowResRenderTarget(ZHashedString("NTSC Frame"), FrameWidth);
        CompositeFrames[0] = new LowResRenderTarget(ZHashedString("Composite Frame 1"), FrameWidth);
        CompositeFrames[1] = new LowResRenderTarget(ZHashedString("Composite Frame 2"), FrameWidth);
    }
    CompositeToggle = false;
    if (CameraEffectsTarget)
        return;
    CameraEffectsTarget = new ZScreenRenderTarget(ZHashedString("Camera Effects Buffer"), true);
    DownsampledTarget = new BloomTarget(ZHashedString("Downsampled Buffer"));
    ZRenderer::GetExisting()->AddPreResetCallback(&OnGlassTermsLost);
    ZRenderer::GetExisting()->AddLostDeviceCallback(&OnGlassTermsLost);
    TelevisionState::SetQuery(&ReadTelevisionState);
}

// Works once per television: it waits for the targets of CreateFrameTargets and returns if the
// quads are already there.
void OstrelGame::SetupPostProcessing()
{
    if (!CameraEffectsTarget || CameraEffectsQuad)
        return;
    AddTarget("Camera Effects Pass", &CameraEffectsTarget->target);
    AddTarget("Downsample Pass", &DownsampledTarget->target);
    // The terms pass starts out skipped. UpdateGlassTerms opens it for the one frame in which the
    // terms have to be drawn.
    if (ZRenderPass* terms = Pass(ScreenShader::kTermsPass))
    {
        terms->clearColor = true;
        terms->clearDepthStencil = false;
        terms->skipDraw = true;
    }
    // The pre-HUD pass reads the small bloom picture through a filtered
    // sampler, which is what the upsample would write: the upsample pass
    // keeps its place and its quad but draws nothing, and has no target.
    if (ZRenderPass* upsample = Pass("Upsample Pass"))
        upsample->skipDraw = true;
    CameraEffectsQuad = new ZScreenQuad();
    // The bloom's target builds the quad for the viewport it gives the pass.
    DownsampleQuad = new ZDrawable();
    // The bloom's target is given the pass and the quad to work with, so ReleaseTelevision must
    // withdraw them before it deletes the quad.
    DownsampledTarget->SetDrawing(Pass("Downsample Pass"), DownsampleQuad);
    UpsampleQuad = new ZScreenQuad();
    PutInGroup("Camera Effects Group", CameraEffectsQuad, KeepShader(new CameraEffectsShader()));
    PutInGroup("Downsample Group", DownsampleQuad, KeepShader(new PostProcessDownsampleShader()));
    PutInGroup("Upsample Group", UpsampleQuad, KeepShader(new PostProcessUpsampleShader()));
}

void OstrelGame::PlaceScreenCamera()
{
    // In front of the glass, looking along the first axis with the third
    // axis up.
    if (ZCamera* camera = GetCamera())
    {
        // The camera stands 2.35 units before the origin on the first axis. The axes that follow
        // are given as side, up and view direction, so it looks back towards the origin.
        camera->SetPosition(ZVector3(-2.35f, 0.0f, 0.0f));
        camera->SetAxes(ZVector3(0.0f, 1.0f, 0.0f), ZVector3(0.0f, 0.0f, 1.0f), ZVector3(1.0f, 0.0f, 0.0f));
        camera->SetFieldOfView(GetEffectiveFieldOfView());
        SetUpCameraProjection();
    }
}

void OstrelGame::CreateHUDClearQuad()
{
    // A quad on the 256 x 32 texel grid of the HUD strip.
    if (!RendererReady() || HUDClearQuad)
        return;
    HUDClearQuad = new ZDrawable();
    HUDClearQuad->BuildScreenQuad(FrameWidth, 32);
    PutInGroup("HUD Clear Group", HUDClearQuad, KeepShader(new HUDClearShader()));
}

// The glass and the casing are built alike: a drawable, a shader and an entity that ties them to
// "Screen Group". Both shaders are also held by typed pointers, because SetScreenFrameToggle and
// UpdateGlassTerms write to their fields; the list alone owns them.
void OstrelGame::CreateScreenAndMonitor()
{
    // The glass and the casing; the casing shows with the border setting.
    if (!RendererReady() || ScreenDrawable)
        return;
    ScreenDrawable = new ZDrawable();
    ScreenCRTShader = new ScreenShader();
    TelevisionShaders.Add(ScreenCRTShader);
    // Kept as a handle, so an entity destroyed elsewhere is found missing when the handle is
    // resolved, where a plain pointer would dangle.
    ScreenEntity = ZHandle::FromObject(static_cast<ZEntity*>(MakeMeshEntity("Screen.m3d", ScreenDrawable,
                                                                            ScreenCRTShader)));
    MonitorDrawable = new ZDrawable();
    MonitorCRTShader = new MonitorShader();
    TelevisionShaders.Add(MonitorCRTShader);
    MonitorEntity = ZHandle::FromObject(static_cast<ZEntity*>(MakeMeshEntity("Monitor2.m3d", MonitorDrawable,
                                                                             MonitorCRTShader)));
    // The casing is built whatever the setting says; the setting only decides whether it is drawn.
    MonitorDrawable->enabled = ShowBorder;
    KeepGlassTriangles();
}

// Reads the glass mesh a second time into arrays the processor can search, which
// FindShownFramePoint uses to find where a frame point lands. The arrays are emptied first, so
// when the file or a needed stream is missing they stay empty and that search reports failure with
// the CRT on.
void OstrelGame::KeepGlassTriangles()
{
    GlassPositions.Clear();
    GlassCoordinates.Clear();
    GlassIndices.Clear();
    ZM3DMesh mesh;
    if (!ZMeshLoader::ReadM3D("Screen.m3d", mesh))
        return;
    const ZM3DStream* positions = nullptr;
    const ZM3DStream* coordinates = nullptr;
    for (const ZM3DStream& stream : mesh.streams)
    {
        // The stride is checked with the type because the copy below relies on it: three floats in
        // 12 bytes for a position, two in 8 for a coordinate. The first matching stream of each
        // kind is taken.
        if (stream.type == 0 && stream.stride == 12 && !positions)
            positions = &stream;
        else if (stream.type == 5 && stream.stride == 8 && !coordinates)
            coordinates = &stream;
    }
    if (!positions || !coordinates)
        return;
    for (i32 v = 0; v < mesh.vertexCount; ++v)
    {
        f32 p[3];
        f32 t[2];
        // Copied bytewise because the stream is raw data that need not be aligned for floats.
        // Vertex 2, for example, has its position at byte 24 and its coordinate at byte 16. Both
        // arrays grow together, so one index fits both.
        std::memcpy(p, positions->data.Data() + 12 * v, sizeof(p));
        std::memcpy(t, coordinates->data.Data() + 8 * v, sizeof(t));
        GlassPositions.Add(ZVector3(p[0], p[1], p[2]));
        GlassCoordinates.Add(ZVector2(t[0], t[1]));
    }
    // Only whole triangles are kept: 8 indices would give 6.
    for (u32 i = 0; i + 2 < mesh.indices.Count(); i += 3)
        for (u32 k = 0; k < 3; ++k)
            GlassIndices.Add(mesh.indices[i + k]);
}

// Turns a point in frame pixels, on a picture 240 lines high, into window pixels counted from the
// top left. It undoes the no-CRT quad's scaling by formula, or searches the triangles of the
// curved glass. It returns false, with areaX and areaY untouched, when the glass is missing, when
// none of its triangles shows the point, or when the point lies behind the camera.
bool OstrelGame::FindShownFramePoint(f32 frameX, f32 frameY, f32& areaX, f32& areaY)
{
    const TelevisionState& state = TelevisionState::Get();
    const f32 width = static_cast<f32>(state.screenWidth);
    const f32 height = static_cast<f32>(state.screenHeight);
    // From here the point is a fraction of the frame: on a frame 256 wide, (128, 60) becomes (0.5,
    // 0.25).
    const f32 fx = frameX / static_cast<f32>(state.frameWidth > 0 ? state.frameWidth : 256);
    const f32 fy = frameY / 240.0f;
    if (!state.crtSim)
    {
        // The no-CRT quad: a window coordinate is scaled into the frame,
        // then about the frame's centre by 1 / overscan.
        const FrameFit fit =
            FitFrameToWindow(state.frameWidth, state.pixelAspectRatio, state.screenWidth, state.screenHeight);
        const f32 overscan = UsableOverscan(state.overscan);
        // The quad's mapping run backwards: overscan about the centre first, then the fit's offset
        // and scale. With an overscan of 0.9, offset 0, scale 1 and a window 1000 wide, fx 0.75
        // gives 0.25 * 0.9 + 0.5 = 0.725, so pixel 725.
        areaX = ((fx - 0.5f) * overscan + 0.5f - fit.offset[0]) / fit.scalar[0] * width;
        areaY = ((fy - 0.5f) * overscan + 0.5f - fit.offset[1]) / fit.scalar[1] * height;
        return true;
    }
    ZPlainEntity* glass = ZHandleTable::IsShutDown()
                              ? nullptr
                              : DynamicCast<ZPlainEntity>(ZHandleTable::GetInstance()->Resolve(ScreenEntity));
    if (!glass || GlassIndices.Count() < 3)
        return false;
    ZHashedString defaultPass;
    GetDefaultPassName(defaultPass);
    ZMatrix4 wvp = ZMatrix4::Identity();
    // The entity writes into wvp the matrix it would give the shader, so the point is projected
    // just as the glass is drawn. Identity is only the starting value.
    glass->SetShaderParam(ZHashedString("wvpMat"), defaultPass, &wvp);
    // Where a glass coordinate finds the frame, as the screen's effect bends
    // and scales it (see screen.fxo).
    const f32 scale = CRTPictureScale(state.frameWidth, state.pixelAspectRatio);
    const f32 inverseOverscan = 1.0f / UsableOverscan(state.overscan);
    const auto frameAt = [&](const ZVector2& uv) {
        const f32 cx = uv.x - 0.5f;
        const f32 cy = uv.y - 0.5f;
        // The bend grows with the squared distance from the centre. At a corner that is 0.5, so
        // with barrel 0.1 and overscan 1 the factor is 1.1 and the coordinate 1.0 moves to 1.05,
        // just outside the frame.
        const f32 bend = (1.0f + state.barrel * (cx * cx + cy * cy) * 2.0f) * inverseOverscan;
        // The last term keeps the vertical scale centred: with scale 0.8, the middle gives 0.5 *
        // 0.8 + 0.1 = 0.5 again.
        return ZVector2(cx * bend + 0.5f, (cy * bend + 0.5f) * scale + (1.0f - scale) * 0.5f);
    };
    // The glass's triangle that shows the point; the point's place on it
    // by the same weights, seen through the camera.
    for (u32 i = 0; i + 2 < GlassIndices.Count(); i += 3)
    {
        const u16 index[3] = {GlassIndices[i], GlassIndices[i + 1], GlassIndices[i + 2]};
        if (index[0] >= GlassCoordinates.Count() || index[1] >= GlassCoordinates.Count() ||
            index[2] >= GlassCoordinates.Count())
            continue;
        // The bend is worked out at the three corners only and taken as straight between them, so
        // the result is as fine as the mesh.
        const ZVector2 a = frameAt(GlassCoordinates[index[0]]);
        const ZVector2 b = frameAt(GlassCoordinates[index[1]]);
        const ZVector2 c = frameAt(GlassCoordinates[index[2]]);
        // Twice the triangle's signed area. The weights are divided by it, so its sign cancels and
        // either winding works; a triangle with almost no area is skipped before that division.
        const f32 area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (std::fabs(area) < 1e-12f)
            continue;
        // Each weight is the share of the area opposite its corner. With a (0, 0), b (1, 0), c (0,
        // 1) and the point (0.25, 0.5), area is 1, wb 0.25, wc 0.5 and wa the remaining 0.25.
        const f32 wb = ((fx - a.x) * (c.y - a.y) - (c.x - a.x) * (fy - a.y)) / area;
        const f32 wc = ((b.x - a.x) * (fy - a.y) - (fx - a.x) * (b.y - a.y)) / area;
        const f32 wa = 1.0f - wb - wc;
        // Slightly below zero, so that a point on an edge shared by two triangles is not lost to
        // rounding in both.
        constexpr f32 kEdge = -1e-5f;
        if (wa < kEdge || wb < kEdge || wc < kEdge)
            continue;
        // Safe to index without a further test: positions and coordinates were added in pairs, and
        // the index was checked against the coordinates.
        const ZVector3& pa = GlassPositions[index[0]];
        const ZVector3& pb = GlassPositions[index[1]];
        const ZVector3& pc = GlassPositions[index[2]];
        const f32 p[4] = {pa.x * wa + pb.x * wb + pc.x * wc, pa.y * wa + pb.y * wb + pc.y * wc,
                          pa.z * wa + pb.z * wb + pc.z * wc, 1.0f};
        f32 clip[4];
        // The point is a row vector multiplied from the left, so each clip value sums down one
        // column of the matrix.
        for (i32 column = 0; column < 4; ++column)
            clip[column] = p[0] * wvp.m[0][column] + p[1] * wvp.m[1][column] + p[2] * wvp.m[2][column] +
                           p[3] * wvp.m[3][column];
        // At or behind the camera's plane the division below would fail or mirror the point.
        if (clip[3] <= 0.0f)
            return false;
        areaX = (clip[0] / clip[3] * 0.5f + 0.5f) * width;
        // Clip space has y pointing up and the window has it pointing down, hence the subtraction:
        // a ratio of 0.5 in a window 1000 high gives (0.5 - 0.25) * 1000 = 250.
        areaY = (0.5f - clip[1] / clip[3] * 0.5f) * height;
        return true;
    }
    return false;
}

bool OstrelGame::FindShownFramePointOnCanvas(f32 frameX, f32 frameY, f32& canvasX, f32& canvasY)
{
    f32 x = 0.0f, y = 0.0f;
    if (!FindShownFramePoint(frameX, frameY, x, y))
        return false;
    // The offset is in window pixels and so is added before scaling: x 100 with offset -20 and
    // scale 0.5 gives 40.
    canvasX = (x + CanvasOffsetX) * CanvasScaleX;
    canvasY = (y + CanvasOffsetY) * CanvasScaleY;
    return true;
}

void OstrelGame::CreateNoCRTQuad()
{
    // The frame without the television.
    if (!RendererReady() || NoCRTQuad)
        return;
    NoCRTQuad = new ZScreenQuad();
    NoCRTPictureShader = new NoCRTShader();
    TelevisionShaders.Add(NoCRTPictureShader);
    PutInGroup("No CRT Group", NoCRTQuad, NoCRTPictureShader);
}

// Takes everything down in order of use: entities, drawables, shaders, then the targets once no
// pass lists them. Members are cleared as they go, so a second call finds nothing to delete and
// the create methods can run again.
void OstrelGame::ReleaseTelevision()
{
    // The entities go first because they were given the drawables and shaders deleted below. The
    // handle is cleared even when the table has shut down and can no longer be asked.
    for (ZHandle* handle : {&ScreenEntity, &MonitorEntity})
    {
        if (!ZHandleTable::IsShutDown())
            if (ZEntity* entity = DynamicCast<ZEntity>(ZHandleTable::GetInstance()->Resolve(*handle)))
                ZEntity::Destroy(entity);
        *handle = ZHandle();
    }
    GlassPositions.Clear();
    GlassCoordinates.Clear();
    GlassIndices.Clear();
    DeleteAndClear(ScreenDrawable);
    DeleteAndClear(MonitorDrawable);
    DeleteAndClear(HUDClearQuad);
    DeleteAndClear(NoCRTQuad);
    DeleteAndClear(CameraEffectsQuad);
    // Withdraws the pass and quad set in SetupPostProcessing, so the target does not keep a
    // pointer to the quad deleted next.
    if (DownsampledTarget)
        DownsampledTarget->SetDrawing(nullptr, nullptr);
    DeleteAndClear(DownsampleQuad);
    DeleteAndClear(UpsampleQuad);
    for (ZShaderBase* shader : TelevisionShaders)
        delete shader;
    TelevisionShaders.Clear();
    // These three point to shaders the loop has just deleted, so they are cleared and not deleted
    // a second time.
    ScreenCRTShader = nullptr;
    MonitorCRTShader = nullptr;
    NoCRTPictureShader = nullptr;
    // Runs from the end so that removing an entry does not move an unchecked one past the index.
    // The count is unsigned, so the test comes before the decrement takes effect.
    const auto leavePasses = [](ZRenderTarget* target) {
        for (const char* name : {"Camera Effects Pass", "Downsample Pass", ScreenShader::kTermsPass})
            if (ZRenderPass* pass = Pass(name))
                for (u32 i = pass->targets.Count(); i-- > 0;)
                    if (pass->targets[i] == target)
                        pass->targets.RemoveAt(i);
    };
    // The passes hold the address of a member inside each object, so it must leave them before the
    // object is deleted.
    for (ZScreenRenderTarget** target : {&CameraEffectsTarget, &GlassTermsTarget})
    {
        if (*target)
            leavePasses(&(*target)->target);
        DeleteAndClear(*target);
    }
    if (DownsampledTarget)
        leavePasses(&DownsampledTarget->target);
    DeleteAndClear(DownsampledTarget);
    GlassTermsKey.clear();
    GlassTermsDrawn = false;
    TelevisionState::SetQuery(nullptr);
}

// Gives both shaders the same value, so the glass and the casing do not disagree about the frame;
// a shader not yet made is passed over.
void OstrelGame::SetScreenFrameToggle(bool toggle)
{
    if (ScreenCRTShader)
        ScreenCRTShader->frameToggle = toggle;
    if (MonitorCRTShader)
        MonitorCRTShader->frameToggle = toggle;
}

ZShaderBase* OstrelGame::CreatePreHUDPassShader()
{
    // A new shader on each call, which is not added to TelevisionShaders: ReleaseTelevision will
    // not delete it.
    return new PreHUDShader(FXAA);
}

ZShaderBase* OstrelGame::CreateDepthBackdropShader()
{
    return new BackdropShader();
}

// Only drawables whose shader is a BackdropShader are replaced by the clear; others in the group
// go on being drawn. Calling it again is harmless, since a disabled backdrop still supplies its
// colour. With several backdrops the last one's colour remains.
void OstrelGame::ClearToTheBackdrop()
{
    ZRenderer* renderer = ZRenderer::GetExisting();
    if (!renderer)
        return;
    ZHashedString passName, groupName;
    GetDefaultPassName(passName);
    GetDefaultBackdropGroupName(groupName);
    ZRenderPass* pass = renderer->FindPass(passName);
    ZRenderGroup* group = renderer->FindGroup(groupName);
    if (!pass || !group)
        return;
    // The backdrop is one opaque colour at the far plane, behind whatever
    // the pass draws: clearing the target to it gives the same picture
    // without a full-screen quad that the glass and casing mostly hide.
    for (ZDrawable* drawable : group->drawables)
        if (const BackdropShader* backdrop = dynamic_cast<const BackdropShader*>(drawable->GetShader()))
        {
            const f32* colour = backdrop->backdropColor;
            pass->clearColor = true;
            pass->clearColorValue = ZColor(colour[0], colour[1], colour[2], colour[3]).ToBytes().ToArgb();
            drawable->enabled = false;
        }
}

// Decides whether the glass draws itself in full or reads terms kept in a target. With a key that
// stays the same from the first call on, call 1 sees a change and draws in full, call 2 opens the
// terms pass, and from call 3 the pass is skipped while the glass reads the stored result. A
// changed key starts this over.
void OstrelGame::UpdateGlassTerms()
{
    ZRenderPass* pass = Pass(ScreenShader::kTermsPass);
    if (!pass)
        return;
    // Skipped unless the one branch below opens it again, which is what limits the drawing to a
    // single frame.
    pass->skipDraw = true;
    ZRenderGroup* screen = Group("Screen Group");
    ZPlainEntity* glass = ZHandleTable::IsShutDown()
                              ? nullptr
                              : DynamicCast<ZPlainEntity>(ZHandleTable::GetInstance()->Resolve(ScreenEntity));
    if (!CameraEffectsTarget || !ScreenCRTShader || !ScreenCRTShader->fromTermsTechnique || !ScreenDrawable ||
        !ScreenDrawable->enabled || !glass || !screen || !screen->enabled)
    {
        // Not shown, or an effect without terms: drawn again once shown.
        GlassTermsKey.clear();
        GlassTermsDrawn = false;
        if (ScreenCRTShader)
            ScreenCRTShader->readTerms = false;
        return;
    }
    std::vector<f32> key;
    ScreenCRTShader->AppendTermsKey(key);
    ZHashedString defaultPass;
    GetDefaultPassName(defaultPass);
    // The first matrix brings in the camera and projection, the second the glass's own place, so
    // movement of either changes the key.
    for (const char* name : {"wvpMat", "worldMat"})
    {
        ZMatrix4 matrix = ZMatrix4::Identity();
        glass->SetShaderParam(ZHashedString(name), defaultPass, &matrix);
        for (i32 row = 0; row < 4; ++row)
            key.insert(key.end(), matrix.m[row], matrix.m[row] + 4);
    }
    // The size the terms' target has, or takes when it is made.
    const ZRenderSettings settings = ZRenderSettings::Get();
    key.push_back(static_cast<f32>(settings.screenWidth));
    key.push_back(static_cast<f32>(settings.screenHeight));
    // An exact comparison, so even the smallest movement counts as a change.
    if (key != GlassTermsKey)
    {
        // Changed since the last frame, and maybe moving on (the camera's
        // shake under menus): the glass draws all of itself.
        GlassTermsDrawn = false;
    }
    else if (!GlassTermsDrawn)
    {
        // Held still for a frame: the terms are drawn once, into a target
        // made the first time they are drawn (a run that only shows menus,
        // where the camera shakes, never makes it).
        if (!GlassTermsTarget)
        {
            GlassTermsTarget = new ZScreenRenderTarget(ZHashedString(ScreenShader::kTermsTargetName), false);
            AddTarget(ScreenShader::kTermsPass, &GlassTermsTarget->target);
        }
        // Without a texture the flag stays false, and the next call with the same key tries again.
        if (GlassTermsTarget->target.texture)
        {
            pass->skipDraw = false;
            GlassTermsDrawn = true;
        }
    }
    // Already true in the frame that draws the terms, so the terms pass has to run before the
    // glass is drawn.
    ScreenCRTShader->readTerms = GlassTermsDrawn;
    GlassTermsKey = std::move(key);
}

void OstrelGame::OnGlassTermsLost()
{
    // A reset makes every target anew, empty.
    if (OstrelGame* game = GetExisting())
    {
        // Clearing the key as well makes the next update count as a change, so the glass draws in
        // full for a frame before the terms are drawn anew.
        game->GlassTermsKey.clear();
        game->GlassTermsDrawn = false;
    }
}
