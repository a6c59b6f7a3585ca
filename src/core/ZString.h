// The engine string.
//
// A ZString owns a heap copy of its bytes (always followed by a zero byte),
// knows its length in bytes and its length in characters. The bytes are
// UTF-8 into which inline codes may be placed: a byte 0x7F followed by
// twelve bytes of data, drawn as a small image by the text renderer and
// counted as one character.
//
// Every change builds a new buffer of exactly length + 1 bytes; there is no
// reserve and no sharing, except that empty strings point at one static
// empty text that is never freed.
//
// Inline codes usually hold zero bytes. Only the operations that work by the
// length field carry them intact (copy, assignment from a ZString, joining,
// Left/Right/Mid/Trim, counting); the others read the text as ending at its
// first zero byte (comparison, Find, Split, Replace, ToLower,
// KeepIdentifierChars, the conversions, construction from a C text).
#pragma once

#include "core/ZArray.h"
#include "core/ZColor.h"
#include "core/ZTypes.h"

class ZHashedString;

class ZString
{
public:
    // Size in bytes of an inline code, opened by kInlineCodeByte.
    static constexpr i32 kInlineCodeSize = 13;
    static constexpr u8 kInlineCodeByte = 0x7F;

    // Values of the encoding field.
    static constexpr i32 kEncodingUnknown = 0;
    static constexpr i32 kEncodingAscii = 1;
    static constexpr i32 kEncodingUtf8 = 2;

    ZString();
    ZString(const char* text);
    ZString(const char* text, i32 maxBytes);
    explicit ZString(const ZHashedString& id);
    ZString(const ZString& other);
    virtual ~ZString();

    ZString& operator=(const ZString& other);
    ZString& operator=(const char* text);
    ZString& operator+=(const ZString& other);
    ZString& operator+=(const char* text);
    ZString operator+(const ZString& other) const;
    ZString operator+(const char* text) const;

    const char* GetText() const { return text; }
    i32 Length() const { return length; }
    i32 CharCount() const { return count; }
    i32 GetEncoding() const { return encoding; }
    bool IsEmpty() const { return length == 0; }

    // The one shared empty text.
    static const char* GetEmptyText();

    // Comparison: byte-wise up to the first zero byte. A null C text equals
    // the empty string only.
    bool Equals(const ZString& other) const;
    bool operator==(const ZString& other) const { return Equals(other); }
    bool operator!=(const ZString& other) const { return !Equals(other); }
    bool EqualsText(const char* other) const;
    bool EqualsNoCase(const char* other) const;

    // Pieces count bytes. A negative n means length + n.
    ZString Left(i32 n) const;
    ZString Right(i32 n) const;
    ZString Mid(i32 start, i32 byteCount) const;
    ZString Trim() const;
    bool HasOuterWhitespace() const;

    // Byte index of the first occurrence at or after start, or -1.
    i32 Find(const ZString& pattern, i32 start = 0) const;

    // Splits at every occurrence of the separator (matches never overlap);
    // always one piece more than separators. The pieces replace the
    // contents of out; returns their number.
    static i32 Split(const ZString& text, const ZString& separator, ZArray<ZString>& out);
    static ZString Replace(const ZString& source, const ZString& pattern, const ZString& replacement);
    // Every backslash followed by "n" becomes a line feed.
    static ZString UnescapeNewlines(const ZString& source);
    // Turns each "<img>group:name[:no]<img>" tag into an inline code.
    static ZString ParseMarkup(const ZString& source);
    // Keeps A-Z, a-z, 0-9 and "_".
    static ZString KeepIdentifierChars(const ZString& source);
    static ZString ToLower(const ZString& source);
    bool IsLowerCase() const;

    // Conversions read the text trimmed and with A-Z lowered.
    i32 ToInt() const;
    f32 ToFloat() const;
    bool ToBool() const;
    u32 ToHex() const;
    // Up to four decimal numbers separated by spaces (red, green, blue,
    // alpha); missing ones are 0.
    ZColor ToColor() const;
    ZHashedString ToHashedString() const;

    // Characters that begin within the first maxBytes bytes (below 0 or
    // beyond the length: the whole text).
    i32 CountChars(i32 maxBytes = -1) const;
    // Byte offset at which character number index begins.
    i32 CharToByteOffset(i32 index) const;
    // Sets the encoding field to kEncodingUtf8 when a byte of 0x80 or above
    // is found outside inline codes, else kEncodingAscii.
    void DetectEncoding();

private:
    struct AdoptTag
    {
    };
    // Takes ownership of a heap buffer of exactly len + 1 bytes.
    ZString(char* owned, i32 len, AdoptTag);

    // A copy of n bytes that may hold zero bytes; not counted.
    static ZString Piece(const char* bytes, i32 n);
    void Release();
    void Recount() { count = CountChars(-1); }

    char* text;
    i32 length;
    i32 count;
    i32 encoding;
};
