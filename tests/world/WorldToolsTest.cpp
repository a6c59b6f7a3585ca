// The content tools that make the world's files: sheets, swatches and maps
// from their text sources, what they refuse (with the line), the demo map
// converted and read back field by field, and the demo package.
#include <string>

#include "common/ToolMadeMap.h"
#include "core/EZNode.h"
#include "core/ZStreamMgr.h"
#include "game/world/RoomMap.h"
#include "render/ZBitmap.h"
#include "world/WorldBytes.h"
#include "zmap/ZMapSource.h"
#include "zmap/ZSwatchSource.h"
#include "zpack/ZToolFiles.h"
#include "zsheet/ZSheetSource.h"
#include "zsheet/ZSubpaletteSource.h"
#include "zpack/ZDataText.h"
#include "components/ZSpriteComponent.h"

namespace
{
// The sources are read from the source tree, not from the build's output, so these tests need that
// tree in place.
const std::string kContent = std::string(PALOVEX_SOURCE_DIR) + "/content/ostrel/";

// A file that can't be read fails the test by name, yet the test goes on with whatever text holds.
// ASSERT_TRUE can't be used here, as it returns without a value.
std::string ReadSource(const std::string& name)
{
    std::string text;
    EXPECT_TRUE(ZToolFiles::Read(kContent + name, text)) << name;
    return text;
}

// A refusal: false, and an error "line N: ..." holding the fragment.
void ExpectRefused(bool converted, const ZString& error, int line, const std::string& fragment,
                   const std::string& what)
{
    EXPECT_FALSE(converted) << what;
    // An error without text becomes an empty string, so a refusal that gives no reason fails the
    // two checks below.
    const std::string text = error.GetText() ? error.GetText() : "";
    EXPECT_EQ(text.rfind("line " + std::to_string(line) + ": ", 0), 0u) << what << ": " << text;
    EXPECT_NE(text.find(fragment), std::string::npos) << what << ": " << text;
}

// Gives these tests the temporary content folder and the captured log under their own suite name.
class WorldToolsTest : public WorldFileTest
{
};
} // namespace

TEST(SheetSourceTest, PixelsBecomePaletteIndicesOfAnEightBitBmp)
{
    // Covers the ways to write a key: a hexadecimal and a decimal index, a colour with and without
    // "#", and keys without a colour. Five pixels is also a width at which BMP rows need padding,
    // to eight bytes.
    const std::string text = "<Sheet>\n"
                             "  <Key Char=\".\" Index=\"0x0F\" Colour=\"000000\"/>\n"
                             "  <Key Char=\"a\" Index=\"0\"/>\n"
                             "  <Key Char=\"b\" Index=\"16\"/>\n"
                             "  <Key Char=\"c\" Index=\"200\" Colour=\"#123456\"/>\n"
                             "  <Row Pixels=\"..ab.\"/>\n"
                             "  <Row Pixels=\"c...c\"/>\n"
                             "</Sheet>\n";
    ZSheetImage image;
    ZString error;
    ASSERT_TRUE(ZSheetSource::Convert(text.data(), static_cast<u32>(text.size()), image, &error)) << error.GetText();
    std::vector<u8> bytes;
    ZSheetSource::WriteBMP(image, bytes);
    // The game's own bitmap reader checks the tool's output, so writer and reader are tested
    // against each other.
    ZBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromMemory(bytes.data(), static_cast<u32>(bytes.size()), "sheet.bmp"));
    EXPECT_EQ(bitmap.width, 5);
    EXPECT_EQ(bitmap.height, 2);
    EXPECT_EQ(bitmap.bytesPerPixel, 1);
    // The palette is full size though the sheet names four indices; the checks below also read
    // index 32, which no key here mentions.
    ASSERT_EQ(bitmap.palette.Count(), 256u);
    // The first row "..ab." becomes 15, 15, 0, 16, 15. The two rows differ, so a picture written
    // upside down would be noticed.
    const u8 top[] = {15, 15, 0, 16, 15};
    const u8 bottom[] = {200, 15, 15, 15, 200};
    for (int x = 0; x < 5; ++x)
    {
        EXPECT_EQ(bitmap.RowFromTop(0)[x], top[x]) << x;
        EXPECT_EQ(bitmap.RowFromTop(1)[x], bottom[x]) << x;
    }
    // Packs an entry as RRGGBB, so the expected values read like the Colour attributes of the
    // source.
    auto rgb = [&](u32 i) {
        const ZColor32 c = bitmap.palette[i];
        return (u32(c.red) << 16) | (u32(c.green) << 8) | c.blue;
    };
    // Indices 0, 16 and 32 hold red, green and blue without any Colour in the source: they are the
    // key colours, which a sheet may not redefine.
    EXPECT_EQ(rgb(0), 0xFF0000u);
    EXPECT_EQ(rgb(16), 0x00FF00u);
    EXPECT_EQ(rgb(32), 0x0000FFu);
    EXPECT_EQ(rgb(200), 0x123456u);
    EXPECT_EQ(rgb(15), 0u);
}

