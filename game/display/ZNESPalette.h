// The game's NES palette: generated from the console's signal levels and
// the NTSC settings (tint, I and Q scalars), and the colour-cube look-up
// that maps every colour to the generated colour of the nearest entry of
// the reference palette file "nes_palette_w_trans.pal".
//
// Colours are 0xAARRGGBB. The palette file is a RIFF "PAL " palette of
// entries (red, green, blue, flags).
#pragma once

#include "core/ZArray.h"
#include "core/ZTypes.h"

class ZBitmap;

class ZNESPalette
{
public:
    static constexpr i32 kEntries = 256;
    static constexpr i32 kLUTWidth = 1024;
    static constexpr i32 kLUTHeight = 32;
    static constexpr const char* kFileName = "nes_palette_w_trans.pal";

    // One colour from luma and chroma: out-of-gamut colours are pulled
    // towards their luma (a bounded number of passes), clamped and scaled
    // back to the luma; a negative luma, or a value that is not a number,
    // gives black. Alpha 255.
    static u32 YIQToRGB(f32 y, f32 i, f32 q);

    // Fills the table: rows 0-3, columns 0-13 generated, entry 255 opaque
    // magenta, the rest opaque black. A hue whose scaled I and Q are both 0
    // gets no chroma.
    static void Generate(u32 table[kEntries], f32 tint, f32 iScalar, f32 qScalar);

    // Reads a palette file's bytes into the table (prefilled with opaque
    // black): each entry (red, green, blue, flags) becomes a colour with the
    // flags as alpha. The count is the file's, taken as 0 when negative and
    // 256 when larger, and only the entries the bytes hold are read. Answers
    // the entries read, or -1 (a log line) for bytes too short for the
    // header.
    static i32 ReadFile(const u8* data, u64 size, u32 table[kEntries]);
    // The bytes of a palette file of the table's 256 entries (alpha as the
    // flags byte).
    static void WriteFile(const u32 table[kEntries], ZArray<u8>& out);

    // The look-up pixels, kLUTWidth x kLUTHeight, 0xAARRGGBB, row by row:
    // pixel (x, y) stands for red level x mod 32, blue level x div 32 and
    // green level y, and takes the generated colour of the nearest of the
    // reference's rows 0-3, columns 0-13 (column by column; the first on a
    // tie). Without a reference each cell keeps its own colour.
    static void BuildLUTPixels(const u32* reference, const u32 generated[kEntries], ZArray<u32>& out);

    // The reference read from "nes_palette_w_trans.pal" through the stream
    // manager, then the look-up picture (24 bits a pixel). A missing or
    // unreadable file gives the identity look-up, with a log line.
    static void BuildLUT(ZBitmap& picture, const u32 generated[kEntries]);
};
