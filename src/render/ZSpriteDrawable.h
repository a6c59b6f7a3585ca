// The drawable of a sprite: one textured quad.
//
// It draws the geometry of a shared mesh (the game's unit quad), on which
// it holds a counted reference, through its own shader, and answers
// "DiffuseMap" with its own texture; every other parameter is asked of its
// parent chain (the sprite that owns it). In the render passes it stands
// as a render instance of the shared mesh, so the parameters it answers
// are those an effect declares with the scope "RendInst".
//
// Deleting it releases its texture (taken off the effect's parameters first
// when that is its last reference) and its reference on the mesh.
#pragma once

#include "core/ZHashedString.h"
#include "render/ZShader.h"
#include "render/ZTextureMgr.h"

class ZTexture;

class ZSpriteDrawable : public ZRenderObjectRef
{
public:
    // Enabled, with the shader (not owned) and a reference on the mesh
    // (either may be null: without a mesh nothing is drawn).
    ZSpriteDrawable(ZDrawable* mesh, ZShaderBase* spriteShader);
    ~ZSpriteDrawable() override;
    ZSpriteDrawable(const ZSpriteDrawable&) = delete;
    ZSpriteDrawable& operator=(const ZSpriteDrawable&) = delete;

    // Acquires the texture registered under name, loading it from the file
    // with the callback when no texture has that name yet; the texture
    // held before is released afterwards.
    void SetTexture(const char* fileName, ZHashedString name, ZBitmapLoadCallback callback);

    // "DiffuseMap": the texture; anything else goes up the parent chain.
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    ZHashedString textureName;
    ZTexture* texture = nullptr;
};
