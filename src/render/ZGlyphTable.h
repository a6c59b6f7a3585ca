// Glyph tables of bitmap fonts (".uv" files): the font generator writes
// them, ZFont::Load reads them.
//
// Current form (little-endian): "font", u32 version 2, u32 glyph count N,
// 56 bytes of text metrics (the first field, an i32, is the cell height),
// then N packed 30-byte records: u16 code, u32 width, f32 u1 v1 u2 v2,
// i32 left hang, i32 right hang. The older form has no magic and no
// version and one-byte codes (29-byte records).
#pragma once

#include "core/ZArray.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

struct ZGlyphTableRecord
{
    u16 code = 0;
    u32 width = 0;
    f32 u1 = 0.0f, v1 = 0.0f, u2 = 0.0f, v2 = 0.0f;
    i32 leftHang = 0;
    i32 rightHang = 0;
};

struct ZGlyphTable
{
    static constexpr u32 kMagic = 0x746E6F66;  // "font"
    static constexpr u32 kVersion = 2;
    static constexpr u32 kMetricsBytes = 56;
    static constexpr u32 kRecordBytes = 30;
    static constexpr u32 kOldRecordBytes = 29;

    u8 metrics[kMetricsBytes] = {};
    ZArray<ZGlyphTableRecord> glyphs;
    bool oldForm = false;

    i32 GetCellHeight() const;
    void SetMetric(u32 index, i32 value);  // the i32 at byte 4 x index

    // Parses a whole file. A file shorter than its header or than the
    // records its count announces is refused: false, the reason in error.
    bool Read(const u8* bytes, u32 size, ZString* error);
    // The current form, version 2.
    void Write(ZArray<u8>& out) const;
};
