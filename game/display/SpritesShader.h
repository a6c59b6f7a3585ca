// The sprites' shader: the effect "sprites.fxo" acquired under "Sprites
// Shader", technique "SpriteTech". It answers "MaskColor" (1, 0, 1, 1),
// the sheet colour that is not drawn; every other parameter goes to its
// parent render object (false without one). The per-sprite values come
// from the sprite drawable and its sprite (docs/effects.md).
#pragma once

#include "core/ZHashedString.h"
#include "render/ZShader.h"

// Shared: the NPCs' parameter blocks (NpcPalette) stand in front of one
// NPCShader, which is a sprite shader.
class SpritesShader : public ZSharedShader
{
public:
    // Acquires the effect and keeps the technique (none when the effect
    // lacks it).
    SpritesShader();
    // Releases the effect.
    ~SpritesShader() override;
    SpritesShader(const SpritesShader&) = delete;
    SpritesShader& operator=(const SpritesShader&) = delete;

    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    static constexpr const char* kEffectFile = "sprites.fxo";
    static constexpr const char* kName = "Sprites Shader";
    static constexpr const char* kTechnique = "SpriteTech";
};
