// The tile meshes: which tiles the static and animated meshes take, where
// their corners and atlas coordinates go, the subpalette coordinate, the
// frame an animation shows (and what bad animation data shows), the
// batches of the animated mesh and the split of a large layer into parts
// of 16-bit indices.
#include <cmath>
#include <limits>

#include "DisplayTestUtil.h"
#include "game/display/SubpaletteTable.h"
#include "game/display/TileMesh.h"
#include "game/display/WorldQuad.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZVertexData.h"

namespace
{
class TileMeshTest : public OffscreenRenderer
{
protected:
    void SetUp() override
    {
        OffscreenRenderer::SetUp();
        SubpaletteTable& table = SubpaletteTable::Get();
        table.Clear();
        for (f32 v : {0.0f, 0.25f, 0.5f})
        {
            SubpaletteEntry entry;
            entry.u = 0.125f;
            entry.v = v;
            table.entries.Add(entry);
        }
    }

    void TearDown() override
    {
        SubpaletteTable::Get().Clear();
        OffscreenRenderer::TearDown();
    }

    // Stream s of a vertex data as floats.
    static std::vector<f32> Stream(ZVertexData* vertices, i32 s)
    {
        const i32 floats = vertices->GetStride(s) / 4 * vertices->GetVertexCount();
        const f32* data = static_cast<const f32*>(vertices->LockStream(s, false));
        std::vector<f32> out(data, data + floats);
        vertices->UnlockStream(s);
        return out;
    }

