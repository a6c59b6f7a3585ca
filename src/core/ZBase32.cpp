/*
 * Converts between bits and symbols, five bits at a time. Encode cuts each symbol's index out of
 * the data with ReadBits, and Decode sets single bits in a zeroed buffer from SymbolValue. Both
 * round their lengths up, so a round trip can add zero bits: 8 bits make 2 symbols, which decode
 * to 2 bytes.
 */
#include "core/ZBase32.h"

#include <cstring>

// Ten digits, the twenty-one consonants and one sign: no vowels, so no
// symbol reads like another (0 and O, 1 and I) and no words form.
const char ZBase32::kAlphabet[33] = "0123456789BCDFGHJKLMNPQRSTVWXYZ#";

char ZBase32::ToUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

i32 ZBase32::SymbolValue(char c)
{
    const char upper = ToUpper(c);
    for (i32 i = 0; i < 32; ++i)
        if (kAlphabet[i] == upper)
            return i;
    return 0;
}

u32 ZBase32::ReadBits(const u8* data, i32 bitPosition, i32 bitCount, i32 width)
{
    if (width > 32)
        width = 32;
    u32 value = 0;
    for (i32 j = 0; j < width; ++j)
    {
        const i64 bit = static_cast<i64>(bitPosition) + j;
        u32 b = 0;
        if (data && bit >= 0 && bit < bitCount)
            b = (data[bit / 8] >> (7 - bit % 8)) & 1u;
        // Missing bits still shift in as zeros, which pads the last symbol: the single byte 0xFF
        // encodes to "#X" (31, then 28).
        value = (value << 1) | b;
    }
    return value;
}

void ZBase32::Encode(const u8* data, i32 bitCount, char*& text, i32& textBits)
{
    if (bitCount < 0)
        bitCount = 0;
    const i32 symbols = static_cast<i32>((static_cast<i64>(bitCount) + 4) / 5);
    text = new char[symbols + 1];
    for (i32 i = 0; i < symbols; ++i)
        text[i] = kAlphabet[ReadBits(data, i * 5, bitCount, 5)];
    text[symbols] = 0;
    textBits = symbols * 8;
}

void ZBase32::Decode(const char* text, i32 textBits, u8*& data, i32& dataBits)
{
    const i32 wanted = textBits > 0 ? textBits / 8 : 0;
    // The scan stops at the wanted length, so a text that long needs no terminator.
    const i32 n = text ? static_cast<i32>(strnlen(text, static_cast<size_t>(wanted))) : 0;
    const i32 bytes = static_cast<i32>((5 * static_cast<i64>(n) + 7) / 8);
    data = new u8[bytes]();
    for (i32 i = 0; i < n; ++i)
    {
        const u32 value = static_cast<u32>(SymbolValue(text[i]));
        for (i32 j = 0; j < 5; ++j)
        {
            const i32 bit = i * 5 + j;
            // Symbol 1 starts at bit 5, mask 0x04 of byte 0; its fourth bit is bit 8, the top of
            // byte 1.
            if (value & (1u << (4 - j)))
                data[bit / 8] |= static_cast<u8>(0x80u >> (bit % 8));
        }
    }
    dataBits = bytes * 8;
}
