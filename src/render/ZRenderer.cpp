/*
 * Runs the process-wide renderer on top of ZGraphicsDevice. init creates the device and the
 * surfaces that depend on it, after which a frame goes through BeginScene, render, EndScene and
 * present. A present that finds the device lost sets bDeviceLost; reset then drops what depends on
 * the device, resets it and builds those things again, while release goes back to the state before
 * init. Geometry and target calls record what is bound, and those records must match the device,
 * so code that frees or rebuilds device objects also clears them.
 */
#include "render/ZRenderer.h"

#include "core/ZLog.h"
#include "core/ZTempString.h"
#include "platform/ZDisplayModes.h"
#include "platform/ZGraphicsDevice.h"
#include "platform/ZPlatform.h"
#include "render/ZHmd.h"
#include "render/ZRenderTarget.h"
#include "render/ZTextureMgr.h"
#include "render/ZVertexData.h"

namespace
{
ZRenderer* gRenderer = nullptr;
// The hooks and the pass renderer live outside the object, so they can be set before the renderer
// exists and are still set after DestroyInstance. A null one is skipped when its turn comes.
ZRendererCallback gEffectsLost = nullptr;
ZRendererCallback gEffectsReset = nullptr;
ZRenderer::PassRenderer gPassRenderer = nullptr;

void Log(const char* text)
{
    ZLog::LogLine(text);
}

// The constant names list channels from the highest bits down, while the device formats list them
// in byte order, so A8R8G8B8 becomes BGRA8. An unlisted code gives None.
ZGfxFormat TargetFormat(i32 code)
{
    switch (code)
    {
    case ZRenderTarget::kFormatX8R8G8B8: return ZGfxFormat::BGRX8;
    case ZRenderTarget::kFormatA8R8G8B8: return ZGfxFormat::BGRA8;
    case ZRenderTarget::kFormatA16B16G16R16F: return ZGfxFormat::RGBA16F;
    case ZRenderTarget::kFormatA32B32G32R32F: return ZGfxFormat::RGBA32F;
    case ZRenderTarget::kFormatR16F: return ZGfxFormat::R16F;
    default: return ZGfxFormat::None;
    }
}
}  // namespace

// Makes only the object on first use. The device comes later, from init, so GetDevice can still
// answer null for an instance returned here.
ZRenderer* ZRenderer::GetInstance()
{
    if (!gRenderer)
        gRenderer = new ZRenderer();
    return gRenderer;
}

ZRenderer* ZRenderer::GetExisting()
{
    return gRenderer;
}

void ZRenderer::DestroyInstance()
{
    ZRenderer* doomed = gRenderer;
    if (!doomed)
        return;
    // release runs while gRenderer is still set, so code reached from it can still find the
    // renderer through GetExisting. The pointer is cleared before the delete.
    doomed->release();
    gRenderer = nullptr;
    delete doomed;
}

ZRenderer::~ZRenderer() = default;

void ZRenderer::SetEffectDeviceHooks(ZRendererCallback onLostDevice, ZRendererCallback onResetDevice)
{
    gEffectsLost = onLostDevice;
    gEffectsReset = onResetDevice;
}

void ZRenderer::SetPassRenderer(PassRenderer passRenderer)
{
    gPassRenderer = passRenderer;
}

// Gives null both when there is no device object and when one exists but was not created, so
// callers need a single test. It never makes a device itself.
ZGraphicsDevice* ZRenderer::GetDevice() const
{
    ZGraphicsDevice* device = ZGraphicsDevice::GetExisting();
    return device && device->IsCreated() ? device : nullptr;
}

void ZRenderer::OnEffectsLost()
{
    if (gEffectsLost)
        gEffectsLost();
}

void ZRenderer::OnEffectsReset()
{
    if (gEffectsReset)
        gEffectsReset();
}

void ZRenderer::RunCallbacks(const ZArray<ZRendererCallback>& callbacks)
{
    // A callback may add to the list; the ones present at the start run.
    ZArray<ZRendererCallback> copy(callbacks);
    for (ZRendererCallback cb : copy)
        if (cb)
            cb();
}

