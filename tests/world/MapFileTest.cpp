// The map file reader on files built byte by byte: versions 2.x to 4.4,
// the centred tile window, tile and edge records, rooms listed twice, areas
// and remap replaced, and damaged files stopped at their first fault.
#include "game/world/RoomMap.h"
#include "world/WorldBytes.h"

using namespace world_bytes;

namespace
{
// Tests reach the reader two ways. ReadBytes hands the built bytes straight to ReadMapBytes and
// returns its verdict, while Write followed by ReadMapFile goes through a file on disk, and there
// the outcome is judged from the map, the log and the recorded errors.
class MapFileTest : public WorldFileTest
{
protected:
    // The name is used for messages only, since the content comes from the bytes, so tests that
    // match a log line or label a case by its file pass their own.
    bool ReadBytes(RoomMap& map, const Bytes& b, const char* name = "test.map")
    {
        return map.ReadMapBytes(b.Data(), static_cast<u32>(b.Size()), name);
    }
};
} // namespace

// Every tile field is worked out from the cell it belongs to, so swapped axes, a wrong layer order
// or a record length that is off by one would show up in some cell.
TEST_F(MapFileTest, CurrentVersionFillsEveryTileWithoutABox)
{
    Bytes b;
    const Version v;
    Header(b, v, 32, 26, 3, 1);
    // A negative room row and an id above 0x7FFFFFFF check that coordinates are read as signed and
    // entity ids as unsigned 32-bit values.
    RoomHead(b, v, 2, -1, {7, 0xFFFFFFFEu});
    // The largest subpalette written is 25 + 10 * 2 = 45, so all values stay within a byte.
    Tiles(b, v, 32, 26, 3, [](i32 fx, i32 fy, i32 layer) {
        return TileRecord{fx, fy, static_cast<u8>(layer), static_cast<u8>(fx % 5), static_cast<u8>(fy + 10 * layer)};
    });
    PlainEdges(b);
    Areas(b, v, {});
    Remap(b, {});
    Write("full.map", b.Str());

    RoomMap map;
    map.ReadMapFile("full.map");
    ASSERT_TRUE(map.HasRoom(2, -1));
    const MapRoom& room = map.GetRoom(2, -1);
    ASSERT_EQ(room.EntityIds.Count(), 2u);
    EXPECT_EQ(room.EntityIds[0], 7u);
    EXPECT_EQ(room.EntityIds[1], 0xFFFFFFFEu);
    for (i32 layer = 0; layer < 3; ++layer)
        for (i32 tx = 0; tx < 32; ++tx)
            for (i32 ty = 0; ty < 26; ++ty)
            {
                const MapTile& t = room.Tile(layer, tx, ty);
                // Subpalettes are kept one higher than stored, hence the + 1: the cell at row 3 of
                // layer 2 is written as 23 and read as 24. The assert ends the test at the first
                // wrong cell instead of reporting up to 2496 of them.
                ASSERT_TRUE(t.Column == tx && t.Row == ty && t.Source == layer && t.Swatch == tx % 5 &&
                            t.Subpalette == ty + 10 * layer + 1)
                    << layer << " " << tx << " " << ty;
            }
    // Both the version and the dimension message contain this word, so one count covers the two.
    EXPECT_EQ(LogCount("mismatch"), 0);
    EXPECT_EQ(LogCount("damaged"), 0);
}

