/*
 * Checks how a command line is split into words, numbers, quoted texts, entities and operators.
 * Operators come from a table shared by the whole process, which has to be built before the first
 * call and is replaced by one test that then rebuilds it. Most cases are pairs of a line and its
 * expected tokens.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ZTokenizer.h"

namespace
{
class ZTokenizerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ZTokenizer::BuildOperatorTable(); }

    // Copies each token by its length, so an empty quoted text stays in the result as an empty
    // string.
    static std::vector<std::string> Tokens(const char* line)
    {
        ZArray<ZString> out;
        ZTokenizer::Tokenize(ZString(line), out);
        std::vector<std::string> v;
        for (const ZString& t : out)
            v.emplace_back(t.GetText(), static_cast<size_t>(t.Length()));
        return v;
    }
};

using V = std::vector<std::string>;
} // namespace

TEST_F(ZTokenizerTest, OperatorTableIsSortedLongestFirst)
{
    const ZArray<ZString>& table = ZTokenizer::GetOperatorTable();
    ASSERT_EQ(table.Count(), 49u);
    // Longer operators have to come before their own beginnings: with "<<" ahead of "<<=", a
    // search in table order would split "<<=" in two.
    for (u32 i = 1; i < table.Count(); ++i)
        EXPECT_GE(table[i - 1].Length(), table[i].Length()) << i;
    EXPECT_EQ(table[0].Length(), 3);
    EXPECT_EQ(table[48].Length(), 1);
}

TEST_F(ZTokenizerTest, Lines)
{
    // A minus right before a digit belongs to the number even after a name, so "count-1" gives
    // "count" and "-1", while "a -b" keeps it as an operator. An unclosed quote runs to the end of
    // the line. Characters that fit no token, such as "@" and "$", separate tokens and are
    // dropped.
    const struct
    {
        const char* line;
        V tokens;
    } cases[] = {
        {"spawn Enemy 10 -2.5", {"spawn", "Enemy", "10", "-2.5"}},
        {"x+=1", {"x", "+=", "1"}},
        {"a<<=b", {"a", "<<=", "b"}},
        {"say \"hello world\"", {"say", "hello world"}},
        {"hp>=0", {"hp", ">=", "0"}},
        {"a==b", {"a", "==", "b"}},
        {"count-1", {"count", "-1"}},
        {"", {}},
        {" \t\r\n\v\f ", {}},
        {"a  b", {"a", "b"}},
        {"'a b'c", {"a b", "c"}},
        {"say 'it \"is\" so'", {"say", "it \"is\" so"}},
        {"go \"never closed here", {"go", "never closed here"}},
        {"x = ''", {"x", "=", ""}},
        {"<<=", {"<<="}},
        {"<<", {"<<"}},
        {"< <=", {"<", "<="}},
        {"-", {"-"}},
        {"a - b", {"a", "-", "b"}},
        {"a -b", {"a", "-", "b"}},
        {"a -1", {"a", "-1"}},
        {"&amp;x", {"&amp;", "x"}},
        {"a&&b", {"a", "&&b"}},
        {"&open", {"&open"}},
        {"a@b", {"a", "b"}},
        {"$", {}},
        {"f(a, b[2]);", {"f", "(", "a", ",", "b", "[", "2", "]", ")", ";"}},
        {"i++ **= !x != ~y", {"i", "++", "**=", "!", "x", "!=", "~", "y"}},
        {"a||b^^c", {"a", "||", "b", "^^", "c"}},
        {"#define", {"#", "define"}},
        {"v.x", {"v", ".", "x"}},
        {"_a1b2 9lives", {"_a1b2", "9", "lives"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tokens(c.line), c.tokens) << "line: " << c.line;
}

TEST_F(ZTokenizerTest, Numbers)
{
    // A number takes one "f" at most, so "2ff" leaves an "f" behind. The "x" of a hexadecimal
    // number counts only with a digit after it: "0xg" gives "0" and "xg".
    const struct
    {
        const char* line;
        V tokens;
    } cases[] = {
        {"1.5f", {"1.5f"}},
        {"1.5f;", {"1.5f", ";"}},
        {"-2", {"-2"}},
        {".25", {".25"}},
        {"-.5", {"-.5"}},
        {"-.x", {"-", ".", "x"}},
        {"1.2.3", {"1.2.3"}},
        {"2ff", {"2f", "f"}},
        {"0xff", {"0xff"}},
        {"0xab", {"0xab"}},
        {"-0x1F+1", {"-0x1F", "+", "1"}},
        {"0xg", {"0", "xg"}},
        {"0x", {"0", "x"}},
        {"3x4", {"3", "x4"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tokens(c.line), c.tokens) << "line: " << c.line;
}

TEST_F(ZTokenizerTest, OutputIsEmptiedFirst)
{
    ZArray<ZString> out;
    ZTokenizer::Tokenize(ZString("a b c d e"), out);
    // The same array is passed again: the five earlier tokens must be gone, not followed by a
    // sixth.
    ZTokenizer::Tokenize(ZString("z"), out);
    ASSERT_EQ(out.Count(), 1u);
    EXPECT_STREQ(out[0].GetText(), "z");
}

TEST_F(ZTokenizerTest, LongTokensHaveNoSizeLimit)
{
    const std::string word(5000, 'w');
    const std::string number(3000, '7');
    // The opening quote is never closed, so the token holds everything after it, the space
    // included; the expected value drops just the quote.
    const std::string quoted = "'" + std::string(4000, 'q') + " " + std::string(100, 'r');
    const std::string line = word + " " + number + "&" + std::string(2000, 'n') + " " + quoted;
    EXPECT_EQ(Tokens(line.c_str()), (V{word, number, "&" + std::string(2000, 'n'), quoted.substr(1)}));
}

TEST_F(ZTokenizerTest, CustomOperatorTable)
{
    ZArray<ZString> ops;
    ops.Add(ZString("+"));
    ops.Add(ZString("+++"));
    ops.Add(ZString("++"));
    ZTokenizer::SetOperatorTable(ops);
    // The table was given out of order, yet the longest match wins: five pluses give "+++" and
    // "++". "=" is not in this table and disappears.
    EXPECT_EQ(Tokens("a+++++b=c"), (V{"a", "+++", "++", "b", "c"}));
    // Later tests use the same table, so the built-in one is put back. The check above does not
    // end the test when it fails, so this line is still reached.
    ZTokenizer::BuildOperatorTable();
    EXPECT_EQ(Tokens("a=c"), (V{"a", "=", "c"}));
}