void ZRenderer::ShowInitError(const char* error)
{
    ZPlatform::ShowMessageBox("OpenGL Error",
                              ZTempString::Format("The OpenGL 3.3 device could not be created (%s). Nothing can be "
                                                  "shown without it: the game ends.",
                                                  error && error[0] ? error : "no reason given"),
                              ZMessageBoxIcon::Error);
}

void ZRenderer::setParams(bool* fullscreen)
{
    Log("setParams");
    // Exclusive full screen needs a display mode of the back-buffer size at
    // the desktop's colour depth.
    ZDisplayMode mode;
    // Drops the request to windowed mode when no matching mode exists. The size test comes first,
    // so zero or negative sizes never reach the casts to u32. The sizes are read from the members,
    // so callers must store the new ones before calling.
    if (fullscreen && *fullscreen &&
        (backBufferWidth <= 0 || backBufferHeight <= 0 ||
         !ZDisplayModes::FindMode(mode, static_cast<u32>(backBufferWidth), static_cast<u32>(backBufferHeight),
                                  ZDisplayModes::GetDesktopBitsPerPixel())))
        *fullscreen = false;
}

void ZRenderer::setDefaultState()
{
    if (ZGraphicsDevice* device = GetDevice())
        device->SetDefaultState();
}

void ZRenderer::CreateDefaultDepthStencil(i32 width, i32 height)
{
    ZGraphicsDevice* device = GetDevice();
    // An existing surface is kept whatever its size, so a caller that wants a new one must first
    // drop the old one through ReleaseBackBufferAndDepthStencil.
    if (!device || defaultDepthStencil)
        return;
    // The back buffer's size; a larger target that shares it makes it grow
    // (FitDefaultDepthStencil).
    defaultDepthStencil = device->CreateDepthStencil(static_cast<u32>(width), static_cast<u32>(height));
    device->SetDepthStencil(defaultDepthStencil);
}

void ZRenderer::FitDefaultDepthStencil(i32 width, i32 height)
{
    ZGraphicsDevice* device = GetDevice();
    if (!device || !defaultDepthStencil || width <= 0 || height <= 0)
        return;
    u32 w = 0, h = 0;
    ZGraphicsDevice::GetDepthStencilSize(defaultDepthStencil, w, h);
    // Nothing is made when the surface already covers both sides, so repeated binds of the same
    // target cost only this comparison.
    if (static_cast<u32>(width) <= w && static_cast<u32>(height) <= h)
        return;
    // Takes the larger value for each side, so the surface never shrinks and still covers the back
    // buffer: 1280x720 shared with a 1024x1024 target becomes 1280x1024. If creation fails, the
    // old surface stays in use.
    ZGfxDepthStencil* grown = device->CreateDepthStencil(w > static_cast<u32>(width) ? w : static_cast<u32>(width),
                                                         h > static_cast<u32>(height) ? h : static_cast<u32>(height));
    if (!grown)
        return;
    // The new surface is bound before the old one is released, so the device is not left pointing
    // at a released surface. When a target's own surface is bound, that binding is left alone.
    const bool bound = device->GetDepthStencil() == defaultDepthStencil;
    if (bound)
        device->SetDepthStencil(grown);
    device->ReleaseDepthStencil(defaultDepthStencil);
    defaultDepthStencil = grown;
}

void ZRenderer::init(void* window, i32* width, i32* height, bool* vsync, bool* fullscreen,
                     ZArray<ZHashedString>& missingCaps)
{
    (void)missingCaps;  // an OpenGL 3.3 core device has every capability tested for
    // A second init starts from nothing. This also deletes the passes and groups, so they have to
    // be set up again afterwards.
    if (initialised)
        release();
    const i32 w = width ? *width : 0;
    const i32 h = height ? *height : 0;
    // Stored before setParams, which checks these members against the display modes.
    backBufferWidth = w;
    backBufferHeight = h;
    setParams(fullscreen);

    Log("CreateDevice");
    ZGraphicsDevice* device = ZGraphicsDevice::GetInstance();
    ZString error;
    const bool created = device->Create(window, w, h, vsync && *vsync, &error);
    Log("Immediately after CreateDevice");
    if (!created)
    {
        Log("CreateDevice failed: no OpenGL 3.3 device");
        ShowInitError(error.GetText());
        // Destroying the device makes GetDevice answer null, so later draw and bind calls return
        // early. initialised stays false, which makes present do nothing.
        ZGraphicsDevice::DestroyInstance();
        return;
    }
    Log("CreateDevice made the OpenGL 3.3 device");
    if (!window)
        Log("No game window: drawing into a hidden window.");
    // The device is created first and switched to full screen by a reset. The back buffer is
    // fetched only after this, because a reset makes a new one.
    if (fullscreen && *fullscreen)
        device->Reset(w, h, vsync && *vsync, true);

    Log("setDefaultState");
    setDefaultState();
    backBuffer = device->GetBackBuffer();
    CreateDefaultDepthStencil(w, h);
    // present waits for a fence before it issues the next, so one must already be pending when the
    // first frame is presented.
    device->IssueFrameFence();
    frameFenceIssued = true;

    Log("init succeeded");
    currentTargetWidth = w;
    currentTargetHeight = h;
    currentRenderTarget = nullptr;
    device->SetViewport({0, 0, w, h});
    initialised = true;
}

