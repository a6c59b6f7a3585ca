#include "render/ZDiffuseMapInstance.h"

#include "render/ZEffect.h"
#include "render/ZTextureMgr.h"

ZDiffuseMapInstance::~ZDiffuseMapInstance()
{
    shader = nullptr;
    if (texture)
    {
        ZReleaseDrawnTexture(textureName);
        texture = nullptr;
    }
}

bool ZDiffuseMapInstance::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kDiffuseMap("DiffuseMap");
    if (param->name == kDiffuseMap)
    {
        param->SetTexture(textureName);
        return true;
    }
    return ZRenderObject::SetShaderParam(param, passName, owner);
}

ZShaderBase* ZDiffuseMapInstance::GetShader()
{
    if (shader)
        return shader;
    return source ? source->GetShader() : nullptr;
}

void ZDiffuseMapInstance::SetTexture(ZHashedString name, const char* fileName)
{
    // The old texture is released only after the new one is held, so a
    // texture set again under the same name is not unloaded in between.
    ZTexture* old = texture;
    const ZHashedString oldName = textureName;
    textureName = name;
    texture = ZTextureMgr::GetInstance()->AcquireTexture(fileName, name);
    if (old)
        ZReleaseDrawnTexture(oldName);
}
