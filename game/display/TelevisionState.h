// What the television's shaders read of the game, built once per frame:
// the CRT, lighting and bloom settings, the camera-effects amount, the menu
// fade, the game's fade, the back-buffer size and the camera that looks at
// the television. The game installs a query that
// fills the record from its live state; tests install their own. Without a
// query the record keeps the defaults below (the game's own defaults, a
// 1280 x 720 screen and no camera).
#pragma once

#include "core/ZHashedString.h"
#include "core/ZTypes.h"

class ZCamera;

struct TelevisionState
{
    // The game frame's width; its height is always 240.
    i32 frameWidth = 256;
    // Back-buffer size in pixels.
    i32 screenWidth = 1280;
    i32 screenHeight = 720;

    // [CRT]
    f32 overscan = 0.98f;
    f32 pixelAspectRatio = 8.0f / 7.0f;
    f32 pixelSharpness = 0.3f;
    f32 dim = 0.5f;
    f32 sat = 1.35f;
    f32 bloom = 0.25f;
    f32 bloomPower = 1.0f;
    f32 refl = 0.45f;
    f32 barrel = -0.07f;
    f32 scanBright = 0.45f;
    f32 scanOpacity = 1.0f;
    f32 chrAbbSpread = 0.015f;
    f32 chrAbbColor = 1.0f;
    f32 grainIntensity = 0.0f;
    // [Lighting]
    f32 borderBrightness = 0.06f;
    f32 diffuseLight = 0.5f;
    f32 specularLight = 0.35f;
    f32 specularPower = 50.0f;
    f32 fresnelLight = 1.0f;
    f32 lightPosX = 5.0f;
    f32 lightPosY = -10.0f;
    // [Video]
    bool crtSim = true;
    f32 bloomDown = 0.025f;
    f32 bloomUp = 0.025f;

    // The camera-effects amount A (0 .. 1), the top menu's fade and the
    // game's fade-out factor.
    f32 cameraEffects = 0.0f;
    f32 menuFade = 0.0f;
    f32 fadeOut = 1.0f;
    // The camera that looks at the television; null before there is one.
    ZCamera* camera = nullptr;
    // Whether the composite pass writes the two composite frames. While it
    // does not, the screen shows "Clean Frame" itself.
    bool compositeFrames = true;
    // Where the bloom's small picture lies in "Downsampled Buffer", and
    // how the downsample draws it there (BloomTarget's rect, fit and
    // bounds; the defaults fill the target).
    f32 bloomRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    f32 bloomFit[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    f32 bloomBounds[4] = {0.0f, 0.0f, 1.0f, 1.0f};

    typedef void (*Query)(TelevisionState& out);
    // Null removes the query.
    static void SetQuery(Query query);
    // The record filled by the query: once per frame while the renderer
    // draws its passes (the shaders ask for it at every parameter), at
    // every call outside a frame. The reference stays valid until the next
    // call.
    static const TelevisionState& Get();
};

// Overscan as the shaders divide by it: a value of 0 or below, or one that
// is not finite, is read as the setting's smallest, 0.8.
f32 UsableOverscan(f32 overscan);
// The pixel aspect ratio as the no-CRT fit divides by it: 0 or below, or
// not finite, is read as the setting's smallest, 0.5.
f32 UsablePixelAspectRatio(f32 ratio);

// The composite frame the screen shows this frame: "Composite Frame 2"
// when the frame toggle is set, else "Composite Frame 1"; "Clean Frame"
// while the composite frames are not written.
ZHashedString ScreenSourceFrame(const TelevisionState& state, bool frameToggle);
