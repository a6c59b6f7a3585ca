// The television's screen: the shaders of the curved glass and the casing
// around it, and the one that shows the plain frame without the television.
//
// CRTShaderBase answers what every CRT effect needs of the game frame:
// "ScreenSize" (frame width, 240), "RcpScreenSize" and "PixelSharpness"
// (1 - the setting, kept within 0.01 .. 0.99). ScanlinesShader adds the
// scanline-and-mask texture "Scanlines" ("scanlines_tall_crt_wide.dds") and
// the tuning values shared by glass and casing; ScreenShader ("screen.fxo",
// "Screen") and MonitorShader ("monitor.fxo", "MonitorTech") add the
// camera's planes and position, the monitor also the casing's colour. The
// glass's unchanging terms are drawn by a pass of their own (kTermsPass),
// which the casing takes no part in.
// NoCRTShader ("nocrt.fxo") fits "Clean Frame" to the window with black
// bars, filtered ("NoCRT") or point-sampled ("NoCRTPointSample").
//
// Each handler answers its own names and hands the rest to its base:
// screen or monitor, then scanlines, then the CRT base, then the parent
// render object (false without one). Values are read from the
// television's state (TelevisionState) at every request. Main thread only.
#pragma once

#include "core/ZHashedString.h"
#include "render/ZShader.h"

#include <vector>

class ZEffect;
struct TelevisionState;

class CRTShaderBase : public ZShaderBase
{
public:
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;
};

class ScanlinesShader : public CRTShaderBase
{
public:
    ScanlinesShader();
    ~ScanlinesShader() override;
    ScanlinesShader(const ScanlinesShader&) = delete;
    ScanlinesShader& operator=(const ScanlinesShader&) = delete;
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    // Set by the game every frame: which composite frame was written.
    bool frameToggle = false;

    static constexpr const char* kTextureFile = "scanlines_tall_crt_wide.dds";
    static constexpr const char* kTextureId = "Scanlines";
};

class ScreenShader : public ScanlinesShader
{
public:
    ScreenShader();
    ~ScreenShader() override;
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    // kTermsTechnique in kTermsPass; in other passes kFromTermsTechnique
    // in place of the default while readTerms is set.
    ZEffectTechnique* GetTechniqueForPass(ZHashedString passName) override;
    // The values the glass's terms are drawn from, but its matrices: while
    // they and the matrices stay, the terms drawn stay right.
    void AppendTermsKey(std::vector<f32>& key);

    // Set by the game while "Glass Terms" holds the terms of this frame.
    bool readTerms = false;
    ZEffectTechnique* fromTermsTechnique = nullptr;

    static constexpr const char* kEffectFile = "screen.fxo";
    static constexpr const char* kName = "Screen Shader";
    static constexpr const char* kTechnique = "Screen";
    // The pass that draws the terms with kTermsTechnique into the target
    // kTermsTargetName, which "glassTermsMap" names.
    static constexpr const char* kTermsPass = "Glass Terms Pass";
    static constexpr const char* kTermsTechnique = "ScreenTerms";
    static constexpr const char* kFromTermsTechnique = "ScreenFromTerms";
    static constexpr const char* kTermsTargetName = "Glass Terms";
};

class MonitorShader : public ScanlinesShader
{
public:
    MonitorShader();
    ~MonitorShader() override;
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    static constexpr const char* kEffectFile = "monitor.fxo";
    static constexpr const char* kName = "Monitor Shader";
    static constexpr const char* kTechnique = "MonitorTech";
};

class NoCRTShader : public CRTShaderBase
{
public:
    // Starts with "NoCRT" whatever the sharpness setting holds.
    NoCRTShader();
    ~NoCRTShader() override;
    NoCRTShader(const NoCRTShader&) = delete;
    NoCRTShader& operator=(const NoCRTShader&) = delete;
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;
    // "NoCRTPointSample" at a sharpness of 1 or more, else "NoCRT"; nothing
    // without an effect, and a technique the effect lacks keeps the one
    // before.
    void SelectTechnique(f32 pixelSharpness);

    ZEffect* effect = nullptr;

    static constexpr const char* kEffectFile = "nocrt.fxo";
    static constexpr const char* kName = "No CRT Shader";
};

// The 4:3 glass's picture scale: (frame width / 240) / (4/3) x the pixel
// aspect ratio.
f32 CRTPictureScale(i32 frameWidth, f32 pixelAspectRatio);

// The no-CRT fit of the frame to a width x height window: window
// coordinate x scalar + offset is the frame coordinate.
struct FrameFit
{
    f32 scalar[2] = {1.0f, 1.0f};
    f32 offset[2] = {0.0f, 0.0f};
};
FrameFit FitFrameToWindow(i32 frameWidth, f32 pixelAspectRatio, i32 width, i32 height);
