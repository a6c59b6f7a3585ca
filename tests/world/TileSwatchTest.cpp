// Tile swatches: type names, the three file readers (and what they do with
// files they cannot hold), and the custom-tile cell choice.
#include "game/world/RoomMap.h"
#include "game/world/TileSwatch.h"
#include "world/WorldBytes.h"

using namespace world_bytes;

namespace
{
// Byte builders put together grid, animation and custom-tile files in memory, and the tests hand
// them to the TileSwatch readers, as files on disk or directly as bytes. The checks then look at
// the swatch's fields, or append the swatch to a RoomMap and ask it for a tile's type, which joins
// the three lists: an animated or custom tile resolves to a cell, and the grid gives that cell's
// type. A builder must keep the field order and widths the readers expect, since the damage tests
// count byte offsets in the same layouts.
class TileSwatchTest : public WorldFileTest
{
};

// Two leading bytes, the stride (cells in a column), the number of columns, then one type byte for
// each cell. The callback gets the running index, which is column * stride + row, so a test can
// give each cell a value that tells its place.
Bytes TypeGrid(i32 stride, i32 columns, const std::function<u8(u32)>& byte)
{
    Bytes b;
    b.U8(1).U8(0).I32(stride).I32(columns);
    for (u32 i = 0; i < static_cast<u32>(stride * columns); ++i)
        b.U8(byte(i));
    return b;
}

struct AnimationRecord
{
    std::string name;
    std::vector<TileCell> frames;
    f32 period = 1.0f;
    bool random = false;
};

// After two leading bytes and the count, a record is the name (a 32-bit length, then its
// characters), the frame count, a column and row for each frame, the period and a one-byte flag. A
// one-letter name with one frame takes 5 + 4 + 8 + 4 + 1 = 22 bytes.
Bytes Animations(const std::vector<AnimationRecord>& animations)
{
    Bytes b;
    b.U8(9).U8(9).I32(static_cast<i32>(animations.size()));
    for (const AnimationRecord& a : animations)
    {
        b.Text(a.name).I32(static_cast<i32>(a.frames.size()));
        for (const TileCell& f : a.frames)
            b.I32(f.Column).I32(f.Row);
        b.F32(a.period).U8(a.random ? 1 : 0);
    }
    return b;
}

// The properties are XML fragments without a root element, and may be empty.
struct StateRecord
{
    std::string name;
    std::string properties;
    TileCell cell;
};

struct CustomRecord
{
    std::string name;
    std::string properties;
    std::vector<StateRecord> states;
};

// Same opening as the animation file. Each tile then has its name, its property text and a state
// count, and each state its own two texts followed by its cell. With both texts empty a state
// still takes 16 bytes: two lengths, a column and a row.
Bytes CustomTiles(const std::vector<CustomRecord>& tiles)
{
    Bytes b;
    b.U8(0).U8(0).I32(static_cast<i32>(tiles.size()));
    for (const CustomRecord& t : tiles)
    {
        b.Text(t.name).Text(t.properties).I32(static_cast<i32>(t.states.size()));
        for (const StateRecord& s : t.states)
            b.Text(s.name).Text(s.properties).I32(s.cell.Column).I32(s.cell.Row);
    }
    return b;
}

// Builds a custom tile by encoding it and reading it back, so its property text goes through the
// real parser and ParseTileFlag gets the tile as a loaded file would give it.
CustomTile Custom(const std::string& properties, const std::vector<TileCell>& cells)
{
    std::vector<StateRecord> states;
    for (const TileCell& c : cells)
        states.push_back({"", "", c});
    const Bytes b = CustomTiles({{"T", properties, states}});
    TileSwatch s;
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be used
    // in a function that returns one. The next line therefore has to cope with an empty list.
    EXPECT_TRUE(TileSwatch::ReadCustomTileBytes(b.Data(), static_cast<u32>(b.Size()), "t", s));
    return s.CustomTiles.Count() ? s.CustomTiles[0] : CustomTile();
}
} // namespace

