// Text drawn with the engine's font: the font's quads, drawn through a
// plain screen-space program with the engine's glyph texture, light the
// pixels of the text's box and nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ZStreamMgr.h"
#include "render/ZFont.h"
#include "render/RendererTestUtil.h"

namespace
{
// Takes positions in pixels with y running negative down the screen, as the font lays out its
// quads. On the 64 x 32 target, x = 10 maps to 10 / 64 x 2 - 1 = -0.6875 and y = -8 to -8 / 32 x 2
// + 1 = 0.5.
const char* kTextVS =
    "layout(location = Z_LOC_POSITION) in vec3 pos;\n"
    "layout(location = Z_LOC_TEXCOORD0) in vec2 uv;\n"
    "layout(location = Z_LOC_COLOR) in vec4 color;\n"
    "uniform vec2 screen;\n"
    "out vec2 vuv; out vec4 vcolor;\n"
    "void main() {\n"
    "  gl_Position = vec4(pos.x / screen.x * 2.0 - 1.0, pos.y / screen.y * 2.0 + 1.0, 0.0, 1.0);\n"
    "  vuv = uv; vcolor = color;\n"
    "}\n";
// The glyph's alpha scales the colour and the output is opaque, so white text on black reads back
// as the glyph's coverage without any blending.
const char* kTextFS =
    "uniform sampler2D glyphs;\n"
    "in vec2 vuv; in vec4 vcolor; out vec4 o;\n"
    "void main() { o = vec4(vcolor.rgb * texture(glyphs, vuv).a, 1.0); }\n";

std::string EngineContent()
{
    return PALOVEX_ENGINE_CONTENT_DIR;
}

class FontDrawTest : public render_test::RendererTest
{
protected:
    void TearDown() override
    {
        // Drops the shared stream manager along with the content folder a test added, so the
        // folder does not carry over into the next test.
        ZStreamMgr::DestroyInstance();
        RendererTest::TearDown();
    }

    // The text drawn at (10, 8) in white with the engine's glyph texture
    // into a black 64 x 32 target, read back.
    std::vector<u32> Drawn(ZFont& font, ZTexture* glyphs, const std::string& text)
    {
        ZRenderTarget target(64, 32, ZRenderTarget::kFormatA8R8G8B8, false, false);
        target.Create(ZHashedString(), false);
        renderer->SetRenderTarget(0, &target);
        renderer->Clear(true, true, 0xFF000000u, 1.0f);
        ZString log;
        ZGfxProgram* program = device->CreateProgram(kTextVS, kTextFS, &log);
        EXPECT_NE(program, nullptr) << log.GetText();
        // Returns by hand because the fatal gtest assertions only work in functions returning
        // void. The empty vector then fails the caller's checks.
        if (!program)
            return {};
        device->UseProgram(program);
        const f32 screen[2] = {64, 32};
        device->SetUniformFloats(device->GetUniformLocation(program, "screen"), screen, 1, 2);
        device->SetTexture(0, glyphs->texture);
        ZGfxSamplerState point;
        point.addressU = point.addressV = ZGfxAddress::Clamp;
        device->SetSamplerState(0, point);
        device->SetDepthTest(false);
        // With depth test and culling off, the quads show whatever their depth and winding.
        device->SetCullMode(ZGfxCull::None);
        // Zero width and height limits mean no wrapping, and the gradient is off, so the first
        // colour applies to the whole quad.
        font.QueueText(text.data(), i32(text.size()), 10, 8, 1, 1, 0xFFFFFFFFu, 0, false, 0, 0, false);
        font.Render(renderer);
        std::vector<u32> px = Read(target.texture);
        // The target is a local object, so it is unbound before it goes out of scope, and after
        // its pixels have been read.
        renderer->SetRenderTarget(0, nullptr);
        device->ReleaseProgram(program);
        return px;
    }
};
}  // namespace

