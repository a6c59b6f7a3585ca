/*
 * Reads one character by the bit pattern of its first byte and packs the payload bits of its one
 * to four bytes into 16 bits.
 */
#include "input/ZUTF8.h"

#include "input/ZInputHost.h"

u16 ZUTF8::DecodeChar(const char* text, i32* length)
{
    u16 code = 0;
    i32 n = 0;
    if (text)
    {
        const u8* p = reinterpret_cast<const u8*>(text);
        const u32 b0 = p[0];
        // A NUL takes this branch and counts as character 0 of length 1, so a caller has to look
        // for the text's end itself.
        if (!ZInputHost::Get()->UsesUTF8Strings() || b0 < 0x80)
        {
            code = static_cast<u16>(b0);
            n = 1;
        }
        else if ((b0 & 0xE0) == 0xC0 && p[1])
        {
            code = static_cast<u16>(((b0 & 0x1F) << 6) | (p[1] & 0x3F));
            n = 2;
        }
        else if ((b0 & 0xF0) == 0xE0 && p[1] && p[2])
        {
            // The cast drops the marker bits of b0: E2 82 AC makes 0xE20AC, cut to 0x20AC.
            code = static_cast<u16>((b0 << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            n = 3;
        }
        else if ((b0 & 0xF8) == 0xF0 && p[1] && p[2] && p[3])
        {
            code = static_cast<u16>((static_cast<u32>(p[1]) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F));
            n = 4;
        }
    }
    if (length)
        *length = n;
    return code;
}
