// The title, calibration and logo shaders: where their matrices put the
// image on screens of 4:3, 16:9 and 5:4, the title's width limit, the
// slide with the menus, and the colours that follow the menus' fade.
#include <cmath>

#include "UIPagesTestUtil.h"
#include "ui/ZIntroCinematic.h"
#include "ui/ZUIShaders.h"

using ui_test::PagesTest;

namespace
{
class CapturingShaderParam : public ZEffectParam
{
public:
    explicit CapturingShaderParam(const char* name) : ZEffectParam(nullptr, name, kFloat, 1) {}
    void SetMatrix(const f32 value[16]) override { std::copy(value, value + 16, matrix); }
    void SetVector(f32 x, f32 y, f32 z, f32 w) override
    {
        vector[0] = x;
        vector[1] = y;
        vector[2] = z;
        vector[3] = w;
    }
    void SetTexture(ZHashedString id) override { texture = id; }

    f32 matrix[16] = {};
    f32 vector[4] = {};
    ZHashedString texture;
};

class ShaderTest : public PagesTest
{
protected:
    // Gives a held texture a size (no device loads one here).
    static void Size(const char* id, i32 width, i32 height)
    {
        ZTexture* texture = ZTextureMgr::GetInstance()->FindTexture(ZHashedString(id));
        ASSERT_NE(texture, nullptr) << id;
        texture->width = width;
        texture->height = height;
    }
    // Scale x, scale y and the move of a matrix.
    static void ExpectPlacement(const ZMatrix4& m, f32 sx, f32 sy, f32 tx, f32 ty)
    {
        EXPECT_NEAR(m.m[0][0], sx, 1e-4f);
        EXPECT_NEAR(m.m[1][1], sy, 1e-4f);
        EXPECT_NEAR(m.m[3][0], tx, 1e-4f);
        EXPECT_NEAR(m.m[3][1], ty, 1e-4f);
    }
};
}  // namespace

