// The engine's CPU-side image: an uncompressed bitmap held in memory with
// the BMP headers that describe it as a file, so that it loads from and
// saves to BMP files unchanged.
//
// Pixel rows are stored bottom-up, each row padded to a multiple of 4 bytes
// (the stride). Pixels are 1 (indexed through the palette), 2, 3 or 4 bytes;
// multi-byte pixels hold blue, green, red (and alpha) in this order. All
// pixel coordinates count x from the left and y from the top: the row of
// (x, y) in memory is height - y - 1.
//
// Main thread only.
#pragma once

#include "core/ZArray.h"
#include "core/ZColor.h"
#include "core/ZTypes.h"

// The 14-byte BMP file header (little-endian in the file).
struct ZBitmapFileHeader
{
    u16 type = 0;          // 0x4D42, the letters B and M
    u32 size = 0;          // whole file in bytes
    u16 reserved1 = 0;
    u16 reserved2 = 0;
    u32 bitsOffset = 0;    // where the pixel rows start
};

// The 40-byte BMP information header.
struct ZBitmapInfoHeader
{
    u32 size = 0;          // 40
    i32 width = 0;
    i32 height = 0;        // positive: rows bottom-up
    u16 planes = 0;        // 1
    u16 bitCount = 0;
    u32 compression = 0;   // 0, uncompressed
    u32 imageSize = 0;     // stride * height
    i32 xPixelsPerMeter = 0;
    i32 yPixelsPerMeter = 0;
    u32 colorsUsed = 0;
    u32 colorsImportant = 0;
};

class ZBitmap
{
public:
    static constexpr u32 kFileHeaderBytes = 14;
    static constexpr u32 kInfoHeaderBytes = 40;

    ZBitmap() = default;
    ~ZBitmap() { Free(); }

    // Makes an empty image of width x height pixels of bytesPerPixel bytes
    // (1 to 4). bitsPerPixel sets the palette size of one-byte images: 2 to
    // the power of bits for 1 to 7 bits, else 256 entries (zeroed); with
    // fewer than 8 bits the stride is that of the packed row, counted back
    // in one byte per pixel. The headers are filled to describe the image
    // as a file. Replaces what the bitmap held; false (the bitmap empty) for
    // a size or pixel size it cannot hold.
    bool CreateDIB(i32 width, i32 height, i32 bytesPerPixel, i32 bitsPerPixel);

    // Reads a BMP file through the stream manager. Only an uncompressed,
    // bottom-up BMP of 8, 16, 24 or 32 bits per pixel with a 40-byte
    // information header and one plane is accepted; an 8-bit file keeps its
    // 256-entry colour table. A missing file answers false; a damaged or
    // unsupported one is refused with a log line. On failure the bitmap
    // keeps what it held before.
    bool LoadFromFile(const char* fileName);
    // The same from a file's bytes in memory; nameForLog names it in log
    // lines.
    bool LoadFromMemory(const u8* bytes, u32 size, const char* nameForLog);

    // Writes the headers as held, the colour table of a one-byte image and
    // the rows as stored. False when the file cannot be written.
    bool SaveBMP(const char* path) const;
    // The bytes SaveBMP writes (the file's image), replacing out.
    void WriteBMP(ZArray<u8>& out) const;

    // The pixel at (x, y): 4-byte pixels as stored, 3-byte pixels with alpha
    // 255, 1-byte pixels through the palette (entry index mod entry count)
    // with alpha 255 or as grey (i, i, i, 255) without a palette. Outside
    // the image and for other pixel sizes all four bytes are 0.
    ZColor32 GetPixel(i32 x, i32 y) const;

    // Writes the pixel at (x, y) from a colour 0xAARRGGBB: 4-byte pixels
    // take blue, green, red and alpha, 3-byte pixels blue, green and red, a
    // 1-byte pixel the red byte as its index. Outside the image, and for
    // other pixel sizes, nothing happens.
    void SetPixel(i32 x, i32 y, u32 color);

    // Copies rows of the source, from its top-left corner downward, into
    // the destination at column x and row y (counted from the top). Each
    // row is width x the larger of the two pixel sizes in bytes, copied
    // unchanged (both images are expected to share a pixel format). Rows
    // and bytes that would fall outside either image are left out. True.
    static bool CopyRows(const ZBitmap& source, ZBitmap& destination, i32 x, i32 y, i32 width, i32 rows);

    // Empties the bitmap: size, pixel size and stride 0, pixels and palette
    // released. The headers are kept.
    void Free();

    // The first byte of the row that holds picture row y (from the top), or
    // null outside the image.
    u8* RowFromTop(i32 y);
    const u8* RowFromTop(i32 y) const;

    // Scratch colour: four bytes (blue, green, red, alpha), zero.
    u8 color[4] = {0, 0, 0, 0};
    ZBitmapFileHeader fileHeader;
    ZBitmapInfoHeader infoHeader;
    i32 width = 0;
    i32 height = 0;
    i32 bytesPerPixel = 0;
    i32 stride = 0;
    i32 paletteCount = 0;
    // Entries blue, green, red, 0; only one-byte images have them.
    ZArray<ZColor32> palette;
    // stride * height bytes, rows bottom-up.
    ZArray<u8> bits;
};

// The engine's palette file: a RIFF "PAL " palette of entries (red, green,
// blue, flags).
class ZPalette
{
public:
    static constexpr const char* kFileName = "nes_palette_w_trans.pal";

    // Loads "nes_palette_w_trans.pal" through the stream manager into the
    // bitmap's palette. Nothing happens when the file is missing, when the
    // bitmap has no palette or its entry count differs from the file's; a
    // file too short for its entries is refused with a log line. True when
    // the palette was replaced.
    static bool Load(ZBitmap& bitmap);
    // The same from a palette file's bytes in memory.
    static bool LoadFromMemory(ZBitmap& bitmap, const u8* bytes, u32 size, const char* nameForLog);
};
