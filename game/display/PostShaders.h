// The shaders after the television: the camera-effects pass (film grain and
// a seven-tap chromatic aberration, "cameffects.fxo"), the bloom's down- and
// upsampling (both on the one effect "post_Low.fxo"), the game's pre-HUD
// pass (bloom, FXAA at five levels, the pause opacity and the fade), the
// opaque black depth backdrop, the HUD strip's clear and the screen shader
// of the game's pixel font and glyphs, which places them in frame pixels.
//
// Values are read from the television's state (TelevisionState) at every
// request; unknown names go to the base or the parent render object.
// Main thread only.
#pragma once

#include "core/ZHashedString.h"
#include "render/ZHmd.h"
#include "render/ZShader.h"

class ZTexture;

class CameraEffectsShader : public ZShaderBase
{
public:
    CameraEffectsShader();
    ~CameraEffectsShader() override;
    CameraEffectsShader(const CameraEffectsShader&) = delete;
    CameraEffectsShader& operator=(const CameraEffectsShader&) = delete;
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;
    // kNoGrainTechnique in place of the default while the grain's intensity
    // (FilmGrainIntensity) is 0 and the effect has it.
    ZEffectTechnique* GetTechniqueForPass(ZHashedString passName) override;

    // "filmgrain.dds"; null when the file is missing.
    ZTexture* filmGrain = nullptr;
    ZEffectTechnique* noGrainTechnique = nullptr;

    static constexpr const char* kEffectFile = "cameffects.fxo";
    static constexpr const char* kName = "Camera Effects Shader";
    static constexpr const char* kTechnique = "CameraEffects";
    static constexpr const char* kNoGrainTechnique = "CameraEffectsNoGrain";
    static constexpr const char* kGrainFile = "filmgrain.dds";
    static constexpr const char* kGrainId = "Texture_FilmGrain";
};

class PostProcessDownsampleShader : public ZShaderBase
{
public:
    PostProcessDownsampleShader();
    ~PostProcessDownsampleShader() override;
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;
};

class PostProcessUpsampleShader : public ZShaderBase
{
public:
    PostProcessUpsampleShader();
    ~PostProcessUpsampleShader() override;
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;
};

// The shared effect of the two bloom shaders.
constexpr const char* kPostProcessEffectFile = "post_Low.fxo";
constexpr const char* kPostProcessName = "Post Process Shader";

class PreHUDShader : public ZHmdShader
{
public:
    // The level is kept within 0 (none) .. 4 (ultra).
    explicit PreHUDShader(i32 fxaaLevel);
    ~PreHUDShader() override;
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;
    // "PreHUDPassLinearBloom" in place of the default technique while the
    // bloom power is 1.
    ZEffectTechnique* GetTechniqueForPass(ZHashedString passName) override;

    static const char* GetEffectFile(i32 fxaaLevel);
    static const char* GetShaderName(i32 fxaaLevel);

    ZHashedString effectName;
    ZEffectTechnique* linearBloomTechnique = nullptr;
};

class BackdropShader : public ZShaderBase
{
public:
    BackdropShader();
    ~BackdropShader() override;
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    f32 backdropColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

// Draws with its effect alone: every request goes to the parent.
class HUDClearShader : public ZShaderBase
{
public:
    HUDClearShader();
    ~HUDClearShader() override;
};

// Tap n (1 .. 7) of the chromatic aberration at spread s and tint t:
// the coordinate scalar (1 - 0.75 s k, 1 - s k) and the colour scalar
// 1 + (C - 1) t, k = (7 - n) / 6.
void ChromaticTap(i32 tap, f32 spread, f32 tint, f32 coord[4], f32 colour[4]);
