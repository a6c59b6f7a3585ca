/*
 * Turns the bytes of a DDS or BMP file into a ZTextureImage without touching the graphics device.
 * The DDS path reads the header, picks a pixel format, adds up what all faces and levels need and
 * compares that with the file, and only then allocates and copies. The BMP path lets ZBitmap parse
 * the file and then converts it pixel by pixel to one BGRA8 level. Both clear the output first and
 * send their own failures through Refuse, so a false result leaves an empty image.
 */
#include "render/ZTextureImage.h"

#include <cstdio>
#include <cstring>

#include "core/ZLog.h"
#include "render/ZBitmap.h"

namespace
{
constexpr u32 kDdsMagic = 0x20534444; // "DDS "
constexpr u32 kDdsHeaderBytes = 124;
// 4 + 124 = 128. A file of at least this size covers every header field read below, the last of
// which ends 112 bytes into the header.
constexpr u32 kDdsDataStart = 4 + kDdsHeaderBytes;
constexpr u32 kFlagMipMapCount = 0x20000;
constexpr u32 kPixelFourCC = 0x4;
constexpr u32 kPixelRGB = 0x40;
constexpr u32 kCaps2CubeMap = 0x200;

// Packs the first character into the lowest byte, the order in which GetU32 reads the file, so the
// two can be compared directly: 'D','X','T','1' gives 0x31545844.
constexpr u32 FourCC(char a, char b, char c, char d)
{
    return static_cast<u32>(static_cast<u8>(a)) | (static_cast<u32>(static_cast<u8>(b)) << 8) |
           (static_cast<u32>(static_cast<u8>(c)) << 16) | (static_cast<u32>(static_cast<u8>(d)) << 24);
}

// Assembles a little-endian value byte by byte, so neither the alignment of p nor the byte order
// of the host matters.
u32 GetU32(const u8* p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

// Resets out before logging, which also drops anything filled in so far, and returns false so that
// callers can refuse in a single return statement. Long names are cut off by snprintf at the size
// of the line buffer.
bool Refuse(ZTextureImage& out, const char* kind, const char* name, const char* why)
{
    out = ZTextureImage();
    char line[600];
    std::snprintf(line, sizeof line, "Texture '%s' not loaded: %s %s.", name ? name : "", kind, why);
    ZLog::LogLine(line);
    return false;
}

// Gives the pixel block its full size in one go, before any pointer into it is taken; the copy
// loops write through Data() and must not see the array grow.
void SizeData(ZTextureImage& out, u32 bytes)
{
    out.data.Clear();
    out.data.Reserve(bytes);
    out.data.Resize(bytes);
}
} // namespace

bool ZLoadDDS(const u8* bytes, u32 size, ZTextureImage& out, const char* nameForLog)
{
    out = ZTextureImage();
    if (!bytes || size < kDdsDataStart)
        return Refuse(out, "DDS", nameForLog, "file is shorter than its header");
    if (GetU32(bytes) != kDdsMagic)
        return Refuse(out, "DDS", nameForLog, "file does not start with \"DDS \"");
    // Field offsets from here on count from the header, after the 4 magic bytes.
    const u8* h = bytes + 4;
    if (GetU32(h) != kDdsHeaderBytes)
        return Refuse(out, "DDS", nameForLog, "header does not give its size as 124 bytes");
    const u32 flags = GetU32(h + 4);
    const u32 height = GetU32(h + 8);
    const u32 width = GetU32(h + 12);
    const u32 mipCount = GetU32(h + 24);
    const u32 pixelFlags = GetU32(h + 76);
    const u32 fourCC = GetU32(h + 80);
    const u32 bitCount = GetU32(h + 84);
    const u32 caps2 = GetU32(h + 108);

    if (width == 0 || height == 0)
        return Refuse(out, "DDS", nameForLog, "width or height is 0");
    // The mip count field counts only when its flag is set; a flagged count of 0 still means the
    // base level.
    u32 levelCount = (flags & kFlagMipMapCount) ? mipCount : 1;
    if (levelCount == 0)
        levelCount = 1;
    // Counts the halvings of the longer edge down to 1: 256x64 gives 256, 128, 64, 32, 16, 8, 4,
    // 2, 1, so 9 levels. The limit also keeps the shifts by level below 32, since a 32-bit edge
    // allows at most 32 levels.
    u32 fullChain = 1;
    for (u32 edge = width > height ? width : height; edge > 1; edge >>= 1)
        ++fullChain;
    if (levelCount > fullChain)
        return Refuse(out, "DDS", nameForLog, "file gives more mip levels than its size allows");
    const bool cube = (caps2 & kCaps2CubeMap) != 0;
    if (cube && width != height)
        return Refuse(out, "DDS", nameForLog, "cube map's faces are not square");

    ZPixelFormat format;
    // A non-zero blockBytes selects the block arithmetic and plain copying further down; for
    // uncompressed formats it stays 0 and the two pixel sizes apply.
    u32 blockBytes = 0;    // bytes per 4x4 block of a compressed format
    u32 sourcePixel = 0;   // bytes per pixel in the file
    u32 outPixel = 0;      // bytes per pixel decoded
    if (pixelFlags & kPixelFourCC)
    {
        if (fourCC == FourCC('D', 'X', 'T', '1'))
        {
            format = ZPixelFormat::DXT1;
            blockBytes = 8;
        }
        else if (fourCC == FourCC('D', 'X', 'T', '2') || fourCC == FourCC('D', 'X', 'T', '3'))
        {
            // DXT2 is DXT3 with premultiplied colours: the same blocks.
            format = ZPixelFormat::DXT3;
            blockBytes = 16;
        }
        else if (fourCC == FourCC('D', 'X', 'T', '4') || fourCC == FourCC('D', 'X', 'T', '5'))
        {
            format = ZPixelFormat::DXT5;
            blockBytes = 16;
        }
        else
        {
            return Refuse(out, "DDS", nameForLog, "four-character code is not DXT1 to DXT5");
        }
    }
    else if (pixelFlags & kPixelRGB)
    {
        if (bitCount == 32)
        {
            format = ZPixelFormat::BGRA8;
            sourcePixel = outPixel = 4;
        }
        else if (bitCount == 24)
        {
            // The file has 3 bytes per pixel but the image gets 4, so input and output sizes must
            // be tracked separately.
            format = ZPixelFormat::BGRX8;
            sourcePixel = 3;
            outPixel = 4;
        }
        else
        {
            return Refuse(out, "DDS", nameForLog, "RGB pixels are not 24 or 32 bits");
        }
    }
    else
    {
        return Refuse(out, "DDS", nameForLog, "pixel format is neither RGB nor DXT");
    }

    // Every level's size, checked against the file before anything is
    // allocated.
    const u32 faceCount = cube ? 6 : 1;
    // For DXT1 at 10x6 a level has 3 x 2 = 6 blocks, because partial blocks are stored whole, and
    // takes 48 bytes. Edges that shift down to 0 count as 1, so an 8x2 image has levels 8x2, 4x1,
    // 2x1 and 1x1.
    u64 inTotal = 0, outTotal = 0;
    for (u32 level = 0; level < levelCount; ++level)
    {
        const u64 w = (width >> level) ? (width >> level) : 1;
        const u64 hgt = (height >> level) ? (height >> level) : 1;
        // Every block or pixel takes at least one byte of the file; a level
        // with more of them than the file has bytes cannot be there (and the
        // byte counts below stay far from overflowing).
        const u64 units = blockBytes ? ((w + 3) / 4) * ((hgt + 3) / 4) : w * hgt;
        if (units > size)
            return Refuse(out, "DDS", nameForLog, "file is shorter than its pixel data");
        const u64 inBytes = units * (blockBytes ? blockBytes : sourcePixel);
        const u64 outBytes = units * (blockBytes ? blockBytes : outPixel);
        inTotal += inBytes * faceCount;
        outTotal += outBytes * faceCount;
    }
    // The subtraction cannot wrap, as size was checked against kDdsDataStart at the top. Extra
    // bytes after the pixels are accepted.
    if (inTotal > size - kDdsDataStart)
        return Refuse(out, "DDS", nameForLog, "file is shorter than its pixel data");
    // Level offsets and sizes are 32-bit. This needs its own check because widening 24-bit pixels
    // makes the output a third larger than the input.
    if (outTotal > 0xFFFFFFFFull)
        return Refuse(out, "DDS", nameForLog, "image is too large");

    out.format = format;
    out.width = width;
    out.height = height;
    out.levelCount = levelCount;
    out.faceCount = faceCount;
    out.isCube = cube;
    out.levels.Reserve(faceCount * levelCount);
    SizeData(out, static_cast<u32>(outTotal));

    // The file is walked face by face with the levels inside, the same order as the output, so two
    // cursors suffice: from moves by bytes read, offset by bytes written.
    const u8* from = bytes + kDdsDataStart;
    u32 offset = 0;
    for (u32 face = 0; face < faceCount; ++face)
    {
        for (u32 level = 0; level < levelCount; ++level)
        {
            const u32 w = (width >> level) ? (width >> level) : 1;
            const u32 hgt = (height >> level) ? (height >> level) : 1;
            u8* to = out.data.Data() + offset;
            u32 outBytes;
            if (blockBytes)
            {
                outBytes = ((w + 3) / 4) * ((hgt + 3) / 4) * blockBytes;
                std::memcpy(to, from, outBytes);
                from += outBytes;
            }
            else if (sourcePixel == outPixel)
            {
                outBytes = w * hgt * outPixel;
                std::memcpy(to, from, outBytes);
                from += outBytes;
            }
            else
            {
                // 24-bit pixels widened; the unused byte reads as opaque.
                const u32 pixels = w * hgt;
                for (u32 i = 0; i < pixels; ++i, from += 3, to += 4)
                {
                    to[0] = from[0];
                    to[1] = from[1];
                    to[2] = from[2];
                    to[3] = 0xFF;
                }
                outBytes = pixels * 4;
            }
            // The offset is recorded before it advances, so each entry points at the start of its
            // own level.
            out.levels.Add(ZTextureLevel{w, hgt, offset, outBytes});
            offset += outBytes;
        }
    }
    return true;
}

bool ZLoadBMP(const u8* bytes, u32 size, ZTextureImage& out, const char* nameForLog)
{
    out = ZTextureImage();
    ZBitmap bitmap;
    if (!bitmap.LoadFromMemory(bytes, size, nameForLog))
        return false; // the bitmap reader has logged why
    // Conversion is shared with callers that alter the bitmap between reading and converting.
    return ZTextureImageFromBitmap(bitmap, out, nameForLog);
}

bool ZTextureImageFromBitmap(const ZBitmap& bitmap, ZTextureImage& out, const char* nameForLog)
{
    out = ZTextureImage();
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.bits.Count() == 0)
        return Refuse(out, "bitmap", nameForLog, "is empty");
    if (bitmap.bytesPerPixel == 2)
        return Refuse(out, "bitmap", nameForLog, "has 16-bit pixels, which give no texture colours");

