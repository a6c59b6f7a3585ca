// The HUD and item glyph sets: their cells, in texture units and cells.
#include <gtest/gtest.h>

#include "core/ZHashedString.h"
#include "game/display/HudGlyphs.h"
#include "render/ZGlyphSet.h"

namespace
{
struct Expected
{
    const char* name;
    f32 u, v, du, dv, wide, high, xOffset, yOffset;
};

void Check(ZGlyphAtlas* atlas, const Expected& e)
{
    const ZGlyphCell* cell = atlas->FindGlyph(ZHashedString(e.name));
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
    EXPECT_EQ(atlas->FindGlyph(ZHashedString("keys")), nullptr);
    atlas->~ZGlyphAtlas();
}

TEST(HudGlyphs, ItemSetIsAFourByFourGrid)
{
    alignas(ZGlyphAtlas) unsigned char storage[sizeof(ZGlyphAtlas)];
    ZGlyphAtlas* atlas = Hud::DefineItemGlyphs(storage);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->GetGlyphCount(), 16u);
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
} // namespace
