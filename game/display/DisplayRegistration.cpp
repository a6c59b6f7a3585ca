#include "game/display/DisplayRegistration.h"

#include "game/display/SpritesShader.h"
#include "game/display/WorldQuad.h"
#include "game/standins/SpriteDemoStandIn.h"

namespace
{
ZDrawable* MakeSpriteQuad()
{
    return new WorldQuad();
}

ZShaderBase* MakeSpritesShader()
{
    return new SpritesShader();
}
} // namespace

void RegisterDisplayWithGame()
{
    SpriteDemoStandIn::SetFactories(&MakeSpriteQuad, &MakeSpritesShader);
}
