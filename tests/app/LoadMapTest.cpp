// Map loading: the atlas packer (including rows that overlapped before),
// the atlas picture and the swatch records, the definition look-ups, the
// metadata and the player of the map's kind; and the world operations that
// switch it between title and play.
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "components/ZRenderableComponent.h"
#include "core/ZStreamMgr.h"
#include "entity/EntityWorld.h"
#include "game/app/OstrelGame.h"
#include "game/display/DisplayRegistration.h"
#include "game/display/TileMesh.h"
#include "game/display/WorldQuad.h"
#include "game/world/GameEntities.h"
#include "game/world/WorldEntities.h"
#include "game/world/WorldServices.h"
#include "platform/ZGraphicsDevice.h"
#include "platform/ZPlatform.h"
#include "render/ZBitmap.h"
#include "render/ZEffect.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZTextureMgr.h"

namespace
{
// Width and height in texels of one sheet to pack, so the case table can spell out its sheets as
// plain pairs such as {64, 32}.
struct Size
{
    i32 w, h;
};

// Fills in just the width and height of each entry and leaves position and placed flag at their
// defaults, since those are for PackTileAtlas to answer. The order of the sizes is kept, and the
// checks later match results to inputs by index.
ZArray<AtlasPlacement> Sizes(const std::vector<Size>& sizes)
{
    ZArray<AtlasPlacement> out;
    for (const Size& s : sizes)
    {
        AtlasPlacement p;
        p.width = s.w;
        p.height = s.h;
        out.Add(p);
    }
    return out;
}

// Every placed sheet inside the side, and no two overlapping.
void ExpectSound(const ZArray<AtlasPlacement>& placed, i32 side, const char* label)
{
    // Sheets left out and sheets of no width are skipped, because they take up no room and their
    // position says nothing. Each pair is compared once, j starting after i.
    for (u32 i = 0; i < placed.Count(); ++i)
    {
        const AtlasPlacement& a = placed[i];
        if (!a.placed || a.width == 0)
            continue;
        EXPECT_LE(a.x + a.width, side) << label << " sheet " << i;
        EXPECT_LE(a.y + a.height, side) << label << " sheet " << i;
        for (u32 j = i + 1; j < placed.Count(); ++j)
        {
            const AtlasPlacement& b = placed[j];
            if (!b.placed || b.width == 0)
                continue;
            // Two rectangles are apart when one ends at or before the other's start on either
            // axis. Touching edges count as apart: a 64 x 32 sheet at (0, 0) and another at (0,
            // 32) pass because 0 + 32 <= 32.
            const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                               b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << label << ": sheets " << i << " and " << j << " overlap";
        }
    }
}

// Exact results of the packer for small inputs: the side it picks, where each sheet lands and
// whether something had to be left out. The positions pin down the row filling, so a change to the
// packing order shows here even when nothing overlaps.
TEST(AtlasPackingTest, Cases)
{
    // The expected side is a power of two that holds the summed area and the widest sheet. Two 64
    // x 32 sheets are 4096 texels, exactly 64 x 64; one texel more gives 128. A 100 x 10 sheet has
    // only 1000 texels, which 32 x 32 would hold, but its width forces 128. In the 48 and 40 wide
    // case 48 + 40 = 88 is past 64, so the second sheet opens a new row at y 32.
    const struct
    {
        const char* label;
        std::vector<Size> sizes;
        // The cap on the side. Sheets that would end past it are left out and the overflow flag is
        // set, but later sheets may still fit: under 64, heights 48, 32 and 16 put the third at y
        // 48, because 48 + 16 = 64.
        i32 maxSide;
        i32 side;
        std::vector<std::pair<i32, i32>> at; // (-1, -1): left out
        bool overflow;
    } cases[] = {
        {"none", {}, 8192, 1, {}, false},
        {"4096 texels", {{64, 32}, {64, 32}}, 8192, 64, {{0, 0}, {0, 32}}, false},
        {"4097 texels", {{64, 32}, {64, 32}, {1, 1}}, 8192, 128, {{0, 0}, {64, 0}, {0, 32}}, false},
        {"48 and 40 wide", {{48, 32}, {40, 32}}, 8192, 64, {{0, 0}, {0, 32}}, false},
        // Counted in the row above before, this row's short sheet started
        // the next row inside the tall one: (0, 40) over (0, 32)..(32, 64).
        {"tall sheet opens a row", {{64, 8}, {32, 32}, {40, 8}}, 8192, 64, {{0, 0}, {0, 8}, {0, 40}}, false},
        {"wider than the area's side", {{100, 10}}, 8192, 128, {{0, 0}}, false},
        {"a sheet that cannot load", {{0, 0}, {8, 8}}, 8192, 8, {{0, 0}, {0, 0}}, false},
        {"past the largest side", {{64, 48}, {64, 32}, {64, 16}}, 64, 64, {{0, 0}, {-1, -1}, {0, 48}}, true},
        {"larger than the largest side", {{128, 8}, {8, 8}}, 64, 64, {{-1, -1}, {0, 0}}, true},
        // Areas whose sum is past what 64 bits hold count as the largest.
        {"the largest sizes there are", {{2147483647, 2147483647}, {2147483647, 2147483647}, {2147483647, 2147483647},
                                         {8, 8}}, 8192, 8192, {{-1, -1}, {-1, -1}, {-1, -1}, {0, 0}}, true},
    };
    for (const auto& c : cases)
    {
        ZArray<AtlasPlacement> placed;
        bool overflow = false;
        const i32 side = PackTileAtlas(Sizes(c.sizes), c.maxSide, placed, overflow);
        EXPECT_EQ(side, c.side) << c.label;
        EXPECT_EQ(overflow, c.overflow) << c.label;
        // One result per input, left-out sheets included. The check is fatal because the loop
        // below indexes placed by the table's positions.
        ASSERT_EQ(placed.Count(), c.at.size()) << c.label;
        for (size_t i = 0; i < c.at.size(); ++i)
        {
            // A negative x in the table marks a sheet expected to be left out; its position is not
            // compared.
            if (c.at[i].first < 0)
            {
                EXPECT_FALSE(placed[i].placed) << c.label << " sheet " << i;
                continue;
            }
            EXPECT_TRUE(placed[i].placed) << c.label << " sheet " << i;
            EXPECT_EQ(placed[i].x, c.at[i].first) << c.label << " sheet " << i;
            EXPECT_EQ(placed[i].y, c.at[i].second) << c.label << " sheet " << i;
        }
        ExpectSound(placed, side, c.label);
    }
}

// Many mixed sheets: whatever the sizes, every sheet is placed once, inside
// the side and apart from the others.
TEST(AtlasPackingTest, MixedSheetsNeverOverlap)
{
    // The sizes come from a fixed seed, so a failure repeats exactly. The u32 arithmetic wraps by
    // definition.
    std::vector<Size> sizes;
    u32 seed = 7;
    for (int i = 0; i < 60; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        // Each side is a multiple of 8 from 8 to 96. The first round turns the seed 7 into
        // 3429651764, whose two shifted values leave 1 and 0 modulo 12, giving a sheet of 16 x 8.
        sizes.push_back({8 * static_cast<i32>(1 + (seed >> 8) % 12), 8 * static_cast<i32>(1 + (seed >> 16) % 12)});
    }
    ZArray<AtlasPlacement> placed;
    bool overflow = false;
    const i32 side = PackTileAtlas(Sizes(sizes), 8192, placed, overflow);
    // Even 60 sheets of 96 x 96 are only 552960 texels, far below 8192 x 8192, so leaving one out
    // would be an error here.
    EXPECT_FALSE(overflow);
    for (const AtlasPlacement& p : placed)
        EXPECT_TRUE(p.placed);
    ExpectSound(placed, side, "mixed");
}

// Runs LoadMap on a real renderer and the game object, with the campaign's definition lists filled
// by hand and the sheets written into the test's folder. The renderer, the texture manager and the
// core are singletons that outlive the fixture object, so TearDown has to destroy them for the
// next test to start afresh.
class LoadMapTest : public EntityWorld
{
protected:
    // The base set-up comes first, as the definitions and the palette go into the folder it
    // provides. The factories are registered before any test can create an entity. A fatal failure
    // here makes the test framework skip the test body, so a test can rely on renderer and game
    // being set.
    void SetUp() override
    {
        EntityWorld::SetUp();
        ZEntityFactoryList().Add(&CreateGameEntity);
        ZComponentFactoryList().Add(&CreateGameComponent);
        i32 width = 16, height = 16;
        bool vsync = false, fullscreen = false;
        ZArray<ZHashedString> missing;
        renderer = ZRenderer::GetInstance();
        renderer->init(nullptr, &width, &height, &vsync, &fullscreen, missing);
        ASSERT_TRUE(renderer->IsInitialised());
        RegisterDisplayWithWorld();
        game = OstrelGame::GetInstance();
        game->DoLogging = false;
        // The two kinds of player a map can call for: Player for ordinary maps and MapPlayer for
        // maps marked Overworld. The metadata test tells them apart by type.
        Define("QJ_Stickman.zdd", "<E><Class Name=\"Player\"/><Spatial/><Renderable/></E>");
        Define("QJ_Mapfarer.zdd", "<E><Class Name=\"MapPlayer\"/><Spatial/></E>");
        WritePalette();
    }

