/*
 * Works on raw C texts: copying and joining them, reading numbers and truth words, converting
 * between UTF-8 and UTF-16, and searching one shared scratch buffer. Functions that hand out new
 * text allocate it with new[], and the caller frees it with delete[]. The two converters each
 * decode their input twice with the same decoder, first to measure and then to write, so the
 * buffer fits exactly. Malformed input becomes U+FFFD instead of stopping a conversion.
 */
#include "core/ZStringUtil.h"

#include <cstring>

#include "core/ZString.h"

// One buffer shared by all callers without a lock, so its contents last only until the next
// writer.
static char s_scratch[ZStringUtil::kScratchSize];


char* ZStringUtil::DupText(const char* text, i32 n)
{
    if (!text)
        return nullptr;
    // A negative n copies the whole text. Otherwise at most n bytes are examined, so the text
    // needs no terminator within them.
    const size_t length = n < 0 ? strlen(text) : strnlen(text, static_cast<size_t>(n));
    char* copy = new char[length + 1];
    memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

char* ZStringUtil::Concat(const char* a, i32 lengthA, const char* b, i32 lengthB)
{
    if (!a || !b)
        return nullptr;
    if (lengthA < 0)
        lengthA = 0;
    if (lengthB < 0)
        lengthB = 0;
    // Copies by length, so zero bytes inside either part survive; ZString depends on this for its
    // inline codes. Negative lengths count as 0, and two empty parts still give a one-byte buffer.
    char* joined = new char[static_cast<size_t>(lengthA) + static_cast<size_t>(lengthB) + 1];
    memcpy(joined, a, static_cast<size_t>(lengthA));
    memcpy(joined + lengthA, b, static_cast<size_t>(lengthB));
    joined[lengthA + lengthB] = 0;
    return joined;
}

i32 ZStringUtil::AssignText(char*& field, const ZString& source)
{
    const i32 length = source.Length() > 0 ? source.Length() : 0;
    // An empty source also gets its own one-byte buffer, so the field afterwards always holds
    // memory that its owner must free with delete[].
    char* copy = new char[length + 1];
    memcpy(copy, source.GetText(), static_cast<size_t>(length));
    copy[length] = 0;
    // The old value must be null, the shared empty text or a buffer from new[]; the first two are
    // not freed.
    if (field && field != ZString::GetEmptyText())
        delete[] field;
    field = copy;
    return length;
}

i32 ZStringUtil::ParseInt(const char* text)
{
    if (!text)
        return 0;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    i64 value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        // Once the value is above 0x80000000 further digits are skipped but still consumed. It is
        // then already out of range, so the result is clamped below and the 64-bit value cannot
        // overflow however long the number is.
        if (value <= 0x80000000LL)
            value = value * 10 + (*p - '0');
    }
    if (negative)
        value = -value;
    if (value > 0x7FFFFFFFLL)
        return 0x7FFFFFFF;
    if (value < -0x80000000LL)
        return static_cast<i32>(-0x7FFFFFFF - 1);
    return static_cast<i32>(value);
}

bool ZStringUtil::ParseBool(const char* text)
{
    if (!text)
        return false;
    static const char* const trueWords[] = {"true", "t", "yes", "y", "on"};
    static const char* const falseWords[] = {"false", "f", "no", "n", "off"};
    for (const char* word : trueWords)
        if (EqualsNoCase(text, word))
            return true;
    for (const char* word : falseWords)
        if (EqualsNoCase(text, word))
            return false;
    // Other text is true only when it begins with a nonzero number: "2" is true, while "0", "" and
    // "maybe" are false.
    return ParseInt(text) != 0;
}

u32 ZStringUtil::ParseHex(const char* text)
{
    u32 value = 0;
    if (!text)
        return 0;
    for (const char* p = text; *p; ++p)
    {
        const i32 digit = HexDigitValue(*p);
        // A character that is not a hex digit counts as 0 but still shifts the value, so "0x1f"
        // gives 0x1F. Beyond eight digits the highest ones drop out and the last eight remain.
        value = value * 16 + (digit < 0 ? 0u : static_cast<u32>(digit));
    }
    return value;
}

