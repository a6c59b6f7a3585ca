#include "game/display/DisplayRegistration.h"

#include "game/display/CRTRefShader.h"
#include "game/display/TileMesh.h"
#include "game/display/WorldQuad.h"
#include "game/display/WorldShader.h"
#include "game/world/WorldEntities.h"

namespace
{
ZDrawable* MakeStaticMesh()
{
    return new WorldQuad(WorldQuad::Empty{});
}

ZDrawable* MakeAnimatedMesh()
{
    return new TileMesh();
}

ZShaderBase* MakeCRTRefShader()
{
    return new CRTRefShader();
}

ZShaderBase* MakeWorldShader()
{
    return new WorldShader();
}

void BuildStatic(ZDrawable* mesh, const RoomMap& map, i32 layer, i32 x0, i32 y0, i32 x1, i32 y1)
{
    if (WorldQuad* quad = dynamic_cast<WorldQuad*>(mesh))
        TileMesh::Build(quad, map, layer, x0, y0, x1, y1);
}

void GatherAnimated(ZDrawable* mesh, const RoomMap& map, i32 layer, i32 x0, i32 y0, i32 x1, i32 y1)
{
    if (TileMesh* tiles = dynamic_cast<TileMesh*>(mesh))
        tiles->GatherLayerTiles(map, layer, x0, y0, x1, y1);
}

void ClearLinks(ZDrawable* mesh)
{
    if (TileMesh* tiles = dynamic_cast<TileMesh*>(mesh))
        tiles->ClearAnimationLinks();
}
} // namespace

void RegisterDisplayWithWorld()
{
    WorldDisplayHooks& hooks = GetWorldDisplayHooks();
    hooks.makeStaticMesh = &MakeStaticMesh;
    hooks.makeAnimatedMesh = &MakeAnimatedMesh;
    hooks.makeShader = &MakeWorldShader;
    hooks.buildStatic = &BuildStatic;
    hooks.gatherAnimated = &GatherAnimated;
    hooks.clearAnimationLinks = &ClearLinks;
    hooks.makeCRTRefShader = &MakeCRTRefShader;
}