    // Entities go first, while the core and the renderer they may use still exist; the base class
    // is torn down last. Assigning a default WorldDisplayHooks drops the hooks, which would
    // otherwise stay set into the next test.
    void TearDown() override
    {
        DestroyLiveEntities();
        ZCore::DestroyInstance();
        GetWorldDisplayHooks() = WorldDisplayHooks();
        ZShaderMgr::DestroyInstance();
        ZTextureMgr::DestroyInstance();
        ZRenderer::DestroyInstance();
        EntityWorld::TearDown();
    }

    // The palette file: entry i is (i, 255 - i, 7).
    void WritePalette()
    {
        // Builds a RIFF palette from the inside out, because each chunk's header needs the size of
        // what it holds. The body is 4 bytes of version and count plus 256 x 4 bytes of entries,
        // 1028 in all; with the form name and the data header the RIFF size is 1040. Numbers are
        // little-endian.
        std::string body;
        auto u16le = [&](u32 v) { body += char(v & 0xFF); body += char((v >> 8) & 0xFF); };
        u16le(0x0300);
        u16le(256);
        for (int i = 0; i < 256; ++i)
            body += std::string{char(i), char(255 - i), char(7), char(0)};
        auto u32le = [](u32 v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)}; };
        const std::string data = "data" + u32le(static_cast<u32>(body.size())) + body;
        const std::string riff = "PAL " + data;
        const std::string file = "RIFF" + u32le(static_cast<u32>(riff.size())) + riff;
        // Binary mode matters: entry 10 holds the byte 10, which text mode would expand to two
        // bytes on Windows and so shift all that follows.
        FILE* f = std::fopen((folder + "/nes_palette_w_trans.pal").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }

    // An 8-bit sheet whose every pixel is the index.
    void WriteSheet(const char* name, i32 w, i32 h, u8 index)
    {
        ZBitmap sheet;
        ASSERT_TRUE(sheet.CreateDIB(w, h, 1, 8));
        // The palette index is passed in bits 16 to 23 of the colour, so index 5 goes in as
        // 0x050000.
        for (i32 y = 0; y < h; ++y)
            for (i32 x = 0; x < w; ++x)
                sheet.SetPixel(x, y, static_cast<u32>(index) << 16);
        ASSERT_TRUE(sheet.SaveBMP((folder + "/" + name).c_str()));
    }

    // Replaces the whole list, so definitions from an earlier step of the same test cannot be
    // found by a later load. Lists that are not filled again keep their content.
    static void Fill(ZArray<EZNode>& list, std::initializer_list<const char*> texts)
    {
        list.Clear();
        for (const char* text : texts)
            list.Add(Node(text));
    }

    // The atlas texture's pixels (B, G, R, A), rows from the top.
    std::vector<u8> AtlasPixels(i32& side)
    {
        // A missing texture gives a side of 0 and an empty vector, so a test must check the side
        // before it indexes the pixels.
        ZTexture* texture = ZTextureMgr::GetInstance()->FindTexture(ZHashedString("Texture_WorldTiles"));
        side = texture ? texture->width : 0;
        std::vector<u8> px(static_cast<size_t>(side) * side * 4);
        if (texture)
        {
            EXPECT_TRUE(renderer->GetDevice()->ReadTextureLevel(texture->texture, 0, 0, px.data(), u32(px.size())));
        }
        return px;
    }