// --- UTF-8 and UTF-16 -------------------------------------------------------

static constexpr u32 kReplacementChar = 0xFFFD;

// Decodes the code point at text[pos] and moves pos behind it. A malformed
// sequence yields U+FFFD and moves pos past its longest valid beginning, so
// the terminator is never stepped over.
static u32 DecodeUtf8(const u8* text, size_t& pos)
{
    const u8 lead = text[pos];
    if (lead < 0x80)
    {
        ++pos;
        return lead;
    }
    i32 trail = 0;
    // The range allowed for the first trailing byte. Some lead bytes narrow it below to shut out
    // forms that UTF-8 forbids.
    u8 low = 0x80;
    u8 high = 0xBF;
    u32 cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        trail = 1;
        cp = lead & 0x1F;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        trail = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        else if (lead == 0xED)
            high = 0x9F; // surrogates
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        trail = 3;
        cp = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90; // overlong
        else if (lead == 0xF4)
            high = 0x8F; // beyond U+10FFFF
    }
    else
    {
        // A stray trailing byte, C0, C1 or anything from F5 up cannot begin a character, so just
        // this one byte is replaced.
        ++pos;
        return kReplacementChar;
    }
    for (i32 k = 1; k <= trail; ++k)
    {
        const u8 c = text[pos + k];
        if (c < low || c > high)
        {
            // Skips the bytes accepted so far but not the bad one, which is decoded next as a
            // possible lead byte. A zero byte is below low, so it ends up here and still ends the
            // caller's loop.
            pos += k;
            return kReplacementChar;
        }
        // Each trailing byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (c & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    pos += trail + 1;
    return cp;
}

