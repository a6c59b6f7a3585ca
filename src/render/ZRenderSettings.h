// What the renderer's shaders and screen-sized objects read of the game:
// the screen size, the display settings (brightness, rotation, colour-blind
// modes, antialiasing) and the fade. The game installs a query that fills
// the record; without one the neutral values below are used.
#pragma once

#include "core/ZTypes.h"

struct ZRenderSettings
{
    i32 screenWidth = 1280;
    i32 screenHeight = 720;
    // The size before the screen rotation swaps width and height.
    i32 unrotatedWidth = 1280;
    i32 unrotatedHeight = 720;
    f32 brightnessFactor = 1.0f;  // 2 to the power of minus the Brightness setting
    i32 tate = 0;                 // 0..3 quarter turns
    i32 colorBlindType = 0;       // 0..4
    f32 colorBlindCorrection = 0.0f;
    f32 colorBlindSimulation = 0.0f;
    f32 fadeOut = 1.0f;
    i32 fxaa = 0;

    typedef void (*Query)(ZRenderSettings& out);
    static void SetQuery(Query query);
    static ZRenderSettings Get();
};