void ZRenderer::ReleaseBackBufferAndDepthStencil()
{
    ZGraphicsDevice* device = GetDevice();
    if (backBuffer)
    {
        if (device)
            device->SetColorTarget(0, nullptr);
        // With the back buffer gone, the current target is recorded as the back buffer again, so
        // the reported size does not stay that of some other target.
        currentRenderTarget = nullptr;
        currentTargetWidth = backBufferWidth;
        currentTargetHeight = backBufferHeight;
        // The device owns the back buffer; a reset makes a new one.
        backBuffer = nullptr;
        Log(ZTempString::Format("pBackBuffer's mCount: %d", 0));
    }
    if (defaultDepthStencil)
    {
        if (device)
        {
            device->SetDepthStencil(defaultDepthStencil);
            device->ReleaseDepthStencil(defaultDepthStencil);
        }
        defaultDepthStencil = nullptr;
        Log(ZTempString::Format("pDefaultStencilBuffer's mCount: %d", 0));
    }
}

// Null sizes keep the present back-buffer size; a null vsync or fullscreen pointer counts as off.
// The outcome is left in bDeviceLost: on success the device objects are rebuilt and the post-reset
// callbacks run, on failure the rebuilding is skipped and the lost-device callbacks run.
void ZRenderer::reset(void* window, i32* width, i32* height, bool* vsync, bool* fullscreen)
{
    (void)window;  // the device keeps the window it was created on
    const i32 w = width ? *width : backBufferWidth;
    const i32 h = height ? *height : backBufferHeight;
    const bool v = vsync && *vsync;
    Log(ZTempString::Format("************************** ZRenderer::reset (w:%d h:%d v:%d f:%d ) "
                            "**************************",
                            w, h, v ? 1 : 0, (fullscreen && *fullscreen) ? 1 : 0));
    // A device already marked lost skips the pre-reset callbacks, so they run for a reset from a
    // working state and not for a retry after a loss.
    if (!bDeviceLost)
        RunCallbacks(preResetCallbacks);
    bDeviceLost = false;

    // What a reset invalidates, in order.
    OnEffectsLost();
    ReleaseDynamicResources();
    ReleaseBackBufferAndDepthStencil();
    frameFenceIssued = false;
    // The loop counts on Free(true) leaving the target in renderTargets: the index would otherwise
    // skip entries, and the rebuilding below walks the same list.
    for (u32 i = 0; i < renderTargets.Count(); ++i)
        renderTargets[i]->Free(true);
    Log("#### Checkpoint 1");

    // Stored before the outcome is known, since setParams reads them. After a failure, a retry
    // with null sizes therefore asks for this size again.
    backBufferWidth = w;
    backBufferHeight = h;
    setParams(fullscreen);

    ZGraphicsDevice* device = GetDevice();
    Log("ZRenderer::reset: About to call TestCooperativeLevel()...");
    // A missing device counts as Lost, so the Ok and NotReset cases have a device to call. The
    // rebuilding further down relies on this too, as it runs only after one of those cases
    // succeeded.
    const ZGfxDeviceState level = device ? device->TestCooperativeLevel() : ZGfxDeviceState::Lost;
    bool resetCalled = false;
    ZGfxDeviceState result = ZGfxDeviceState::Lost;
    // bDeviceLost was cleared above, so a failed retry runs the lost-device callbacks again. Those
    // callbacks must therefore bear being called several times for one loss.
    auto loseDevice = [this]() {
        Log("ZRenderer::reset: Returning false.");
        if (!bDeviceLost)
            RunCallbacks(lostDeviceCallbacks);
        bDeviceLost = true;
    };
    switch (level)
    {
    case ZGfxDeviceState::Ok:
        Log("ZRenderer::reset: TestCooperativeLevel answered Ok.");
        Log("ZRenderer::reset: About to call ZShaderMgr::GetInstance()->OnLostDevice()...");
        OnEffectsLost();
        Log("ZRenderer::reset: About to call TestCooperativeLevel()...");
        device->TestCooperativeLevel();
        Log("ZRenderer::reset: About to call Reset()...");
        result = device->Reset(w, h, v, fullscreen && *fullscreen);
        resetCalled = true;
        break;
    case ZGfxDeviceState::NotReset:
    {
        Log("ZRenderer::reset: TestCooperativeLevel answered NotReset.");
        Log("ZRenderer::reset: Attempting to reset.");
        Log(ZGraphicsDevice::HasKeyboardFocus(window) ? "ZRenderer::reset: Window has focus."
                                                      : "ZRenderer::reset: Window does not have focus.");
        OnEffectsLost();
        result = device->Reset(w, h, v, fullscreen && *fullscreen);
        resetCalled = true;
        break;
    }
    case ZGfxDeviceState::Lost:
        OnEffectsLost();
        Log("ZRenderer::reset: TestCooperativeLevel answered Lost.");
        loseDevice();
        break;
    }
    // In the Lost case no reset was tried and loseDevice has already run; this test keeps it from
    // being reported through here as well.
    if (resetCalled)
    {
        if (result == ZGfxDeviceState::Ok)
        {
            Log("ZRenderer::reset: Reset apparently succeeded.");
            // The effects rebuild their device objects after every
            // successful reset, whichever way the reset was reached.
            Log("ZRenderer::reset: About to call ZShaderMgr::GetInstance()->OnResetDevice()...");
            OnEffectsReset();
        }
        else
        {
            Log("ZRenderer::reset: Reset did not give a usable device.");
            loseDevice();
        }
    }

    Log("#### Checkpoint 2");
    if (!bDeviceLost)
    {
        Log("ZRenderer::reset: Reset was successful");
        setDefaultState();
        Log("Reiniting targets");
        // Passing true for alreadyListed keeps initRenderTarget from appending to the list being
        // walked. Named targets are handed to the texture manager again because their texture is a
        // new object.
        for (u32 i = 0; i < renderTargets.Count(); ++i)
        {
            ZRenderTarget* t = renderTargets[i];
            initRenderTarget(t, &t->texture, &t->depthStencil, true);
            if (!t->name.IsNull())
                ZTextureMgr::GetInstance()->AddRenderTargetTexture(t, t->texture, t->name);
        }
        backBuffer = device->GetBackBuffer();
        // The default surface was dropped above, so this makes one of the new back-buffer size. If
        // a larger target shares it, SetRenderTarget makes it grow again.
        CreateDefaultDepthStencil(w, h);
        if (!frameFenceIssued)
        {
            device->IssueFrameFence();
            frameFenceIssued = true;
        }
        device->SetColorTarget(0, nullptr);
        device->SetViewport({0, 0, w, h});
        TryRenewDynamicResourcesAndFullscreen();
    }
    else
        Log("ZRenderer::reset: Reset was unsuccessful");

    // Forgetting the bindings makes the next SetVertexData and SetIndexBuffer reach the device.
    // Otherwise an object bound before the reset would be taken as still bound and skipped.
    boundVertexData = nullptr;
    boundIndexBuffer = nullptr;
    boundVertexCount = 0;
    boundIndexCount = 0;
    if (!bDeviceLost)
        RunCallbacks(postResetCallbacks);
    Log("#### END ZRenderer::reset()");
    backBufferWidth = w;
    backBufferHeight = h;
    currentTargetWidth = w;
    currentTargetHeight = h;
    currentRenderTarget = nullptr;
}

