// The first two stages of the television: the NTSC shader grades the
// game's 256 x 240 "Clean Frame" through the colour look-up texture
// "NTSC_LUT_Texture" into "NTSC Frame"; the composite shader turns that
// into a composite-video picture (colour artefacts of the carrier, bleed,
// sharpening) blended with its own picture of the previous frame, writing
// "Composite Frame 1" and "Composite Frame 2" on alternate frames. Both
// draw a full-frame quad. The effects' parameters are in docs/effects.md.
//
// Values are read at every parameter request, from the game's settings
// (TelevisionSettings), the game object (camera, screenshot request,
// vertical sync) and the shader's own fields. Main thread only.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZTypes.h"
#include "render/ZShader.h"

class ZTexture;

// Where the television's shaders find the game's settings: the game points
// each entry at its live setting when it sets up its picture and clears
// them when it goes; an entry left null reads as 0 (the persistence colour
// as four zeros).
struct TelevisionSettings
{
    const f32* NTSCLUTBlend = nullptr;
    const f32* Sharp = nullptr;
    const f32* Pers = nullptr;
    // Four floats: red, green, blue, alpha.
    const f32* PersColor = nullptr;
    const f32* Bleed = nullptr;
    const f32* NTSC = nullptr;
    const f32* NTSCBlend = nullptr;

    static TelevisionSettings& Get();
    static f32 Read(const f32* value) { return value ? *value : 0.0f; }
};

// The phase of the carrier's pattern for a frame: 0.5 while a screenshot
// is requested or vertical sync is off; otherwise f + (0.5 - f) x blend,
// with f 0 when the frame toggle is set and 1 when it is clear.
f32 ComputeNTSCLerp(bool screenshotRequested, bool vsync, bool frameToggle, f32 blend);

class NTSCShader : public ZShaderBase
{
public:
    // Acquires "ntsc.fxo" under "NTSC Shader", technique "NTSC" (none when
    // the effect lacks it), and keeps the look-up texture.
    explicit NTSCShader(ZTexture* lookUp);
    // Releases the effect.
    ~NTSCShader() override;
    NTSCShader(const NTSCShader&) = delete;
    NTSCShader& operator=(const NTSCShader&) = delete;

    // "cleanFrameTexture" ("Clean Frame"), "lutTexture"
    // ("NTSC_LUT_Texture"), "Tuning_Strength" (NTSCLUTBlend), "GradingRes"
    // (the look-up texture's height; left as it is without a texture).
    // Others go to the parent (false without one).
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    ZTexture* LookUp = nullptr;

    static constexpr const char* kEffectFile = "ntsc.fxo";
    static constexpr const char* kName = "NTSC Shader";
    static constexpr const char* kTechnique = "NTSC";
};

class CompositeShader : public ZShaderBase
{
public:
    // Acquires "composite.fxo" under "Composite Shader", the carrier table
    // "ntschack.bmp" under "NTSCHackTex", then the technique "Composite".
    CompositeShader();
    // Releases the effect and the carrier table.
    ~CompositeShader() override;
    CompositeShader(const CompositeShader&) = delete;
    CompositeShader& operator=(const CompositeShader&) = delete;

    // "curFrameMap" ("NTSC Frame"), "prevFrameMap" ("Composite Frame 1"
    // when the frame toggle is set, else "Composite Frame 2"),
    // "nearPlaneDepth" and "invNearFarPlaneDepth" (the game's camera; left
    // as they are without one), "Tuning_Sharp", "Tuning_Persistence"
    // (PersColor x Pers), "Tuning_Bleed", "Tuning_NTSC", "NTSCHackTex",
    // "NTSCLerp". Others go to the parent (false without one).
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    // Set when this frame writes "Composite Frame 2" (the game copies its
    // composite toggle here every frame).
    bool FrameToggle = false;

    static constexpr const char* kEffectFile = "composite.fxo";
    static constexpr const char* kName = "Composite Shader";
    static constexpr const char* kTechnique = "Composite";
    static constexpr const char* kCarrierFile = "ntschack.bmp";
    static constexpr const char* kCarrierId = "NTSCHackTex";
};
