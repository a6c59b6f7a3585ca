/*
 * Checks ZBitmap and ZPalette against BMP and palette files composed in memory as byte strings.
 * Expected images are compared as whole files: a bitmap is written back through WriteBMP and
 * matched with the composed string, so headers, colour table, row padding and pixels are covered
 * together. Rows are stored bottom first while coordinates count from the top, and several
 * expectations depend on that flip. Refused input must return false and leave the bitmap or its
 * palette as it was.
 */
#include "render/ZBitmap.h"

#include <gtest/gtest.h>

#include "ImageBytes.h"

using namespace image_test;

namespace
{
class BitmapTest : public content_test::ContentTest
{
protected:
    // The length is passed explicitly because the image contains zero bytes, which would end a
    // string built from the pointer alone. Comparing two such strings therefore compares complete
    // files.
    static std::string Image(const ZBitmap& bitmap)
    {
        ZArray<u8> bytes;
        bitmap.WriteBMP(bytes);
        return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
    }
};

// Gives 0xAARRGGBB, the layout of the constants passed to SetPixel. Alpha is widened before the
// shift, since 0x80 or more shifted by 24 as a signed int would reach the sign bit.
uint32_t Packed(const ZColor32& c)
{
    return uint32_t(c.alpha) << 24 | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
}
} // namespace

TEST_F(BitmapTest, FilesLoadAndSaveByteForByte)
{
    BmpSpec rgb; // 3 pixels: 9 bytes padded to 12
    rgb.width = 3;
    rgb.height = 2;
    BmpSpec indexed; // 5 pixels padded to 8, with its colour table
    indexed.width = 5;
    indexed.height = 2;
    indexed.bits = 8;
    BmpSpec high; // 16-bit pixels are kept as they are
    high.width = 3;
    high.bits = 16;
    BmpSpec alpha;
    alpha.width = 2;
    alpha.bits = 32;
    struct Case
    {
        const char* name;
        std::string file;
        i32 bytesPerPixel, stride;
    };
    // Strides are the row bytes rounded up to a multiple of 4: 3 x 3 = 9 gives 12, 5 x 1 gives 8,
    // 3 x 2 = 6 gives 8, and 2 x 4 = 8 needs no padding.
    const Case cases[] = {
        {"24-bit padded", Bmp(rgb, {"abcdefghi", "jklmnopqr"}), 3, 12},
        {"8-bit", Bmp(indexed, {"\x01\x02\x03\x04\x05", "\x06\x07\x08\x09\x0A"}, {0x00112233, 0x00445566, 0x00FFFFFF}), 1, 8},
        {"16-bit", Bmp(high, {"abcdef"}), 2, 8},
        {"32-bit", Bmp(alpha, {"abcdefgh"}), 4, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadFromMemory(Bytes(c.file), Size(c.file), c.name));
        EXPECT_EQ(bitmap.bytesPerPixel, c.bytesPerPixel);
        EXPECT_EQ(bitmap.stride, c.stride);
        // Only the 8-bit file has a palette, and it holds 256 entries although the case names just
        // three colours.
        EXPECT_EQ(bitmap.palette.Count(), c.bytesPerPixel == 1 ? 256u : 0u);
        EXPECT_EQ(Image(bitmap), c.file);
    }
}

TEST_F(BitmapTest, FileThroughTheStreamManagerSavesToTheSameBytes)
{
    BmpSpec rgb;
    rgb.width = 3;
    rgb.height = 3;
    const std::string file = Bmp(rgb, {"abcdefghi", "jklmnopqr", "stuvwxyz!"});
    Write("content/Pic.bmp", file);
    // LoadFromFile finds the picture by its name inside this registered folder, whereas SaveBMP is
    // given a complete path.
    ZStreamMgr::GetInstance()->AddFolderSource(Path("content").c_str());
    ZBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromFile("Pic.bmp"));
    ASSERT_TRUE(bitmap.SaveBMP(Path("Saved.bmp").c_str()));
    EXPECT_EQ(Read(Path("Saved.bmp")), file);
    EXPECT_FALSE(bitmap.LoadFromFile("Missing.bmp"));
    EXPECT_FALSE(bitmap.SaveBMP(Path("no/such/folder/x.bmp").c_str()));
}

