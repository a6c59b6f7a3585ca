/*
 * Generates a colour table from luma levels and hue angles, and builds a look-up picture that
 * carries arbitrary colours over to it. Generate fills the table through YIQToRGB. BuildLUT reads
 * a reference palette with ReadFile, and BuildLUTPixels finds the nearest reference entry for each
 * grid colour and stores the generated colour of the same index. Both tables must therefore share
 * one layout: index r * 16 + c, with level r from 0 to 3 and column c from 0 to 13. WriteFile
 * saves a table in the form ReadFile accepts.
 */
#include "game/display/ZNESPalette.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/ZLog.h"
#include "core/ZStreamMgr.h"
#include "render/ZBitmap.h"

namespace
{
constexpr u32 kBlack = 0xFF000000u;
constexpr u32 kMagenta = 0xFFFF00FFu;
constexpr f32 kTwoPi = 6.2831855f;
// A colour pulled into the gamut settles in a few passes; this bounds the
// loop for inputs that never settle.
constexpr i32 kMaxGamutPasses = 48;

const f32 kMatrix[3][3] = {{1.0f, 0.9563f, 0.621f}, {1.0f, -0.2721f, -0.6474f}, {1.0f, -1.107f, 1.7046f}};
const f32 kLevels[4][2] = {{-0.117f, 0.397f}, {0.0f, 0.681f}, {0.308f, 1.0f}, {0.715f, 1.0f}};

u32 ToByte(f32 channel)
{
    // NaN and range are dealt with before the cast, which is undefined for values a u32 cannot
    // hold. 0.5 gives 128, and 1.0 gives 256, held at 255.
    if (!(channel == channel))
        return 0;
    const f32 scaled = std::trunc(256.0f * channel);
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<u32>(scaled);
}

u32 ReadU16(const u8* p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8);
}
} // namespace

u32 ZNESPalette::YIQToRGB(f32 y, f32 i, f32 q)
{
    // Negative luma or a non-finite input becomes all zero, which ends in the black return below.
    if (!(y >= 0.0f) || !std::isfinite(i) || !std::isfinite(q) || !std::isfinite(y))
        y = i = q = 0.0f;
    f32 yc[3];
    f32 iq[3];
    f32 c[3];
    for (i32 k = 0; k < 3; ++k)
    {
        yc[k] = kMatrix[k][0] * y;
        const f32 ic = kMatrix[k][1] * i;
        const f32 qc = kMatrix[k][2] * q;
        // Summed left to right; the gamut passes below scale the sum of
        // the two colour parts.
        c[k] = yc[k] + ic + qc;
        iq[k] = ic + qc;
    }
    for (i32 pass = 0; pass < kMaxGamutPasses && (c[0] > 1.00001f || c[1] > 1.00001f || c[2] > 1.00001f); ++pass)
    {
        // The factor shrinks the colour part until the channel just reaches 1: luma 0.6 with a
        // colour part of 0.8 makes 1.4, so k is 0.5 and the channel 1.0. Several channels over 1
        // multiply their factors. Each pass starts again from the unscaled iq.
        f32 k = 1.0f;
        for (i32 n = 0; n < 3; ++n)
            if (c[n] > 1.0f)
                k *= (1.0f - yc[n]) / iq[n];
        for (i32 n = 0; n < 3; ++n)
            c[n] = yc[n] + k * iq[n];
    }
    // Negative channels are cut to 0, and the negated test sends NaN there too.
    for (f32& v : c)
        v = !(v > 0.0f) ? 0.0f : (v > 1.0f ? 1.0f : v);
    const f32 luma = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
    if (!(luma > 0.0f))
        return kBlack;
    // Clipping shifts the brightness, so the colour is scaled back to the luma asked for: y = 0.5
    // with a measured 0.4 gives 1.25. ToByte holds any channel this pushes over the top.
    const f32 s = y / luma;
    return kBlack | (ToByte(c[0] * s) << 16) | (ToByte(c[1] * s) << 8) | ToByte(c[2] * s);
}

