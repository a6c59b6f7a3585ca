// Palette sources: the NTSC settings the game's palette file is generated
// at, one "Name value" a line, '#' starting a comment that runs to the end
// of its line. The names are Tint (radians), IScalar and QScalar; a setting
// left out keeps the game's default. Form: docs/formats.md.
#pragma once

#include "core/ZString.h"
#include "core/ZTypes.h"

struct ZNESPalSettings
{
    f32 tint = 5.1831856f;
    f32 iScalar = 1.75f;
    f32 qScalar = 1.0f;
};

class ZNESPalSource
{
public:
    // Reads a source; false with "line N: ..." when a line holds anything
    // but one setting's name and a finite number (or only a comment).
    static bool Parse(const char* text, u32 length, ZNESPalSettings& out, ZString* error);
};
