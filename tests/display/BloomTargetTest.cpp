// The bloom's target: at each screen size the small picture keeps the size
// a sixteenth of the screen gives it, lies across the corner of the first
// four 64 x 64 tiles with a border of one texel, and the downsample's
// viewport, quad and coordinate fit read each border texel from the edge
// texel beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/display/BloomTarget.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZShader.h"

TEST(BloomTarget, ThePictureLiesAcrossTheTilesWithABorderOfItsEdgeTexels)
{
    i32 width = 640, height = 480;
    bool vsync = false, fullscreen = false;
    ZArray<ZHashedString> missing;
    ZRenderer* renderer = ZRenderer::GetInstance();
    renderer->init(nullptr, &width, &height, &vsync, &fullscreen, missing);
    ASSERT_TRUE(renderer->IsInitialised());
    {
        BloomTarget bloom(ZHashedString("Downsampled Buffer"));
        EXPECT_NE(bloom.target.texture, nullptr);
        ZRenderPass pass(ZHashedString("Downsample Pass"));
        ZDrawable quad;
        bloom.SetDrawing(&pass, &quad);
        EXPECT_NE(quad.vertexData, nullptr);

        struct Size
        {
            i32 width, height;
        };
        for (const Size& screen : {Size{1280, 720}, Size{1920, 1080}, Size{640, 480}, Size{3840, 2160}, Size{8, 8}})
        {
            SCOPED_TRACE(testing::Message() << screen.width << " x " << screen.height);
            ZResizeListener::NotifyAll(screen.width, screen.height);
            const i32 tw = bloom.target.width, th = bloom.target.height;
            const i32 pw = std::max(1, i32(f32(screen.width) * 0.0625f));
            const i32 ph = std::max(1, i32(f32(screen.height) * 0.0625f));
            // The rectangle in texels, as the renderer rounds a viewport.
            const auto texels = [](f32 fraction, i32 size) { return i32(fraction * f32(size) + 0.5f); };
            const i32 x = texels(bloom.rect[0], tw), y = texels(bloom.rect[1], th);
            EXPECT_EQ(texels(bloom.rect[2], tw), pw);
            EXPECT_EQ(texels(bloom.rect[3], th), ph);
            EXPECT_GE(x, 1);
            EXPECT_GE(y, 1);
            EXPECT_EQ(x + pw + 1, tw);
            EXPECT_EQ(y + ph + 1, th);
            if (pw >= 2 && pw <= 126)
            {
                EXPECT_LT(x, 64);
                EXPECT_GT(x + pw, 64);
            }
            if (ph >= 2 && ph <= 126)
            {
                EXPECT_LT(y, 64);
                EXPECT_GT(y + ph, 64);
            }
            // The downsample's viewport: the rectangle and its border.
            EXPECT_EQ(texels(pass.viewport[0], tw), x - 1);
            EXPECT_EQ(texels(pass.viewport[1], th), y - 1);
            EXPECT_EQ(texels(pass.viewport[2], tw), pw + 2);
            EXPECT_EQ(texels(pass.viewport[3], th), ph + 2);
            EXPECT_NE(quad.vertexData, nullptr);
            // Each viewport texel's centre maps to the centre of a picture
            // texel: the border's to the edge texel beside it.
            for (i32 axis = 0; axis < 2; ++axis)
            {
                const i32 p = axis == 0 ? pw : ph;
                for (i32 i = 0; i < p + 2; ++i)
                {
                    const f32 at = std::clamp((f32(i) + 0.5f) / f32(p + 2) * bloom.fit[axis] + bloom.fit[2 + axis],
                                              bloom.bounds[axis], bloom.bounds[2 + axis]);
                    const f32 texel = at * f32(p) - 0.5f;
                    EXPECT_NEAR(texel, f32(std::clamp(i - 1, 0, p - 1)), 1e-3f) << "axis " << axis << " texel " << i;
                }
            }
        }
        bloom.SetDrawing(nullptr, nullptr);
    }
    ZRenderer::DestroyInstance();
}
