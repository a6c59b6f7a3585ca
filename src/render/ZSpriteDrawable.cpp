#include "render/ZSpriteDrawable.h"

#include "render/ZEffect.h"

ZSpriteDrawable::ZSpriteDrawable(ZDrawable* mesh, ZShaderBase* spriteShader) : ZRenderObjectRef(mesh)
{
    shader = spriteShader;
}

ZSpriteDrawable::~ZSpriteDrawable()
{
    if (texture)
        ZReleaseDrawnTexture(textureName);
    texture = nullptr;
    shader = nullptr;
}

void ZSpriteDrawable::SetTexture(const char* fileName, ZHashedString name, ZBitmapLoadCallback callback)
{
    // The old texture goes only after the new one is held, so the same
    // name set again is not unloaded in between.
    ZTexture* old = texture;
    const ZHashedString oldName = textureName;
    textureName = name;
    texture = ZTextureMgr::StaticAcquireTexture(fileName, name, callback);
    if (old)
        ZReleaseDrawnTexture(oldName);
}

bool ZSpriteDrawable::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kDiffuseMap("DiffuseMap");
    if (param->name == kDiffuseMap)
    {
        param->SetTexture(textureName);
        return true;
    }
    return ZRenderObject::SetShaderParam(param, passName, owner);
}
