// DDS, BMP and palette files built byte by byte for the renderer's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ContentTestUtil.h"

namespace image_test
{
using content_test::PutU16;
using content_test::PutU32;

inline uint32_t FourCC(const char* text)
{
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}

struct DdsHeader
{
    uint32_t width = 4, height = 4;
    uint32_t mipCount = 0;
    bool mipFlag = false;
    const char* fourCC = nullptr; // null: RGB pixels of rgbBits
    uint32_t rgbBits = 32;
    bool cube = false;
    uint32_t headerSize = 124;
};

// Magic and the 124-byte header; the pixel data is appended by the caller.
inline std::string DdsHeaderBytes(const DdsHeader& h)
{
    std::string out = "DDS ";
    PutU32(out, h.headerSize);
    PutU32(out, 0x1007 | (h.mipFlag ? 0x20000u : 0u)); // caps, height, width, pixel format
    PutU32(out, h.height);
    PutU32(out, h.width);
    PutU32(out, 0);          // pitch or linear size
    PutU32(out, 0);          // depth
    PutU32(out, h.mipCount);
    out.append(44, '\0');    // reserved
    PutU32(out, 32);         // pixel format size
    PutU32(out, h.fourCC ? 0x4u : (h.rgbBits == 32 ? 0x41u : 0x40u));
    PutU32(out, h.fourCC ? FourCC(h.fourCC) : 0);
    PutU32(out, h.fourCC ? 0 : h.rgbBits);
    PutU32(out, h.fourCC ? 0 : 0x00FF0000u);
    PutU32(out, h.fourCC ? 0 : 0x0000FF00u);
    PutU32(out, h.fourCC ? 0 : 0x000000FFu);
    PutU32(out, h.fourCC || h.rgbBits != 32 ? 0 : 0xFF000000u);
    PutU32(out, 0x1000 | (h.mipFlag ? 0x400008u : 0u) | (h.cube ? 0x8u : 0u));
    PutU32(out, h.cube ? 0xFE00u : 0u);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    return out;
}

// Bytes of every face and level in file order, byte i of the data = seed + i.
inline std::string DdsData(uint32_t size, uint8_t seed = 0)
{
    std::string out;
    for (uint32_t i = 0; i < size; ++i)
        out.push_back(char(uint8_t(seed + i)));
    return out;
}

inline std::string Dds(const DdsHeader& h, uint32_t dataSize)
{
    return DdsHeaderBytes(h) + DdsData(dataSize);
}

// A BMP file: 14 + 40 header bytes, a 256-entry colour table for 8 bits,
// then rows of the given bytes (each row padded to 4 with padByte).
struct BmpSpec
{
    int32_t width = 1, height = 1;
    uint16_t bits = 24;
    uint32_t infoSize = 40;
    uint16_t planes = 1;
    uint32_t compression = 0;
    char type0 = 'B', type1 = 'M';
};

inline std::string Bmp(const BmpSpec& s, const std::vector<std::string>& rowsBottomUp,
                       const std::vector<uint32_t>& table = {}, char padByte = '\0')
{
    std::string pixels;
    for (const std::string& row : rowsBottomUp)
    {
        pixels += row;
        while (pixels.size() % 4)
            pixels.push_back(padByte);
    }
    std::string colours;
    if (s.bits == 8)
        for (uint32_t i = 0; i < 256; ++i)
            PutU32(colours, i < table.size() ? table[i] : 0);
    const uint32_t offset = 54 + uint32_t(colours.size());
    std::string out;
    out.push_back(s.type0);
    out.push_back(s.type1);
    PutU32(out, offset + uint32_t(pixels.size()));
    PutU16(out, 0);
    PutU16(out, 0);
    PutU32(out, offset);
    PutU32(out, s.infoSize);
    PutU32(out, uint32_t(s.width));
    PutU32(out, uint32_t(s.height));
    PutU16(out, s.planes);
    PutU16(out, s.bits);
    PutU32(out, s.compression);
    PutU32(out, uint32_t(pixels.size()));
    PutU32(out, 2835);
    PutU32(out, 2835);
    PutU32(out, 0);
    PutU32(out, 0);
    return out + colours + pixels;
}

// A RIFF "PAL " palette file of (red, green, blue, flags) entries.
inline std::string Palette(const std::vector<uint32_t>& entries, int16_t count)
{
    std::string body;
    PutU16(body, 0x300);
    PutU16(body, uint16_t(count));
    for (uint32_t e : entries)
        PutU32(body, e);
    std::string out = "RIFF";
    PutU32(out, uint32_t(4 + 8 + body.size()));
    out += "PAL data";
    PutU32(out, uint32_t(body.size()));
    return out + body;
}

inline const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
inline uint32_t Size(const std::string& s) { return uint32_t(s.size()); }
} // namespace image_test