void ZRenderer::TryRenewDynamicResourcesAndFullscreen()
{
    Log("BEGIN ZRenderer::TryRenewDynamicResourcesAndFullscreen");
    if (!bDeviceLost)
    {
        Log("!bDeviceLost, calling RenewDynamicResources");
        RenewDynamicResources();
        Log("Finished calling RenewDynamicResources");
    }
    Log("END ZRenderer::TryRenewDynamicResourcesAndFullscreen");
}

void ZRenderer::RemoveDynamicResource(ZDynamicResource* resource)
{
    // AddDynamicResource adds a pointer once, so the search stops at the first match. A resource
    // that is not listed is ignored.
    for (u32 i = 0; i < dynamicResources.Count(); ++i)
        if (dynamicResources[i] == resource)
        {
            dynamicResources.RemoveAt(i);
            return;
        }
}

void ZRenderer::ReleaseDynamicResources()
{
    // Walking a copy lets a resource leave or join the list during its own call. The copy holds
    // plain pointers, so a resource must not delete another listed one while being released.
    ZArray<ZDynamicResource*> copy(dynamicResources);
    for (ZDynamicResource* r : copy)
        r->ReleaseDynamicResources();
}

void ZRenderer::RenewDynamicResources()
{
    // Renewing adds each object to the list again (once).
    ZArray<ZDynamicResource*> copy(dynamicResources);
    for (ZDynamicResource* r : copy)
        r->RenewDynamicResources();
}

