// The renderer: owns the graphics device for the whole process, opens and
// closes the scene, presents each frame and waits until it is finished,
// rebuilds the device objects for new display settings or after a loss,
// and keeps the lists through which other code learns of loss and reset,
// the render targets to rebuild and the dynamic resources.
//
// OpenGL does not lose its device; the loss path is still complete and is
// reached through DebugSimulateDeviceLoss.
#pragma once

#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZTypes.h"

struct ZGfxTexture;
struct ZGfxDepthStencil;
struct ZGfxVertexLayout;
struct ZStreamDesc;
class ZGraphicsDevice;
class ZVertexData;
class ZIndexBuffer;
class ZRenderTarget;
class ZDynamicResource;
class ZRenderPass;
class ZRenderGroup;
struct ZPassList;
class ZDrawable;

typedef void (*ZRendererCallback)();

class ZRenderer
{
public:
    static ZRenderer* GetInstance();
    static ZRenderer* GetExisting();
    // Releases the device (release) and deletes the renderer.
    static void DestroyInstance();

    // Creates the device for the window (an SDL window, or null for a
    // hidden one of the device's own) at the given back-buffer size.
    // Missing capabilities are appended to missingCaps (OpenGL 3.3 has all
    // of them). The fullscreen flag may come back false when no display
    // mode fits. On failure the error box is shown and the renderer stays
    // uninitialised.
    void init(void* window, i32* width, i32* height, bool* vsync, bool* fullscreen, ZArray<ZHashedString>& missingCaps);
    // Rebuilds for new settings or after a loss; IsDeviceLost tells the
    // outcome.
    void reset(void* window, i32* width, i32* height, bool* vsync, bool* fullscreen);
    void TryRenewDynamicResourcesAndFullscreen();
    void BeginScene();
    void EndScene();
    // Colour is 0xAARRGGBB; depth and stencil together; stencil 0.
    void Clear(bool clearTarget, bool clearDepthStencil, u32 color, f32 z);
    void render(ZHashedString passList);
    void present();
    void release();

    // Effects hand the effect manager's device hooks here (its lost-device
    // and reset-device steps); the renderer calls them where the device's
    // effects must drop or rebuild their device objects.
    static void SetEffectDeviceHooks(ZRendererCallback onLostDevice, ZRendererCallback onResetDevice);
    // The pass renderer draws one view of the frame; until it exists a
    // frame draws nothing.
    typedef void (*PassRenderer)(ZRenderer* renderer, ZHashedString passList);
    static void SetPassRenderer(PassRenderer passRenderer);

    // Callback lists (a function is added once).
    void AddPreResetCallback(ZRendererCallback callback) { preResetCallbacks.AddUnique(callback); }
    void AddPostResetCallback(ZRendererCallback callback) { postResetCallbacks.AddUnique(callback); }
    void AddLostDeviceCallback(ZRendererCallback callback) { lostDeviceCallbacks.AddUnique(callback); }

    // Dynamic resources, released before and renewed after a reset.
    void AddDynamicResource(ZDynamicResource* resource) { dynamicResources.AddUnique(resource); }
    void RemoveDynamicResource(ZDynamicResource* resource);
    void ReleaseDynamicResources();
    void RenewDynamicResources();

    // Geometry binding, cached: binding the one bound already costs nothing.
    void SetVertexData(ZVertexData* vertexData);
    void SetIndexBuffer(ZIndexBuffer* indexBuffer);
    // Indexed line list of (bound index count / 2) lines.
    void DrawLines();
    // Indexed triangle list over the whole bound index buffer.
    void DrawIndexedTriangles();
    // The first triangleCount triangles of the bound index buffer (at most
    // as many as it holds).
    void DrawIndexedTriangles(u32 triangleCount);
    // The largest texture side the device takes; 0 without a device.
    i32 GetMaxTextureSize() const;
    // The declaration of a vertex-data object: one element per stream from
    // its usage hint. A bad hint shows "Dev Error: Bad stream usage hint."
    // and leaves that stream out.
    ZGfxVertexLayout* CreateVertexDeclaration(const ZStreamDesc* streams, i32 count);
    // Called by vertex data and index buffers that go away.
    void ForgetVertexData(ZVertexData* vertexData);
    void ForgetIndexBuffer(ZIndexBuffer* indexBuffer);

    // Copies a target's pixels (width x height 32-bit pixels, rows packed,
    // top row first) into the buffer, at most size bytes. The cache name is
    // kept for callers; no staging copy is needed on this device.
    bool ReadRenderTarget(ZGfxTexture* surface, void* buffer, u32 size, ZHashedString cacheName);

    // Render-target device work.
    void initRenderTarget(ZRenderTarget* target, ZGfxTexture** texture, ZGfxDepthStencil** depthStencil,
                          bool alreadyListed);
    void freeRenderTarget(ZRenderTarget* target, ZGfxTexture** texture, ZGfxDepthStencil** depthStencil,
                          bool keepListed);
    // Binds the target at the index (null at 0: the back buffer), with its
    // own depth-stencil surface or the default one. The default one has the
    // back buffer's size and grows when a larger target shares it.
    void SetRenderTarget(u32 index, ZRenderTarget* target);