// The named codes run from 0 to 14 and from 128 to 130, with 255 on its own. The null rows sit at
// the borders of the gaps: 15 and 127, 131 and 254.
TEST(TileTypeNameTest, NamedCodesAndTheRest)
{
    const struct
    {
        u8 code;
        const char* name; // null: the null name
    } cases[] = {
        {0, "PM_OTT_None"},         {1, "PM_OTT_Solid"},     {2, "PM_OTT_Deadly"},   {3, "PM_OTT_Ledge"},
        {4, "PM_OTT_Water"},        {5, "PM_OTT_Ice"},       {6, "PM_OTT_Toxic"},    {7, "PM_OTT_NoClimb"},
        {8, "PM_OTT_NoEffects"},    {9, "PM_OTT_Ladder"},    {10, "PM_OTT_Soft"},    {11, "PM_OTT_Hard"},
        {12, "PM_OTT_VKill"},       {13, "PM_OTT_HKill"},    {14, "PM_OTT_Crumbling"}, {128, "PM_OTT_Reserved"},
        {129, "PM_OTT_Water_Exit"}, {130, "PM_OTT_HintWall"}, {255, "PM_OTT_Custom"}, {15, nullptr},
        {127, nullptr},             {131, nullptr},          {254, nullptr},
    };
    for (const auto& c : cases)
    {
        // The code is printed through int because a u8 would be streamed as a character.
        if (c.name)
            EXPECT_EQ(GetTileTypeName(c.code), ZHashedString(c.name)) << int(c.code);
        else
            EXPECT_TRUE(GetTileTypeName(c.code).IsNull()) << int(c.code);
    }
}

TEST_F(TileSwatchTest, TypeGridIsReadColumnAfterColumn)
{
    Write("grid.col", TypeGrid(16, 8, [](u32 i) { return static_cast<u8>(i); }).Str());
    TileSwatch s;
    s.TypeGrid.Add(99); // a grid held before is replaced
    TileSwatch::ReadTypeGrid("grid.col", s);
    EXPECT_EQ(s.GridStride, 16);
    EXPECT_EQ(s.GridColumns, 8);
    EXPECT_EQ(s.TypeGrid.Count(), 128u);
    // Column 3, row 2 is byte 3 * 16 + 2 = 50, and here the byte's value is its index.
    EXPECT_EQ(s.GetCellType(3, 2), 50);
    EXPECT_EQ(s.GetCellType(7, 15), 127);
    // Column 8 and row 16 are each one past the end and give 0. The row needs its own check: index
    // 0 * 16 + 16 lies inside the grid and would give the first cell of column 1.
    EXPECT_EQ(s.GetCellType(8, 0), 0);
    EXPECT_EQ(s.GetCellType(0, 16), 0);
}

