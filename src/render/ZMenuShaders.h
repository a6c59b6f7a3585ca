// Shaders of the menus: the menu shader places its quads in menu space and
// slides them with the menu manager; the underlay and menu-quad shaders add
// the manager's colour. What they read of the game and the menu manager
// comes from a query the game installs; without one the neutral values
// below are used (menu space is the screen, no slide, white).
#pragma once

#include "core/ZHashedString.h"
#include "core/ZTypes.h"
#include "render/ZShader.h"

struct ZMenuShaderState
{
    // The game's menu-space reciprocal half sizes (0: 2 / the screen size).
    f32 invHalfWidth = 0.0f;
    f32 invHalfHeight = 0.0f;
    // The game's menu offsets.
    f32 xOffset = 0.0f;
    f32 yOffset = 0.0f;
    // The screen's width / height (0: from the screen size).
    f32 aspectRatio = 0.0f;
    // The menu manager's slide offset after the top menu adjusted it.
    f32 slide = 0.0f;
    // The top menu's adjustment of a vertical offset of 0.
    f32 topMenuYOffset = 0.0f;
    // The menu manager's current colour, 0xAARRGGBB.
    u32 colour = 0xFFFFFFFFu;

    typedef void (*Query)(ZMenuShaderState& out);
    static void SetQuery(Query query);
    // The query's answer with the screen-derived defaults filled in.
    static ZMenuShaderState Get();
};

class ZMenuShader : public ZShader
{
public:
    ZMenuShader() = default;
    ZMenuShader(const char* effectFile, ZHashedString effectId, ZHashedString techniqueName)
        : ZShader(effectFile, effectId, techniqueName)
    {
    }
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    // The "xOffset" value: the menu x offset plus the slide, the slide
    // narrowed by (4/3) / aspect on screens wider than 4:3.
    static f32 GetMenuXOffset(const ZMenuShaderState& state);
};

// The engine's menu underlay: a textured quad behind a menu page.
class ZMenuUnderlayShader : public ZMenuShader
{
public:
    ZMenuUnderlayShader() : ZMenuUnderlayShader("menu_underlay.dds", 64.0f) {}
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

protected:
    // The same effect over another panel picture of the given size in
    // texels.
    ZMenuUnderlayShader(const char* panelPicture, f32 pictureSize);

private:
    f32 textureSize = 64.0f;
};

// A menu shader whose quads take the menu manager's colour.
class ZMenuQuadPass : public ZMenuShader
{
public:
    ZMenuQuadPass() = default;
    ZMenuQuadPass(const char* effectFile, ZHashedString effectId, ZHashedString techniqueName)
        : ZMenuShader(effectFile, effectId, techniqueName)
    {
    }
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;
};

// Sets a parameter to the packed colour as (red, green, blue, alpha), each
// byte / 255.
void ZSetOpacityColor(ZEffectParam* param, u32 argb);