    // Both point at singletons and are not owned by the fixture; renderer is no longer valid once
    // TearDown has run.
    ZRenderer* renderer = nullptr;
    OstrelGame* game = nullptr;
};

// Follows two sheets from file to atlas. B (40 x 32) comes first at the top, and A (48 x 32) goes
// below it at y 32 since 40 + 48 is past the side of 64, hence AtlasV 32 / 64 = 0.5. The map asks
// for swatch "S" and the definition is called "s", so swatch names must match whatever their case.
TEST_F(LoadMapTest, TheAtlasHoldsEachPaletteThroughThePaletteFileAndTheSwatchesPointAtIt)
{
    WriteSheet("a.bmp", 48, 32, 5);
    WriteSheet("b.bmp", 40, 32, 16); // a key colour
    Fill(game->Maps, {R"(<Map Name="Cave" Src="" BackColor="102030"><Swatch Name="S"/></Map>)"});
    Fill(game->Swatches, {R"(<Swatch Name="s"><Palette Name="A"/><Palette Name="B"/></Swatch>)"});
    Fill(game->Palettes, {R"(<Palette Name="B" Src="b.bmp"/>)", R"(<Palette Name="A" Src="a.bmp"/>)",
                          R"(<Palette Name="a" Src="a.bmp"/>)"});
    ASSERT_TRUE(game->LoadMap(ZString("Cave")));
    // Palette order is the definitions' order: B, then A ("a" differs in case).
    ASSERT_EQ(game->Map.Swatches.Count(), 2u);
    i32 side = 0;
    const std::vector<u8> px = AtlasPixels(side);
    // Fatal, because the lambda below reads at fixed positions without a bounds check.
    ASSERT_EQ(side, 64);
    EXPECT_FLOAT_EQ(game->Map.Swatches[0].AtlasV, 0.0f);
    EXPECT_FLOAT_EQ(game->Map.Swatches[1].AtlasU, 0.0f);
    EXPECT_FLOAT_EQ(game->Map.Swatches[1].AtlasV, 0.5f);
    EXPECT_FLOAT_EQ(game->Map.Swatches[1].TexelU, 1.0f / 64.0f);
    // Blue, green and red of one pixel, alpha dropped. Pixel (1, 40) starts at byte (40 * 64 + 1)
    // * 4 = 10244 and lies in A's rows, 32 to 63. The palette makes index 5 red 5, green 250, blue
    // 7, which reads back as {7, 250, 5}.
    auto at = [&](i32 x, i32 y) { return std::vector<u8>(px.begin() + (y * side + x) * 4, px.begin() + (y * side + x) * 4 + 3); };
    EXPECT_EQ(at(1, 1), (std::vector<u8>{0, 255, 0}));        // index 16: pure green
    EXPECT_EQ(at(1, 40), (std::vector<u8>{7, 250, 5}));       // index 5 through the palette file
    // Red and blue differ in the map's colour, so a swapped byte order would show.
    EXPECT_EQ(game->Map.BackColour.red, 0x10);
    EXPECT_EQ(game->Map.BackColour.blue, 0x30);
}

