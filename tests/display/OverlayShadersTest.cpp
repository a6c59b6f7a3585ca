// The wipe, thumbnail and tuner shaders and the reference pattern's shader:
// the placements they compute, the table sine, what each answers through a
// recording parameter, the effects and techniques they load, and the
// reference picture's palette callback.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "DisplayTestUtil.h"
#include "core/ZStreamMgr.h"
#include "game/display/CRTRefShader.h"
#include "game/display/OverlayShaders.h"
#include "game/world/WorldEntities.h"
#include "render/ZBitmap.h"
#include "ui/ZMenuMgr.h"

namespace
{
// Tests the display shaders in two layers. The plain tests check the arithmetic on its own: the
// fast sine, the ball's path, the placement matrices and the quad's constants. The
// OverlayShadersTest fixture then builds the real shaders on an off-screen renderer with the
// game's content folder as a source, and passes them recording parameters to see what they answer.
// ReferencePaletteTest needs no renderer and works on a bitmap in a temporary folder.
constexpr f32 kPi = 3.14159265f;

TEST(FastSin, FollowsTheSineAndWrapsEveryArgument)
{
    // The arguments include negative ones and some many turns from zero, so both the sign and the
    // wrapping are covered.
    const struct
    {
        f32 x;
        f32 expected;
    } cases[] = {{0.0f, 0.0f},         {kPi / 2, 1.0f},       {kPi, 0.0f},           {1.0f, std::sin(1.0f)},
                 {-kPi / 2, -1.0f},    {-1.0f, -std::sin(1.0f)}, {-100.0f, std::sin(-100.0f)},
                 {1000.0f, std::sin(1000.0f)}};
    for (const auto& c : cases)
        EXPECT_NEAR(FastSin(c.x), c.expected, 2e-3f) << c.x;
    EXPECT_NEAR(FastCos(0.0f), 1.0f, 1e-5f);
    // A NaN or an infinity has no place on the circle, and the expected answer is exactly 0.
    EXPECT_EQ(FastSin(std::nanf("")), 0.0f);
    EXPECT_EQ(FastSin(INFINITY), 0.0f);
}

TEST(TunerBall, RunsAFigureOfEightAroundItsCentre)
{
    const ZVector3 start = TunerBallTexture::BallPosition(0.0f);
    EXPECT_NEAR(start.x, 184.0f, 1e-3f);
    EXPECT_NEAR(start.y, 120.0f, 1e-3f);
    EXPECT_EQ(start.z, 0.0f);
    for (f32 t : {0.1f, 0.5f, 2.0f})
    {
        const ZVector3 p = TunerBallTexture::BallPosition(t);
        // x swings twice as fast as y, which draws the eight. At t = 0.1, x is 184 + 14 *
        // sin(0.6), about 191.9, and y is 120 + 46 * sin(0.3), about 133.6. A sine error of 2e-3
        // would move them by 0.028 and 0.092, inside the tolerances here.
        EXPECT_NEAR(p.x, 184.0f + 14.0f * std::sin(6.0f * t), 0.05f) << t;
        EXPECT_NEAR(p.y, 120.0f + 46.0f * std::sin(3.0f * t), 0.1f) << t;
    }
}

// Where the point (x, y, 0) lands through a row-vector matrix.
ZVector3 Apply(const ZMatrix4& m, f32 x, f32 y)
{
    // The point's z is 0 and its w is 1, so row 2 adds nothing and row 3 is added whole. The
    // resulting w isn't computed, so this suits only matrices without perspective.
    return ZVector3(x * m.m[0][0] + y * m.m[1][0] + m.m[3][0], x * m.m[0][1] + y * m.m[1][1] + m.m[3][1],
                    x * m.m[0][2] + y * m.m[1][2] + m.m[3][2]);
}

TEST(ThumbnailPlacement, ScalesAndMovesForTheScreenShape)
{
    const struct
    {
        f32 aspect, slide, offset;
        // The factors are relative to 4:3. At 16:9 the horizontal values shrink by (4/3) / (16/9)
        // = 0.75, so 0.2 becomes 0.15; at 5:4 the vertical ones shrink by (5/4) / (4/3) = 0.9375.
        // The slide is added to 0.625 before that, and the offset is taken from -0.5.
        f32 scaleX, scaleY, x, y;
    } cases[] = {
        {4.0f / 3.0f, 0.0f, 0.0f, 0.2f, 0.2f, 0.625f, -0.5f},      // empty menu stack
        {4.0f / 3.0f, 0.25f, 0.1f, 0.2f, 0.2f, 0.875f, -0.6f},     // slide and offset as they are
        {16.0f / 9.0f, 0.0f, 0.0f, 0.15f, 0.2f, 0.625f * 0.75f, -0.5f},
        {16.0f / 9.0f, 0.5f, 0.0f, 0.15f, 0.2f, 1.125f * 0.75f, -0.5f},
        {5.0f / 4.0f, 0.0f, 0.0f, 0.2f, 0.2f * 0.9375f, 0.625f, -0.5f * 0.9375f}, // narrower: the height shrinks
    };
    for (const auto& c : cases)
    {
        const ZMatrix4 m = ThumbnailPlacement(c.aspect, c.slide, c.offset);
        EXPECT_NEAR(m.m[0][0], c.scaleX, 1e-6f) << c.aspect;
        EXPECT_NEAR(m.m[1][1], c.scaleY, 1e-6f) << c.aspect;
        EXPECT_NEAR(m.m[2][2], 0.2f, 1e-6f);
        EXPECT_NEAR(m.m[3][0], c.x, 1e-6f) << c.aspect << " " << c.slide;
        EXPECT_NEAR(m.m[3][1], c.y, 1e-6f) << c.aspect << " " << c.offset;
    }
}

TEST(TunerPlacement, APixelLandsOnTheFramesClipSquare)
{
    const struct
    {
        ZVector3 position, scale;
        f32 x, y; // a corner of the unit quad
        // The corner is scaled, then moved, then mapped to clip space. In the third row x is 160 +
        // 64 * 1 = 224, which gives (224 - 128.5) / 128, about 0.746, and y is 64 + 128 * 1 = 192,
        // which gives (192 - 119.5) / 120, about 0.604.
        f32 clipX, clipY;
    } cases[] = {
        {{0, 0, 0}, {1, 1, 1}, 0, 0, -128.5f / 128.0f, -119.5f / 120.0f},
        {{128, 120, 0}, {1, 1, 1}, 0, 0, -0.5f / 128.0f, 0.5f / 120.0f},
        {{160, 64, 0}, {64, 128, 1}, 1, 1, (224.0f - 128.5f) / 128.0f, (192.0f - 119.5f) / 120.0f},
        {{184, 120, 0}, {16, 16, 1}, 0.5f, 0.5f, (192.0f - 128.5f) / 128.0f, (128.0f - 119.5f) / 120.0f},
    };
    for (const auto& c : cases)
    {
        const ZVector3 p = Apply(TunerPlacement(c.position, c.scale, 128.0f), c.x, c.y);
        EXPECT_NEAR(p.x, c.clipX, 1e-5f) << c.position.x;
        EXPECT_NEAR(p.y, c.clipY, 1e-5f) << c.position.y;
    }
}

TEST(CRTRefQuad, CoversTheTargetShiftedByHalfATexel)
{
    const f32 positions[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    // 1/512 and 1/416 are half of 1/256 and 1/208, half a texel of a 256 x 208 picture. v is
    // greatest at the bottom corners, where y is -1.
    const f32 uvs[8] = {1.0f / 512, 1 + 1.0f / 416, 1 + 1.0f / 512, 1 + 1.0f / 416,
                        1 + 1.0f / 512, 1.0f / 416, 1.0f / 512, 1.0f / 416};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(CRTRef::kQuadPositions[i], positions[i]) << i;
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(CRTRef::kQuadTexCoords[i], uvs[i]) << i;
}

class OverlayShadersTest : public OffscreenRenderer
{
protected:
    void SetUp() override
    {
        OffscreenRenderer::SetUp();
        // The tests build their shaders directly, so the content folder must already be a source
        // for the effects to be found.
        ZStreamMgr::GetInstance()->AddFolderSource(PALOVEX_GAME_CONTENT_DIR);
    }
    void TearDown() override
    {
        ZStreamMgr::GetInstance()->ClearSources();
        OffscreenRenderer::TearDown();
    }
};

TEST_F(OverlayShadersTest, EachShaderLoadsItsTechniqueAndAnswersItsParameters)
{
    WipeShader wipe;
    ThumbnailShader thumbnail;
    TunerBackTexture back;
    TunerBallTexture ball;
    CRTRefShader reference;
    // The casts give the list a single element type; without them its type couldn't be deduced
    // from five different classes.
    for (ZShaderBase* shader : {static_cast<ZShaderBase*>(&wipe), static_cast<ZShaderBase*>(&thumbnail),
                                static_cast<ZShaderBase*>(&back), static_cast<ZShaderBase*>(&ball),
                                static_cast<ZShaderBase*>(&reference)})
        EXPECT_NE(shader->defaultTechnique, nullptr);

    // Only the second component is set, so the recorded vector also shows that the other three
    // stay at 0.
    wipe.offset[1] = 100.0f;
    RecordingParam offset("Offset");
    EXPECT_TRUE(wipe.SetShaderParam(&offset, ZHashedString(), nullptr));
    EXPECT_EQ(offset.values, (std::vector<f32>{0.0f, 100.0f, 0.0f, 0.0f}));

    const struct
    {
        ZShaderBase* shader;
        const char* param;
        const char* texture;
    } textures[] = {
        {&thumbnail, "ThumbnailTex", "Texture_Thumbnail"},
        {&thumbnail, "ThumbnailMaskTex", "Thumbnail Mask Texture"},
        {&thumbnail, "ThumbnailInterpTex", "Thumbnail Interp Texture"},
        {&thumbnail, "ThumbnailOpacTex", "Thumbnail Opac Texture"},
        {&back, "DiffuseMap", "Tuner Texture (Back)"},
        {&ball, "DiffuseMap", "Tuner Texture (Ball)"},
        {&reference, "CRTRefTex", "CRT Reference Texture"},
    };
    for (const auto& t : textures)
    {
        RecordingParam param(t.param);
        EXPECT_TRUE(t.shader->SetShaderParam(&param, ZHashedString(), nullptr)) << t.param;
        EXPECT_EQ(param.texture, ZHashedString(t.texture)) << t.param;
    }

    RecordingParam scroll("Scroll");
    EXPECT_TRUE(reference.SetShaderParam(&scroll, ZHashedString(), nullptr));
    EXPECT_EQ(scroll.values, (std::vector<f32>{0.0f}));

    // The back picture: 64 x 128 pixels from (160, 64).
    RecordingParam wvp("wvpMat");
    EXPECT_TRUE(back.SetShaderParam(&wvp, ZHashedString(), nullptr));
    // Fatal, because the lines below index into the values.
    ASSERT_EQ(wvp.values.size(), 16u);
    EXPECT_NEAR(wvp.values[0], 64.0f / 128.0f, 1e-6f);
    // Element 12 starts the matrix's last row, the translation: (160 - 128.5) / 128 is about
    // 0.246.
    EXPECT_NEAR(wvp.values[12], (160.0f - 128.5f) / 128.0f, 1e-6f);

    // The menus' fade colour, a channel at a time.
    ZMenuMgr::GetInstance()->fadeColour = ZColor32(255, 0, 51, 102);
    RecordingParam opacity("OpacityColor");
    EXPECT_TRUE(thumbnail.SetShaderParam(&opacity, ZHashedString(), nullptr));
    ASSERT_EQ(opacity.values.size(), 4u);
    EXPECT_FLOAT_EQ(opacity.values[0], 1.0f);
    EXPECT_FLOAT_EQ(opacity.values[2], 0.2f);
    EXPECT_FLOAT_EQ(opacity.values[3], 0.4f);
    // The fade colour lives in a shared instance, which is destroyed here so that it can't reach a
    // later test.
    ZMenuMgr::DestroyInstance();

    // Anything else goes to the parent, false without one.
    RecordingParam other("Unknown");
    for (ZShaderBase* shader : {static_cast<ZShaderBase*>(&wipe), static_cast<ZShaderBase*>(&thumbnail),
                                static_cast<ZShaderBase*>(&ball), static_cast<ZShaderBase*>(&reference)})
        EXPECT_FALSE(shader->SetShaderParam(&other, ZHashedString(), nullptr));
    // The refusals must also leave the parameter untouched.
    EXPECT_TRUE(other.kindSet.empty());
}

TEST_F(OverlayShadersTest, TheTunerShadersShareOneEffectAndReleaseTheirPictures)
{
    ZTextureMgr* textures = ZTextureMgr::GetInstance();
    {
        TunerBackTexture back;
        TunerBallTexture ball;
        // Two shaders are alive and the ball's picture has two references. Once the inner scope
        // ends, both pictures must be gone from the manager.
        EXPECT_EQ(textures->GetRefCount(ZHashedString("Tuner Texture (Ball)")), 2);
    }
    EXPECT_EQ(textures->FindTexture(ZHashedString("Tuner Texture (Back)")), nullptr);
    EXPECT_EQ(textures->FindTexture(ZHashedString("Tuner Texture (Ball)")), nullptr);
}

// A folder holding "crtref.bmp" (2 x 1, red and green) and a "ntsc.pal"
// of the test's choosing.
class ReferencePaletteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test's name is part of the folder's, which keeps the tests of this fixture apart.
        folder = std::filesystem::temp_directory_path() /
                 ("palovex-crtref-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        ZStreamMgr::GetInstance()->AddFolderSource((folder.string() + "/").c_str());
        ZBitmap picture;
        ASSERT_TRUE(picture.CreateDIB(2, 1, 3, 24));
        picture.SetPixel(0, 0, 0xFFFF0000u);
        picture.SetPixel(1, 0, 0xFF00FF00u);
        ASSERT_TRUE(picture.SaveBMP((folder / "crtref.bmp").string().c_str()));
        // Loaded by its bare name through the stream manager, so the folder has to be a source
        // before this.
        ASSERT_TRUE(bitmap.LoadFromFile("crtref.bmp"));
    }
    void TearDown() override
    {
        ZStreamMgr::GetInstance()->ClearSources();
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;
    ZBitmap bitmap;
};

TEST_F(ReferencePaletteTest, AnythingButABitmapLeavesThePictureAsRead)
{
    // No file, then a RIFF palette: the picture stays.
    CRTRefShader::LoadReferencePalette(bitmap);
    EXPECT_EQ(bitmap.GetPixel(0, 0).red, 255);
    // The explicit length of 28 keeps the zero bytes inside the literal, and the temporary stream
    // closes at the end of the statement, so the file is complete before the load.
    std::ofstream(folder / "ntsc.pal", std::ios::binary)
        << std::string("RIFF\x10\0\0\0PAL data\x04\0\0\0\0\x03\x01\0\x20\x40\x60\0", 28);
    CRTRefShader::LoadReferencePalette(bitmap);
    EXPECT_EQ(bitmap.GetPixel(0, 0).red, 255);
    EXPECT_EQ(bitmap.GetPixel(1, 0).green, 255);

    // A bitmap of that name replaces it.
    ZBitmap blue;
    ASSERT_TRUE(blue.CreateDIB(1, 1, 3, 24));
    blue.SetPixel(0, 0, 0xFF0000FFu);
    // Bitmap data under the .pal name: the content decides whether the picture is replaced, not
    // the extension.
    ASSERT_TRUE(blue.SaveBMP((folder / "ntsc.pal").string().c_str()));
    CRTRefShader::LoadReferencePalette(bitmap);
    EXPECT_EQ(bitmap.GetPixel(0, 0).blue, 255);
    EXPECT_EQ(bitmap.GetPixel(0, 0).red, 0);
}
} // namespace
