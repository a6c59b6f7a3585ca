// Stand-in for the glyph-set registry (the glyph sets themselves come with
// the engine's assets and the renderer): only its map of alias overrides,
// which the GlyphSet setting fills and text drawing will read. Replaced by
// the real registry when the glyph sets land.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "game/standins/ZStandInSingleton.h"

class ZGlyphSetRegistry : public ZStandInSingleton<ZGlyphSetRegistry>
{
public:
    // Controller-family alias -> the alias whose glyphs are drawn in its
    // place.
    ZMap<ZHashedString, ZHashedString> aliasOverrides;
};
