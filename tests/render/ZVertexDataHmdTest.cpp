// Vertex declarations from usage hints, static and dynamic locks, the
// screen quad's shift, and the inactive head-mounted display with the
// renderer's single and per-eye views.
#include <cmath>

#include "render/RendererTestUtil.h"
#include "render/ZHmd.h"

using render_test::RendererTest;

// Checks how vertex streams become declarations, how locks treat old contents, what the screen
// quad's coordinates are, and how the display state changes the renderer's views. The vertex tests
// use the shared renderer fixture and call Init before creating buffers. The display tests use
// HmdTest, which plugs in two static callbacks: one answers whether the display is enabled, the
// other records the eye and last-view flag of each view that render runs. Both callbacks work
// through globals, so the tests set these up and the fixture's TearDown removes the callbacks.
TEST_F(RendererTest, DeclarationFollowsUsageHints)
{
    Init(4, 4);
    const f32 zeros[64] = {};
    struct Case
    {
        i32 hint, stride;
        ZGfxAttribType type;
    };
    // Stride alone does not settle the type: four bytes become a colour, one float or four bytes
    // depending on the hint. Hints 13 and 14 differ just in whether the bytes are normalized.
    const Case cases[] = {
        {0, 12, ZGfxAttribType::Float3},   {1, 12, ZGfxAttribType::Float3},    {4, 4, ZGfxAttribType::ColorBGRA},
        {5, 8, ZGfxAttribType::Float2},    {12, 16, ZGfxAttribType::Float4},   {6, 4, ZGfxAttribType::Float1},
        {13, 4, ZGfxAttribType::UByte4},   {14, 4, ZGfxAttribType::UByte4N},
    };
    for (const Case& c : cases)
    {
        ZStreamDesc s;
        s.data = zeros;
        s.stride = c.stride;
        s.usageHint = c.hint;
        ZVertexData vd;
        ASSERT_TRUE(vd.Create(&s, 1, 3));
        const ZGfxVertexElement* e = nullptr;
        // One stream must give exactly one element, which also makes reading e[0] below valid.
        ASSERT_EQ(ZGraphicsDevice::GetVertexLayoutElements(vd.GetDeclaration(), &e), 1u);
        EXPECT_EQ(e[0].type, c.type) << c.hint;
        EXPECT_EQ(e[0].location, u32(c.hint));  // texture coordinate n: hint 5 + n
    }
}

TEST_F(RendererTest, OnlyDynamicDataDiscardsOnLock)
{
    Init(4, 4);
    const f32 data[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    ZStreamDesc streams[2];
    streams[0].data = data;
    streams[0].stride = 12;
    streams[1].data = data;
    streams[1].stride = 12;
    streams[1].usageHint = kStreamNormal;
    ZVertexData fixed;
    ASSERT_TRUE(fixed.Create(streams, 2, 3));
    EXPECT_FALSE(fixed.IsDynamic());
    // Passing true asks for a discard, but static data ignores the request and keeps its contents,
    // so a caller may change part of the stream.
    f32* p = static_cast<f32*>(fixed.LockStream(1, true));
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(fixed.LastLockDiscarded());
    EXPECT_EQ(p[4], 5.0f);  // the contents are still there
    fixed.UnlockStream(1);

    // Marking one of the two streams is enough for the whole object to report itself dynamic.
    streams[1].dynamic = true;
    ZVertexData dynamic;
    ASSERT_TRUE(dynamic.Create(streams, 2, 3));
    EXPECT_TRUE(dynamic.IsDynamic());
    ASSERT_NE(dynamic.LockStream(1, true), nullptr);
    // After a discarding lock the old contents cannot be relied on, so the caller has to write the
    // stream again in full.
    EXPECT_TRUE(dynamic.LastLockDiscarded());
    dynamic.UnlockStream(1);
    // Index 7 is past the two streams, and the answer is null, not a failure.
    EXPECT_EQ(dynamic.LockStream(7, false), nullptr);
}

TEST_F(RendererTest, ScreenQuadShiftsByHalfATexel)
{
    Init(4, 4);
    ZVertexData quad;
    ZIndexBuffer indices;
    ASSERT_TRUE(ZBuildScreenQuad(quad, indices, 640, 480));
    const f32* uv = static_cast<const f32*>(quad.LockStream(1, false));
    ASSERT_NE(uv, nullptr);
    // Half a texel is 0.5 / 640 = 1 / 1280 across and 0.5 / 480 = 1 / 960 down. With two floats a
    // vertex, uv[0] and uv[1] belong to the first vertex, at (0, 1) before the shift, and uv[6]
    // and uv[7] to the fourth, at (0, 0).
    EXPECT_FLOAT_EQ(uv[0], 1.0f / 1280.0f);
    EXPECT_FLOAT_EQ(uv[1], 1.0f + 1.0f / 960.0f);
    EXPECT_FLOAT_EQ(uv[6], 1.0f / 1280.0f);
    EXPECT_FLOAT_EQ(uv[7], 1.0f / 960.0f);
    quad.UnlockStream(1);
    EXPECT_EQ(indices.GetIndexCount(), 6);
    ZVertexData flat;
    ZIndexBuffer flatIndices;
    // With a size of zero there is no texel to halve, so the coordinates stay at exactly 0 and 1
    // instead of coming from a division by zero.
    ASSERT_TRUE(ZBuildScreenQuad(flat, flatIndices, 0, 0));
    const f32* uv0 = static_cast<const f32*>(flat.LockStream(1, false));
    EXPECT_EQ(uv0[0], 0.0f);
    EXPECT_EQ(uv0[1], 1.0f);
    flat.UnlockStream(1);
}

namespace
{
bool gHmdEnabled = false;
bool HmdEnabled() { return gHmdEnabled; }
std::vector<std::pair<i32, bool>> gViews;  // eye, last view
// Takes the place of the scene's pass. It reads the eye while the view is being rendered, because
// that value changes from view to view.
void RecordView(ZRenderer* r, ZHashedString)
{
    gViews.push_back({ZHmd::GetInstance()->eye, r->IsLastView()});
}

class HmdTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The query and the pass renderer are static and survive their singletons, so they are
        // cleared here as well, or they would act on the next test.
        ZHmd::DestroyInstance();
        ZHmd::SetEnabledQuery(nullptr);
        ZRenderer::SetPassRenderer(nullptr);
        ZRenderer::DestroyInstance();
        gHmdEnabled = false;
    }
};
}  // namespace

