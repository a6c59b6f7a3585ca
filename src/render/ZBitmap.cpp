/*
 * Builds, reads, writes and edits uncompressed images whose rows lie bottom-up, and replaces their
 * colour table from a palette file. CreateDIB is the one place that sizes the pixel and palette
 * arrays; loading checks the file against local copies first, then calls it and copies the bytes
 * in. WriteBMP turns the held headers, table and rows back into file bytes, and SaveBMP puts those
 * on disk. Pixel access and row copies go through RowFromTop, which holds the flip from picture
 * rows to memory rows and the vertical bounds check.
 */
#include "render/ZBitmap.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ZFileUtil.h"
#include "core/ZLog.h"
#include "core/ZStreamMgr.h"

namespace
{
constexpr u16 kBitmapType = 0x4D42; // "BM"
constexpr u32 kHeaderBytes = ZBitmap::kFileHeaderBytes + ZBitmap::kInfoHeaderBytes;

// Assembles the value byte by byte, so the result depends on neither the host's byte order nor the
// pointer's alignment: the bytes 42 4D give 0x4D42.
u16 GetU16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
u32 GetU32(const u8* p)
{
    // Each byte is widened to u32 before its shift; a plain u8 would be promoted to int, where a
    // top byte of 0x80 or more shifted by 24 no longer fits.
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}
// Takes the pointer by reference and moves it past what was written, so a run of Put calls lays
// fields down back to back. The order of the calls is therefore the file layout.
void PutU16(u8*& p, u16 v)
{
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
    p += 2;
}
void PutU32(u8*& p, u32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<u8>(v >> (8 * i));
    p += 4;
}

void LogRefused(const char* what, const char* name, const char* why)
{
    char line[600];
    // snprintf cuts a long name at the buffer's end and still terminates the line.
    std::snprintf(line, sizeof line, "%s '%s' not loaded: %s.", what, name ? name : "", why);
    ZLog::LogLine(line);
}

// The palette size and stride CreateDIB gives; false when they do not fit.
bool Layout(i32 width, i32 bytesPerPixel, i32 bitsPerPixel, i32& paletteCount, i32& stride)
{
    // Bit depths outside 1 to 7 fall back to 256 entries, also for images that end up with no
    // palette; the callers count the table only when a pixel is one byte.
    paletteCount = (bitsPerPixel >= 1 && bitsPerPixel <= 7) ? (1 << bitsPerPixel) : 256;
    u64 rowBytes;
    if (bitsPerPixel >= 1 && bitsPerPixel <= 7)
    {
        // The packed row (rounded up so that every pixel has its bits),
        // padded to 4 bytes, then counted in one byte per pixel.
        const u64 packed = (static_cast<u64>(width) * static_cast<u64>(bitsPerPixel) + 7) / 8;
        // For 10 pixels of 4 bits the packed row is 5 bytes, padded to 8, which is room for 16
        // pixels, so the stride is 16. Padding only adds room, so the result never drops below the
        // width. The width must be above 0 here, since a negative one would turn huge in the cast;
        // both callers test that first.
        rowBytes = (packed + 3) / 4 * 4 * 8 / static_cast<u64>(bitsPerPixel);
    }
    else
    {
        // Rounds up to a multiple of 4: 3 pixels of 3 bytes are 9 bytes and take a stride of 12.
        rowBytes = (static_cast<u64>(width) * static_cast<u64>(bytesPerPixel) + 3) / 4 * 4;
    }
    if (rowBytes > static_cast<u64>(INT32_MAX))
        return false;
    stride = static_cast<i32>(rowBytes);
    return true;
}
} // namespace