TEST(SubpaletteSourceTest, TableAndBitmapGiveEachNameItsColours)
{
    // Enough entries that the colour table steps over the key indices.
    std::string text = "<Subpalettes>\n";
    // 12 names with 3 different colours each make 36 colours, enough to run past index 32, the
    // last of the key indices.
    for (int i = 0; i < 12; ++i)
    {
        char line[96];
        // For i = 0 this gives "010000 000200 #000003", for i = 11 "0C0000 000D00 #00000E". The
        // three colours differ in channel and value, so a swapped colour or channel shows. The
        // longest line has fewer than 60 characters, well within the buffer.
        std::snprintf(line, sizeof(line), "<Subpalette Name=\"P%d\" Colours=\"%02X0000 00%02X00 #0000%02X\"/>\n", i,
                      i + 1, i + 2, i + 3);
        text += line;
    }
    text += "</Subpalettes>\n";
    std::string table;
    ZSheetImage image;
    ZString error;
    // One source gives two results that belong together: a table as data text and a picture with
    // the colours. Both go through the game's readers before they are compared.
    ASSERT_TRUE(ZSubpaletteSource::Convert(text.data(), static_cast<u32>(text.size()), table, image, &error))
        << error.GetText();
    EZNode root;
    ASSERT_TRUE(ZDataText::ParseText(table.data(), static_cast<u32>(table.size()), root, &error)) << error.GetText();
    std::vector<u8> bytes;
    ZSheetSource::WriteBMP(image, bytes);
    ZBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromMemory(bytes.data(), static_cast<u32>(bytes.size()), "subpalettes.bmp"));
    // x runs over the three colours of a subpalette, y over the twelve subpalettes. A colour
    // placed on a key index would come out as the key colour, so the converter has to step over
    // those.
    for (u32 x = 0; x < 3; ++x)
        for (u32 y = 0; y < 12; ++y)
            for (u8 key : ZSheetSource::kKeyIndices)
                EXPECT_NE(bitmap.RowFromTop(static_cast<i32>(y))[x], key);
    // Load fills a table shared by the whole program; the Clear at the end keeps these names out
    // of later tests.
    ZSpriteSheets::Load(root, bitmap);
    ASSERT_EQ(ZSpriteSheets::GetTable().Count(), 12u);
    for (int i = 0; i < 12; ++i)
    {
        const auto* entry = ZSpriteSheets::GetTable().FindNode(ZHashedString(("P" + std::to_string(i)).c_str()));
        ASSERT_NE(entry, nullptr) << i;
        // rgba is indexed by colour, then channel, and holds a byte divided by 255: P11's red is
        // 12 / 255, about 0.047. One byte step is about 0.0039, so the tolerance can't hide a
        // value that is off by one.
        EXPECT_NEAR(entry->value.rgba[0][0], (i + 1) / 255.0f, 1e-6f);
        EXPECT_NEAR(entry->value.rgba[1][1], (i + 2) / 255.0f, 1e-6f);
        EXPECT_NEAR(entry->value.rgba[2][2], (i + 3) / 255.0f, 1e-6f);
        EXPECT_EQ(entry->value.rgba[2][0], 0.0f);
    }
    ZSpriteSheets::Clear();
}

TEST(SubpaletteSourceTest, RefusesWithTheLine)
{
    const struct
    {
        const char* body; // from line 2
        int line;
        const char* fragment;
    } cases[] = {
        {"<Subpalette Name=\"A\" Colours=\"FF0000 00FF00\"/>", 2, "three colours"},
        {"<Subpalette Name=\"A\" Colours=\"FF0000 00FF00 0000FF 000000\"/>", 2, "three colours"},
        {"<Subpalette Name=\"A\" Colours=\"FF0000 00FF00 0000FG\"/>", 2, "three colours"},
        {"<Subpalette Colours=\"FF0000 00FF00 0000FF\"/>", 2, "Name"},
        {"<Subpalette Name=\"A\" Colours=\"FF0000 00FF00 0000FF\"/>\n"
         "<Subpalette Name=\"a\" Colours=\"FF0000 00FF00 0000FF\"/>",
         3, "given twice"},
        {"<Subpalette Name=\"A\" Colours=\"FF0000 00FF00 0000FF\" X=\"1\"/>", 2, "X"},
        {"<Colour Name=\"A\"/>", 2, "holds no <Colour>"},
        {"", 1, "no <Subpalette>"},
    };
    for (const auto& c : cases)
    {
        const std::string text = std::string("<Subpalettes>\n") + c.body + "\n</Subpalettes>\n";
        std::string table;
        ZSheetImage image;
        ZString error;
        // Table, image and error are made anew for each case, so a message from an earlier refusal
        // can't satisfy a later one.
        ExpectRefused(ZSubpaletteSource::Convert(text.data(), static_cast<u32>(text.size()), table, image, &error),
                      error, c.line, c.fragment, c.body);
    }
}

TEST(SheetSourceTest, RefusesWithTheLine)
{
    const struct
    {
        const char* body; // from line 2
        int line;
        const char* fragment;
    } cases[] = {
        {"<Key Char=\".\" Index=\"1\"/>\n<Row Pixels=\"..x\"/>", 3, "\"x\" has no key"},
        {"<Key Char=\".\" Index=\"1\"/>\n<Row Pixels=\"...\"/>\n<Row Pixels=\"..\"/>", 4, "2 pixels, the first row 3"},
        {"<Key Char=\".\" Index=\"1\"/>\n<Key Char=\".\" Index=\"2\"/>", 3, "has a key already"},
        {"<Key Char=\".\" Index=\"16\" Colour=\"FFFFFF\"/>", 2, "key colour"},
        {"<Key Char=\".\" Index=\"256\"/>", 2, "outside 0 to 255"},
        {"<Key Char=\"..\" Index=\"2\"/>", 2, "one character"},
        {"<Key Char=\".\" Index=\"3\" Colour=\"12345\"/>", 2, "RRGGBB"},
        {"<Key Char=\".\" Index=\"3\"/>", 1, "no <Row>"},
        {"<Pixel Char=\".\"/>", 2, "holds no <Pixel>"},
        {"<Key Char=\".\" Index=\"3\"/>\n<Row Pixels=\".\"/>x", 3, "text inside an element"},
    };
    for (const auto& c : cases)
    {
        const std::string text = std::string("<Sheet>\n") + c.body + "\n</Sheet>\n";
        ZSheetImage image;
        ZString error;
        ExpectRefused(ZSheetSource::Convert(text.data(), static_cast<u32>(text.size()), image, &error), error, c.line,
                      c.fragment, c.body);
    }
}

