// Stand-ins for the effect manager, the screen camera and the engine's drawable
// assets (not built yet). The renderer, the texture manager and the
// head-mounted display wrapper are the real ones, included here for the
// files that include this header.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZTypes.h"
#include "game/standins/ZStandInSingleton.h"
#include "render/ZCamera.h"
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

// The screen camera over the real camera; it does not follow the screen
// size yet.
class ZScreenCamera : public ZCamera
{
public:
    ZScreenCamera(f32 fieldOfViewDegrees = 75.0f, f32 aspectRatio = 16.0f / 9.0f, f32 nearPlane = 0.1f,
                  f32 farPlane = 1000.0f)
        : ZCamera(fieldOfViewDegrees, aspectRatio, nearPlane, farPlane)
    {
    }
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
