// The game's menu panel: the engine's menu-underlay effect over the game's
// own panel picture "ost_underlay.dds" (256 texels, corners of a quarter,
// the middle drawn three times larger).
#pragma once

#include "render/ZMenuShaders.h"

class OstrelMenuUnderlayShader : public ZMenuUnderlayShader
{
public:
    OstrelMenuUnderlayShader() : ZMenuUnderlayShader("ost_underlay.dds", 256.0f) {}
};