TEST(SwatchSourceTest, RefusesWithTheLine)
{
    const struct
    {
        const char* legend; // line 4
        const char* rest;   // line 6
        int line;
        const char* fragment;
    } cases[] = {
        {"<Type Char=\"x\" Name=\"Lava\"/>", "", 4, "no tile type is named Lava"},
        {"<Type Char=\"#\" Name=\"Ledge\"/>", "", 4, "has a type already"},
        {"", "<Row Types=\"..#\"/>", 6, "3 cells, the first row 4"},
        {"", "<Row Types=\"..#?\"/>", 6, "\"?\" has no <Type>"},
        {"", "<Animation Name=\"A\" Period=\"0\"><Frame Column=\"0\" Row=\"0\"/></Animation>", 6, "Period"},
        {"", "<Animation Name=\"A\" Period=\"1\"/>", 6, "has no <Frame>"},
        {"", "<Animation Name=\"A\" Period=\"1\"><Frame Column=\"4\" Row=\"0\"/></Animation>", 6, "outside 0 to 3"},
        {"", "<Animation Name=\"A\" Period=\"1\"><Frame Column=\"0\" Row=\"0\"/></Animation><Animation Name=\"a\" "
             "Period=\"1\"><Frame Column=\"0\" Row=\"0\"/></Animation>",
         6, "a second animation named a"},
        {"", "<CustomTile Name=\"C\"/>", 6, "has no <State>"},
        {"", "<CustomTile Name=\"C\"><Properties><VKill/></Properties><State Column=\"0\" Row=\"0\"/></CustomTile>", 6,
         "needs a second <State>"},
        {"", "<CustomTile Name=\"C\"><State Column=\"0\" Row=\"1\"/></CustomTile>", 6, "outside 0 to 0"},
        {"", "<Grid/>", 6, "holds no <Grid>"},
    };
    for (const auto& c : cases)
    {
        // Line by line: root, the None type, the Solid type, legend, the row "..##", rest, closing
        // tag.
        const std::string text = std::string("<Swatch>\n    <Type Char=\".\" Name=\"None\"/>\n") +
                                 "    <Type Char=\"#\" Name=\"Solid\"/>\n    " + c.legend + "\n" +
                                 "    <Row Types=\"..##\"/>\n    " + c.rest + "\n</Swatch>\n";
        ZSwatchModel swatch;
        ZString error;
        ExpectRefused(ZSwatchSource::Parse(text.data(), static_cast<u32>(text.size()), swatch, &error), error, c.line,
                      c.fragment, std::string(c.legend) + c.rest);
    }

    const std::string text = "<!-- a sheet of 4 x 1 cells -->\n<Swatch Sheet=\"s.sheet.xml\">\n"
                             "<Type Char=\".\" Name=\"None\"/><Row Types=\"....\"/></Swatch>";
    ZSwatchModel swatch;
    ZString error;
    ASSERT_TRUE(ZSwatchSource::Parse(text.data(), static_cast<u32>(text.size()), swatch, &error)) << error.GetText();
    EXPECT_EQ(swatch.sheet, "s.sheet.xml");
    // A cell is 8 x 8 pixels, so 4 x 1 cells need a sheet of 32 x 8. At 32 x 16 the sheet has a
    // second row of cells that the swatch doesn't describe.
    EXPECT_TRUE(ZSwatchSource::CheckSheet(swatch, 32, 8, &error));
    ExpectRefused(ZSwatchSource::CheckSheet(swatch, 32, 16, &error), error, 2, "32 x 16", "sheet size");
}

