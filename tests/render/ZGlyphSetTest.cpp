// Glyph sets: cells, queueing, quads, the 256-cell limit, atlases and the
// registry.
#include <gtest/gtest.h>

#include "render/ZGlyphSet.h"

namespace
{
ZGlyphCell Cell(f32 widthFactor, f32 heightFactor)
{
    ZGlyphCell c;
    c.u = 0.25f;
    c.v = 0.5f;
    c.du = 0.25f;
    c.dv = 0.125f;
    c.widthFactor = widthFactor;
    c.heightFactor = heightFactor;
    return c;
}
}  // namespace

TEST(GlyphSetTest, FirstCellOfANameWinsAndUnknownNamesDoNothing)
{
    ZGlyphSet set;
    set.AddGlyph(Cell(1, 1), ZHashedString("a"));
    set.AddGlyph(Cell(3, 1), ZHashedString("a"));
    EXPECT_EQ(set.GetGlyphCount(), 1u);
    EXPECT_FLOAT_EQ(set.FindGlyph(ZHashedString("a"))->widthFactor, 1.0f);
    f32 pen = 5, width = 0;
    set.QueueGlyph(ZHashedString("zz"), 16, &pen, 0, 1, 1, 0, 0, 0, 0);
    set.MeasureGlyph(ZHashedString("zz"), 16, 1, &width);
    EXPECT_FLOAT_EQ(pen, 5);
    EXPECT_FLOAT_EQ(width, 0);
    EXPECT_EQ(set.GetQueue().Count(), 0u);
}

TEST(GlyphSetTest, CellQuadFollowsLineHeightScaleAndFactors)
{
    ZGlyphSet set;
    set.AddGlyph(Cell(1, 0.5f), ZHashedString("half"));
    f32 pen = 10, width = 0;
    set.QueueGlyph(ZHashedString("half"), 16, &pen, -20, 2, 2, 0xFFFFFFFFu, 0xFF000000u, 100, 50);
    set.MeasureGlyph(ZHashedString("half"), 16, 2, &width);
    EXPECT_FLOAT_EQ(pen, 42);  // 16 x 2 wide
    EXPECT_FLOAT_EQ(width, 32);
    ZTextVertex v[ZGlyphSet::kMaxQuads * 4];
    ASSERT_EQ(set.BuildQuads(v), 1u);
    EXPECT_FLOAT_EQ(v[0].x, 9.5f);
    EXPECT_FLOAT_EQ(v[1].x - v[0].x, 32.0f);
    EXPECT_FLOAT_EQ(v[0].y, -20 + 0.5f);  // queued with the layout's upward y
    EXPECT_FLOAT_EQ(v[0].y - v[2].y, 16.0f);
    EXPECT_FLOAT_EQ(v[0].overlayV, 0.25f);
    EXPECT_FLOAT_EQ(v[3].overlayV, 0.75f);
    EXPECT_FLOAT_EQ(v[3].u, 0.5f);
    EXPECT_FLOAT_EQ(v[3].v, 0.625f);
    EXPECT_EQ(v[1].color, 0xFFFFFFFFu);
    EXPECT_EQ(v[2].color, 0xFF000000u);
}

TEST(GlyphSetTest, AtMost256CellsAreDrawnAndTheQueueEmptiesAfterTheLastView)
{
    ZGlyphSet set;
    set.AddGlyph(Cell(1, 1), ZHashedString("a"));
    f32 pen = 0;
    for (int i = 0; i < 300; ++i)
        set.QueueGlyph(ZHashedString("a"), 8, &pen, 0, 1, 1, 0, 0, 0, 0);
    ZTextVertex v[ZGlyphSet::kMaxQuads * 4];
    EXPECT_EQ(set.BuildQuads(v), 256u);
    set.Render(nullptr);  // no device: nothing drawn, frame over
    EXPECT_EQ(set.GetQueue().Count(), 0u);
}

TEST(GlyphSetTest, AtlasCellTablesAndRegistry)
{
    ZGlyphAtlas pad, touch, ui;
    ZGlyphAtlas::InitStandardPad(&pad);
    ZGlyphAtlas::InitPadWithTouchpad(&touch);
    ZGlyphAtlas::InitUIGlyphs(&ui);
    EXPECT_EQ(pad.GetGlyphCount(), 24u);
    EXPECT_EQ(touch.GetGlyphCount(), 26u);
    EXPECT_EQ(ui.GetGlyphCount(), 6u);
    EXPECT_FLOAT_EQ(pad.FindGlyph(ZHashedString("start"))->u, 0.75f);
    EXPECT_FLOAT_EQ(touch.FindGlyph(ZHashedString("start"))->v, 0.875f);
    EXPECT_FLOAT_EQ(touch.FindGlyph(ZHashedString("touchpad"))->widthFactor, 2.0f);
    EXPECT_FLOAT_EQ(ui.FindGlyph(ZHashedString("s_b"))->widthFactor, 0.5f);
    EXPECT_EQ(pad.FindGlyph(ZHashedString("home")), nullptr);

    ZGlyphSetRegistry* registry = ZGlyphSetRegistry::GetInstance();
    registry->Register(ZHashedString("xbox"), ZHashedString("xbox_hud"), &pad);
    registry->Register(ZHashedString("xbox"), ZHashedString("xbox_hud"), &touch);  // replaces
    EXPECT_EQ(registry->Find(ZHashedString("xbox"), ZHashedString("xbox_hud")), &touch);
    EXPECT_EQ(registry->Find(ZHashedString("ps"), ZHashedString("xbox_hud")), nullptr);
    registry->aliasOverrides.Insert(ZHashedString("ps"), ZHashedString("xbox"));
    EXPECT_EQ(registry->ResolveAlias(ZHashedString("ps")), ZHashedString("xbox"));
    EXPECT_EQ(registry->ResolveAlias(ZHashedString("gen")), ZHashedString("gen"));
    ZGlyphSetRegistry::DestroyInstance();
}