bool ZBitmap::CreateDIB(i32 newWidth, i32 newHeight, i32 newBytesPerPixel, i32 bitsPerPixel)
{
    i32 newPaletteCount = 0, newStride = 0;
    if (newWidth <= 0 || newHeight <= 0 || newBytesPerPixel < 1 || newBytesPerPixel > 4 ||
        !Layout(newWidth, newBytesPerPixel, bitsPerPixel, newPaletteCount, newStride))
    {
        Free();
        return false;
    }
    // Computed in 64 bits, because stride times height can pass 32 bits long before either factor
    // does.
    const u64 imageBytes = static_cast<u64>(newStride) * static_cast<u64>(newHeight);
    const u64 bitsOffset = kHeaderBytes + (newBytesPerPixel == 1 ? 4ull * static_cast<u64>(newPaletteCount) : 0);
    // The file size is stored in a 32-bit header field and the arrays are sized with u32, so the
    // whole file, not just the rows, has to stay within that range. A 3 x 2 image of 3-byte pixels
    // has its rows at 54, 24 bytes of them, and a file size of 78.
    if (bitsOffset + imageBytes > UINT32_MAX)
    {
        Free();
        return false;
    }

    width = newWidth;
    height = newHeight;
    bytesPerPixel = newBytesPerPixel;
    stride = newStride;
    paletteCount = newPaletteCount;

    bits.Clear();
    bits.Reserve(static_cast<u32>(imageBytes));
    bits.Resize(static_cast<u32>(imageBytes));
    // Sets every byte to 0, padding included, so a saved image holds no leftover memory contents
    // in the gaps between rows.
    if (imageBytes)
        std::memset(bits.Data(), 0, static_cast<size_t>(imageBytes));

    palette.Clear();
    if (bytesPerPixel == 1)
    {
        palette.Reserve(static_cast<u32>(paletteCount));
        palette.Resize(static_cast<u32>(paletteCount));
        for (ZColor32& entry : palette)
            entry = ZColor32(0, 0, 0, 0);
    }

    infoHeader.size = kInfoHeaderBytes;
    infoHeader.width = width;
    infoHeader.height = height;
    infoHeader.planes = 1;
    // Describes the bytes actually stored, not the bitsPerPixel argument: an image made with 4
    // bits has 16 palette entries but is recorded as 8 bits per pixel.
    infoHeader.bitCount = static_cast<u16>(bytesPerPixel * 8);
    infoHeader.compression = 0;
    infoHeader.imageSize = static_cast<u32>(imageBytes);

    fileHeader.type = kBitmapType;
    fileHeader.bitsOffset = static_cast<u32>(bitsOffset);
    fileHeader.size = static_cast<u32>(bitsOffset + imageBytes);
    return true;
}

// The buffer filled by ReadFile is released here with std::free on both paths, and free accepts
// null. That can happen right after parsing, because LoadFromMemory copies the table and rows into
// the bitmap's own arrays.
bool ZBitmap::LoadFromFile(const char* fileName)
{
    if (!fileName)
        return false;
    char* buffer = nullptr;
    i32 size = -1;
    ZStreamMgr::GetInstance()->ReadFile(fileName, &buffer, &size);
    if (!buffer || size < 0)
    {
        std::free(buffer);
        return false;
    }
    const bool loaded = LoadFromMemory(reinterpret_cast<const u8*>(buffer), static_cast<u32>(size), fileName);
    std::free(buffer);
    return loaded;
}

