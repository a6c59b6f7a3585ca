// Text layout of bitmap fonts: queueing, lines, wrapping, justification,
// batches, inline images and measuring, checked on the quads the layout
// produces (no device needed).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/LogCapture.h"
#include "core/ZTickManager.h"
#include "platform/ZPlatform.h"
#include "render/ZFont.h"
#include "render/ZGlyphSet.h"
#include "render/ZGlyphTable.h"

namespace
{
// Line height 10; 'A' 6 wide with hangs 1 and 1 (advance 8), ' ' 4 wide
// (advance 4), U+00E9 like 'A'. 'Z' has no glyph.
ZGlyphTable MakeTable()
{
    ZGlyphTable t;
    t.SetMetric(0, 10);
    ZGlyphTableRecord a;
    a.code = 'A';
    a.width = 6;
    a.u1 = 0.1f;
    a.v1 = 0.2f;
    a.u2 = 0.3f;
    a.v2 = 0.4f;
    a.leftHang = 1;
    a.rightHang = 1;
    t.glyphs.Add(a);
    ZGlyphTableRecord space;
    space.code = ' ';
    space.width = 4;
    t.glyphs.Add(space);
    ZGlyphTableRecord e = a;
    e.code = 0x00E9;
    t.glyphs.Add(e);
    return t;
}

struct Batches
{
    std::vector<std::vector<ZTextVertex>> batches;
    std::vector<ZTextVertex> All() const
    {
        std::vector<ZTextVertex> all;
        for (const auto& b : batches)
            all.insert(all.end(), b.begin(), b.end());
        return all;
    }
    static void Sink(void* user, const ZTextVertex* v, u32 quads)
    {
        static_cast<Batches*>(user)->batches.emplace_back(v, v + quads * 4);
    }
};

class FontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZPlatform::SetMessageBoxesEnabled(false);
        font.SetGlyphTable(MakeTable());
    }
    void TearDown() override { ZGlyphSetRegistry::DestroyInstance(); }

    void Queue(const std::string& text, f32 x, f32 y, f32 widthLimit = 0, f32 heightLimit = 0, f32 scale = 1)
    {
        font.QueueText(text.data(), i32(text.size()), x, y, scale, scale, 0xFFFF0000u, 0xFF0000FFu, true, widthLimit,
                       heightLimit, false);
    }
    Batches Layout()
    {
        Batches b;
        font.LayoutQueue(&Batches::Sink, &b);
        return b;
    }

    ZFont font;
};

std::string InlineCode(const char* set, const char* cell)
{
    ZInlineGlyphCode code;
    code.glyphSet = ZHashedString(set).GetValue();
    code.cell = ZHashedString(cell).GetValue();
    std::string out(1, char(0x7F));
    out.append(reinterpret_cast<const char*>(&code), sizeof(code));
    return out;
}
}  // namespace

TEST_F(FontTest, AGlyphQuadHasTheLayoutsCornersCoordinatesAndGradient)
{
    Queue("A", 20, 30);
    const auto v = Layout().All();
    ASSERT_EQ(v.size(), 4u);
    // left = 20 + 1 - 0.5, right = left + 6, top = -30 + 0.5, bottom = top - 10.
    const f32 xs[4] = {20.5f, 26.5f, 20.5f, 26.5f}, ys[4] = {-29.5f, -29.5f, -39.5f, -39.5f};
    const f32 a = (10.0f - 6.0f) / 20.0f;
    const f32 ous[4] = {a, 1 - a, a, 1 - a}, ovs[4] = {0, 0, 1, 1};
    const f32 us[4] = {0.1f, 0.3f, 0.1f, 0.3f}, vs[4] = {0.2f, 0.2f, 0.4f, 0.4f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(v[i].x, xs[i]);
        EXPECT_FLOAT_EQ(v[i].y, ys[i]);
        EXPECT_FLOAT_EQ(v[i].u, us[i]);
        EXPECT_FLOAT_EQ(v[i].v, vs[i]);
        EXPECT_FLOAT_EQ(v[i].overlayU, ous[i]);
        EXPECT_FLOAT_EQ(v[i].overlayV, ovs[i]);
        EXPECT_EQ(v[i].color, i < 2 ? 0xFFFF0000u : 0xFF0000FFu);
    }
}