TEST_F(HmdTest, InactiveDisplayGivesNeutralValues)
{
    ZHmd* hmd = ZHmd::GetInstance();
    EXPECT_FALSE(hmd->IsActive());
    // 60 degrees in radians.
    EXPECT_FLOAT_EQ(hmd->GetVerticalFOV(), 1.0471976f);
    struct Case
    {
        const char* name;
        u32 count;
        f32 values[4];
    };
    const Case cases[] = {{"LensCenter", 1, {0}},     {"Rift_Scale", 1, {1}}, {"Rift_Offset", 1, {0}},
                          {"VertScale", 1, {1}},      {"FOVScale", 1, {1}},   {"HmdWarpParam", 4, {1, 0, 0, 0}}};
    for (const Case& c : cases)
    {
        // Filled with 9, which no case expects, so a value that was not written shows up.
        f32 out[4] = {9, 9, 9, 9};
        u32 count = 0;
        ASSERT_TRUE(ZHmdShader::GetParamValue(ZHashedString(c.name), out, count)) << c.name;
        ASSERT_EQ(count, c.count);
        for (u32 i = 0; i < count; ++i)
            EXPECT_EQ(out[i], c.values[i]) << c.name;
    }
    f32 out[4];
    // Starts at a nonzero value to show that an unknown name sets the count to 0.
    u32 count = 7;
    EXPECT_FALSE(ZHmdShader::GetParamValue(ZHashedString("Other"), out, count));
    EXPECT_EQ(count, 0u);
}

TEST_F(HmdTest, DisplayDescriptionGivesCentreOffsetAndFieldOfView)
{
    gHmdEnabled = true;
    ZHmd::SetEnabledQuery(&HmdEnabled);
    ZHmd* hmd = ZHmd::GetInstance();
    EXPECT_FALSE(hmd->IsActive());  // no display SDK: nothing is found
    ZHmd::DisplayInfo info;
    info.screenWidth = 0.15f;
    info.screenHeight = 0.1f;
    info.eyeToScreenDistance = 0.05f;
    // Half the separation, 0.0375, equals a quarter of the screen width, so each lens sits over
    // the middle of its half and the centre offset is 0.
    info.lensSeparation = 0.075f;
    hmd->ApplyDisplayInfo(info);
    EXPECT_TRUE(hmd->IsActive());
    EXPECT_FLOAT_EQ(hmd->centreOffset, 0.0f);
    // Half the height over the eye distance is 0.05 / 0.05 = 1, which leaves the field of view
    // scale alone inside the arctangent.
    EXPECT_NEAR(hmd->GetVerticalFOV(), 2.0f * std::atan(1.9296875f), 1e-5);
    gHmdEnabled = false;  // the game's answer turns the display off
    // The query is asked again, so its answer takes effect although the display description is
    // still applied.
    EXPECT_FALSE(hmd->IsActive());
}

TEST_F(HmdTest, RenderRunsOneViewOrOnePerEyeLeftFirst)
{
    ZRenderer::SetPassRenderer(&RecordView);
    gViews.clear();
    ZHmd::GetInstance();
    ZRenderer::GetInstance()->RequestRenderTargetDump();
    ZRenderer::GetInstance()->render(ZHashedString());
    EXPECT_EQ(gViews, (std::vector<std::pair<i32, bool>>{{0, true}}));
    // A dump request lasts for one render.
    EXPECT_FALSE(ZRenderer::GetInstance()->IsRenderTargetDumpRequested());

    gHmdEnabled = true;
    ZHmd::SetEnabledQuery(&HmdEnabled);
    ZHmd::DisplayInfo info;
    info.screenWidth = 0.15f;
    // Half of this is 0.03, not a quarter of the width, 0.0375, so the centre offset is not zero
    // and the sign check below means something.
    info.lensSeparation = 0.06f;
    ZHmd::GetInstance()->ApplyDisplayInfo(info);
    gViews.clear();
    ZRenderer::GetInstance()->render(ZHashedString());
    EXPECT_EQ(gViews, (std::vector<std::pair<i32, bool>>{{1, false}, {2, true}}));
    ZHmd* hmd = ZHmd::GetInstance();
    // These fields keep the values of the view rendered last, eye 2: its offset is negated and its
    // viewport starts halfway across.
    EXPECT_FLOAT_EQ(hmd->projectionCentreOffset, -hmd->centreOffset);
    EXPECT_FLOAT_EQ(hmd->viewportXFraction, 0.5f);
    EXPECT_FLOAT_EQ(hmd->verticalScale, 1.25f);
    EXPECT_FLOAT_EQ(hmd->fieldOfViewScale, 1.9296875f);
}
