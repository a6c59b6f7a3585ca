// The bitmap-font generator (developer tool, "FontGen" on the command line
// and the fontgen console command): renders a fixed set of 528 characters
// of a font face with FreeType into a square power-of-two image and writes
// the image (".bmp"), the glyph table (".uv") and a readable copy of the
// table (".txt") into "Font Output/<name>/" under the user's folder.
#pragma once

#include "core/ZArray.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

class ZBitmap;
struct ZGlyphTable;

class ZFontGenerator
{
public:
    static constexpr u32 kCharacterCount = 528;
    static constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr i32 kDefaultPointSize = 8;

    // The 528 codes: U+0020..U+007F, U+00A0..U+00FF, U+0100..U+017F,
    // U+0400..U+045F, U+2000..U+206F.
    static void BuildCharacterList(ZArray<u16>& codes);

    // The command-line mode. There is no font dialog: the face comes from
    // the font file (the default face without one) at the point size (the
    // default size for 0 or less); the files go below the output folder.
    static void Run(const char* outputFolder, const char* fontFile = nullptr, i32 pointSize = 0);

    // Renders the face at the point size (96 dots per inch) and fills the
    // table and the grey image. Reports the count in the "Report" box.
    // False (error logged, "Error: Font exceeded image bounds." shown for
    // an overflow) when the face cannot be read or does not fit.
    static bool Render(const char* fontFile, i32 pointSize, ZGlyphTable& table, ZBitmap& image, ZString* faceName);

    // Render, then write the three files into
    // "<outputFolder>/Font Output/<name>/" (folders created). The folder
    // written is returned in writtenFolder, the base name in writtenName.
    static bool Generate(const char* fontFile, i32 pointSize, const char* outputFolder, ZString* writtenFolder,
                         ZString* writtenName);

    // "<face> <points> (<height>) (<size> x <size>)", at most 50 bytes; every
    // byte of the face name other than letters, digits, space, '-' and '_'
    // becomes '_', so the name never leaves its folder.
    static ZString MakeOutputName(const char* faceName, i32 pointSize, i32 height, i32 textureSize);

    // The readable copy of a table (lines end in CR LF).
    static void WriteText(const ZGlyphTable& table, ZString& out);
};
