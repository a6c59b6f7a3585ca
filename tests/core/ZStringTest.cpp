/*
 * Checks the byte string class ZString and the raw text helpers in ZStringUtil, mostly with tables
 * of inputs and expected results. A ZString tracks a byte length, a character count and an
 * encoding field separately, and the tests pin down which operations refresh, keep or reset each
 * one. Text may carry 13-byte inline codes that contain zero bytes, so the helpers here build and
 * compare strings by length instead of as C text. The raw helpers hand out new[] buffers that each
 * test releases itself.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <locale.h>
#include <string>
#include <vector>

#include "core/ZHashedString.h"
#include "core/ZString.h"
#include "core/ZStringUtil.h"

namespace
{

// Bytes of the string as a std::string (zero bytes included).
std::string Bytes(const ZString& s)
{
    // Going by Length matters: building from GetText alone would stop at the first zero byte
    // inside an inline code.
    return std::string(s.GetText(), static_cast<size_t>(s.Length()));
}

std::vector<std::string> Pieces(ZArray<ZString>& array)
{
    std::vector<std::string> out;
    for (const ZString& s : array)
        out.push_back(Bytes(s));
    return out;
}

// A 13-byte inline code as ParseMarkup builds it.
std::string Code(u32 group, u32 name, u8 flag)
{
    // Starts as all zeros, so bytes 10 to 12, which nothing below sets, stay zero.
    std::string code(13, '\0');
    code[0] = '\x7F';
    for (int b = 0; b < 4; ++b)
    {
        // Lowest byte first: group 0x00012345 is stored as 45 23 01 00 in bytes 1 to 4, and the
        // name follows in bytes 5 to 8.
        code[1 + b] = static_cast<char>((group >> (8 * b)) & 0xFF);
        code[5 + b] = static_cast<char>((name >> (8 * b)) & 0xFF);
    }
    code[9] = static_cast<char>(flag);
    return code;
}

// Builds a string byte by byte; appending works by length, so zero bytes
// stay. The one-byte zero comes from the last (reserved) byte of a code.
ZString FromBytes(const std::string& bytes)
{
    // A zero byte cannot be passed in as C text, since it would read as the end of an empty
    // string. It has to be cut from a string that already holds one.
    const ZString zero = ZString::ParseMarkup(ZString("<img>a:b<img>")).Right(1);
    ZString s;
    for (char c : bytes)
    {
        const char one[2] = {c, 0};
        if (c == 0)
            s += zero;
        else
            s += one;
    }
    return s;
}

} // namespace

TEST(ZString, EmptyStringsShareTheStaticText)
{
    // A typed null pointer selects the C text overloads; a bare nullptr could be ambiguous.
    const char* nullText = nullptr;
    ZString byDefault;
    ZString fromNull(nullText);
    ZString fromNullLimited(nullText, 3);
    ZString fromEmpty("");
    ZString assigned("abc");
    assigned = nullText;
    for (const ZString* s : {&byDefault, &fromNull, &fromNullLimited, &fromEmpty, &assigned})
    {
        // Compares addresses, not contents: an empty string must point at the one shared text,
        // even after it held abc.
        EXPECT_EQ(s->GetText(), ZString::GetEmptyText());
        EXPECT_EQ(s->Length(), 0);
        EXPECT_EQ(s->CharCount(), 0);
        EXPECT_TRUE(s->IsEmpty());
    }
    ZString copy(byDefault);
    // Appending nothing must not move the string off the shared text.
    copy += "";
    EXPECT_EQ(copy.GetText(), ZString::GetEmptyText());
}

TEST(ZString, CountsCharactersByTheCountingRule)
{
    const std::string code = Code(0x00012345, 0x00000401, 0);
    struct Case
    {
        // Literals such as "\xAC" "b" are split in two because a hex escape takes all hex digits
        // that follow, and b is one.
        std::string bytes;
        i32 length;
        i32 count;
    } cases[] = {
        {"abc", 3, 3},
        {"\xC3\xA9", 2, 1},                 // e-acute
        {"a\xE2\x82\xAC" "b", 5, 3},        // euro sign between letters
        {code + "x", 14, 2},                // inline code counts as one
        {code + code, 26, 2},
        {"\x80\x80\x80", 3, 1},             // stray continuation run
        {std::string("\x7F" "ab", 3), 3, 1}, // cut-off code stays inside the text
        {"ab\xE2", 3, 3},                   // lead byte at the end
    };
    for (const Case& c : cases)
    {
        const ZString s = FromBytes(c.bytes);
        // Confirms that the string was built with its zero bytes intact, without which the counts
        // below would mean nothing.
        ASSERT_EQ(Bytes(s), c.bytes);
        EXPECT_EQ(s.Length(), c.length) << c.bytes;
        EXPECT_EQ(s.CharCount(), c.count) << c.bytes;
        // CharCount gives the stored count and CountChars works it out from the bytes; both must
        // agree.
        EXPECT_EQ(s.CountChars(), c.count) << c.bytes;
    }

    const ZString withCode = FromBytes(code + "x");
    // The code is character 0 and takes 13 bytes, so character 1, the x, starts at byte 13.
    EXPECT_EQ(withCode.CharToByteOffset(1), 13);
    EXPECT_EQ(withCode.CharToByteOffset(2), 14);
    // An index below zero or past the last character gives the end of the text, here 13 + 1 = 14.
    EXPECT_EQ(withCode.CharToByteOffset(-1), 14);
    EXPECT_EQ(withCode.CharToByteOffset(99), 14);

    // Five bytes but four characters: a, the two-byte e-acute, a space and b.
    const ZString mixed("a\xC3\xA9 b");
    EXPECT_EQ(mixed.CountChars(2), 2); // 'a' and the e-acute begin within 2 bytes
    EXPECT_EQ(mixed.CountChars(1), 1);
    EXPECT_EQ(mixed.CountChars(0), 0);
    EXPECT_EQ(mixed.CountChars(100), 4);
    // An uncounted piece still finds its offsets.
    EXPECT_EQ(mixed.Left(-1).CharToByteOffset(2), 3);
}

TEST(ZString, ConstructionWithByteLimit)
{
    // The limit is an upper bound: 10 stops at the end of the text, a negative value means no
    // limit, and 0 gives the shared empty text.
    EXPECT_EQ(Bytes(ZString("abcd", 2)), "ab");
    EXPECT_EQ(Bytes(ZString("abcd", 10)), "abcd");
    EXPECT_EQ(Bytes(ZString("abcd", -1)), "abcd");
    EXPECT_EQ(ZString("abcd", 0).GetText(), ZString::GetEmptyText());
}

TEST(ZString, FromHashedString)
{
    const ZHashedString id("Player_FromString");
    EXPECT_TRUE(ZString(id).EqualsText("Player_FromString"));
    // A default-made id has the text NULL, so it does not turn into an empty string.
    EXPECT_TRUE(ZString(ZHashedString()).EqualsText("NULL"));
    // A value the table never made has no text.
    EXPECT_TRUE(ZString(ZHashedString::FromValue(0xFFFFFC00u | 5)).IsEmpty());
}

TEST(ZString, PiecesClampTheirByteCounts)
{
    const ZString s("abcd");
    struct Case
    {
        // A negative count for Left or Right drops that many bytes from the other end: Left(-1) of
        // abcd is abc and Right(-1) is bcd. Mid differs: a negative start becomes 0 and a negative
        // count gives an empty string.
        ZString piece;
        const char* expected;
    } cases[] = {
        {s.Left(-1), "abc"}, {s.Left(10), "abcd"}, {s.Left(-10), ""}, {s.Left(0), ""},
        {s.Right(2), "cd"},  {s.Right(-1), "bcd"}, {s.Right(10), "abcd"}, {s.Right(-10), ""},
        {s.Mid(2, 10), "cd"}, {s.Mid(-3, 2), "ab"}, {s.Mid(9, 2), ""}, {s.Mid(1, -2), ""},
        {s.Mid(1, 2), "bc"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Bytes(c.piece), c.expected);
        // Pieces are not counted; empty ones are the plain empty string.
        EXPECT_EQ(c.piece.CharCount(), c.piece.IsEmpty() ? 0 : -1) << c.expected;
    }
    // Copying a piece counts it.
    const ZString piece = s.Left(3);
    const ZString copy(piece);
    EXPECT_EQ(copy.CharCount(), 3);
    ZString assigned;
    assigned = s.Right(2);
    EXPECT_EQ(assigned.CharCount(), 2);
}

TEST(ZString, PiecesCarryInlineCodes)
{
    const std::string code = Code(0x00000007, 0x00001003, 1);
    const ZString s = FromBytes("a" + code + "b");
    // 14 bytes are one letter plus the 13 of the code. Pieces are cut by bytes, so a count that
    // falls inside a code would split it.
    EXPECT_EQ(Bytes(s.Left(14)), "a" + code);
    EXPECT_EQ(Bytes(s.Right(14)), code + "b");
    EXPECT_EQ(Bytes(s.Mid(1, 13)), code);
    // The code ends in zero bytes, so trimming must look for the trailing tab from the full
    // length, not from the first zero byte.
    EXPECT_EQ(Bytes(FromBytes(" " + code + "\t").Trim()), code);
}

TEST(ZString, TrimAndOuterWhitespace)
{
    struct Case
    {
        const char* text;
        const char* trimmed;
        bool outer;
    } cases[] = {
        {"  a b \t\n", "a b", true}, {"\v\fx\r", "x", true}, {"   ", "", true},
        {"", "", false},             {"ab", "ab", false},  {"a ", "a", true},
    };
    for (const Case& c : cases)
    {
        const ZString s(c.text);
        EXPECT_EQ(Bytes(s.Trim()), c.trimmed) << c.text;
        // Blanks between words do not count. An all-blank text has outer whitespace, while an
        // empty one has none.
        EXPECT_EQ(s.HasOuterWhitespace(), c.outer) << c.text;
    }
}

TEST(ZString, Comparison)
{
    const char* nullText = nullptr;
    // A null text counts as equal to an empty string and to nothing else here.
    EXPECT_TRUE(ZString().EqualsText(nullText));
    EXPECT_FALSE(ZString("a").EqualsText(nullText));
    EXPECT_TRUE(ZString("abc").EqualsText("abc"));
    EXPECT_FALSE(ZString("abc").EqualsText("abcd"));
    EXPECT_TRUE(ZString("abc").EqualsNoCase("ABC"));
    EXPECT_FALSE(ZString("abc").EqualsNoCase("ABD"));
    EXPECT_FALSE(ZString("abc").EqualsNoCase("AB"));
    EXPECT_TRUE(ZString().EqualsNoCase(nullText));
    EXPECT_FALSE(ZString("a").EqualsNoCase(nullText));
    EXPECT_TRUE(ZString("abc") == ZString("abc"));
    EXPECT_TRUE(ZString("abc") != ZString("Abc"));
    EXPECT_TRUE(ZString("abc").Equals(ZString("abc")));

    // Comparison stops at the first zero byte, so codes that differ after it
    // compare equal.
    const ZString a = FromBytes("x" + Code(0x00000001, 0x00000002, 0));
    const ZString b = FromBytes("x" + Code(0x00000001, 0x00000003, 0));
    EXPECT_NE(Bytes(a), Bytes(b));
    EXPECT_TRUE(a == b);
}

TEST(ZString, AssignmentAndJoining)
{
    ZString s("abc");
    ZString& same = s;
    s = same; // self-assignment keeps the text
    EXPECT_TRUE(s.EqualsText("abc"));
    // The source lies in the buffer being replaced, so the assignment has to copy the text before
    // it lets go of the old buffer.
    s = s.GetText() + 1; // a C text inside the string's own buffer
    EXPECT_TRUE(s.EqualsText("bc"));
    // Appending a string to itself has the same hazard: its old text must remain readable until
    // both halves are copied.
    s += s;
    EXPECT_TRUE(s.EqualsText("bcbc"));
    EXPECT_EQ(s.CharCount(), 4);
    const char* nullText = nullptr;
    s += nullText;
    EXPECT_TRUE(s.EqualsText("bcbc"));
    EXPECT_TRUE((s + nullText).EqualsText("bcbc"));
    EXPECT_TRUE((ZString("ab") + "c\xC3\xA9").EqualsText("abc\xC3\xA9"));
    EXPECT_EQ((ZString("ab") + ZString("c\xC3\xA9")).CharCount(), 4);
    // Joining two empty strings also yields the shared text, not a new empty buffer.
    EXPECT_EQ((ZString() + ZString()).GetText(), ZString::GetEmptyText());
}

TEST(ZString, JoiningKeepsInlineCodesWhole)
{
    const std::string code = Code(0x00000011, 0x00000022, 0);
    const ZString withCode = FromBytes(code);

    ZString appended("a");
    appended += withCode;
    appended += "b";
    // Joining copies by length. Stopping at a zero byte would lose the rest of the code and the b
    // after it.
    EXPECT_EQ(Bytes(appended), "a" + code + "b");
    EXPECT_EQ(appended.CharCount(), 3);

    const ZString joined = ZString("a") + withCode + "b";
    EXPECT_EQ(Bytes(joined), "a" + code + "b");
    // Unlike a piece, a joined string comes back counted: a, the code and b make 3.
    EXPECT_EQ(joined.CharCount(), 3);
    EXPECT_EQ(Bytes(withCode + withCode), code + code);
}

TEST(ZString, EncodingField)
{
    ZString ascii("abc");
    // The field stays unknown until DetectEncoding is called; making a string does not examine its
    // bytes.
    EXPECT_EQ(ascii.GetEncoding(), ZString::kEncodingUnknown);
    ascii.DetectEncoding();
    EXPECT_EQ(ascii.GetEncoding(), ZString::kEncodingAscii);

    ZString empty;
    // With no byte above 0x7F to be found, an empty string is classed as ASCII.
    empty.DetectEncoding();
    EXPECT_EQ(empty.GetEncoding(), ZString::kEncodingAscii);

    ZString accented("caf\xC3\xA9");
    accented.DetectEncoding();
    EXPECT_EQ(accented.GetEncoding(), ZString::kEncodingUtf8);

    // Every byte counts, the data of inline codes included.
    ZString withCode = FromBytes("a" + Code(0x8081FFFFu, 0x9F000000u, 0));
    withCode.DetectEncoding();
    EXPECT_EQ(withCode.GetEncoding(), ZString::kEncodingUtf8);

    // Copies keep the field, appending leaves it, derived strings reset it.
    const ZString copy(accented);
    EXPECT_EQ(copy.GetEncoding(), ZString::kEncodingUtf8);
    ZString assigned;
    assigned = accented;
    EXPECT_EQ(assigned.GetEncoding(), ZString::kEncodingUtf8);
    // Appending does not look at the new text, so the field still describes the string as it was
    // at the last detection.
    assigned += "x";
    EXPECT_EQ(assigned.GetEncoding(), ZString::kEncodingUtf8);
    EXPECT_EQ((accented + "x").GetEncoding(), ZString::kEncodingUnknown);
    EXPECT_EQ(accented.Left(2).GetEncoding(), ZString::kEncodingUnknown);
    EXPECT_EQ(ZString::ToLower(accented).GetEncoding(), ZString::kEncodingUnknown);
    // Assigning C text resets the field, whereas assigning another ZString takes over the field of
    // that string.
    assigned = "abc";
    EXPECT_EQ(assigned.GetEncoding(), ZString::kEncodingUnknown);
}

TEST(ZString, Find)
{
    // Offsets are bytes from the start of the whole text, not from the start position: bc searched
    // from 2 is found at 4. A negative start finds nothing instead of being moved to 0, and
    // neither does an empty pattern.
    const ZString s("abcabc");
    struct Case
    {
        const char* pattern;
        i32 start;
        i32 expected;
    } cases[] = {
        {"bc", 0, 1}, {"bc", 2, 4}, {"bc", 5, -1}, {"abc", 0, 0}, {"x", 0, -1},
        {"", 0, -1},  {"a", -1, -1}, {"a", 7, -1}, {"a", 6, -1}, {"abcabcd", 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.Find(ZString(c.pattern), c.start), c.expected) << c.pattern << " @" << c.start;
}

TEST(ZString, Split)
{
    // There is always one piece more than there are matches, so an empty text gives one empty
    // piece and a trailing separator gives an empty last one.
    struct Case
    {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,,b,", ",", {"a", "", "b", ""}},
        {"", ",", {""}},
        {"abc", "x", {"abc"}},
        {",a", ",", {"", "a"}},
        {"a<>b<>c", "<>", {"a", "b", "c"}},
        {"aaa", "aa", {"", "a"}}, // matches never overlap
        {"AB,aBb", "b", {"AB,aB", ""}}, // case-sensitive: only the lower-case b matches
        {"abc", "", {"abc"}},   // nothing to split at
    };
    ZArray<ZString> out;
    // A leftover entry shows that Split empties the array before filling it; otherwise the first
    // case would return one piece too many.
    out.Add(ZString("stale"));
    for (const Case& c : cases)
    {
        const i32 n = ZString::Split(ZString(c.text), ZString(c.separator), out);
        EXPECT_EQ(n, static_cast<i32>(c.pieces.size())) << c.text;
        EXPECT_EQ(Pieces(out), c.pieces) << c.text;
    }
}

TEST(ZString, SplitAnElementOfTheOutputArray)
{
    ZArray<ZString> out;
    out.Add(ZString("x;y;z"));
    out.Add(ZString(";"));
    // Source and separator are references into the array that Split clears, so it must take what
    // it needs from them before touching the output.
    EXPECT_EQ(ZString::Split(out[0], out[1], out), 3);
    EXPECT_EQ(Pieces(out), (std::vector<std::string>{"x", "y", "z"}));
}

TEST(ZString, ReplaceAndUnescapeNewlines)
{
    struct Case
    {
        const char* source;
        const char* pattern;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"%1 of %2", "%1", "3", "3 of %2"},
        {"no pattern here", "%1", "3", "no pattern here"},
        {"aXbX", "X", "", "ab"},
        {"XX", "X", "yy", "yyyy"},
        {"", "X", "y", ""},
        {"abc", "", "y", "abc"}, // an empty pattern replaces nothing
    };
    for (const Case& c : cases)
    {
        // Replacement text may be longer or shorter than the pattern: XX with X replaced by yy
        // grows from 2 to 4 bytes, and an empty replacement deletes the matches.
        const ZString result = ZString::Replace(ZString(c.source), ZString(c.pattern), ZString(c.replacement));
        EXPECT_EQ(Bytes(result), c.expected) << c.source;
        // strlen can stand in for the character count because the expected texts are plain ASCII.
        // The result is counted, unlike a piece.
        EXPECT_EQ(result.CharCount(), static_cast<i32>(strlen(c.expected)));
    }
    // Each backslash followed by n becomes one newline byte; the single backslash at the end has
    // nothing after it and stays.
    EXPECT_EQ(Bytes(ZString::UnescapeNewlines(ZString("one\\ntwo\\n\\"))), "one\ntwo\n\\");
}

TEST(ZString, ParseMarkupBuildsInlineCodes)
{
    // Ids are hashed at run time, so the expected codes follow the hash used by ZHashedString
    // instead of repeating its values.
    const u32 hud = ZHashedString("hud").GetValue();
    const u32 barLeft = ZHashedString("bar_left").GetValue();
    const u32 ui = ZHashedString("ui").GetValue();
    const u32 sl = ZHashedString("s_l").GetValue();
    const u32 sm = ZHashedString("s_m").GetValue();
    const u32 empty = ZHashedString("").GetValue();
    const u32 null = ZHashedString().GetValue();

    struct Case
    {
        // The fields between the tags are group, name and flag, separated by colons. The word no
        // in either case sets the flag to 1, while yes or a missing field leaves 0. Without a
        // second field, the name is that of a default id instead of the id of an empty text.
        const char* markup;
        std::string bytes;
        i32 count;
    } cases[] = {
        {"plain text", "plain text", 10},
        {"<img>hud:bar_left<img>", Code(hud, barLeft, 0), 1},
        {"<img>HUD:Bar_Left<img>", Code(hud, barLeft, 0), 1},
        {"<img>ui:s_l:NO<img>", Code(ui, sl, 1), 1},
        {"<img>ui:s_l:yes<img>", Code(ui, sl, 0), 1},
        {"<img>ui:s_l:no<img><img>ui:s_m:no<img>", Code(ui, sl, 1) + Code(ui, sm, 1), 2},
        {"A <img>hud:bar_left<img> B", "A " + Code(hud, barLeft, 0) + " B", 5},
        {"<img>:<img>", Code(empty, empty, 0), 1},
        {"<img>hud<img>", Code(hud, null, 0), 1}, // no name field
    };
    for (const Case& c : cases)
    {
        const ZString result = ZString::ParseMarkup(ZString(c.markup));
        EXPECT_EQ(Bytes(result), c.bytes) << c.markup;
        // The code counts as one character, so the case with A and B has 5: A, space, code, space,
        // B.
        EXPECT_EQ(result.CharCount(), c.count) << c.markup;
    }
}

TEST(ZString, IdentifierCharsAndCase)
{
    // Letters, digits and underscores remain; both bytes of the e-acute go, as they are not ASCII
    // letters.
    EXPECT_EQ(Bytes(ZString::KeepIdentifierChars(ZString("a-b_C 9!\xC3\xA9"))), "ab_C9");
    EXPECT_EQ(ZString::KeepIdentifierChars(ZString("-+!")).GetText(), ZString::GetEmptyText());
    // The characters @ and [ sit directly before A and after Z, so they test both ends of the
    // range. The accented capital is left as it is.
    EXPECT_EQ(Bytes(ZString::ToLower(ZString("AbC-Z@[\xC3\x89"))), "abc-z@[\xC3\x89");
    // Only A to Z make this false, so an accented capital or an empty string still passes.
    EXPECT_TRUE(ZString("abc 1\xC3\x89").IsLowerCase());
    EXPECT_TRUE(ZString().IsLowerCase());
    EXPECT_FALSE(ZString("abC").IsLowerCase());
}

TEST(ZString, Conversions)
{
    // Out-of-range numbers stop at the nearest limit instead of wrapping. Parsing ends at the
    // first character that does not fit, and a sign must be directly followed by its digits, so "-
    // 3" gives 0. The smallest value is written as a subtraction because 2147483648 does not fit
    // an int literal.
    struct IntCase
    {
        const char* text;
        i32 value;
    } ints[] = {
        {"  42 ", 42}, {"-17x", -17}, {"+5", 5}, {"abc", 0}, {"", 0}, {"- 3", 0},
        {"99999999999", 2147483647}, {"-2147483648", -2147483647 - 1},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(ZString(c.text).ToInt(), c.value) << c.text;

    // Narrower than strtof, which would accept inf, NaN and 0x10. An exponent without digits is
    // ignored, so 1e is 1, and a comma ends the number.
    struct FloatCase
    {
        const char* text;
        f32 value;
    } floats[] = {
        {"abc", 0.0f}, {" 1.5 ", 1.5f},  {"-2.5E2", -250.0f}, {".25", 0.25f}, {"3.", 3.0f},
        {"1e", 1.0f},  {"2e+1x", 20.0f}, {"inf", 0.0f},       {"NaN", 0.0f},  {"0x10", 0.0f},
        {"1,5", 1.0f},
    };
    for (const FloatCase& c : floats)
        EXPECT_FLOAT_EQ(ZString(c.text).ToFloat(), c.value) << c.text;

    // A character that is no hex digit still takes a place, with value 0: 1G is 1 * 16 + 0 = 16,
    // not 1. The leading 0x and # therefore leave the value unchanged.
    struct HexCase
    {
        const char* text;
        u32 value;
    } hexes[] = {
        {" FF", 255}, {"ff", 255}, {"1G", 16}, {"0x1f", 31}, {"#FF8000", 0xFF8000}, {"", 0}, {"DEADBEEF", 0xDEADBEEF},
    };
    for (const HexCase& c : hexes)
        EXPECT_EQ(ZString(c.text).ToHex(), c.value) << c.text;

    EXPECT_TRUE(ZString("Yes").ToBool());
    EXPECT_FALSE(ZString(" OFF ").ToBool());
    EXPECT_TRUE(ZString("2").ToBool());
    EXPECT_FALSE(ZString("maybe").ToBool());

    // Outer blanks are dropped before hashing, and letter case makes no difference to the id.
    EXPECT_EQ(ZString("  Player_Conv ").ToHashedString(), ZHashedString("player_conv"));
}

TEST(ZString, ToColorReadsUpToFourNumbers)
{
    // Channels without a number are 0, alpha included, so three numbers give a fully zero alpha.
    // Reading ends at the first word that is no number, which is why the values after x are not
    // used; a fifth number is ignored. Values above 1 are kept as they are.
    struct Case
    {
        const char* text;
        f32 r, g, b, a;
    } cases[] = {
        {"1 0.5 0 1", 1.0f, 0.5f, 0.0f, 1.0f},
        {"1 1 1", 1.0f, 1.0f, 1.0f, 0.0f},
        {"", 0.0f, 0.0f, 0.0f, 0.0f},
        {" 0.25   0.5 ", 0.25f, 0.5f, 0.0f, 0.0f},
        {"1 x 1 1", 1.0f, 0.0f, 0.0f, 0.0f},
        {"1 2 3 4 5", 1.0f, 2.0f, 3.0f, 4.0f},
    };
    for (const Case& c : cases)
    {
        const ZColor color = ZString(c.text).ToColor();
        EXPECT_FLOAT_EQ(color.red, c.r) << c.text;
        EXPECT_FLOAT_EQ(color.green, c.g) << c.text;
        EXPECT_FLOAT_EQ(color.blue, c.b) << c.text;
        EXPECT_FLOAT_EQ(color.alpha, c.a) << c.text;
    }
}

TEST(ZString, NumbersIgnoreTheUsersLocale)
{
    // The German locale uses a comma as its decimal sign, so a locale-dependent parser would stop
    // at the dot and read 1.5 as 1.
    locale_t comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    if (!comma)
        GTEST_SKIP() << "no comma-decimal locale installed";
    // uselocale affects only the calling thread. The old locale must be back before freelocale,
    // because freeing a locale still in use is undefined; the checks wait until after that.
    const locale_t previous = uselocale(comma);
    const f32 value = ZString("1.5").ToFloat();
    const f32 alpha = ZString("0 0 0 0.75").ToColor().alpha;
    uselocale(previous);
    freelocale(comma);
    EXPECT_FLOAT_EQ(value, 1.5f);
    EXPECT_FLOAT_EQ(alpha, 0.75f);
}

// --- raw text helpers -------------------------------------------------------

TEST(ZStringUtil, DupTextAndConcat)
{
    const char* nullText = nullptr;
    EXPECT_EQ(ZStringUtil::DupText(nullText, -1), nullptr);
    struct Case
    {
        // A negative count copies the whole text, and a count beyond the end stops at the
        // terminator. Even a count of 0 gives a real buffer to delete.
        i32 n;
        const char* expected;
    } cases[] = {{-1, "abcd"}, {2, "ab"}, {0, ""}, {10, "abcd"}};
    for (const Case& c : cases)
    {
        char* copy = ZStringUtil::DupText("abcd", c.n);
        EXPECT_STREQ(copy, c.expected);
        delete[] copy;
    }

    // A null text on either side gives null, even with a length of 0, so no buffer needs deleting
    // here.
    EXPECT_EQ(ZStringUtil::Concat(nullText, 0, "b", 1), nullptr);
    EXPECT_EQ(ZStringUtil::Concat("a", 1, nullText, 0), nullptr);
    // The lengths are obeyed, so neither X nor Y is copied, and the helper adds the terminator
    // itself.
    char* joined = ZStringUtil::Concat("abX", 2, "cdY", 2);
    EXPECT_STREQ(joined, "abcd");
    delete[] joined;
}

TEST(ZStringUtil, AssignTextReplacesTheField)
{
    // AssignText must recognise the shared empty text as not its own to free, since it was not
    // allocated with new[].
    char* field = const_cast<char*>(ZString::GetEmptyText()); // never freed
    EXPECT_EQ(ZStringUtil::AssignText(field, ZString("abc")), 3);
    EXPECT_STREQ(field, "abc");
    EXPECT_EQ(ZStringUtil::AssignText(field, ZString("de")), 2); // frees "abc"
    EXPECT_STREQ(field, "de");
    // The field is deleted below, so after an empty assignment it must own a buffer and not point
    // at the shared text.
    EXPECT_EQ(ZStringUtil::AssignText(field, ZString()), 0);
    EXPECT_STREQ(field, "");
    delete[] field;

    // A field that was never set is also a valid start; there is just no old text to free.
    char* unset = nullptr;
    EXPECT_EQ(ZStringUtil::AssignText(unset, ZString("x")), 1);
    EXPECT_STREQ(unset, "x");
    delete[] unset;
}

TEST(ZStringUtil, ParseBool)
{
    // Words must match as a whole, so yess is false, while letter case is ignored. Numbers are
    // true unless they are zero, which covers -3 and -0, and unknown text is false.
    struct Case
    {
        const char* text;
        bool value;
    } cases[] = {
        {"true", true}, {"T", true},   {"yes", true}, {"Y", true},  {"On", true},  {"1", true},
        {"12", true},   {"-3", true},  {"false", false}, {"F", false}, {"No", false}, {"n", false},
        {"Off", false}, {"0", false},  {"-0", false}, {"", false},  {"abc", false}, {"maybe", false},
        {"yess", false}, {" 7", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZStringUtil::ParseBool(c.text), c.value) << c.text;
    const char* nullText = nullptr;
    EXPECT_FALSE(ZStringUtil::ParseBool(nullText));
}

TEST(ZStringUtil, ParseHex)
{
    const char* nullText = nullptr;
    EXPECT_EQ(ZStringUtil::ParseHex(nullText), 0u);
    EXPECT_EQ(ZStringUtil::ParseHex("1G"), 16u);
    EXPECT_EQ(ZStringUtil::ParseHex("ff"), 255u);
    EXPECT_EQ(ZStringUtil::ParseHex("C0000001"), 0xC0000001u);
    // Nine digits need 36 bits, and each new digit shifts the earlier ones up by four, so only the
    // last eight remain in the 32-bit result.
    EXPECT_EQ(ZStringUtil::ParseHex("123456789"), 0x23456789u); // the top digit shifts out
}

TEST(ZStringUtil, ToRoman)
{
    struct Case
    {
        i32 n;
        const char* numeral;
    } cases[] = {
        {1, "I"},        {4, "IV"},         {9, "IX"},          {14, "XIV"},       {40, "XL"},
        {90, "XC"},      {400, "CD"},       {1994, "MCMXCIV"},  {3888, "MMMDCCCLXXXVIII"},
        {3999, "MMMCMXCIX"}, {0, ""},       {4000, ""},         {-5, ""},
    };
    // Numerals exist for 1 to 3999; values outside that range give an empty string. 1994 splits
    // into M, CM, XC and IV.
    for (const Case& c : cases)
        EXPECT_TRUE(ZStringUtil::ToRoman(c.n).EqualsText(c.numeral)) << c.n;
}

TEST(ZStringUtil, WideRoundTrip)
{
    char16_t* wide = nullptr;
    // The result is a size in bytes that includes the terminator, so an empty text takes one
    // 2-byte unit.
    EXPECT_EQ(ZStringUtil::ToWide("", &wide), 2);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide[0], 0);
    delete[] wide;

    // a, e-acute, euro sign, an emoji outside the basic plane
    const char* text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    // The emoji needs a surrogate pair: 1 + 1 + 1 + 2 units plus the terminator make 6 units, or
    // 12 bytes.
    EXPECT_EQ(ZStringUtil::ToWide(text, &wide), 6 * 2);
    const std::u16string expected = u"a\u00E9\u20AC\U0001F600";
    EXPECT_EQ(std::u16string(wide), expected);

    char* back = nullptr;
    // Again the terminator is included: 1 + 2 + 3 + 4 + 1 = 11 bytes.
    EXPECT_EQ(ZStringUtil::FromWide(wide, &back), static_cast<i32>(strlen(text)) + 1);
    EXPECT_STREQ(back, text);
    delete[] wide;
    delete[] back;

    const char* nullText = nullptr;
    // wide still holds the address deleted above, so the null check proves that the call sets its
    // output even when there is nothing to convert.
    EXPECT_EQ(ZStringUtil::ToWide(nullText, &wide), 0);
    EXPECT_EQ(wide, nullptr);
}

TEST(ZStringUtil, MalformedUtf8BecomesReplacementCharacters)
{
    // A sequence that is valid so far but cut short becomes one replacement character, so E2 82
    // before A gives a single one and the A survives. Bytes that can never form a valid sequence
    // are replaced one by one: in ED A0 80, A0 may not follow ED, which gives three.
    struct Case
    {
        const char* bytes;
        std::u16string wide;
    } cases[] = {
        {"\xC3", u"\uFFFD"},                             // cut off at the end
        {"a\xE2\x82", u"a\uFFFD"},                       // cut off after two of three bytes
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                   // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},         // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond U+10FFFF
        {"\xFF" "b", u"\uFFFDb"},
        {"\x80x", u"\uFFFDx"},
        {"\xE2\x82" "A", u"\uFFFDA"},
    };
    for (const Case& c : cases)
    {
        char16_t* wide = nullptr;
        const i32 size = ZStringUtil::ToWide(c.bytes, &wide);
        EXPECT_EQ(std::u16string(wide), c.wide) << c.bytes;
        // Units plus the terminator, times two bytes each.
        EXPECT_EQ(size, static_cast<i32>((c.wide.size() + 1) * 2));
        delete[] wide;
    }
}

TEST(ZStringUtil, UnpairedSurrogatesBecomeReplacementCharacters)
{
    // The high surrogate is followed by an ordinary letter, which must not be swallowed as its
    // second half.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
    char* narrow = nullptr;
    // Each replacement character takes 3 bytes in UTF-8: 1 + 3 + 1 + 3 and the terminator make 9.
    EXPECT_EQ(ZStringUtil::FromWide(lone, &narrow), 9);
    EXPECT_STREQ(narrow, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    delete[] narrow;

    const char16_t highAtEnd[] = {0xD83D, 0};
    // The high surrogate is followed directly by the terminator, which must still end the text: 3
    // + 1 bytes.
    EXPECT_EQ(ZStringUtil::FromWide(highAtEnd, &narrow), 4);
    EXPECT_STREQ(narrow, "\xEF\xBF\xBD");
    delete[] narrow;
}

TEST(ZStringUtil, FindNoCaseInScratch)
{
    // The scratch is one shared buffer that the search reads implicitly, so the text has to be put
    // there first. It is not owned by the caller.
    char* scratch = ZStringUtil::GetScratch();
    strcpy(scratch, "SetVolume");
    EXPECT_EQ(ZStringUtil::FindNoCaseInScratch("VOL"), scratch + 3);
    EXPECT_EQ(ZStringUtil::FindNoCaseInScratch("setvolume"), scratch);
    EXPECT_EQ(ZStringUtil::FindNoCaseInScratch(""), scratch);
    // volumes matches up to the end of the scratch text and then needs one letter more, so a
    // partial match at the end must fail.
    EXPECT_EQ(ZStringUtil::FindNoCaseInScratch("volumes"), nullptr);
    EXPECT_EQ(ZStringUtil::FindNoCaseInScratch("SetVolumeX"), nullptr);
    EXPECT_EQ(ZStringUtil::FindNoCaseInScratch("x"), nullptr);

    // A scratch text left without its terminator is searched only to its end.
    memset(scratch, 'a', ZStringUtil::kScratchSize);
    EXPECT_EQ(ZStringUtil::FindNoCaseInScratch("A"), scratch);
    EXPECT_EQ(ZStringUtil::FindNoCaseInScratch("b"), nullptr);
    // Restores a terminator so that later users of the shared buffer find an empty text.
    scratch[0] = 0;
}

TEST(ZStringUtil, HashELF)
{
    struct Case
    {
        const char* text;
        u32 hash;
    } cases[] = {
        {"", 0u}, {"a", 0x61u}, {"MachineName-01", 0x03FC8181u}, {"\xE9t\xE9", 0x0FFF2FD9u},
    };
    // Bytes above 0x7F enter the sum as negative chars: E9 is added as 0xFFFFFFE9, which leads to
    // 0x0FFF2FD9 for the last case. Treating them as unsigned would give 0xF129 and change the
    // hashes of accented text.
    for (const Case& c : cases)
        EXPECT_EQ(ZStringUtil::HashELF(c.text), c.hash) << c.text;
}
