#include "core/ZTokenizer.h"

#include <cstring>

#include "core/ZSort.h"

// Tokens are copied straight from the line by position and length into new
// strings, so no token has a size limit.

namespace
{
ZArray<ZString>& OperatorTable()
{
    static ZArray<ZString> table;
    return table;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsIdentifierStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsIdentifierChar(char c) { return IsIdentifierStart(c) || IsDigit(c); }

void AddToken(const char* text, i32 begin, i32 end, ZArray<ZString>& out)
{
    out.Add(ZString(text + begin, end - begin));
}
} // namespace

void ZTokenizer::BuildOperatorTable()
{
    static const char* const kOperators[] = {
        ";",  "(",  ")",  "{",  "}",  "[",   "]",   "?",  ":",  "=",  ",",  ".",  "+",
        "-",  "*",  "/",  "%",  "**", "+=",  "-=",  "*=", "/=", "%=", "**=", "++", "--",
        "&",  "|",  "^",  "~",  "<<", ">>",  "&=",  "|=", "^=", "~=", "<<=", ">>=", "&&",
        "||", "^^", "!",  "<",  ">",  "!=",  "<=",  ">=", "==", "#"};
    static_assert(sizeof(kOperators) / sizeof(kOperators[0]) == 49);

    ZArray<ZString> list;
    for (const char* op : kOperators)
        list.Add(ZString(op));
    SetOperatorTable(list);
    list.Clear();
}

void ZTokenizer::SetOperatorTable(const ZArray<ZString>& operators)
{
    ZArray<ZString>& table = OperatorTable();
    table = operators;
    ZSort::QuickSortStrings(table.Data(), table.Count(), &CompareLengthDescending, nullptr);
}

const ZArray<ZString>& ZTokenizer::GetOperatorTable() { return OperatorTable(); }

i32 ZTokenizer::CompareLengthDescending(const ZString* a, const ZString* b, void*)
{
    return b->Length() - a->Length();
}

void ZTokenizer::Tokenize(const ZString& line, ZArray<ZString>& out)
{
    const char* text = line.GetText();
    const i32 length = static_cast<i32>(strnlen(text, static_cast<size_t>(line.Length())));

    out.Reset();

    // Chunks end at white space outside quoted stretches. A quote opens a
    // stretch when none is open and the same character closes it.
    char quote = 0;
    i32 chunkStart = 0;
    for (i32 i = 0; i <= length; ++i)
    {
        const char c = i < length ? text[i] : 0;
        if (i < length && quote)
        {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (i < length && (c == '\'' || c == '"'))
        {
            quote = c;
            continue;
        }
        if (i == length || IsSpace(c))
        {
            if (i > chunkStart)
                TokenizeChunk(text, chunkStart, i, out);
            chunkStart = i + 1;
        }
    }
}

void ZTokenizer::TokenizeChunk(const char* text, i32 begin, i32 end, ZArray<ZString>& out)
{
    i32 pos = begin;
    while (pos < end)
    {
        const char c = text[pos];
        const char next = pos + 1 < end ? text[pos + 1] : 0;
        const char after = pos + 2 < end ? text[pos + 2] : 0;
        if (IsIdentifierStart(c))
            ScanIdentifier(text, end, pos, out);
        else if (IsDigit(c) || (c == '-' && (IsDigit(next) || (next == '.' && IsDigit(after)))) ||
                 (c == '.' && IsDigit(next)))
            ScanNumber(text, end, pos, out);
        else if (c == '\'' || c == '"')
            ScanQuoted(text, end, pos, out);
        else if (c == '&')
            ScanReference(text, end, pos, out);
        else
            ScanOperator(text, end, pos, out);
    }
}

void ZTokenizer::ScanIdentifier(const char* text, i32 end, i32& pos, ZArray<ZString>& out)
{
    const i32 start = pos;
    while (pos < end && IsIdentifierChar(text[pos]))
        ++pos;
    AddToken(text, start, pos, out);
}

// Decimal numbers: an optional "-", then digits and "."; a lower-case "f"
// ends the number as its suffix. Hexadecimal numbers: an optional "-", then
// "0x" followed by at least one hexadecimal digit (either case) and as many
// more as follow. Anything else ends the number, so "3x4" gives 3 and x4,
// and "0xg" gives 0 and xg.
void ZTokenizer::ScanNumber(const char* text, i32 end, i32& pos, ZArray<ZString>& out)
{
    const i32 start = pos;
    if (text[pos] == '-')
        ++pos;
    if (pos + 2 < end && text[pos] == '0' && text[pos + 1] == 'x' && IsHexDigit(text[pos + 2]))
    {
        pos += 2;
        while (pos < end && IsHexDigit(text[pos]))
            ++pos;
        AddToken(text, start, pos, out);
        return;
    }
    while (pos < end && (IsDigit(text[pos]) || text[pos] == '.'))
        ++pos;
    if (pos < end && text[pos] == 'f')
        ++pos;
    AddToken(text, start, pos, out);
}

void ZTokenizer::ScanQuoted(const char* text, i32 end, i32& pos, ZArray<ZString>& out)
{
    const char quote = text[pos];
    const i32 start = pos + 1;
    i32 close = start;
    while (close < end && text[close] != quote)
        ++close;
    AddToken(text, start, close, out);
    pos = close < end ? close + 1 : end;
}

void ZTokenizer::ScanReference(const char* text, i32 end, i32& pos, ZArray<ZString>& out)
{
    const i32 start = pos;
    while (pos < end && text[pos] != ';')
        ++pos;
    if (pos < end)
        ++pos; // the ";" belongs to the reference
    AddToken(text, start, pos, out);
}

void ZTokenizer::ScanOperator(const char* text, i32 end, i32& pos, ZArray<ZString>& out)
{
    for (const ZString& op : OperatorTable())
    {
        const i32 n = op.Length();
        if (n > 0 && n <= end - pos && std::memcmp(text + pos, op.GetText(), static_cast<size_t>(n)) == 0)
        {
            out.Add(op);
            pos += n;
            return;
        }
    }
    ++pos; // no operator: the byte is dropped
}