TEST_F(MapFileTest, VersionAndSizeMismatchesShowTheirBoxAndReadingGoesOn)
{
    const struct
    {
        u8 major, revision;
        i32 width, height;
        // The two messages are independent of each other. Any version but 4.4 gives the first,
        // newer ones such as 5.0 included, and any size but 32 by 26 gives the second; 3.0 at 30
        // by 28 gives both.
        bool versionBox, sizeBox;
    } cases[] = {
        {4, 4, 32, 26, false, false}, {4, 3, 32, 26, true, false}, {3, 4, 32, 26, true, false},
        {5, 0, 32, 26, true, false},  {4, 4, 34, 26, false, true}, {4, 4, 32, 25, false, true},
        {3, 0, 30, 28, true, true},
    };
    for (const auto& c : cases)
    {
        Bytes b;
        const Version v{c.major, c.revision};
        Header(b, v, c.width, c.height, 3, 1);
        RoomHead(b, v, 0, 0, {5});
        Tiles(b, v, c.width, c.height, 3, ZeroTile);
        PlainEdges(b);
        Areas(b, v, {});
        // The remap block belongs to the layout from 4.4 on. Appending it to an older file would
        // leave bytes that layout has no place for.
        if (v.From(4, 4))
            Remap(b, {});
        const std::string name = "v" + std::to_string(c.major) + std::to_string(c.revision) + "_" +
                                 std::to_string(c.width) + "x" + std::to_string(c.height) + ".map";
        Write(name, b.Str());
        // The log keeps growing from case to case, so the count is taken before the read and only
        // the difference is checked afterwards. The same is done for the size message.
        const int versions = LogCount("Error: File version mismatch.\nExpected v4.4, got v" +
                                      std::to_string(c.major) + "." + std::to_string(c.revision) +
                                      ".\nMay not load properly.");
        const int sizes = LogCount("Warning: Map dimensions mismatch.\nExpected (32, 26), got (" +
                                   std::to_string(c.width) + ", " + std::to_string(c.height) + ").\nMay not load properly.");
        RoomMap map;
        map.ReadMapFile(name.c_str());
        EXPECT_EQ(LogCount("Error: File version mismatch.\nExpected v4.4, got v" + std::to_string(c.major) + "." +
                           std::to_string(c.revision) + ".\nMay not load properly.") - versions,
                  c.versionBox ? 1 : 0)
            << name;
        EXPECT_EQ(LogCount("Warning: Map dimensions mismatch.\nExpected (32, 26), got (" + std::to_string(c.width) +
                           ", " + std::to_string(c.height) + ").\nMay not load properly.") - sizes,
                  c.sizeBox ? 1 : 0)
            << name;
        // A mismatch is a warning and not a stop: the room and its one entity id must have been
        // read all the same.
        ASSERT_TRUE(map.HasRoom(0, 0)) << name;
        EXPECT_EQ(map.GetRoom(0, 0).EntityIds.Count(), 1u) << name;
    }
    EXPECT_EQ(LogCount("damaged"), 0);
}

TEST_F(MapFileTest, FileWindowIsCentredOnTheRoom)
{
    // Each record holds its file cell; the table says where a file cell
    // lands (or that it is dropped) for a window of that size.
    const struct
    {
        // The window starts at (width - 32) / 2 and (height - 26) / 2, cut towards zero, and that
        // start is subtracted from the file cell. Width 34 starts at 1, so file column 1 lands on
        // 0; width 30 starts at -1, so column 0 lands on 1. Width 31 gives 0 and not -1, so column
        // 0 stays at 0. For a 1 by 1 file the starts are -15 and -12, which puts its only cell at
        // (15, 12).
        i32 width, height;
        i32 fx, fy;
        i32 tx, ty; // -1: dropped
    } cases[] = {
        {34, 26, 0, 0, -1, -1},  {34, 26, 33, 5, -1, -1}, {34, 26, 1, 5, 0, 5},  {34, 26, 32, 5, 31, 5},
        {30, 26, 0, 3, 1, 3},    {30, 26, 29, 3, 30, 3},  {32, 28, 4, 0, -1, -1}, {32, 28, 4, 1, 4, 0},
        {32, 24, 4, 0, 4, 1},    {33, 26, 0, 0, 0, 0},    {33, 26, 32, 0, -1, -1}, {31, 26, 0, 0, 0, 0},
        {1, 1, 0, 0, 15, 12},
    };
    for (const auto& c : cases)
    {
        Bytes b;
        const Version v;
        Header(b, v, c.width, c.height, 3, 1);
        RoomHead(b, v, 0, 0, {});
        // Swatch 1 marks a tile as coming from the file. Without it, file cell (0, 0) could not be
        // told from the untouched tiles, whose column and row are zero as well.
        Tiles(b, v, c.width, c.height, 3, [](i32 fx, i32 fy, i32) { return TileRecord{fx, fy, 0, 1, 0}; });
        PlainEdges(b);
        Areas(b, v, {});
        Remap(b, {});
        RoomMap map;
        ASSERT_TRUE(ReadBytes(map, b));
        const MapRoom& room = map.GetRoom(0, 0);
        bool found = false;
        for (i32 tx = 0; tx < 32; ++tx)
            for (i32 ty = 0; ty < 26; ++ty)
            {
                const MapTile& t = room.Tile(1, tx, ty);
                if (t.Swatch == 1 && t.Column == c.fx && t.Row == c.fy)
                {
                    found = true;
                    EXPECT_EQ(tx, c.tx) << c.width << "x" << c.height;
                    EXPECT_EQ(ty, c.ty) << c.width << "x" << c.height;
                }
            }
        // A dropped cell must turn up nowhere in the room, so the whole room is searched instead
        // of only the expected place.
        EXPECT_EQ(found, c.tx >= 0) << c.width << "x" << c.height << " " << c.fx << "," << c.fy;
    }
}