TEST_F(TileSwatchTest, AnimatedAndCustomTilesTakeTheirCellsType)
{
    TileSwatch s;
    // Each of the 16 cells has its own index as its type, so the type a lookup returns shows which
    // cell was chosen.
    const Bytes grid = TypeGrid(4, 4, [](u32 i) { return static_cast<u8>(i); });
    ASSERT_TRUE(TileSwatch::ReadTypeGridBytes(grid.Data(), static_cast<u32>(grid.Size()), "g", s));
    Write("anims.ani", Animations({{"Still", {{2, 3}}, 0.5f, true}, {"Flow", {{1, 1}, {0, 2}}, 2.0f, false}}).Str());
    Write("custom.cus", CustomTiles({{"Killer", "<VKill/>", {{"Off", "<Quiet A=\"1\"/>", {3, 1}}, {"On", "", {1, 0}}}},
                                     {"Plain", "<Other/><Thing/>", {{"", "", {0, 3}}, {"", "", {2, 2}}}}})
                          .Str());
    TileSwatch::ReadAnimations("anims.ani", s);
    TileSwatch::ReadCustomTiles("custom.cus", s);
    ASSERT_EQ(s.Animations.Count(), 2u);
    EXPECT_STREQ(s.Animations[0].Name.GetText(), "Still");
    EXPECT_EQ(s.Animations[0].Period, 0.5f);
    EXPECT_TRUE(s.Animations[0].RandomPhase);
    EXPECT_FALSE(s.Animations[1].RandomPhase);
    ASSERT_EQ(s.Animations[1].Frames.Count(), 2u);
    EXPECT_EQ(s.Animations[1].Frames[1], (TileCell{0, 2}));
    ASSERT_EQ(s.CustomTiles.Count(), 2u);
    const CustomTile& killer = s.CustomTiles[0];
    EXPECT_STREQ(killer.Properties.GetText(), "<VKill/>");
    // The property text is also parsed into a tree: each top-level element becomes a child of
    // Data, and an empty text leaves Data without children.
    ASSERT_EQ(killer.Data.GetChildren().Count(), 1u);
    ASSERT_EQ(killer.States.Count(), 2u);
    EXPECT_STREQ(killer.States[0].Name.GetText(), "Off");
    ASSERT_EQ(killer.States[0].Data.GetChildren().Count(), 1u);
    EXPECT_NE(killer.States[0].Data.GetChildren()[0].FindValue(ZHashedString("A")), nullptr);
    EXPECT_EQ(killer.States[1].Data.GetChildren().Count(), 0u);
    EXPECT_EQ(s.CustomTiles[1].Data.GetChildren().Count(), 2u);

    RoomMap map;
    // In the lookups below the third value selects the list (1 for animations, 2 for custom tiles)
    // and the first one the entry in it. The cell found there is then looked up in the grid: the
    // one frame of "Still" is (2, 3), so the type is 2 * 4 + 3 = 11.
    RoomMap::AppendSwatch(map.Swatches, s);
    // One frame: always that frame's cell; the first frame otherwise.
    EXPECT_EQ(map.GetTileType({0, 0, 1, 0, 0}), 2 * 4 + 3);
    EXPECT_EQ(map.GetTileType({1, 0, 1, 0, 0}), 1 * 4 + 1);
    // VKill: the second state's cell; no restriction: the first.
    EXPECT_EQ(map.GetTileType({0, 0, 2, 0, 0}), 1 * 4 + 0);
    EXPECT_EQ(map.GetTileType({1, 0, 2, 0, 0}), 0 * 4 + 3);
}

// A reader replaces its list and does not append to it. A file with a count of 0 is valid and
// clears the list, and a tile without states, like "Y", still counts as a tile.
TEST_F(TileSwatchTest, ReadingAnimationsTwiceKeepsOnlyTheSecondFile)
{
    Write("a.ani", Animations({{"A", {{0, 0}}}, {"B", {{1, 0}}}}).Str());
    Write("b.ani", Animations({{"C", {{2, 0}}}}).Str());
    Write("a.cus", CustomTiles({{"X", "", {{"", "", {0, 0}}}}, {"Y", "", {}}}).Str());
    Write("b.cus", CustomTiles({}).Str());
    TileSwatch s;
    TileSwatch::ReadAnimations("a.ani", s);
    TileSwatch::ReadAnimations("b.ani", s);
    ASSERT_EQ(s.Animations.Count(), 1u);
    EXPECT_STREQ(s.Animations[0].Name.GetText(), "C");
    TileSwatch::ReadCustomTiles("a.cus", s);
    EXPECT_EQ(s.CustomTiles.Count(), 2u);
    TileSwatch::ReadCustomTiles("b.cus", s);
    EXPECT_EQ(s.CustomTiles.Count(), 0u);
}

// Unlike a damaged file, which empties its list, a missing one keeps what the swatch held:
// animation "A" survives. Each of the three missing files reports one error.
TEST_F(TileSwatchTest, MissingFileChangesNothing)
{
    Write("a.ani", Animations({{"A", {{0, 0}}}}).Str());
    TileSwatch s;
    TileSwatch::ReadAnimations("a.ani", s);
    TileSwatch::ReadAnimations("gone.ani", s);
    TileSwatch::ReadTypeGrid("gone.col", s);
    TileSwatch::ReadCustomTiles("gone.cus", s);
    EXPECT_EQ(s.Animations.Count(), 1u);
    EXPECT_EQ(s.GridStride, 0);
    EXPECT_EQ(s.TypeGrid.Count(), 0u);
    EXPECT_EQ(s_errors.size(), 3u);
}

