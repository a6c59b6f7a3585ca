/*
 * Checks the conversions between float colours, colours of four bytes, and text. The two text
 * readers differ on missing parts: the hexadecimal one starts from opaque black, the one for
 * numbers from all zeros, so a missing alpha is 255 in one and 0 in the other.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "core/ZColor.h"
#include "core/ZStringUtil.h"

namespace
{
void ExpectBytes(const ZColor32& c, int r, int g, int b, int a)
{
    EXPECT_EQ(c.red, r);
    EXPECT_EQ(c.green, g);
    EXPECT_EQ(c.blue, b);
    EXPECT_EQ(c.alpha, a);
}
} // namespace

TEST(ZColor32, StoresBlueGreenRedAlphaInMemory)
{
    const ZColor32 c(0x11, 0x22, 0x33, 0x44);
    u32 word;
    std::memcpy(&word, &c, 4);
    // The bytes lie as 33 22 11 44, so a little-endian load puts alpha in the top byte and blue in
    // the lowest.
    EXPECT_EQ(word, 0x44112233u); // little-endian 0xAARRGGBB
    ExpectBytes(ZColor32(), 0, 0, 0, 255);
}

TEST(ZColor, ToBytesTruncatesAndLimits)
{
    // Each channel is limited to 0..1, multiplied by 255 and cut: 0.5 gives 127.5 and so 127.
    ExpectBytes(ZColor(1.0f, 0.5f, -1.0f, 2.0f).ToBytes(), 255, 127, 0, 255);
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const f32 inf = std::numeric_limits<f32>::infinity();
    // Converting NaN or a float out of range to an integer is undefined in C++, so these must be
    // dealt with before the cast; NaN becomes 0.
    ExpectBytes(ZColor(nan, inf, -inf, 1e30f).ToBytes(), 0, 255, 0, 255);
    // 0.999 gives 254.7 and 0.0039 gives 0.99, which a rounding conversion would turn into 255 and
    // 1.
    ExpectBytes(ZColor(0.999f, 0.004f, 0.0039f, 0.5f).ToBytes(), 254, 1, 0, 127);
}

TEST(ZColor, FromBytesRoundTrips)
{
    const ZColor c = ZColor::FromBytes(ZColor32(255, 0, 51, 128));
    EXPECT_FLOAT_EQ(c.red, 1.0f);
    EXPECT_FLOAT_EQ(c.green, 0.0f);
    EXPECT_FLOAT_EQ(c.blue, 0.2f);
    EXPECT_NEAR(c.alpha, 128.0f / 255.0f, 1e-7f);
}

TEST(ZColor, ParseHex)
{
    const struct
    {
        const char* text;
        int r, g, b, a;
    } cases[] = {
        {"#FF8000", 255, 128, 0, 255},
        {"00FF0080", 0, 255, 0, 128},
        {"", 0, 0, 0, 255},
        {"#", 0, 0, 0, 255},
        {"ff8000", 255, 128, 0, 255}, // lower case
        {"#12", 0x12, 0, 0, 255},     // missing pairs
        {"#123", 0x12, 0x30, 0, 255}, // a pair cut short reads 0 for its missing digit
        {"#ZZ10G0", 0, 0x10, 0, 255}, // non-hex digits count as 0
        {"#0102030405", 1, 2, 3, 4},  // only four pairs are read
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        ExpectBytes(ZColor::ParseHex(c.text), c.r, c.g, c.b, c.a);
    }
    ExpectBytes(ZColor::ParseHex(nullptr), 0, 0, 0, 255);
}

TEST(ZColor, FromString)
{
    const struct
    {
        const char* text;
        f32 r, g, b, a;
    } cases[] = {
        {"1 0.5 0 1", 1, 0.5f, 0, 1},
        {"1 1 1", 1, 1, 1, 0},
        {"", 0, 0, 0, 0},
        {"  0.25   2e-1 ", 0.25f, 0.2f, 0, 0},
        {"0.1 x 0.3", 0.1f, 0, 0, 0}, // reading stops at the first non-number
        {"1 2 3 4 5", 1, 2, 3, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const ZColor col = ZColor::FromString(c.text);
        EXPECT_FLOAT_EQ(col.red, c.r);
        EXPECT_FLOAT_EQ(col.green, c.g);
        EXPECT_FLOAT_EQ(col.blue, c.b);
        EXPECT_FLOAT_EQ(col.alpha, c.a);
    }
    EXPECT_EQ(ZColor::FromString(nullptr).red, 0.0f);
}

// The raw hexadecimal reading lives with the string helpers; the maths
// relies on its rule that every byte shifts the value.
TEST(ZColor, StringUtilParseHexShiftsOnEveryByte)
{
    // The byte G shifts the 1 and itself counts as 0, so 0x1 becomes 0x10.
    EXPECT_EQ(ZStringUtil::ParseHex("1G"), 16u);
    EXPECT_EQ(ZStringUtil::ParseHex("ff"), 255u);
    EXPECT_EQ(ZStringUtil::ParseHex("DeadBeef"), 0xDEADBEEFu);
    EXPECT_EQ(ZStringUtil::ParseHex(""), 0u);
}
