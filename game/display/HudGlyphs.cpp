/*
 * Builds two glyph atlases in storage supplied by the caller, naming regions of a texture so that
 * text can refer to them. The HUD's regions come from a table, while the items' are worked out
 * from their place in a list of names. Both go through Add, which packs the numbers into a cell
 * and registers it under the hashed name.
 */
#include "game/display/HudGlyphs.h"

#include <new>

#include "core/ZHashedString.h"
#include "render/ZGlyphSet.h"

namespace
{
// One region of the HUD texture: its corner and size as fractions of the texture, then its drawn
// size as factors. The two have to agree in shape: a brace takes 0.25 of the height, two rows of
// eight, and is drawn two cells high.
struct NamedCell
{
    const char* name;
    f32 u, v, du, dv;
    f32 cellsWide, cellsHigh;
};

// Cells 0.125 wide; the braces are two cells high, the items two by two.
const NamedCell kHudCells[] = {
    {"empty", 0.0f, 0.0f, 0.125f, 0.125f, 1, 1},
    {"heart_full", 0.125f, 0.0f, 0.125f, 0.125f, 1, 1},
    {"heart_empty", 0.25f, 0.0f, 0.125f, 0.125f, 1, 1},
    {"heart_half", 0.375f, 0.0f, 0.125f, 0.125f, 1, 1},
    {"coin", 0.5f, 0.0f, 0.125f, 0.125f, 1, 1},
    {"ammo", 0.625f, 0.0f, 0.125f, 0.125f, 1, 1},
    {"bomb", 0.5f, 0.125f, 0.125f, 0.125f, 1, 1},
    {"key", 0.625f, 0.125f, 0.125f, 0.125f, 1, 1},
    {"brace_left", 0.75f, 0.0f, 0.125f, 0.25f, 1, 2},
    {"brace_right", 0.875f, 0.0f, 0.125f, 0.25f, 1, 2},
    {"bar_8", 0.0f, 0.125f, 0.125f, 0.125f, 1, 1},
    {"bar_7", 0.125f, 0.125f, 0.125f, 0.125f, 1, 1},
    {"bar_6", 0.25f, 0.125f, 0.125f, 0.125f, 1, 1},
    {"bar_5", 0.375f, 0.125f, 0.125f, 0.125f, 1, 1},
    {"bar_4", 0.0f, 0.25f, 0.125f, 0.125f, 1, 1},
    {"bar_3", 0.125f, 0.25f, 0.125f, 0.125f, 1, 1},
    {"bar_2", 0.25f, 0.25f, 0.125f, 0.125f, 1, 1},
    {"bar_1", 0.375f, 0.25f, 0.125f, 0.125f, 1, 1},
    {"bar_0", 0.625f, 0.25f, 0.125f, 0.125f, 1, 1},
    {"bar_left", 0.5f, 0.25f, 0.125f, 0.125f, 1, 1},
    {"bar_right", 0.75f, 0.25f, 0.125f, 0.125f, 1, 1},
    {"axe", 0.0f, 0.375f, 0.25f, 0.25f, 2, 2},
    {"knife", 0.25f, 0.375f, 0.25f, 0.25f, 2, 2},
};

// Row by row on the 4 x 4 grid.
const char* const kItemNames[16] = {"empty",   "keys",     "smcubes",  "bgcubes",  "redaura", "blueaura",
                                    "swimsuit", "toxicsuit", "boots",   "gloves",   "mkey",    "mask",
                                    "badge",   "dunpass",  "styxpass", "necklace"};

// The offsets are factors like the sizes; the HUD's glyphs use none and the items' only the
// vertical one.
void Add(ZGlyphAtlas* atlas, const char* name, f32 u, f32 v, f32 du, f32 dv, f32 wide, f32 high, f32 xOffset,
         f32 yOffset)
{
    ZGlyphCell cell;
    cell.u = u;
    cell.v = v;
    cell.du = du;
    cell.dv = dv;
    cell.widthFactor = wide;
    cell.heightFactor = high;
    cell.xOffsetFactor = xOffset;
    cell.yOffsetFactor = yOffset;
    atlas->AddGlyph(cell, ZHashedString(name));
}
} // namespace

namespace Hud
{
ZGlyphAtlas* DefineGlyphs(void* storage)
{
    if (!storage)
        return nullptr;
    // The atlas is constructed in place and no memory is allocated for it here, so the caller ends
    // it with an explicit destructor call and then deals with the storage itself.
    ZGlyphAtlas* atlas = new (storage) ZGlyphAtlas();
    for (const NamedCell& c : kHudCells)
        Add(atlas, c.name, c.u, c.v, c.du, c.dv, c.cellsWide, c.cellsHigh, 0.0f, 0.0f);
    return atlas;
}

ZGlyphAtlas* DefineItemGlyphs(void* storage)
{
    if (!storage)
        return nullptr;
    ZGlyphAtlas* atlas = new (storage) ZGlyphAtlas();
    // The remainder gives the column and the quotient the row. Item 6, "swimsuit", is in column 2
    // of row 1, so its corner is at 0.5, 0.25. Reordering the names would therefore give them
    // other pictures.
    for (u32 i = 0; i < 16; ++i)
        Add(atlas, kItemNames[i], 0.25f * static_cast<f32>(i % 4), 0.25f * static_cast<f32>(i / 4), 0.25f, 0.25f,
            2.0f, 2.0f, 0.0f, -0.5f);
    return atlas;
}
} // namespace Hud