void ZRenderer::BeginScene()
{
    // One scene is allowed per present: after EndScene a further BeginScene is ignored until
    // present sets presented again. Only the flags change; the device is not called.
    if (inScene || !presented)
        return;
    presented = false;
    inScene = true;
}

void ZRenderer::EndScene()
{
    if (!inScene)
        return;
    inScene = false;
}

void ZRenderer::Clear(bool clearTarget, bool clearDepthStencil, u32 color, f32 z)
{
    ZGraphicsDevice* device = GetDevice();
    if (!device)
        return;
    ZHmd* hmd = ZHmd::GetExisting();
    if (hmd && hmd->IsActive())
    {
        // Limits the clear to the half of the eye being drawn, so clearing for the second eye
        // leaves the first eye's picture alone. With both fractions at 0.5 the rectangle starts at
        // x 640 and is 640 wide. render sets the fractions before it calls the pass renderer.
        ZGfxRect eye;
        eye.x = static_cast<i32>(1280.0f * hmd->viewportXFraction);
        eye.width = static_cast<i32>(1280.0f * hmd->viewportWidthFraction);
        eye.y = 0;
        eye.height = 800;
        device->Clear(clearTarget, clearDepthStencil, color, z, 0, &eye);
        return;
    }
    device->Clear(clearTarget, clearDepthStencil, color, z, 0);
}

void ZRenderer::render(ZHashedString passList)
{
    ZHmd* hmd = ZHmd::GetExisting();
    if (hmd && hmd->IsActive())
    {
        // Each eye's values must be in place before its pass run, since Clear and the passes work
        // from this shared state. The two runs use opposite centre offsets and neighbouring
        // halves, and lastView is true only in the second, so work meant for once per frame can
        // wait for it.
        const f32 h = hmd->centreOffset;
        hmd->eye = 1;
        hmd->viewportXFraction = 0.0f;
        hmd->viewportWidthFraction = 0.5f;
        hmd->projectionCentreOffset = h;
        hmd->verticalScale = 1.25f;
        hmd->fieldOfViewScale = 1.9296875f;
        lastView = false;
        if (gPassRenderer)
            gPassRenderer(this, passList);
        hmd->eye = 2;
        hmd->viewportXFraction = 0.5f;
        hmd->viewportWidthFraction = 0.5f;
        hmd->projectionCentreOffset = -h;
        hmd->verticalScale = 1.25f;
        hmd->fieldOfViewScale = 1.9296875f;
        lastView = true;
        if (gPassRenderer)
            gPassRenderer(this, passList);
    }
    else
    {
        lastView = true;
        if (gPassRenderer)
            gPassRenderer(this, passList);
    }
    // Cleared after all views, so a dump request holds for both eyes of one frame and then ends.
    dumpRenderTargets = false;
}

