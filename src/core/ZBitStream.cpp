/*
 * Packs fields of 1 to 32 bits into words and reads them back. AppendField grows the word array as
 * needed, while ReadField takes its position from the caller and leaves the stream unchanged.
 * Bytes load lowest first but fields count from a word's top bit, so big-endian input needs
 * SwapWordBytes before it is read.
 */
#include "core/ZBitStream.h"

#include "core/ZArray.h"

namespace
{
u32 Mask(i32 width)
{
    // Shifting a 32-bit value by 32 is undefined, so full width is handled apart.
    return width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u);
}
} // namespace

ZBitStream::ZBitStream(i32 count, const void* bytes)
{
    if (count < 0)
        count = 0;
    bitCount = count;
    const u32 wordCount = (static_cast<u32>(count) + 31u) / 32u;
    for (u32 i = 0; i < wordCount; ++i)
        words.Add(0u);
    if (!bytes)
        return;
    const u8* src = static_cast<const u8*>(bytes);
    const u32 byteCount = static_cast<u32>(count) / 8u;
    for (u32 i = 0; i < byteCount; ++i)
        words[i / 4] |= static_cast<u32>(src[i]) << (8u * (i % 4));
}

ZBitStream::~ZBitStream()
{
    words.Clear();
    bitCount = 0;
}

void ZBitStream::AppendField(const ZBitField& field)
{
    const i32 w = field.width;
    if (w < 1 || w > 32)
        return;
    // A value wider than its field would spill into the bits before it.
    const u32 v = field.value & Mask(w);
    const i64 end = static_cast<i64>(bitCount) + w;
    while (static_cast<i64>(words.Count()) * 32 < end)
        words.Add(0u);
    const i32 o = bitCount % 32;
    const u32 last = words.Count() - 1;
    if (o + w <= 32)
    {
        words[last] |= v << (32 - o - w);
    }
    else
    {
        // The field straddles two words: with o = 28 and w = 8, its upper 4 bits end the previous
        // word and its lower 4 start the new one.
        words[last - 1] |= v >> (w - (32 - o));
        words[last] = v << (64 - o - w);
    }
    bitCount += w;
}

void ZBitStream::WriteFields(const ZArray<ZBitField>& fields)
{
    words.Reset();
    bitCount = 0;
    for (const ZBitField& f : fields)
        AppendField(f);
}

u32 ZBitStream::WordAt(i32 index) const
{
    return index >= 0 && static_cast<u32>(index) < words.Count() ? words[static_cast<u32>(index)] : 0u;
}

void ZBitStream::ReadField(ZBitField& field, i32& position) const
{
    const i32 w = field.width;
    if (w < 1 || w > 32 || position < 0)
    {
        field.value = 0;
        return;
    }
    const i32 k = position / 32;
    const i32 o = position % 32;
    u32 raw;
    if (o + w <= 32)
    {
        raw = WordAt(k) >> (32 - w - o);
    }
    else
    {
        // Here o + w is 33 to 63, so r is 1 to 31 and both shifts stay below 32.
        const i32 r = (o + w) % 32;
        raw = (WordAt(k) << r) | (WordAt(k + 1) >> (32 - r));
    }
    field.value = raw & Mask(w);
    position += w;
}

void ZBitStream::ReadFields(ZArray<ZBitField>& fields) const
{
    i32 position = 0;
    for (ZBitField& f : fields)
        ReadField(f, position);
}

// A partly filled last word is swapped whole, which moves its used bits away from the top, so
// append only in the unswapped order.
void ZBitStream::SwapWordBytes()
{
    for (u32& word : words)
        word = ((word & 0x000000FFu) << 24) | ((word & 0x0000FF00u) << 8) | ((word & 0x00FF0000u) >> 8) |
               ((word & 0xFF000000u) >> 24);
}