TEST_F(BitmapTest, UnreadableFilesAreRefusedAndLeaveTheBitmapAsItWas)
{
    BmpSpec base;
    base.width = 2;
    base.height = 2;
    // Changes a copy of the base, so each variant departs from the good file only in what its case
    // is about.
    auto variant = [&](auto change) {
        BmpSpec s = base;
        change(s);
        return s;
    };
    const std::vector<std::string> rows = {"abcdef", "ghijkl"};
    const std::string good = Bmp(base, rows);
    struct Case
    {
        const char* name;
        std::string file;
    };
    // The good file is 54 header bytes plus two rows of 6 bytes padded to 8, 70 in all. Cutting at
    // 53 loses the last header byte, and cutting at 54 + 8 leaves far less than the 1024 bytes of
    // a 256-entry colour table. With both sides 0x7FFFFFFF the image size does not fit 32 bits.
    const Case cases[] = {
        {"4-bit", Bmp(variant([](BmpSpec& s) { s.bits = 4; }), {"a", "b"})},
        {"run-length compressed", Bmp(variant([](BmpSpec& s) { s.compression = 1; }), rows)},
        {"larger info header", Bmp(variant([](BmpSpec& s) { s.infoSize = 108; }), rows)},
        {"two planes", Bmp(variant([](BmpSpec& s) { s.planes = 2; }), rows)},
        {"top-down rows", Bmp(variant([](BmpSpec& s) { s.height = -2; }), rows)},
        {"zero width", Bmp(variant([](BmpSpec& s) { s.width = 0; }), rows)},
        {"not a BMP", Bmp(variant([](BmpSpec& s) { s.type0 = 'R'; }), rows)},
        {"rows cut short", good.substr(0, good.size() - 1)},
        {"headers cut short", good.substr(0, 53)},
        {"huge size in a small file", Bmp(variant([](BmpSpec& s) { s.width = s.height = 0x7FFFFFFF; }), rows)},
        {"8-bit without its colour table", Bmp(variant([](BmpSpec& s) { s.bits = 8; }), rows).substr(0, 54 + 8)},
    };
    BmpSpec one;
    const std::string kept = Bmp(one, {"xyz"});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZBitmap bitmap;
        // A good image is loaded first so that a refused load has something to damage. Comparing
        // with it afterwards shows that a load must not touch the bitmap before the file has been
        // accepted.
        ASSERT_TRUE(bitmap.LoadFromMemory(Bytes(kept), Size(kept), "kept.bmp"));
        EXPECT_FALSE(bitmap.LoadFromMemory(Bytes(c.file), Size(c.file), "bad.bmp"));
        EXPECT_EQ(Image(bitmap), kept);
    }
    const std::string log = LogText();
    size_t lines = 0;
    // Each search resumes one character after the last hit, so a message is counted once. The good
    // loads use another name and do not add to the count, which must come to one message per
    // refused file.
    for (size_t at = log.find("Bitmap 'bad.bmp' not loaded"); at != std::string::npos;
         at = log.find("Bitmap 'bad.bmp' not loaded", at + 1))
        ++lines;
    EXPECT_EQ(lines, std::size(cases));
}

TEST_F(BitmapTest, CreateGivesStridePaletteAndFileHeaders)
{
    struct Case
    {
        i32 width, bytesPerPixel, bits;
        i32 stride, paletteCount;
        u32 bitsOffset;
    };
    // Below 8 bits the stride starts from the packed row and is then widened to one byte per
    // pixel. For 3 pixels of 4 bits, 12 bits take 2 bytes, padded to 4, which hold 8 pixels, so
    // the stride is 8. The pixel offset is 54 plus 4 bytes for each palette entry, as in 54 + 64
    // for 16 entries.
    const Case cases[] = {
        {3, 3, 24, 12, 256, 54},
        {2, 4, 32, 8, 256, 54},
        {5, 1, 8, 8, 256, 54 + 1024},
        {10, 1, 1, 32, 2, 54 + 8},   // 2 packed bytes -> 4 -> 32 one-byte pixels
        {33, 1, 1, 64, 2, 54 + 8},   // 5 packed bytes -> 8 -> 64: every pixel has its byte
        {3, 1, 4, 8, 16, 54 + 64},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.bits << " bits");
        ZBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateDIB(c.width, 3, c.bytesPerPixel, c.bits));
        EXPECT_EQ(bitmap.stride, c.stride);
        EXPECT_GE(bitmap.stride, c.width * c.bytesPerPixel);
        EXPECT_EQ(bitmap.paletteCount, c.paletteCount);
        // For 24 and 32 bits paletteCount still says 256 while the palette itself is empty, so
        // code that walks the palette must go by palette.Count().
        EXPECT_EQ(bitmap.palette.Count(), c.bytesPerPixel == 1 ? u32(c.paletteCount) : 0u);
        // The characters 'B' and 'M' read as a little-endian 16-bit number.
        EXPECT_EQ(bitmap.fileHeader.type, 0x4D42);
        EXPECT_EQ(bitmap.fileHeader.bitsOffset, c.bitsOffset);
        // The image size includes row padding: 3 pixels of 24 bits give 12 x 3 = 36 bytes and a
        // file size of 54 + 36 = 90.
        EXPECT_EQ(bitmap.infoHeader.imageSize, u32(c.stride * 3));
        EXPECT_EQ(bitmap.fileHeader.size, c.bitsOffset + u32(c.stride * 3));
        EXPECT_EQ(Image(bitmap).size(), bitmap.fileHeader.size);
    }
    ZBitmap bitmap;
    // Refused are an empty width, a pixel size of 5 bytes, and dimensions whose byte count
    // overflows 32 bits.
    EXPECT_FALSE(bitmap.CreateDIB(0, 3, 3, 24));
    EXPECT_FALSE(bitmap.CreateDIB(3, 3, 5, 40));
    EXPECT_FALSE(bitmap.CreateDIB(0x7FFFFFFF, 0x7FFFFFFF, 4, 32));
}

