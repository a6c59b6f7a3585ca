/*
 * Collects glyph instances during a frame and draws them as one batch of textured quads. Cells go
 * into a map by name, and queueing a name copies its cell with pen, scales and colours into the
 * queue and moves the caller's pen on. Rendering turns the queue into vertices, draws them and
 * empties the queue after the last view, so each view of a frame draws the same instances. A set
 * has to be given its cells first, because a name that is not found is skipped. The tables further
 * down supply the cells of the gamepad and menu atlases.
 */
#include "render/ZGlyphSet.h"

#include "render/ZRenderer.h"

ZGlyphSet::ZGlyphSet() : ZTextDrawable(kMaxQuads)
{
    queue.SetNoShrink(true);
}

ZGlyphSet::~ZGlyphSet()
{
    // Asks for the existing registry only, so that a set destroyed after the registry does not
    // create a new one just to leave it.
    if (ZGlyphSetRegistry* registry = ZGlyphSetRegistry::GetExisting())
        registry->Unregister(this);
}

void ZGlyphSet::AddGlyph(const ZGlyphCell& cell, ZHashedString name)
{
    if (!cells.Contains(name))
        cells.Insert(name, cell);
}

const ZGlyphCell* ZGlyphSet::FindGlyph(ZHashedString name) const
{
    const auto* node = cells.FindNode(name);
    return node ? &node->value : nullptr;
}

void ZGlyphSet::QueueGlyph(ZHashedString name, f32 lineHeight, f32* penX, f32 penY, f32 scaleX, f32 scaleY,
                           u32 topColor, u32 bottomColor, f32 widthLimit, f32 heightLimit)
{
    const ZGlyphCell* cell = FindGlyph(name);
    if (!cell || !penX)
        return;
    ZGlyphInstance instance;
    instance.cell = *cell;
    instance.penX = *penX;
    // The sign is flipped here to store screen y and flipped back in BuildQuads, so both places
    // must change together.
    instance.penY = -penY;
    instance.scaleX = scaleX;
    instance.scaleY = scaleY;
    instance.widthLimit = widthLimit;
    instance.heightLimit = heightLimit;
    instance.topColor = topColor;
    instance.bottomColor = bottomColor;
    instance.lineHeight = lineHeight;
    // The instance keeps the pen from before the advance: width factor 2, line height 20 and scale
    // 0.5 then move the pen 20 to the right.
    queue.Add(instance);
    *penX += cell->widthFactor * lineHeight * scaleX;
}

void ZGlyphSet::MeasureGlyph(ZHashedString name, f32 lineHeight, f32 scaleX, f32* width) const
{
    // Uses the advance formula of QueueGlyph so that measured and drawn widths agree. It adds to
    // width, so the caller must initialise it.
    const ZGlyphCell* cell = FindGlyph(name);
    if (cell && width)
        *width += cell->widthFactor * lineHeight * scaleX;
}

u32 ZGlyphSet::BuildQuads(ZTextVertex* out) const
{
    // Instances past the limit are not drawn, as Render's array holds just four vertices for each
    // of kMaxQuads quads.
    const u32 quads = queue.Count() < kMaxQuads ? queue.Count() : kMaxQuads;
    for (u32 k = 0; k < quads; ++k)
    {
        const ZGlyphInstance& g = const_cast<ZArray<ZGlyphInstance>&>(queue)[k];
        const ZGlyphCell& c = g.cell;
        const f32 h = g.lineHeight;
        const f32 y = -g.penY;
        // The half pixel moves the quad left, and the one at top moves it up. Pen 100, line height
        // 20, scale 1, width factor 1 and no offset give left 99.5 and right 119.5.
        const f32 left = g.penX + g.scaleX * h * c.xOffsetFactor - 0.5f;
        const f32 right = left + g.scaleX * h * c.widthFactor;
        const f32 top = y - g.scaleY * h * c.yOffsetFactor + 0.5f;
        const f32 bottom = top - g.scaleY * h * c.heightFactor;
        // Half of what the cell lacks to a full line height: 0 for factor 1, 0.25 for 0.5 and -0.5
        // for 2.
        const f32 a = (1.0f - c.widthFactor) / 2.0f;
        const f32 b = (1.0f - c.heightFactor) / 2.0f;
        ZTextGeometry::PutQuad(out + k * 4, left, top, right, bottom, c.u, c.v, c.u + c.du, c.v + c.dv, a, b,
                               g.topColor, g.bottomColor);
    }
    return quads;
}

void ZGlyphSet::Render(ZRenderer* renderer, ZRenderObject* renderInstance)
{
    (void)renderInstance;
    ZTextVertex vertices[kMaxQuads * 4];
    const u32 quads = BuildQuads(vertices);
    ZTextGeometry::Draw(renderer, quadVertices, quadIndices, vertices, quads);
    if (!renderer || renderer->IsLastView())
        queue.Reset();
}


// Atlases.

