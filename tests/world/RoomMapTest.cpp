// The room map's data model: rooms made on demand, the shared empty tile,
// cells moved into neighbouring rooms, tile types through the swatches and
// the collision type of a place, on maps made by the content tool.
#include <climits>

#include "common/ToolMadeMap.h"
#include "game/world/RoomMap.h"
#include "world/WorldBytes.h"

namespace
{
// Checks how rooms, tiles and collision types are looked up in a map, mostly on small maps built
// in memory. Rooms are made by GetRoom and read back through GetTile, which must leave the grid as
// it was. GetTileType turns a tile into a collision type through the swatch from MemorySwatch,
// whose cells hold four different types so that a wrong lookup shows. The collision test joins
// these steps on a loaded map: cell moved to its room, layers read, type returned. The last tests
// cover what the two ways of emptying a map keep, and who owns a swatch's grid.
bool IsEmptyTile(const MapTile& t)
{
    return t.Column == -1 && t.Row == -1 && t.Source == 3 && t.Swatch == 0 && t.Subpalette == 0;
}

// A swatch held in memory: a 2 x 2 grid, two animations, custom tiles.
TileSwatch MemorySwatch()
{
    TileSwatch s;
    // The grid is stored column after column, so a cell's type sits at column * GridStride + row:
    // (1, 0) is entry 2, the ladder, and (0, 1) is entry 1, the ledge. The order of the codes
    // below depends on this.
    s.GridStride = 2;
    s.GridColumns = 2;
    // (0,0) Solid, (0,1) Ledge, (1,0) Ladder, (1,1) Water.
    for (u8 code : {PM_OTT_Solid, PM_OTT_Ledge, PM_OTT_Ladder, PM_OTT_Water})
        s.TypeGrid.Add(code);
    TileAnimation moving;
    // The first frame is the ladder cell and the second the ledge, so the type expected later
    // tells which frame was read.
    moving.Frames.Add({1, 0});
    moving.Frames.Add({0, 1});
    s.Animations.Add(moving);
    s.Animations.Add(TileAnimation()); // no frames
    auto custom = [](const char* property, std::vector<TileCell> cells) {
        CustomTile t;
        if (property)
        {
            // The restriction is a child node with nothing but a name. A null property adds no
            // child, which gives an unrestricted tile.
            EZNode child;
            child.SetName(ZHashedString(property));
            t.Data.GetChildren().Add(child);
        }
        for (const TileCell& c : cells)
        {
            CustomTileState state;
            state.Cell = c;
            t.States.Add(state);
        }
        return t;
    };
    // The cells of the states have different types, so the type found shows the state picked: for
    // this tile (0, 0) is solid and (1, 1) is water.
    s.CustomTiles.Add(custom("VKill", {{0, 0}, {1, 1}}));
    s.CustomTiles.Add(custom("VKill", {{0, 1}}));
    s.CustomTiles.Add(custom(nullptr, {}));
    s.CustomTiles.Add(custom(nullptr, {{1, 0}, {1, 1}}));
    return s;
}
} // namespace

TEST(RoomMapTest, MissingRoomGivesTheEmptyTileAndIsNotMade)
{
    RoomMap map;
    // Column 5 exists but has no room 6, while column 7 does not exist at all. The two lookups
    // below so miss at different levels.
    map.GetRoom(5, 1);
    const MapTile& t = map.GetTile(5, 6, 3, 4, 1);
    EXPECT_TRUE(IsEmptyTile(t));
    EXPECT_EQ(map.GetTileType(t), PM_OTT_None);
    EXPECT_TRUE(IsEmptyTile(map.GetTile(7, 0, 0, 0, 0)));
    EXPECT_FALSE(map.HasRoom(5, 6));
    EXPECT_FALSE(map.ContainsColumn(7));
    // Still only the column made by GetRoom above: looking into column 7 added none.
    EXPECT_EQ(map.Columns.Count(), 1u);
    // Coordinates outside the room never read outside it.
    EXPECT_TRUE(IsEmptyTile(map.GetTile(5, 1, 32, 0, 0)));
    // The room exists and its own tiles are cell (0, 0), so an empty tile here can only come from
    // the range check.
    EXPECT_TRUE(IsEmptyTile(map.GetTile(5, 1, 0, -1, 0)));
    // Layers run from 0 to 2. Layer 3 would give index 3 * 32 * 26 = 2496, one past the last tile.
    EXPECT_TRUE(IsEmptyTile(map.GetTile(5, 1, 0, 0, 3)));
}

