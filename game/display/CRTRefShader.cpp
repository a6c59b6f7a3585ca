/*
 * Answers the reference effect's picture and scroll parameters, and ties the effect and the
 * texture to the shader's lifetime. The constructor acquires both by name, and the destructor
 * releases them by the same names.
 */
#include "game/display/CRTRefShader.h"

#include "core/ZStreamMgr.h"
#include "render/ZBitmap.h"
#include "render/ZEffect.h"
#include "render/ZTextureMgr.h"

CRTRefShader::CRTRefShader()
{
    if (ZEffect* effect = ZShaderMgr::StaticAcquireEffect(kEffectFile, ZHashedString(kName)))
        defaultTechnique = effect->FindTechnique(ZHashedString(kTechnique));
    ZTextureMgr::StaticAcquireTexture(kPicture, ZHashedString(kTextureId), &LoadReferencePalette);
}

CRTRefShader::~CRTRefShader()
{
    // The technique belongs to the effect, so the pointer is dropped before the effect is
    // released.
    defaultTechnique = nullptr;
    if (ZShaderMgr* effects = ZShaderMgr::GetExisting())
        effects->ReleaseEffect(ZHashedString(kName));
    if (ZTextureMgr* textures = ZTextureMgr::GetExisting())
        textures->ReleaseTexture(ZHashedString(kTextureId));
}

bool CRTRefShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kTex("CRTRefTex"), kScroll("Scroll"), kId(kTextureId);
    if (param->name == kTex)
    {
        param->SetTexture(kId);
        return true;
    }
    if (param->name == kScroll)
    {
        param->SetFloat(0.0f);
        return true;
    }
    return ZRenderObject::SetShaderParam(param, passName, owner);
}

void CRTRefShader::LoadReferencePalette(ZBitmap& bitmap)
{
    // Usually there is no such file: no error for that.
    if (ZStreamMgr::GetInstance()->FindSource("ntsc.pal", false) < 0)
        return;
    // This runs while the texture is being acquired in the constructor, so a replacement has to be
    // in the bitmap before this returns.
    bitmap.LoadFromFile("ntsc.pal");
}
