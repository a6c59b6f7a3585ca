/*
 * Encodes bytes as Base64 text: the loop turns whole groups of three bytes into four characters,
 * and one or two leftover bytes form a last group filled with "=".
 */
#include "core/ZBase64.h"

#include <cstdlib>

namespace
{
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

bool ZBase64::Encode(const u8* bytes, i32 length, char*& text, i32& textLength)
{
    text = nullptr;
    textLength = 0;
    if (length < 0 || (length > 0 && !bytes))
        return false;
    // 4 * ((length + 2) / 3) must stay below the i32 range.
    if (length > 0x5FFFFFFC)
        return false;
    // The largest accepted length gives 2147483644 here, which still fits an i32; the terminator
    // is added in size_t.
    const i32 outLength = 4 * ((length + 2) / 3);
    char* out = static_cast<char*>(std::malloc(static_cast<size_t>(outLength) + 1));
    if (!out)
        return false;

    i32 o = 0;
    i32 i = 0;
    for (; i + 3 <= length; i += 3)
    {
        const u32 v = (static_cast<u32>(bytes[i]) << 16) | (static_cast<u32>(bytes[i + 1]) << 8) | bytes[i + 2];
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = kAlphabet[(v >> 6) & 63];
        out[o++] = kAlphabet[v & 63];
    }
    const i32 rest = length - i;
    if (rest > 0)
    {
        // The absent bytes count as zero: a lone 0x4D gives indices 19 and 16, so the text is
        // "TQ==".
        u32 v = static_cast<u32>(bytes[i]) << 16;
        if (rest == 2)
            v |= static_cast<u32>(bytes[i + 1]) << 8;
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out[o++] = '=';
    }
    out[o] = 0;
    text = out;
    textLength = o;
    return true;
}
