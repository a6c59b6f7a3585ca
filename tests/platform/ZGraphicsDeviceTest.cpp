// The OpenGL device on the headless software renderer: clears and reads
// back, rows top-down, geometry on whole-pixel centres, culling by screen
// winding, formats, programs and their logs, the simulated loss.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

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

namespace
{
const char* kQuadVS =
    "layout(location = Z_LOC_POSITION) in vec3 pos;\n"
    "uniform mat4 world;\n"
    "out vec2 vuv;\n"
    "void main() { gl_Position = mul(vec4(pos, 1.0), world); vuv = pos.xy * vec2(0.5, -0.5) + 0.5; }\n";
const char* kSampleFS =
    "uniform sampler2D tex;\n"
    "in vec2 vuv; out vec4 o;\n"
    "void main() { o = texture(tex, vuv); }\n";
const char* kCubeFS =
    "uniform samplerCube cube;\n"
    "uniform vec3 dir;\n"
    "out vec4 o;\n"
    "void main() { o = texture(cube, dir); }\n";

// Draws the full-target quad, transformed by the row-major matrix.
void DrawQuad(ZGraphicsDevice* dev, ZGfxProgram* p, const f32* rowMajor)
{
    static const f32 quad[18] = {-1, 1, 0, 1, 1, 0, -1, -1, 0, -1, -1, 0, 1, 1, 0, 1, -1, 0};
    ZGfxBuffer* vb = dev->CreateVertexBuffer(sizeof(quad), false, quad);
    ZGfxVertexElement el = {0, ZGfxAttribType::Float3, 0, 0};
    ZGfxVertexLayout* layout = dev->CreateVertexLayout(&el, 1);
    dev->UseProgram(p);
    dev->SetUniformMatrices(ZGraphicsDevice::GetUniformLocation(p, "world"), rowMajor, 1);
    dev->SetVertexLayout(layout);
    dev->SetStreamSource(0, vb, 0, 12);
    dev->SetCullMode(ZGfxCull::None);
    dev->Draw(ZGfxPrimitive::TriangleList, 0, 2);
    dev->ReleaseBuffer(vb);
    dev->ReleaseVertexLayout(layout);
}

const f32 kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}  // namespace

