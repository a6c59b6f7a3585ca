// The engine's closing passes drawn headless: brightness, rotation and
// colour-blind simulation of the final pass, the FXAA levels of the pre-HUD
// pass; screen-sized targets and quads following a resize.
#include <cmath>

#include "render/EffectTestUtil.h"
#include "render/ZFinalPass.h"
#include "render/ZRenderPass.h"

using render_test::Channel;
using render_test::EffectTest;
using render_test::gSettings;

namespace
{
// A screen target of the given texture name and a pass drawing a screen
// quad with the shader from it to the back buffer.
class ClosingPassTest : public EffectTest
{
protected:
    // Sets up the effects first, as the tests then build a target, a quad and shaders on top of
    // them. Tests here pass nullptr and assign shader themselves afterwards, once the device and
    // the source target exist.
    void Build(i32 size, const char* textureName, ZShaderBase* passShader)
    {
        InitEffects(size, size);
        BuildColorBlindMatrices();
        // The name is the link between this target and the pass shader: the tests fill source and
        // never hand it to the shader.
        source = new ZScreenRenderTarget(ZHashedString(textureName), false);
        quad = new ZScreenQuad();
        shader = passShader ? passShader : nullptr;
    }
    // Draws one frame and reads it back. It may be called repeatedly in a test: the quad is queued
    // again on each call, while the pass is made on the first and found by name after that.
    void Run()
    {
        // Set again on each call because the FXAA test replaces the shader between runs, which
        // would leave the quad pointing at a deleted one.
        quad->shader = shader;
        ZRenderGroup* group = renderer->GetOrCreateGroup(ZHashedString("group"));
        group->AddDrawable(quad);
        ZRenderPass* pass = renderer->FindPass(ZHashedString("pass"));
        if (!pass)
        {
            pass = new ZRenderPass(ZHashedString("pass"));
            pass->clearColor = true;
            pass->AddGroup(group);
            renderer->GetPasses().Add(pass);
        }
        ZRenderPasses(renderer, ZHashedString(""));
        picture = Read(renderer->GetBackBuffer());
    }
    // The quad goes before the shader it points to, and all three before the base fixture takes
    // down what InitEffects set up.
    void TearDown() override
    {
        delete quad;
        delete shader;
        delete source;
        EffectTest::TearDown();
    }
    // Rows lie one after another, so with a width of 8, At(3, 3) reads element 27. Valid only
    // after Run has filled the picture; coordinates are not range checked.
    u32 At(i32 x, i32 y) const { return picture[y * width + x]; }

    ZScreenRenderTarget* source = nullptr;
    ZScreenQuad* quad = nullptr;
    ZShaderBase* shader = nullptr;
    std::vector<u32> picture;
};

// Red, green, blue and yellow as 0xAARRGGBB: four different values, so a quadrant that lands in
// the wrong corner cannot pass for another.
const u32 kA = 0xFFFF0000u, kB = 0xFF00FF00u, kC = 0xFF0000FFu, kD = 0xFFFFFF00u;
}  // namespace

TEST_F(ClosingPassTest, BrightnessOneHalvesThePicture)
{
    // The fill 0xFFC86432 holds red 200, green 100 and blue 50, so green and blue are expected at
    // a half and a quarter of red.
    const struct { f32 setting; i32 expectedRed; } kCases[] = {{0.0f, 200}, {1.0f, 100}};
    Build(8, "__ZOLT_Final_Pass_Texture", nullptr);
    shader = new ZFinalPassShader();
    ASSERT_NE(shader->defaultTechnique, nullptr);
    Fill(&source->target, {0, 0, 8, 8}, 0xFFC86432u);
    for (const auto& c : kCases)
    {
        // Setting 0 gives a factor of 1 and setting 1 a factor of 0.5, which takes 200, 100, 50 to
        // 100, 50, 25.
        gSettings.brightnessFactor = std::pow(2.0f, -c.setting);
        Run();
        EXPECT_NEAR(Channel(At(3, 3), 16), c.expectedRed, 1) << c.setting;
        EXPECT_NEAR(Channel(At(3, 3), 8), c.expectedRed / 2, 1) << c.setting;
        EXPECT_NEAR(Channel(At(3, 3), 0), c.expectedRed / 4, 1) << c.setting;
    }
}

TEST_F(ClosingPassTest, TateRotatesTheTestPattern)
{
    // Quadrants A B / C D; each rotation moves them a quarter turn clockwise.
    const struct { i32 tate; u32 topLeft, topRight, bottomLeft, bottomRight; } kCases[] = {
        {0, kA, kB, kC, kD}, {1, kC, kA, kD, kB}, {2, kD, kC, kB, kA}, {3, kB, kD, kA, kC}};
    Build(16, "__ZOLT_Final_Pass_Texture", nullptr);
    shader = new ZFinalPassShader();
    Fill(&source->target, {0, 0, 8, 8}, kA);
    Fill(&source->target, {8, 0, 8, 8}, kB);
    Fill(&source->target, {0, 8, 8, 8}, kC);
    Fill(&source->target, {8, 8, 8, 8}, kD);
    for (const auto& c : kCases)
    {
        gSettings.tate = c.tate;
        Run();
        // The sample points 3 and 12 mirror each other in a 16 pixel picture (15 - 3 = 12), so a
        // quarter turn maps the four points onto one another. They lie well inside the 8 x 8
        // quadrants, which allows an exact comparison.
        EXPECT_EQ(At(3, 3), c.topLeft) << c.tate;
        EXPECT_EQ(At(12, 3), c.topRight) << c.tate;
        EXPECT_EQ(At(3, 12), c.bottomLeft) << c.tate;
        EXPECT_EQ(At(12, 12), c.bottomRight) << c.tate;
    }
}