TEST_F(ShaderTest, TheTitleKeepsItsAspectInsideTheFourThreeArea)
{
    TitleBackdrop title;
    menus->slide = 0.4f;
    const struct
    {
        f32 screen;
        i32 w, h;
        f32 sx, sy, tx, ty;
    } cases[] = {
        {16.0f / 9.0f, 16, 10, 0.5f * 1.6f / (16.0f / 9.0f), 0.5f, 0.4f * 0.75f, 0.35f},
        {1.25f, 16, 10, 0.5f * 1.6f / 1.25f * 0.9375f, 0.5f * 0.9375f, 0.4f, 0.35f * 0.9375f},
        // Aspect 2 at scale 0.5 is wider than 0.9: both factors / 1.111.
        {4.0f / 3.0f, 2, 1, 0.5f * 1.5f / (2.0f * 0.5f / 0.9f), 0.5f / (2.0f * 0.5f / 0.9f), 0.4f, 0.35f},
    };
    for (const auto& c : cases)
    {
        game->GameAspect = c.screen;
        Size("__Default_Title Texture", c.w, c.h);
        ExpectPlacement(title.ComputeWorldViewProjection(), c.sx, c.sy, c.tx, c.ty);
    }

    const struct
    {
        f32 alpha;
        f32 c, o;
    } fades[] = {{0.3f, 0.0f, 0.4854102f}, {0.618034f, 0.381966f, 1.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
    for (const auto& f : fades)
    {
        const ZVector4 v = TitleBackdrop::ComputeOpacity(f.alpha);
        EXPECT_NEAR(v.x, f.c, 1e-4f) << f.alpha;
        EXPECT_NEAR(v.z, f.c, 1e-4f);
        EXPECT_NEAR(v.w, f.o, 1e-4f) << f.alpha;
    }
    CapturingShaderParam opacity("OpacityColor"), texture("TitleTex");
    menus->fadeColour = ZColor32(255, 255, 255, 255);
    EXPECT_TRUE(title.SetShaderParam(&opacity, ZHashedString(), nullptr));
    EXPECT_EQ(opacity.vector[3], 1.0f);
    EXPECT_TRUE(title.SetShaderParam(&texture, ZHashedString(), nullptr));
    EXPECT_EQ(texture.texture, ZHashedString("__Default_Title Texture"));
    CapturingShaderParam other("Unknown");
    EXPECT_FALSE(title.SetShaderParam(&other, ZHashedString(), nullptr));
}

TEST_F(ShaderTest, TheCalibrationPictureAndTheLogoPlaceThemselves)
{
    ZCalibrationShader calibration;
    ZLogoShader logo;
    EXPECT_EQ(calibration.GetAspectRatio(), 0.0f);  // no texture: no width
    Size("__Default_Calibration Texture", 256, 192);
    Size("__Default_VTL Texture", 512, 256);
    EXPECT_FLOAT_EQ(calibration.GetAspectRatio(), 4.0f / 3.0f);
    menus->slide = 0.2f;
    const struct
    {
        f32 screen;
        f32 sx, sy, tx, ty;
        f32 logoX, logoY;
    } cases[] = {
        {4.0f / 3.0f, 0.45f, 0.45f, 0.2f, 0.3f, 0.618f * 1.5f, 0.618f},
        {16.0f / 9.0f, 0.45f * 0.75f, 0.45f, 0.2f * 0.75f, 0.3f, 0.618f * 2.0f / (16.0f / 9.0f), 0.618f},
        {1.25f, 0.45f * 0.9375f * (4.0f / 3.0f) / 1.25f, 0.45f * 0.9375f, 0.2f, 0.3f * 0.9375f,
         0.618f * 2.0f / 1.25f * 0.9375f, 0.618f * 0.9375f},
    };
    for (const auto& c : cases)
    {
        game->GameAspect = c.screen;
        ExpectPlacement(calibration.ComputeWorldViewProjection(), c.sx, c.sy, c.tx, c.ty);
        ExpectPlacement(logo.ComputeWorldViewProjection(), c.logoX, c.logoY, 0.0f, 0.0f);
    }

    // The calibration's colour is the menus' from frame to frame.
    CapturingShaderParam opacity("OpacityColor");
    for (u8 alpha : {u8(0), u8(51), u8(255)})
    {
        menus->fadeColour = ZColor32(255, 255, 255, alpha);
        EXPECT_TRUE(calibration.SetShaderParam(&opacity, ZHashedString(), nullptr));
        EXPECT_FLOAT_EQ(opacity.vector[3], alpha / 255.0f);
    }
    // The logo sets no colour of its own.
    EXPECT_FALSE(logo.SetShaderParam(&opacity, ZHashedString(), nullptr));
}

TEST_F(ShaderTest, ImagesWithoutATextureSizeCollapse)
{
    // No texture was loaded: the title, the calibration picture and the logo
    // get no width, and nothing divides by a missing size.
    TitleBackdrop title;
    ZCalibrationShader calibration;
    ZLogoShader logo;
    for (const f32 screen : {4.0f / 3.0f, 16.0f / 9.0f, 1.25f})
    {
        game->GameAspect = screen;
        for (const ZMatrix4& m :
             {title.ComputeWorldViewProjection(), calibration.ComputeWorldViewProjection(),
              logo.ComputeWorldViewProjection()})
        {
            EXPECT_EQ(m.m[0][0], 0.0f) << screen;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    EXPECT_TRUE(std::isfinite(m.m[r][c])) << screen;
        }
    }
    // A texture of aspect 1.6 at scale 0.5 stays under the width limit.
    game->GameAspect = 4.0f / 3.0f;
    Size("__Default_Title Texture", 320, 200);
    ExpectPlacement(title.ComputeWorldViewProjection(), 0.5f * 1.6f * 0.75f, 0.5f, 0.0f, 0.35f);
}

TEST_F(ShaderTest, TheSplashStateLeadsToTheWorldOrTheTitle)
{
    const struct
    {
        bool quickStart;
        bool noTitle;
        int shows;
        u32 queued;
    } cases[] = {{true, false, 1, 0}, {false, false, 0, 1}, {false, true, 0, 0}};
    for (const auto& c : cases)
    {
        game->QuickStart = c.quickStart;
        recorder->noTitle = c.noTitle;
        recorder->shows = 0;
        IntroSplashState splash;
        EXPECT_EQ(splash.name, ZHashedString("Intro Splash Cinematic"));
        EXPECT_FALSE(splash.blocksInput);
        EXPECT_EQ(splash.skipDelay, 0.0f);
        EXPECT_EQ(splash.promptTime, 0.0f);
        EXPECT_EQ(splash.duration, 0.0f);
        splash.End();
        EXPECT_EQ(recorder->shows, c.shows);
        ASSERT_EQ(menus->GetQueuedOpenCount(), c.queued);
        if (c.queued)
        {
            // The title shows at once: its first fade is skipped.
            EXPECT_EQ(menus->requests[0].menu->skipCount, 1);
            menus->Clear();
        }
    }
}