TEST(MapSourceTest, RefusesWithTheLine)
{
    // One full row of the standard width of 32 tiles; the rows that aren't under test use it.
    const std::string dots(32, '.');
    const struct
    {
        const char* legend; // line 5
        const char* edge;   // line 7
        int badRow;         // row replaced (its line is 9 + row), or -1
        std::string row;
        int rows;           // rows in the layer
        const char* after;  // line 37, after the room
        int line;
        const char* fragment;
    } cases[] = {
        {"<Tile Char=\"x\" Swatch=\"Test\" Column=\"128\" Row=\"0\"/>", "", -1, "", 26, "", 5, "outside 0 to 127"},
        {"<Tile Char=\"x\" Swatch=\"Test\" Column=\"0\" Row=\"200\"/>", "", -1, "", 26, "", 5, "outside 0 to 127"},
        {"<Tile Char=\"x\" Swatch=\"Test\" Column=\"3\" Row=\"1\"/>", "", -1, "", 26, "", 5, "outside the swatch's"},
        {"", "", 3, "..Z" + std::string(29, '.'), 26, "", 12, "\"Z\" has no <Tile>"},
        {"", "", 0, std::string(31, '.'), 26, "", 9, "31 tiles, not 32"},
        {"", "", 25, std::string(33, '#'), 26, "", 34, "33 tiles, not 32"},
        {"", "", -1, "", 25, "", 8, "25 rows, not 26"},
        {"", "<Edge Side=\"Left\" Door=\"true\" TargetMap=\"M\" TargetRoomX=\"0\" TargetRoomY=\"1\"/>", -1, "", 26, "",
         7, "a door edge needs"},
        {"", "<Edge Side=\"Left\" Door=\"true\"/>", -1, "", 26, "", 7, "a door edge needs"},
        {"", "<Edge Side=\"Front\"/>", -1, "", 26, "", 7, "Side must be"},
        {"", "<Edge Side=\"Top\" TargetRoomX=\"3\"/>", -1, "", 26, "", 7, "go together"},
        {"<Tile Char=\"~\" Swatch=\"Test\" Animation=\"Lava\"/>", "", -1, "", 26, "", 5, "has no animation Lava"},
        {"<Tile Char=\"x\" Swatch=\"Nope\" Column=\"0\" Row=\"0\"/>", "", -1, "", 26, "", 5, "no <Swatch> is named Nope"},
        {"<Tile Char=\"x\" Swatch=\"Test\" Colum=\"0\" Row=\"0\"/>", "", -1, "", 26, "", 5, "has no attribute Colum"},
        {"<Tile Char=\"#\" Empty/>", "", -1, "", 26, "", 5, "has a <Tile> already"},
        {"<Tile Char=\"x\" Swatch=\"Test\" Column=\"0\" Row=\"0\" Custom=\"C\"/>", "", -1, "", 26, "", 5, "one of"},
        {"<Tile Char=\"x\" Swatch=\"Test\" Column=\"0\" Row=\"0\" Subpalette=\"254\"/>", "", -1, "", 26, "", 5,
         "outside 0 to 253"},
        {"", "", -1, "", 26, "<Room X=\"0\" Y=\"0\"/>", 37, "listed twice"},
        {"", "", -1, "", 26, "<Rooom/>", 37, "holds no <Rooom>"},
        {"", "", -1, "", 26, "<Area X=\"0\" Y=\"0\" Width=\"0\" Height=\"1\"/>", 37, "Width 0 is outside"},
        {"", "", -1, "", 26, "<Remap Selector=\"1\" Subpalette=\"2\"/><Remap Selector=\"1\" Subpalette=\"3\"/>", 37,
         "a second <Remap>"},
        {"", "", -1, "", 26, "</Room>", 37, "closes <Map>"},
    };
    for (const auto& c : cases)
    {
        std::string text = "<Map>\n    <Swatch Name=\"Test\" Source=\"Test.swatch.xml\"/>\n    <Tile Char=\".\" Empty/>\n"
                           "    <Tile Char=\"#\" Swatch=\"Test\" Column=\"1\" Row=\"0\"/>\n    ";
        text += std::string(c.legend) + "\n    <Room X=\"0\" Y=\"0\">\n        " + c.edge + "\n        <Layer Index=\"1\">\n";
        // Only the row numbered badRow is replaced; with -1 no row matches and the layer is plain
        // dots.
        for (int r = 0; r < c.rows; ++r)
            text += "            <Row Tiles=\"" + (r == c.badRow ? c.row : dots) + "\"/>\n";
        text += "        </Layer>\n    </Room>\n    " + std::string(c.after) + "\n</Map>\n";
        // Ignores the file name and hands out the shared test swatch, so no file is needed. "Nope"
        // is refused all the same, because the map itself declares no swatch of that name.
        const ZSwatchLoader loader = [](const std::string&, ZSwatchModel& swatch, ZString* error) {
            const std::string source = tool_made_map::Swatch();
            return ZSwatchSource::Parse(source.data(), static_cast<u32>(source.size()), swatch, error);
        };
        ZMapModel map;
        ZString error;
        ExpectRefused(ZMapSource::Parse(text.data(), static_cast<u32>(text.size()), loader, map, &error), error,
                      c.line, c.fragment, std::string(c.legend) + c.edge + c.after + c.row);
    }
}