void ZNESPalette::Generate(u32 table[kEntries], f32 tint, f32 iScalar, f32 qScalar)
{
    // Entries not written below stay black, among them columns 14 and 15 of each level.
    for (i32 n = 0; n < kEntries; ++n)
        table[n] = kBlack;
    table[255] = kMagenta;
    for (i32 r = 0; r < 4; ++r)
    {
        const f32 low = kLevels[r][0];
        const f32 high = kLevels[r][1];
        for (i32 c = 0; c < 14; ++c)
        {
            // Hue columns use the middle of the level pair, 0.3405 for level 1. Column 0 takes the
            // high value and column 13 the low one, both without chroma; at level 0 that low value
            // is negative and comes out black.
            f32 y = (low + high) * 0.5f;
            f32 i = 0.0f;
            f32 q = 0.0f;
            if (c == 0)
                y = high;
            else if (c == 13)
                y = low;
            else
            {
                // Columns 1 to 12 are 30 degrees apart, so column 4 sits at 90 degrees plus the
                // tint, which is in radians.
                const f32 theta = static_cast<f32>(c - 1) / 12.0f * kTwoPi + tint;
                const f32 a = std::sin(theta) * iScalar;
                const f32 b = std::cos(theta) * qScalar;
                const f32 m = std::sqrt(a * a + b * b);
                // Scalars outside their range can leave a hue without a
                // direction: it gets no chroma.
                if (m > 0.0f && std::isfinite(m))
                {
                    // Dividing by m leaves a chroma of length high - low, so the scalars bend the
                    // hue but do not change its strength: 2 and 2 give the same as 1 and 1.
                    i = (high - low) * a / m;
                    q = (high - low) * b / m;
                }
            }
            table[r * 16 + c] = YIQToRGB(y, i, q);
        }
    }
}

i32 ZNESPalette::ReadFile(const u8* data, u64 size, u32 table[kEntries])
{
    for (i32 n = 0; n < kEntries; ++n)
        table[n] = kBlack;
    if (!data || size < 24)
    {
        ZLog::LogLine("The palette file is too short for its header.");
        return -1;
    }
    // The count is read as signed, so 0x8000 and above turn negative and load nothing.
    i32 count = static_cast<i16>(ReadU16(data + 22));
    if (count < 0)
        count = 0;
    if (count > kEntries)
        count = kEntries;
    // The size was checked against 24 above, so this cannot wrap. Only whole entries count: 1000
    // bytes hold 244.
    const u64 held = (size - 24) / 4;
    if (static_cast<u64>(count) > held)
        count = static_cast<i32>(held);
    for (i32 n = 0; n < count; ++n)
    {
        const u8* e = data + 24 + 4 * n;
        // The file stores red, green, blue and a fourth byte, which becomes the top byte of the
        // entry.
        table[n] = (static_cast<u32>(e[3]) << 24) | (static_cast<u32>(e[0]) << 16) | (static_cast<u32>(e[1]) << 8) |
                   e[2];
    }
    return count;
}

void ZNESPalette::WriteFile(const u32 table[kEntries], ZArray<u8>& out)
{
    out.Clear();
    auto u32le = [&out](u32 v) {
        for (i32 k = 0; k < 4; ++k)
            out.Add(static_cast<u8>(v >> (8 * k)));
    };
    const u32 dataSize = 4 + 4 * kEntries;
    for (char ch : {'R', 'I', 'F', 'F'})
        out.Add(static_cast<u8>(ch));
    // The 12 extra bytes are the form type, the chunk tag and the chunk's own size field.
    u32le(dataSize + 12);
    for (char ch : {'P', 'A', 'L', ' ', 'd', 'a', 't', 'a'})
        out.Add(static_cast<u8>(ch));
    u32le(dataSize);
    out.Add(0x00);
    out.Add(0x03);
    // Low byte first at offset 22, where ReadFile looks for the count.
    out.Add(static_cast<u8>(kEntries & 0xFF));
    out.Add(static_cast<u8>(kEntries >> 8));
    for (i32 n = 0; n < kEntries; ++n)
    {
        out.Add(static_cast<u8>(table[n] >> 16));
        out.Add(static_cast<u8>(table[n] >> 8));
        out.Add(static_cast<u8>(table[n]));
        out.Add(static_cast<u8>(table[n] >> 24));
    }
}

