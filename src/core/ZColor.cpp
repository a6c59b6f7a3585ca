#include "core/ZColor.h"

#include <cstdlib>

#include "core/ZStringUtil.h"

namespace
{
u8 ChannelToByte(f32 channel)
{
    const f32 v = channel * 255.0f;
    // Limits first, so huge values and NaN never reach the conversion.
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<u8>(static_cast<i32>(v));
}

// A byte that is no hexadecimal digit reads as 0.
i32 HexDigit(char c)
{
    const i32 v = ZStringUtil::HexDigitValue(c);
    return v < 0 ? 0 : v;
}
} // namespace

ZColor32 ZColor::ToBytes() const
{
    return ZColor32(ChannelToByte(red), ChannelToByte(green), ChannelToByte(blue), ChannelToByte(alpha));
}

ZColor ZColor::FromBytes(const ZColor32& c)
{
    const f32 k = 1.0f / 255.0f;
    return ZColor(c.red * k, c.green * k, c.blue * k, c.alpha * k);
}

ZColor32 ZColor::ParseHex(const char* text)
{
    u8 channels[4] = {0, 0, 0, 255};
    if (!text)
        return ZColor32();
    const char* p = text;
    if (*p == '#')
        ++p;
    for (int i = 0; i < 4 && *p; ++i)
    {
        // A pair cut short by the end of the text reads its missing digit
        // as 0; nothing is read past the terminator.
        const i32 high = HexDigit(*p++);
        const i32 low = *p ? HexDigit(*p++) : 0;
        channels[i] = static_cast<u8>(high * 16 + low);
    }
    return ZColor32(channels[0], channels[1], channels[2], channels[3]);
}

ZColor ZColor::FromString(const char* text)
{
    f32 values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const char* p = text;
    for (int i = 0; p && i < 4; ++i)
    {
        char* end = nullptr;
        const f32 v = std::strtof(p, &end);
        if (end == p)
            break;
        values[i] = v;
        p = end;
    }
    return ZColor(values[0], values[1], values[2], values[3]);
}
