// A render object of the sprites: answers "DiffuseMap" with a texture of
// its own and draws with its own shader or, without one, its source
// object's.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZTypes.h"
#include "render/ZShader.h"

class ZTexture;

class ZDiffuseMapInstance : public ZRenderObject
{
public:
    ZDiffuseMapInstance() = default;
    // Drops the shader binding and releases the texture.
    ~ZDiffuseMapInstance() override;
    ZDiffuseMapInstance(const ZDiffuseMapInstance&) = delete;
    ZDiffuseMapInstance& operator=(const ZDiffuseMapInstance&) = delete;

    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;
    // Its own shader, else the source object's.
    virtual ZShaderBase* GetShader();
    virtual ZRenderObject* GetZero() { return nullptr; }
    virtual ZDrawable* GetSourceObject() { return source; }
    virtual void Reserved5(i32, i32) {}
    // Keeps the name and acquires the texture by file name under it
    // (releasing the one held before).
    virtual void SetTexture(ZHashedString name, const char* fileName);

    bool enabled = true;
    ZShaderBase* shader = nullptr;
    ZDrawable* source = nullptr;
    ZHashedString textureName;
    ZTexture* texture = nullptr;
};