    // Debug hook: the device reports loss (at the next present or reset)
    // until EndSimulatedDeviceLoss; afterwards a reset succeeds again.
    void DebugSimulateDeviceLoss();
    void EndSimulatedDeviceLoss();

    // The framework's render step asks this.
    bool IsDeviceLostAndCannotRender() const { return initialised && bDeviceLost; }

    bool IsInitialised() const { return initialised; }
    bool IsDeviceLost() const { return bDeviceLost; }
    bool IsInScene() const { return inScene; }
    bool IsPresented() const { return presented; }
    bool IsLastView() const { return lastView; }
    i32 GetBackBufferWidth() const { return backBufferWidth; }
    i32 GetBackBufferHeight() const { return backBufferHeight; }
    i32 GetCurrentTargetWidth() const { return currentTargetWidth; }
    i32 GetCurrentTargetHeight() const { return currentTargetHeight; }
    ZGfxTexture* GetBackBuffer() const { return backBuffer; }
    ZGfxDepthStencil* GetDefaultDepthStencil() const { return defaultDepthStencil; }
    ZRenderTarget* GetCurrentRenderTarget() const { return currentRenderTarget; }
    ZArray<ZRenderTarget*>& GetRenderTargets() { return renderTargets; }
    ZArray<ZDynamicResource*>& GetDynamicResources() { return dynamicResources; }
    ZGraphicsDevice* GetDevice() const;
    ZVertexData* GetBoundVertexData() const { return boundVertexData; }
    u32 GetBoundVertexCount() const { return boundVertexCount; }
    u32 GetBoundIndexCount() const { return boundIndexCount; }

    // Render passes, pass lists and groups (render/ZRenderPass.h); the
    // arrays own them until release.
    ZRenderPass* FindPass(ZHashedString name);
    ZPassList* FindPassList(ZHashedString name);
    ZRenderGroup* FindGroup(ZHashedString name);
    ZRenderGroup* GetOrCreateGroup(ZHashedString name);
    void RemoveFromGroup(ZHashedString groupName, ZDrawable* drawable);
    void RemoveFromAllGroups(ZDrawable* drawable);
    ZArray<ZRenderPass*>& GetPasses();
    ZArray<ZPassList*>& GetPassLists();
    ZArray<ZRenderGroup*>& GetGroups();
    void DeletePassesAndGroups();

    void RequestRenderTargetDump() { dumpRenderTargets = true; }
    bool IsRenderTargetDumpRequested() const { return dumpRenderTargets; }
    i32 GetDumpCounter() const { return dumpCounter; }
    void SetDumpCounter(i32 value) { dumpCounter = value; }
    ZRenderTarget* GetDefaultRenderTarget() const { return defaultRenderTarget; }
    // The number of the view whose passes are being drawn: new for every run
    // of the pass renderer, 0 outside one. What shaders read of the game
    // once per frame may be kept while it stays the same.
    u32 GetDrawingFrame() const { return drawingFrame; }
    void SetDrawingFrame(u32 frame) { drawingFrame = frame; }
    void SetDefaultRenderTarget(ZRenderTarget* target) { defaultRenderTarget = target; }

private:
    ZRenderer() = default;
    ~ZRenderer();
    ZRenderer(const ZRenderer&) = delete;
    ZRenderer& operator=(const ZRenderer&) = delete;

    void setParams(bool* fullscreen);
    void setDefaultState();
    void RunCallbacks(const ZArray<ZRendererCallback>& callbacks);
    void ReleaseBackBufferAndDepthStencil();
    void CreateDefaultDepthStencil(i32 width, i32 height);
    // Grows the default depth-stencil surface to cover a target of that size.
    void FitDefaultDepthStencil(i32 width, i32 height);
    // The box (on a desktop; headless its one line on standard error and in
    // the log) saying that the OpenGL device could not be made, why, and
    // that the game ends.
    void ShowInitError(const char* error);
    void OnEffectsLost();
    void OnEffectsReset();

    bool bDeviceLost = false;
    bool initialised = false;
    bool inScene = false;
    bool presented = true;
    bool lastView = true;
    bool dumpRenderTargets = false;
    bool frameFenceIssued = false;
    i32 dumpCounter = 0;
    u32 drawingFrame = 0;
    i32 backBufferWidth = 0;
    i32 backBufferHeight = 0;
    i32 currentTargetWidth = 0;
    i32 currentTargetHeight = 0;
    u32 boundVertexCount = 0;
    u32 boundIndexCount = 0;
    ZVertexData* boundVertexData = nullptr;
    ZIndexBuffer* boundIndexBuffer = nullptr;
    ZGfxTexture* backBuffer = nullptr;
    ZGfxDepthStencil* defaultDepthStencil = nullptr;
    ZArray<ZRendererCallback> preResetCallbacks;
    ZArray<ZRendererCallback> postResetCallbacks;
    ZArray<ZRendererCallback> lostDeviceCallbacks;
    ZArray<ZRenderTarget*> renderTargets;
    ZRenderTarget* currentRenderTarget = nullptr;
    ZRenderTarget* defaultRenderTarget = nullptr;
    ZArray<ZDynamicResource*> dynamicResources;
};
