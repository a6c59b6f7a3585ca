/*
 * Turns the room map's tiles into textured quads along two paths. Build bakes static tiles once
 * into the parts of a WorldQuad, while GatherLayerTiles copies animated tiles into an instance
 * list that DrawAt writes into one dynamic vertex buffer on each draw. Both paths walk the rooms
 * with ForEachTile and lay out vertices with WriteCorners, so positions and corner order agree.
 * The instances point into the map's swatches, so ClearAnimationLinks or a new gather has to run
 * before those swatches go. The device buffers can be released and made again without losing the
 * instances.
 */
#include "game/display/TileMesh.h"

#include <cmath>
#include <vector>

#include "core/ZRandom.h"
#include "game/ZBaseGame.h"
#include "game/display/WorldQuad.h"
#include "game/world/RoomMap.h"
#include "render/ZRenderer.h"
#include "render/ZVertexData.h"

namespace
{
constexpr f32 kTile = 8.0f;
constexpr f32 kRoomWidth = 256.0f;
constexpr f32 kRoomHeight = 208.0f;

// The six indices of quad q (two triangles).
void QuadIndices(u32 q, u16* out)
{
    // Quad 1 gives 4, 6, 5, 5, 6, 7: two triangles that share the edge between corners 1 and 2 and
    // wind the same way. The casts hold up to q = 16383, whose last index is 65535.
    const u32 base = 4 * q;
    out[0] = static_cast<u16>(base);
    out[1] = static_cast<u16>(base + 2);
    out[2] = static_cast<u16>(base + 1);
    out[3] = static_cast<u16>(base + 1);
    out[4] = static_cast<u16>(base + 2);
    out[5] = static_cast<u16>(base + 3);
}

// Four corners: (x, y), (x + 8, y), (x, y + 8), (x + 8, y + 8).
struct Placement
{
    // Maps a swatch pixel to an atlas coordinate as offset + scale * pixel, separately for u and
    // v.
    f32 uOffset, vOffset, uScale, vScale;
};

void WriteCorners(f32* positions, f32* atlas, f32* subpalettes, f32 x, f32 y, f32 z, const Placement& place,
                  TileCell cell, SubpaletteEntry sub)
{
    for (i32 corner = 0; corner < 4; ++corner)
    {
        // Bit 0 of the corner number picks the x + 8 side and bit 1 the y + 8 side; corner 2 is
        // therefore (x, y + 8).
        const f32 dx = static_cast<f32>(corner & 1);
        const f32 dy = static_cast<f32>(corner >> 1);
        positions[corner * 3 + 0] = x + kTile * dx;
        positions[corner * 3 + 1] = y + kTile * dy;
        positions[corner * 3 + 2] = z;
        // For cell (3, 2), corner 1 samples pixel (24 + 8, 16) of the swatch.
        atlas[corner * 2 + 0] = place.uOffset + place.uScale * (kTile * static_cast<f32>(cell.Column) + kTile * dx);
        atlas[corner * 2 + 1] = place.vOffset + place.vScale * (kTile * static_cast<f32>(cell.Row) + kTile * dy);
        // All four corners carry the same subpalette coordinate, so it stays constant across the
        // quad when interpolated.
        subpalettes[corner * 2 + 0] = sub.u;
        subpalettes[corner * 2 + 1] = sub.v;
    }
}

// Visits the tiles of a layer over a room range in drawing order: room
// columns, room rows, tile columns, tile rows. Only rooms the map holds
// have tiles; a missing room is all empty tiles.
template <class Visit>
void ForEachTile(const RoomMap& map, i32 layer, i32 x0, i32 y0, i32 x1, i32 y1, Visit visit)
{
    // A layer out of range visits nothing, which gives Build an empty mesh and GatherLayerTiles an
    // empty list.
    if (layer < 0 || layer >= MapRoom::kLayers)
        return;
    // The walk goes over the rooms held and filters by key, so a range reaching far beyond the map
    // costs nothing extra.
    for (const auto& column : map.Columns)
    {
        if (column.key < x0 || column.key >= x1)
            continue;
        for (const auto& row : column.value)
        {
            if (row.key < y0 || row.key >= y1)
                continue;
            // The key is widened before the subtraction, so it is not done in 32 bits. Room column
            // 5 with current room 3 starts at x = 512.
            const f32 roomX = static_cast<f32>(static_cast<i64>(column.key) - map.CurrentRoomX) * kRoomWidth;
            const f32 roomY = static_cast<f32>(static_cast<i64>(row.key) - map.CurrentRoomY) * kRoomHeight;
            for (i32 tx = 0; tx < MapRoom::kWidth; ++tx)
                for (i32 ty = 0; ty < MapRoom::kHeight; ++ty)
                    visit(row.value.Tile(layer, tx, ty), roomX + kTile * tx, roomY + kTile * ty);
        }
    }
}

// A swatch the map holds and whose sheet is in the atlas.
bool SwatchInRange(const RoomMap& map, i32 swatch)
{
    // The bounds tests come first so that Swatches is indexed only with a valid number.
    return swatch >= 0 && swatch < static_cast<i32>(map.Swatches.Count()) && map.Swatches[swatch].InAtlas;
}

f64 GameClock()
{
    // Without a game the clock reads 0, so Render still works and shows the frames of time 0.
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    return game ? static_cast<f64>(game->SteppedTime) : 0.0;
}
} // namespace