TEST_F(FontTest, LineBreakMissingGlyphsControlBytesAndUtf8)
{
    font.lineSpacing = 1.5f;
    Queue("AZ\x01" "A\nA\xC3\xA9\xFF" "A", 0, 0);
    const auto v = Layout().All();
    ASSERT_EQ(v.size(), 5u * 4);
    EXPECT_FLOAT_EQ(v[0].x, 0.5f);
    EXPECT_FLOAT_EQ(v[4].x, 8.5f);       // 'Z' and 0x01 leave no gap
    EXPECT_FLOAT_EQ(v[8].x, 0.5f);       // next line at the record's x
    EXPECT_FLOAT_EQ(v[8].y, -15.0f + 0.5f);  // down by 10 x 1.5
    EXPECT_FLOAT_EQ(v[12].x, 8.5f);      // U+00E9 from two bytes
    EXPECT_FLOAT_EQ(v[16].x, 16.5f);     // a stray 0xFF is stepped over
}

TEST_F(FontTest, ACharacterWithoutAGlyphDrawsTheMarkAndTheLogNamesItOnce)
{
    LogCapture log;
    // The table with a '?' 4 wide and 1 after it (advance 5), as a file.
    ZGlyphTable table = MakeTable();
    ZGlyphTableRecord mark;
    mark.code = '?';
    mark.width = 4;
    mark.u1 = 0.5f;
    mark.v1 = 0.6f;
    mark.u2 = 0.7f;
    mark.v2 = 0.8f;
    mark.rightHang = 1;
    table.glyphs.Add(mark);
    ZArray<u8> bytes;
    table.Write(bytes);
    ZFont marked;
    ASSERT_TRUE(marked.LoadFromMemory(bytes.Data(), bytes.Count(), "Marked.uv"));

    const struct
    {
        const char* what;
        std::string text;
        const char* logged;
    } cases[] = {
        {"a letter the font lacks", "AZA", "Font \"Marked.uv\" has no glyph for U+005A; it is drawn as \"?\"."},
        {"a character beyond 16 bits", "A\xF0\x9F\x98\x80" "A", "has no glyph for U+1F600"},
        {"one whose low 16 bits name a glyph", "A\xF0\x90\x81\x81" "A", "has no glyph for U+10041"},
        {"a stray byte", "A\xFF" "A", "Font \"Marked.uv\": a text holds bytes that are not UTF-8"},
        {"a sequence broken off by a letter", "A\xE2" "A", "not UTF-8"},
        {"a sequence cut by the text's end", "A\xC3", "not UTF-8"},
    };
    for (const auto& c : cases)
    {
        // Drawn twice and measured: the mark each time, the log line once.
        for (int round = 0; round < 2; ++round)
            marked.QueueText(c.text.data(), i32(c.text.size()), 0, 0, 1, 1, 0xFFFFFFFFu, 0xFFFFFFFFu, false, 0, 0,
                             false);
        Batches b;
        marked.LayoutQueue(&Batches::Sink, &b);
        marked.PostTick();
        const auto v = b.All();
        const bool letterAfter = c.text.back() == 'A';
        const size_t quads = letterAfter ? 3 : 2;
        ASSERT_EQ(v.size(), 2 * quads * 4) << c.what;
        EXPECT_FLOAT_EQ(v[4].u, 0.5f) << c.what;
        EXPECT_FLOAT_EQ(v[4].v, 0.6f) << c.what;
        EXPECT_FLOAT_EQ(v[4].x, 8.0f - 0.5f) << c.what;  // after the 'A'
        if (letterAfter)
        {
            EXPECT_FLOAT_EQ(v[8].x, 13.0f + 0.5f) << c.what;  // and the mark's advance
        }
        f32 w = 0, h = 0;
        marked.MeasureText(c.text.c_str(), 100, &w, &h, 1, 1, 0, 0, false);
        EXPECT_FLOAT_EQ(w, letterAfter ? 21.0f : 13.0f) << c.what;
        EXPECT_EQ(log.Count(c.logged), 1) << c.what << "\n" << log.Text();
    }
    EXPECT_EQ(log.Count("not UTF-8"), 1) << log.Text();
    EXPECT_EQ(log.Count("drawn as"), 4) << log.Text();
}