// A file 30 columns wide fills room columns 1 to 30, which leaves 0 and 31 without a record.
TEST_F(MapFileTest, NarrowFileLeavesOuterColumnsOfNewRoomsAtZero)
{
    Bytes b;
    const Version v;
    Header(b, v, 30, 26, 3, 1);
    RoomHead(b, v, 0, 0, {});
    Tiles(b, v, 30, 26, 3, [](i32, i32, i32) { return TileRecord{5, 6, 1, 2, 3}; });
    PlainEdges(b);
    Areas(b, v, {});
    Remap(b, {});
    RoomMap map;
    ASSERT_TRUE(ReadBytes(map, b));
    for (i32 ty = 0; ty < 26; ++ty)
        for (i32 tx : {0, 31})
        {
            const MapTile& t = map.GetRoom(0, 0).Tile(2, tx, ty);
            // A subpalette of 0 proves that the tile was never written, because in this version
            // even a stored 0 is read as 1.
            EXPECT_TRUE(t.Column == 0 && t.Row == 0 && t.Source == 0 && t.Swatch == 0 && t.Subpalette == 0);
        }
    EXPECT_EQ(map.GetRoom(0, 0).Tile(2, 1, 0).Column, 5);
}

TEST_F(MapFileTest, ExtraLayersAreReadAndDropped)
{
    Bytes b;
    const Version v;
    Header(b, v, 32, 26, 5, 1);
    RoomHead(b, v, 0, 0, {});
    // The column carries the layer number, so a surplus layer 3 or 4 written over a kept one would
    // be seen.
    Tiles(b, v, 32, 26, 5, [](i32, i32, i32 layer) { return TileRecord{layer, 0, 0, 0, 0}; });
    PlainEdges(b);
    Areas(b, v, {Area(0, 0, 1, 1, true, 0xFF102030)});
    Remap(b, {});
    RoomMap map;
    ASSERT_TRUE(ReadBytes(map, b));
    EXPECT_EQ(map.GetRoom(0, 0).Tile(2, 7, 7).Column, 2);
    // The area comes after all five layers and the edges. It is found only if the bytes of the two
    // dropped layers were consumed too.
    ASSERT_EQ(map.Placements.Count(), 1u);
}

TEST_F(MapFileTest, TileBytesAreSignExtendedAndSubpalettesShifted)
{
    const struct
    {
        u8 column, row, subpalette;
        // Column and row are signed bytes, so 0xFF becomes -1 and 0x80 becomes -128. The
        // subpalette is unsigned and goes up by one but stops at 255: 254 gives 255, and 255 stays
        // 255 instead of wrapping to 0.
        i32 eColumn, eRow, eSubpalette;
    } cases[] = {
        {0xFF, 0xFF, 0, -1, -1, 1}, {0x80, 0x7F, 254, -128, 127, 255}, {3, 4, 255, 3, 4, 255}, {0, 0, 7, 0, 0, 8},
    };
    for (const auto& c : cases)
    {
        Bytes b;
        const Version v;
        Header(b, v, 32, 26, 3, 1);
        RoomHead(b, v, 0, 0, {});
        Tiles(b, v, 32, 26, 3, [&](i32, i32, i32) { return TileRecord{c.column, c.row, 0, 0, c.subpalette}; });
        PlainEdges(b);
        Areas(b, v, {});
        Remap(b, {});
        RoomMap map;
        // The records use swatch 0, so the map is given one swatch before GetTileType is asked
        // about such a tile.
        map.Swatches.Add(TileSwatch());
        ASSERT_TRUE(ReadBytes(map, b));
        // GetTile takes the room, then the tile, then the layer, whereas MapRoom::Tile takes the
        // layer first.
        const MapTile& t = map.GetTile(0, 0, 9, 9, 1);
        EXPECT_EQ(t.Column, c.eColumn);
        EXPECT_EQ(t.Row, c.eRow);
        EXPECT_EQ(t.Subpalette, c.eSubpalette);
        if (c.eColumn == -1)
        {
            // A tile with column -1 collides with nothing, even though its source and swatch are
            // ordinary.
            EXPECT_EQ(map.GetTileType(t), PM_OTT_None);
        }
    }
}

