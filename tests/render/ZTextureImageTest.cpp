/*
 * Checks how DDS and BMP files held in memory become a ZTextureImage. Test files are put together
 * from a header description and chosen pixel bytes, then loaded, and the result is compared down
 * to single bytes. An image keeps its pixels in one data buffer, and its level entries give the
 * size and offset of each part, with all levels of one face before those of the next. The refusal
 * tests check that a failed load leaves no pixel data behind and writes a log line with the
 * texture's name.
 */
#include "render/ZTextureImage.h"

#include "render/ZBitmap.h"

#include <gtest/gtest.h>

#include "ImageBytes.h"

using namespace image_test;

namespace
{
class TextureImageTest : public content_test::ContentTest
{
};

// What one mip level should look like once loaded; size is in bytes. Offsets are left out because
// the test adds them up itself.
struct LevelShape
{
    uint32_t width, height, size;
};

// A header to build a file from and the image expected from it. Faces is 1, or 6 for a cube map,
// and the levels are the same for each face.
struct DdsCase
{
    const char* name;
    DdsHeader header;
    ZPixelFormat format;
    uint32_t faces;
    std::vector<LevelShape> levels; // of one face
};

// Bytes of one face with all its mips; the DXT1 chain below gives 32 + 8 + 8 + 8 = 56.
uint32_t FaceBytes(const std::vector<LevelShape>& levels)
{
    uint32_t total = 0;
    for (const LevelShape& l : levels)
        total += l.size;
    return total;
}
} // namespace

TEST_F(TextureImageTest, DdsLayoutsGiveTheirLevelsFaceMajor)
{
    // Compressed sizes count whole 4 x 4 blocks, 8 bytes each for DXT1 and 16 for DXT3 and DXT5,
    // rounded up: 5 x 4 in DXT5 takes two blocks, 32 bytes, and a 1 x 1 DXT1 level still takes 8.
    // Mip sides halve but stop at 1, so 4 x 1 goes to 2 x 1 and 1 x 1.
    const DdsCase cases[] = {
        {"32-bit", {.width = 4, .height = 2}, ZPixelFormat::BGRA8, 1, {{4, 2, 32}}},
        {"mip count without its flag", {.width = 4, .height = 2, .mipCount = 3}, ZPixelFormat::BGRA8, 1, {{4, 2, 32}}},
        {"DXT1 chain to 1x1",
         {.width = 8, .height = 8, .mipCount = 4, .mipFlag = true, .fourCC = "DXT1"},
         ZPixelFormat::DXT1,
         1,
         {{8, 8, 32}, {4, 4, 8}, {2, 2, 8}, {1, 1, 8}}},
        {"DXT2 read as DXT3", {.width = 4, .height = 8, .fourCC = "DXT2"}, ZPixelFormat::DXT3, 1, {{4, 8, 32}}},
        {"DXT4 read as DXT5", {.width = 5, .height = 4, .fourCC = "DXT4"}, ZPixelFormat::DXT5, 1, {{5, 4, 32}}},
        {"DXT5 cube map with mips",
         {.width = 8, .height = 8, .mipCount = 2, .mipFlag = true, .fourCC = "DXT5", .cube = true},
         ZPixelFormat::DXT5,
         6,
         {{8, 8, 64}, {4, 4, 16}}},
        {"32-bit non-square mips",
         {.width = 4, .height = 1, .mipCount = 3, .mipFlag = true},
         ZPixelFormat::BGRA8,
         1,
         {{4, 1, 16}, {2, 1, 8}, {1, 1, 4}}},
    };
    for (const DdsCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // For the DXT5 cube map this is (64 + 16) * 6 = 480 bytes.
        const uint32_t dataSize = FaceBytes(c.levels) * c.faces;
        // The pixels begin at byte 128, after the four-byte magic and the 124-byte header.
        const std::string file = Dds(c.header, dataSize);
        ZTextureImage image;
        ASSERT_TRUE(ZLoadDDS(Bytes(file), Size(file), image, c.name));
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.width, c.header.width);
        EXPECT_EQ(image.height, c.header.height);
        EXPECT_EQ(image.faceCount, c.faces);
        EXPECT_EQ(image.isCube, c.faces == 6);
        // levelCount is per face while levels lists all faces: the cube map has 2 and 12. These
        // checks stop the test before the loop could index past the expected data.
        ASSERT_EQ(image.levelCount, c.levels.size());
        ASSERT_EQ(image.levels.Count(), c.faces * c.levels.size());
        ASSERT_EQ(image.data.Count(), dataSize);
        uint32_t offset = 0;
        for (uint32_t i = 0; i < image.levels.Count(); ++i)
        {
            // The remainder picks the level within its face. In the cube map entry 3 is level 1 of
            // the second face, as 3 % 2 = 1, and its offset is 64 + 16 + 64 = 144.
            const LevelShape& want = c.levels[i % c.levels.size()];
            const ZTextureLevel& got = image.levels[i];
            EXPECT_EQ(got.width, want.width) << "level " << i;
            EXPECT_EQ(got.height, want.height) << "level " << i;
            EXPECT_EQ(got.size, want.size) << "level " << i;
            EXPECT_EQ(got.offset, offset) << "level " << i;
            offset += want.size;
        }
        // Same format in and out: the bytes are the file's, in file order.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data.Data()), dataSize),
                  file.substr(128, dataSize));
    }
}