TEST_F(BitmapTest, PixelsAreAddressedFromTheTop)
{
    BmpSpec rgb;
    rgb.width = 2;
    rgb.height = 2;
    // Bottom row first in the file: the top-left pixel is the last row's first.
    const std::string file = Bmp(rgb, {"\x01\x02\x03\x04\x05\x06", "\x11\x12\x13\x14\x15\x16"});
    ZBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromMemory(Bytes(file), Size(file), "pic.bmp"));
    // Pixels are stored blue, green, red: bytes 11 12 13 read as red 13, green 12, blue 11, with
    // alpha filled in as FF.
    EXPECT_EQ(Packed(bitmap.GetPixel(0, 0)), 0xFF131211u);
    EXPECT_EQ(Packed(bitmap.GetPixel(1, 1)), 0xFF060504u);
    // One step beyond each of the four edges. The result has alpha 0, which tells it apart from an
    // opaque black pixel.
    for (auto [x, y] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 2}})
        EXPECT_EQ(Packed(bitmap.GetPixel(x, y)), 0u) << x << ", " << y;

    bitmap.SetPixel(1, 0, 0x80AABBCC);
    EXPECT_EQ(Packed(bitmap.GetPixel(1, 0)), 0xFFAABBCCu);
    bitmap.SetPixel(2, 0, 0x80AABBCC); // outside: nothing happens
    // Comparing the complete file shows that the outside write changed no byte, and that the
    // inside write stored just CC BB AA, dropping the alpha of 80.
    EXPECT_EQ(Image(bitmap), Bmp(rgb, {"\x01\x02\x03\x04\x05\x06", "\x11\x12\x13\xCC\xBB\xAA"}));
}

TEST_F(BitmapTest, PixelSizesReadAndWriteTheirOwnWay)
{
    struct Case
    {
        const char* name;
        i32 bytesPerPixel, bits;
        bool withPalette;
        u32 written, read;
    };
    // In the palette case red 05 of 0x12050607 is stored as index 5, and entry 5 comes back as
    // 332211 with alpha FF although the entry's own is 0. Without a palette the same index 5 is
    // repeated in all three channels.
    const Case cases[] = {
        {"32-bit keeps alpha", 4, 32, false, 0x80AABBCC, 0x80AABBCC},
        {"24-bit reads opaque", 3, 24, false, 0x80AABBCC, 0xFFAABBCC},
        {"8-bit stores red as the index, read through the palette", 1, 8, true, 0x12050607, 0xFF332211},
        {"8-bit without a palette reads grey", 1, 8, false, 0x00050000, 0xFF050505},
        {"16-bit is left alone", 2, 16, false, 0xFFFFFFFF, 0x00000000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateDIB(2, 2, c.bytesPerPixel, c.bits));
        if (c.bytesPerPixel == 1 && c.withPalette)
            bitmap.palette[5] = ZColor32(0x33, 0x22, 0x11, 0);
        // CreateDIB gives an 8-bit bitmap a palette, so the grey case has to remove it.
        if (!c.withPalette)
            bitmap.palette.Clear();
        bitmap.SetPixel(1, 1, c.written);
        EXPECT_EQ(Packed(bitmap.GetPixel(1, 1)), c.read);
        // With two rows stored bottom first, y = 1 is the first row in memory and x = 1 starts one
        // pixel in. The byte there stays zero only for 16 bits, where SetPixel writes nothing.
        EXPECT_EQ(bitmap.bits[0 * bitmap.stride + u32(c.bytesPerPixel)] != 0, c.bytesPerPixel != 2);
    }
    ZBitmap indexed; // the index wraps around the palette's entries
    // Two bits give a palette of 4 entries, so the stored index 5 reads entry 5 - 4 = 1.
    ASSERT_TRUE(indexed.CreateDIB(1, 1, 1, 2));
    indexed.palette[1] = ZColor32(9, 8, 7, 0);
    indexed.SetPixel(0, 0, 0x00050000);
    EXPECT_EQ(Packed(indexed.GetPixel(0, 0)), 0xFF090807u);
}

