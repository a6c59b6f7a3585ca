// Readable sheet sources: a picture as rows of characters with a legend
// that gives each character a palette index, turned into an 8-bit BMP
// whose pixels are those indices. The colour table of the BMP holds the
// key colours red, green and blue at indices 0, 16 and 32 and the colours
// the legend gives (black elsewhere); the game colours the pixels through
// its own palette. Form and rules: docs/formats.md.
#pragma once

#include <string>
#include <vector>

#include "core/ZColor.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

struct ZSheetImage
{
    i32 width = 0;
    i32 height = 0;
    // Palette indices, rows from the top, width x height.
    std::vector<u8> pixels;
    ZColor32 table[256];
};

class ZSheetSource
{
public:
    // The key colours' indices.
    static constexpr u8 kKeyIndices[3] = {0, 16, 32};

    // Converts a sheet source; false with "line N: ..." when it breaks a
    // rule.
    static bool Convert(const char* text, u32 length, ZSheetImage& out, ZString* error);

    // The image as an uncompressed bottom-up 8-bit BMP with a 40-byte
    // information header and a 256-entry colour table.
    static void WriteBMP(const ZSheetImage& image, std::vector<u8>& out);
};