// LoadMap skips a map only when the name equals the current one letter for letter, while the
// definition look-up ignores case. "CAVE" therefore loads again and still finds the definition of
// "Cave", as its swatch shows.
TEST_F(LoadMapTest, TheSameNameLoadsOnceAndAnotherCaseLoadsAgain)
{
    Fill(game->Maps, {R"(<Map Name="Cave" Src=""><Swatch Name="S"/></Map>)"});
    Fill(game->Swatches, {R"(<Swatch Name="S"><Palette Name="A"/></Swatch>)",
                          R"(<Swatch Name="T"><Palette Name="A"/></Swatch>)"});
    // The palette names no sheet, yet it still gets a swatch record; the counts below rely on
    // that.
    Fill(game->Palettes, {R"(<Palette Name="A" Src=""/>)"});
    EXPECT_TRUE(game->LoadMap(ZString("Cave")));
    EXPECT_EQ(game->Map.Swatches.Count(), 1u);
    game->Map.Swatches[0].AtlasU = 0.75f; // a change that a reload would undo
    EXPECT_FALSE(game->LoadMap(ZString("Cave")));
    EXPECT_FLOAT_EQ(game->Map.Swatches[0].AtlasU, 0.75f);
    EXPECT_TRUE(game->LoadMap(ZString("CAVE")));
    EXPECT_FLOAT_EQ(game->Map.Swatches[0].AtlasU, 0.0f);
    EXPECT_EQ(game->Map.MapName, ZString("CAVE"));

    // A palette under two of the map's swatches is packed twice.
    Fill(game->Maps, {R"(<Map Name="Two"><Swatch Name="S"/><Swatch Name="T"/></Map>)"});
    EXPECT_TRUE(game->LoadMap(ZString("Two")));
    EXPECT_EQ(game->Map.Swatches.Count(), 2u);

    // No palettes: a 1 x 1 atlas, no swatches, black behind.
    EXPECT_TRUE(game->LoadMap(ZString("Nowhere")));
    // The load above returned true although no definition is called "Nowhere": true means that a
    // load took place, not that a map was found.
    EXPECT_EQ(game->Map.Swatches.Count(), 0u);
    i32 side = 0;
    AtlasPixels(side);
    EXPECT_EQ(side, 1);
    EXPECT_EQ(game->Map.BackColour.alpha, 255);
    EXPECT_EQ(game->Map.BackColour.red, 0);
}