TEST_F(WorldToolsTest, SmallMapKeepsEdgesEntitiesAreasAndRemap)
{
    using namespace tool_made_map;
    // Ids are accepted in hexadecimal and up to the largest 32-bit value. The top edge has only an
    // exit point, while the left edge is a full door with map, room and entry; an edge with only
    // part of these is refused as a door.
    const std::string edges = "<Entity Id=\"0x10\"/><Entity Id=\"4294967295\"/>"
                              "<Edge Side=\"Top\" Kind=\"Scroll\" ExitPointX=\"-4\" ExitPointY=\"12\"/>"
                              "<Edge Side=\"Left\" Kind=\"9\" TargetMap=\"Cave\" TargetRoomX=\"-1\" TargetRoomY=\"2\" "
                              "TargetEntry=\"CaveDoor\" Door=\"true\"/>";
    // The first colour has six digits and the second eight, to test both forms. The first area
    // also has child elements, which have to survive as data.
    const std::string extra = "<Area X=\"-1\" Y=\"0\" Width=\"3\" Height=\"2\" BackColour=\"#102030\">"
                              "<BGMusic Name=\"theme.zms\"/><Dark/></Area>"
                              "<Area X=\"0\" Y=\"0\" Width=\"1\" Height=\"1\" BackColour=\"10203080\"/>"
                              "<Remap Selector=\"2\" Subpalette=\"5\"/>";
    const std::string legend = "<Tile Char=\"S\" Swatch=\"Test\" Column=\"1\" Row=\"0\" Subpalette=\"3\"/>";
    std::string map = Map({Room(0, 0, {"S#"}, {}, edges)}, extra);
    // The extra tile goes in front of the first room, ahead of the row whose "S" uses it.
    map.insert(map.find("<Room"), legend);
    ToolMadeMap made;
    RoomMap room;
    ASSERT_TRUE(made.Load(room, map)) << made.Error();
    const MapRoom& r = room.GetRoom(0, 0);
    ASSERT_EQ(r.EntityIds.Count(), 2u);
    EXPECT_EQ(r.EntityIds[0], 16u);
    EXPECT_EQ(r.EntityIds[1], 0xFFFFFFFFu);
    // Subpalettes are stored one higher than written: 3 becomes 4. The "#" beside it names none
    // and reads 255.
    EXPECT_EQ(r.Tile(1, 0, 0).Subpalette, 4);
    EXPECT_EQ(r.Tile(1, 1, 0).Subpalette, 255);
    EXPECT_EQ(room.GetTileType(r.Tile(1, 0, 0)), PM_OTT_Solid);
    const RoomEdge& top = r.Edges[kEdgeTop];
    // The word "Scroll" becomes kind 1, while a number such as the left edge's 9 is kept as it is.
    EXPECT_EQ(top.Kind, 1u);
    EXPECT_TRUE(top.HasExitPoint);
    EXPECT_EQ(top.ExitPointX, -4);
    // Neither a door nor a target map may appear on an edge that gives only an exit point.
    EXPECT_FALSE(top.IsDoor || top.HasTargetMap);
    const RoomEdge& left = r.Edges[kEdgeLeft];
    EXPECT_EQ(left.Kind, 9u);
    EXPECT_TRUE(left.IsDoor && left.DoorMark && left.HasTargetMap && left.HasTargetRoom && left.HasTargetEntry);
    // The source says "Cave": name hashes ignore case, so the lower-case spelling matches.
    EXPECT_EQ(left.TargetMap, ZHashedString("cave"));
    EXPECT_EQ(left.TargetEntry, ZHashedString("CaveDoor"));
    EXPECT_EQ(left.TargetRoomX, -1);
    EXPECT_EQ(left.TargetRoomY, 2);
    // A side without an <Edge> reads as kind 0.
    EXPECT_EQ(r.Edges[kEdgeRight].Kind, 0u);
    ASSERT_EQ(room.Placements.Count(), 2u);
    const MapPlacement& area = room.Placements[0];
    EXPECT_EQ(area.Left, -1);
    // Right and Bottom are exclusive ends, not sizes: -1 + 3 = 2 and 0 + 2 = 2.
    EXPECT_EQ(area.Right, 2);
    EXPECT_EQ(area.Bottom, 2);
    EXPECT_TRUE(area.HasBackColour);
    // Six digits give full opacity. In the eight-digit form of the second area the last pair is
    // the alpha, 0x80.
    EXPECT_EQ(area.BackColour, ZColor32(0x10, 0x20, 0x30, 0xFF));
    // Both children are kept in their order, <BGMusic> first, together with their attributes.
    ASSERT_EQ(area.Data.GetChildren().Count(), 2u);
    const ZString* music = area.Data.GetChildren()[0].FindValue(ZHashedString("Name"));
    ASSERT_NE(music, nullptr);
    EXPECT_STREQ(music->GetText(), "theme.zms");
    EXPECT_EQ(room.Placements[1].BackColour, ZColor32(0x10, 0x20, 0x30, 0x80));
    EXPECT_EQ(room.SubpaletteRemap.Count(), 1u);
    // Both sides of a remap are shifted by one, like the subpalettes of the tiles: selector 2 to
    // subpalette 5 is found as 3 to 6.
    EXPECT_EQ(room.SubpaletteRemap.Get(3), 6);
}

