/*
 * Fills the hook tables through which the world and the NPCs make and fill their display objects.
 * The hooks pass base class pointers, so the functions here cast to the concrete type before using
 * it. An object of another type, or null, is left alone. The tables must be filled before an
 * entity calls through them.
 */
#include "game/display/DisplayRegistration.h"

#include "game/display/CRTRefShader.h"
#include "game/display/TileMesh.h"
#include "game/display/WorldQuad.h"
#include "game/display/WorldShader.h"
#include "game/world/NPCComponent.h"
#include "game/world/WorldEntities.h"

namespace
{
ZDrawable* MakeStaticMesh()
{
    // Made without tiles; BuildStatic fills it in later for a given layer and rectangle.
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
    // The tile building is TileMesh's static function, though the mesh it fills is a WorldQuad.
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

ZSharedShader* MakeNPCShader()
{
    return new NPCShader();
}

ZShaderParamBlock* MakeNpcPalette(ZSharedShader* shared)
{
    // The palette is built on the shared NPC shader, so a shader of another type gives null and no
    // palette.
    NPCShader* npcShader = dynamic_cast<NPCShader*>(shared);
    return npcShader ? new NpcPalette(npcShader) : nullptr;
}

void SetNpcColors(ZShaderParamBlock* block, const f32 colors[3][4])
{
    NpcPalette* palette = dynamic_cast<NpcPalette*>(block);
    if (!palette)
        return;
    // The first index picks the colour and the second its component: colors[1][3] becomes the
    // fourth component of greenColor.
    for (i32 i = 0; i < 4; ++i)
    {
        palette->redColor[i] = colors[0][i];
        palette->greenColor[i] = colors[1][i];
        palette->blueColor[i] = colors[2][i];
    }
}
} // namespace

void RegisterDisplayWithWorld()
{
    // The table is taken by reference, so these assignments change the one the world reads.
    // Repeating them stores the same pointers.
    WorldDisplayHooks& hooks = GetWorldDisplayHooks();
    hooks.makeStaticMesh = &MakeStaticMesh;
    hooks.makeAnimatedMesh = &MakeAnimatedMesh;
    hooks.makeShader = &MakeWorldShader;
    hooks.buildStatic = &BuildStatic;
    hooks.gatherAnimated = &GatherAnimated;
    hooks.clearAnimationLinks = &ClearLinks;
    hooks.makeCRTRefShader = &MakeCRTRefShader;
    NPCDisplayHooks& npc = GetNPCDisplayHooks();
    npc.makeSharedShader = &MakeNPCShader;
    npc.makePalette = &MakeNpcPalette;
    npc.setColors = &SetNpcColors;
}