    const u32 w = static_cast<u32>(bitmap.width);
    const u32 hgt = static_cast<u32>(bitmap.height);
    // Multiplied in 64 bits so that the limit can be tested: 32768 x 32768 x 4 is exactly 2^32,
    // one more than allowed, and would be 0 in 32 bits.
    const u64 outBytes = static_cast<u64>(w) * hgt * 4;
    if (outBytes > 0xFFFFFFFFull)
        return Refuse(out, "bitmap", nameForLog, "is too large");

    out.format = ZPixelFormat::BGRA8;
    out.width = w;
    out.height = hgt;
    out.levelCount = 1;
    out.faceCount = 1;
    out.isCube = false;
    SizeData(out, static_cast<u32>(outBytes));
    out.levels.Add(ZTextureLevel{w, hgt, 0, static_cast<u32>(outBytes)});
    // Rows are tightly packed, so the write pointer runs on from one row to the next with no
    // padding to skip.
    u8* to = out.data.Data();
    for (i32 y = 0; y < bitmap.height; ++y)
    {
        for (i32 x = 0; x < bitmap.width; ++x, to += 4)
        {
            // Going through GetPixel keeps this loop independent of how the bitmap stores its
            // pixels; the channels are then written in BGRA byte order.
            const ZColor32 c = bitmap.GetPixel(x, y);
            to[0] = c.blue;
            to[1] = c.green;
            to[2] = c.red;
            to[3] = c.alpha;
        }
    }
    return true;
}