// Every field of the demo map, converted by the tool and read back by the
// game's readers, is what the tool's model of the source holds.
TEST_F(WorldToolsTest, DemoMapRoundTrip)
{
    const std::string swatchText = ReadSource("Ostrel_Tiles.swatch.xml");
    ZSwatchModel swatch;
    ZString error;
    ASSERT_TRUE(ZSwatchSource::Parse(swatchText.data(), static_cast<u32>(swatchText.size()), swatch, &error))
        << error.GetText();
    // The sheet's name comes from the swatch itself, so this also shows that the reference leads
    // to a file that exists and has the right size.
    const std::string sheetText = ReadSource(swatch.sheet);
    ZSheetImage sheet;
    ASSERT_TRUE(ZSheetSource::Convert(sheetText.data(), static_cast<u32>(sheetText.size()), sheet, &error))
        << error.GetText();
    EXPECT_TRUE(ZSwatchSource::CheckSheet(swatch, sheet.width, sheet.height, &error)) << error.GetText();

    const std::string mapText = ReadSource("Ostrel_Start.map.xml");
    const ZSwatchLoader loader = [](const std::string& name, ZSwatchModel& out, ZString* why) {
        const std::string text = ReadSource(name);
        return ZSwatchSource::Parse(text.data(), static_cast<u32>(text.size()), out, why);
    };
    ZMapModel model;
    ASSERT_TRUE(ZMapSource::Parse(mapText.data(), static_cast<u32>(mapText.size()), loader, model, &error))
        << error.GetText();
    // The checks below compare a single swatch, at index 0; a second one in the demo map would go
    // unchecked.
    ASSERT_EQ(model.swatchSources.size(), 1u);

    std::vector<u8> bytes;
    // Saves whatever the shared buffer holds at that moment, so each call has to follow its own
    // converter directly, before the next one refills the buffer.
    auto write = [&](const std::string& name) { Write(name, std::string(bytes.begin(), bytes.end())); };
    ZMapSource::Write(model, bytes);
    write("demo.map");
    ZSwatchSource::WriteTypeGrid(swatch, bytes);
    write("demo.col");
    ZSwatchSource::WriteAnimations(swatch, bytes);
    write("demo.ani");
    ZSwatchSource::WriteCustomTiles(swatch, bytes);
    write("demo.cus");

    RoomMap map;
    // Three files fill the same swatch, one part each. It is appended to the map once it is
    // complete.
    TileSwatch tiles;
    TileSwatch::ReadTypeGrid("demo.col", tiles);
    TileSwatch::ReadCustomTiles("demo.cus", tiles);
    TileSwatch::ReadAnimations("demo.ani", tiles);
    RoomMap::AppendSwatch(map.Swatches, tiles);
    map.ReadMapFile("demo.map");
    // No result of the readers is looked at above, so trouble they only log is caught here by its
    // wording.
    EXPECT_EQ(LogCount("damaged"), 0);
    EXPECT_EQ(LogCount("mismatch"), 0);

    // The swatch files.
    const TileSwatch& s = map.Swatches[0];
    // The grid is stored column by column, so its stride is the number of rows. With 10 rows,
    // column 2 row 3 would be entry 2 * 10 + 3 = 23. The sizes are asserted first because the
    // loops index the model with them.
    ASSERT_EQ(s.GridStride, swatch.rows);
    ASSERT_EQ(s.GridColumns, swatch.columns);
    for (i32 c = 0; c < swatch.columns; ++c)
        for (i32 r = 0; r < swatch.rows; ++r)
            EXPECT_EQ(s.GetCellType(c, r), swatch.types[static_cast<size_t>(c * swatch.rows + r)]);
    // The counts must match before the loop, which runs over the game's list and indexes the
    // tool's.
    ASSERT_EQ(s.Animations.Count(), swatch.animations.size());
    for (u32 i = 0; i < s.Animations.Count(); ++i)
    {
        const auto& a = swatch.animations[i];
        EXPECT_STREQ(s.Animations[i].Name.GetText(), a.name.c_str());
        EXPECT_EQ(s.Animations[i].Period, a.period);
        EXPECT_EQ(s.Animations[i].RandomPhase, a.randomPhase);
        ASSERT_EQ(s.Animations[i].Frames.Count(), a.frames.size());
        for (u32 f = 0; f < a.frames.size(); ++f)
            EXPECT_EQ(s.Animations[i].Frames[f], (TileCell{a.frames[f].column, a.frames[f].row}));
    }
    // Names and properties are compared as text, so the case of the letters counts here, unlike
    // with hashed names.
    ASSERT_EQ(s.CustomTiles.Count(), swatch.customTiles.size());
    for (u32 i = 0; i < s.CustomTiles.Count(); ++i)
    {
        const auto& t = swatch.customTiles[i];
        EXPECT_STREQ(s.CustomTiles[i].Name.GetText(), t.name.c_str());
        EXPECT_STREQ(s.CustomTiles[i].Properties.GetText(), t.properties.c_str());
        ASSERT_EQ(s.CustomTiles[i].States.Count(), t.states.size());
        for (u32 k = 0; k < t.states.size(); ++k)
        {
            EXPECT_STREQ(s.CustomTiles[i].States[k].Name.GetText(), t.states[k].name.c_str());
            EXPECT_EQ(s.CustomTiles[i].States[k].Cell, (TileCell{t.states[k].cell.column, t.states[k].cell.row}));
        }
    }

    // The rooms: ids, every tile, every edge.
    u32 rooms = 0;
    // Rooms are kept in columns, so the total is the sum over the columns. An equal total,
    // together with finding each source room below, rules out extra rooms.
    for (auto column = map.Columns.Begin(); column.IsValid(); column.Next())
        rooms += column.Value().Count();
    EXPECT_EQ(rooms, model.rooms.size());
    for (const ZMapModel::Room& source : model.rooms)
    {
        ASSERT_TRUE(map.HasRoom(source.x, source.y));
        const MapRoom& room = map.GetRoom(source.x, source.y);
        ASSERT_EQ(room.EntityIds.Count(), source.entityIds.size());
        for (u32 i = 0; i < source.entityIds.size(); ++i)
            EXPECT_EQ(room.EntityIds[i], source.entityIds[i]);
        for (i32 layer = 0; layer < 3; ++layer)
            for (i32 tx = 0; tx < 32; ++tx)
                for (i32 ty = 0; ty < 26; ++ty)
                {
                    // The model keeps its tiles by layer, then column, then row: layer 1, tile
                    // (13, 23) is entry (32 + 13) * 26 + 23 = 1193. The file's order has the layer
                    // innermost, so an error in the reordering would show here.
                    const ZMapModel::Tile& want = source.tiles[static_cast<size_t>((layer * 32 + tx) * 26 + ty)];
                    const MapTile& got = room.Tile(layer, tx, ty);
                    // ASSERT stops at the first wrong tile; a shifted read would otherwise report
                    // up to 3 x 32 x 26 = 2496 tiles for a single room. 255 means no subpalette
                    // and is the one value that isn't raised by one.
                    ASSERT_TRUE(got.Column == want.column && got.Row == want.row && got.Source == want.source &&
                                got.Swatch == want.swatch &&
                                got.Subpalette == (want.subpalette == 255 ? 255 : want.subpalette + 1))
                        << layer << " " << tx << " " << ty;
                }
        for (int side = 0; side < 4; ++side)
        {
            // The flag bits tested below are 1 target room, 2 target map, 4 target entry, 8 exit
            // point and 16 door. A door without an exit point thus has 1 + 2 + 4 + 16 = 23.
            const ZMapModel::Edge& want = source.edges[side];
            const RoomEdge& got = room.Edges[side];
            EXPECT_EQ(got.Kind, want.kind) << side;
            EXPECT_EQ(got.HasTargetRoom, (want.flags & 1) != 0) << side;
            // The numbers are compared even when their flag is off, so model and reader also have
            // to agree on the value of an absent field. The two names are compared only when
            // present.
            EXPECT_EQ(got.TargetRoomX, want.targetRoomX) << side;
            EXPECT_EQ(got.TargetRoomY, want.targetRoomY) << side;
            EXPECT_EQ(got.HasTargetMap, (want.flags & 2) != 0) << side;
            if (got.HasTargetMap)
            {
                EXPECT_EQ(got.TargetMap, ZHashedString(want.targetMap.c_str())) << side;
            }
            EXPECT_EQ(got.HasTargetEntry, (want.flags & 4) != 0) << side;
            if (got.HasTargetEntry)
            {
                EXPECT_EQ(got.TargetEntry, ZHashedString(want.targetEntry.c_str())) << side;
            }
            EXPECT_EQ(got.HasExitPoint, (want.flags & 8) != 0) << side;
            EXPECT_EQ(got.ExitPointX, want.exitPointX) << side;
            EXPECT_EQ(got.ExitPointY, want.exitPointY) << side;
            EXPECT_EQ(got.IsDoor, (want.flags & 16) != 0) << side;
            EXPECT_EQ(got.DoorMark, got.IsDoor) << side;
        }
    }

    // Areas and remap.
    ASSERT_EQ(map.Placements.Count(), model.areas.size());
    // The model holds position and size, the game the edges of the area, hence the sums for Right
    // and Bottom.
    for (u32 i = 0; i < model.areas.size(); ++i)
    {
        const ZMapModel::Area& want = model.areas[i];
        const MapPlacement& got = map.Placements[i];
        EXPECT_EQ(got.Left, want.x);
        EXPECT_EQ(got.Top, want.y);
        EXPECT_EQ(got.Right, want.x + want.width);
        EXPECT_EQ(got.Bottom, want.y + want.height);
        EXPECT_EQ(got.HasBackColour, want.hasBackColour);
        // The model packs a colour as alpha, red, green, blue from the top byte down, while
        // ZColor32 takes red, green, blue, alpha. 0x80102030 becomes (0x10, 0x20, 0x30, 0x80).
        EXPECT_EQ(got.BackColour, ZColor32(static_cast<u8>(want.backColour >> 16), static_cast<u8>(want.backColour >> 8),
                                           static_cast<u8>(want.backColour), static_cast<u8>(want.backColour >> 24)));
        EXPECT_STREQ(got.Text.GetText(), want.text.c_str());
    }
    ASSERT_EQ(map.SubpaletteRemap.Count(), model.remap.size());
    // The game's table is keyed and filled one higher than the source, as with the tiles'
    // subpalettes.
    for (const auto& pair : model.remap)
        EXPECT_EQ(map.SubpaletteRemap.Get(pair.first + 1), pair.second + 1);

    // What the picture shows.
    const struct
    {
        // Places picked by hand from the demo map. They tie the test to its layout, so a change to
        // the map there has to be made here too. Column 32 lies just past the last column, 31.
        i32 tx, ty;
        u8 type;
    } places[] = {
        {0, 10, PM_OTT_Solid},  {3, 23, PM_OTT_Solid},  {6, 15, PM_OTT_Ladder},   {6, 12, PM_OTT_Ladder},
        {4, 12, PM_OTT_Solid},  {18, 17, PM_OTT_Ledge}, {29, 24, PM_OTT_Deadly},  {29, 23, PM_OTT_None},
        {13, 23, PM_OTT_Water}, {29, 25, PM_OTT_VKill}, {24, 21, PM_OTT_None},    {31, 20, PM_OTT_None},
        {31, 11, PM_OTT_Solid}, {31, 14, PM_OTT_None}, {32, 20, PM_OTT_None},
    };
    // The comparisons above only show that tool and game agree with each other. These fixed
    // answers would also notice a mistake that both share.
    for (const auto& p : places)
        EXPECT_EQ(map.GetCollisionType(0, 0, p.tx, p.ty), p.type) << p.tx << "," << p.ty;
    const MapRoom& start = map.GetRoom(0, 0);
    // Kind 1 is what the source calls "Scroll".
    EXPECT_EQ(start.Edges[kEdgeRight].Kind, 1u);
    // The old tower's faint ruin behind, on layer 0.
    EXPECT_EQ(start.Tile(0, 24, 21).Column, 4);
    EXPECT_EQ(start.Tile(0, 24, 21).Row, 3);
    // The water at (13, 23) comes from an animation and the VKill tile at (29, 25) from a custom
    // tile. The types expected above therefore also cover tiles that don't name their cell
    // directly.
    EXPECT_EQ(start.Tile(1, 13, 23).Source, static_cast<i32>(kTileFromAnimation));
    EXPECT_EQ(start.Tile(1, 29, 25).Source, static_cast<i32>(kTileFromCustomTile));
}

