// Cuts script lines (event actions: a command with its arguments and
// expressions) into tokens: words, numbers, quoted strings, entity-style
// references ("&name;") and operators. Tokens carry no kind tag.
//
// Operators come from one global table that BuildOperatorTable fills once
// during start-up, sorted longest first so that the longest operator wins
// ("<<=" before "<<" before "<"). The table is read without a lock: it is
// complete before the first line is tokenized and never changes afterwards.
#pragma once

#include "core/ZArray.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

class ZTokenizer
{
public:
    // Fills the operator table with the engine's 49 operator and
    // punctuation texts.
    static void BuildOperatorTable();

    // Replaces the operator table by the list, sorted longest first.
    static void SetOperatorTable(const ZArray<ZString>& operators);

    static const ZArray<ZString>& GetOperatorTable();

    // The second entry's byte length minus the first's.
    static i32 CompareLengthDescending(const ZString* a, const ZString* b, void* context);

    // Empties out, then appends the tokens of the line in order. The line is
    // read up to its first zero byte.
    static void Tokenize(const ZString& line, ZArray<ZString>& out);

private:
    // Each scanner reads text[pos..end), appends one token (or none) and
    // moves pos behind what it consumed.
    static void TokenizeChunk(const char* text, i32 begin, i32 end, ZArray<ZString>& out);
    static void ScanIdentifier(const char* text, i32 end, i32& pos, ZArray<ZString>& out);
    static void ScanNumber(const char* text, i32 end, i32& pos, ZArray<ZString>& out);
    static void ScanQuoted(const char* text, i32 end, i32& pos, ZArray<ZString>& out);
    static void ScanReference(const char* text, i32 end, i32& pos, ZArray<ZString>& out);
    static void ScanOperator(const char* text, i32 end, i32& pos, ZArray<ZString>& out);
};