TEST_F(FontDrawTest, EngineFontLightsTheTextsBoxOnly)
{
    Init(64, 32);
    ZStreamMgr::GetInstance()->AddFolderSource(EngineContent().c_str());
    ZTexture* glyphs = ZTextureMgr::GetInstance()->AcquireTexture("Font_Tahoma_8_256.dds",
                                                                  ZHashedString("__Default_Font_Tahoma_8"));
    ASSERT_NE(glyphs, nullptr);
    ASSERT_NE(glyphs->texture, nullptr);
    ZFont font;
    ASSERT_TRUE(font.Load("Font_Tahoma_8_256.uv"));
    ASSERT_EQ(font.GetGlyphCount(), 528u);
    const i32 h = font.GetLineHeight();

    ZRenderTarget target(64, 32, ZRenderTarget::kFormatA8R8G8B8, false, false);
    target.Create(ZHashedString(), false);
    renderer->SetRenderTarget(0, &target);
    renderer->Clear(true, true, 0xFF000000u, 1.0f);
    ZString log;
    ZGfxProgram* program = device->CreateProgram(kTextVS, kTextFS, &log);
    ASSERT_NE(program, nullptr) << log.GetText();
    device->UseProgram(program);
    const f32 screen[2] = {64, 32};
    device->SetUniformFloats(device->GetUniformLocation(program, "screen"), screen, 1, 2);
    device->SetTexture(0, glyphs->texture);
    ZGfxSamplerState point;
    point.addressU = point.addressV = ZGfxAddress::Clamp;
    device->SetSamplerState(0, point);
    device->SetDepthTest(false);
    device->SetCullMode(ZGfxCull::None);

    font.QueueText("HI", 2, 10, 8, 1, 1, 0xFFFFFFFFu, 0, false, 0, 0, false);
    f32 width = 0, height = 0;
    // Measured with the same scale and limits as the queued text, so the width can serve as the
    // right bound below. The count of 10 exceeds the text, which ends at its NUL.
    font.MeasureText("HI", 10, &width, &height, 1, 1, 0, 0, false);
    font.Render(renderer);
    const std::vector<u32> px = Read(target.texture);
    renderer->SetRenderTarget(0, nullptr);
    device->ReleaseProgram(program);

    u32 lit = 0;
    // The bounds start inverted, so the first lit pixel replaces all four. With no lit pixel they
    // would stay that way, and the count check reports it.
    i32 minX = 64, maxX = -1, minY = 32, maxY = -1;
    for (i32 y = 0; y < 32; ++y)
        for (i32 x = 0; x < 64; ++x)
            if ((px[y * 64 + x] & 0xFF) > 96)
            {
                ++lit;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    // Rules out an empty or nearly empty picture, for which the upper bounds alone would hold.
    EXPECT_GT(lit, 12u);
    EXPECT_GE(minX, 10);
    // The pen starts at x = 10, so the lit pixels must end before 10 plus the measured width;
    // likewise the rows must lie within one line height from y = 8.
    EXPECT_LT(maxX, 10 + i32(width));
    EXPECT_GE(minY, 8);
    EXPECT_LT(maxY, 8 + h);
    // "H" has two upright strokes: its left one starts within two pixels of
    // the pen.
    EXPECT_LE(minX, 12);
}

TEST_F(FontDrawTest, ACharacterTheFontLacksShowsAsItsQuestionMark)
{
    Init(64, 32);
    ZStreamMgr::GetInstance()->AddFolderSource(EngineContent().c_str());
    ZTexture* glyphs = ZTextureMgr::GetInstance()->AcquireTexture("Font_Tahoma_8_256.dds",
                                                                  ZHashedString("__Default_Font_Tahoma_8"));
    ASSERT_NE(glyphs, nullptr);
    ZFont font;
    ASSERT_TRUE(font.Load("Font_Tahoma_8_256.uv"));
    ASSERT_EQ(font.FindGlyph(0x4E2D), nullptr);  // a Chinese letter: not drawn by the font
    // The picture of a real question mark serves as the reference for the texts below.
    const std::vector<u32> mark = Drawn(font, glyphs, "?");
    u32 lit = 0;
    for (u32 p : mark)
        lit += (p & 0xFF) > 96;
    // A blank reference would make the comparison meaningless, so it must hold some lit pixels
    // first.
    EXPECT_GT(lit, 4u);
    // The first text is U+4E2D in its three UTF-8 bytes, the character just shown to have no
    // glyph. The second is a byte that occurs in no UTF-8 character. Each is expected to show as a
    // single mark.
    for (const char* text : {"\xE4\xB8\xAD", "\xFF"})
        EXPECT_TRUE(Drawn(font, glyphs, text) == mark) << text;
}