TEST_F(LoadMapTest, PastTheLargestAtlasTheSheetThatDoesNotFitIsLeftOutInItsPlace)
{
    // Message boxes are off before the load, so that a sheet left out cannot stop an unattended
    // run with a dialog.
    ZPlatform::SetMessageBoxesEnabled(false);
    WriteSheet("tall.bmp", 64, 48, 3);
    WriteSheet("wide.bmp", 64, 32, 4);
    WriteSheet("thin.bmp", 64, 16, 6);
    Fill(game->Maps, {R"(<Map Name="Full"><Swatch Name="S"/></Map>)"});
    Fill(game->Swatches, {R"(<Swatch Name="S"><Palette Name="T"/><Palette Name="W"/><Palette Name="N"/></Swatch>)"});
    Fill(game->Palettes, {R"(<Palette Name="T" Src="tall.bmp"/>)", R"(<Palette Name="W" Src="wide.bmp"/>)",
                          R"(<Palette Name="N" Src="thin.bmp"/>)"});
    // With a side of 64 the tall sheet takes rows 0 to 47. The wide one would end at 48 + 32 = 80
    // and is left out, and the thin one ends at exactly 64.
    game->MaxAtlasSide = 64;
    ASSERT_TRUE(game->LoadMap(ZString("Full")));
    // The left-out sheet keeps its record with InAtlas false. Dropping the record would move the
    // thin sheet's index from 2 to 1, and with it whatever refers to swatches by index.
    ASSERT_EQ(game->Map.Swatches.Count(), 3u);
    EXPECT_TRUE(game->Map.Swatches[0].InAtlas);
    EXPECT_FALSE(game->Map.Swatches[1].InAtlas);
    EXPECT_TRUE(game->Map.Swatches[2].InAtlas);
    EXPECT_FLOAT_EQ(game->Map.Swatches[2].AtlasV, 48.0f / 64.0f);
    // The earlier sheet's pixels are still its own.
    i32 side = 0;
    const std::vector<u8> px = AtlasPixels(side);
    ASSERT_EQ(side, 64);
    EXPECT_EQ(px[2], 3); // red of index 3 at (0, 0)
    // Row 50 lies in the thin sheet's rows, 48 to 63. Offset 2 is the red byte, which the palette
    // file makes equal to the index, here 6.
    EXPECT_EQ(px[(50 * 64) * 4 + 2], 6);
}

// Every file the campaign's lists name (the map's Src, the palette's Src,
// Collision, Custom and Animation) is a content name: one that is rooted or
// climbs out with ".." never reaches the stream manager, while a name in a
// sub-folder is still looked for.
TEST_F(LoadMapTest, FileNamesThatLeaveTheContentAreNotLookedFor)
{
    // Static because the callback is a lambda without captures, which can reach only static
    // storage. It is cleared first, since it would keep its messages if the test ran twice in one
    // process.
    static std::vector<std::string> asked;
    asked.clear();
    ZStreamMgr::SetErrorCallback([](const char* message) { asked.push_back(message); });
    // The content is a folder inside the test's folder; the test's folder
    // (definitions, palette) comes after it.
    const std::string content = folder + "/content/";
    std::error_code notMade;
    std::filesystem::create_directories(content, notMade);
    ASSERT_FALSE(notMade) << notMade.message();
    // The earlier sources are dropped so that the content folder is searched first and "../" from
    // it leads to the test's own folder.
    ZStreamMgr::GetInstance()->ClearSources();
    ZStreamMgr::GetInstance()->AddFolderSource(content.c_str());
    ZStreamMgr::GetInstance()->AddFolderSource((folder + "/").c_str());
    WriteSheet("outside.bmp", 32, 32, 5); // beside the content folder, reached by "../outside.bmp"

    // None of these files exists, so a name that is looked for shows up in an error message, and
    // one that is refused does not. The refused names cover a leading "..", one hidden behind a
    // sub-folder (Sheets/../../ ends one level above the content), a backslash, a rooted path and
    // a drive prefix.
    const struct
    {
        const char* key; // "Src" of the map, else the palette's key
        bool map;
        const char* name;
        bool lookedFor;
    } cases[] = {
        {"Src", true, "../x.map", false},          {"Src", true, "Maps/x.map", true},
        {"Src", true, "/tmp/x.map", false},        {"Src", false, "../x.bmp", false},
        {"Src", false, "Sheets/../../x.bmp", false}, {"Src", false, "Sheets/x.bmp", true},
        {"Collision", false, "..\\x.bin", false},  {"Collision", false, "x.bin", true},
        {"Custom", false, "../x.xml", false},      {"Custom", false, "C:x.xml", false},
        {"Animation", false, "../x.ani", false},   {"Animation", false, "x.ani", true},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " " + c.name);
        // Just one file name is put in for each case, in the map or in the palette, so a message
        // with that name can only come from the key under test.
        const std::string map = std::string("<Map Name=\"M\" ") + (c.map ? std::string("Src=\"") + c.name + "\"" : "") +
                                "><Swatch Name=\"S\"/></Map>";
        const std::string palette = std::string("<Palette Name=\"P\" ") +
                                    (c.map ? "" : std::string(c.key) + "=\"" + c.name + "\"") + "/>";
        Fill(game->Maps, {map.c_str()});
        Fill(game->Swatches, {R"(<Swatch Name="S"><Palette Name="P"/></Swatch>)"});
        Fill(game->Palettes, {palette.c_str()});
        asked.clear();
        // The name alternates between "m" and "M" because loading the current name again does
        // nothing and returns false. Both find the definition "M", as the look-up ignores case.
        ASSERT_TRUE(game->LoadMap(ZString(n++ % 2 ? "M" : "m")));
        bool named = false;
        for (const std::string& message : asked)
            named = named || message.find(c.name) != std::string::npos;
        EXPECT_EQ(named, c.lookedFor);
    }

    // A sheet that is really there beside the content folder stays out of
    // the atlas.
    Fill(game->Maps, {R"(<Map Name="Out"><Swatch Name="S"/></Map>)"});
    // Here silence would not be enough: the file exists, so opening it would raise no error. The 1
    // x 1 atlas shows that the sheet's pixels were not taken in. The swatch "S" from the last case
    // still leads to palette "P".
    Fill(game->Palettes, {R"(<Palette Name="P" Src="../outside.bmp"/>)"});
    ASSERT_TRUE(game->LoadMap(ZString("Out")));
    i32 side = 0;
    AtlasPixels(side);
    EXPECT_EQ(side, 1);
    // Unhooked so that messages from later tests do not go on collecting in the static list.
    ZStreamMgr::SetErrorCallback(nullptr);
}

