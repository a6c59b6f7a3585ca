// ".uv" glyph tables and the font generator on a DejaVu face.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/ZFileUtil.h"
#include "platform/ZPlatform.h"
#include "render/ZBitmap.h"
#include "render/ZFont.h"
#include "render/ZFontGenerator.h"
#include "render/ZGlyphTable.h"

namespace
{
// The values are ones whose loss would show: code 0x0416 needs two bytes, the left hang is
// negative, and the last of the 56 metric bytes is set. The record can be reused for 'x' because
// Add stores a copy.
ZGlyphTable SampleTable()
{
    ZGlyphTable t;
    t.SetMetric(0, 13);
    t.SetMetric(1, 10);
    t.metrics[55] = 0x26;
    ZGlyphTableRecord a;
    a.code = 0x0416;
    a.width = 9;
    a.u1 = 0.25f;
    a.v1 = 0.5f;
    a.u2 = 0.75f;
    a.v2 = 1.0f;
    a.leftHang = -2;
    a.rightHang = 3;
    t.glyphs.Add(a);
    a.code = 'x';
    a.leftHang = 1;
    t.glyphs.Add(a);
    return t;
}
}  // namespace

TEST(GlyphTableTest, WriteReadRoundTripAndDamagedFiles)
{
    const ZGlyphTable t = SampleTable();
    ZArray<u8> bytes;
    t.Write(bytes);
    // 12 header bytes, 56 of metrics and two records of 30 make 128. A record is one byte longer
    // than in the older form, whose code takes a single byte.
    ASSERT_EQ(bytes.Count(), 12u + 56u + 2u * 30u);
    EXPECT_EQ(std::memcmp(bytes.Data(), "font", 4), 0);
    ZGlyphTable back;
    ZString error;
    ASSERT_TRUE(back.Read(bytes.Data(), bytes.Count(), &error)) << error.GetText();
    EXPECT_FALSE(back.oldForm);
    EXPECT_EQ(std::memcmp(back.metrics, t.metrics, 56), 0);
    ASSERT_EQ(back.glyphs.Count(), 2u);
    EXPECT_EQ(back.glyphs[0].code, 0x0416);
    EXPECT_EQ(back.glyphs[0].leftHang, -2);
    EXPECT_FLOAT_EQ(back.glyphs[0].u2, 0.75f);
    ZArray<u8> again;
    // Writing the table that was read must give the same bytes, which also covers the fields not
    // compared one by one.
    back.Write(again);
    ASSERT_EQ(again.Count(), bytes.Count());
    EXPECT_EQ(std::memcmp(again.Data(), bytes.Data(), bytes.Count()), 0);

    // Cut anywhere, the file is refused; a count beyond the data too.
    for (u32 cut : {0u, 7u, 60u, bytes.Count() - 1})
        EXPECT_FALSE(back.Read(bytes.Data(), cut, &error)) << cut;
    // Byte 8 is the low byte of the glyph count; 255 records would need 7650 bytes where 60
    // follow.
    bytes[8] = 0xFF;
    EXPECT_FALSE(back.Read(bytes.Data(), bytes.Count(), &error));
}

TEST(GlyphTableTest, OlderFormHasOneByteCodesAndFontLoadOverwrites)
{
    // The older layout has no "font" mark and opens with the count: 4 + 56 + 29 bytes for one
    // glyph. The fields are packed, so the width starts right after the one-byte code, at offset
    // 61.
    std::string old;
    auto put32 = [&old](u32 v) { old.append(reinterpret_cast<const char*>(&v), 4); };
    put32(1);                     // count
    std::string metrics(56, '\0');
    metrics[0] = 12;              // height
    old += metrics;
    old += 'Q';
    put32(5);
    const f32 uv[4] = {0.f, 0.f, 0.5f, 0.5f};
    old.append(reinterpret_cast<const char*>(uv), 16);
    put32(0);
    put32(1);
    ZGlyphTable t;
    ASSERT_TRUE(t.Read(reinterpret_cast<const u8*>(old.data()), u32(old.size()), nullptr));
    EXPECT_TRUE(t.oldForm);
    ASSERT_EQ(t.glyphs.Count(), 1u);
    EXPECT_EQ(t.glyphs[0].code, 'Q');
    EXPECT_EQ(t.glyphs[0].width, 5u);

    ZFont font;
    ASSERT_TRUE(font.LoadFromMemory(reinterpret_cast<const u8*>(old.data()), u32(old.size()), "old.uv"));
    // A second load replaces the first: appending would leave two glyphs.
    ASSERT_TRUE(font.LoadFromMemory(reinterpret_cast<const u8*>(old.data()), u32(old.size()), "old.uv"));
    EXPECT_EQ(font.GetGlyphCount(), 1u);
    EXPECT_EQ(font.GetLineHeight(), 12);
    // 20 bytes end inside the metrics. The refused load must leave the font with its earlier
    // glyph.
    EXPECT_FALSE(font.LoadFromMemory(reinterpret_cast<const u8*>(old.data()), 20, "cut.uv"));
    EXPECT_EQ(font.GetGlyphCount(), 1u);
}