TEST(RoomMapTest, NewRoomHoldsCellZeroOfSwatchZeroAndPlainEdges)
{
    RoomMap map;
    MapRoom& room = map.GetRoom(-2, 3);
    // Tile takes the layer first, GetTile takes it last; the same tile is read back below as (4,
    // 5, 1).
    room.Tile(1, 4, 5).Column = 3;
    EXPECT_TRUE(map.HasRoom(-2, 3));
    EXPECT_TRUE(map.ContainsColumn(-2));
    // Must stop the test on null, since the next lines dereference the column.
    ASSERT_NE(map.FindColumn(-2), nullptr);
    EXPECT_TRUE(RoomMap::ContainsRoom(*map.FindColumn(-2), 3));
    EXPECT_FALSE(RoomMap::ContainsRoom(*map.FindColumn(-2), 4));
    // The same address means that a second call finds the room and does not replace it, so
    // references to it stay good across such a call.
    EXPECT_EQ(&map.GetRoom(-2, 3), &room);
    for (i32 i = 0; i < MapRoom::kTileCount; ++i)
    {
        // The one tile changed above, index (32 + 4) * 26 + 5 = 941.
        if (i == MapRoom::TileIndex(1, 4, 5))
            continue;
        const MapTile& t = room.Tiles[i];
        // A new room's tiles are not the empty tile: they name cell (0, 0) of source 0, which has
        // a collision type if the swatch gives that cell one.
        ASSERT_TRUE(t.Column == 0 && t.Row == 0 && t.Source == 0 && t.Swatch == 0 && t.Subpalette == 0) << i;
    }
    EXPECT_EQ(map.GetTile(-2, 3, 4, 5, 1).Column, 3);
    for (const RoomEdge& e : room.Edges)
    {
        EXPECT_EQ(e.Kind, 0u);
        EXPECT_FALSE(e.HasTargetRoom || e.HasTargetMap || e.HasTargetEntry || e.HasExitPoint || e.IsDoor ||
                     e.DoorMark);
        EXPECT_TRUE(e.TargetMap.IsNull());
        EXPECT_TRUE(e.TargetEntry.IsNull());
    }
    EXPECT_EQ(room.EntityIds.Count(), 0u);
    // Tile (layer, tx, ty) sits at (layer * 32 + tx) * 26 + ty.
    EXPECT_EQ(MapRoom::TileIndex(2, 31, 25), 3 * 32 * 26 - 1);
    // Here 34 * 26 + 3 = 887. The row counts fastest, so the 26 tiles of a column lie side by
    // side.
    EXPECT_EQ(MapRoom::TileIndex(1, 2, 3), (32 + 2) * 26 + 3);
}