// Which glyphs a text draws, one letter a quad ('?' the mark, 'e' U+00E9),
// and whether measuring it gives the width the quads take.
TEST_F(FontTest, EachByteOutsideAWellFormedShortestUtf8CharacterDrawsTheMark)
{
    ZGlyphTable table = MakeTable();
    ZGlyphTableRecord extra;
    extra.width = 4;
    extra.rightHang = 1;
    for (const auto& [code, u] : {std::pair<u16, f32>{'?', 0.5f}, {'/', 0.6f}})
    {
        extra.code = code;
        extra.u1 = u;
        table.glyphs.Add(extra);
    }
    for (ZGlyphTableRecord& r : table.glyphs)
        if (r.code == 0x00E9)
            r.u1 = 0.7f;
    font.SetGlyphTable(table);
    auto drawn = [this](const std::string& text) {
        Queue(text, 0, 0);
        const auto v = Layout().All();
        font.PostTick();
        std::string letters;
        for (size_t q = 0; q < v.size(); q += 4)
            letters += v[q].u == 0.1f ? 'A' : v[q].u == 0.5f ? '?' : v[q].u == 0.6f ? '/' : v[q].u == 0.7f ? 'e' : '#';
        return letters;
    };
    const struct
    {
        std::string text;
        const char* shown;
    } cases[] = {
        {"A\xC3\xA9" "A", "AeA"},
        {"\xC3\x81", "?"},                       // U+00C1, which the font lacks
        {"\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", "???"},  // U+FFFF, U+10000, U+10FFFF
        {"A\x81" "A", "A?A"},                    // bytes Windows-1252 leaves undefined
        {"\x8D\x8F\x90\x9D", "????"},
        {"\xC0\xAF", "??"},                      // "/" in two bytes
        {"\xC1\x81", "??"},                      // "A" in two bytes
        {"\xE0\x81\x81", "???"},                 // and in three
        {"\xE0\x9F\xBF", "???"},                 // U+07FF in three
        {"\xF0\x80\x81\x81", "????"},            // "A" in four
        {"\xF0\x8F\xBF\xBF", "????"},            // U+FFFF in four
        {"\xED\xA0\x80\xED\xBF\xBF", "??????"},  // surrogates
        {"\xF4\x90\x80\x80", "????"},            // U+110000
        {"\xF5\x80\x80\x80\xF8\xFF", "??????"},  // leads of no character
        {"A\xE2\x82" "A", "A??A"},               // broken off by a letter
        {"A\xE2\x82", "A??"},                    // cut by the end of the text
        {"\xA9\xBF", "??"},                      // continuation bytes alone
    };
    for (const auto& c : cases)
    {
        const std::string shown = drawn(c.text);
        EXPECT_EQ(shown, c.shown) << testing::PrintToString(c.text);
        f32 w = 0, h = 0;
        font.MeasureText(c.text.c_str(), 100, &w, &h, 1, 1, 0, 0, false);
        f32 advances = 0;
        for (char letter : shown)
            advances += letter == 'A' || letter == 'e' ? 8.0f : 5.0f;
        EXPECT_FLOAT_EQ(w, advances) << testing::PrintToString(c.text);
    }

    // Texts of one byte a character: every byte is one, but for the
    // controls and the five bytes Windows-1252 leaves undefined.
    ZFont::SetUTF8(false);
    EXPECT_EQ(drawn("A\x81\x8D\x8F\x90\x9D" "A"), "AA");
    EXPECT_EQ(drawn("\xC3\xE9"), "?e");
    ZFont::SetUTF8(true);
}