TEST(FontGeneratorTest, OutputNamesStayInTheirFolder)
{
    EXPECT_STREQ(ZFontGenerator::MakeOutputName("DejaVu Sans", 8, 13, 256).GetText(), "DejaVu Sans 8 (13) (256 x 256)");
    // Dots and slashes of both kinds turn into '_' one for one, so a face name cannot lead out of
    // the output folder.
    EXPECT_STREQ(ZFontGenerator::MakeOutputName("../..\\x/y", 8, 13, 256).GetText(), "______x_y 8 (13) (256 x 256)");
    EXPECT_LE(ZFontGenerator::MakeOutputName(std::string(200, 'a').c_str(), 8, 13, 256).Length(), 50);
}

TEST(FontGeneratorTest, DejaVuFaceMakesA528GlyphTableAndItsFiles)
{
    ZPlatform::SetMessageBoxesEnabled(false);
    if (!ZFileUtil::FileExists(ZFontGenerator::kDefaultFontFile))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "zfontgen_test";
    // An earlier run that stopped at an ASSERT leaves its files behind, and they could pass for
    // this run's output.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    ZString folder, name;
    ASSERT_TRUE(ZFontGenerator::Generate(ZFontGenerator::kDefaultFontFile, 8, root.c_str(), &folder, &name));
    EXPECT_STREQ(name.GetText(), "DejaVu Sans 8 (13) (256 x 256)");
    const std::filesystem::path stem = root / "Font Output" / name.GetText() / name.GetText();

    FILE* f = std::fopen((stem.string() + ".uv").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char* data = nullptr;
    // ReadWholeFile allocates the buffer and the caller frees it. Table and image are used after
    // the free, so each must hold its own copy.
    const u32 size = ZFileUtil::ReadWholeFile(f, &data);
    std::fclose(f);
    ZGlyphTable table;
    ASSERT_TRUE(table.Read(reinterpret_cast<const u8*>(data), size, nullptr));
    std::free(data);
    ASSERT_EQ(table.glyphs.Count(), ZFontGenerator::kCharacterCount);
    EXPECT_EQ(table.GetCellHeight(), 13);
    EXPECT_EQ(table.glyphs[0].code, 0x20);
    // The codes are not one run: index 527 would be 0x22F if they were. Index = code - 0x20 holds
    // in the first run, which is why 'A' is found at 33.
    EXPECT_EQ(table.glyphs[527].code, 0x206F);
    // 'A' sits inside the image, its box one cell high, and is drawn.
    const ZGlyphTableRecord& a = table.glyphs['A' - 0x20];
    EXPECT_GT(a.width, 3u);
    EXPECT_NEAR((a.v2 - a.v1) * 256.0f, 13.0f, 1e-3);
    EXPECT_NEAR((a.u2 - a.u1) * 256.0f, f32(a.width), 1e-3);
    ZBitmap image;
    f = std::fopen((stem.string() + ".bmp").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    const u32 bmpSize = ZFileUtil::ReadWholeFile(f, &data);
    std::fclose(f);
    ASSERT_TRUE(image.LoadFromMemory(reinterpret_cast<const u8*>(data), bmpSize, "generated.bmp"));
    std::free(data);
    u32 lit = 0;
    for (i32 y = i32(a.v1 * 256); y < i32(a.v2 * 256); ++y)
        for (i32 x = i32(a.u1 * 256); x < i32(a.u2 * 256); ++x)
            lit += image.GetPixel(x, y).red > 128;
    EXPECT_GT(lit, 5u);
    // The readable copy lists the same codes.
    EXPECT_TRUE(std::filesystem::exists(stem.string() + ".txt"));
    std::filesystem::remove_all(root);
}

TEST(FontGeneratorTest, UnreadableFaceWritesNothing)
{
    ZGlyphTable table;
    ZBitmap image;
    // A face that cannot be opened leaves the table without records, so no half-made font comes
    // out.
    EXPECT_FALSE(ZFontGenerator::Render("/nonexistent/face.ttf", 8, table, image, nullptr));
    EXPECT_EQ(table.glyphs.Count(), 0u);
}
