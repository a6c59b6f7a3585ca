/*
 * Answers four screen-placement parameters with game frame values and leaves the rest to ZShader.
 * The width factor is a field read at each request, so a new frame width takes effect at the next
 * one, while the height factor is fixed.
 */
#include "game/display/PixelScreenShader.h"

#include "render/ZEffect.h"

bool PixelScreenShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kInvHalfW("invHalfScreenWidth"), kInvHalfH("invHalfScreenHeight"), kX("xOffset"),
        kY("yOffset");
    if (param->name == kInvHalfW)
        param->SetFloat(invHalfFrameWidth);
    else if (param->name == kInvHalfH)
        param->SetFloat(kInvHalfFrameHeight);
    else if (param->name == kX || param->name == kY)
        param->SetFloat(0.0f);
    else
        return ZShader::SetShaderParam(param, passName, owner);
    return true;
}
