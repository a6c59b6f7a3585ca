/*
 * Carries out the string's work on raw heap buffers. An operation that changes the text in place
 * builds the new buffer first, then calls Release on the old one and stores the new pointer,
 * length and character count. Results returned by value are mostly finished buffers handed to the
 * adopting constructor, either directly or through Piece. The text conversions go through
 * ReadConverted, which trims and lowers only when needed before a parser sees the text. Counting
 * and offset lookup both step through the bytes with CharSizeAt, so they agree on where a
 * character begins.
 */
#include "core/ZString.h"

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "core/ZHashedString.h"
#include "core/ZStringUtil.h"

// Not const because the text field is a plain char pointer. Release recognises it by address, and
// a write through it would show up in every empty string.
static char s_emptyText[1] = {0};

static bool IsWhite(u8 c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

static bool IsDigit(u8 c)
{
    return c >= '0' && c <= '9';
}

// Folds ASCII letters only, so the bytes of multi-byte UTF-8 characters pass through unchanged.
static u8 FoldLower(u8 c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<u8>(c + 32) : c;
}

// Size in bytes of the character that starts at p, never beyond remaining.
static i32 CharSizeAt(const char* p, i32 remaining)
{
    const u8 lead = static_cast<u8>(p[0]);
    // Tested before the UTF-8 rules because the data bytes of a code can have any value and would
    // otherwise be counted as characters. A code cut short by the end of the text takes whatever
    // is left.
    if (lead == ZString::kInlineCodeByte)
        return remaining < ZString::kInlineCodeSize ? remaining : ZString::kInlineCodeSize;
    if (lead < 0x80)
        return 1;
    // Takes in the continuation bytes (binary 10xxxxxx) that follow, without checking the number
    // the lead byte announces: E2 82 AC gives 3. The result is at least 1, so loops that add it to
    // a position below the length always advance.
    i32 size = 1;
    while (size < remaining && (static_cast<u8>(p[size]) & 0xC0) == 0x80)
        ++size;
    return size;
}

// Decimal floating-point reading in the "C" locale: optional white space,
// optional sign, digits with an optional point and fraction, an optional
// exponent. Sets *end behind what was read (at text when nothing was).
static f32 ReadFloat(const char* text, const char** end)
{
    const char* p = text;
    while (IsWhite(static_cast<u8>(*p)))
        ++p;
    const char* start = p;
    const char* q = p;
    if (*q == '+' || *q == '-')
        ++q;
    i32 digits = 0;
    while (IsDigit(static_cast<u8>(*q)))
        ++q, ++digits;
    if (*q == '.')
    {
        ++q;
        while (IsDigit(static_cast<u8>(*q)))
            ++q, ++digits;
    }
    // A lone sign or point is not a number. End goes back to text itself, before any white space,
    // which is how ReadColor notices that nothing was read.
    if (digits == 0)
    {
        *end = text;
        return 0.0f;
    }
    if (*q == 'e' || *q == 'E')
    {
        // The exponent is taken only when a digit follows it, so "1.5e" reads as 1.5 and end is
        // left at the "e".
        const char* r = q + 1;
        if (*r == '+' || *r == '-')
            ++r;
        if (IsDigit(static_cast<u8>(*r)))
        {
            while (IsDigit(static_cast<u8>(*r)))
                ++r;
            q = r;
        }
    }
    *end = q;

    // Only the checked run goes to the C library, so it cannot read
    // "inf", "nan" or hexadecimal forms.
    const size_t n = static_cast<size_t>(q - start);
    // Runs of up to 63 characters are copied to the stack; a longer one gets a heap buffer, which
    // is freed below.
    char local[64];
    char* buffer = n < sizeof(local) ? local : new char[n + 1];
    memcpy(buffer, start, n);
    buffer[n] = 0;
    // Created on the first call and kept for the life of the process. The explicit "C" locale
    // makes the point the decimal separator whatever setlocale has chosen. If it cannot be created
    // the value is 0, though end has still moved.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    f32 value = 0.0f;
    if (cLocale)
        value = strtof_l(buffer, nullptr, cLocale);
    if (buffer != local)
        delete[] buffer;
    return value;
}

static ZColor ReadColor(const char* text)
{
    f32 values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const char* p = text;
    // Stops at the first thing that is not a number and leaves the remaining values at 0. Only
    // white space may stand between numbers: "1 0.5" gives 1, 0.5, 0, 0, while "1,0.5" gives 1, 0,
    // 0, 0 because the comma ends the reading.
    for (i32 i = 0; i < 4; ++i)
    {
        const char* end = p;
        const f32 v = ReadFloat(p, &end);
        if (end == p)
            break;
        values[i] = v;
        p = end;
    }
    return ZColor(values[0], values[1], values[2], values[3]);
}

// Copies n bytes (zero bytes included) into a new exact-size buffer.
static char* CopyBytes(const char* bytes, i32 n)
{
    // Even n = 0 allocates one byte for the terminator. Callers must pass n of 0 or more and free
    // the result with delete[], directly or by handing it to a string.
    char* buffer = new char[n + 1];
    if (n > 0)
        memcpy(buffer, bytes, static_cast<size_t>(n));
    buffer[n] = 0;
    return buffer;
}

// ---------------------------------------------------------------------------

const char* ZString::GetEmptyText()
{
    return s_emptyText;
}

ZString::ZString() : text(s_emptyText), length(0), count(0), encoding(kEncodingUnknown) {}

// Null and "" both leave the shared empty text from the delegated constructor in place, without an
// allocation.
ZString::ZString(const char* source) : ZString()
{
    if (!source || !*source)
        return;
    length = static_cast<i32>(strlen(source));
    text = CopyBytes(source, length);
    Recount();
}

ZString::ZString(const char* source, i32 maxBytes) : ZString()
{
    if (!source)
        return;
    // strnlen looks at no more than maxBytes bytes, so the source needs no terminator within that
    // range. Split relies on this to cut pieces out of the middle of a text.
    const size_t n = maxBytes < 0 ? strlen(source) : strnlen(source, static_cast<size_t>(maxBytes));
    if (n == 0)
        return;
    length = static_cast<i32>(n);
    text = CopyBytes(source, length);
    Recount();
}

ZString::ZString(const ZHashedString& id) : ZString(id.GetString()) {}

ZString::ZString(const ZString& other) : ZString()
{
    if (other.length > 0)
    {
        text = CopyBytes(other.text, other.length);
        length = other.length;
        // Counted afresh rather than copied, because other may be an uncounted piece whose count
        // is still -1.
        Recount();
    }
    encoding = other.encoding;
}

// A count of -1 marks the text as not counted yet; callers that want the number call Recount
// afterwards. With a length of 0 or less the buffer is freed here and the shared empty text takes
// its place, so callers may pass a one-byte buffer or null for an empty result.
ZString::ZString(char* owned, i32 len, AdoptTag) : text(owned), length(len), count(-1), encoding(kEncodingUnknown)
{
    if (len <= 0)
    {
        delete[] owned;
        text = s_emptyText;
        length = 0;
        count = 0;
    }
}

ZString::~ZString()
{
    Release();
    text = nullptr;
    length = -1;
    count = -1;
}

// Leaves the text pointer dangling, so each caller must store a new one straight afterwards. The
// buffer must have come from new char[].
void ZString::Release()
{
    if (text && text != s_emptyText)
        delete[] text;
}

// Unless it is empty, the result keeps a count of -1 until it is copied, assigned or counted in
// some other way; CharToByteOffset copes with that by counting for itself.
ZString ZString::Piece(const char* bytes, i32 n)
{
    return ZString(n > 0 ? CopyBytes(bytes, n) : nullptr, n, AdoptTag());
}

ZString& ZString::operator=(const ZString& other)
{
    if (this == &other)
        return *this;
    // Allocated before the old text is released, so a failed allocation leaves this string as it
    // was.
    char* fresh = other.length > 0 ? CopyBytes(other.text, other.length) : s_emptyText;
    Release();
    text = fresh;
    length = other.length > 0 ? other.length : 0;
    encoding = other.encoding;
    Recount();
    return *this;
}

ZString& ZString::operator=(const char* source)
{
    // Copy before releasing: source may point into this string's own text.
    const i32 n = source ? static_cast<i32>(strlen(source)) : 0;
    char* fresh = n > 0 ? CopyBytes(source, n) : s_emptyText;
    Release();
    text = fresh;
    length = n;
    // The new bytes have not been examined, so an earlier finding about the encoding no longer
    // applies.
    encoding = kEncodingUnknown;
    Recount();
    return *this;
}

ZString& ZString::operator+=(const ZString& other)
{
    if (other.length > 0)
    {
        // Joined before the release so that a string can be appended to itself: with "ab" both
        // inputs are the same buffer, and the length then goes from 2 to 4.
        char* joined = ZStringUtil::Concat(text, length, other.text, other.length);
        Release();
        text = joined;
        length += other.length;
    }
    Recount();
    return *this;
}

ZString& ZString::operator+=(const char* source)
{
    const i32 n = source ? static_cast<i32>(strlen(source)) : 0;
    if (n > 0)
    {
        // Source may point into this string's own text, so it has to be read before that buffer is
        // released.
        char* joined = ZStringUtil::Concat(text, length, source, n);
        Release();
        text = joined;
        length += n;
    }
    Recount();
    return *this;
}

ZString ZString::operator+(const ZString& other) const
{
    // Joined by length, so inline codes on either side stay whole.
    ZString result(ZStringUtil::Concat(text, length, other.text, other.length), length + other.length, AdoptTag());
    result.Recount();
    return result;
}

ZString ZString::operator+(const char* source) const
{
    const i32 n = source ? static_cast<i32>(strlen(source)) : 0;
    // A null source is replaced by the empty text because Concat returns null when either pointer
    // is null. When both sides are empty, the one-byte buffer is freed by the adopting
    // constructor.
    ZString result(ZStringUtil::Concat(text, length, source ? source : s_emptyText, n), length + n, AdoptTag());
    result.Recount();
    return result;
}

// --- comparison -------------------------------------------------------------

bool ZString::Equals(const ZString& other) const
{
    return strcmp(text, other.text) == 0;
}

bool ZString::EqualsText(const char* other) const
{
    if (!other)
        return text[0] == 0;
    return strcmp(text, other) == 0;
}

bool ZString::EqualsNoCase(const char* other) const
{
    if (!other)
        return text[0] == 0;
    const u8* a = reinterpret_cast<const u8*>(text);
    const u8* b = reinterpret_cast<const u8*>(other);
    for (;; ++a, ++b)
    {
        const u8 ca = FoldLower(*a);
        if (ca != FoldLower(*b))
            return false;
        // Reached only when both bytes are equal, so a zero here means both texts end together; a
        // shorter text has already failed the comparison above.
        if (ca == 0)
            return true;
    }
}

// --- pieces -----------------------------------------------------------------

namespace
{
// Left/Right byte count: below 0 counts from the length; clamped to 0..length.
i32 PieceLength(i32 n, i32 length)
{
    // With a length of 10, -3 becomes 7, -12 becomes -2 and then 0, and 15 becomes 10. Left(-3)
    // therefore drops the last three bytes and Right(-3) the first three.
    if (n < 0)
        n += length;
    return n < 0 ? 0 : (n > length ? length : n);
}
} // namespace

ZString ZString::Left(i32 n) const
{
    return Piece(text, PieceLength(n, length));
}

ZString ZString::Right(i32 n) const
{
    n = PieceLength(n, length);
    return Piece(text + length - n, n);
}

// Start is clamped first, so remaining cannot be negative. On 10 bytes, Mid(8, 5) gives the last
// 2. A negative start moves to 0 without shortening byteCount, and a negative byteCount gives an
// empty string, not the rest. Cuts fall on bytes, so the caller must choose offsets at character
// boundaries, for example from CharToByteOffset.
ZString ZString::Mid(i32 start, i32 byteCount) const
{
    if (start < 0)
        start = 0;
    if (start > length)
        start = length;
    const i32 remaining = length - start;
    if (byteCount < 0)
        byteCount = 0;
    if (byteCount > remaining)
        byteCount = remaining;
    return Piece(text + start, byteCount);
}

ZString ZString::Trim() const
{
    i32 start = 0;
    while (start < length && IsWhite(static_cast<u8>(text[start])))
        ++start;
    i32 end = length;
    // Stopping at start keeps the length from going negative when the text is all white space; the
    // result is then empty.
    while (end > start && IsWhite(static_cast<u8>(text[end - 1])))
        --end;
    return Piece(text + start, end - start);
}

bool ZString::HasOuterWhitespace() const
{
    if (length <= 0)
        return false;
    return IsWhite(static_cast<u8>(text[0])) || IsWhite(static_cast<u8>(text[length - 1]));
}

i32 ZString::Find(const ZString& pattern, i32 start) const
{
    // An empty pattern is refused here because strstr would report a match at start. A start equal
    // to the length is allowed and finds nothing.
    if (pattern.text[0] == 0 || start < 0 || start > length)
        return -1;
    const char* hit = strstr(text + start, pattern.text);
    return hit ? static_cast<i32>(hit - text) : -1;
}

i32 ZString::Split(const ZString& source, const ZString& separator, ZArray<ZString>& out)
{
    // The source or separator may be an element of out, which is about to be
    // overwritten; work on copies then.
    const uintptr_t begin = reinterpret_cast<uintptr_t>(out.Data());
    const uintptr_t end = begin + out.Capacity() * sizeof(ZString);
    const uintptr_t srcAt = reinterpret_cast<uintptr_t>(&source);
    const uintptr_t sepAt = reinterpret_cast<uintptr_t>(&separator);
    const bool aliased = (srcAt >= begin && srcAt < end) || (sepAt >= begin && sepAt < end);
    if (aliased)
    {
        const ZString sourceCopy(source);
        const ZString separatorCopy(separator);
        // Recurses once only: the copies live on the stack, outside the array's storage.
        return Split(sourceCopy, separatorCopy, out);
    }

    out.Resize(0);
    // These pointers go straight into the two texts, which must stay unchanged while out is being
    // filled; the check above ensures that for elements of out.
    const char* pieceStart = source.text;
    const char* sep = separator.text;
    const size_t sepLength = strlen(sep);
    if (sepLength == 0)
    {
        // Nothing to split at: the whole text is the one piece.
        out.Add(ZString(pieceStart));
        return static_cast<i32>(out.Count());
    }
    const char* p = pieceStart;
    while (*p)
    {
        // Comparing the first byte avoids most calls to strncmp. After a match the scan continues
        // behind the separator, so "aaa" split at "aa" gives "" and "a".
        if (*p == sep[0] && strncmp(p, sep, sepLength) == 0)
        {
            out.Add(ZString(pieceStart, static_cast<i32>(p - pieceStart)));
            p += sepLength;
            pieceStart = p;
        }
        else
        {
            ++p;
        }
    }
    // The rest after the last separator is added even when empty: "a," gives "a" and "", and an
    // empty source gives one empty piece.
    out.Add(ZString(pieceStart, static_cast<i32>(p - pieceStart)));
    return static_cast<i32>(out.Count());
}

ZString ZString::Replace(const ZString& source, const ZString& pattern, const ZString& replacement)
{
    ZArray<ZString> pieces;
    const i32 n = Split(source, pattern, pieces);
    const i32 replacementLength = static_cast<i32>(strlen(replacement.text));
    // There is one replacement between each two pieces: "a-b-c" with a two-byte replacement has 3
    // pieces, so 2 * 2 + 3 = 7 bytes. A pattern that is empty or absent gives one piece, and the
    // result is then the source text. Inserted text is not searched again, so a replacement may
    // contain the pattern.
    i32 total = replacementLength * (n - 1);
    for (i32 i = 0; i < n; ++i)
        total += pieces[static_cast<u32>(i)].length;

    char* buffer = new char[total + 1];
    char* w = buffer;
    for (i32 i = 0; i < n; ++i)
    {
        if (i > 0)
        {
            memcpy(w, replacement.text, static_cast<size_t>(replacementLength));
            w += replacementLength;
        }
        const ZString& piece = pieces[static_cast<u32>(i)];
        memcpy(w, piece.text, static_cast<size_t>(piece.length));
        w += piece.length;
    }
    *w = 0;
    ZString result(buffer, total, AdoptTag());
    result.Recount();
    return result;
}

ZString ZString::UnescapeNewlines(const ZString& source)
{
    // Two characters, a backslash and an "n". Both strings are built on the first call and reused.
    static const ZString pattern("\\n");
    static const ZString lineFeed("\n");
    return Replace(source, pattern, lineFeed);
}

ZString ZString::ParseMarkup(const ZString& source)
{
    // Returning the source here also keeps inline codes it already holds, since the copy goes by
    // length while Split stops at a zero byte.
    if (!strstr(source.text, "<img>"))
        return source;

    ZArray<ZString> pieces;
    const i32 n = Split(source, ZString("<img>"), pieces);
    const ZString colon(":");
    ZArray<ZString> fields;
    ZString result;
    for (i32 i = 0; i < n; ++i)
    {
        const ZString& piece = pieces[static_cast<u32>(i)];
        // The same mark opens and closes a tag, so the pieces alternate: "A<img>ui:coin<img>B"
        // gives "A", "ui:coin" and "B", with the tag contents at odd indexes.
        if ((i & 1) == 0)
        {
            result += piece;
            continue;
        }
        const i32 fieldCount = Split(piece, colon, fields);
        // Split returns at least one piece, so the first field exists even for an empty tag.
        const ZHashedString group(fields[0].GetText(), false);
        // A tag without a name field gets the null identifier as its name.
        const ZHashedString name = fieldCount > 1 ? ZHashedString(fields[1].GetText(), false) : ZHashedString();
        const bool flag = fieldCount > 2 && fields[2].EqualsNoCase("no");

        // Layout: the marker at 0, the group value at 1 to 4, the name value at 5 to 8, the flag
        // at 9 and zeros at 10 to 12. Values go lowest byte first on every platform: 0x11223344 is
        // stored as 44 33 22 11. Whoever reads the codes must use the same layout.
        char code[kInlineCodeSize] = {};
        code[0] = static_cast<char>(kInlineCodeByte);
        const u32 groupValue = group.GetValue();
        const u32 nameValue = name.GetValue();
        for (i32 b = 0; b < 4; ++b)
        {
            code[1 + b] = static_cast<char>((groupValue >> (8 * b)) & 0xFF);
            code[5 + b] = static_cast<char>((nameValue >> (8 * b)) & 0xFF);
        }
        code[9] = flag ? 1 : 0;
        // Appended by length; as a C text the code would be cut at its first zero byte.
        result += Piece(code, kInlineCodeSize);
    }
    return result;
}

static bool IsIdentifierChar(u8 c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '_';
}

ZString ZString::KeepIdentifierChars(const ZString& source)
{
    // The first pass counts and the second copies with the same test, so the buffer is filled
    // exactly: "HP +5_x" keeps 5 characters, "HP5_x". Bytes of 0x80 and above fail the test, so
    // non-ASCII characters vanish whole. When nothing is kept, no buffer is allocated.
    i32 kept = 0;
    for (const char* p = source.text; *p; ++p)
        kept += IsIdentifierChar(static_cast<u8>(*p)) ? 1 : 0;
    char* buffer = kept > 0 ? new char[kept + 1] : nullptr;
    i32 w = 0;
    for (const char* p = source.text; *p && kept > 0; ++p)
        if (IsIdentifierChar(static_cast<u8>(*p)))
            buffer[w++] = *p;
    if (buffer)
        buffer[w] = 0;
    ZString result(buffer, kept, AdoptTag());
    result.Recount();
    return result;
}

ZString ZString::ToLower(const ZString& source)
{
    const i32 n = static_cast<i32>(strlen(source.text));
    char* buffer = CopyBytes(source.text, n);
    for (i32 i = 0; i < n; ++i)
        buffer[i] = static_cast<char>(FoldLower(static_cast<u8>(buffer[i])));
    ZString result(buffer, n, AdoptTag());
    result.Recount();
    return result;
}

// True when there is no A-Z, so digits, symbols and an empty text count as lower case too.
bool ZString::IsLowerCase() const
{
    for (const char* p = text; *p; ++p)
        if (*p >= 'A' && *p <= 'Z')
            return false;
    return true;
}

// --- conversions ------------------------------------------------------------

// Runs read on the text trimmed and lowered; without copies when it is
// already both.
template <class Reader>
static auto ReadConverted(const ZString& s, Reader read)
{
    if (!s.HasOuterWhitespace() && s.IsLowerCase())
        return read(s.GetText());
    // This copy is destroyed on return, so a reader must not return anything that points into the
    // text it was given.
    const ZString prepared = ZString::ToLower(s.Trim());
    return read(prepared.GetText());
}

i32 ZString::ToInt() const
{
    return ReadConverted(*this, [](const char* t) { return ZStringUtil::ParseInt(t); });
}

f32 ZString::ToFloat() const
{
    return ReadConverted(*this, [](const char* t) {
        const char* end = t;
        // The end position is ignored, so text behind the number does no harm: "1.5px" gives 1.5.
        return ReadFloat(t, &end);
    });
}

bool ZString::ToBool() const
{
    return ReadConverted(*this, [](const char* t) { return ZStringUtil::ParseBool(t); });
}

u32 ZString::ToHex() const
{
    return ReadConverted(*this, [](const char* t) { return ZStringUtil::ParseHex(t); });
}

ZColor ZString::ToColor() const
{
    return ReadConverted(*this, [](const char* t) { return ReadColor(t); });
}

ZHashedString ZString::ToHashedString() const
{
    return ReadConverted(*this, [](const char* t) { return ZHashedString(t, false); });
}

// --- characters -------------------------------------------------------------

i32 ZString::CountChars(i32 maxBytes) const
{
    const i32 limit = (maxBytes < 0 || maxBytes > length) ? length : maxBytes;
    i32 chars = 0;
    i32 pos = 0;
    while (pos < limit)
    {
        ++chars;
        // The size is limited by the whole length, not by limit, so a character that begins before
        // limit counts even when it runs past it. For the bytes 61 C3 A9 62, CountChars(2) is 2.
        pos += CharSizeAt(text + pos, length - pos);
    }
    return chars;
}

i32 ZString::CharToByteOffset(i32 index) const
{
    const i32 total = count >= 0 ? count : CountChars(-1);
    // An index that is negative or too large stands for the end of the text, so the result is then
    // the length. For the bytes 61 C3 A9 62, index 2 gives offset 3.
    if (index < 0 || index > total)
        index = total;
    i32 pos = 0;
    for (i32 i = 0; i < index && pos < length; ++i)
        pos += CharSizeAt(text + pos, length - pos);
    return pos;
}

void ZString::DetectEncoding()
{
    i32 pos = 0;
    while (pos < length)
    {
        const u8 c = static_cast<u8>(text[pos]);
        if (c >= 0x80)
        {
            encoding = kEncodingUtf8;
            return;
        }
        ++pos;
    }
    encoding = kEncodingAscii;
}
