/*
 * Turns a font face into a bitmap font: FreeType draws a fixed list of characters into one square
 * image, and a glyph table records where each one lies. Run calls Generate, which calls Render for
 * the image and table and then writes three files under a name built from the result. Render first
 * measures the characters, picks an image size from their total area, and runs the same layout
 * routine twice, once as a trial and once to draw. Measurements and character codes are parallel
 * arrays, so their order must not change between these passes. FreeType keeps just one loaded
 * glyph per face, so a glyph's data must be used before the next load.
 */
#include "render/ZFontGenerator.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/ZFileUtil.h"
#include "core/ZLog.h"
#include "core/ZTempString.h"
#include "platform/ZPlatform.h"
#include "render/ZBitmap.h"
#include "render/ZGlyphTable.h"

namespace
{
// A run of consecutive codes: {0x0400, 96} covers 0x0400 to 0x045F.
struct Range
{
    u16 first;
    u16 count;
};
// The counts add up to 96 + 96 + 128 + 96 + 112 = 528, which kCharacterCount repeats; the first
// and last codes are repeated in Render's metrics block. Change them together.
const Range kRanges[] = {{0x0020, 96}, {0x00A0, 96}, {0x0100, 128}, {0x0400, 96}, {0x2000, 112}};

// The ABC widths of a glyph as the layout needs them: space before the
// black box, its width, space after it.
struct GlyphMetrics
{
    // The hangs a and c may be negative, when the box reaches outside the advance; a + b + c is
    // the advance.
    i32 a = 0;
    i32 b = 0;
    i32 c = 0;
};

// FreeType counts in 1/64 pixel; a started pixel counts as whole: 64 gives 1, 65 gives 2.
i32 RoundUp26_6(FT_Pos v)
{
    return static_cast<i32>((v + 63) >> 6);
}

// Replaces the glyph in the face's slot. With render set, the slot also holds the drawn bitmap. A
// code the face lacks normally loads the face's missing-glyph shape and still succeeds.
bool LoadGlyph(FT_Face face, u16 code, bool render)
{
    return FT_Load_Char(face, code, FT_LOAD_DEFAULT | (render ? FT_LOAD_RENDER : 0)) == 0;
}

// A glyph that fails to load measures 0, 0, 0, yet keeps its place in the list and gets a table
// record. With a left offset of 1, a bitmap 5 wide and an advance of 7, the result is a = 1, b =
// 5, c = 1.
GlyphMetrics MeasureGlyph(FT_Face face, u16 code)
{
    GlyphMetrics m;
    if (!LoadGlyph(face, code, true))
        return m;
    const FT_GlyphSlot slot = face->glyph;
    // Rounded to the nearest pixel: an advance of 435 (6.8 pixels) gives 467 >> 6 = 7.
    const i32 advance = static_cast<i32>((slot->advance.x + 32) >> 6);
    if (slot->bitmap.width == 0)
    {
        // An empty glyph (a space): its whole advance is the box.
        m.a = 0;
        m.b = advance;
        m.c = 0;
        return m;
    }
    m.a = slot->bitmap_left;
    m.b = static_cast<i32>(slot->bitmap.width);
    m.c = advance - m.a - m.b;
    return m;
}

// True only when every byte was accepted; an existing file is replaced.
bool WriteFile(const char* path, const void* data, u32 size)
{
    FILE* f = ZFileUtil::OpenFile(path, "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    return ok;
}
}  // namespace

void ZFontGenerator::BuildCharacterList(ZArray<u16>& codes)
{
    codes.Clear();
    for (const Range& r : kRanges)
        for (u16 i = 0; i < r.count; ++i)
            codes.Add(static_cast<u16>(r.first + i));
}

ZString ZFontGenerator::MakeOutputName(const char* faceName, i32 pointSize, i32 height, i32 textureSize)
{
    char face[64] = {};
    u32 n = 0;
    // Stops at 63 bytes, so the zeroed array stays terminated. Bytes are tested singly: a two-byte
    // UTF-8 letter becomes "__".
    for (const char* p = faceName ? faceName : ""; *p && n < sizeof(face) - 1; ++p)
    {
        const char c = *p;
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                          c == '-' || c == '_';
        face[n++] = keep ? c : '_';
    }
    // A null or empty face name still yields a usable name.
    if (n == 0)
        face[n++] = '_';
    char name[51];
    // The limit of 50 bytes cuts the end, so a long face name costs part of the sizes, not of the
    // face.
    std::snprintf(name, sizeof(name), "%s %d (%d) (%d x %d)", face, pointSize, height, textureSize, textureSize);
    return ZString(name);
}

void ZFontGenerator::WriteText(const ZGlyphTable& table, ZString& out)
{
    ZArray<char> text;
    auto append = [&text](const char* s) {
        for (; *s; ++s)
            text.Add(*s);
    };
    append("(char width u1 v1 u2 v2 lefthang righthang)\r\n\r\n");
    char line[160];
    // The cast only lets the loop walk the array; no record is changed.
    for (const ZGlyphTableRecord& r : const_cast<ZGlyphTable&>(table).glyphs)
    {
        std::snprintf(line, sizeof(line), "%04x %d %f %f %f %f %d %d\r\n", r.code, static_cast<i32>(r.width),
                      static_cast<double>(r.u1), static_cast<double>(r.v1), static_cast<double>(r.u2),
                      static_cast<double>(r.v2), r.leftHang, r.rightHang);
        append(line);
    }
    // The characters were gathered without a terminator, and the assignment below needs one.
    text.Add(0);
    out = text.Data();
}

bool ZFontGenerator::Render(const char* fontFile, i32 pointSize, ZGlyphTable& table, ZBitmap& image,
                            ZString* faceName)
{
    // Cleared before anything can fail, so a failure to open the face leaves an empty table and
    // zeroed metrics.
    table.glyphs.Clear();
    std::memset(table.metrics, 0, sizeof(table.metrics));
    if (!fontFile)
        fontFile = kDefaultFontFile;
    if (pointSize <= 0)
        pointSize = kDefaultPointSize;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        ZLog::LogLine("Font generator: FreeType could not start.");
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontFile, 0, &face) != 0 || !face)
    {
        ZLog::LogLine(ZTempString::Format("Font generator: \"%s\" is not a font file that can be read.", fontFile));
        FT_Done_FreeType(library);
        return false;
    }
    // The size is in 1/64 point, and a width of 0 means the same as the height. At 96 dots per
    // inch 8 points are 8 x 96 / 72 = 10.67 pixels. From here on each early exit must release the
    // face before the library.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pointSize) * 64, 96, 96) != 0)
    {
        ZLog::LogLine(ZTempString::Format("Font generator: \"%s\" has no size %d.", fontFile, pointSize));
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return false;
    }
    if (faceName)
    {
        ZString name(face->family_name ? face->family_name : "Font");
        // The plain styles are left out of the name; any other is appended, as in "DejaVu Sans
        // Bold".
        if (face->style_name && std::strcmp(face->style_name, "Regular") != 0 && std::strcmp(face->style_name, "Book") != 0)
        {
            name = ZString(ZTempString::Format("%s %s", name.GetText(), face->style_name));
        }
        *faceName = name;
    }

    // Metrics, in the order of the table's 56-byte block.
    const FT_Size_Metrics& sm = face->size->metrics;
    const i32 ascent = RoundUp26_6(sm.ascender);
    // The descender is negative below the baseline, so it is negated before rounding up.
    const i32 descent = RoundUp26_6(-sm.descender);
    const i32 height = ascent + descent;
    const i32 em = static_cast<i32>(sm.y_ppem);
    ZArray<u16> codes;
    BuildCharacterList(codes);
    ZArray<GlyphMetrics> abc;
    abc.Resize(codes.Count());
    u64 area = 0;
    i32 widest = 0;
    u64 widthSum = 0;
    for (u32 i = 0; i < codes.Count(); ++i)
    {
        abc[i] = MeasureGlyph(face, codes[i]);
        // Only positive hangs take room in the image: a = 1, b = 5, c = 1 needs 7 columns, a = -1,
        // b = 6, c = -1 needs 6. The layout below must use the same formula.
        const i32 cell = (abc[i].a > 0 ? abc[i].a : 0) + abc[i].b + (abc[i].c > 0 ? abc[i].c : 0);
        // One extra row and column per cell, for the gap the layout leaves.
        area += static_cast<u64>(height + 1) * static_cast<u64>(cell + 1);
        widest = cell > widest ? cell : widest;
        widthSum += static_cast<u64>(abc[i].a + abc[i].b + abc[i].c);
    }
    table.SetMetric(0, height);
    table.SetMetric(1, ascent);
    table.SetMetric(2, descent);
    // With a height of 13 and an em of 11 this is 2; it never goes below 0.
    table.SetMetric(3, height - em > 0 ? height - em : 0);  // internal leading
    table.SetMetric(4, 0);                                   // external leading
    // The mean advance, rounded down.
    table.SetMetric(5, codes.Count() ? static_cast<i32>(widthSum / codes.Count()) : 0);
    table.SetMetric(6, widest);
    table.SetMetric(7, (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400);
    table.SetMetric(8, 0);
    table.SetMetric(9, 96);
    table.SetMetric(10, 96);
    // first, last, default and break characters (u16), then italic,
    // underlined, struck out, pitch and family (u8).
    const u16 chars[4] = {0x0020, 0x206F, 0x001F, 0x0020};
    for (u32 i = 0; i < 4; ++i)
    {
        // Low byte first: 0x206F is stored as 6F at 46 and 20 at 47.
        table.metrics[44 + i * 2] = static_cast<u8>(chars[i] & 0xFF);
        table.metrics[45 + i * 2] = static_cast<u8>(chars[i] >> 8);
    }
    table.metrics[52] = (face->style_flags & FT_STYLE_FLAG_ITALIC) ? 1 : 0;
    table.metrics[53] = 0;
    table.metrics[54] = 0;
    table.metrics[55] = FT_IS_FIXED_WIDTH(face) ? 0x30 : 0x26;

    // The smallest power of two whose square holds the cells, doubled once
    // when the trial layout overflows.
    i32 size = 1;
    // An area of 40000 has the root 200, so the size becomes 256. Growth stops at 32768.
    while (static_cast<f64>(size) < std::sqrt(static_cast<f64>(area)) && size < (1 << 15))
        size *= 2;
    // Fills lines from left to right, starting at (1, 1), and returns whether the lines ran past
    // the bottom. Without draw it touches neither image nor table, so the trial can be repeated at
    // another size.
    auto layout = [&](i32 s, bool draw) {
        bool overflow = false;
        i32 x = 1, y = 1;
        for (u32 i = 0; i < codes.Count(); ++i)
        {
            const GlyphMetrics& m = abc[i];
            const i32 cell = (m.a > 0 ? m.a : 0) + m.b + (m.c > 0 ? m.c : 0);
            // Keeps the right border free: at s = 256 and x = 200 a cell of 54 stays on the line,
            // one of 55 starts a new one.
            if (x + cell >= s - 1)
            {
                y += height + 1;
                x = 1;
                // Once set, the flag stays set, and no later glyph is drawn or recorded.
                if (y + height >= s - 1)
                    overflow = true;
            }
            if (draw && !overflow)
            {
                // The recorded rectangle starts at the black box, not at the cell; the space
                // before it is kept as leftHang.
                const i32 boxX = x + (m.a > 0 ? m.a : 0);
                if (LoadGlyph(face, codes[i], true))
                {
                    const FT_Bitmap& bm = face->glyph->bitmap;
                    // bitmap_top counts upward from the baseline, which lies at y + ascent: y = 1,
                    // ascent = 10 and bitmap_top = 7 give row 4.
                    const i32 top = y + ascent - face->glyph->bitmap_top;
                    for (u32 row = 0; row < bm.rows; ++row)
                    {
                        for (u32 col = 0; col < bm.width; ++col)
                        {
                            const i32 px = boxX + static_cast<i32>(col);
                            const i32 py = top + static_cast<i32>(row);
                            // A glyph may rise above the ascent, so in the first line top can be
                            // negative; such pixels are dropped.
                            if (px < 0 || py < 0 || px >= s || py >= s)
                                continue;
                            // Rows lie pitch bytes apart, which can be more than the width.
                            const u8 level = bm.buffer[row * bm.pitch + col];
                            const u32 grey = level;
                            image.SetPixel(px, py, 0xFF000000u | (grey << 16) | (grey << 8) | grey);
                        }
                    }
                }
                ZGlyphTableRecord r;
                r.code = codes[i];
                r.width = static_cast<u32>(m.b);
                r.u1 = static_cast<f32>(boxX) / static_cast<f32>(s);
                // The rectangle spans the full line height, not the bitmap's rows. Glyphs
                // therefore share one baseline offset, and the table needs no vertical one.
                r.v1 = static_cast<f32>(y) / static_cast<f32>(s);
                r.u2 = static_cast<f32>(boxX + m.b) / static_cast<f32>(s);
                r.v2 = static_cast<f32>(y + height) / static_cast<f32>(s);
                r.leftHang = m.a;
                r.rightHang = m.c;
                table.glyphs.Add(r);
            }
            // Leaves an empty column between neighbouring boxes.
            x += cell + 1;
        }
        return overflow;
    };
    // A single doubling, not tried again here; the drawing pass reports whether it was enough.
    if (layout(size, false))
        size *= 2;
    bool ok = image.CreateDIB(size, size, 3, 24);
    if (ok)
    {
        // The layout writes only glyph pixels, so the background must be set first.
        for (i32 y = 0; y < size; ++y)
            for (i32 x = 0; x < size; ++x)
                image.SetPixel(x, y, 0xFF000000u);
        const bool overflow = layout(size, true);
        // Shown before the overflow test, so a run that overflows shows both boxes.
        ZPlatform::ShowMessageBox(
            "Report",
            ZTempString::Format("Report: %d characters were generated. %d characters were dropped.",
                                static_cast<i32>(codes.Count()), 0),
            ZMessageBoxIcon::Information);
        if (overflow || codes.Count() == 0)
        {
            ZPlatform::ShowMessageBox("Error", "Error: Font exceeded image bounds.", ZMessageBoxIcon::Error);
            // No partial table is left behind; the metrics and the image keep their contents.
            table.glyphs.Clear();
            ok = false;
        }
        else
        {
            // Grey ramp: g = r x r / 256 below full white.
            for (i32 y = 0; y < size; ++y)
                for (i32 x = 0; x < size; ++x)
                {
                    const u32 r = image.GetPixel(x, y).red;
                    // Darkens the middle greys: 128 becomes 16384 >> 8 = 64. White is exempt
                    // because 255 x 255 >> 8 would give 254. The step must run once only, after
                    // drawing, since a second pass would darken again.
                    const u32 g = r < 255 ? (r * r) >> 8 : 255;
                    image.SetPixel(x, y, 0xFF000000u | (g << 16) | (g << 8) | g);
                }
        }
    }
    else
        ZLog::LogLine("Font generator: the image could not be made.");
    // The layout loads glyphs from the face, so it is released only now, and before the library
    // that owns it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}

bool ZFontGenerator::Generate(const char* fontFile, i32 pointSize, const char* outputFolder, ZString* writtenFolder,
                              ZString* writtenName)
{
    // Render applies the same default only to its own copy; without this the file name would show
    // 0 points.
    if (pointSize <= 0)
        pointSize = kDefaultPointSize;
    ZGlyphTable table;
    ZBitmap image;
    ZString face;
    // Nothing is created on disk until the rendering has succeeded.
    if (!Render(fontFile, pointSize, table, image, &face))
        return false;
    const ZString name = MakeOutputName(face.GetText(), pointSize, table.GetCellHeight(), image.width);
    const char* root = outputFolder && *outputFolder ? outputFolder : ".";
    const ZString base(ZTempString::Format("%s/Font Output", root));
    const ZString folder(ZTempString::Format("%s/%s", base.GetText(), name.GetText()));
    // The parent folder comes first, since the second lies inside it.
    if (!ZFileUtil::CreateFolder(base.GetText()) || !ZFileUtil::CreateFolder(folder.GetText()))
    {
        ZLog::LogLine(ZTempString::Format("Font generator: the folder \"%s\" could not be made.", folder.GetText()));
        return false;
    }
    const ZString stem(ZTempString::Format("%s/%s", folder.GetText(), name.GetText()));
    bool ok = image.SaveBMP(ZTempString::Format("%s.bmp", stem.GetText()));
    ZString text;
    WriteText(table, text);
    // The write stands before "&& ok" so that it runs even if the image failed; the other way
    // round, one failure would skip the remaining files.
    ok = WriteFile(ZTempString::Format("%s.txt", stem.GetText()), text.GetText(), static_cast<u32>(text.Length())) && ok;
    ZArray<u8> uv;
    table.Write(uv);
    ok = WriteFile(ZTempString::Format("%s.uv", stem.GetText()), uv.Data(), uv.Count()) && ok;
    if (!ok)
        ZLog::LogLine(ZTempString::Format("Font generator: not every file of \"%s\" could be written.", stem.GetText()));
    // Also filled in when a file could not be written, so check the return value; after an earlier
    // failure both stay untouched.
    if (writtenFolder)
        *writtenFolder = folder;
    if (writtenName)
        *writtenName = name;
    return ok;
}

void ZFontGenerator::Run(const char* outputFolder, const char* fontFile, i32 pointSize)
{
    ZString folder, name;
    // Generate takes the same values in another order. Failures are logged further down, so only
    // success is reported here.
    if (Generate(fontFile, pointSize, outputFolder, &folder, &name))
        ZLog::LogLine(ZTempString::Format("Font generator: wrote \"%s\".", folder.GetText()));
}
