// Colours: four floats from 0 to 1, or four packed bytes.
#pragma once

#include "core/ZTypes.h"

// A packed colour: the bytes blue, green, red, alpha in this order in
// memory, that is a little-endian 0xAARRGGBB word. Default opaque black.
struct ZColor32
{
    u8 blue = 0;
    u8 green = 0;
    u8 red = 0;
    u8 alpha = 255;

    constexpr ZColor32() = default;
    constexpr ZColor32(u8 red_, u8 green_, u8 blue_, u8 alpha_ = 255)
        : blue(blue_), green(green_), red(red_), alpha(alpha_)
    {
    }

    constexpr bool operator==(const ZColor32& o) const
    {
        return blue == o.blue && green == o.green && red == o.red && alpha == o.alpha;
    }

    // The packed word 0xAARRGGBB.
    constexpr u32 ToArgb() const
    {
        return (static_cast<u32>(alpha) << 24) | (static_cast<u32>(red) << 16) | (static_cast<u32>(green) << 8) |
               static_cast<u32>(blue);
    }

    // Each byte the product of the two bytes, shifted right by 8.
    static constexpr ZColor32 Modulate(const ZColor32& a, const ZColor32& b)
    {
        return ZColor32(static_cast<u8>((a.red * b.red) >> 8), static_cast<u8>((a.green * b.green) >> 8),
                        static_cast<u8>((a.blue * b.blue) >> 8), static_cast<u8>((a.alpha * b.alpha) >> 8));
    }
};
static_assert(sizeof(ZColor32) == 4);

// Red, green, blue and alpha from 0 to 1.
struct ZColor
{
    f32 red = 0.0f;
    f32 green = 0.0f;
    f32 blue = 0.0f;
    f32 alpha = 0.0f;

    constexpr ZColor() = default;
    constexpr ZColor(f32 red_, f32 green_, f32 blue_, f32 alpha_)
        : red(red_), green(green_), blue(blue_), alpha(alpha_)
    {
    }

    // Each channel times 255, truncated toward zero and limited to 0..255
    // (NaN gives 0).
    ZColor32 ToBytes() const;

    // Each byte times 1 / 255.
    static ZColor FromBytes(const ZColor32& c);

    // An optional "#", then two hexadecimal digits each for red, green,
    // blue and optionally alpha. Pairs missing because the text ended give
    // 0 (255 for alpha); a byte that is not a hexadecimal digit counts as 0.
    // A null text gives opaque black.
    static ZColor32 ParseHex(const char* text);

    // Up to four decimal numbers separated by spaces (red, green, blue,
    // alpha); missing numbers are 0, so three numbers give alpha 0.
    static ZColor FromString(const char* text);
};
