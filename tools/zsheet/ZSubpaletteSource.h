// Readable subpalette sources: named sets of three colours, turned into the
// game's subpalette table (a "Subpalettes" node in the data-node text form,
// which zpack converts to a .zdd) and its colour bitmap, an 8-bit BMP with
// one row per subpalette whose first three pixels are its colours. Form and
// rules: docs/formats.md.
#pragma once

#include <string>

#include "core/ZString.h"
#include "core/ZTypes.h"
#include "zsheet/ZSheetSource.h"

class ZSubpaletteSource
{
public:
    // At most this many subpalettes: three colour-table entries each, none
    // of them a key index (0, 16, 32).
    static constexpr u32 kMaxSubpalettes = 84;

    // Converts a subpalette source into the table's text and the bitmap;
    // false with "line N: ..." when it breaks a rule.
    static bool Convert(const char* text, u32 length, std::string& table, ZSheetImage& bitmap, ZString* error);
};
