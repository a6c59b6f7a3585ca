// The OpenGL device on the headless software renderer: clears and reads
// back, rows top-down, geometry on whole-pixel centres, culling by screen
// winding, formats, programs and their logs, the simulated loss.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ZGraphicsDevice.h"

namespace
{
class GraphicsDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dev = ZGraphicsDevice::GetInstance();
        ZString error;
        ASSERT_TRUE(dev->Create(nullptr, 8, 4, false, &error)) << error.GetText();
        dev->SetViewport({0, 0, 8, 4});
    }
    void TearDown() override { ZGraphicsDevice::DestroyInstance(); }

    ZGfxProgram* MakeProgram(const char* vs, const char* fs)
    {
        ZString log;
        ZGfxProgram* p = dev->CreateProgram(vs, fs, &log);
        EXPECT_NE(p, nullptr) << log.GetText();
        return p;
    }

    u32 Pixel(ZGfxTexture* t, u32 x, u32 y)
    {
        const ZGfxTextureDesc& d = ZGraphicsDevice::GetTextureDesc(t);
        ZArray<u32> px;
        px.Resize(d.width * d.height);
        EXPECT_TRUE(dev->ReadPixels(t, px.Data(), px.Count() * 4));
        return px[y * d.width + x];
    }

    ZGraphicsDevice* dev = nullptr;
};

const char* kPosColorVS =
    "layout(location = Z_LOC_POSITION) in vec3 pos;\n"
    "layout(location = Z_LOC_COLOR) in vec4 col;\n"
    "out vec4 vcol;\n"
    "void main() { gl_Position = vec4(pos, 1.0); vcol = col; }\n";
const char* kColorFS =
    "in vec4 vcol; out vec4 o;\n"
    "void main() { o = vcol; }\n";
}  // namespace

TEST_F(GraphicsDeviceTest, ClearAndReadBackTopRowFirst)
{
    dev->Clear(true, false, 0xFF102030u, 1.0f, 0);
    // Only the top half, a rectangle from the top-left corner.
    ZGfxRect top = {0, 0, 8, 2};
    dev->Clear(true, false, 0x80C0D0E0u, 1.0f, 0, &top);
    ZGfxTexture* bb = dev->GetBackBuffer();
    // BGRX8 back buffer: alpha reads as 255.
    EXPECT_EQ(Pixel(bb, 0, 0), 0xFFC0D0E0u);
    EXPECT_EQ(Pixel(bb, 7, 1), 0xFFC0D0E0u);
    EXPECT_EQ(Pixel(bb, 0, 2), 0xFF102030u);
    EXPECT_EQ(Pixel(bb, 7, 3), 0xFF102030u);
}

TEST_F(GraphicsDeviceTest, TriangleCoversTopLeftAndCullsByScreenWinding)
{
    ZGfxProgram* p = MakeProgram(kPosColorVS, kColorFS);
    dev->UseProgram(p);
    // Counter-clockwise on screen: top-left half of the target.
    struct V { f32 x, y, z; u32 c; };
    const V tri[6] = {{-1, 1, 0, 0xFFFF0000u}, {-1, -1, 0, 0xFFFF0000u}, {1, 1, 0, 0xFFFF0000u},
                      // the same, clockwise on screen, in green
                      {-1, 1, 0, 0xFF00FF00u}, {1, 1, 0, 0xFF00FF00u}, {-1, -1, 0, 0xFF00FF00u}};
    ZGfxBuffer* vb = dev->CreateVertexBuffer(sizeof(tri), false, tri);
    ZGfxVertexElement el[2] = {{0, ZGfxAttribType::Float3, 0, 0}, {0, ZGfxAttribType::ColorBGRA, 4, 12}};
    ZGfxVertexLayout* layout = dev->CreateVertexLayout(el, 2);
    dev->SetVertexLayout(layout);
    dev->SetStreamSource(0, vb, 0, sizeof(V));
    dev->SetDepthTest(false);
    dev->Clear(true, false, 0xFF000000u, 1.0f, 0);
    dev->Draw(ZGfxPrimitive::TriangleList, 0, 2);  // default culling: clockwise faces
    ZGfxTexture* bb = dev->GetBackBuffer();
    // Pixels of a device whose centres lie on whole coordinates, edges
    // owned by the top-left rule: x / 8 + y / 4 < 1.
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 8; ++x)
            EXPECT_EQ(Pixel(bb, x, y), x * 4 + y * 8 < 32 ? 0xFFFF0000u : 0xFF000000u) << x << "," << y;
    dev->SetCullMode(ZGfxCull::CCW);
    dev->Draw(ZGfxPrimitive::TriangleList, 0, 2);
    EXPECT_EQ(Pixel(bb, 0, 0), 0xFF00FF00u);
}

TEST_F(GraphicsDeviceTest, CompileErrorLogNamesTheSourcesOwnLine)
{
    ZString log;
    EXPECT_EQ(dev->CreateProgram("void main() {\n  gl_Position = vec4(0.0);\n  undefinedThing = 1.0;\n}\n", kColorFS, &log),
              nullptr);
    EXPECT_NE(std::strstr(log.GetText(), "vertex"), nullptr) << log.GetText();
    EXPECT_NE(std::strstr(log.GetText(), ":3("), nullptr) << log.GetText();
}