TEST_F(MapFileTest, EdgeFlagsChooseTheOptionalParts)
{
    struct Case
    {
        // Bit 0x01 announces a target room as two integers, 0x02 a target map text, 0x04 a target
        // entry text and 0x08 an exit point as two integers; 0x10 marks a door and has no payload.
        // The parts follow in that order. The upper bits in 0xE0 set nothing and must not make the
        // reader consume bytes.
        u8 flags;
        std::function<void(Bytes&)> payload;
        std::function<void(const RoomEdge&)> check;
    };
    const Case cases[] = {
        {0x12, [](Bytes& b) { b.Text("CaveMap"); },
         [](const RoomEdge& e) {
             EXPECT_TRUE(e.IsDoor && e.DoorMark && e.HasTargetMap);
             EXPECT_FALSE(e.HasTargetRoom || e.HasTargetEntry || e.HasExitPoint);
             // The names differ in case on purpose, because hashed names compare without regard to
             // it.
             EXPECT_EQ(e.TargetMap, ZHashedString("cavemap"));
         }},
        {0x01, [](Bytes& b) { b.I32(-3).I32(9); },
         [](const RoomEdge& e) {
             EXPECT_TRUE(e.HasTargetRoom);
             EXPECT_EQ(e.TargetRoomX, -3);
             EXPECT_EQ(e.TargetRoomY, 9);
             EXPECT_FALSE(e.IsDoor || e.HasTargetMap);
         }},
        {0x0C, [](Bytes& b) { b.Text("Spawn").I32(40).I32(-8); },
         [](const RoomEdge& e) {
             EXPECT_TRUE(e.HasTargetEntry && e.HasExitPoint);
             EXPECT_EQ(e.TargetEntry, ZHashedString("SPAWN"));
             EXPECT_EQ(e.ExitPointX, 40);
             EXPECT_EQ(e.ExitPointY, -8);
             EXPECT_TRUE(e.TargetMap.IsNull());
         }},
        {0x1F, [](Bytes& b) { b.I32(1).I32(2).Text("M").Text("").I32(3).I32(4); },
         [](const RoomEdge& e) {
             EXPECT_TRUE(e.HasTargetRoom && e.HasTargetMap && e.HasTargetEntry && e.HasExitPoint && e.IsDoor);
             // An empty text is the hashed empty text, not the null name.
             EXPECT_EQ(e.TargetEntry, ZHashedString(""));
             EXPECT_FALSE(e.TargetEntry.IsNull());
         }},
        {0xE0, [](Bytes&) {},
         [](const RoomEdge& e) {
             EXPECT_FALSE(e.HasTargetRoom || e.HasTargetMap || e.HasTargetEntry || e.HasExitPoint || e.IsDoor);
         }},
    };
    for (const Case& c : cases)
    {
        Bytes b;
        const Version v;
        Header(b, v, 32, 26, 3, 1);
        RoomHead(b, v, 0, 0, {});
        Tiles(b, v, 32, 26, 3, ZeroTile);
        // The edge under test on the right, a scrolling plain edge on top.
        b.U8(1).U8(0).U8(0).U8(0).U8(0).U8(0).U8(7).U8(c.flags);
        // Each edge is a kind byte, a flags byte and then its own optional parts. The right edge
        // is stored last, so its payload can simply be appended here.
        c.payload(b);
        Areas(b, v, {Area(0, 0, 1, 1)});
        Remap(b, {});
        RoomMap map;
        ASSERT_TRUE(ReadBytes(map, b)) << int(c.flags);
        const MapRoom& room = map.GetRoom(0, 0);
        EXPECT_EQ(room.Edges[kEdgeTop].Kind, 1u);
        EXPECT_EQ(room.Edges[kEdgeRight].Kind, 7u);
        c.check(room.Edges[kEdgeRight]);
        // The file read on to the end: the area after the edges is there.
        EXPECT_EQ(map.Placements.Count(), 1u) << int(c.flags);
    }
}