void ZNESPalette::BuildLUTPixels(const u32* reference, const u32 generated[kEntries], ZArray<u32>& out)
{
    i32 points[56][3];
    i32 indices[56];
    i32 count = 0;
    if (reference)
        for (i32 c = 0; c < 14; ++c)
            for (i32 r = 0; r < 4; ++r)
            {
                const u32 e = reference[r * 16 + c];
                points[count][0] = static_cast<i32>((e >> 16) & 0xFF);
                points[count][1] = static_cast<i32>((e >> 8) & 0xFF);
                points[count][2] = static_cast<i32>(e & 0xFF);
                indices[count] = r * 16 + c;
                ++count;
            }
    out.Resize(kLUTWidth * kLUTHeight);
    for (i32 y = 0; y < kLUTHeight; ++y)
        for (i32 x = 0; x < kLUTWidth; ++x)
        {
            // x holds red in its low 32 steps and blue in the blocks of 32. At x = 37 red is step
            // 5, or 41, and blue is step 1, or 8; step 31 gives exactly 255.
            const i32 red = 255 * (x % 32) / 31;
            const i32 green = 255 * y / 31;
            const i32 blue = 255 * (x / 32) / 31;
            u32 colour = kBlack | (static_cast<u32>(red) << 16) | (static_cast<u32>(green) << 8) |
                         static_cast<u32>(blue);
            if (count > 0)
            {
                i32 best = 0;
                i32 bestDistance = 0x7FFFFFFF;
                for (i32 p = 0; p < count; ++p)
                {
                    const i32 dr = points[p][0] - red;
                    const i32 dg = points[p][1] - green;
                    const i32 db = points[p][2] - blue;
                    const i32 d = dr * dr + dg * dg + db * db;
                    // The strict comparison keeps the first of equally near points, and points are
                    // ordered by column, then by level.
                    if (d < bestDistance)
                    {
                        bestDistance = d;
                        best = p;
                    }
                }
                colour = generated[indices[best]];
            }
            out[static_cast<u32>(y * kLUTWidth + x)] = colour;
        }
}

void ZNESPalette::BuildLUT(ZBitmap& picture, const u32 generated[kEntries])
{
    u32 reference[kEntries];
    bool haveReference = false;
    char* buffer = nullptr;
    i32 size = 0;
    if (ZStreamMgr::GetInstance()->FindSource(kFileName, false) >= 0)
        ZStreamMgr::GetInstance()->ReadFile(kFileName, &buffer, &size);
    // An empty or too short file counts as no reference, since ReadFile must answer more than 0.
    if (buffer && size > 0)
        haveReference = ReadFile(reinterpret_cast<const u8*>(buffer), static_cast<u64>(size), reference) > 0;
    // ReadFile has copied the entries by now, and freeing a null buffer does nothing.
    std::free(buffer);
    if (!haveReference)
        ZLog::LogLine("No readable \"nes_palette_w_trans.pal\": the NTSC look-up leaves every colour as it is.");

    ZArray<u32> pixels;
    BuildLUTPixels(haveReference ? reference : nullptr, generated, pixels);
    picture.CreateDIB(kLUTWidth, kLUTHeight, 3, 24);
    for (i32 y = 0; y < kLUTHeight; ++y)
        for (i32 x = 0; x < kLUTWidth; ++x)
            picture.SetPixel(x, y, pixels[static_cast<u32>(y * kLUTWidth + x)]);
}
