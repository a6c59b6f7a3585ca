// The game's two named glyph sets: the HUD's pictures on "hud_glyphs.dds"
// (an 8 x 8 grid) and the items' on "status_glyphs.dds" (a 4 x 4 grid).
// Texts draw them inline, e.g. "<img>hud:heart_full<img>".
#pragma once

#include "core/ZTypes.h"

class ZGlyphAtlas;

namespace Hud
{
// Each makes a glyph atlas in the storage given (at least
// sizeof(ZGlyphAtlas) bytes, suitably aligned) and adds its glyphs; the
// caller destroys it. Null storage makes nothing.
ZGlyphAtlas* DefineGlyphs(void* storage);
ZGlyphAtlas* DefineItemGlyphs(void* storage);
} // namespace Hud