// The second listing of room (1, 1) adds to the ids of the first but takes the place of its tiles
// and edges.
TEST_F(MapFileTest, RoomListedTwiceAppendsIdsAndReplacesTilesAndEdges)
{
    Bytes b;
    const Version v;
    Header(b, v, 32, 26, 3, 2);
    RoomHead(b, v, 1, 1, {10, 11});
    Tiles(b, v, 32, 26, 3, [](i32, i32, i32) { return TileRecord{1, 1, 0, 0, 0}; });
    // Only the first listing gives the top edge a target room, so a flag left over from it would
    // show after the second, which has plain edges.
    b.U8(0).U8(0x01).I32(5).I32(5);
    b.U8(0).U8(0).U8(0).U8(0).U8(0).U8(0);
    RoomHead(b, v, 1, 1, {12});
    Tiles(b, v, 32, 26, 3, [](i32, i32, i32) { return TileRecord{2, 3, 0, 0, 0}; });
    PlainEdges(b);
    Areas(b, v, {});
    Remap(b, {});
    RoomMap map;
    ASSERT_TRUE(ReadBytes(map, b));
    const MapRoom& room = map.GetRoom(1, 1);
    ASSERT_EQ(room.EntityIds.Count(), 3u);
    EXPECT_EQ(room.EntityIds[0], 10u);
    EXPECT_EQ(room.EntityIds[1], 11u);
    EXPECT_EQ(room.EntityIds[2], 12u);
    EXPECT_EQ(room.Tile(0, 0, 0).Column, 2);
    EXPECT_EQ(room.Tile(2, 31, 25).Row, 3);
    EXPECT_FALSE(room.Edges[kEdgeTop].HasTargetRoom);
}

// One map object reads three files in turn, each with fewer areas and remap pairs than the one
// before, so anything carried over would raise a count.
TEST_F(MapFileTest, AreasAndRemapOfThePreviousMapNeverSurvive)
{
    RoomMap map;
    Write("first.map", SmallMap({{0, 0}}, {Area(0, 0, 2, 1, true, 0x80112233, "<BGMusic Name=\"a.zms\"/>"), Area(5, 5, 1, 1)},
                                {{0, 4}, {1, 5}, {0, 6}}));
    map.ReadMapFile("first.map");
    ASSERT_EQ(map.Placements.Count(), 2u);
    const MapPlacement& a = map.Placements[0];
    EXPECT_EQ(a.Left, 0);
    // The file holds a corner and a size, and the map keeps the far edges: left 0 and width 2 give
    // right 2. In the second file, top 8 and height 2 give bottom 10.
    EXPECT_EQ(a.Right, 2);
    EXPECT_EQ(a.Bottom, 1);
    EXPECT_TRUE(a.HasBackColour);
    // The stored colour has alpha in its top byte, then red, green and blue, while ZColor32 takes
    // alpha last.
    EXPECT_EQ(a.BackColour, ZColor32(0x11, 0x22, 0x33, 0x80));
    ASSERT_EQ(a.Data.GetChildren().Count(), 1u);
    EXPECT_EQ(a.Data.GetChildren()[0].GetName(), ZHashedString("BGMusic"));
    // Selector and subpalette are stored plus one; the later pair wins.
    EXPECT_EQ(map.SubpaletteRemap.Count(), 2u);
    // The pairs (0, 4) and (0, 6) share selector 0, which becomes key 1; the later value 6 becomes
    // 7. The pair (1, 5) gives key 2 with value 6.
    EXPECT_EQ(map.SubpaletteRemap.Get(1), 7);
    EXPECT_EQ(map.SubpaletteRemap.Get(2), 6);

    Write("second.map", SmallMap({{3, 3}}, {Area(7, 8, 1, 2)}, {{9, 9}}));
    map.ReadMapFile("second.map");
    EXPECT_FALSE(map.HasRoom(0, 0));
    ASSERT_EQ(map.Placements.Count(), 1u);
    EXPECT_EQ(map.Placements[0].Left, 7);
    EXPECT_EQ(map.Placements[0].Bottom, 10);
    EXPECT_FALSE(map.Placements[0].HasBackColour);
    EXPECT_EQ(map.Placements[0].Data.GetChildren().Count(), 0u);
    EXPECT_EQ(map.SubpaletteRemap.Count(), 1u);
    EXPECT_EQ(map.SubpaletteRemap.Get(10), 10);

    // A file with no areas and no remap pairs has to empty both lists, not leave them as they
    // were.
    Write("third.map", SmallMap({{3, 3}}));
    map.ReadMapFile("third.map");
    EXPECT_EQ(map.Placements.Count(), 0u);
    EXPECT_EQ(map.SubpaletteRemap.Count(), 0u);
}

