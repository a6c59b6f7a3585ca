/*
 * Checks a stream that packs fields of 1 to 32 bits into 32-bit words, the first field at the top
 * of the first word. The tests mostly write a list of fields, look at the words, and read into a
 * list with the same widths. Reading walks a position that starts at 0 and grows by the width of
 * each field, so the widths given must repeat those written.
 */
#include <gtest/gtest.h>

#include "core/ZBitStream.h"

namespace
{
ZArray<ZBitField> Fields(std::initializer_list<ZBitField> list)
{
    ZArray<ZBitField> a;
    for (const ZBitField& f : list)
        a.Add(f);
    return a;
}

// Widths only, values cleared.
ZArray<ZBitField> Blank(const ZArray<ZBitField>& fields)
{
    ZArray<ZBitField> a = fields;
    // With this filler, a field that reading skips or merely adds bits to fails the comparison.
    for (ZBitField& f : a)
        f.value = 0xDEADBEEF;
    return a;
}
} // namespace

TEST(ZBitStream, PacksMostSignificantBitFirst)
{
    ZBitStream s;
    const ZArray<ZBitField> fields = Fields({{5, 3}, {1, 1}, {0xFFFF, 16}});
    s.WriteFields(fields);
    EXPECT_EQ(s.GetBitCount(), 20);
    ASSERT_EQ(s.GetWords().Count(), 1u);
    // Bits 101, 1 and sixteen ones fill the top 20 bits; the low 12 stay 0.
    EXPECT_EQ(s.GetWords()[0], 0xBFFFF000u);

    ZArray<ZBitField> read = Blank(fields);
    s.ReadFields(read);
    EXPECT_EQ(read[0].value, 5u);
    EXPECT_EQ(read[1].value, 1u);
    EXPECT_EQ(read[2].value, 0xFFFFu);
}

TEST(ZBitStream, FieldsStraddlingWordsRoundTrip)
{
    const ZArray<ZBitField> fields = Fields({
        {0xABCDE, 20},
        {0x9ABCD, 20},      // bits 20..39: spans words 0 and 1
        {0xFFFFFFFF, 32},   // bits 40..71: spans words 1 and 2
        {0, 1},
        {0x12345678, 32},   // bits 73..104
        {1, 1},
        {0x7FFFFFF, 27},    // bits 106..132
        {0x2AAAAAAA, 31},
    });
    ZBitStream s;
    s.WriteFields(fields);
    EXPECT_EQ(s.GetBitCount(), 20 + 20 + 32 + 1 + 32 + 1 + 27 + 31);
    EXPECT_EQ(s.GetWords().Count(), (static_cast<u32>(s.GetBitCount()) + 31) / 32);
    // The first word ends with 9AB, the top 12 bits of the second field; its other 8 bits open the
    // next word.
    EXPECT_EQ(s.GetWords()[0], 0xABCDE9ABu);
    ZArray<ZBitField> read = Blank(fields);
    s.ReadFields(read);
    for (u32 i = 0; i < fields.Count(); ++i)
        EXPECT_EQ(read[i].value, fields[i].value) << "field " << i;
}

TEST(ZBitStream, WholeWordAtPositionZero)
{
    ZBitStream s;
    // A field of 32 bits at the start of a word is the edge case for shifts: shifting a 32-bit
    // value by 32 is undefined in C++.
    s.WriteFields(Fields({{0xFFFFFFFF, 32}, {0x80000001, 32}}));
    ZBitField f{0, 32};
    i32 pos = 0;
    s.ReadField(f, pos);
    EXPECT_EQ(f.value, 0xFFFFFFFFu);
    EXPECT_EQ(pos, 32);
    s.ReadField(f, pos);
    EXPECT_EQ(f.value, 0x80000001u);
}

TEST(ZBitStream, ValueWiderThanItsFieldDoesNotSpillIntoEarlierBits)
{
    ZBitStream s;
    s.WriteFields(Fields({{0, 4}, {0x1F, 4}})); // 0x1F does not fit in 4 bits
    // The low four bits, F, are stored; an unmasked 0x1F would give 0x1F000000 and change the
    // field before it.
    EXPECT_EQ(s.GetWords()[0], 0x0F000000u);
    s.AppendField({0x3, 0});  // width 0: nothing
    s.AppendField({0x3, 33}); // beyond 32: nothing
    EXPECT_EQ(s.GetBitCount(), 8);
}

TEST(ZBitStream, ReadingPastTheEndGivesZeros)
{
    ZBitStream s;
    s.WriteFields(Fields({{0x7, 3}}));
    // The second field starts inside the word at bit 3 and ends past it at bit 34; the last two
    // start beyond the word.
    ZArray<ZBitField> read = Fields({{0, 3}, {0, 32}, {0, 20}, {0, 32}});
    read[1].value = read[2].value = read[3].value = 0xFFFF;
    s.ReadFields(read);
    EXPECT_EQ(read[0].value, 7u);
    EXPECT_EQ(read[1].value, 0u);
    EXPECT_EQ(read[2].value, 0u);
    EXPECT_EQ(read[3].value, 0u);
}

TEST(ZBitStream, WriteFieldsStartsAfresh)
{
    ZBitStream s;
    s.WriteFields(Fields({{0xFFFFFFFF, 32}, {0xFFFFFFFF, 32}, {0xFFFFFFFF, 32}}));
    s.WriteFields(Fields({{1, 2}}));
    EXPECT_EQ(s.GetBitCount(), 2);
    ASSERT_EQ(s.GetWords().Count(), 1u);
    EXPECT_EQ(s.GetWords()[0], 0x40000000u);
}

TEST(ZBitStream, FromBytesAndSwap)
{
    const u8 bytes[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    // 52 bits: six whole bytes are copied into two words.
    ZBitStream s(52, bytes);
    EXPECT_EQ(s.GetBitCount(), 52);
    ASSERT_EQ(s.GetWords().Count(), 2u);
    EXPECT_EQ(s.GetWords()[0], 0x44332211u);
    // The bytes enter a word lowest first. 0x77 would hold the last 4 of the 52 bits but, as an
    // incomplete byte, is left out.
    EXPECT_EQ(s.GetWords()[1], 0x00006655u);

    s.SwapWordBytes();
    EXPECT_EQ(s.GetWords()[0], 0x11223344u);
    EXPECT_EQ(s.GetWords()[1], 0x55660000u);
    // After the swap the stream reads the bytes in order.
    ZArray<ZBitField> read = Fields({{0, 8}, {0, 12}, {0, 20}});
    s.ReadFields(read);
    EXPECT_EQ(read[0].value, 0x11u);
    EXPECT_EQ(read[1].value, 0x223u);
    // 344 comes from the end of the first word and 55 from the start of the second.
    EXPECT_EQ(read[2].value, 0x34455u);
    s.SwapWordBytes();
    EXPECT_EQ(s.GetWords()[0], 0x44332211u);
    EXPECT_EQ(s.GetWords()[1], 0x00006655u);

    // A null source gives zeroed words for the stated 40 bits; a negative count gives an empty
    // stream.
    ZBitStream empty(40, nullptr);
    EXPECT_EQ(empty.GetWords().Count(), 2u);
    EXPECT_EQ(empty.GetWords()[1], 0u);
    ZBitStream negative(-5, bytes);
    EXPECT_EQ(negative.GetBitCount(), 0);
    EXPECT_EQ(negative.GetWords().Count(), 0u);
}