f32 TileMesh::StaticDepth(i32 layer)
{
    switch (layer)
    {
    case 0: return 15.0f;
    case 1: return 14.0f;
    case 2: return -5.0f;
    default: return 0.0f;
    }
}

// For layers 0 to 2 these values interleave with StaticDepth as 15, 14.5, 14, 13.5, -5, -6, so
// each layer's animated tiles have a depth of their own just below its static ones.
f32 TileMesh::AnimatedDepth(i32 layer)
{
    switch (layer)
    {
    case 0: return 14.5f;
    case 1: return 13.5f;
    case 2: return -6.0f;
    default: return 0.0f;
    }
}

SubpaletteEntry TileMesh::SubpaletteCoordinate(const RoomMap& map, i32 selector)
{
    // The remap is looked up once and not followed further: with 7 to 9 and 9 to 12, selector 7
    // gives 9. The test for 255 comes afterwards, so a selector can be remapped to none.
    if (const auto* remapped = map.SubpaletteRemap.FindNode(selector))
        selector = remapped->value;
    if (selector == 255)
        return SubpaletteEntry();
    return SubpaletteTable::Get().At(selector);
}

TileCell TileMesh::PickFrame(const TileAnimation* animation, f64 seconds, f32 phase)
{
    if (!animation || animation->Frames.Count() == 0)
        return TileCell();
    const i32 count = static_cast<i32>(animation->Frames.Count());
    const f64 period = static_cast<f64>(animation->Period);
    // The negated comparison also catches a NaN period, which an ordinary "period <= 0" would let
    // through.
    if (!(period > 0.0) || !std::isfinite(period) || !std::isfinite(seconds))
        return animation->Frames[0];
    f64 t = seconds / period;
    // The phase is a fraction of the whole cycle: with 4 frames, a phase of 0.5 moves the
    // animation on by two frames.
    if (animation->RandomPhase)
        t += static_cast<f64>(phase);
    // Period is the time of the whole cycle, not of one frame. With 4 frames, a period of 2 and
    // 2.75 seconds, t is 1.375, the product 5.5 and the frame 5, which wraps to index 1.
    const f64 frame = std::trunc(static_cast<f64>(count) * t);
    // Finite inputs can still overflow to infinity here when the period is tiny.
    if (!std::isfinite(frame))
        return animation->Frames[0];
    // The wrap is done in f64 because the frame number may be too large for an i32. fmod keeps the
    // sign of its first argument, so frame -1 of 4 comes out as -1 and is moved up to 3.
    f64 index = std::fmod(frame, static_cast<f64>(count));
    if (index < 0.0)
        index += static_cast<f64>(count);
    i32 i = static_cast<i32>(index);
    if (i < 0 || i >= count)
        i = 0;
    return animation->Frames[i];
}