i32 ZStringUtil::ToWide(const char* text, char16_t** out)
{
    if (out)
        *out = nullptr;
    if (!text || !out)
        return 0;
    const u8* bytes = reinterpret_cast<const u8*>(text);
    size_t units = 0;
    // Code points from 0x10000 up need two UTF-16 units, all others one.
    for (size_t pos = 0; bytes[pos];)
        units += DecodeUtf8(bytes, pos) >= 0x10000 ? 2 : 1;
    char16_t* wide = new char16_t[units + 1];
    size_t w = 0;
    for (size_t pos = 0; bytes[pos];)
    {
        const u32 cp = DecodeUtf8(bytes, pos);
        if (cp >= 0x10000)
        {
            // Splits the 20 bits above 0x10000 into two halves: U+1F600 leaves 0xF600, which gives
            // D83D and DE00.
            wide[w++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            wide[w++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        else
        {
            wide[w++] = static_cast<char16_t>(cp);
        }
    }
    wide[w] = 0;
    *out = wide;
    // A size in bytes with the terminator included: "A" gives 4, an empty text 2. Only null
    // arguments give 0.
    return static_cast<i32>((units + 1) * sizeof(char16_t));
}

static u32 DecodeUtf16(const char16_t* text, size_t& pos)
{
    const u32 unit = text[pos++];
    if (unit < 0xD800 || unit > 0xDFFF)
        return unit;
    if (unit <= 0xDBFF)
    {
        // The next unit may be the terminator. It is consumed only when it completes the pair, so
        // the caller's loop still sees the end; a lone surrogate becomes U+FFFD.
        const u32 next = text[pos];
        if (next >= 0xDC00 && next <= 0xDFFF)
        {
            ++pos;
            return 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
        }
    }
    return kReplacementChar;
}

static size_t Utf8Size(u32 cp)
{
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

i32 ZStringUtil::FromWide(const char16_t* text, char** out)
{
    if (out)
        *out = nullptr;
    if (!text || !out)
        return 0;
    size_t size = 0;
    // This size must match the bytes written by the switch below, which chooses its case with the
    // same Utf8Size.
    for (size_t pos = 0; text[pos];)
        size += Utf8Size(DecodeUtf16(text, pos));
    char* narrow = new char[size + 1];
    u8* w = reinterpret_cast<u8*>(narrow);
    for (size_t pos = 0; text[pos];)
    {
        const u32 cp = DecodeUtf16(text, pos);
        switch (Utf8Size(cp))
        {
        case 1:
            *w++ = static_cast<u8>(cp);
            break;
        case 2:
            *w++ = static_cast<u8>(0xC0 | (cp >> 6));
            *w++ = static_cast<u8>(0x80 | (cp & 0x3F));
            break;
        case 3:
            *w++ = static_cast<u8>(0xE0 | (cp >> 12));
            *w++ = static_cast<u8>(0x80 | ((cp >> 6) & 0x3F));
            *w++ = static_cast<u8>(0x80 | (cp & 0x3F));
            break;
        default:
            *w++ = static_cast<u8>(0xF0 | (cp >> 18));
            *w++ = static_cast<u8>(0x80 | ((cp >> 12) & 0x3F));
            *w++ = static_cast<u8>(0x80 | ((cp >> 6) & 0x3F));
            *w++ = static_cast<u8>(0x80 | (cp & 0x3F));
            break;
        }
    }
    *w = 0;
    *out = narrow;
    // Counts the terminator, so an empty text gives 1 and only null arguments give 0.
    return static_cast<i32>(size + 1);
}

// --- Roman numerals, scratch search, ELF hash --------------------------------

ZString ZStringUtil::ToRoman(i32 n)
{
    // The range keeps the index into thousands within its four entries.
    if (n < 1 || n > 3999)
        return ZString();
    static const char* const thousands[] = {"", "M", "MM", "MMM"};
    static const char* const hundreds[] = {"", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"};
    static const char* const tens[] = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"};
    static const char* const ones[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
    // The longest numeral (MMMDCCCLXXXVIII) has 15 letters.
    char buffer[16] = {};
    // One table entry for each decimal digit, with "" for zero: 1994 becomes M, CM, XC, IV.
    const char* const parts[] = {thousands[n / 1000], hundreds[(n / 100) % 10], tens[(n / 10) % 10], ones[n % 10]};
    for (const char* part : parts)
        strcat(buffer, part);
    return ZString(buffer);
}

char* ZStringUtil::GetScratch()
{
    return s_scratch;
}

char* ZStringUtil::FindNoCaseInScratch(const char* pattern)
{
    if (!pattern)
        return nullptr;
    // Bounded, in case a writer left the buffer unterminated.
    const size_t scratchLength = strnlen(s_scratch, kScratchSize);
    const size_t patternLength = strlen(pattern);
    if (patternLength > scratchLength)
        return nullptr;
    // An empty pattern matches at once and returns the start of the buffer. The result points into
    // the scratch buffer and is good only until that is written again.
    for (size_t start = 0; start + patternLength <= scratchLength; ++start)
    {
        size_t k = 0;
        while (k < patternLength &&
               FoldCase(s_scratch[start + k]) == FoldCase(pattern[k]))
            ++k;
        if (k == patternLength)
            return s_scratch + start;
    }
    return nullptr;
}

u32 ZStringUtil::HashELF(const char* text)
{
    u32 h = 0;
    if (!text)
        return 0;
    for (const char* p = text; *p; ++p)
    {
        // The byte is sign-extended, so values of 0x80 and above add a negative number: a single
        // byte 0x80 hashes to 0x0FFFFF70, not 0x80. Changing the cast would change the hashes of
        // non-ASCII text.
        h = (h << 4) + static_cast<u32>(static_cast<i32>(static_cast<i8>(*p)));
        const u32 g = h & 0xF0000000u;
        // The top four bits are folded into bits 4 to 7 and then cleared, so the hash stays below
        // 2^28 and the next shift loses nothing.
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return h;
}