    RoomMap map;
};

TEST_F(TileMeshTest, BuildKeepsCellsAndCustomTilesOfTheLayerInTheWorldFrame)
{
    map.Swatches.Add(Swatch(0.5f, 0.25f));
    CustomTile custom;
    CustomTileState idle, active;
    idle.Cell = TileCell{6, 0};
    active.Cell = TileCell{7, 0};
    custom.States.Add(idle);
    custom.States.Add(active);
    map.Swatches[0].CustomTiles.Add(custom);
    map.Swatches[0].CustomTiles.Add(CustomTile()); // no state: not drawn
    map.CurrentRoomX = 1;
    map.CurrentRoomY = 0;
    MapRoom& room = EmptyRoom(map, 2, 1);
    room.Tile(1, 3, 4) = Tile(kTileFromCell, 2, 1);
    room.Tile(1, 5, 0) = Tile(kTileFromCustomTile, 0, 0);
    // Left out: an animation, the empty tile, a cell of -1, a swatch the
    // map does not hold, a custom tile without a state, another layer.
    room.Tile(1, 0, 0) = Tile(kTileFromAnimation, 0, 0);
    room.Tile(1, 0, 2) = Tile(kTileFromCell, -1, 0);
    room.Tile(1, 0, 3) = Tile(kTileFromCell, 1, 1, 4);
    room.Tile(1, 0, 4) = Tile(kTileFromCell, 1, 1, -1);
    room.Tile(1, 0, 5) = Tile(kTileFromCustomTile, 1, 0);
    room.Tile(1, 0, 6) = Tile(kTileFromCustomTile, 9, 0);
    room.Tile(0, 7, 7) = Tile(kTileFromCell, 0, 0);

    WorldQuad mesh{WorldQuad::Empty{}};
    TileMesh::Build(&mesh, map, 1, 0, 0, 3, 2);
    ASSERT_EQ(mesh.GetPartCount(), 1);
    ASSERT_EQ(mesh.vertexData->GetVertexCount(), 8);
    EXPECT_EQ(mesh.indexBuffer->GetIndexCount(), 12);

    // Room (2, 1) is one room right of and one below the current room (1, 0).
    const std::vector<f32> positions = Stream(mesh.vertexData, 0);
    const f32 x = 256.0f + 8.0f * 3, y = 208.0f + 8.0f * 4;
    const f32 expected[12] = {x, y, 14.0f, x + 8, y, 14.0f, x, y + 8, 14.0f, x + 8, y + 8, 14.0f};
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(positions[i], expected[i]) << i;
    // Tile columns in order: (3, 4) first, then (5, 0), whose custom tile
    // shows its first state (no kill property names the second).
    const std::vector<f32> atlas = Stream(mesh.vertexData, 1);
    EXPECT_FLOAT_EQ(atlas[0], 0.5f + 16.0f / 64.0f);
    EXPECT_FLOAT_EQ(atlas[1], 0.25f + 8.0f / 64.0f);
    EXPECT_FLOAT_EQ(atlas[6], 0.5f + 24.0f / 64.0f); // corner 3: cell + 8 pixels
    EXPECT_FLOAT_EQ(atlas[7], 0.25f + 16.0f / 64.0f);
    EXPECT_FLOAT_EQ(atlas[8], 0.5f + 48.0f / 64.0f); // custom tile: cell (6, 0)
    EXPECT_FLOAT_EQ(atlas[9], 0.25f);
}

TEST_F(TileMeshTest, BuildWithNoTileLeavesTheMeshEmpty)
{
    map.Swatches.Add(Swatch(0.0f, 0.0f));
    EmptyRoom(map, 0, 0);
    WorldQuad mesh{WorldQuad::Empty{}};
    TileMesh::Build(&mesh, map, 0, 0, 0, 1, 1);
    EXPECT_EQ(mesh.GetPartCount(), 0);
    EXPECT_EQ(mesh.vertexData, nullptr);
    EXPECT_EQ(mesh.indexBuffer, nullptr);
    mesh.Render(renderer, nullptr); // draws nothing
}

TEST_F(TileMeshTest, DepthsByLayer)
{
    const struct
    {
        i32 layer;
        f32 fixed, animated;
    } cases[] = {{0, 15.0f, 14.5f}, {1, 14.0f, 13.5f}, {2, -5.0f, -6.0f}, {3, 0.0f, 0.0f}, {-1, 0.0f, 0.0f}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(TileMesh::StaticDepth(c.layer), c.fixed) << c.layer;
        EXPECT_EQ(TileMesh::AnimatedDepth(c.layer), c.animated) << c.layer;
    }
}

// 20 full rooms hold 16640 tiles: more than 16-bit indices reach in one
// buffer, so the layer is kept as two parts whose indices stay in range.
TEST_F(TileMeshTest, ALayerOfTwentyFullRoomsIsSplitIntoPartsOf16BitIndices)
{
    map.Swatches.Add(Swatch(0.0f, 0.0f));
    for (i32 rx = 0; rx < 20; ++rx)
        map.GetRoom(rx, 0); // new rooms hold cell (0, 0) everywhere
    WorldQuad mesh{WorldQuad::Empty{}};
    TileMesh::Build(&mesh, map, 1, 0, 0, 20, 1);
    ASSERT_EQ(mesh.GetPartCount(), 2);
    EXPECT_EQ(mesh.vertexData->GetVertexCount(), 4 * WorldQuad::kMaxTilesPerPart);
    EXPECT_EQ(mesh.moreParts[0].vertices->GetVertexCount(), 4 * (20 * 832 - WorldQuad::kMaxTilesPerPart));
    EXPECT_EQ(mesh.moreParts[0].indices->GetIndexCount(), 6 * (20 * 832 - WorldQuad::kMaxTilesPerPart));
    // The second part starts at the tile after the first part's last one.
    const std::vector<f32> second = Stream(mesh.moreParts[0].vertices, 0);
    const i32 tile = WorldQuad::kMaxTilesPerPart; // tile 16384: room 19, column 22, row 4
    EXPECT_FLOAT_EQ(second[0], (tile / 832) * 256.0f + ((tile % 832) / 26) * 8.0f);
    EXPECT_FLOAT_EQ(second[1], ((tile % 832) % 26) * 8.0f);
    UsePlainProgram();
    const u32 draws = renderer->GetDevice()->GetDrawCount();
    mesh.Render(renderer, nullptr);
    EXPECT_EQ(renderer->GetDevice()->GetDrawCount(), draws + 2);
}

TEST_F(TileMeshTest, SubpaletteCoordinates)
{
    map.SubpaletteRemap.Insert(7, 2);
    map.SubpaletteRemap.Insert(255, 1);
    RoomMap plain;
    const struct
    {
        const RoomMap* map;
        i32 selector;
        f32 v; // u is 0.125 for a table entry, 0 for none
        bool none;
    } cases[] = {
        {&plain, 1, 0.25f, false}, {&plain, 255, 0.0f, true}, {&plain, 3, 0.0f, true},
        {&plain, -4, 0.0f, true},  {&map, 7, 0.5f, false},    {&map, 255, 0.25f, false},
        {&map, 0, 0.0f, false},
    };
    for (const auto& c : cases)
    {
        const SubpaletteEntry e = TileMesh::SubpaletteCoordinate(*c.map, c.selector);
        EXPECT_FLOAT_EQ(e.u, c.none ? 0.0f : 0.125f) << c.selector;
        EXPECT_FLOAT_EQ(e.v, c.v) << c.selector;
    }
}

TEST_F(TileMeshTest, FramesOfAnimations)
{
    const TileAnimation three = Animation({{0, 1}, {1, 1}, {2, 1}}, 0.6f, false);
    const TileAnimation phased = Animation({{0, 1}, {1, 1}, {2, 1}}, 0.6f, true);
    const TileAnimation empty = Animation({}, 0.6f, false);
    const TileAnimation still = Animation({{4, 2}, {5, 2}}, 0.0f, false);
    const TileAnimation backwards = Animation({{4, 2}, {5, 2}}, -1.0f, false);
    const TileAnimation notANumber = Animation({{4, 2}, {5, 2}}, std::numeric_limits<f32>::quiet_NaN(), false);
    const TileAnimation tiny = Animation({{4, 2}, {5, 2}}, 1e-30f, true);
    const struct
    {
        const TileAnimation* animation;
        f64 seconds;
        f32 phase;
        TileCell cell;
    } cases[] = {
        {&three, 0.0, 0.9f, {0, 1}},      {&three, 0.25, 0.9f, {1, 1}},   {&three, 0.45, 0.0f, {2, 1}},
        {&three, 0.61, 0.0f, {0, 1}},     {&phased, 0.0, 0.5f, {1, 1}},   {&phased, 0.25, 0.5f, {2, 1}},
        {&phased, 0.0, 1.0f, {0, 1}},     {&empty, 3.0, 0.0f, {0, 0}},    {nullptr, 3.0, 0.0f, {0, 0}},
        {&still, 3.0, 0.0f, {4, 2}},      {&backwards, 3.0, 0.0f, {4, 2}}, {&notANumber, 3.0, 0.0f, {4, 2}},
        {&tiny, 1e9, 0.5f, {4, 2}},       {&three, -0.25, 0.0f, {2, 1}},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const auto& c = cases[i];
        const TileCell cell = TileMesh::PickFrame(c.animation, c.seconds, c.phase);
        EXPECT_EQ(cell.Column, c.cell.Column) << "case " << i;
        EXPECT_EQ(cell.Row, c.cell.Row) << "case " << i;
    }
}

TEST_F(TileMeshTest, RandomPhasesLieInZeroToOne)
{
    TileMesh mesh;
    ASSERT_NE(mesh.GetPhases(), nullptr);
    for (i32 i = 0; i < TileMesh::kPhaseCount; ++i)
    {
        EXPECT_GE(mesh.GetPhases()[i], 0.0f);
        EXPECT_LE(mesh.GetPhases()[i], 1.0f);
    }
}

TEST_F(TileMeshTest, GatherTakesAnimatedTilesAndDrawsThemInBatchesOf128)
{
    map.Swatches.Add(Swatch(0.25f, 0.5f));
    map.Swatches[0].Animations.Add(Animation({{0, 1}, {1, 1}}, 1.0f, false));
    map.SubpaletteRemap.Insert(5, 2);
    MapRoom& room = EmptyRoom(map, 0, 0);
    TileMesh mesh;
    UsePlainProgram();

    // No animated tile: no instance, no draw.
    mesh.GatherLayerTiles(map, 1, 0, 0, 1, 1);
    EXPECT_EQ(mesh.GetInstances().Count(), 0u);
    const u32 draws = renderer->GetDevice()->GetDrawCount();
    EXPECT_EQ(mesh.DrawAt(renderer, 0.0), 0);
    EXPECT_EQ(renderer->GetDevice()->GetDrawCount(), draws);

    // 129 animated tiles (one of them with an animation index the swatch
    // does not hold), plus tiles that do not count.
    i32 made = 0;
    for (i32 tx = 0; tx < 32 && made < 129; ++tx)
        for (i32 ty = 0; ty < 26 && made < 129; ++ty, ++made)
            room.Tile(1, tx, ty) = Tile(kTileFromAnimation, made == 1 ? 3 : 0, 0, 0, made == 0 ? 5 : 0);
    room.Tile(1, 31, 25) = Tile(kTileFromAnimation, 0, 0, 2);
    room.Tile(0, 31, 25) = Tile(kTileFromAnimation, 0, 0);
    mesh.GatherLayerTiles(map, 1, 0, 0, 1, 1);
    ASSERT_EQ(mesh.GetInstances().Count(), 129u);
    const TileInstance& first = mesh.GetInstances()[0];
    EXPECT_EQ(first.z, 13.5f);
    EXPECT_EQ(first.subpalette, 2); // remapped once, at gathering
    EXPECT_EQ(first.uOffset, 0.25f);
    EXPECT_EQ(mesh.GetInstances()[1].animation, nullptr);
    EXPECT_EQ(mesh.DrawAt(renderer, 0.5), 2);
    EXPECT_EQ(renderer->GetDevice()->GetDrawCount(), draws + 2);

    // The batch buffer holds the last batch: one tile, the 129th, at
    // time 0.5 showing frame 1, with subpalette entry 0.
    mesh.ClearAnimationLinks();
    for (const TileInstance& instance : mesh.GetInstances())
        EXPECT_EQ(instance.animation, nullptr);
    EXPECT_EQ(mesh.DrawAt(renderer, 0.5), 2); // draws cell (0, 0) without animations
}

TEST_F(TileMeshTest, TheDynamicBufferHoldsEachTilesFrameAndSubpalette)
{
    map.Swatches.Add(Swatch(0.25f, 0.5f));
    map.Swatches[0].Animations.Add(Animation({{0, 1}, {1, 1}}, 1.0f, false));
    MapRoom& room = EmptyRoom(map, 0, 0);
    room.Tile(2, 1, 2) = Tile(kTileFromAnimation, 0, 0, 0, 1);
    room.Tile(2, 1, 3) = Tile(kTileFromAnimation, 0, 0, 0, 255);
    room.Tile(2, 1, 4) = Tile(kTileFromAnimation, 7, 0, 0, 40);
    TileMesh mesh;
    mesh.GatherLayerTiles(map, 2, 0, 0, 1, 1);
    ASSERT_EQ(mesh.DrawAt(renderer, 0.75), 1);
    ZVertexData* vertices = renderer->GetBoundVertexData();
    ASSERT_NE(vertices, nullptr);
    const std::vector<f32> positions = Stream(vertices, 0);
    const std::vector<f32> atlas = Stream(vertices, 1);
    const std::vector<f32> subpalettes = Stream(vertices, 2);
    EXPECT_FLOAT_EQ(positions[0], 8.0f);
    EXPECT_FLOAT_EQ(positions[1], 16.0f);
    EXPECT_FLOAT_EQ(positions[2], -6.0f);
    // Frame 1 of 2 at 0.75 s of a 1 s cycle: cell (1, 1).
    EXPECT_FLOAT_EQ(atlas[0], 0.25f + 8.0f / 64.0f);
    EXPECT_FLOAT_EQ(atlas[1], 0.5f + 8.0f / 64.0f);
    // Tile 2 has no subpalette; tile 3 an unknown animation and a selector
    // beyond the table: cell (0, 0) and no subpalette.
    EXPECT_FLOAT_EQ(subpalettes[1], 0.25f);
    EXPECT_FLOAT_EQ(subpalettes[8 + 0], 0.0f);
    EXPECT_FLOAT_EQ(subpalettes[8 + 1], 0.0f);
    EXPECT_FLOAT_EQ(atlas[16 + 0], 0.25f);
    EXPECT_FLOAT_EQ(atlas[16 + 1], 0.5f);
    EXPECT_FLOAT_EQ(subpalettes[16 + 1], 0.0f);
}

TEST_F(TileMeshTest, ASwatchOutsideTheAtlasIsNotDrawn)
{
    map.Swatches.Add(Swatch(0.0f, 0.0f));
    map.Swatches[0].InAtlas = false;
    map.Swatches[0].Animations.Add(Animation({{0, 1}}, 1.0f, false));
    MapRoom& room = EmptyRoom(map, 0, 0);
    room.Tile(1, 0, 0) = Tile(kTileFromCell, 1, 0);
    room.Tile(1, 0, 1) = Tile(kTileFromAnimation, 0, 0);
    WorldQuad quad{WorldQuad::Empty{}};
    TileMesh::Build(&quad, map, 1, 0, 0, 1, 1);
    EXPECT_EQ(quad.GetPartCount(), 0);
    TileMesh mesh;
    mesh.GatherLayerTiles(map, 1, 0, 0, 1, 1);
    EXPECT_EQ(mesh.GetInstances().Count(), 0u);
}
} // namespace