// Parses into local headers and leaves the members alone until all checks have passed, which is
// what lets a refused file leave the old image in place. Keep new checks above the assignment of
// the headers.
bool ZBitmap::LoadFromMemory(const u8* bytes, u32 size, const char* nameForLog)
{
    if (!bytes || size < kHeaderBytes)
    {
        LogRefused("Bitmap", nameForLog, "the file is shorter than the BMP headers");
        return false;
    }
    ZBitmapFileHeader file;
    file.type = GetU16(bytes);
    file.size = GetU32(bytes + 2);
    file.reserved1 = GetU16(bytes + 6);
    file.reserved2 = GetU16(bytes + 8);
    file.bitsOffset = GetU32(bytes + 10);
    const u8* p = bytes + kFileHeaderBytes;
    ZBitmapInfoHeader info;
    info.size = GetU32(p);
    info.width = static_cast<i32>(GetU32(p + 4));
    info.height = static_cast<i32>(GetU32(p + 8));
    info.planes = GetU16(p + 12);
    info.bitCount = GetU16(p + 14);
    info.compression = GetU32(p + 16);
    info.imageSize = GetU32(p + 20);
    info.xPixelsPerMeter = static_cast<i32>(GetU32(p + 24));
    info.yPixelsPerMeter = static_cast<i32>(GetU32(p + 28));
    info.colorsUsed = GetU32(p + 32);
    info.colorsImportant = GetU32(p + 36);

    if (file.type != kBitmapType)
    {
        LogRefused("Bitmap", nameForLog, "not a BMP file");
        return false;
    }
    // The later arithmetic relies on this: the colour table is expected right behind a 40-byte
    // header, and the rows are copied without any decoding.
    if (info.size != kInfoHeaderBytes || info.planes != 1 || info.compression != 0)
    {
        LogRefused("Bitmap", nameForLog, "only uncompressed BMP files with a 40-byte header and one plane are read");
        return false;
    }
    if (info.bitCount != 8 && info.bitCount != 16 && info.bitCount != 24 && info.bitCount != 32)
    {
        LogRefused("Bitmap", nameForLog, "only 8, 16, 24 and 32 bits per pixel are read");
        return false;
    }
    // A negative height marks a top-down BMP, whose rows would come out upside down here, so it is
    // refused together with empty sizes.
    if (info.width <= 0 || info.height <= 0)
    {
        LogRefused("Bitmap", nameForLog, "the width or height is not above 0");
        return false;
    }
    const i32 newBytesPerPixel = info.bitCount / 8;
    i32 newPaletteCount = 0, newStride = 0;
    if (!Layout(info.width, newBytesPerPixel, info.bitCount, newPaletteCount, newStride))
    {
        LogRefused("Bitmap", nameForLog, "the rows are too long");
        return false;
    }
    const u64 tableBytes = newBytesPerPixel == 1 ? 4ull * static_cast<u64>(newPaletteCount) : 0;
    const u64 imageBytes = static_cast<u64>(newStride) * static_cast<u64>(info.height);
    // The sum is 64-bit, so a large width and height cannot wrap round and pass. An 8-bit image of
    // 4 x 4 needs 54 + 1024 + 16 = 1094 bytes; extra bytes at the end are tolerated.
    if (kHeaderBytes + tableBytes + imageBytes > size)
    {
        LogRefused("Bitmap", nameForLog, "the file is shorter than its pixel rows");
        return false;
    }

    // Everything is known to fit: the bitmap takes the file's headers, then
    // its layout, colour table and rows.
    fileHeader = file;
    // Must come before CreateDIB, which overwrites the fields it computes, such as the sizes and
    // the row offset. What survives from the file is the rest: the reserved words, the resolution
    // and the colour counts.
    infoHeader = info;
    if (!CreateDIB(info.width, info.height, newBytesPerPixel, info.bitCount))
        return false; // not reached: the sizes were checked above
    p = bytes + kHeaderBytes;
    // Table entries are stored blue first, while the ZColor32 constructor takes red first, hence
    // the swapped indices. For wider pixels the loop does not run and p already stands at the
    // rows.
    for (i32 i = 0; i < paletteCount && bytesPerPixel == 1; ++i, p += 4)
        palette[static_cast<u32>(i)] = ZColor32(p[2], p[1], p[0], p[3]);
    if (imageBytes)
        std::memcpy(bits.Data(), p, static_cast<size_t>(imageBytes));
    return true;
}