// The build packs the demo into Ostrel.zpk; the campaign definition names
// the files a map load reads, and they read.
TEST_F(WorldToolsTest, DemoPackageHoldsTheSubpaletteTableAndSpriteSheets)
{
    // Drops the folder source that SetUp added, so the files can only come from the package. The
    // package has to be built before this test runs.
    ZStreamMgr::DestroyInstance();
    ZStreamMgr::GetInstance()->AddPackageSource((std::string(PALOVEX_RUN_DIR) + "/Ostrel.zpk").c_str());
    EZNode table;
    ZBitmap colours;
    ASSERT_TRUE(table.LoadFile("Ostrel_Subpalettes.zdd"));
    ASSERT_TRUE(colours.LoadFromFile("Ostrel_Subpalettes.bmp"));
    ZSpriteSheets::Load(table, colours);
    // Three names that the demo's table has to hold; others may be added without touching the
    // test.
    for (const char* name : {"Hero", "Ember", "Slime"})
        EXPECT_TRUE(ZSpriteSheets::GetTable().Contains(ZHashedString(name))) << name;
    ZSpriteSheets::Clear();
    for (const char* name : {"Ostrel_Walker.bmp", "Ostrel_Blob.bmp"})
    {
        ZBitmap sheet;
        ASSERT_TRUE(sheet.LoadFromFile(name)) << name;
        // One byte a pixel means the sheet kept its palette indices.
        EXPECT_EQ(sheet.bytesPerPixel, 1);
        EXPECT_EQ(sheet.height, 16);
        EXPECT_EQ(sheet.width % 16, 0);
    }
}

