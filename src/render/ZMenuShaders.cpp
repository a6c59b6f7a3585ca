/*
 * Supplies the menu effects with position, slide and colour parameters. Each parameter is matched
 * by hashed name, and its value is taken from a fresh ZMenuShaderState, which the installed query
 * fills and Get completes from the screen size. A class handles its own names first and passes the
 * rest to its base, so the underlay and quad shaders still get their offsets from ZMenuShader.
 */
#include "render/ZMenuShaders.h"

#include "render/ZEffect.h"
#include "render/ZRenderSettings.h"

namespace
{
ZMenuShaderState::Query gMenuQuery = nullptr;
}

void ZMenuShaderState::SetQuery(Query query) { gMenuQuery = query; }

ZMenuShaderState ZMenuShaderState::Get()
{
    ZMenuShaderState state;
    // The query receives the neutral values and may set just the fields it knows.
    if (gMenuQuery)
        gMenuQuery(state);
    // Zero marks a value as not supplied. The screen settings are fetched only when at least one
    // default is needed.
    if (state.invHalfWidth == 0.0f || state.invHalfHeight == 0.0f || state.aspectRatio <= 0.0f)
    {
        const ZRenderSettings screen = ZRenderSettings::Get();
        // A size of zero or less counts as 1, which keeps the divisions below finite.
        const f32 w = screen.screenWidth > 0 ? f32(screen.screenWidth) : 1.0f;
        const f32 h = screen.screenHeight > 0 ? f32(screen.screenHeight) : 1.0f;
        // Each field is tested by itself, so supplied values survive. A 1280 x 720 screen gives
        // 0.0015625, about 0.00278 and an aspect of about 1.78.
        if (state.invHalfWidth == 0.0f)
            state.invHalfWidth = 2.0f / w;
        if (state.invHalfHeight == 0.0f)
            state.invHalfHeight = 2.0f / h;
        if (state.aspectRatio <= 0.0f)
            state.aspectRatio = w / h;
    }
    return state;
}

void ZSetOpacityColor(ZEffectParam* param, u32 argb)
{
    // The alpha byte is on top in the packed value but goes last in the vector: 0x80FF0000 becomes
    // (1, 0, 0, 0.502).
    param->SetVector(f32((argb >> 16) & 0xFFu) / 255.0f, f32((argb >> 8) & 0xFFu) / 255.0f,
                     f32(argb & 0xFFu) / 255.0f, f32((argb >> 24) & 0xFFu) / 255.0f);
}

// --- ZMenuShader ---------------------------------------------------------------

f32 ZMenuShader::GetMenuXOffset(const ZMenuShaderState& state)
{
    const f32 kMenuAspect = 4.0f / 3.0f;
    f32 slide = state.slide;
    // At 16:9 the factor is 0.75, so a slide of 100 becomes 75. The plain x offset is not
    // narrowed, and screens at 4:3 or below keep the full slide.
    if (state.aspectRatio > kMenuAspect)
        slide *= kMenuAspect / state.aspectRatio;
    return state.xOffset + slide;
}

bool ZMenuShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kInvHalfW("invHalfScreenWidth"), kInvHalfH("invHalfScreenHeight"),
        kXOffset("xOffset"), kYOffset("yOffset");
    const ZHashedString n = param->name;
    if (n == kInvHalfW)
        param->SetFloat(ZMenuShaderState::Get().invHalfWidth);
    else if (n == kInvHalfH)
        param->SetFloat(ZMenuShaderState::Get().invHalfHeight);
    else if (n == kXOffset)
        param->SetFloat(GetMenuXOffset(ZMenuShaderState::Get()));
    else if (n == kYOffset)
    {
        const ZMenuShaderState state = ZMenuShaderState::Get();
        param->SetFloat(state.yOffset + state.topMenuYOffset);
    }
    else
        return ZShader::SetShaderParam(param, passName, owner);
    return true;
}

// --- ZMenuUnderlayShader -------------------------------------------------------

ZMenuUnderlayShader::ZMenuUnderlayShader(const char* panelPicture, f32 pictureSize)
    : ZMenuShader("__ZOLT_Default_Menu_Underlay.fxo", ZHashedString("__Default_Menu_Underlay Shader"),
                  ZHashedString("HUD")),
      textureSize(pictureSize)
{
    elementTexture.fileName = panelPicture;
    elementTexture.id = ZHashedString("MENU_UNDERLAY_TEXTURE");
    modulationTexture.fileName = "mod_white.dds";
    modulationTexture.id = ZHashedString("__Default_Mod");
}

bool ZMenuUnderlayShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kOpacity("OpacityColor"), kTexSize("TexSize"), kTexSplit("TexSplit"),
        kCenterScale("CenterScale");
    const ZHashedString n = param->name;
    if (n == kOpacity)
        ZSetOpacityColor(param, ZMenuShaderState::Get().colour);
    else if (n == kTexSize)
        param->SetFloat(textureSize);
    else if (n == kTexSplit)
        param->SetFloat(0.25f);
    else if (n == kCenterScale)
        param->SetFloat(3.0f);
    else
        return ZMenuShader::SetShaderParam(param, passName, owner);
    return true;
}

// --- ZMenuQuadPass -------------------------------------------------------------

bool ZMenuQuadPass::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kOpacity("OpacityColor");
    // Only the colour is answered here; the placement names fall through to ZMenuShader.
    if (param->name == kOpacity)
    {
        ZSetOpacityColor(param, ZMenuShaderState::Get().colour);
        return true;
    }
    return ZMenuShader::SetShaderParam(param, passName, owner);
}