TEST_F(BitmapTest, CopyRowsPlacesTheSourceAndStaysInsideBothImages)
{
    ZBitmap tile, atlas;
    ASSERT_TRUE(tile.CreateDIB(2, 2, 1, 8));
    ASSERT_TRUE(atlas.CreateDIB(4, 4, 1, 8));
    // Red carries the index, so the tile holds 1 2 in its top row and 3 4 below.
    tile.SetPixel(0, 0, 0x010000);
    tile.SetPixel(1, 0, 0x020000);
    tile.SetPixel(0, 1, 0x030000);
    tile.SetPixel(1, 1, 0x040000);
    EXPECT_TRUE(ZBitmap::CopyRows(tile, atlas, 1, 2, 2, 2));
    // At (3, 3) only the tile's top-left pixel, value 1, fits the 4 x 4 atlas. Clipping, even down
    // to nothing as in the next call, still counts as success.
    EXPECT_TRUE(ZBitmap::CopyRows(tile, atlas, 3, 3, 2, 2)); // clipped to one pixel
    EXPECT_TRUE(ZBitmap::CopyRows(tile, atlas, 9, 9, 2, 2)); // wholly outside
    const u8 want[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 2, 0}, {0, 3, 4, 1}};
    for (i32 y = 0; y < 4; ++y)
        for (i32 x = 0; x < 4; ++x)
            EXPECT_EQ(atlas.RowFromTop(y)[x], want[y][x]) << x << ", " << y;
}

TEST_F(BitmapTest, PaletteFileReplacesAMatchingColourTable)
{
    std::vector<uint32_t> entries;
    for (uint32_t i = 0; i < 256; ++i)
        entries.push_back(0xF0000000u | (i << 16) | ((255 - i) << 8) | 7); // r 7, g 255-i, b i, flags F0
    const std::string full = Palette(entries, 256);
    const std::string small = Palette(std::vector<uint32_t>(entries.begin(), entries.begin() + 64), 64);
    // The 24 header bytes and 100 of the 256 entries: the header is whole but the table is not.
    const std::string cut = full.substr(0, 24 + 4 * 100);

    struct Case
    {
        const char* name;
        std::string file;
        bool replaced;
    };
    const Case cases[] = {
        {"256 entries", full, true},
        {"64 entries", small, false},
        {"entries cut short", cut, false},
        {"header cut short", full.substr(0, 23), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateDIB(2, 2, 1, 8));
        // A marker entry, which a refused file must leave in place.
        bitmap.palette[3] = ZColor32(1, 2, 3, 4);
        EXPECT_EQ(ZPalette::LoadFromMemory(bitmap, Bytes(c.file), Size(c.file), "pal"), c.replaced);
        if (c.replaced)
        {
            // Red and blue trade places, the fourth byte is cleared.
            EXPECT_EQ(bitmap.palette[3], ZColor32(7, 252, 3, 0));
            // Entry 200 is 0xF0C83707 in the file: 07 becomes red, 37 (55) green, C8 (200) blue,
            // and F0 is dropped.
            EXPECT_EQ(bitmap.palette[200], ZColor32(7, 55, 200, 0));
        }
        else
        {
            EXPECT_EQ(bitmap.palette[3], ZColor32(1, 2, 3, 4));
        }
    }
    ZBitmap rgb; // no palette: nothing to replace
    // A 24-bit bitmap is refused even with the complete 256-entry file that succeeded above.
    ASSERT_TRUE(rgb.CreateDIB(1, 1, 3, 24));
    EXPECT_FALSE(ZPalette::LoadFromMemory(rgb, Bytes(full), Size(full), "pal"));
    EXPECT_NE(LogText().find("Palette 'pal' not loaded"), std::string::npos);
}

TEST_F(BitmapTest, PaletteLoadReadsTheEnginePaletteFileWhenThereIsOne)
{
    ZBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateDIB(1, 1, 1, 8));
    ZStreamMgr::GetInstance()->AddFolderSource(Path("content").c_str());
    EXPECT_FALSE(ZPalette::Load(bitmap));
    EXPECT_TRUE(s_errors.empty()); // a missing palette file is no error

    // The folder was registered before this file existed, so the file has to be looked up at the
    // time of each Load.
    Write("content/nes_palette_w_trans.pal", Palette(std::vector<uint32_t>(256, 0x00010203), 256));
    EXPECT_TRUE(ZPalette::Load(bitmap));
    EXPECT_EQ(bitmap.palette[255], ZColor32(3, 2, 1, 0));
}