TEST_F(MapFileTest, OlderVersionsTakeTheirDefaults)
{
    // Each older layout lacks the fields added after it; the ids, tiles,
    // areas and remap still land in the right places.
    const Version versions[] = {{2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {4, 2}, {4, 3}, {4, 4}};
    for (const Version v : versions)
    {
        Bytes b;
        Header(b, v, 32, 26, 3, 1);
        RoomHead(b, v, 4, 2, {21, 22});
        Tiles(b, v, 32, 26, 3, [](i32 fx, i32, i32) { return TileRecord{fx, 1, 0, 2, 9}; });
        PlainEdges(b);
        // The version 2 layout has 3072 more bytes between the rooms and the areas. The reader has
        // to step over them or the area count would be read from the wrong place.
        if (v.major == 2)
            b.Zeros(3072);
        Areas(b, v, {Area(1, 2, 3, 4, true, 0xFF00FF00, "<Tag/>")});
        if (v.From(4, 4))
            Remap(b, {{3, 4}});
        const std::string name = "old" + std::to_string(v.major) + std::to_string(v.revision) + ".map";
        RoomMap map;
        // This entry is there to be lost. Versions before 4.4 hold no remap to replace it with,
        // yet the count must still end at 0.
        map.SubpaletteRemap.Insert(100, 100);
        ASSERT_TRUE(ReadBytes(map, b, name.c_str())) << name;
        const MapRoom& room = map.GetRoom(4, 2);
        ASSERT_EQ(room.EntityIds.Count(), 2u) << name;
        EXPECT_EQ(room.EntityIds[1], 22u) << name;
        const MapTile& t = room.Tile(1, 17, 3);
        EXPECT_EQ(t.Column, 17) << name;
        EXPECT_EQ(t.Swatch, v.From(3, 2) ? 2 : 0) << name;
        // Where the field is missing, the tile keeps 0 and not the 1 that a stored 0 would give; a
        // stored 9 gives 10.
        EXPECT_EQ(t.Subpalette, v.From(4, 3) ? 10 : 0) << name;
        ASSERT_EQ(map.Placements.Count(), 1u) << name;
        const MapPlacement& area = map.Placements[0];
        EXPECT_EQ(area.Right, 4) << name;
        EXPECT_EQ(area.Bottom, 6) << name;
        EXPECT_EQ(area.HasBackColour, v.From(3, 1)) << name;
        // Without a colour in the file, the area gets opaque black and HasBackColour stays false.
        // The stored value 0xFF00FF00 is opaque green.
        EXPECT_EQ(area.BackColour, v.From(3, 1) ? ZColor32(0, 255, 0, 255) : ZColor32(0, 0, 0, 255)) << name;
        EXPECT_EQ(area.Text.IsEmpty(), !v.From(3, 1)) << name;
        EXPECT_EQ(area.Data.GetChildren().Count(), v.From(3, 1) ? 1u : 0u) << name;
        EXPECT_EQ(map.SubpaletteRemap.Count(), v.From(4, 4) ? 1u : 0u) << name;
    }
    EXPECT_EQ(LogCount("damaged"), 0);
}

TEST_F(MapFileTest, MissingFileLeavesNoRoomsAndEmptyNameDoesNothing)
{
    RoomMap map;
    // Asking for a room that does not exist creates it, which gives the map something to lose.
    map.GetRoom(1, 1);
    // An empty or null name returns before the map is reset, so the room survives and no error is
    // raised.
    map.ReadMapFile("");
    map.ReadMapFile(nullptr);
    EXPECT_TRUE(map.HasRoom(1, 1));
    EXPECT_TRUE(s_errors.empty());

    map.CurrentRoomX = 3;
    // With a real name the map is reset before the file turns out to be missing. The old room and
    // the current room position are therefore gone, and one error names the file.
    map.ReadMapFile("absent.map");
    EXPECT_FALSE(map.HasRoom(1, 1));
    EXPECT_EQ(map.CurrentRoomX, 0);
    ASSERT_EQ(s_errors.size(), 1u);
    EXPECT_NE(s_errors[0].find("absent.map"), std::string::npos);
}

// Damaged files: each fixture is the smallest that shows its fault. Reading
// stops at the fault with one log line naming the file and the byte; the
// rooms read before it stay, areas and remap are empty.
TEST_F(MapFileTest, DamagedFilesStopAtTheirFirstFault)
{
    const Version v;
    auto head = [&](i32 rooms) {
        Bytes b;
        Header(b, v, 32, 26, 3, rooms);
        return b;
    };
    // The bytes are taken by value, so a fixture can be carried on after a complete room (0, 0)
    // without touching the original.
    auto roomDone = [&](Bytes b) {
        PlainRoom(b, v, 0, 0);
        return b;
    };
    // Ahead of the room count stand two version bytes, three integers for width, height and
    // layers, and 16 reserved bytes, so it sits at byte 30.
    const u32 roomCountAt = 2 + 12 + 16;
    const u32 roomAt = roomCountAt + 4;
    const u32 tilesAt = roomAt + 12;
    // A tile record takes 5 bytes in this version, so a room's tiles fill 32 * 26 * 3 * 5 = 12480
    // bytes. This offset and the next hold for a room without entries; an entry pushes both back
    // by its own length.
    const u32 edgesAt = tilesAt + 32 * 26 * 3 * 5;
    const u32 areasAt = edgesAt + 8;
    const struct
    {
        const char* what;
        Bytes bytes;
        // The offset is where the item that failed begins, not where the data ran out: a height
        // cut after one byte is reported at 6. Impossible dimensions are reported at 2, where
        // width starts, even if only the layer count is bad. Sizes are weighed against the bytes
        // left before tiles are read, which is why the case cut within the tiles needs an entry:
        // its 32 bytes make the file long enough for the smallest room, 12 + 12480 + 8 bytes.
        u32 offset;
        // A room comes into being once its entries have been read. Faults in the header or the
        // entries leave none, while a cut in the tiles or later keeps the room with what was read.
        bool roomKept;
    } cases[] = {
        {"empty file", Bytes(), 0, false},
        {"one byte", Bytes().U8(4), 1, false},
        {"cut in the header", Bytes().U8(4).U8(4).I32(32).U8(26), 6, false},
        {"negative width", Bytes().U8(4).U8(4).I32(-32).I32(26).I32(3).Zeros(16).I32(0), 2, false},
        {"negative layers", Bytes().U8(4).U8(4).I32(32).I32(26).I32(-1).Zeros(16).I32(0), 2, false},
        {"cut in the reserved blocks", Bytes().U8(4).U8(4).I32(32).I32(26).I32(3).Zeros(9), 14, false},
        {"negative room count", head(-1), roomCountAt, false},
        {"room count beyond the file", head(1), roomCountAt, false},
        {"huge room count", head(0x7FFFFFFF), roomCountAt, false},
        {"tiles the file cannot hold", Bytes().U8(4).U8(4).I32(32).I32(26).I32(1000000).Zeros(16).I32(1).Zeros(40), 2,
         false},
        {"width x height overflowing",
         Bytes().U8(4).U8(4).I32(0x7FFFFFFF).I32(0x7FFFFFFF).I32(0x7FFFFFFF).Zeros(16).I32(1).Zeros(20), 2, false},
        {"negative entry count", head(1).I32(0).I32(0).I32(-2).Zeros(32 * 26 * 3 * 5 + 8), roomAt + 8, false},
        {"entry count beyond the file", head(1).I32(0).I32(0).I32(1000).Zeros(32 * 26 * 3 * 5 + 8), roomAt + 8, false},
        {"negative text length", head(1).I32(0).I32(0).I32(1).I32(-5).Zeros(32 * 26 * 3 * 5 + 40), roomAt + 12, false},
        {"text length beyond the file", head(1).I32(0).I32(0).I32(1).I32(0x7FFFFFF0).Zeros(32 * 26 * 3 * 5 + 40),
         roomAt + 12, false},
        {"tiles of a room beyond the file", head(1).I32(0).I32(0).I32(0).Zeros(32 * 26 * 3 * 5 - 20), 2, false},
        // One entry of 32 bytes, then a tile block cut 10 bytes short.
        {"cut in the tiles", head(1).I32(0).I32(0).I32(1).Text("").Text("").Text("").U32(9).Zeros(16).Zeros(12470),
         tilesAt + 32 + 12470, true},
        {"cut in the edges", head(1).I32(0).I32(0).I32(0).Zeros(32 * 26 * 3 * 5).U8(0).U8(0x04).I32(50).Zeros(6),
         edgesAt + 2, true},
        {"no areas", roomDone(head(1)), areasAt, true},
        {"negative area count", roomDone(head(1)).I32(-1), areasAt, true},
        {"area count beyond the file", roomDone(head(1)).I32(3).Zeros(25), areasAt, true},
        {"area text beyond the file", roomDone(head(1)).I32(1).Zeros(17).I32(0xFF).I32(100).Zeros(50),
         areasAt + 4 + 21, true},
        {"no remap", roomDone(head(1)).I32(0), areasAt + 4, true},
        {"remap count beyond the file", roomDone(head(1)).I32(0).I32(2).Zeros(12), areasAt + 4, true},
    };
    for (const auto& c : cases)
    {
        RoomMap map;
        // Areas and remap of an earlier map.
        map.Placements.Add(MapPlacement());
        // A failed read must clear these as well, even when it stops at the very first byte.
        map.SubpaletteRemap.Insert(1, 1);
        const int before = LogCount("RoomMap: map file fault.map is damaged at byte");
        EXPECT_FALSE(map.ReadMapBytes(c.bytes.Data(), static_cast<u32>(c.bytes.Size()), "fault.map")) << c.what;
        EXPECT_EQ(LogCount("RoomMap: map file fault.map is damaged at byte") - before, 1) << c.what;
        // The space after the number keeps byte 2 from matching byte 26 or any other longer
        // number.
        EXPECT_EQ(LogCount("damaged at byte " + std::to_string(c.offset) + " "), 1) << c.what;
        EXPECT_EQ(map.Placements.Count(), 0u) << c.what;
        EXPECT_EQ(map.SubpaletteRemap.Count(), 0u) << c.what;
        EXPECT_EQ(map.HasRoom(0, 0), c.roomKept) << c.what;
        // One line per fixture: clear the log's count for the next offset.
        Write("Log.txt", "");
    }
}

TEST_F(MapFileTest, ZeroLayersOfHugeRoomsEndQuickly)
{
    // No tile records: the window loops must not run over width x height.
    const Version v;
    Bytes b;
    // With no layers the tile block is empty whatever the width and height, so these sizes are no
    // fault and the read must succeed. The same sizes with a huge layer count are refused in the
    // test above.
    Header(b, v, 0x7FFFFFFF, 0x7FFFFFFF, 0, 1);
    RoomHead(b, v, 0, 0, {});
    PlainEdges(b);
    Areas(b, v, {});
    Remap(b, {});
    RoomMap map;
    EXPECT_TRUE(ReadBytes(map, b));
    EXPECT_TRUE(map.HasRoom(0, 0));
}

TEST_F(MapFileTest, DamagedFileReadThroughStreamsKeepsNothingOfThePreviousMap)
{
    RoomMap map;
    Write("good.map", SmallMap({{0, 0}, {1, 0}}, {Area(0, 0, 2, 1)}, {{1, 1}}));
    map.ReadMapFile("good.map");
    ASSERT_TRUE(map.HasRoom(1, 0));
    std::string cut = SmallMap({{5, 5}, {6, 5}});
    // The cut shortens the file but leaves the room count at 2, so the fault is found at the count
    // itself, before either room is made.
    cut.resize(cut.size() - 3000);
    Write("cut.map", cut);
    map.ReadMapFile("cut.map");
    EXPECT_FALSE(map.HasRoom(0, 0));
    EXPECT_FALSE(map.HasRoom(1, 0));
    // Two rooms cannot fit in what is left after the room count.
    EXPECT_FALSE(map.HasRoom(5, 5));
    EXPECT_EQ(map.Placements.Count(), 0u);
    EXPECT_EQ(map.SubpaletteRemap.Count(), 0u);
    // Byte 30 is the place of the room count, after 2 version bytes, 12 bytes of dimensions and 16
    // reserved ones.
    EXPECT_EQ(LogCount("RoomMap: map file cut.map is damaged at byte 30 "), 1);
}