void ZRenderer::present()
{
    ZGraphicsDevice* device = GetDevice();
    // A frame whose scene is still open is not shown, and presented stays false, so EndScene has
    // to come first.
    if (inScene || !initialised || !device)
        return;
    // Set before the loss is known, so BeginScene is not blocked in the frame after a loss.
    presented = true;
    device->Present();
    // Wait until the last frame has been finished, so the CPU never runs
    // more than one frame ahead.
    if (!device->WaitFrameFence())
    {
        OnEffectsLost();
        Log("ZRenderer::present: the device is lost.");
        // The flag keeps the callbacks to one run while presents go on failing. The effects hook
        // above runs at every failed present.
        if (!bDeviceLost)
            RunCallbacks(lostDeviceCallbacks);
        bDeviceLost = true;
        return;
    }
    // Issued after the wait, so it marks the frame just presented, and the next present waits for
    // that one.
    device->IssueFrameFence();
}

void ZRenderer::release()
{
    DeletePassesAndGroups();
    // Needs the device to unbind and release the surface, so it comes before the device is
    // destroyed. The callback lists, the render-target list and the dynamic resources are not
    // emptied by this method.
    ReleaseBackBufferAndDepthStencil();
    frameFenceIssued = false;
    // Targets keep their description; their device objects go with the
    // device.
    for (ZRenderTarget* t : renderTargets)
    {
        t->texture = nullptr;
        t->depthStencil = nullptr;
    }
    boundVertexData = nullptr;
    boundIndexBuffer = nullptr;
    boundVertexCount = 0;
    boundIndexCount = 0;
    if (ZGraphicsDevice::GetExisting())
    {
        ZGraphicsDevice::DestroyInstance();
        Log(ZTempString::Format("mDevice's mCount: %d", 0));
        Log(ZTempString::Format("mInterface's mCount: %d", 0));
    }
    initialised = false;
    inScene = false;
    // Set to true so that the first BeginScene after a new init is accepted.
    presented = true;
    bDeviceLost = false;
}

// --- geometry ------------------------------------------------------------------

ZGfxVertexLayout* ZRenderer::CreateVertexDeclaration(const ZStreamDesc* streams, i32 count)
{
    ZGraphicsDevice* device = GetDevice();
    // Sixteen is the size of the element array below and also the number of streams SetVertexData
    // sets.
    if (!device || !streams || count <= 0 || count > 16)
        return nullptr;
    ZGfxVertexElement elements[16];
    // Counts accepted elements and can fall behind i. With hints 0, 99 and 5, elements 0 and 1
    // describe streams 0 and 2: the stream number stays the index in the input, which is how
    // SetVertexData binds the buffers.
    u32 n = 0;
    for (i32 i = 0; i < count; ++i)
    {
        const i32 hint = streams[i].usageHint;
        ZGfxVertexElement& e = elements[n];
        e.stream = static_cast<u32>(i);
        e.offset = 0;
        // The usage hint doubles as the attribute location, so a shader input must use the same
        // number as the hint of its stream.
        e.location = static_cast<u32>(hint);
        if (hint >= 0 && hint <= 3)
            e.type = ZGfxAttribType::Float3;
        else if (hint == 4)
            e.type = ZGfxAttribType::ColorBGRA;
        else if (hint >= 5 && hint <= 12)
        {
            // Texture coordinates: stride / 4 floats, kept within one to four.
            i32 floats = streams[i].stride / 4;
            // A stride of 8 gives 2 floats and so Float2, 20 gives 5 and is cut to Float4, and 2
            // gives 0 and is raised to Float1. The sum on the next line needs Float1 to Float4 to
            // be consecutive enumerators.
            floats = floats < 1 ? 1 : (floats > 4 ? 4 : floats);
            e.type = static_cast<ZGfxAttribType>(static_cast<i32>(ZGfxAttribType::Float1) + floats - 1);
        }
        else if (hint == 13)
            e.type = ZGfxAttribType::UByte4;
        else if (hint == 14)
            e.type = ZGfxAttribType::UByte4N;
        else
        {
            ZPlatform::ShowMessageBox("Dev Error", "Dev Error: Bad stream usage hint.", ZMessageBoxIcon::Error);
            // Skips the increment of n, so the next good stream overwrites this slot.
            continue;
        }
        ++n;
    }
    return device->CreateVertexLayout(elements, n);
}