TEST_F(WorldToolsTest, DemoPackageHoldsTheCampaign)
{
    // A new stream manager again, with the package as its only source, so a file that wasn't
    // packed can't be found in the content folder.
    ZStreamMgr::DestroyInstance();
    ZStreamMgr::GetInstance()->AddPackageSource((std::string(PALOVEX_RUN_DIR) + "/Ostrel.zpk").c_str());
    EZNode root;
    ASSERT_TRUE(root.LoadFile("Ostrel.odd"));
    // FindChild gives a null node when nothing matches, not a null pointer. The chained lookups
    // below rely on this and are checked once, at their end.
    const EZNode& campaign = root.FindChild(0, ZHashedString("Campaign"));
    ASSERT_FALSE(campaign.IsNull());
    EXPECT_STREQ(campaign.FindValue(ZHashedString("ID"))->GetText(), "Ostrel");
    const EZNode& mapDef = campaign.FindChild(0, ZHashedString("Maps")).FindChild(0, ZHashedString("Map"));
    const EZNode& palette = campaign.FindChild(0, ZHashedString("Palettes")).FindChild(0, ZHashedString("Palette"));
    ASSERT_FALSE(mapDef.IsNull());
    ASSERT_FALSE(palette.IsNull());
    const EZNode& entry = campaign.FindChild(0, ZHashedString("Metadata")).FindChild(0, ZHashedString("Entry"));
    // The entry point of the campaign has to name the map defined first, as that is the one loaded
    // below.
    EXPECT_STREQ(entry.FindValue(ZHashedString("MapName"))->GetText(),
                 mapDef.FindValue(ZHashedString("Name"))->GetText());
    // A missing attribute gives an empty string in place of a null pointer, so the failure shows
    // up in the read that uses it.
    auto value = [](const EZNode& node, const char* key) {
        const ZString* v = node.FindValue(ZHashedString(key));
        return std::string(v ? v->GetText() : "");
    };

    // From here on the file names come from the campaign definition, not from the test, so a wrong
    // name in the definition fails here.
    ZBitmap sheet;
    ASSERT_TRUE(sheet.LoadFromFile(value(palette, "Src").c_str()));
    EXPECT_EQ(sheet.bytesPerPixel, 1);
    RoomMap map;
    TileSwatch tiles;
    TileSwatch::ReadTypeGrid(value(palette, "Collision").c_str(), tiles);
    TileSwatch::ReadCustomTiles(value(palette, "Custom").c_str(), tiles);
    TileSwatch::ReadAnimations(value(palette, "Animation").c_str(), tiles);
    // The type grid and the sheet are separate files and must describe the same cells of 8 x 8
    // pixels: 16 columns would need a sheet 128 pixels wide.
    EXPECT_EQ(tiles.GridColumns * 8, sheet.width);
    EXPECT_EQ(tiles.GridStride * 8, sheet.height);
    RoomMap::AppendSwatch(map.Swatches, tiles);
    map.ReadMapFile(value(mapDef, "Src").c_str());
    EXPECT_TRUE(map.HasRoom(0, 0));
    // Spot checks that the packed map and swatch work together. The ladder at (6, 15) is also
    // among the places of the round trip.
    EXPECT_EQ(map.GetCollisionType(0, 0, 6, 15), PM_OTT_Ladder);
    EXPECT_EQ(map.GetCollisionType(0, 0, 12, 24), PM_OTT_Water);
    // Catches errors reported during the reads whose results aren't checked one by one.
    EXPECT_TRUE(s_errors.empty());
}
