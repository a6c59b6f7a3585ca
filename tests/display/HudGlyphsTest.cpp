// The HUD and item glyph sets: their cells, in texture units and cells.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "core/ZHashedString.h"
#include "game/display/HudGlyphs.h"
#include "render/ZGlyphSet.h"

namespace
{
// Checks the two glyph atlases that Hud::DefineGlyphs and Hud::DefineItemGlyphs build in memory
// the caller supplies. Each test hands over an aligned buffer, looks cells up by hashed name and
// ends by running the atlas's destructor by hand. Two tests send hand-written rows through Check,
// one adds a name that is already taken, and the last works the cells out again from the glyph XML
// in the content folder, so that a set and its picture can't drift apart unnoticed.
struct Expected
{
    const char* name;
    // The first four are fractions of the texture and the next two are size factors. In both sets
    // 0.125 of the texture goes with a factor of 1, so brace_right has a dv of 0.25 and a high of
    // 2.
    f32 u, v, du, dv, wide, high, xOffset, yOffset;
};

void Check(ZGlyphAtlas* atlas, const Expected& e)
{
    const ZGlyphCell* cell = atlas->FindGlyph(ZHashedString(e.name));
    // A fatal assertion leaves only this function, so a missing glyph is reported by name and the
    // caller goes on to its next row.
    ASSERT_NE(cell, nullptr) << e.name;
    EXPECT_FLOAT_EQ(cell->u, e.u) << e.name;
    EXPECT_FLOAT_EQ(cell->v, e.v) << e.name;
    EXPECT_FLOAT_EQ(cell->du, e.du) << e.name;
    EXPECT_FLOAT_EQ(cell->dv, e.dv) << e.name;
    EXPECT_FLOAT_EQ(cell->widthFactor, e.wide) << e.name;
    EXPECT_FLOAT_EQ(cell->heightFactor, e.high) << e.name;
    EXPECT_FLOAT_EQ(cell->xOffsetFactor, e.xOffset) << e.name;
    EXPECT_FLOAT_EQ(cell->yOffsetFactor, e.yOffset) << e.name;
}

TEST(HudGlyphs, HudSetCells)
{
    alignas(ZGlyphAtlas) unsigned char storage[sizeof(ZGlyphAtlas)];
    ZGlyphAtlas* atlas = Hud::DefineGlyphs(storage);
    // The atlas has to begin at the buffer's first byte, not at some offset within it.
    ASSERT_EQ(static_cast<void*>(atlas), static_cast<void*>(storage));
    EXPECT_EQ(atlas->GetGlyphCount(), 23u);
    const Expected cases[] = {
        {"empty", 0, 0, 0.125f, 0.125f, 1, 1, 0, 0},
        {"heart_half", 0.375f, 0, 0.125f, 0.125f, 1, 1, 0, 0},
        {"key", 0.625f, 0.125f, 0.125f, 0.125f, 1, 1, 0, 0},
        {"brace_right", 0.875f, 0, 0.125f, 0.25f, 1, 2, 0, 0},
        {"bar_8", 0, 0.125f, 0.125f, 0.125f, 1, 1, 0, 0},
        {"bar_0", 0.625f, 0.25f, 0.125f, 0.125f, 1, 1, 0, 0},
        {"bar_right", 0.75f, 0.25f, 0.125f, 0.125f, 1, 1, 0, 0},
        {"knife", 0.25f, 0.375f, 0.25f, 0.25f, 2, 2, 0, 0},
    };
    for (const Expected& e : cases)
        Check(atlas, e);
    // One letter away from the existing "key": an unknown name gives null, not a near match.
    EXPECT_EQ(atlas->FindGlyph(ZHashedString("keys")), nullptr);
    // The buffer is a plain array, so nothing else would run this destructor.
    atlas->~ZGlyphAtlas();
}

TEST(HudGlyphs, ItemSetIsAFourByFourGrid)
{
    alignas(ZGlyphAtlas) unsigned char storage[sizeof(ZGlyphAtlas)];
    ZGlyphAtlas* atlas = Hud::DefineItemGlyphs(storage);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->GetGlyphCount(), 16u);
    // A cell is a quarter of the texture each way, hence 4 x 4 = 16 glyphs, and each row here has
    // the same size and the same y offset of -0.5.
    const Expected cases[] = {
        {"empty", 0, 0, 0.25f, 0.25f, 2, 2, 0, -0.5f},
        {"bgcubes", 0.75f, 0, 0.25f, 0.25f, 2, 2, 0, -0.5f},
        {"redaura", 0, 0.25f, 0.25f, 0.25f, 2, 2, 0, -0.5f},
        {"mkey", 0.5f, 0.5f, 0.25f, 0.25f, 2, 2, 0, -0.5f},
        {"necklace", 0.75f, 0.75f, 0.25f, 0.25f, 2, 2, 0, -0.5f},
    };
    for (const Expected& e : cases)
        Check(atlas, e);
    atlas->~ZGlyphAtlas();
    EXPECT_EQ(Hud::DefineGlyphs(nullptr), nullptr);
    EXPECT_EQ(Hud::DefineItemGlyphs(nullptr), nullptr);
}

