// Glyph sets: small pictures (controller buttons, HUD icons) cut from one
// texture as named cells, queued at a pen position during the frame and
// drawn together in one indexed draw call. Text draws its inline images
// through them. Glyph atlases are glyph sets with fixed cell tables; the
// registry finds a set by family alias and set name.
#pragma once

#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZTypes.h"
#include "render/ZTextDrawable.h"
#include "render/ZTextGeometry.h"
#include "render/ZGlyphSetRegistry.h"
#include "render/ZShader.h"
#include "render/ZVertexData.h"

class ZRenderer;

// A cell: texture rectangle (u, v, du, dv), drawn size and offset as
// multiples of the line height.
struct ZGlyphCell
{
    f32 u = 0.0f, v = 0.0f, du = 0.0f, dv = 0.0f;
    f32 widthFactor = 0.0f, heightFactor = 0.0f;
    f32 xOffsetFactor = 0.0f, yOffsetFactor = 0.0f;
};

struct ZGlyphInstance
{
    ZGlyphCell cell;
    f32 penX = 0.0f, penY = 0.0f;  // screen pixels, y downward
    f32 scaleX = 1.0f, scaleY = 1.0f;
    f32 widthLimit = 0.0f, heightLimit = 0.0f;
    u32 topColor = 0, bottomColor = 0;
    f32 lineHeight = 0.0f;
};

class ZGlyphSet : public ZTextDrawable
{
public:
    static constexpr u32 kMaxQuads = 256;

    ZGlyphSet();
    virtual ~ZGlyphSet();
    ZGlyphSet(const ZGlyphSet&) = delete;
    ZGlyphSet& operator=(const ZGlyphSet&) = delete;

    // The first cell of a name wins.
    void AddGlyph(const ZGlyphCell& cell, ZHashedString name);
    const ZGlyphCell* FindGlyph(ZHashedString name) const;
    // Queues the cell at the pen and moves the pen right by width factor x
    // line height x scale x. penY is the layout's upward y; the instance
    // keeps it as screen y. An unknown name queues nothing.
    void QueueGlyph(ZHashedString name, f32 lineHeight, f32* penX, f32 penY, f32 scaleX, f32 scaleY, u32 topColor,
                    u32 bottomColor, f32 widthLimit, f32 heightLimit);
    void MeasureGlyph(ZHashedString name, f32 lineHeight, f32 scaleX, f32* width) const;

    // Writes the quads of the first kMaxQuads instances (4 vertices each)
    // and returns their number.
    u32 BuildQuads(ZTextVertex* out) const;
    // Draws the queue; after the frame's last view the queue is emptied.
    void Render(ZRenderer* renderer, ZRenderObject* renderInstance = nullptr) override;


    u32 GetGlyphCount() const { return cells.Count(); }
    const ZArray<ZGlyphInstance>& GetQueue() const { return queue; }

private:
    ZMap<ZHashedString, ZGlyphCell> cells;
    ZArray<ZGlyphInstance> queue;
};

// Glyph sets with the engine's fixed cell tables.
class ZGlyphAtlas : public ZGlyphSet
{
public:
    // 24 cells "a" .. "rt" on a 4 x 8 grid ("back" and "start" in row 4).
    static ZGlyphAtlas* InitStandardPad(ZGlyphAtlas* atlas);
    // The standard cells with "back" and "start" as double cells in row 7,
    // plus "touchpad" and "home" in row 6 (26 cells).
    static ZGlyphAtlas* InitPadWithTouchpad(ZGlyphAtlas* atlas);
    // Slider and check-box cells of the menus.
    static ZGlyphAtlas* InitUIGlyphs(ZGlyphAtlas* atlas);
};
