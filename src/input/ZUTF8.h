// Decoding of one character of a text for drawing.
#pragma once

#include "core/ZTypes.h"

struct ZUTF8
{
    // The character at text and its length in bytes. With UTF-8 texts off
    // (see ZInputHost) every byte is one character. A null text, or a byte
    // that starts no sequence, gives 0 with length 0. Characters beyond 16
    // bits come out truncated; continuation bytes are not checked, but a
    // sequence never reads past a NUL.
    static u16 DecodeChar(const char* text, i32* length);
};
