/*
 * Puts the game's panel picture on the engine's menu underlay effect. The constructor names the
 * two textures, and SetShaderParam answers four parameters by name and passes the rest to
 * ZMenuShader.
 */
#include "game/display/OstrelMenuUnderlayShader.h"

#include "render/ZEffect.h"

OstrelMenuUnderlayShader::OstrelMenuUnderlayShader()
    : ZMenuShader("__ZOLT_Default_Menu_Underlay.fxo", ZHashedString("__Default_Menu_Underlay Shader"),
                  ZHashedString("HUD"))
{
    elementTexture.fileName = "ost_underlay.dds";
    elementTexture.id = ZHashedString("MENU_UNDERLAY_TEXTURE");
    modulationTexture.fileName = "mod_white.dds";
    modulationTexture.id = ZHashedString("__Default_Mod");
}

bool OstrelMenuUnderlayShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kOpacity("OpacityColor"), kTexSize("TexSize"), kTexSplit("TexSplit"),
        kCenterScale("CenterScale");
    const ZHashedString n = param->name;
    // The colour comes from the shared menu state at each request, so a change shows at the next
    // one. The split of 0.25 on 256 texels is 64 texels.
    if (n == kOpacity)
        ZSetOpacityColor(param, ZMenuShaderState::Get().colour);
    else if (n == kTexSize)
        param->SetFloat(256.0f);
    else if (n == kTexSplit)
        param->SetFloat(0.25f);
    else if (n == kCenterScale)
        param->SetFloat(3.0f);
    else
        return ZMenuShader::SetShaderParam(param, passName, owner);
    return true;
}