void TileMesh::Build(WorldQuad* mesh, const RoomMap& map, i32 layer, i32 x0, i32 y0, i32 x1, i32 y1)
{
    if (!mesh)
        return;
    // The old parts go first, so the first AddPart below fills the drawable's own geometry again.
    mesh->FreeParts();
    const f32 z = StaticDepth(layer);
    std::vector<f32> positions, atlas, subpalettes;
    u32 tiles = 0;

    // Closes the part gathered so far: at most kMaxTilesPerPart tiles, so
    // its 16-bit indices reach every vertex.
    auto flush = [&]() {
        // The last flush comes here with nothing gathered when no tile was kept or the count was
        // an exact multiple of kMaxTilesPerPart; no empty part is added.
        if (tiles == 0)
            return;
        std::vector<u16> indices(tiles * 6);
        for (u32 q = 0; q < tiles; ++q)
            QuadIndices(q, &indices[q * 6]);
        ZStreamDesc streams[3];
        // Strides are in bytes: three floats per position, two for each of the other streams. They
        // must match what WriteCorners writes.
        streams[0].data = positions.data();
        streams[0].stride = 12;
        streams[0].usageHint = kStreamPosition;
        streams[1].data = atlas.data();
        streams[1].stride = 8;
        streams[1].usageHint = kStreamTexCoord0;
        streams[2].data = subpalettes.data();
        streams[2].stride = 8;
        streams[2].usageHint = kStreamTexCoord0 + 1;
        ZVertexData* vertices = new ZVertexData();
        ZIndexBuffer* buffer = new ZIndexBuffer();
        vertices->Create(streams, 3, static_cast<i32>(tiles * 4));
        buffer->Create(static_cast<i32>(indices.size()), indices.data());
        // The mesh owns both buffers from here on and deletes them in FreeParts.
        mesh->AddPart(vertices, buffer);
        // The streams point straight into these vectors, so they are cleared only after Create has
        // used them.
        positions.clear();
        atlas.clear();
        subpalettes.clear();
        tiles = 0;
    };

    ForEachTile(map, layer, x0, y0, x1, y1, [&](const MapTile& tile, f32 x, f32 y) {
        if (tile.Source != kTileFromCell && tile.Source != kTileFromCustomTile)
            return;
        if (tile.Column == -1 || tile.Row == -1 || !SwatchInRange(map, tile.Swatch))
            return;
        const TileSwatch& swatch = map.Swatches[tile.Swatch];
        TileCell cell{tile.Column, tile.Row};
        // For a custom tile, Column is an index into CustomTiles, and ParseTileFlag turns that
        // entry into the real cell. Row plays no part in this, though a Row of -1 has already
        // dropped the tile.
        if (tile.Source == kTileFromCustomTile)
        {
            if (tile.Column < 0 || tile.Column >= static_cast<i32>(swatch.CustomTiles.Count()))
                return;
            if (!ParseTileFlag(swatch.CustomTiles[tile.Column], cell.Column, cell.Row))
                return;
        }
        // Room for one tile: 4 corners of 3, 2 and 2 floats. The pointers are taken after all
        // three resizes because a resize may move the storage.
        positions.resize(positions.size() + 12);
        atlas.resize(atlas.size() + 8);
        subpalettes.resize(subpalettes.size() + 8);
        WriteCorners(&positions[positions.size() - 12], &atlas[atlas.size() - 8], &subpalettes[subpalettes.size() - 8],
                     x, y, z, Placement{swatch.AtlasU, swatch.AtlasV, swatch.TexelU, swatch.TexelV}, cell,
                     SubpaletteCoordinate(map, tile.Subpalette));
        if (++tiles == static_cast<u32>(WorldQuad::kMaxTilesPerPart))
            flush();
    });
    flush();
}

TileMesh::TileMesh()
{
    enabled = true;
    CreateDeviceResources();
}

TileMesh::~TileMesh()
{
    ReleaseDeviceResources();
    // The renderer may already be gone, so it is only looked up, not created.
    if (ZRenderer* renderer = ZRenderer::GetExisting())
        renderer->RemoveDynamicResource(this);
}

void TileMesh::CreateDeviceResources()
{
    // Each block makes only what is missing, so after a release all three resources are made
    // again.
    if (!batchVertices)
    {
        // One zero array serves all three streams: it is sized for the widest, and the two-float
        // streams read only its first part.
        std::vector<f32> zeros(kBatchQuads * 4 * 3, 0.0f);
        ZStreamDesc streams[3];
        streams[0].data = zeros.data();
        streams[0].stride = 12;
        streams[0].usageHint = kStreamPosition;
        streams[0].dynamic = true;
        streams[1].data = zeros.data();
        streams[1].stride = 8;
        streams[1].usageHint = kStreamTexCoord0;
        streams[1].dynamic = true;
        streams[2].data = zeros.data();
        streams[2].stride = 8;
        streams[2].usageHint = kStreamTexCoord0 + 1;
        streams[2].dynamic = true;
        batchVertices = new ZVertexData();
        batchVertices->Create(streams, 3, kBatchQuads * 4);
    }
    if (!batchIndices)
    {
        // The indices never change, because every batch writes its quads from the start of the
        // vertex buffer.
        u16 indices[kBatchQuads * 6];
        for (u32 q = 0; q < static_cast<u32>(kBatchQuads); ++q)
            QuadIndices(q, &indices[q * 6]);
        batchIndices = new ZIndexBuffer();
        batchIndices->Create(kBatchQuads * 6, indices);
    }
    if (!phases)
    {
        // Renewing the resources draws new phases, so randomly phased animations jump to another
        // frame then.
        phases = new f32[kPhaseCount];
        for (i32 i = 0; i < kPhaseCount; ++i)
            phases[i] = static_cast<f32>(ZRand()) / static_cast<f32>(kZRandMax);
    }
    if (ZRenderer* renderer = ZRenderer::GetExisting())
        renderer->AddDynamicResource(this);
}

