// Stand-ins for the effect manager, cameras and the engine's drawable
// assets (not built yet). The renderer, the texture manager and the
// head-mounted display wrapper are the real ones, included here for the
// files that include this header.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZTypes.h"
#include "game/standins/ZStandInSingleton.h"
#include "render/ZHmd.h"
#include "render/ZRenderer.h"
#include "render/ZTextureMgr.h"

class ZShaderMgr : public ZStandInSingleton<ZShaderMgr>
{
public:
    // Resets the parameters of every loaded effect; none are loaded yet.
    void ResetAllEffects() { ++resets; }
    u32 resets = 0;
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
