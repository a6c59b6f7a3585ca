// The bloom's small picture, a sixteenth of the screen each way, drawn into
// a rectangle of a somewhat larger target placed across a corner of the
// software rasterizer's 64 x 64 tiles: the rasterizer gives each tile to one
// thread, and the downsample's sixteen taps a pixel over a target of one
// or two tiles left most of its threads idle. The downsample also draws a
// border of one texel around the rectangle, each texel a copy of the edge
// texel beside it, so that filtered reads anywhere in the rectangle give
// what they would give in a target of the picture alone, clamped at its
// edges (see the downsample's "DownsampleFit" and "DownsampleBounds" and
// the pre-HUD's "BloomRect").
#pragma once

#include "core/ZHashedString.h"
#include "core/ZTypes.h"
#include "render/ZRenderTarget.h"
#include "render/ZScreen.h"

class ZDrawable;
class ZRenderPass;

class BloomTarget : public ZResizeListener
{
public:
    // A target for the screen's size, registered as a texture under the
    // name.
    explicit BloomTarget(ZHashedString name);
    ~BloomTarget() override;
    BloomTarget(const BloomTarget&) = delete;
    BloomTarget& operator=(const BloomTarget&) = delete;
    // Lays the target out for the new size; the target is rebuilt with it
    // when the renderer next makes its targets anew.
    void OnResize(i32 width, i32 height) override;
    // The pass drawing the picture and its quad: the pass's viewport is
    // kept on the rectangle and its border, and the quad built for that
    // size.
    void SetDrawing(ZRenderPass* drawingPass, ZDrawable* drawingQuad);

    // The picture's rectangle within the target as fractions of its size:
    // x, y, width, height.
    f32 rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // For the downsample, whose viewport is the rectangle and its border:
    // its coordinate (0 .. 1 over the viewport) times (fit[0], fit[1]) plus
    // (fit[2], fit[3]) is the picture's (0 .. 1 over the rectangle), and
    // held within bounds (lowest x, y, highest x, y: the edge texels'
    // centres) it gives the border the edge's texels.
    f32 fit[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    f32 bounds[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    ZRenderTarget target;

private:
    void Layout(i32 screenWidth, i32 screenHeight);
    void ApplyToDrawing();
    ZRenderPass* pass = nullptr;
    ZDrawable* quad = nullptr;
    // The picture's size in texels.
    i32 pictureWidth = 1;
    i32 pictureHeight = 1;
};
