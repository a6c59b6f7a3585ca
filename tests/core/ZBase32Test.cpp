/*
 * Checks a text coding of bit strings in which each symbol carries five bits, most significant
 * first. The two wrappers call ZBase32, copy the result into standard containers and free the
 * buffers, so the tests can compare values. Lengths are counted in bits on both sides: a text has
 * 8 bits per character, and decoding rounds its five-bit groups up to whole bytes, so a round trip
 * can come back longer than it began.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ZBase32.h"

namespace
{
// bits may be smaller than the data, which is then encoded in part. The text must end in a zero,
// as it is copied up to its terminator, and the buffer is the caller's to delete[].
std::string Encode(const std::vector<u8>& data, i32 bits, i32* textBits = nullptr)
{
    char* text = nullptr;
    i32 tb = -1;
    ZBase32::Encode(data.data(), bits, text, tb);
    std::string s(text);
    delete[] text;
    if (textBits)
        *textBits = tb;
    return s;
}

// The length comes from the returned bit count, not from textBits, since a short or null text
// yields fewer bytes than stated.
std::vector<u8> Decode(const char* text, i32 textBits, i32* dataBits = nullptr)
{
    u8* data = nullptr;
    i32 db = -1;
    ZBase32::Decode(text, textBits, data, db);
    std::vector<u8> v(data, data + db / 8);
    delete[] data;
    if (dataBits)
        *dataBits = db;
    return v;
}
} // namespace

TEST(ZBase32, AlphabetHasNoVowelsAndNoRepeats)
{
    EXPECT_EQ(std::strlen(ZBase32::kAlphabet), 32u);
    int digits = 0, consonants = 0, other = 0;
    for (int i = 0; i < 32; ++i)
    {
        const char c = ZBase32::kAlphabet[i];
        EXPECT_EQ(std::strchr("AEIOU", c), nullptr);
        EXPECT_EQ(ZBase32::SymbolValue(c), i) << c;
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c >= 'A' && c <= 'Z')
            ++consonants;
        else
            ++other;
    }
    // 10 digits and 21 consonants, which with the check against repeats above means each consonant
    // once, leave one of the 32 places for another character.
    EXPECT_EQ(digits, 10);
    EXPECT_EQ(consonants, 21);
    EXPECT_EQ(other, 1);
}

TEST(ZBase32, LengthsInBits)
{
    const struct
    {
        // Symbols are bits / 5 rounded up, decoded bytes are 5 * symbols / 8 rounded up: 32 bits
        // need 7 symbols, which carry 35 bits and so fill 5 bytes.
        i32 bits, symbols, decodedBytes;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {5, 1, 1}, {6, 2, 2}, {32, 7, 5}, {64, 13, 9}, {65, 13, 9}, {80, 16, 10}};
    const std::vector<u8> data(16, 0xA5);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bits);
        i32 textBits = 0, dataBits = 0;
        const std::string text = Encode(data, c.bits, &textBits);
        EXPECT_EQ(static_cast<i32>(text.size()), c.symbols);
        EXPECT_EQ(textBits, 8 * c.symbols);
        EXPECT_EQ(static_cast<i32>(Decode(text.c_str(), textBits, &dataBits).size()), c.decodedBytes);
        EXPECT_EQ(dataBits, 8 * c.decodedBytes);
    }
}

TEST(ZBase32, RoundTripAddsZeroBitsUpToAByte)
{
    const std::vector<u8> data = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    i32 textBits = 0;
    const std::string text = Encode(data, 64, &textBits);
    std::vector<u8> expected = data;
    expected.push_back(0);
    EXPECT_EQ(Decode(text.c_str(), textBits), expected);

    // Every bit pattern of the first symbols survives.
    for (int v = 0; v < 256; ++v)
    {
        const std::vector<u8> one = {static_cast<u8>(v), static_cast<u8>(255 - v)};
        i32 tb = 0;
        const std::string t = Encode(one, 16, &tb);
        const std::vector<u8> back = Decode(t.c_str(), tb);
        // 16 bits take 4 symbols, or 20 bits, which round up to 3 bytes; the last holds padding.
        ASSERT_EQ(back.size(), 3u);
        EXPECT_EQ(back[0], one[0]);
        EXPECT_EQ(back[1], one[1]);
        EXPECT_EQ(back[2], 0);
    }
}

TEST(ZBase32, BitsOfAPartialLastByteAreKept)
{
    // 12 bits: the top four bits of the second byte belong to the data, the
    // low four do not and read as 0.
    const std::vector<u8> data = {0xFF, 0xFF};
    i32 tb = 0;
    const std::string text = Encode(data, 12, &tb);
    const std::vector<u8> back = Decode(text.c_str(), tb);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], 0xFF);
    EXPECT_EQ(back[1], 0xF0);
}

TEST(ZBase32, SymbolsAreTheFiveBitGroups)
{
    // 00000000 01111111 10000000: groups 00000, 00001, 11111, 11000 and
    // 0000 filled with one zero bit.
    const std::vector<u8> data = {0x00, 0x7F, 0x80};
    const std::string text = Encode(data, 24);
    ASSERT_EQ(text.size(), 5u);
    EXPECT_EQ(text[0], ZBase32::kAlphabet[0]);
    EXPECT_EQ(text[1], ZBase32::kAlphabet[1]);
    EXPECT_EQ(text[2], ZBase32::kAlphabet[31]);
    EXPECT_EQ(text[3], ZBase32::kAlphabet[24]);
    EXPECT_EQ(text[4], ZBase32::kAlphabet[0]);
    // Five bits from bit 6 on are 00 of the first byte and 011 of the second, which is 3.
    EXPECT_EQ(ZBase32::ReadBits(data.data(), 6, 24, 5), 0x3u);
    // Bits at or beyond the count read as 0.
    EXPECT_EQ(ZBase32::ReadBits(data.data(), 8, 10, 5), 0x8u);
}

TEST(ZBase32, LowerCaseAndUnknownCharacters)
{
    const std::vector<u8> data = {0xDE, 0xAD, 0xBE, 0xEF};
    i32 tb = 0;
    const std::string upper = Encode(data, 32, &tb);
    std::string lower = upper;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    EXPECT_EQ(Decode(lower.c_str(), tb), Decode(upper.c_str(), tb));

    EXPECT_EQ(ZBase32::SymbolValue('A'), 0); // vowels are not symbols
    EXPECT_EQ(ZBase32::SymbolValue('!'), 0);
    // Unknown characters still take up a place as value 0, so three of them decode like three zero
    // symbols.
    EXPECT_EQ(Decode("A!@", 24), Decode("000", 24));
    EXPECT_EQ(ZBase32::ToUpper('q'), 'Q');
    EXPECT_EQ(ZBase32::ToUpper('#'), '#');
    EXPECT_EQ(ZBase32::ToUpper(static_cast<char>(0xE9)), static_cast<char>(0xE9));
}

TEST(ZBase32, EmptyAndShortInput)
{
    i32 tb = -1, db = -1;
    EXPECT_EQ(Encode({}, 0, &tb), "");
    EXPECT_EQ(tb, 0);
    EXPECT_TRUE(Decode("", 0, &db).empty());
    EXPECT_EQ(db, 0);
    // A text shorter than its stated length is read only up to its end.
    EXPECT_EQ(Decode("Z", 80, &db).size(), 1u);
    // One symbol is 5 bits, rounded up to 8; the 10 symbols that 80 text bits promise would have
    // given 56.
    EXPECT_EQ(db, 8);
    EXPECT_TRUE(Decode(nullptr, 80).empty());
    EXPECT_TRUE(Decode("ZZ", -8).empty());
}