// Three maps loaded in a row, so each load must also undo what the one before it set.
TEST_F(LoadMapTest, MetadataAndThePlayerOfTheMapsKind)
{
    Fill(game->Maps, {R"(<Map Name="Sea"><Metadata><Underwater Toxic="TRUE"/><BGMusic Name="waves"/><Safe/></Metadata></Map>)",
                      R"(<Map Name="Pond"><Metadata Toxic="true"><Underwater/><Sprite Name="frog"/></Metadata></Map>)",
                      R"(<Map Name="World"><Metadata><Overworld/></Metadata></Map>)"});
    ASSERT_TRUE(game->LoadMap(ZString("Sea")));
    // Toxic is written "TRUE" here, so the value is read without regard to case.
    EXPECT_TRUE(game->Map.IsUnderwater);
    EXPECT_TRUE(game->Map.IsToxic);
    EXPECT_TRUE(game->Map.IsSafe);
    EXPECT_EQ(game->Map.MusicName, ZString("waves"));
    PlayerBase* side = game->GetPlayer();
    ASSERT_NE(side, nullptr);
    EXPECT_TRUE(side->IsA(TypeId<Player>()));

    ASSERT_TRUE(game->LoadMap(ZString("Pond")));
    EXPECT_TRUE(game->Map.IsUnderwater);
    // Toxic stands on Metadata here instead of on Underwater, where it does not count. The flags
    // of "Sea", toxic and safe, must be gone too.
    EXPECT_FALSE(game->Map.IsToxic);
    EXPECT_FALSE(game->Map.IsSafe);
    EXPECT_EQ(game->Map.SpriteName, ZString("frog"));
    EXPECT_EQ(game->GetPlayer(), side); // the right kind stays

    // An overworld map needs the other kind of player, so the figure is replaced. The pointer side
    // is not used from here on, as its entity may no longer exist.
    ASSERT_TRUE(game->LoadMap(ZString("World")));
    PlayerBase* walker = game->GetPlayer();
    ASSERT_NE(walker, nullptr);
    EXPECT_TRUE(walker->IsA(TypeId<MapPlayer>()));
    // The new player's handle leads back to the same object, so it is a live, registered entity.
    EXPECT_EQ(Resolve(ZHandle::FromObject(walker)), walker);
}

