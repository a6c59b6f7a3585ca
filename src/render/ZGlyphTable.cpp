/*
 * Converts glyph tables between their packed file bytes and records in memory. Read recognises the
 * form by its first four bytes, checks the size against the announced count and then decodes
 * record by record. Write emits the current form only, so a table read in the old form comes out
 * converted.
 */
#include "render/ZGlyphTable.h"

#include <cstring>

namespace
{
u32 GetU32(const u8* p)
{
    // Built from single bytes, so neither the alignment of p nor the byte order of the host
    // matters.
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

f32 GetF32(const u8* p)
{
    const u32 bits = GetU32(p);
    f32 value;
    std::memcpy(&value, &bits, 4);
    return value;
}

void PutU32(ZArray<u8>& out, u32 v)
{
    for (u32 i = 0; i < 4; ++i)
        out.Add(static_cast<u8>(v >> (8 * i)));
}

void PutF32(ZArray<u8>& out, f32 f)
{
    u32 bits;
    std::memcpy(&bits, &f, 4);
    PutU32(out, bits);
}
}  // namespace

i32 ZGlyphTable::GetCellHeight() const
{
    return static_cast<i32>(GetU32(metrics));
}

void ZGlyphTable::SetMetric(u32 index, i32 value)
{
    if (index * 4 + 4 > kMetricsBytes)
        return;
    const u32 v = static_cast<u32>(value);
    for (u32 i = 0; i < 4; ++i)
        metrics[index * 4 + i] = static_cast<u8>(v >> (8 * i));
}

bool ZGlyphTable::Read(const u8* bytes, u32 size, ZString* error)
{
    // Emptied before any check, so a refused file leaves no glyphs or metrics of an earlier one.
    glyphs.Clear();
    std::memset(metrics, 0, sizeof(metrics));
    oldForm = false;
    auto fail = [error](const char* text) {
        if (error)
            *error = text;
        return false;
    };
    if (!bytes || size < 8)
        return fail("the file is shorter than its header");
    u32 pos = 0;
    // In the old form these four bytes are already the glyph count, so pos stays 0 and they are
    // read again below.
    if (GetU32(bytes) == kMagic)
        pos = 8;  // magic and version; the version is not compared
    else
        oldForm = true;
    if (size < pos + 4 + kMetricsBytes)
        return fail("the file is shorter than its header");
    const u32 count = GetU32(bytes + pos);
    pos += 4;
    const u32 recordBytes = oldForm ? kOldRecordBytes : kRecordBytes;
    // Computed in 64 bits because a large count times the record size could wrap in 32 and pass
    // the test. Two current records need 12 + 56 + 60 = 128 bytes; extra bytes at the end are
    // ignored.
    const u64 needed = static_cast<u64>(pos) + kMetricsBytes + static_cast<u64>(count) * recordBytes;
    if (needed > size)
        return fail("the file is shorter than the glyph records its count announces");
    std::memcpy(metrics, bytes + pos, kMetricsBytes);
    pos += kMetricsBytes;
    glyphs.Reserve(count);
    for (u32 i = 0; i < count; ++i)
    {
        const u8* p = bytes + pos;
        ZGlyphTableRecord r;
        if (oldForm)
        {
            r.code = p[0];
            ++p;
        }
        else
        {
            r.code = static_cast<u16>(p[0] | (p[1] << 8));
            p += 2;
        }
        // From here both forms agree: seven 4-byte fields, 28 bytes after a code of two bytes or
        // one.
        r.width = GetU32(p);
        r.u1 = GetF32(p + 4);
        r.v1 = GetF32(p + 8);
        r.u2 = GetF32(p + 12);
        r.v2 = GetF32(p + 16);
        r.leftHang = static_cast<i32>(GetU32(p + 20));
        r.rightHang = static_cast<i32>(GetU32(p + 24));
        glyphs.Add(r);
        pos += recordBytes;
    }
    return true;
}

void ZGlyphTable::Write(ZArray<u8>& out) const
{
    out.Clear();
    PutU32(out, kMagic);
    PutU32(out, kVersion);
    PutU32(out, glyphs.Count());
    for (u32 i = 0; i < kMetricsBytes; ++i)
        out.Add(metrics[i]);
    for (const ZGlyphTableRecord& r : glyphs)
    {
        out.Add(static_cast<u8>(r.code & 0xFF));
        out.Add(static_cast<u8>(r.code >> 8));
        PutU32(out, r.width);
        PutF32(out, r.u1);
        PutF32(out, r.v1);
        PutF32(out, r.u2);
        PutF32(out, r.v2);
        PutU32(out, static_cast<u32>(r.leftHang));
        PutU32(out, static_cast<u32>(r.rightHang));
    }
}
