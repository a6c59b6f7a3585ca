// Small helpers on raw text buffers.
//
// Buffers returned by DupText, Concat, AssignText, ToWide and FromWide are
// allocated with new[] and released with delete[].
#pragma once

#include "core/ZString.h"
#include "core/ZTypes.h"

struct ZStringUtil
{

    // "A"-"Z" lowered; every other byte unchanged.
    static char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
    // Equal when "A"-"Z" and "a"-"z" are not told apart.
    static bool EqualsNoCase(const char* a, const char* b)
    {
        for (;; ++a, ++b)
        {
            if (FoldCase(*a) != FoldCase(*b))
                return false;
            if (*a == 0)
                return true;
        }
    }

    // Value of a hexadecimal digit ("0"-"9", "a"-"f", "A"-"F"); -1 for any
    // other byte.
    static i32 HexDigitValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Size of the console's scratch text (a command name fits in it).
    static constexpr u32 kScratchSize = 256;

    // Heap copy of the first min(n, strlen(text)) bytes (n below 0: all),
    // zero-terminated; null for a null text.
    static char* DupText(const char* text, i32 n = -1);

    // New buffer of lengthA + lengthB + 1 bytes holding both runs and a zero
    // byte; null when either text is null.
    static char* Concat(const char* a, i32 lengthA, const char* b, i32 lengthB);

    // Releases the text held in field (unless it is the shared empty text)
    // and stores a heap copy of all of the string's bytes there. Returns the
    // length.
    static i32 AssignText(char*& field, const ZString& source);

    // "true", "t", "yes", "y", "on" are true and "false", "f", "no", "n",
    // "off" false, without regard to case; any other text is true when its
    // decimal integer reading is not 0.
    static bool ParseBool(const char* text);

    // Decimal integer reading: optional white space, optional sign, digits
    // up to the first other byte; 0 when there are none. Values beyond the
    // i32 range saturate.
    static i32 ParseInt(const char* text);

    // Every byte shifts the value four bits left; hexadecimal digits add
    // their value, any other byte adds 0. Null or empty gives 0.
    static u32 ParseHex(const char* text);

    // UTF-8 to UTF-16 in a new buffer stored through out; returns its size
    // in bytes, terminator included. Malformed sequences become U+FFFD. A
    // null text gives 0 and a null buffer.
    static i32 ToWide(const char* text, char16_t** out);

    // UTF-16 to UTF-8 in a new buffer stored through out; returns its size
    // in bytes, terminator included. Unpaired surrogates become U+FFFD. A
    // null text gives 0 and a null buffer.
    static i32 FromWide(const char16_t* text, char** out);

    // Roman numeral of 1 to 3999; empty for any other value.
    static ZString ToRoman(i32 n);

    // The console's scratch text (kScratchSize bytes, zero-terminated by the
    // writer); main thread only.
    static char* GetScratch();

    // First place in the scratch text where pattern matches with A-Z folded
    // to lower case on both sides, or null. An empty pattern matches at the
    // start. Main thread only.
    static char* FindNoCaseInScratch(const char* pattern);

    // ELF (PJW) hash with bytes read as signed values.
    static u32 HashELF(const char* text);
};