// Each three-byte pixel gains a fourth byte of 0xFF, so offsets in the image differ from those in
// the file: level 1 starts 12 bytes into the file's pixels but at 16 in the image. The rows of 6
// bytes follow each other without padding.
TEST_F(TextureImageTest, Dds24BitPixelsWidenWithOpaqueAlpha)
{
    DdsHeader h;
    h.width = 2;
    h.height = 2;
    h.rgbBits = 24;
    h.mipFlag = true;
    h.mipCount = 2;
    // Level 0: four pixels, level 1: one pixel; bytes blue, green, red.
    const std::string pixels = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C"
                               "\x10\x20\x30";
    const std::string file = DdsHeaderBytes(h) + pixels;
    ZTextureImage image;
    ASSERT_TRUE(ZLoadDDS(Bytes(file), Size(file), image, "rgb.dds"));
    EXPECT_EQ(image.format, ZPixelFormat::BGRX8);
    ASSERT_EQ(image.levels.Count(), 2u);
    EXPECT_EQ(image.levels[0].size, 16u);
    EXPECT_EQ(image.levels[1].offset, 16u);
    EXPECT_EQ(image.levels[1].size, 4u);
    // Five pixels of four bytes each make the 20.
    const std::string want = std::string("\x01\x02\x03\xFF\x04\x05\x06\xFF\x07\x08\x09\xFF\x0A\x0B\x0C\xFF"
                                         "\x10\x20\x30\xFF",
                                         20);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data.Data()), image.data.Count()), want);
}

TEST_F(TextureImageTest, DdsCubeFacesKeepTheirOrder)
{
    DdsHeader h;
    h.width = 1;
    h.height = 1;
    h.cube = true;
    std::string file = DdsHeaderBytes(h);
    // Faces are filled with the letters A to F, so a swapped face shows up by its letter.
    for (char face = 0; face < 6; ++face)
        file += std::string(4, char('A' + face)); // one 32-bit pixel per face
    ZTextureImage image;
    ASSERT_TRUE(ZLoadDDS(Bytes(file), Size(file), image, "cube.dds"));
    ASSERT_EQ(image.levels.Count(), 6u);
    // With one level per face the level index is also the face index.
    for (uint32_t face = 0; face < 6; ++face)
        EXPECT_EQ(image.data[image.levels[face].offset], uint8_t('A' + face)) << "face " << face;
}