TEST_F(GraphicsDeviceTest, RowMajorMatricesMultiplyRowVectors)
{
    ZGfxProgram* p = MakeProgram(kQuadVS, kSampleFS);
    ZGfxTextureDesc desc;
    desc.width = desc.height = 1;
    ZGfxTexture* white = dev->CreateTexture(desc);
    const u32 texel = 0xFFFFFFFFu;
    ASSERT_TRUE(dev->UploadTextureLevel(white, 0, 0, &texel, 4));
    dev->SetTexture(0, white);
    dev->SetDepthTest(false);
    dev->Clear(true, false, 0xFF000000u, 1.0f, 0);
    // Scale by a half and move right by a half (translation in the fourth
    // row): x from 0 to 1 covers pixels 4..7 of 8.
    const f32 m[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
    DrawQuad(dev, p, m);
    for (u32 x = 0; x < 8; ++x)
        EXPECT_EQ(Pixel(dev->GetBackBuffer(), x, 2), x >= 4 ? 0xFFFFFFFFu : 0xFF000000u) << x;
}

TEST_F(GraphicsDeviceTest, CompressedAndPackedFormatsSample)
{
    ZGfxProgram* p = MakeProgram(kQuadVS, kSampleFS);
    dev->SetDepthTest(false);
    // DXT1 block: colour 0 pure red (565), every index 0. DXT5: alpha
    // endpoints 0x80, indices 0, same colour block.
    const u8 dxt1[8] = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
    const u8 dxt5[16] = {0x80, 0x80, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
    const u16 r5g6b5[16] = {0x07E0, 0x07E0, 0x07E0, 0x07E0, 0x07E0, 0x07E0, 0x07E0, 0x07E0,
                            0x07E0, 0x07E0, 0x07E0, 0x07E0, 0x07E0, 0x07E0, 0x07E0, 0x07E0};
    const u8 bgrx[64] = {};
    struct Case
    {
        ZGfxFormat format;
        const void* data;
        u32 size;
        u32 expected;  // read from a BGRA8 target
    };
    const Case cases[] = {
        {ZGfxFormat::DXT1, dxt1, 8, 0xFFFF0000u},
        {ZGfxFormat::DXT5, dxt5, 16, 0x80FF0000u},
        {ZGfxFormat::R5G6B5, r5g6b5, 32, 0xFF00FF00u},
        {ZGfxFormat::BGRX8, bgrx, 64, 0xFF000000u},  // alpha byte 0 in the data, read as 1
    };
    ZGfxTextureDesc rt;
    rt.width = 8;
    rt.height = 4;
    rt.renderTarget = true;
    ZGfxTexture* target = dev->CreateTexture(rt);
    ASSERT_TRUE(dev->SetColorTarget(0, target));
    for (const Case& c : cases)
    {
        ZGfxTextureDesc desc;
        desc.format = c.format;
        desc.width = desc.height = 4;
        ZGfxTexture* tex = dev->CreateTexture(desc);
        ASSERT_NE(tex, nullptr);
        ASSERT_TRUE(dev->UploadTextureLevel(tex, 0, 0, c.data, c.size));
        EXPECT_FALSE(dev->UploadTextureLevel(tex, 0, 0, c.data, c.size - 1));  // wrong size refused
        dev->SetTexture(0, tex);
        dev->Clear(true, false, 0x12345678u, 1.0f, 0);
        DrawQuad(dev, p, kIdentity);
        EXPECT_EQ(Pixel(target, 4, 2), c.expected) << int(c.format);
        dev->ReleaseTexture(tex);
    }
}

TEST_F(GraphicsDeviceTest, GeneratedLevelsFollowEveryDrawingBeforeTheyAreRead)
{
    // A 4 x 4 target with generated levels, read at its 1 x 1 level through
    // a mip filter after each way of drawing into it: a clear, a draw, and
    // again after a later clear; its levels also read back directly.
    ZGfxProgram* p = MakeProgram(kQuadVS, kSampleFS);
    ZGfxProgram* flat = MakeProgram(kQuadVS, "out vec4 o;\nvoid main() { o = vec4(0.0, 1.0, 0.0, 1.0); }\n");
    ZGfxTextureDesc desc;
    desc.width = desc.height = 4;
    desc.renderTarget = true;
    desc.autoMipmaps = true;
    ZGfxTexture* target = dev->CreateTexture(desc);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(ZGraphicsDevice::GetTextureDesc(target).levels, 3u);
    // No storage until first drawn into, then for the first level only
    // until the levels are first built: drawn into and read at the first
    // level, it holds no more.
    EXPECT_EQ(ZGraphicsDevice::GetStoredLevels(target), 0u);
    dev->SetDepthTest(false);
    ASSERT_TRUE(dev->SetColorTarget(0, target));
    dev->SetViewport({0, 0, 4, 4});
    dev->Clear(true, false, 0xFF00FFFFu, 1.0f, 0);
    ASSERT_TRUE(dev->SetColorTarget(0, nullptr));
    dev->SetViewport({0, 0, 8, 4});
    dev->SetTexture(0, target);
    dev->SetSamplerState(0, ZGfxSamplerState());
    DrawQuad(dev, p, kIdentity);
    EXPECT_EQ(Pixel(dev->GetBackBuffer(), 3, 2), 0xFF00FFFFu);
    EXPECT_EQ(ZGraphicsDevice::GetStoredLevels(target), 1u);
    ZGfxSamplerState smallest;
    smallest.mipFilter = ZGfxFilter::Point;
    smallest.maxMipLevel = 2;
    dev->SetDepthTest(false);
    struct Step
    {
        const char* how;
        u32 clear;       // the colour cleared to, or 0 to draw the green quad
        u32 expected;    // the 1 x 1 level read through the sampler
    };
    const Step steps[] = {
        {"cleared", 0xFFFF0000u, 0xFFFF0000u},
        {"drawn", 0, 0xFF00FF00u},
        {"cleared again", 0xFF0000FFu, 0xFF0000FFu},
    };
    for (const Step& step : steps)
    {
        dev->SetTexture(0, nullptr);
        ASSERT_TRUE(dev->SetColorTarget(0, target));
        dev->SetViewport({0, 0, 4, 4});
        if (step.clear)
            dev->Clear(true, false, step.clear, 1.0f, 0);
        else
            DrawQuad(dev, flat, kIdentity);
        ASSERT_TRUE(dev->SetColorTarget(0, nullptr));
        dev->SetViewport({0, 0, 8, 4});
        dev->SetTexture(0, target);
        dev->SetSamplerState(0, smallest);
        dev->Clear(true, false, 0xFF000000u, 1.0f, 0);
        DrawQuad(dev, p, kIdentity);
        EXPECT_EQ(Pixel(dev->GetBackBuffer(), 3, 2), step.expected) << step.how;
        EXPECT_EQ(ZGraphicsDevice::GetStoredLevels(target), 3u) << step.how;
    }
    // Drawn into once more and read back at its second level without a
    // draw that samples it.
    ASSERT_TRUE(dev->SetColorTarget(0, target));
    dev->SetViewport({0, 0, 4, 4});
    dev->Clear(true, false, 0xFF808080u, 1.0f, 0);
    ASSERT_TRUE(dev->SetColorTarget(0, nullptr));
    u32 level1[4] = {};
    ASSERT_TRUE(dev->ReadTextureLevel(target, 0, 1, level1, sizeof(level1)));
    for (u32 texel : level1)
        EXPECT_EQ(texel, 0xFF808080u);
}

TEST_F(GraphicsDeviceTest, DepthClearsHoldForTheNextDepthTestedDraw)
{
    // A red quad at depth one half, drawn with a depth test (less or equal)
    // after a series of depth clears on one surface, into colour targets of
    // the surface's size (8 x 4) or of its top-left quarter (4 x 2). Pixels
    // where the quad passes the test turn red.
    ZGfxProgram* red = MakeProgram(kQuadVS, "out vec4 o;\nvoid main() { o = vec4(1.0, 0.0, 0.0, 1.0); }\n");
    const f32 halfDepth[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0.5f, 1};
    ZGfxDepthStencil* depth = dev->CreateDepthStencil(8, 4);
    ASSERT_NE(depth, nullptr);
    ZGfxTextureDesc quarterDesc;
    quarterDesc.width = 4;
    quarterDesc.height = 2;
    quarterDesc.renderTarget = true;
    ZGfxTexture* quarter = dev->CreateTexture(quarterDesc);
    ASSERT_NE(quarter, nullptr);
    dev->SetDepthStencil(depth);
    dev->SetDepthFunc(ZGfxCompare::LessEqual);

    struct DepthClear
    {
        bool quarterTarget;  // bound to the 4 x 2 target, else the full one
        f32 z;
        ZGfxRect rect;       // width 0: the whole viewport
        bool drawUntested;   // then a draw without a depth test
    };
    const ZGfxRect whole = {};
    const ZGfxRect left = {0, 0, 4, 4};
    struct Case
    {
        const char* name;
        std::vector<DepthClear> clears;
        bool drawIntoQuarter;  // the tested draw goes to the quarter target first
        const char* redRows;   // per pixel of the full target, rows from the top: 'r' red, '.' not
    };
    const Case cases[] = {
        {"near clear blocks", {{false, 0.25f, whole, false}}, false, "........|........|........|........"},
        {"far clear lets through", {{false, 1.0f, whole, false}}, false, "rrrrrrrr|rrrrrrrr|rrrrrrrr|rrrrrrrr"},
        {"an untested draw between keeps the clear",
         {{false, 0.25f, whole, true}},
         false,
         "........|........|........|........"},
        {"a later clear of the same value inside the first adds nothing",
         {{false, 1.0f, whole, false}, {false, 1.0f, left, false}},
         false,
         "rrrrrrrr|rrrrrrrr|rrrrrrrr|rrrrrrrr"},
        {"a later clear of another value keeps the first outside it",
         {{false, 1.0f, whole, false}, {false, 0.25f, left, false}},
         false,
         "....rrrr|....rrrr|....rrrr|....rrrr"},
        {"a clear in the quarter target reaches only the quarter",
         {{false, 0.25f, whole, false}, {true, 1.0f, whole, false}},
         false,
         "rrrr....|rrrr....|........|........"},
        {"a whole clear still reaches past a smaller target drawn first",
         {{false, 1.0f, whole, false}},
         true,
         "rrrrrrrr|rrrrrrrr|rrrrrrrr|rrrrrrrr"},
    };
    for (const Case& c : cases)
    {
        // A surface at depth 0 everywhere, made for real by a tested draw
        // that no quad passes.
        ASSERT_TRUE(dev->SetColorTarget(0, nullptr));
        dev->SetViewport({0, 0, 8, 4});
        dev->SetDepthTest(true);
        dev->Clear(false, true, 0, 0.0f, 0);
        DrawQuad(dev, red, halfDepth);
        for (const DepthClear& clear : c.clears)
        {
            ASSERT_TRUE(dev->SetColorTarget(0, clear.quarterTarget ? quarter : nullptr));
            dev->SetViewport(clear.quarterTarget ? ZGfxRect{0, 0, 4, 2} : ZGfxRect{0, 0, 8, 4});
            dev->Clear(false, true, 0, clear.z, 0, clear.rect.width ? &clear.rect : nullptr);
            if (clear.drawUntested)
            {
                dev->SetDepthTest(false);
                DrawQuad(dev, red, kIdentity);
                dev->SetDepthTest(true);
            }
        }
        if (c.drawIntoQuarter)
        {
            ASSERT_TRUE(dev->SetColorTarget(0, quarter));
            dev->SetViewport({0, 0, 4, 2});
            DrawQuad(dev, red, halfDepth);
        }
        ASSERT_TRUE(dev->SetColorTarget(0, nullptr));
        dev->SetViewport({0, 0, 8, 4});
        dev->Clear(true, false, 0xFF000000u, 1.0f, 0);
        DrawQuad(dev, red, halfDepth);
        std::string seen;
        for (u32 y = 0; y < 4; ++y)
        {
            for (u32 x = 0; x < 8; ++x)
                seen += Pixel(dev->GetBackBuffer(), x, y) == 0xFFFF0000u ? 'r' : '.';
            if (y < 3)
                seen += '|';
        }
        EXPECT_EQ(seen, c.redRows) << c.name;
    }
    dev->SetDepthStencil(nullptr);
}

TEST_F(GraphicsDeviceTest, CubeFacesSampleByDirection)
{
    ZGfxProgram* p = MakeProgram(kQuadVS, kCubeFS);
    ZGfxTextureDesc desc;
    desc.type = ZGfxTextureType::Cube;
    desc.width = 1;
    ZGfxTexture* cube = dev->CreateTexture(desc);
    ASSERT_NE(cube, nullptr);
    const u32 faces[6] = {0xFF110000u, 0xFF220000u, 0xFF330000u, 0xFF440000u, 0xFF550000u, 0xFF660000u};
    for (u32 f = 0; f < 6; ++f)
        ASSERT_TRUE(dev->UploadTextureLevel(cube, f, 0, &faces[f], 4));
    EXPECT_FALSE(dev->UploadTextureLevel(cube, 6, 0, &faces[0], 4));
    dev->SetTexture(0, cube);
    dev->SetDepthTest(false);
    const f32 dirs[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    dev->UseProgram(p);
    for (u32 f = 0; f < 6; ++f)
    {
        dev->UseProgram(p);
        dev->SetUniformFloats(ZGraphicsDevice::GetUniformLocation(p, "dir"), dirs[f], 1, 3);
        DrawQuad(dev, p, kIdentity);
        EXPECT_EQ(Pixel(dev->GetBackBuffer(), 1, 1), faces[f]) << f;
    }
}

TEST_F(GraphicsDeviceTest, SimulatedLossAnswersLostThenNotResetUntilReset)
{
    EXPECT_EQ(dev->TestCooperativeLevel(), ZGfxDeviceState::Ok);
    dev->IssueFrameFence();
    EXPECT_TRUE(dev->WaitFrameFence());
    dev->SimulateDeviceLoss(true);
    EXPECT_FALSE(dev->WaitFrameFence());
    EXPECT_EQ(dev->TestCooperativeLevel(), ZGfxDeviceState::Lost);
    EXPECT_EQ(dev->Reset(8, 4, false, false), ZGfxDeviceState::Lost);
    dev->SimulateDeviceLoss(false);
    EXPECT_EQ(dev->TestCooperativeLevel(), ZGfxDeviceState::NotReset);
    EXPECT_EQ(dev->Reset(16, 8, false, false), ZGfxDeviceState::Ok);
    EXPECT_EQ(dev->TestCooperativeLevel(), ZGfxDeviceState::Ok);
    EXPECT_EQ(ZGraphicsDevice::GetTextureDesc(dev->GetBackBuffer()).width, 16u);
}

TEST_F(GraphicsDeviceTest, UniformsAreListedByBaseName)
{
    ZGfxProgram* p = MakeProgram(
        "layout(location = Z_LOC_POSITION) in vec3 pos;\n"
        "uniform mat4 world; uniform vec4 tints[3];\n"
        "void main() { gl_Position = mul(vec4(pos, 1.0), world) + tints[2]; }\n",
        kSampleFS);
    bool sawTints = false, sawFixup = false;
    for (u32 i = 0; i < ZGraphicsDevice::GetUniformCount(p); ++i)
    {
        const ZGraphicsDevice::UniformInfo* u = ZGraphicsDevice::GetUniform(p, i);
        if (std::strcmp(u->name.GetText(), "tints") == 0)
        {
            sawTints = true;
            EXPECT_EQ(u->type, ZGraphicsDevice::UniformType::Vec4);
            EXPECT_EQ(u->arraySize, 3);
        }
        sawFixup = sawFixup || std::strcmp(u->name.GetText(), "zPixelFixup") == 0;
    }
    EXPECT_TRUE(sawTints);
    EXPECT_FALSE(sawFixup);  // the device's own uniform is not listed
    EXPECT_EQ(ZGraphicsDevice::GetUniformLocation(p, "missing"), -1);
}

namespace
{
// A device on a window of the test's own (hidden), as the game has one.
class WindowDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("test", 0, 0, 8, 4, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        dev = ZGraphicsDevice::GetInstance();
        ZString error;
        ASSERT_TRUE(dev->Create(window, 8, 4, false, &error)) << error.GetText();
    }
    void TearDown() override
    {
        ZGraphicsDevice::DestroyInstance();
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Clears (whole and a rectangle), then two triangles covering an offset
    // viewport under a scissor, and a clockwise one the culling drops.
    void DrawScene(ZGfxProgram* program)
    {
        struct V { f32 x, y, z; u32 c; };
        const V tri[9] = {{-1, 1, 0, 0xFFFF0000u}, {-1, -1, 0, 0xFFFF0000u}, {1, 1, 0, 0xFFFF0000u},
                          {1, -1, 0, 0xFF00FF00u}, {1, 1, 0, 0xFF00FF00u}, {-1, -1, 0, 0xFF00FF00u},
                          {-1, 1, 0, 0xFF0000FFu}, {1, 1, 0, 0xFF0000FFu}, {-1, -1, 0, 0xFF0000FFu}};
        ZGfxBuffer* vb = dev->CreateVertexBuffer(sizeof(tri), false, tri);
        ZGfxVertexElement el[2] = {{0, ZGfxAttribType::Float3, 0, 0}, {0, ZGfxAttribType::ColorBGRA, 4, 12}};
        ZGfxVertexLayout* layout = dev->CreateVertexLayout(el, 2);
        dev->SetColorTarget(0, nullptr);
        dev->SetViewport({0, 0, 8, 4});
        dev->Clear(true, false, 0xFF102030u, 1.0f, 0);
        const ZGfxRect corner = {5, 0, 3, 1};
        dev->Clear(true, false, 0xFFC0D0E0u, 1.0f, 0, &corner);
        dev->UseProgram(program);
        dev->SetVertexLayout(layout);
        dev->SetStreamSource(0, vb, 0, sizeof(V));
        dev->SetDepthTest(false);
        dev->SetViewport({1, 1, 6, 3});
        dev->SetScissor(true, {0, 0, 6, 3});
        dev->Draw(ZGfxPrimitive::TriangleList, 0, 3);
        dev->SetScissor(false, {});
        dev->SetViewport({0, 0, 8, 4});
    }

    std::vector<u32> Picture()
    {
        std::vector<u32> px(8 * 4);
        EXPECT_TRUE(dev->ReadPixels(dev->GetBackBuffer(), px.data(), u32(px.size() * 4)));
        return px;
    }

    SDL_Window* window = nullptr;
    ZGraphicsDevice* dev = nullptr;
};
}  // namespace

TEST_F(WindowDrawingTest, DrawnInTheWindowTheBackBufferReadsTheSamePicture)
{
    ZGfxProgram* p = dev->CreateProgram(kPosColorVS, kColorFS, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(dev->IsDrawingBackBufferInWindow());
    DrawScene(p);
    const std::vector<u32> offscreen = Picture();
    EXPECT_EQ(offscreen[0], 0xFF102030u);
    EXPECT_EQ(offscreen[7], 0xFFC0D0E0u);          // the cleared corner, top row
    EXPECT_EQ(offscreen[1 * 8 + 1], 0xFFFF0000u);  // the viewport's top left (the blue face is culled)
    EXPECT_EQ(offscreen[2 * 8 + 5], 0xFF00FF00u);  // the other half of the viewport
    EXPECT_EQ(offscreen[3 * 8 + 7], 0xFF102030u);  // outside the scissor
    dev->Present();

    dev->SetDrawBackBufferInWindow(true);
    EXPECT_TRUE(dev->IsDrawingBackBufferInWindow());
    dev->Clear(true, false, 0xFF000000u, 1.0f, 0);
    DrawScene(p);
    EXPECT_EQ(Picture(), offscreen);

    // A texture unit reading the back buffer sees the window's picture.
    ZGfxTextureDesc desc;
    desc.width = 8;
    desc.height = 4;
    desc.renderTarget = true;
    ZGfxTexture* other = dev->CreateTexture(desc);
    DrawScene(p);
    dev->SetTexture(0, dev->GetBackBuffer());
    dev->SetColorTarget(0, other);
    dev->Clear(true, false, 0xFF000000u, 1.0f, 0);
    const char* sampleFS =
        "uniform sampler2D tex; out vec4 o;\n"
        "void main() { o = texelFetch(tex, ivec2(gl_FragCoord.xy), 0); }\n";
    const char* quadVS =
        "layout(location = Z_LOC_POSITION) in vec3 pos;\n"
        "void main() { gl_Position = vec4(pos, 1.0); }\n";
    ZGfxProgram* copy = dev->CreateProgram(quadVS, sampleFS, nullptr);
    ASSERT_NE(copy, nullptr);
    const f32 quad[12] = {-1, 1, 0, 1, 1, 0, -1, -1, 0, 1, -1, 0};
    ZGfxBuffer* vb = dev->CreateVertexBuffer(sizeof(quad), false, quad);
    ZGfxVertexElement el = {0, ZGfxAttribType::Float3, 0, 0};
    dev->SetVertexLayout(dev->CreateVertexLayout(&el, 1));
    dev->SetStreamSource(0, vb, 0, 12);
    dev->UseProgram(copy);
    dev->SetCullMode(ZGfxCull::None);
    dev->Draw(ZGfxPrimitive::TriangleStrip, 0, 2);
    std::vector<u32> copied(8 * 4);
    EXPECT_TRUE(dev->ReadPixels(other, copied.data(), u32(copied.size() * 4)));
    EXPECT_EQ(copied, offscreen);
    dev->SetColorTarget(0, nullptr);
    dev->Clear(true, false, 0xFF445566u, 1.0f, 0);
    dev->Present();

    // The next frame, drawn with nothing bound anew, is the window's too.
    dev->Clear(true, false, 0xFF665544u, 1.0f, 0);
    EXPECT_EQ(Picture()[0], 0xFF665544u);
    dev->Present();
}

TEST_F(WindowDrawingTest, AWindowOfAnotherSizeKeepsTheCopy)
{
    ZGfxProgram* p = dev->CreateProgram(kPosColorVS, kColorFS, nullptr);
    ASSERT_NE(p, nullptr);
    DrawScene(p);
    const std::vector<u32> offscreen = Picture();
    SDL_SetWindowSize(window, 10, 6);
    dev->SetDrawBackBufferInWindow(true);
    i32 w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    EXPECT_EQ(dev->IsDrawingBackBufferInWindow(), w == 8 && h == 4);
    DrawScene(p);
    EXPECT_EQ(Picture(), offscreen);
    dev->Present();
}
