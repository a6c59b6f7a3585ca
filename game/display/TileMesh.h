// The world's tile meshes: quads of 8 x 8 pixels, one per tile, with three
// streams (position; atlas coordinate into "Texture_WorldTiles"; subpalette
// coordinate into "Texture_Subpalette_Atlas"), drawn by WorldShader.
//
// Tiles that never change on screen (swatch cells and custom tiles) are
// baked by TileMesh::Build into a layer's WorldQuad. Animated tiles are
// gathered by a TileMesh and streamed each time it is drawn, in batches of
// at most 128 quads through one dynamic buffer of 512 vertices, each tile
// showing the current frame of its animation.
//
// Tile (tx, ty) of room (rx, ry) sits at x = (rx - the room map's current
// room x) * 256 + 8 tx, y = (ry - current room y) * 208 + 8 ty: the world
// frame of the room map, shared with the entities. Depth by layer: static
// 15, 14, -5; animated 14.5, 13.5, -6; 0 for any other layer.
//
// Bad data draws something harmless rather than failing: a subpalette
// selector outside the subpalette table draws as none (0, 0); an animation
// index outside the swatch's animations, an animation without frames or a
// period that is not a positive number shows the animation's first cell
// (cell (0, 0) without one). Main thread only.
#pragma once

#include "core/ZArray.h"
#include "core/ZTypes.h"
#include "game/display/SubpaletteTable.h"
#include "game/world/TileSwatch.h"
#include "render/ZShader.h"

class RoomMap;
class WorldQuad;

struct TileInstance
{
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 z = 0.0f;
    // Null when the tile's animation index is outside its swatch's list.
    const TileAnimation* animation = nullptr;
    f32 uScale = 0.0f;
    f32 vScale = 0.0f;
    f32 uOffset = 0.0f;
    f32 vOffset = 0.0f;
    // The selector after the map's remap.
    i32 subpalette = 0;
};

class TileMesh : public ZDrawable
{
public:
    static constexpr i32 kBatchQuads = 128;
    static constexpr i32 kPhaseCount = 128;

    // Visible, no instances, device resources made.
    TileMesh();
    ~TileMesh() override;
    TileMesh(const TileMesh&) = delete;
    TileMesh& operator=(const TileMesh&) = delete;

    // Replaces the mesh's geometry with the static tiles (source 0 or 2)
    // of the layer over the rooms x0 <= rx < x1, y0 <= ry < y1. Tiles with
    // a cell of -1, a swatch the map does not hold, or a custom tile
    // without a state are left out; no tile leaves the mesh empty.
    static void Build(WorldQuad* mesh, const RoomMap& map, i32 layer, i32 x0, i32 y0, i32 x1, i32 y1);

    // Rebuilds the instances from the animated tiles (source 1) of the
    // layer over the rooms.
    void GatherLayerTiles(const RoomMap& map, i32 layer, i32 x0, i32 y0, i32 x1, i32 y1);
    // Forgets every instance's animation (the swatches that own them are
    // about to go).
    void ClearAnimationLinks();

    // Draws every instance at the game's fixed-step clock.
    void Render(ZRenderer* renderer, ZRenderObject* renderInstance) override;
    // The same at a given time in seconds; answers the batches drawn.
    i32 DrawAt(ZRenderer* renderer, f64 seconds);

    void ReleaseDynamicResources() override { ReleaseDeviceResources(); }
    void RenewDynamicResources() override { CreateDeviceResources(); }
    void CreateDeviceResources();
    void ReleaseDeviceResources();

    // The subpalette coordinate of a selector: through the map's remap when
    // it holds the selector; 255 and selectors outside the table give
    // (0, 0).
    static SubpaletteEntry SubpaletteCoordinate(const RoomMap& map, i32 selector);
    // The cell an animation shows at a time: frame trunc(count x (time /
    // period + phase)) mod count, the phase added only with the random-phase
    // flag.
    static TileCell PickFrame(const TileAnimation* animation, f64 seconds, f32 phase);
    // The depth of a layer's static and animated tiles.
    static f32 StaticDepth(i32 layer);
    static f32 AnimatedDepth(i32 layer);

    const ZArray<TileInstance>& GetInstances() const { return instances; }
    const f32* GetPhases() const { return phases; }

private:
    ZArray<TileInstance> instances;
    f32* phases = nullptr;
    ZVertexData* batchVertices = nullptr;
    ZIndexBuffer* batchIndices = nullptr;
};
