// The world's shaders.
//
// WorldShader draws the tile meshes: the effect "world.fxo" acquired under
// "World Shader", technique "WorldTech". It answers "MaskColor" (1, 0, 1,
// 1), "DiffuseMap" (the tile atlas "Texture_WorldTiles"),
// "SubpaletteAtlasMap" ("Texture_Subpalette_Atlas") and "RcpSubPalAtlasDims"
// (the subpalette table's reciprocal width); every other parameter goes to
// its parent render object (false without one).
//
// NPCShader is the sprite shader of the non-player characters: it holds
// "sprites.fxo" as a sprite shader does and draws with "npc.fxo" (under
// "NPC Shader", technique "NPCTech", which replaces the sprite technique
// when the effect has it). Each character stands in front of the one shared
// NPCShader with an NpcPalette, which answers "RedColor", "GreenColor" and
// "BlueColor" with its own three colours (opaque black when new).
#pragma once

#include "core/ZHashedString.h"
#include "game/display/SpritesShader.h"
#include "render/ZShader.h"

class WorldShader : public ZShaderBase
{
public:
    WorldShader();
    ~WorldShader() override;
    WorldShader(const WorldShader&) = delete;
    WorldShader& operator=(const WorldShader&) = delete;

    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    static constexpr const char* kEffectFile = "world.fxo";
    static constexpr const char* kName = "World Shader";
    static constexpr const char* kTechnique = "WorldTech";
    static constexpr const char* kTileAtlas = "Texture_WorldTiles";
    static constexpr const char* kSubpaletteAtlas = "Texture_Subpalette_Atlas";
};

class NPCShader : public SpritesShader
{
public:
    NPCShader();
    ~NPCShader() override;

    static constexpr const char* kEffectFile = "npc.fxo";
    static constexpr const char* kName = "NPC Shader";
    static constexpr const char* kTechnique = "NPCTech";
};

class NpcPalette : public ZShaderParamBlock
{
public:
    explicit NpcPalette(NPCShader* shared);

    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;
    // The shared shader this block stands in front of.
    NPCShader* GetSharedShader() const;

    f32 redColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    f32 greenColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    f32 blueColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};