TEST_F(LoadMapTest, WorldVisibilityRebuildsAndReset)
{
    ZRenderer* r = renderer;
    // The three layer groups are made by hand before SetupGame, under the names the world's layers
    // are drawn in.
    for (i32 l = 0; l < 3; ++l)
        r->GetOrCreateGroup(ZHashedString(ZTempString::Format("World Layer %d Group", l)));
    Define("World.zdd", "<E><Renderable/><Camera/><Collision/><Spatial/></E>");
    game->SetupGame();
    ASSERT_NE(game->World, nullptr);
    ASSERT_NE(game->DynWorld, nullptr);
    EXPECT_EQ(game->Map.AnimatedTiles, game->DynWorld);
    EXPECT_FALSE(game->CRTReference->GetQuad()->enabled);

    Fill(game->Maps, {R"(<Map Name="Cave"/>)"});
    game->LoadMap(ZString("Cave"));
    // Called for its effect, to have room (0, 0) in the map. No tile is set, so the part counts
    // below rest on the tiles a new room starts with.
    game->Map.GetRoom(0, 0);
    // The map has no swatches of its own; this one gives the tiles something to refer to.
    game->Map.Swatches.Add(TileSwatch());
    // The last two entries are the exclusive right and bottom ends of the area in rooms, so 1 and
    // 1 make it the single room (0, 0).
    game->Map.AreaRooms[2] = 1;
    game->Map.AreaRooms[3] = 1;
    game->RebuildWorldLayers(0, 0, 1, 1, ZArray<i32>());
    auto parts = [&](i32 layer) {
        // The cast is unchecked: each layer's mesh must exist under its name and be a WorldQuad.
        return static_cast<WorldQuad*>(game->World->FindMesh(game->World->MeshNames[layer]))->GetPartCount();
    };
    EXPECT_EQ(parts(0), 1);
    EXPECT_EQ(parts(2), 1);
    // Layer 1 alone is built again: layers 0 and 2 keep their tiles though
    // the room is now empty.
    for (MapTile& tile : game->Map.GetRoom(0, 0).Tiles)
        tile = RoomMap::EmptyTile();
    game->RefreshWorldLayer();
    EXPECT_EQ(parts(0), 1);
    EXPECT_EQ(parts(1), 0);
    EXPECT_EQ(parts(2), 1);

    game->SetWorldVisible(true);
    for (i32 l = 0; l < 3; ++l)
    {
        EXPECT_TRUE(game->World->FindMesh(game->World->MeshNames[l])->enabled);
        // Showing the world turns on the current layers only; the meshes of the previous room stay
        // hidden.
        EXPECT_FALSE(game->World->FindMesh(game->World->PreviousMeshNames[l])->enabled);
    }
    // Without a voice, screen groups or a group manager every other step
    // of the reset still runs.
    game->CRTSim = false;
    // With CRTSim off the reset has to choose the group without the television effect, so both
    // groups must exist for the choice to be seen.
    r->GetOrCreateGroup(ZHashedString("Screen Group"));
    r->GetOrCreateGroup(ZHashedString("No CRT Group"));
    game->ResetWorld(false);
    EXPECT_FALSE(r->FindGroup(ZHashedString("Screen Group"))->enabled);
    EXPECT_TRUE(r->FindGroup(ZHashedString("No CRT Group"))->enabled);
    EXPECT_EQ(game->Map.MapName, ZString());
    EXPECT_EQ(game->Map.Swatches.Count(), 0u);
    for (i32 l = 0; l < 3; ++l)
        EXPECT_FALSE(game->World->FindMesh(game->World->MeshNames[l])->enabled);
    // There is no voice to play on, so the check is simply that both calls return.
    game->StartBackgroundMusic();
    game->StopBackgroundMusic();
    // The map loaded before loads again after the reset.
    EXPECT_TRUE(game->LoadMap(ZString("Cave")));
}
} // namespace