TEST(HudGlyphs, ASecondGlyphOfANameLeavesTheFirst)
{
    alignas(ZGlyphAtlas) unsigned char storage[sizeof(ZGlyphAtlas)];
    ZGlyphAtlas* atlas = Hud::DefineGlyphs(storage);
    ZGlyphCell other;
    other.u = 0.875f;
    other.v = 0.875f;
    // The new cell sits at (0.875, 0.875) while heart_full is at (0.125, 0), so an overwrite would
    // fail the Check below, and an extra entry would fail the count.
    atlas->AddGlyph(other, ZHashedString("heart_full"));
    EXPECT_EQ(atlas->GetGlyphCount(), 23u);
    Check(atlas, {"heart_full", 0.125f, 0, 0.125f, 0.125f, 1, 1, 0, 0});
    atlas->~ZGlyphAtlas();
}

// The pictures' sources put every glyph of a set on the cells the set
// names, with the size the set gives it (in a 64 x 64 texture).
TEST(HudGlyphs, ThePictureSourcesMatchTheCells)
{
    const struct
    {
        const char* source;
        ZGlyphAtlas* (*define)(void*);
        u32 count;
    } sets[] = {{"hud_glyphs.glyphs.xml", &Hud::DefineGlyphs, 23u},
                {"status_glyphs.glyphs.xml", &Hud::DefineItemGlyphs, 16u}};
    for (const auto& set : sets)
    {
        std::ifstream in(std::string(PALOVEX_GAME_CONTENT_DIR) + set.source);
        std::stringstream text;
        text << in.rdbuf();
        // The match objects keep iterators into this string, so it must be a named object that
        // outlives them.
        const std::string source = text.str();
        std::smatch header;
        // The pattern accepts only a 64 x 64 picture, which is what the divisions by 64 below rely
        // on.
        ASSERT_TRUE(std::regex_search(source, header, std::regex(R"re(<Glyphs Width="64" Height="64" Cell="(\d+)")re")))
            << set.source;
        const f32 cell = std::stof(header[1].str());
        alignas(ZGlyphAtlas) unsigned char storage[sizeof(ZGlyphAtlas)];
        ZGlyphAtlas* atlas = set.define(storage);
        // [^] also matches line breaks, and the lazy *? stops at the first closing tag, so each
        // match holds one glyph's rows.
        const std::regex glyph(R"re(<Glyph Name="([a-z_0-9]+)" X="(\d+)" Y="(\d+)">([^]*?)</Glyph>)re");
        u32 seen = 0;
        for (std::sregex_iterator it(source.begin(), source.end(), glyph), end; it != end; ++it, ++seen)
        {
            const std::string name = (*it)[1].str();
            const ZGlyphCell* c = atlas->FindGlyph(ZHashedString(name.c_str()));
            ASSERT_NE(c, nullptr) << name;
            const std::string body = (*it)[4].str();
            std::smatch row;
            ASSERT_TRUE(std::regex_search(body, row, std::regex(R"re(Pixels="([^"]*)")re"))) << name;
            static const std::regex rowTag("<Row ");
            const f32 rows = static_cast<f32>(
                std::distance(std::sregex_iterator(body.begin(), body.end(), rowTag), std::sregex_iterator()));
            // X and Y count cells: with 8-pixel cells, X="5" gives 5 * 8 / 64 = 0.625.
            EXPECT_FLOAT_EQ(c->u, std::stof((*it)[2].str()) * cell / 64.0f) << name;
            EXPECT_FLOAT_EQ(c->v, std::stof((*it)[3].str()) * cell / 64.0f) << name;
            // One character of Pixels is one pixel, and the first row's length stands for the
            // glyph's width.
            EXPECT_FLOAT_EQ(c->du, static_cast<f32>(row[1].str().size()) / 64.0f) << name;
            EXPECT_FLOAT_EQ(c->dv, rows / 64.0f) << name;
        }
        // The loop checks only the glyphs it finds, so the count is what catches one that the
        // source lacks or the pattern misses.
        EXPECT_EQ(seen, set.count) << set.source;
        atlas->~ZGlyphAtlas();
    }
}
} // namespace
