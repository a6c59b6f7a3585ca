// Glyph sets: cells, queueing, quads, the 256-cell limit, atlases and the
// registry.
#include <gtest/gtest.h>

#include "render/ZGlyphSet.h"

namespace
{
// The texture box is fixed, u 0.25 to 0.5 and v 0.5 to 0.625, so a test varies just the size
// factors and can expect the same texture corners.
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
    // The repeat has width 3 so that the lookup below can tell which cell survived.
    set.AddGlyph(Cell(3, 1), ZHashedString("a"));
    EXPECT_EQ(set.GetGlyphCount(), 1u);
    EXPECT_FLOAT_EQ(set.FindGlyph(ZHashedString("a"))->widthFactor, 1.0f);
    // The pen starts away from zero so that a reset would show as well as an advance.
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
    // Queueing moves the pen at once, by line height x scale x width factor: 16 x 2 x 1 = 32, from
    // 10 to 42. MeasureGlyph must reach the same 32 without queueing a cell, or measured text
    // would not match drawn text.
    set.QueueGlyph(ZHashedString("half"), 16, &pen, -20, 2, 2, 0xFFFFFFFFu, 0xFF000000u, 100, 50);
    set.MeasureGlyph(ZHashedString("half"), 16, 2, &width);
    EXPECT_FLOAT_EQ(pen, 42);  // 16 x 2 wide
    EXPECT_FLOAT_EQ(width, 32);
    ZTextVertex v[ZGlyphSet::kMaxQuads * 4];
    ASSERT_EQ(set.BuildQuads(v), 1u);
    // The quad starts at the pen from before the advance, 10, moved half a pixel left.
    EXPECT_FLOAT_EQ(v[0].x, 9.5f);
    EXPECT_FLOAT_EQ(v[1].x - v[0].x, 32.0f);
    EXPECT_FLOAT_EQ(v[0].y, -20 + 0.5f);  // queued with the layout's upward y
    // Vertex 2 lies below vertex 0, as y points up. The height factor halves the cell: 16 x 2 x
    // 0.5 = 16.
    EXPECT_FLOAT_EQ(v[0].y - v[2].y, 16.0f);
    // A cell of half height takes the middle half of the overlay's range, 0.25 to 0.75, not its
    // start.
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
    // 300 is 44 past the limit; the surplus must be dropped and not written beyond the vertex
    // array.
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
    // The cells lie on a grid with steps of 0.25 across and 0.125 down, so u 0.75 is column 3 and
    // v 0.875 in the next check is row 7.
    EXPECT_FLOAT_EQ(pad.FindGlyph(ZHashedString("start"))->u, 0.75f);
    EXPECT_FLOAT_EQ(touch.FindGlyph(ZHashedString("start"))->v, 0.875f);
    EXPECT_FLOAT_EQ(touch.FindGlyph(ZHashedString("touchpad"))->widthFactor, 2.0f);
    EXPECT_FLOAT_EQ(ui.FindGlyph(ZHashedString("s_b"))->widthFactor, 0.5f);
    EXPECT_EQ(pad.FindGlyph(ZHashedString("home")), nullptr);

    ZGlyphSetRegistry* registry = ZGlyphSetRegistry::GetInstance();
    // The registry keeps the address it is given, as the lookup below shows, so a registered atlas
    // has to outlive its entry. The two names together form the key.
    registry->Register(ZHashedString("xbox"), ZHashedString("xbox_hud"), &pad);
    registry->Register(ZHashedString("xbox"), ZHashedString("xbox_hud"), &touch);  // replaces
    EXPECT_EQ(registry->Find(ZHashedString("xbox"), ZHashedString("xbox_hud")), &touch);
    EXPECT_EQ(registry->Find(ZHashedString("ps"), ZHashedString("xbox_hud")), nullptr);
    // Find is checked before this override goes in, so the test makes no claim about Find
    // following aliases. ResolveAlias returns a name without an override unchanged.
    registry->aliasOverrides.Insert(ZHashedString("ps"), ZHashedString("xbox"));
    EXPECT_EQ(registry->ResolveAlias(ZHashedString("ps")), ZHashedString("xbox"));
    EXPECT_EQ(registry->ResolveAlias(ZHashedString("gen")), ZHashedString("gen"));
    ZGlyphSetRegistry::DestroyInstance();
}

