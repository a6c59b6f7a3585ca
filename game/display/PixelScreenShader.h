// The screen shader of the game's pixel font and glyph sets: an engine
// font or glyph shader whose quads are placed in pixels of the game's
// 256 x 240 frame instead of the window's. It answers "invHalfScreenWidth"
// (the game's inverse half frame width, 1/128 for the 256-pixel frame),
// "invHalfScreenHeight" (1/120), "xOffset" and "yOffset" (0); the textures
// and everything else are the engine shader's.
#pragma once

#include "core/ZHashedString.h"
#include "render/ZShader.h"

class PixelScreenShader : public ZShader
{
public:
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    // Set from the game's frame width.
    f32 invHalfFrameWidth = 1.0f / 128.0f;
    static constexpr f32 kInvHalfFrameHeight = 1.0f / 120.0f;
};
