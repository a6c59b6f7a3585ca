// Base-32 codec between a string of bits and a short text that a person can
// read out and type back: each symbol carries 5 bits.
//
// Bit k of a byte string is bit (7 - k mod 8) of byte k / 8 (most
// significant first). Lengths are counted in bits on both sides; a text's
// length is 8 times its number of characters.
#pragma once

#include "core/ZTypes.h"

struct ZBase32
{
    // The 32 symbols: digits, upper-case consonants and "#"; a symbol's
    // value is its position.
    static const char kAlphabet[33];

    // Encodes bitCount bits of data into (bitCount + 4) / 5 symbols; the
    // last symbol is filled with zero bits. text receives a new
    // zero-terminated buffer (delete[] by the caller), textBits 8 times the
    // number of symbols.
    static void Encode(const u8* data, i32 bitCount, char*& text, i32& textBits);

    // Decodes textBits / 8 characters (fewer when the text ends earlier)
    // into (5n + 7) / 8 zero-filled bytes for n characters. data receives a
    // new buffer (delete[] by the caller), dataBits 8 times its size.
    static void Decode(const char* text, i32 textBits, u8*& data, i32& dataBits);

    // The character's position in the alphabet, after ToUpper; 0 for a
    // character that is not in it.
    static i32 SymbolValue(char c);

    // "a" to "z" become "A" to "Z"; every other byte is unchanged.
    static char ToUpper(char c);

    // The width (0 to 32) bits at bitPosition, most significant first; bits
    // at or beyond bitCount read as 0 and their bytes are not touched.
    static u32 ReadBits(const u8* data, i32 bitPosition, i32 bitCount, i32 width);
};