TEST(GlyphSetTest, ThePadWithTouchpadHasItsTwentySixCells)
{
    ZGlyphAtlas touch, standard;
    ZGlyphAtlas::InitPadWithTouchpad(&touch);
    ZGlyphAtlas::InitStandardPad(&standard);
    const struct
    {
        const char* name;
        int column, row;
        f32 width;  // in grid cells: the texture width and the advance
    } cells[] = {
        {"a", 0, 0, 1},        {"b", 1, 0, 1},        {"x", 2, 0, 1},       {"y", 3, 0, 1},
        {"dp_up", 0, 1, 1},    {"dp_down", 1, 1, 1},  {"dp_left", 2, 1, 1}, {"dp_right", 3, 1, 1},
        {"lsy+", 0, 2, 1},     {"lsy-", 1, 2, 1},     {"lsx-", 2, 2, 1},    {"lsx+", 3, 2, 1},
        {"rsy+", 0, 3, 1},     {"rsy-", 1, 3, 1},     {"rsx-", 2, 3, 1},    {"rsx+", 3, 3, 1},
        {"lsb", 0, 4, 1},      {"rsb", 1, 4, 1},      {"lb", 0, 5, 1},      {"rb", 1, 5, 1},
        {"lt", 2, 5, 1},       {"rt", 3, 5, 1},       {"back", 0, 7, 2},    {"start", 2, 7, 2},
        {"touchpad", 0, 6, 2}, {"home", 2, 6, 1},
    };
    // The table has 26 rows, so an equal count plus a successful lookup of each row rules out
    // extra cells as well as missing ones.
    ASSERT_EQ(touch.GetGlyphCount(), 26u);
    for (const auto& c : cells)
    {
        const ZGlyphCell* cell = touch.FindGlyph(ZHashedString(c.name));
        ASSERT_NE(cell, nullptr) << c.name;
        EXPECT_FLOAT_EQ(cell->u, 0.25f * static_cast<f32>(c.column)) << c.name;
        EXPECT_FLOAT_EQ(cell->v, 0.125f * static_cast<f32>(c.row)) << c.name;
        // The width counts twice, in the texture and in the advance, so a wide cell is not
        // stretched: back covers du 0.5 and has width factor 2.
        EXPECT_FLOAT_EQ(cell->du, 0.25f * c.width) << c.name;
        EXPECT_FLOAT_EQ(cell->dv, 0.125f) << c.name;
        EXPECT_FLOAT_EQ(cell->widthFactor, c.width) << c.name;
        EXPECT_FLOAT_EQ(cell->heightFactor, 1.0f) << c.name;
        EXPECT_EQ(cell->xOffsetFactor, 0.0f);
        EXPECT_EQ(cell->yOffsetFactor, 0.0f);

        // A prompt advances the pen by the cell's width in glyphs.
        f32 pen = 10.0f;
        touch.QueueGlyph(ZHashedString(c.name), 16.0f, &pen, 0.0f, 1.0f, 1.0f, 0, 0, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(pen, 10.0f + 16.0f * c.width) << c.name;

        // The standard pad shares every cell but its own back and start and
        // has no touchpad or home.
        const ZGlyphCell* same = standard.FindGlyph(ZHashedString(c.name));
        const std::string name = c.name;
        if (name == "touchpad" || name == "home")
            EXPECT_EQ(same, nullptr) << c.name;
        else if (name == "back" || name == "start")
        {
            ASSERT_NE(same, nullptr);
            // The standard pad has back and start one cell wide in row 4 (4 x 0.125), columns 2
            // and 3, where the touchpad layout has no cells.
            EXPECT_FLOAT_EQ(same->v, 0.5f);
            EXPECT_FLOAT_EQ(same->u, name == "back" ? 0.5f : 0.75f);
            EXPECT_FLOAT_EQ(same->widthFactor, 1.0f);
        }
        else
        {
            ASSERT_NE(same, nullptr) << c.name;
            EXPECT_EQ(same->u, cell->u);
            EXPECT_EQ(same->v, cell->v);
        }
    }
}
