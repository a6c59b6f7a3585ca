/*
 * Turns the text of a character picture into an indexed image and that image into the bytes of a
 * BMP file. Convert parses the text into a tree and walks its children once, filling the legend
 * and the colour table and collecting the rows. It then translates each row's characters through
 * the legend into palette indices. WriteBMP takes the finished image and lays out headers, colour
 * table and padded rows. It checks nothing itself, so the image must hold width x height pixels,
 * as Convert makes sure.
 */
#include "zsheet/ZSheetSource.h"

#include <cstring>

#include "zpack/ZDataSource.h"

namespace
{
// Low byte first, as BMP files need it: 0x1234 becomes 34 12. Bits above the lowest 16 are
// dropped.
void PutU16(std::vector<u8>& out, u32 v)
{
    out.push_back(static_cast<u8>(v));
    out.push_back(static_cast<u8>(v >> 8));
}

void PutU32(std::vector<u8>& out, u32 v)
{
    // The low half goes first, which keeps the whole value in little-endian order.
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// Six hexadecimal digits, with or without a leading "#".
bool ParseRGB(const char* text, ZColor32& out)
{
    if (*text == '#')
        ++text;
    // Exactly six digits make 24 bits, so the sum below cannot overflow.
    if (std::strlen(text) != 6)
        return false;
    u32 v = 0;
    for (const char* p = text; *p; ++p)
    {
        const char c = *p;
        u32 digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<u32>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<u32>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<u32>(c - 'A' + 10);
        else
            return false;
        // Each digit moves the earlier ones up four bits: "FF8000" ends as 0xFF8000, which splits
        // into red 255, green 128 and blue 0.
        v = v * 16 + digit;
    }
    out = ZColor32(static_cast<u8>(v >> 16), static_cast<u8>(v >> 8), static_cast<u8>(v));
    return true;
}

bool IsKeyIndex(i64 index)
{
    for (u8 k : ZSheetSource::kKeyIndices)
        if (index == k)
            return true;
    return false;
}
} // namespace

// Works on a local image and assigns it to out at the very end, so out keeps its old content when
// a rule is broken.
bool ZSheetSource::Convert(const char* text, u32 length, ZSheetImage& out, ZString* error)
{
    ZDataSource source;
    if (!source.Parse(text, length, error))
        return false;
    const EZNode& root = source.Root();
    if (!ZDataSource::IsNamed(root, "Sheet"))
        return source.Fail(root, "the top-level element must be <Sheet>", error);
    // The key lists end with a null pointer in place of a count; the one holding only the null
    // allows no keys at all.
    static const char* const kNoKeys[] = {nullptr};
    static const char* const kKeyKeys[] = {"Char", "Index", "Colour", nullptr};
    static const char* const kRowKeys[] = {"Pixels", nullptr};
    if (!source.CheckKeys(root, kNoKeys, error))
        return false;

    ZSheetImage image;
    for (u32 i = 0; i < 256; ++i)
        image.table[i] = ZColor32(0, 0, 0);
    // These three indices must agree with kKeyIndices, which stops the legend from giving them a
    // colour of its own.
    image.table[0] = ZColor32(255, 0, 0);
    image.table[16] = ZColor32(0, 255, 0);
    image.table[32] = ZColor32(0, 0, 255);

    // Maps a character's byte to its palette index. The mark for "no key" is -1 because 0 is a
    // valid index.
    i32 legend[256];
    for (i32& entry : legend)
        entry = -1;
    // Marks the indices that were given a colour, since a black table entry may be either the
    // default or a chosen black.
    bool coloured[256] = {};
    std::vector<const EZNode*> rows;
    for (const EZNode& child : root.GetChildren())
    {
        if (ZDataSource::IsNamed(child, "Key"))
        {
            if (!source.CheckKeys(child, kKeyKeys, error))
                return false;
            std::string ch;
            i64 index = 0;
            if (!source.ReadText(child, "Char", true, ch, error) ||
                !source.ReadInt(child, "Index", 0, 255, true, index, error))
                return false;
            // Counts bytes, so a character that UTF-8 writes with several bytes is refused.
            if (ch.size() != 1)
                return source.Fail(child, "Char must be one character", error);
            // Without the cast, a byte above 127 could become a negative array index where char is
            // signed.
            const u8 c = static_cast<u8>(ch[0]);
            if (legend[c] >= 0)
                return source.Fail(child, "the character \"" + ch + "\" has a key already", error);
            legend[c] = static_cast<i32>(index);
            if (const char* colour = ZDataSource::Value(child, "Colour"))
            {
                if (IsKeyIndex(index))
                    return source.Fail(child, "index " + std::to_string(index) +
                                                  " holds a key colour; leave out Colour", error);
                ZColor32 rgb;
                if (!ParseRGB(colour, rgb))
                    return source.Fail(child, "Colour must be six hexadecimal digits (RRGGBB)", error);
                // Several characters may share an index and repeat its colour. A second key for
                // index 5 may say FF0000 again, but not 00FF00.
                if (coloured[index] && !(image.table[index] == rgb))
                    return source.Fail(child, "index " + std::to_string(index) + " has another colour already",
                                       error);
                image.table[index] = rgb;
                coloured[index] = true;
            }
        }
        else if (ZDataSource::IsNamed(child, "Row"))
        {
            if (!source.CheckKeys(child, kRowKeys, error))
                return false;
            std::string pixels;
            if (!source.ReadText(child, "Pixels", true, pixels, error))
                return false;
            // Rows are only collected here and translated after the loop, so a key may stand below
            // the rows that use it. The pointers stay valid because source, which holds the tree,
            // lives until the function returns.
            rows.push_back(&child);
        }
        else
        {
            return source.Fail(child, "<Sheet> holds no <" + ZDataSource::NameOf(child) + ">", error);
        }
    }
    if (rows.empty())
        return source.Fail(root, "the sheet has no <Row>", error);

    image.height = static_cast<i32>(rows.size());
    for (const EZNode* row : rows)
    {
        // Value cannot give null here: the first pass returned early for a row without Pixels.
        const std::string pixels = ZDataSource::Value(*row, "Pixels");
        // The first row sets the width that the others are held to. It must not be empty, so the
        // width is at least 1.
        if (row == rows.front())
        {
            if (pixels.empty())
                return source.Fail(*row, "a row must hold at least one pixel", error);
            image.width = static_cast<i32>(pixels.size());
        }
        if (static_cast<i32>(pixels.size()) != image.width)
            return source.Fail(*row, "the row has " + std::to_string(pixels.size()) + " pixels, the first row " +
                                         std::to_string(image.width), error);
        for (char c : pixels)
        {
            const i32 index = legend[static_cast<u8>(c)];
            if (index < 0)
                return source.Fail(*row, std::string("the character \"") + c + "\" has no key", error);
            image.pixels.push_back(static_cast<u8>(index));
        }
    }
    out = image;
    return true;
}

void ZSheetSource::WriteBMP(const ZSheetImage& image, std::vector<u8>& out)
{
    // BMP rows are padded to a multiple of four bytes: a width of 5 gives 8, a width of 8 stays 8.
    const u32 stride = (static_cast<u32>(image.width) + 3) & ~3u;
    // File header, information header and 256 table entries of four bytes, 1078 bytes together.
    // This is where the pixels start, so it must match what is written before them.
    const u32 bitsOffset = 14 + 40 + 256 * 4;
    const u32 imageSize = stride * static_cast<u32>(image.height);
    out.clear();
    out.reserve(bitsOffset + imageSize);
    // File header.
    out.push_back('B');
    out.push_back('M');
    PutU32(out, bitsOffset + imageSize);
    PutU32(out, 0);
    PutU32(out, bitsOffset);
    // Information header.
    PutU32(out, 40);
    PutU32(out, static_cast<u32>(image.width));
    // A positive height means that the rows are stored from the bottom up, which is why the last
    // loop runs backwards.
    PutU32(out, static_cast<u32>(image.height));
    PutU16(out, 1);
    PutU16(out, 8);
    PutU32(out, 0);
    PutU32(out, imageSize);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 256);
    PutU32(out, 0);
    // The file wants blue, green, red and a zero byte for each entry, not the order in which
    // ZColor32 is constructed.
    for (const ZColor32& c : image.table)
    {
        out.push_back(c.blue);
        out.push_back(c.green);
        out.push_back(c.red);
        out.push_back(0);
    }
    for (i32 y = image.height - 1; y >= 0; --y)
    {
        const u8* row = image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width);
        out.insert(out.end(), row, row + image.width);
        // Adds the 0 to 3 zero bytes that fill the row up to the stride.
        out.insert(out.end(), stride - static_cast<u32>(image.width), 0);
    }
}