void ZBitmap::WriteBMP(ZArray<u8>& out) const
{
    // Counts the entries really held, so the buffer size and the loop below agree. A one-byte
    // image whose palette is empty gets no table.
    const u32 tableEntries = (bytesPerPixel == 1) ? palette.Count() : 0;
    const u32 total = kHeaderBytes + 4 * tableEntries + bits.Count();
    out.Clear();
    out.Reserve(total);
    out.Resize(total);
    u8* p = out.Data();
    // Fields go out one at a time instead of copying the structs, since the compiler may pad after
    // the 16-bit type and the file allows no gap there.
    PutU16(p, fileHeader.type);
    PutU32(p, fileHeader.size);
    PutU16(p, fileHeader.reserved1);
    PutU16(p, fileHeader.reserved2);
    PutU32(p, fileHeader.bitsOffset);
    PutU32(p, infoHeader.size);
    PutU32(p, static_cast<u32>(infoHeader.width));
    PutU32(p, static_cast<u32>(infoHeader.height));
    PutU16(p, infoHeader.planes);
    PutU16(p, infoHeader.bitCount);
    PutU32(p, infoHeader.compression);
    PutU32(p, infoHeader.imageSize);
    PutU32(p, static_cast<u32>(infoHeader.xPixelsPerMeter));
    PutU32(p, static_cast<u32>(infoHeader.yPixelsPerMeter));
    PutU32(p, infoHeader.colorsUsed);
    PutU32(p, infoHeader.colorsImportant);
    for (u32 i = 0; i < tableEntries; ++i)
    {
        const ZColor32& e = palette[i];
        *p++ = e.blue;
        *p++ = e.green;
        *p++ = e.red;
        *p++ = e.alpha;
    }
    if (bits.Count())
        std::memcpy(p, bits.Data(), bits.Count());
}

bool ZBitmap::SaveBMP(const char* path) const
{
    FILE* file = ZFileUtil::OpenFile(path, "wb");
    if (!file)
    {
        char line[600];
        std::snprintf(line, sizeof line, "Bitmap '%s' not saved: the file cannot be opened.", path ? path : "");
        ZLog::LogLine(line);
        return false;
    }
    ZArray<u8> image;
    WriteBMP(image);
    const bool written = std::fwrite(image.Data(), 1, image.Count(), file) == image.Count();
    // Closing flushes the buffered bytes, so a full disk may show up only here. The result is kept
    // apart from the write's, so that the file is closed even after a short write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
    {
        char line[600];
        std::snprintf(line, sizeof line, "Bitmap '%s' not saved: the file could not be written.", path);
        ZLog::LogLine(line);
        return false;
    }
    return true;
}

u8* ZBitmap::RowFromTop(i32 y)
{
    if (y < 0 || y >= height || !bits.Data())
        return nullptr;
    // With a height of 4, picture row 0 is memory row 3 and picture row 3 is memory row 0. The
    // widening to size_t keeps the product from overflowing 32 bits.
    return bits.Data() + static_cast<size_t>(height - y - 1) * static_cast<size_t>(stride);
}

const u8* ZBitmap::RowFromTop(i32 y) const
{
    // The cast only reuses the bounds check and formula above; that overload changes nothing in
    // the bitmap, and the result is handed out as const again.
    return const_cast<ZBitmap*>(this)->RowFromTop(y);
}

ZColor32 ZBitmap::GetPixel(i32 x, i32 y) const
{
    const ZColor32 none(0, 0, 0, 0);
    const u8* row = RowFromTop(y);
    if (!row || x < 0 || x >= width)
        return none;
    const u8* px = row + static_cast<size_t>(x) * static_cast<size_t>(bytesPerPixel);
    switch (bytesPerPixel)
    {
    case 4: return ZColor32(px[2], px[1], px[0], px[3]);
    case 3: return ZColor32(px[2], px[1], px[0], 255);
    case 1:
        if (palette.Count())
        {
            // The remainder keeps a pixel byte inside a short palette: byte 20 with 16 entries
            // reads entry 4.
            const ZColor32& e = palette[px[0] % palette.Count()];
            return ZColor32(e.red, e.green, e.blue, 255);
        }
        return ZColor32(px[0], px[0], px[0], 255);
    default: return none;
    }
}

void ZBitmap::SetPixel(i32 x, i32 y, u32 value)
{
    u8* row = RowFromTop(y);
    if (!row || x < 0 || x >= width)
        return;
    u8* px = row + static_cast<size_t>(x) * static_cast<size_t>(bytesPerPixel);
    const u8 blue = static_cast<u8>(value), green = static_cast<u8>(value >> 8);
    const u8 red = static_cast<u8>(value >> 16), alpha = static_cast<u8>(value >> 24);
    switch (bytesPerPixel)
    {
    // Writes only the alpha, then shares the three colour bytes with the case below. The value
    // 0x80FF2010 is stored as 10 20 FF 80.
    case 4: px[3] = alpha; [[fallthrough]];
    case 3:
        px[0] = blue;
        px[1] = green;
        px[2] = red;
        break;
    // The index travels in bits 16 to 23, so 0x00050000 stores index 5.
    case 1: px[0] = red; break;
    default: break;
    }
}

