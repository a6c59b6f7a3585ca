// The head-mounted display wrapper. No display SDK is available on this
// platform, so the wrapper always stays inactive: it keeps the neutral eye
// state (which the renderer still writes per eye when a display is active)
// and answers the single-view values. The camera reads it through the
// query the wrapper installs.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZTypes.h"
#include "render/ZShader.h"

class ZHmd
{
public:
    // Whether the game wants a display (the game object's answer); without
    // a query the answer is no.
    typedef bool (*EnabledQuery)();
    static void SetEnabledQuery(EnabledQuery query);

    static ZHmd* GetInstance();
    static ZHmd* GetExisting();
    static void DestroyInstance();

    virtual ~ZHmd();

    // True when the game enables a display and one was opened.
    bool IsActive() const;
    // Radians: pi / 3 without an active display; with one,
    // 2 atan(screen height x 1.9296875 x 0.5 / eye-to-screen distance).
    f32 GetVerticalFOV() const;

    // The display description the wrapper reads (sizes in metres).
    struct DisplayInfo
    {
        f32 screenWidth = 0.0f;
        f32 screenHeight = 0.0f;
        f32 eyeToScreenDistance = 0.0f;
        f32 lensSeparation = 0.0f;
        f32 distortion[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    };
    // Takes a display description as if a display had been opened: sets
    // active, the coefficients and the centre offset. No SDK exists here, so
    // nothing calls it in the game.
    void ApplyDisplayInfo(const DisplayInfo& info);

    // Public eye state (written by the renderer per eye).
    bool active = false;
    i32 eye = 0;                          // 0 none, 1 left, 2 right
    f32 centreOffset = 0.0f;              // h, computed once
    f32 projectionCentreOffset = 0.0f;    // "LensCenter"
    f32 viewportWidthFraction = 1.0f;     // "Rift_Scale"
    f32 viewportXFraction = 0.0f;         // "Rift_Offset"
    f32 verticalScale = 1.0f;             // "VertScale"
    f32 fieldOfViewScale = 1.0f;          // "FOVScale"
    f32 distortion[4] = {1.0f, 0.0f, 0.0f, 0.0f};  // "HmdWarpParam"
    DisplayInfo displayInfo;

private:
    ZHmd();
    void Init();
};

// The shader base that hands the display's state to effects. The effect
// parameters do not exist on this side yet: GetParamValue answers the
// value of a display parameter by its hashed name, which the shader's
// SetShaderParam sets on the effect parameter.
class ZHmdShader : public ZShaderBase
{
public:
    // Sets the six display parameters; other names go to the shader base.
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    // True (and 1 or 4 values) for "LensCenter", "Rift_Scale",
    // "Rift_Offset", "VertScale", "FOVScale" (floats) and "HmdWarpParam"
    // (a vector); false for any other name. Read from the wrapper at each
    // call, so the values follow the eye being drawn.
    static bool GetParamValue(ZHashedString name, f32 out[4], u32& count);
};
