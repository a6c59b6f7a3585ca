// Base64 (RFC 4648, standard alphabet, "=" fill), used for the credentials
// of HTTP Basic authorization.
#pragma once

#include "core/ZTypes.h"

class ZBase64
{
public:
    // Encodes length bytes into a new text of 4 * ((length + 2) / 3)
    // characters plus a zero byte; the caller frees it with std::free.
    // textLength receives the character count. A null or empty input gives
    // an empty text. Answers false (text null, length 0) only when the
    // length is negative or too large to encode, or memory runs out.
    static bool Encode(const u8* bytes, i32 length, char*& text, i32& textLength);
};