TEST_F(ClosingPassTest, ColourBlindSimulationTurnsAColourPatternIntoTheExpectedValues)
{
    // Simulation rows of the types (seen colour = rows x colour).
    const struct { i32 type; f32 rows[9]; } kCases[] = {
        {1, {0.567f, 0.433f, 0, 0.558f, 0.442f, 0, 0, 0.242f, 0.758f}},
        {3, {0.95f, 0.05f, 0, 0, 0.433f, 0.567f, 0, 0.475f, 0.525f}},
        {4, {0.299f, 0.587f, 0.114f, 0.299f, 0.587f, 0.114f, 0.299f, 0.587f, 0.114f}},
    };
    const u32 kPattern[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFC08040u};
    Build(16, "__ZOLT_Final_Pass_Texture", nullptr);
    shader = new ZFinalPassShader();
    for (i32 i = 0; i < 4; ++i)
        Fill(&source->target, {i * 4, 0, 4, 16}, kPattern[i]);
    gSettings.colorBlindSimulation = 1.0f;
    for (const auto& c : kCases)
    {
        gSettings.colorBlindType = c.type;
        Run();
        for (i32 i = 0; i < 4; ++i)
        {
            const f32 in[3] = {f32(Channel(kPattern[i], 16)), f32(Channel(kPattern[i], 8)),
                               f32(Channel(kPattern[i], 0))};
            // Each colour fills a stripe four pixels wide; the samples at x = 1, 5, 9 and 13 stay
            // off the seams.
            const u32 out = At(i * 4 + 1, 5);
            for (i32 r = 0; r < 3; ++r)
            {
                // For type 1, pure red gives 0.567 x 255 = 144.6 in red, 0.558 x 255 = 142.3 in
                // green and 0 in blue. The rows each add up to 1, so no expected value leaves 0 to
                // 255.
                const f32 expected = c.rows[r * 3] * in[0] + c.rows[r * 3 + 1] * in[1] + c.rows[r * 3 + 2] * in[2];
                // The shift 16 - 8 * r picks red, green, blue for r = 0, 1, 2. The tolerance
                // leaves room for rounding to 8 bits.
                EXPECT_NEAR(Channel(out, 16 - 8 * r), expected, 1.5f) << "type " << c.type << " colour " << i;
            }
        }
    }
}

TEST(ColorBlindTablesTest, BuiltAndTransposed)
{
    BuildColorBlindMatrices();
    // Type 4: each column of the grey matrix becomes a row.
    EXPECT_FLOAT_EQ(gColorBlindSimulation[4][0], 0.299f);
    // Elements 1 and 4 tell the orders apart: without the transpose, element 1 would be 0.587 and
    // element 4 would be 0.299.
    EXPECT_FLOAT_EQ(gColorBlindSimulation[4][1], 0.299f);
    EXPECT_FLOAT_EQ(gColorBlindSimulation[4][4], 0.587f);
    EXPECT_FLOAT_EQ(gColorBlindCorrection[4][0], 1.0f);
    // Type 1's correction rows (1,0,0) (1,0,0) (0,0.8373752,0.1626248), transposed.
    EXPECT_FLOAT_EQ(gColorBlindCorrection[1][4 * 0 + 1], 1.0f);
    // Third row, second column of the listed rows, so transposed it sits at element 6 instead of
    // 9.
    EXPECT_FLOAT_EQ(gColorBlindCorrection[1][4 * 1 + 2], 0.8373752f);
    // Type 3 takes the first candidate.
    EXPECT_FLOAT_EQ(gColorBlindCorrection[3][4 * 2 + 0], 0.2760291f);
    EXPECT_FLOAT_EQ(gColorBlindCorrection[0][5], 1.0f);
}