bool ZBitmap::CopyRows(const ZBitmap& source, ZBitmap& destination, i32 x, i32 y, i32 copyWidth, i32 rows)
{
    if (x < 0 || y < 0 || copyWidth <= 0 || rows <= 0)
        return true;
    const i64 pixelBytes = source.bytesPerPixel > destination.bytesPerPixel ? source.bytesPerPixel
                                                                            : destination.bytesPerPixel;
    const i64 destStart = static_cast<i64>(x) * destination.bytesPerPixel;
    i64 rowBytes = static_cast<i64>(copyWidth) * pixelBytes;
    // Limits are taken in bytes against the strides. With 4-byte pixels, a destination stride of
    // 40, x = 8 and a width of 5, the start is 32 and the 20 bytes are cut to 8, which is two
    // pixels.
    if (rowBytes > source.stride)
        rowBytes = source.stride;
    if (destStart + rowBytes > destination.stride)
        rowBytes = destination.stride - destStart;
    if (rowBytes <= 0)
        return true;
    for (i32 r = 0; r < rows; ++r)
    {
        const u8* from = source.RowFromTop(r);
        u8* to = destination.RowFromTop(y + r);
        // Rows run downward in both images, so once one falls outside, all later ones would too
        // and the loop can end.
        if (!from || !to)
            break;
        std::memcpy(to + destStart, from, static_cast<size_t>(rowBytes));
    }
    return true;
}

// Leaves paletteCount as it was, along with the headers; whether a palette exists is told by
// palette.Count().
void ZBitmap::Free()
{
    width = 0;
    height = 0;
    bytesPerPixel = 0;
    stride = 0;
    bits.Clear();
    palette.Clear();
}

bool ZPalette::Load(ZBitmap& bitmap)
{
    ZStreamMgr* streams = ZStreamMgr::GetInstance();
    // Asks for the file first, so that its absence ends quietly before any read is tried.
    if (streams->FindSource(kFileName, false) < 0)
        return false;
    char* buffer = nullptr;
    i32 size = -1;
    streams->ReadFile(kFileName, &buffer, &size);
    if (!buffer || size < 0)
    {
        std::free(buffer);
        return false;
    }
    const bool loaded = LoadFromMemory(bitmap, reinterpret_cast<const u8*>(buffer), static_cast<u32>(size), kFileName);
    std::free(buffer);
    return loaded;
}

bool ZPalette::LoadFromMemory(ZBitmap& bitmap, const u8* bytes, u32 size, const char* nameForLog)
{
    constexpr u32 kPaletteHeaderBytes = 24;
    if (!bytes || size < kPaletteHeaderBytes)
    {
        LogRefused("Palette", nameForLog, "the file is shorter than its header");
        return false;
    }
    // The count is read as a signed 16-bit value, so 0xFFFF becomes -1 and fails the comparison
    // with the bitmap's own count. Past the next test it is known to be above 0 and to match the
    // array.
    const i32 count = static_cast<i16>(GetU16(bytes + 22));
    if (bitmap.bytesPerPixel != 1 || bitmap.palette.Count() == 0 || count != bitmap.paletteCount ||
        static_cast<u32>(count) != bitmap.palette.Count())
        return false;
    if (kPaletteHeaderBytes + 4ull * static_cast<u64>(count) > size)
    {
        LogRefused("Palette", nameForLog, "the file is shorter than its entries");
        return false;
    }
    const u8* p = bytes + kPaletteHeaderBytes;
    // Entries here are red first, unlike a BMP colour table, so the indices are not swapped. The
    // file's fourth byte is dropped and alpha set to 0; GetPixel reports 255 for palette pixels
    // regardless.
    for (i32 i = 0; i < count; ++i, p += 4)
        bitmap.palette[static_cast<u32>(i)] = ZColor32(p[0], p[1], p[2], 0);
    return true;
}