TEST(RoomMapTest, NormalizeCellMovesIntoTheRoomThatHoldsTheTile)
{
    // Room and tile go in, room and tile come out. The division rounds down, also below zero: tx
    // -33 is -2 * 32 + 31, so two rooms to the left and tile 31, where rounding towards zero would
    // give one room and tile -1. INT_MIN is exactly -67108864 * 32, and negating it on the way
    // would overflow.
    const struct
    {
        i32 x, y, tx, ty;
        i32 ex, ey, etx, ety;
    } cases[] = {
        {3, 2, -1, 5, 2, 2, 31, 5},     {3, 2, 32, 26, 4, 3, 0, 0},     {3, 2, 0, 0, 3, 2, 0, 0},
        {3, 2, 31, 25, 3, 2, 31, 25},   {0, 0, -32, -26, -1, -1, 0, 0}, {0, 0, -33, -27, -2, -2, 31, 25},
        {0, 0, 64, 52, 2, 2, 0, 0},     {0, 0, 95, 77, 2, 2, 31, 25},   {-5, 7, 40, -1, -4, 6, 8, 25},
        {0, 0, INT_MIN, 0, -67108864, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        // NormalizeCell changes its arguments in place, so it works on copies and the messages can
        // still show the input.
        i32 x = c.x, y = c.y, tx = c.tx, ty = c.ty;
        RoomMap::NormalizeCell(x, y, tx, ty);
        EXPECT_EQ(x, c.ex) << c.tx << "," << c.ty;
        EXPECT_EQ(y, c.ey) << c.tx << "," << c.ty;
        EXPECT_EQ(tx, c.etx) << c.tx << "," << c.ty;
        EXPECT_EQ(ty, c.ety) << c.tx << "," << c.ty;
    }
}

TEST(RoomMapTest, TileTypeFollowsSourceAndGivesNoneForWhatTheMapLacks)
{
    RoomMap map;
    map.Swatches.Add(MemorySwatch());
    // Tiles are written as column, row, source, swatch, subpalette. For sources 1 and 2 the column
    // is the index into the animations or custom tiles, not a grid column. Only swatch 0 exists.
    const struct
    {
        MapTile tile;
        u8 type;
    } cases[] = {
        {{0, 0, 0, 0, 0}, PM_OTT_Solid},
        {{1, 1, 0, 0, 0}, PM_OTT_Water},
        {{0, 1, 0, 0, 9}, PM_OTT_Ledge},
        {{-1, 1, 0, 0, 0}, PM_OTT_None},   // empty column
        {{1, -1, 0, 0, 0}, PM_OTT_None},   // empty row
        {{-1, -1, 3, 0, 0}, PM_OTT_None},  // the empty tile
        {{0, 0, 0, 1, 0}, PM_OTT_None},    // swatch outside the list
        {{0, 0, 0, -1, 0}, PM_OTT_None},
        {{2, 0, 0, 0, 0}, PM_OTT_None},    // cells outside the grid
        {{0, 2, 0, 0, 0}, PM_OTT_None},
        {{-3, 0, 0, 0, 0}, PM_OTT_None},
        {{0, 0, 1, 0, 0}, PM_OTT_Ladder},  // animation: its first frame
        {{1, 0, 1, 0, 0}, PM_OTT_None},    // animation without frames
        {{2, 0, 1, 0, 0}, PM_OTT_None},    // animation outside the list
        {{0, 0, 2, 0, 0}, PM_OTT_Water},   // custom, VKill: second state
        {{1, 0, 2, 0, 0}, PM_OTT_Ledge},   // custom, VKill, one state: the first
        {{2, 0, 2, 0, 0}, PM_OTT_None},    // custom without states
        {{3, 0, 2, 0, 0}, PM_OTT_Ladder},  // custom without restriction: first
        {{4, 0, 2, 0, 0}, PM_OTT_None},    // custom outside the list
        {{-2, 0, 2, 0, 0}, PM_OTT_None},
        {{1, 1, 7, 0, 0}, PM_OTT_Solid},   // any other source: cell (0, 0)
    };
    for (const auto& c : cases)
        EXPECT_EQ(map.GetTileType(c.tile), c.type)
            << c.tile.Column << " " << c.tile.Row << " " << c.tile.Source << " " << c.tile.Swatch;
}

// Collision on maps the tool made: normalising across rooms, layer 1 over
// layer 0, layer 2 never counting.
class RoomMapCollisionTest : public WorldFileTest
{
};

TEST_F(RoomMapCollisionTest, CollisionReadsLayerOneThenLayerZeroAcrossRooms)
{
    using namespace tool_made_map;
    std::vector<std::string> main(26), back(26), front(26);
    main[5] = "#...............................";
    // This row is also row 5 of room (2, 2) below. The ladder at its last column is what tile (-1,
    // 5) seen from room (3, 2) must find.
    main[5][31] = 'H';
    back[5] = "~~~~";
    main[0] = "=";
    main[25] = "...............................^";
    back[0] = "................................";
    back[0][31] = 'w';
    // Layer 2 is solid across the whole row while layer 0 has ice only at column 0. Column 0 must
    // then give ice and column 5 nothing.
    front[6] = "################################";
    back[6] = "i";
    const std::string rooms = Room(3, 2, main, back, Layer(2, front)) + Room(2, 2, {"", "", "", "", "", main[5]}) +
                              Room(4, 3, {"c"}, {}, "");
    ToolMadeMap made;
    RoomMap map;
    ASSERT_TRUE(made.Load(map, Map({rooms}))) << made.Error();
    const struct
    {
        i32 x, y, tx, ty;
        u8 type;
    } cases[] = {
        {3, 2, 0, 5, PM_OTT_Solid},     // layer 1 wins over layer 0's water
        {3, 2, 1, 5, PM_OTT_Water},     // layer 1 empty: layer 0
        {3, 2, 4, 5, PM_OTT_None},      // both empty
        {3, 2, 0, 6, PM_OTT_Ice},       // layer 2's solid row never counts
        {3, 2, 5, 6, PM_OTT_None},
        {3, 2, -1, 5, PM_OTT_Ladder},   // tile (31, 5) of room (2, 2)
        {3, 2, 32, 26, PM_OTT_Crumbling}, // tile (0, 0) of room (4, 3)
        {3, 2, 31, 0, PM_OTT_HintWall}, {2, 2, 63, 25, PM_OTT_Deadly}, // tile (31, 25) of room (3, 2)
        {3, 2, 0, 0, PM_OTT_Ledge},     {3, 3, 0, -26, PM_OTT_Ledge},
        {9, 9, 0, 0, PM_OTT_None},      // no such room
    };
    for (const auto& c : cases)
        EXPECT_EQ(map.GetCollisionType(c.x, c.y, c.tx, c.ty), c.type) << c.x << "," << c.y << " " << c.tx << ","
                                                                      << c.ty;
    // The lookup in the missing room must not have made it.
    EXPECT_FALSE(map.HasRoom(9, 9));
}

TEST(RoomMapTest, ClearEmptiesTheLoadAndResetForLoadTheRooms)
{
    RoomMap map;
    EXPECT_GE(map.BrokenTiles.Capacity(), 64u);
    EXPECT_GE(map.CrumblingTiles.Capacity(), 64u);
    EXPECT_EQ(map.BackColour, ZColor32(0, 0, 0, 255));
    map.MapName = "Somewhere";
    map.Swatches.Add(MemorySwatch());
    // More than the 64 places reserved at the start, so the list has grown before it is cleared.
    for (int i = 0; i < 100; ++i)
        map.BrokenTiles.Add(BrokenTile{});
    map.CrumblingTiles.Add(CrumblingTile{});
    map.GetRoom(1, 1);
    map.CurrentRoomX = 4;
    map.CurrentRoomY = -2;

    map.Clear();
    EXPECT_TRUE(map.MapName.IsEmpty());
    EXPECT_EQ(map.Swatches.Count(), 0u);
    EXPECT_EQ(map.BrokenTiles.Count(), 0u);
    EXPECT_EQ(map.CrumblingTiles.Count(), 0u);
    EXPECT_GE(map.BrokenTiles.Capacity(), 64u);
    // Clear leaves the rooms and the current room alone; only ResetForLoad below drops them.
    EXPECT_TRUE(map.HasRoom(1, 1));
    EXPECT_EQ(map.CurrentRoomX, 4);

    // Clear has already emptied the list, so it needs an entry again to show that ResetForLoad
    // empties it too.
    map.BrokenTiles.Add(BrokenTile{});
    map.ResetForLoad();
    EXPECT_FALSE(map.HasRoom(1, 1));
    EXPECT_EQ(map.Columns.Count(), 0u);
    EXPECT_EQ(map.BrokenTiles.Count(), 0u);
    EXPECT_GE(map.BrokenTiles.Capacity(), 64u);
    EXPECT_EQ(map.CurrentRoomX, 0);
    EXPECT_EQ(map.CurrentRoomY, 0);
}

TEST(RoomMapTest, AppendedSwatchIsACopyWithItsOwnGrid)
{
    ZArray<TileSwatch> list;
    {
        TileSwatch s = MemorySwatch();
        RoomMap::AppendSwatch(list, s);
        // Changed after the append: if the list shared the grid, its cell (0, 0) would turn deadly
        // as well. The block then ends and destroys the source before the list is read.
        s.TypeGrid[0] = PM_OTT_Deadly;
    }
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list[0].GetCellType(0, 0), PM_OTT_Solid);
    EXPECT_EQ(list[0].Animations.Count(), 2u);
    EXPECT_EQ(list[0].CustomTiles.Count(), 4u);
}