TEST_F(FontTest, BufferHoldsAtMost8191BytesAndReuseSharesTheCopy)
{
    const std::string fits(8191, 'A');
    Queue(fits, 0, 0);
    EXPECT_EQ(font.GetBytesUsed(), 8192u);
    Queue("A", 0, 0);  // full: refused
    EXPECT_EQ(font.GetQueue().Count(), 1u);
    // The tick manager's per-frame phase ends the frame: the text is
    // forgotten even though it was never drawn.
    ZTickManager::GetInstance()->RunPhase(ZTickable::kPhaseFrame, 0.016f);
    EXPECT_EQ(font.GetQueue().Count(), 0u);
    EXPECT_EQ(font.GetBytesUsed(), 0u);
    const std::string tooLong(8192, 'A');
    Queue(tooLong, 0, 0);
    EXPECT_EQ(font.GetQueue().Count(), 0u);
    EXPECT_EQ(font.GetBytesUsed(), 0u);

    const char* text = "AA";
    font.QueueText(text, 2, 0, 0, 1, 1, 0xFFFFFFFFu, 0, false, 0, 0, false);
    font.QueueText(text, 2, 5, 0, 1, 1, 0xFFFFFFFFu, 0, false, 0, 0, true);
    EXPECT_EQ(font.GetBytesUsed(), 3u);
    EXPECT_EQ(font.GetQueue().Count(), 2u);
    font.QueueText(text, 2, 5, 0, 1, 1, 0xFFFFFFFFu, 0, false, 0, 0, false);
    EXPECT_EQ(font.GetBytesUsed(), 6u);
}

TEST_F(FontTest, ShadowIsQueuedFirstInBlackWithTheTextsAlphaAndSharesTheCopy)
{
    font.QueueTextWithShadow("AA", 2, 10, 20, 1, 1, 0x80FF0000u, 0x8000FF00u, true, 0, 0, 2, 3);
    const auto& q = font.GetQueue();
    ASSERT_EQ(q.Count(), 2u);
    ZTextRecord shadow = const_cast<ZArray<ZTextRecord>&>(q)[0], text = const_cast<ZArray<ZTextRecord>&>(q)[1];
    EXPECT_EQ(shadow.topColor, 0x80000000u);
    EXPECT_EQ(shadow.bottomColor, 0x80000000u);
    EXPECT_FLOAT_EQ(shadow.x, 12);
    EXPECT_FLOAT_EQ(shadow.y, 23);
    EXPECT_EQ(text.bottomColor, 0x8000FF00u);
    EXPECT_EQ(shadow.text, text.text);
    EXPECT_EQ(font.GetBytesUsed(), 3u);
}

