/*
 * Ties the sprite effect's lifetime to the shader object and supplies its mask colour, passing
 * other parameter requests to the base render object.
 */
#include "game/display/SpritesShader.h"

#include "render/ZEffect.h"

SpritesShader::SpritesShader()
{
    if (ZEffect* effect = ZShaderMgr::StaticAcquireEffect(kEffectFile, ZHashedString(kName)))
        defaultTechnique = effect->FindTechnique(ZHashedString(kTechnique));
}

SpritesShader::~SpritesShader()
{
    // The technique came from the effect, so the pointer is dropped before the release.
    // GetExisting may return null, and then nothing is released.
    defaultTechnique = nullptr;
    if (ZShaderMgr* effects = ZShaderMgr::GetExisting())
        effects->ReleaseEffect(ZHashedString(kName));
}

bool SpritesShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kMaskColor("MaskColor");
    if (param->name == kMaskColor)
    {
        param->SetVector(1.0f, 0.0f, 1.0f, 1.0f);
        return true;
    }
    return ZRenderObject::SetShaderParam(param, passName, owner);
}
