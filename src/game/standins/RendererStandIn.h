// Stand-ins for the renderer, the effect and texture managers, the
// head-mounted display wrapper, cameras and the engine's drawable assets
// (the renderer subsystem is not built yet). Nothing here touches a device:
// the renderer never becomes initialised, so frames draw nothing.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZTypes.h"
#include "game/standins/ZStandInSingleton.h"

class ZRenderer : public ZStandInSingleton<ZRenderer>
{
public:
    // True when the device is lost and cannot render until it is reset.
    bool IsDeviceLostAndCannotRender() const { return initialised && deviceLost; }
    void BeginScene() { sceneOpen = true; sceneBeginPending = false; }
    void EndScene() { sceneOpen = false; }
    // Draws every render pass once per view (the hashed "NULL": all views).
    void render(ZHashedString view) { ++renders; }
    void present() { ++presents; }

    bool initialised = false;
    bool deviceLost = false;
    bool sceneOpen = false;
    bool sceneBeginPending = false;
    u32 renders = 0;
    u32 presents = 0;
};

class ZShaderMgr : public ZStandInSingleton<ZShaderMgr>
{
public:
    // Resets the parameters of every loaded effect; none are loaded yet.
    void ResetAllEffects() { ++resets; }
    u32 resets = 0;
};

class ZTextureMgr : public ZStandInSingleton<ZTextureMgr>
{
};

class ZHmd : public ZStandInSingleton<ZHmd>
{
public:
    virtual ~ZHmd() = default;
    bool IsActive() const { return false; }
};

// Fills the final pass's colour-blind correction and simulation matrices;
// the final pass does not exist yet.
inline void BuildColorBlindMatrices() {}

class ZShaderBase
{
public:
    virtual ~ZShaderBase() = default;
};

class ZDrawable
{
public:
    virtual ~ZDrawable() = default;
    ZShaderBase* GetShader() const { return shader; }
    ZShaderBase* shader = nullptr;
};

class ZCamera
{
public:
    virtual ~ZCamera() = default;
    void MoveRight(f32 amount) {}
    void MoveUp(f32 amount) {}
    void MoveForward(f32 amount) {}
    void Pitch(f32 amount) {}
    void Roll(f32 amount) {}
    void Yaw(f32 amount) {}
    void SetFieldOfView(f32 degrees) { fieldOfView = degrees; }
    f32 fieldOfView = 75.0f;
};

class ZScreenCamera : public ZCamera
{
};

class ZScreenRenderTarget
{
public:
    virtual ~ZScreenRenderTarget() = default;
};

class ZScreenQuad : public ZDrawable
{
};

class ZFont : public ZDrawable
{
};

class ZGlyphSet : public ZDrawable
{
};

class ZBackdropQuad : public ZDrawable
{
};