namespace
{
struct AtlasCell
{
    const char* name;
    f32 u, v, du, dv, widthFactor;
};

const AtlasCell kPadCells[] = {
    {"a", 0.0f, 0.0f, 0.25f, 0.125f, 1.0f},        {"b", 0.25f, 0.0f, 0.25f, 0.125f, 1.0f},
    {"x", 0.5f, 0.0f, 0.25f, 0.125f, 1.0f},        {"y", 0.75f, 0.0f, 0.25f, 0.125f, 1.0f},
    {"dp_up", 0.0f, 0.125f, 0.25f, 0.125f, 1.0f},  {"dp_down", 0.25f, 0.125f, 0.25f, 0.125f, 1.0f},
    {"dp_left", 0.5f, 0.125f, 0.25f, 0.125f, 1.0f}, {"dp_right", 0.75f, 0.125f, 0.25f, 0.125f, 1.0f},
    {"lsy+", 0.0f, 0.25f, 0.25f, 0.125f, 1.0f},    {"lsy-", 0.25f, 0.25f, 0.25f, 0.125f, 1.0f},
    {"lsx-", 0.5f, 0.25f, 0.25f, 0.125f, 1.0f},    {"lsx+", 0.75f, 0.25f, 0.25f, 0.125f, 1.0f},
    {"rsy+", 0.0f, 0.375f, 0.25f, 0.125f, 1.0f},   {"rsy-", 0.25f, 0.375f, 0.25f, 0.125f, 1.0f},
    {"rsx-", 0.5f, 0.375f, 0.25f, 0.125f, 1.0f},   {"rsx+", 0.75f, 0.375f, 0.25f, 0.125f, 1.0f},
    {"lsb", 0.0f, 0.5f, 0.25f, 0.125f, 1.0f},      {"rsb", 0.25f, 0.5f, 0.25f, 0.125f, 1.0f},
};
const AtlasCell kStandardBackStart[] = {
    {"back", 0.5f, 0.5f, 0.25f, 0.125f, 1.0f},
    {"start", 0.75f, 0.5f, 0.25f, 0.125f, 1.0f},
};
const AtlasCell kShoulderCells[] = {
    {"lb", 0.0f, 0.625f, 0.25f, 0.125f, 1.0f},
    {"rb", 0.25f, 0.625f, 0.25f, 0.125f, 1.0f},
    {"lt", 0.5f, 0.625f, 0.25f, 0.125f, 1.0f},
    {"rt", 0.75f, 0.625f, 0.25f, 0.125f, 1.0f},
};
// Double cells span two grid columns (du 0.5) and are drawn two line heights wide, which keeps the
// proportions of the single cells.
const AtlasCell kTouchpadCells[] = {
    {"back", 0.0f, 0.875f, 0.5f, 0.125f, 2.0f},
    {"start", 0.5f, 0.875f, 0.5f, 0.125f, 2.0f},
    {"touchpad", 0.0f, 0.75f, 0.5f, 0.125f, 2.0f},
    {"home", 0.5f, 0.75f, 0.25f, 0.125f, 1.0f},
};
// "s_b" is the middle half of its column: 0.75 + 0.0625 = 0.8125, half as wide as the others.
const AtlasCell kUICells[] = {
    {"s_l", 0.0f, 0.0f, 0.25f, 0.25f, 1.0f},   {"s_m", 0.25f, 0.0f, 0.25f, 0.25f, 1.0f},
    {"s_r", 0.5f, 0.0f, 0.25f, 0.25f, 1.0f},   {"s_b", 0.8125f, 0.0f, 0.125f, 0.25f, 0.5f},
    {"c_0", 0.0f, 0.25f, 0.25f, 0.25f, 1.0f},  {"c_1", 0.25f, 0.25f, 0.25f, 0.25f, 1.0f},
};

template <u32 N>
void AddCells(ZGlyphSet* set, const AtlasCell (&table)[N])
{
    for (const AtlasCell& c : table)
    {
        ZGlyphCell cell;
        cell.u = c.u;
        cell.v = c.v;
        cell.du = c.du;
        cell.dv = c.dv;
        cell.widthFactor = c.widthFactor;
        cell.heightFactor = 1.0f;
        set->AddGlyph(cell, ZHashedString(c.name));
    }
}
}  // namespace

ZGlyphAtlas* ZGlyphAtlas::InitStandardPad(ZGlyphAtlas* atlas)
{
    if (!atlas)
        return nullptr;
    AddCells(atlas, kPadCells);
    AddCells(atlas, kStandardBackStart);
    AddCells(atlas, kShoulderCells);
    return atlas;
}

ZGlyphAtlas* ZGlyphAtlas::InitPadWithTouchpad(ZGlyphAtlas* atlas)
{
    if (!atlas)
        return nullptr;
    // kStandardBackStart is left out: its "back" and "start" would enter first and keep the double
    // cells out.
    AddCells(atlas, kPadCells);
    AddCells(atlas, kShoulderCells);
    AddCells(atlas, kTouchpadCells);
    return atlas;
}

ZGlyphAtlas* ZGlyphAtlas::InitUIGlyphs(ZGlyphAtlas* atlas)
{
    if (!atlas)
        return nullptr;
    AddCells(atlas, kUICells);
    return atlas;
}