void ZRenderer::SetVertexData(ZVertexData* vertexData)
{
    ZGraphicsDevice* device = GetDevice();
    // A null or empty object leaves the former binding and its count in place, so a draw that
    // follows still uses the earlier geometry.
    if (!device || !vertexData || vertexData->GetVertexCount() <= 0 || vertexData == boundVertexData)
        return;
    device->SetVertexLayout(vertexData->GetDeclaration());
    // All sixteen slots are written, so streams of an earlier object that had more of them do not
    // stay bound.
    for (i32 i = 0; i < 16; ++i)
    {
        if (i < vertexData->GetStreamCount())
            device->SetStreamSource(static_cast<u32>(i), vertexData->GetStream(i), 0,
                                    static_cast<u32>(vertexData->GetStride(i)));
        else
            device->SetStreamSource(static_cast<u32>(i), nullptr, 0, 0);
    }
    boundVertexData = vertexData;
    boundVertexCount = static_cast<u32>(vertexData->GetVertexCount());
}

void ZRenderer::SetIndexBuffer(ZIndexBuffer* indexBuffer)
{
    ZGraphicsDevice* device = GetDevice();
    if (!device || !indexBuffer || indexBuffer->GetIndexCount() <= 0 || indexBuffer == boundIndexBuffer)
        return;
    device->SetIndexBuffer(indexBuffer->GetBuffer());
    boundIndexBuffer = indexBuffer;
    // The draw calls take their size from this count alone, so it must change together with the
    // bound buffer.
    boundIndexCount = static_cast<u32>(indexBuffer->GetIndexCount());
}

void ZRenderer::DrawLines()
{
    ZGraphicsDevice* device = GetDevice();
    if (device && boundIndexCount > 0)
        device->DrawIndexed(ZGfxPrimitive::LineList, 0, 0, boundIndexCount / 2);
}

void ZRenderer::DrawIndexedTriangles()
{
    ZGraphicsDevice* device = GetDevice();
    if (device && boundIndexCount > 0)
        device->DrawIndexed(ZGfxPrimitive::TriangleList, 0, 0, boundIndexCount / 3);
}

void ZRenderer::DrawIndexedTriangles(u32 triangleCount)
{
    ZGraphicsDevice* device = GetDevice();
    const u32 available = boundIndexCount / 3;
    // With 36 indices bound there are 12 triangles, so a request for 20 draws 12. With nothing
    // bound the result is 0 and no draw is made.
    if (triangleCount > available)
        triangleCount = available;
    if (device && triangleCount > 0)
        device->DrawIndexed(ZGfxPrimitive::TriangleList, 0, 0, triangleCount);
}

i32 ZRenderer::GetMaxTextureSize() const
{
    ZGraphicsDevice* device = GetDevice();
    return device ? static_cast<i32>(device->GetMaxTextureSize()) : 0;
}

void ZRenderer::ForgetVertexData(ZVertexData* vertexData)
{
    // Must be called before the object goes away. SetVertexData compares addresses, so a new
    // object placed at the old address would otherwise pass for the bound one and never reach the
    // device. An object that is not bound needs nothing.
    if (boundVertexData != vertexData)
        return;
    boundVertexData = nullptr;
    boundVertexCount = 0;
    if (ZGraphicsDevice* device = GetDevice())
    {
        device->SetVertexLayout(nullptr);
        for (u32 i = 0; i < 16; ++i)
            device->SetStreamSource(i, nullptr, 0, 0);
    }
}

void ZRenderer::ForgetIndexBuffer(ZIndexBuffer* indexBuffer)
{
    // The same address rule holds as for vertex data. With the count at zero, the indexed draws do
    // nothing until another buffer is bound.
    if (boundIndexBuffer != indexBuffer)
        return;
    boundIndexBuffer = nullptr;
    boundIndexCount = 0;
    if (ZGraphicsDevice* device = GetDevice())
        device->SetIndexBuffer(nullptr);
}

bool ZRenderer::ReadRenderTarget(ZGfxTexture* surface, void* buffer, u32 size, ZHashedString cacheName)
{
    (void)cacheName;
    ZGraphicsDevice* device = GetDevice();
    return device && device->ReadPixels(surface, buffer, size);
}

// --- render targets --------------------------------------------------------------