TEST(ParseTileFlagTest, SecondCellForTheFourRestrictions)
{
    const struct
    {
        const char* properties;
        std::vector<TileCell> cells;
        bool found;
        TileCell cell;
    } cases[] = {
        {"<VKill/>", {{3, 1}, {4, 1}}, true, {4, 1}},
        {"", {{3, 1}, {4, 1}}, true, {3, 1}},
        {"<NoClimb/><HKill/>", {{3, 1}, {4, 1}}, true, {4, 1}},
        {"<NoEffects/>", {{3, 1}, {4, 1}}, true, {4, 1}},
        {"<hkill/>", {{3, 1}, {4, 1}}, true, {4, 1}},
        {"<Other/><Kill/>", {{3, 1}, {4, 1}}, true, {3, 1}},
        {"<VKill/>", {{5, 6}}, true, {5, 6}}, // the state the rule picks is missing: the first
        {"", {{5, 6}}, true, {5, 6}},
        {"<VKill/>", {}, false, {-7, -7}},    // no state: nothing to show
        {"", {}, false, {-7, -7}},
    };
    for (const auto& c : cases)
    {
        const CustomTile tile = Custom(c.properties, c.cells);
        // No cell in the table with a result uses -7, so finding it afterwards shows that a false
        // answer left both outputs untouched.
        i32 column = -7, row = -7;
        EXPECT_EQ(ParseTileFlag(tile, column, row), c.found) << c.properties << " " << c.cells.size();
        EXPECT_EQ(column, c.cell.Column) << c.properties << " " << c.cells.size();
        EXPECT_EQ(row, c.cell.Row) << c.properties << " " << c.cells.size();
    }
}