void TileMesh::ReleaseDeviceResources()
{
    // The pointers must become null: CreateDeviceResources tests them to know what to make, and
    // DrawAt draws nothing while a buffer is missing.
    delete batchVertices;
    batchVertices = nullptr;
    delete batchIndices;
    batchIndices = nullptr;
    delete[] phases;
    phases = nullptr;
}

void TileMesh::GatherLayerTiles(const RoomMap& map, i32 layer, i32 x0, i32 y0, i32 x1, i32 y1)
{
    instances.Clear();
    const f32 z = AnimatedDepth(layer);
    ForEachTile(map, layer, x0, y0, x1, y1, [&](const MapTile& tile, f32 x, f32 y) {
        if (tile.Source != kTileFromAnimation || !SwatchInRange(map, tile.Swatch))
            return;
        const TileSwatch& swatch = map.Swatches[tile.Swatch];
        TileInstance instance;
        instance.x = x;
        instance.y = y;
        instance.z = z;
        // An index out of range still adds the tile, with a null animation. Otherwise the pointer
        // refers into the map's own swatch and is valid only as long as that swatch stays put.
        if (tile.Column >= 0 && tile.Column < static_cast<i32>(swatch.Animations.Count()))
            instance.animation = &swatch.Animations[tile.Column];
        instance.uScale = swatch.TexelU;
        instance.vScale = swatch.TexelV;
        instance.uOffset = swatch.AtlasU;
        instance.vOffset = swatch.AtlasV;
        // The remap is the map's, so it is applied here, once.
        instance.subpalette = tile.Subpalette;
        // DrawAt has no map, so a remap changed later shows only after the next gather.
        if (const auto* remapped = map.SubpaletteRemap.FindNode(tile.Subpalette))
            instance.subpalette = remapped->value;
        instances.Add(instance);
    });
}

// The instances stay and keep drawing, each with PickFrame's default cell, until the next
// GatherLayerTiles.
void TileMesh::ClearAnimationLinks()
{
    for (TileInstance& instance : instances)
        instance.animation = nullptr;
}

void TileMesh::Render(ZRenderer* renderer, ZRenderObject* renderInstance)
{
    (void)renderInstance;
    DrawAt(renderer, GameClock());
}

i32 TileMesh::DrawAt(ZRenderer* renderer, f64 seconds)
{
    if (!renderer || !batchVertices || !batchIndices || instances.Count() == 0)
        return 0;
    const SubpaletteTable& table = SubpaletteTable::Get();
    i32 batches = 0;
    const u32 total = instances.Count();
    // 300 instances are drawn as batches of 128, 128 and 44, and the answer is 3.
    for (u32 first = 0; first < total; first += kBatchQuads)
    {
        const u32 quads = (total - first) < static_cast<u32>(kBatchQuads) ? (total - first) : kBatchQuads;
        f32* positions = static_cast<f32*>(batchVertices->LockStream(0, true));
        f32* atlas = static_cast<f32*>(batchVertices->LockStream(1, true));
        f32* subpalettes = static_cast<f32*>(batchVertices->LockStream(2, true));
        if (positions && atlas && subpalettes)
        {
            for (u32 q = 0; q < quads; ++q)
            {
                const u32 i = first + q;
                const TileInstance& instance = instances[i];
                // The phase follows the instance's place in the list, so a tile keeps its phase
                // from draw to draw while the list is unchanged.
                const TileCell cell = PickFrame(instance.animation, seconds, phases ? phases[i % kPhaseCount] : 0.0f);
                // The remap was applied when gathering, so the table is read directly;
                // SubpaletteCoordinate would remap a second time.
                const SubpaletteEntry sub =
                    instance.subpalette == 255 ? SubpaletteEntry() : table.At(instance.subpalette);
                WriteCorners(positions + q * 12, atlas + q * 8, subpalettes + q * 8, instance.x, instance.y,
                             instance.z,
                             Placement{instance.uOffset, instance.vOffset, instance.uScale, instance.vScale}, cell,
                             sub);
            }
        }
        batchVertices->UnlockStream(0);
        batchVertices->UnlockStream(1);
        batchVertices->UnlockStream(2);
        renderer->SetVertexData(batchVertices);
        renderer->SetIndexBuffer(batchIndices);
        // A short batch uses only the front of the index buffer: 44 quads draw 88 triangles.
        renderer->DrawIndexedTriangles(quads * 2);
        ++batches;
    }
    return batches;
}