void ZRenderer::initRenderTarget(ZRenderTarget* target, ZGfxTexture** texture, ZGfxDepthStencil** depthStencil,
                                 bool alreadyListed)
{
    Log("ZRenderer::initRenderTarget");
    if (!target)
        return;
    ZGraphicsDevice* device = GetDevice();
    // Without a device or with an empty size nothing is made, but the target is still listed
    // below, so a later successful reset can build it.
    if (device && target->width > 0 && target->height > 0)
    {
        ZGfxTextureDesc desc;
        desc.format = TargetFormat(target->format);
        desc.width = static_cast<u32>(target->width);
        desc.height = static_cast<u32>(target->height);
        desc.renderTarget = true;
        desc.autoMipmaps = target->autoMipmaps;
        ZGfxTexture* made = device->CreateTexture(desc);
        // Overwrites the pointer without releasing what it held, so the caller must have freed the
        // old texture first. It becomes whatever CreateTexture returned, failure included.
        if (texture)
            *texture = made;
        // A target without its own surface shares the default one, which SetRenderTarget enlarges
        // when needed.
        if (target->ownDepthStencil && depthStencil)
            *depthStencil = device->CreateDepthStencil(desc.width, desc.height);
    }
    if (!alreadyListed)
        renderTargets.Add(target);
}

void ZRenderer::freeRenderTarget(ZRenderTarget* target, ZGfxTexture** texture, ZGfxDepthStencil** depthStencil,
                                 bool keepListed)
{
    ZGraphicsDevice* device = GetDevice();
    if (texture && *texture)
    {
        if (device)
            device->ReleaseTexture(*texture);
        Log(ZTempString::Format("Attempting to free render target texture, mCount == %d", 0));
        *texture = nullptr;
    }
    if (depthStencil && *depthStencil)
    {
        if (device)
        {
            // A surface still bound is replaced by the default one before its release, so the
            // device does not keep using it.
            if (device->GetDepthStencil() == *depthStencil)
                device->SetDepthStencil(defaultDepthStencil);
            device->ReleaseDepthStencil(*depthStencil);
        }
        Log(ZTempString::Format("Attempting to free render target depth stencil surface, mCount == %d", 0));
        *depthStencil = nullptr;
    }
    if (currentRenderTarget == target)
    {
        currentRenderTarget = nullptr;
        currentTargetWidth = backBufferWidth;
        currentTargetHeight = backBufferHeight;
    }
    // A target being rebuilt stays listed so that reset finds it again; one that goes away must
    // leave, or the next reset would use a dead pointer.
    if (!keepListed)
        for (u32 i = 0; i < renderTargets.Count(); ++i)
            if (renderTargets[i] == target)
            {
                renderTargets.RemoveAt(i);
                break;
            }
}

void ZRenderer::SetRenderTarget(u32 index, ZRenderTarget* target)
{
    ZGraphicsDevice* device = GetDevice();
    if (!device)
        return;
    device->SetColorTarget(index, target ? target->texture : nullptr);
    // Done before the depth surface is chosen, because growing replaces defaultDepthStencil and a
    // pointer read earlier would be stale.
    if (target && !target->depthStencil)
        FitDefaultDepthStencil(target->width, target->height);
    ZGfxDepthStencil* depth = target && target->depthStencil ? target->depthStencil : defaultDepthStencil;
    if (device->GetDepthStencil() != depth)
        device->SetDepthStencil(depth);
    // Only index 0 decides the recorded target, its size and the viewport. The depth surface above
    // is chosen on every call, so with several targets bound it follows the last call.
    if (index == 0)
    {
        currentRenderTarget = target;
        currentTargetWidth = target ? target->width : backBufferWidth;
        currentTargetHeight = target ? target->height : backBufferHeight;
        // Binding target 0 sets the viewport to the whole target.
        device->SetViewport({0, 0, currentTargetWidth, currentTargetHeight});
    }
    if (target)
        target->bound = true;
}

void ZRenderer::DebugSimulateDeviceLoss()
{
    if (ZGraphicsDevice* device = GetDevice())
        device->SimulateDeviceLoss(true);
}

void ZRenderer::EndSimulatedDeviceLoss()
{
    // Changes only what the device answers. bDeviceLost keeps its value here, so rendering resumes
    // after a reset has succeeded.
    if (ZGraphicsDevice* device = GetDevice())
        device->SimulateDeviceLoss(false);
}
