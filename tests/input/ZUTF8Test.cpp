/*
 * Checks how ZUTF8::DecodeChar turns the bytes at the start of a text into a 16-bit code and a
 * byte length, first as UTF-8, then with a ByteHost set that makes it take single bytes.
 */
#include <gtest/gtest.h>

#include "input/ZInputHost.h"
#include "input/ZUTF8.h"

namespace
{
class ByteHost : public ZInputHost
{
public:
    bool UsesUTF8Strings() override { return false; }
};
}  // namespace

TEST(UTF8Test, DecodesOneCharacter)
{
    struct Case
    {
        const char* text;
        u16 code;
        i32 length;
    };
    const Case cases[] = {
        {"A", 0x41, 1},
        {"\xC3\xA9", 0x00E9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0xF600, 4},  // low 16 bits only
        {"\x80", 0, 0},
        {"\xC3", 0, 0},  // cut short by the end of the text: nothing read past it
        {"", 0, 1},
    };
    for (const Case& c : cases)
    {
        // No case expects -1, so a length left unwritten fails.
        i32 length = -1;
        EXPECT_EQ(ZUTF8::DecodeChar(c.text, &length), c.code) << c.text;
        EXPECT_EQ(length, c.length) << c.text;
    }
    i32 length = -1;
    EXPECT_EQ(ZUTF8::DecodeChar(nullptr, &length), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(ZUTF8::DecodeChar("\xC3\xA9", nullptr), 0x00E9);

    ByteHost bytes;
    ZInputHost::Set(&bytes);
    EXPECT_EQ(ZUTF8::DecodeChar("\xC3\xA9", &length), 0xC3);
    EXPECT_EQ(length, 1);
    // Clears the pointer before the local host goes out of scope.
    ZInputHost::Set(nullptr);
}