// Files the readers cannot hold: that grid or list is left empty with one
// log line naming the file and the byte, and the swatch stays usable.
TEST_F(TileSwatchTest, DamagedFilesLeaveTheirListEmpty)
{
    enum Reader
    {
        kGrid,
        kAnimations,
        kCustom
    };
    // Counts are checked against the bytes left before records are read. An animation takes at
    // least 4 + 4 + 4 + 1 = 13 bytes, so a count of 2 with 13 bytes left is refused at the count,
    // not at the second record. For the huge grid, 0x7FFFFFFF squared leaves 1 in 32 bits and
    // would seem to fit, so the size must be worked out without wrapping.
    const struct
    {
        const char* what;
        Reader reader;
        Bytes bytes;
        // Where the refused field starts, counted from the file's start. In the last row the state
        // count ends at 19, "SSS" takes 7 bytes, the empty text 4 and the column 4, so the cut row
        // starts at 34. The three letters matter: they leave 17 bytes after the count, enough for
        // the 16-byte minimum, so the count passes and the cell itself is tested.
        u32 offset;
    } cases[] = {
        {"empty grid file", kGrid, Bytes(), 0},
        {"grid header cut", kGrid, Bytes().U8(0).U8(0).I32(4), 6},
        {"negative stride", kGrid, Bytes().U8(0).U8(0).I32(-4).I32(2).Zeros(8), 2},
        {"negative columns", kGrid, Bytes().U8(0).U8(0).I32(4).I32(-2).Zeros(8), 2},
        {"grid beyond the file", kGrid, Bytes().U8(0).U8(0).I32(4).I32(3).Zeros(11), 2},
        {"huge grid", kGrid, Bytes().U8(0).U8(0).I32(0x7FFFFFFF).I32(0x7FFFFFFF).Zeros(4), 2},
        {"no animation count", kAnimations, Bytes().U8(0).U8(0), 2},
        {"negative animation count", kAnimations, Bytes().U8(0).U8(0).I32(-1), 2},
        {"animations beyond the file", kAnimations, Bytes().U8(0).U8(0).I32(2).Zeros(13), 2},
        {"huge animation count", kAnimations, Bytes().U8(0).U8(0).I32(0x7FFFFFFF).Zeros(20), 2},
        {"name beyond the file", kAnimations, Bytes().U8(0).U8(0).I32(1).I32(0x7FFFFFFF).Zeros(9), 6},
        {"negative name length", kAnimations, Bytes().U8(0).U8(0).I32(1).I32(-1).Zeros(9), 6},
        {"frames beyond the file", kAnimations, Bytes().U8(0).U8(0).I32(1).Text("W").I32(100).Zeros(21), 11},
        {"negative frame count", kAnimations, Bytes().U8(0).U8(0).I32(1).Text("W").I32(-3).Zeros(21), 11},
        {"cut before the flag", kAnimations, Bytes().U8(0).U8(0).I32(1).Text("W").I32(1).Zeros(12), 27},
        {"negative custom count", kCustom, Bytes().U8(0).U8(0).I32(-5), 2},
        {"customs beyond the file", kCustom, Bytes().U8(0).U8(0).I32(3).Zeros(20), 2},
        {"property text beyond the file", kCustom, Bytes().U8(0).U8(0).I32(1).Text("K").I32(1000).Zeros(8), 11},
        {"states beyond the file", kCustom, Bytes().U8(0).U8(0).I32(1).Text("K").Text("").I32(2).Zeros(20), 15},
        {"negative state count", kCustom, Bytes().U8(0).U8(0).I32(1).Text("K").Text("").I32(-1).Zeros(20), 15},
        {"state name beyond the file", kCustom,
         Bytes().U8(0).U8(0).I32(1).Text("K").Text("").I32(1).I32(0x40000000).Zeros(12), 19},
        {"cut in a state's cell", kCustom,
         Bytes().U8(0).U8(0).I32(1).Text("K").Text("").I32(1).Text("SSS").Text("").Zeros(6), 34},
    };
    for (const auto& c : cases)
    {
        // The swatch starts with something in all three lists, so an empty list afterwards shows
        // that the reader cleared it.
        TileSwatch s;
        s.GridStride = 5; // whatever the swatch held
        s.GridColumns = 5;
        for (int i = 0; i < 25; ++i)
            s.TypeGrid.Add(PM_OTT_None);
        s.Animations.Add(TileAnimation());
        s.CustomTiles.Add(CustomTile());
        const std::string name = std::string(c.reader == kGrid ? "bad.col" : c.reader == kAnimations ? "bad.ani" : "bad.cus");
        Write(name, c.bytes.Str());
        // Empties the log so that the counts below concern this case only.
        Write("Log.txt", "");
        if (c.reader == kGrid)
        {
            TileSwatch::ReadTypeGrid(name.c_str(), s);
            EXPECT_EQ(s.GridStride, 0) << c.what;
            EXPECT_EQ(s.GridColumns, 0) << c.what;
            EXPECT_EQ(s.TypeGrid.Count(), 0u) << c.what;
        }
        else if (c.reader == kAnimations)
        {
            TileSwatch::ReadAnimations(name.c_str(), s);
            EXPECT_EQ(s.Animations.Count(), 0u) << c.what;
        }
        else
        {
            TileSwatch::ReadCustomTiles(name.c_str(), s);
            EXPECT_EQ(s.CustomTiles.Count(), 0u) << c.what;
        }
        // The space after the number ends the match there, so byte 1 could not pass for byte 11 or
        // 15.
        EXPECT_EQ(LogCount("TileSwatch: " + name + " is damaged at byte " + std::to_string(c.offset) + " "), 1)
            << c.what;
        // Together with the check above, this rules out a second damage line with another offset
        // or name.
        EXPECT_EQ(LogCount("damaged"), 1) << c.what;
        // The swatch still answers.
        RoomMap map;
        RoomMap::AppendSwatch(map.Swatches, s);
        // Asks the grid, the animations and the custom tiles in turn. One of them is now empty,
        // and the added animation and custom tile have no frames or states, so the lookup has to
        // fall back to PM_OTT_None without indexing an empty list.
        for (i32 source = 0; source < 3; ++source)
            EXPECT_EQ(map.GetTileType({0, 0, source, 0, 0}), PM_OTT_None) << c.what;
    }
}