TEST_F(TextureImageTest, DamagedOrUnsupportedDdsFilesAreRefusedWithALogLine)
{
    DdsHeader plain; // 4x4, 32-bit: 64 bytes of pixels
    const std::string good = Dds(plain, 64);
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // Each variant starts as a copy of a valid header and spoils one property, so that the refusal
    // can be put down to that property.
    DdsHeader wideHeader = plain, zero = plain, mips = plain, atiCode = plain, rgb16 = plain, cube = plain,
              huge = plain, hugeBlocks = plain;
    wideHeader.headerSize = 4000;
    zero.width = 0;
    // The file made from this gets 4096 bytes, more than such a chain could use, so it is the
    // level count that fails and not a lack of data.
    mips.mipFlag = true;
    mips.mipCount = 4; // 4x4 has 3 levels
    atiCode.fourCC = "ATI2";
    rgb16.rgbBits = 16;
    // Each 4 x 2 face takes 32 bytes and the file holds six of them, so only the oblong shape is
    // wrong.
    cube.cube = true;
    cube.height = 2;
    // Width * height * 4 worked out in 32 bits would wrap round to 4 bytes and seem to fit the 64
    // in the file.
    huge.width = huge.height = 0xFFFFFFFFu;
    hugeBlocks = huge;
    hugeBlocks.fourCC = "DXT5";
    hugeBlocks.mipFlag = true;
    // 32 levels is exactly what this size allows, so the count passes and the size has to be
    // caught. Rounding the width up to blocks as (w + 3) / 4 would wrap to 0 in 32 bits.
    hugeBlocks.mipCount = 32;
    const Case cases[] = {
        {"empty", ""},
        {"header cut short", good.substr(0, 100)},
        {"not DDS", "DDX" + good.substr(3)},
        {"header size not 124", Dds(wideHeader, 64)},
        {"pixels one byte short", good.substr(0, good.size() - 1)},
        {"zero width", Dds(zero, 64)},
        {"more mips than the size allows", Dds(mips, 4096)},
        {"unknown four-character code", Dds(atiCode, 64)},
        {"16-bit RGB", Dds(rgb16, 64)},
        {"cube map with oblong faces", Dds(cube, 6 * 32)},
        {"huge size in a small file", Dds(huge, 64)},
        {"huge compressed chain in a small file", Dds(hugeBlocks, 64)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZTextureImage image;
        // A stale value going in shows that the loader resets the image and does not just leave it
        // untouched.
        image.width = 7; // left empty on failure
        EXPECT_FALSE(ZLoadDDS(Bytes(c.bytes), Size(c.bytes), image, "bad.dds"));
        EXPECT_EQ(image.width, 0u);
        EXPECT_EQ(image.levels.Count(), 0u);
        EXPECT_EQ(image.data.Count(), 0u);
    }
    // All cases load under one name, so counting its message over the whole log must give one for
    // each case.
    const std::string log = LogText();
    size_t lines = 0;
    for (size_t at = log.find("Texture 'bad.dds' not loaded"); at != std::string::npos;
         at = log.find("Texture 'bad.dds' not loaded", at + 1))
        ++lines;
    EXPECT_EQ(lines, std::size(cases));
    EXPECT_NE(log.find("four-character code is not DXT1 to DXT5"), std::string::npos);
}

TEST_F(TextureImageTest, BmpBecomesTopDownBgraAsTheBitmapReadsIt)
{
    // 3 x 2 24-bit (rows padded to 12 bytes), an 8-bit one through its
    // colour table, and a 32-bit one keeping its alpha.
    BmpSpec rgb;
    rgb.width = 3;
    rgb.height = 2;
    // Rows are passed in file order, bottom row first, so the second one comes out on top. Nine
    // bytes of pixels leave three of padding per row, and the 0x7E passed last must not turn up
    // among the texels.
    const std::string rgbFile = Bmp(rgb, {"\x01\x02\x03\x04\x05\x06\x07\x08\x09", "\x11\x12\x13\x14\x15\x16\x17\x18\x19"},
                                    {}, '\x7E');
    BmpSpec indexed;
    indexed.width = 2;
    indexed.bits = 8;
    // The length is given because the second index is a zero byte, which would end a plain
    // literal. Index 1 picks 0xFF102030, stored as 30 20 10; index 0 picks 0x00AABBCC, whose zero
    // top byte is ignored and becomes 0xFF.
    const std::string indexedFile = Bmp(indexed, {std::string("\x01\x00", 2)}, {0x00AABBCC, 0xFF102030});
    BmpSpec alpha;
    alpha.bits = 32;
    const std::string alphaFile = Bmp(alpha, {"\x01\x02\x03\x80"});
    struct Case
    {
        const char* name;
        std::string file;
        uint32_t width, height;
        std::string texels; // top-down BGRA
    };
    // None of the expected texels holds a zero byte, so plain literals convert to strings at full
    // length.
    const Case cases[] = {
        {"24-bit padded", rgbFile, 3, 2,
         "\x11\x12\x13\xFF\x14\x15\x16\xFF\x17\x18\x19\xFF\x01\x02\x03\xFF\x04\x05\x06\xFF\x07\x08\x09\xFF"},
        {"8-bit", indexedFile, 2, 1, "\x30\x20\x10\xFF\xCC\xBB\xAA\xFF"},
        {"32-bit", alphaFile, 1, 1, "\x01\x02\x03\x80"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZTextureImage image;
        ASSERT_TRUE(ZLoadBMP(Bytes(c.file), Size(c.file), image, c.name));
        EXPECT_EQ(image.format, ZPixelFormat::BGRA8);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        ASSERT_EQ(image.levels.Count(), 1u);
        EXPECT_EQ(image.levels[0].size, c.width * c.height * 4);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data.Data()), image.data.Count()), c.texels);
    }
}

// Covers both ways in: a bitmap file with a depth that has no texture form, and a bitmap object
// that was never filled. The log gives a different reason for each.
TEST_F(TextureImageTest, BitmapsWithoutTextureColoursAreRefused)
{
    BmpSpec high;
    high.bits = 16;
    const std::string file = Bmp(high, {"\x01\x02"});
    ZTextureImage image;
    EXPECT_FALSE(ZLoadBMP(Bytes(file), Size(file), image, "high.bmp"));
    EXPECT_EQ(image.data.Count(), 0u);
    EXPECT_NE(LogText().find("Texture 'high.bmp' not loaded: bitmap has 16-bit pixels"), std::string::npos);

    ZBitmap empty;
    EXPECT_FALSE(ZTextureImageFromBitmap(empty, image, "empty"));
    EXPECT_NE(LogText().find("Texture 'empty' not loaded: bitmap is empty"), std::string::npos);
}