TEST_F(ClosingPassTest, EachFxaaLevelIsSelectedAndSmoothsAHardDiagonalEdge)
{
    // Settings beyond the ends take the nearest level: -1 uses the same effect as 0, and 7 the
    // same as 4.
    const struct { i32 setting; const char* effect; bool smooths; } kCases[] = {
        {-1, "__PreHUD_Pass Shader (FXAA: None)", false}, {0, "__PreHUD_Pass Shader (FXAA: None)", false},
        {1, "__PreHUD_Pass Shader (FXAA: Low)", true},     {2, "__PreHUD_Pass Shader (FXAA: Medium)", true},
        {3, "__PreHUD_Pass Shader (FXAA: High)", true},    {4, "__PreHUD_Pass Shader (FXAA: Ultra)", true},
        {7, "__PreHUD_Pass Shader (FXAA: Ultra)", true},
    };
    const i32 size = 32;
    Build(size, "__ZOLT_PreHUD_Pass_Texture", nullptr);
    // A staircase: white left of the diagonal, black right of it.
    Fill(&source->target, {0, 0, size, size}, 0xFF000000u);
    // Row y gets y + 1 white pixels, from one in row 0 to all 32 in row 31, so the edge steps by
    // one pixel per row.
    for (i32 y = 0; y < size; ++y)
        Fill(&source->target, {0, y, y + 1, 1}, 0xFFFFFFFFu);
    for (const auto& c : kCases)
    {
        // Null on the first round. Later rounds free the previous level's shader here, and
        // TearDown frees the last one.
        delete shader;
        shader = new ZPreHUDPassShader(c.setting);
        ZPreHUDPassShader* preHud = static_cast<ZPreHUDPassShader*>(shader);
        EXPECT_EQ(preHud->effectName, ZHashedString(c.effect)) << c.setting;
        ASSERT_NE(shader->defaultTechnique, nullptr) << c.setting;
        EXPECT_EQ(shader->defaultTechnique->effect->id, ZHashedString(c.effect));
        Run();
        i32 blended = 0;
        // A margin of two pixels keeps the picture's border out of the count, leaving 28 rows that
        // the diagonal crosses.
        for (i32 y = 2; y < size - 2; ++y)
            for (i32 x = 2; x < size - 2; ++x)
            {
                const i32 g = Channel(At(x, y), 8);
                // The source is only black and white, so a green value clearly between the two can
                // only come from blending, and one channel is enough to see it.
                if (g > 16 && g < 239)
                    ++blended;
            }
        if (c.smooths)
            EXPECT_GE(blended, size / 2) << c.setting;
        else
            EXPECT_EQ(blended, 0) << c.setting;
    }
}

TEST_F(ClosingPassTest, FadeOutDarkensThePreHudPicture)
{
    Build(8, "__ZOLT_PreHUD_Pass_Texture", nullptr);
    shader = new ZPreHUDPassShader(2);
    // Grey 0x80 is 128, and a fade of 0.5 leaves 64. The even fill gives FXAA no edge to alter.
    Fill(&source->target, {0, 0, 8, 8}, 0xFF808080u);
    gSettings.fadeOut = 0.5f;
    Run();
    EXPECT_NEAR(Channel(At(4, 4), 16), 64, 1);
}

TEST_F(EffectTest, ScreenTargetsQuadsAndCameraFollowAResize)
{
    InitEffects(8, 8);
    // The device is only 8 x 8; the sizes expected below come from these settings, so they must be
    // set before the objects are built.
    gSettings.screenWidth = gSettings.unrotatedWidth = 1280;
    gSettings.screenHeight = gSettings.unrotatedHeight = 720;
    ZArray<ZResizeListener*> listeners;
    ZResizeListener::SetListenerList(&listeners);
    {
        ZScreenRenderTarget half(0.5f, 0.5f, ZHashedString("half"));
        ZScreenQuad quad;
        ZScreenQuad unrotated(1.0f, 1.0f, true);
        ZScreenCamera camera;
        // The target, both quads and the camera each enter themselves in the list when
        // constructed, and leave it when the block ends.
        EXPECT_EQ(listeners.Count(), 4u);
        EXPECT_EQ(half.target.width, 640);
        EXPECT_EQ(half.target.height, 360);
        EXPECT_EQ(ZTextureMgr::GetInstance()->FindTexture(ZHashedString("half"))->texture, half.target.texture);

        // The screen turned a quarter: the unrotated quad keeps landscape.
        ZResizeListener::NotifyAll(721, 1281);
        // Odd sizes show how halves are handled: 360.5 becomes 360 and 640.5 becomes 640.
        EXPECT_EQ(half.target.width, 360);
        EXPECT_EQ(half.target.height, 640);
        EXPECT_EQ(quad.GetBuiltWidth(), 721);
        EXPECT_EQ(quad.GetBuiltHeight(), 1281);
        // The size is that of the unrotated settings, 1280 x 720, not the notified numbers
        // swapped, which would give 1281 x 721.
        EXPECT_EQ(unrotated.GetBuiltWidth(), 1280);
        EXPECT_EQ(unrotated.GetBuiltHeight(), 720);
        EXPECT_NEAR(camera.GetAspectRatio(), 721.0f / 1281.0f, 1e-6f);
        ZResizeListener::NotifyAll(1281, 721);
        EXPECT_EQ(half.target.width, 640);
        EXPECT_EQ(half.target.height, 360);
    }
    EXPECT_EQ(listeners.Count(), 0u);
    // The list is a local variable, so the shared pointer to it must be cleared before the test
    // returns.
    ZResizeListener::SetListenerList(nullptr);
}