TEST_F(FontTest, WrappingAndJustification)
{
    struct Case
    {
        f32 widthLimit, heightLimit;
        bool justify;
        std::string text;
        std::vector<f32> lefts;  // left x of each quad
        std::vector<f32> tops;
    };
    const Case cases[] = {
        // No height limit: nothing at all.
        {100, 0, false, "AA AA", {}, {}},
        // "AA AA " fits 45 (pen at 40); the third word moves down a line.
        {45, 100, false, "AA AA AA", {0.5f, 8.5f, 15.5f, 20.5f, 28.5f, 35.5f, 0.5f, 8.5f},
         {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, -9.5f, -9.5f}},
        // Justified: 5 pixels spread over the six quads of the first line,
        // the last line (ended by the text) stays.
        {45, 100, true, "AA AA AA", {0.5f, 9.5f, 17.5f, 23.5f, 32.5f, 40.5f, 0.5f, 8.5f},
         {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, -9.5f, -9.5f}},
        // A word wider than the limit is never drawn, nor what follows.
        {20, 1000, false, "AAA A", {}, {}},
        // The height limit ends the text after two lines; a trailing space
        // stays on the line it ends.
        {17, 20, false, "AA AA AA", {0.5f, 8.5f, 15.5f, 0.5f, 8.5f, 15.5f}, {0.5f, 0.5f, 0.5f, -9.5f, -9.5f, -9.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text + " limit " + std::to_string(c.widthLimit) + (c.justify ? " justified" : ""));
        font.PostTick();
        font.justify = c.justify;
        Queue(c.text, 0, 0, c.widthLimit, c.heightLimit);
        const auto v = Layout().All();
        ASSERT_EQ(v.size(), c.lefts.size() * 4);
        for (size_t q = 0; q < c.lefts.size(); ++q)
        {
            EXPECT_FLOAT_EQ(v[q * 4].x, c.lefts[q]) << "quad " << q;
            EXPECT_FLOAT_EQ(v[q * 4].y, c.tops[q]) << "quad " << q;
        }
    }
}

TEST_F(FontTest, LongTextsDrawIn512QuadBatchesWithoutASeam)
{
    Queue(std::string(600, 'A'), 0, 0);
    const Batches b = Layout();
    ASSERT_EQ(b.batches.size(), 2u);
    EXPECT_EQ(b.batches[0].size(), 512u * 4);
    EXPECT_EQ(b.batches[1].size(), 88u * 4);
    EXPECT_FLOAT_EQ(b.batches[1][0].x - b.batches[0][511 * 4].x, 8.0f);
    EXPECT_EQ(font.GetBytesUsed(), 0u);
    EXPECT_EQ(font.GetQueue().Count(), 1u);  // kept for a second view
    font.PostTick();
    EXPECT_EQ(font.GetQueue().Count(), 0u);
}

TEST_F(FontTest, InlineImagesAreQueuedOnTheirGlyphSetAndMoveThePen)
{
    ZGlyphAtlas set;
    ZGlyphAtlas::InitStandardPad(&set);
    ZGlyphSetRegistry::GetInstance()->Register(ZHashedString("xbox"), ZHashedString("xbox_hud"), &set);
    font.glyphSetAliases.Insert(ZHashedString("xbox"), ZHashedString("xbox_hud"));

    Queue("A" + InlineCode("xbox", "a") + "A" + InlineCode("nothing", "a") + InlineCode("xbox", "nope") + "A", 0, 0,
          0, 0, 2);
    const auto v = Layout().All();
    ASSERT_EQ(v.size(), 3u * 4);
    EXPECT_FLOAT_EQ(v[4].x - v[0].x, 16.0f + 20.0f);  // the cell is H x scale wide
    EXPECT_FLOAT_EQ(v[8].x - v[4].x, 16.0f);          // unknown set and cell: no gap
    ASSERT_EQ(set.GetQueue().Count(), 1u);
    EXPECT_FLOAT_EQ(const_cast<ZArray<ZGlyphInstance>&>(set.GetQueue())[0].penX, 16.0f);

    // The setting's override draws another family in its place.
    ZGlyphSetRegistry::GetInstance()->aliasOverrides.Insert(ZHashedString("gen"), ZHashedString("xbox"));
    f32 w = 0, h = 0;
    const std::string gen = InlineCode("gen", "b");
    font.MeasureText(gen.c_str(), 10, &w, &h, 1, 1, 0, 0, false);
    EXPECT_FLOAT_EQ(w, 10.0f);
}

TEST_F(FontTest, MeasureTextSizesAndBreaksLines)
{
    f32 w = 0, h = 0;
    char text[] = "AA AA AA";
    const char* end = font.MeasureText(text, 100, &w, &h, 1, 1, 45, 100, true);
    EXPECT_EQ(end, text + sizeof(text));  // one past the NUL
    EXPECT_STREQ(text, "AA AA\nAA");
    EXPECT_FLOAT_EQ(w, 40.0f);
    EXPECT_FLOAT_EQ(h, 20.0f);

    // Without limits: widest line and lines x spacing; the character limit.
    font.lineSpacing = 2.0f;
    font.MeasureText("A\nAAA", 100, &w, &h, 1, 1, 0, 0, false);
    EXPECT_FLOAT_EQ(w, 24.0f);
    EXPECT_FLOAT_EQ(h, 30.0f);
    const char* two = "AAAA";
    EXPECT_EQ(font.MeasureText(two, 2, &w, &h, 1, 1, 0, 0, false), two + 2);
    EXPECT_FLOAT_EQ(w, 16.0f);

    // The height limit stops measuring and takes the last line off.
    font.lineSpacing = 1.0f;
    font.MeasureText("AAA", 100, &w, &h, 1, 1, 20, 25, false);
    EXPECT_FLOAT_EQ(h, 20.0f);
}
