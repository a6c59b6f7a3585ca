/*
 * Keeps a small render target for a picture a sixteenth of the screen's width and height, with a
 * one-pixel border. Layout derives the sizes and shader values from the screen size, and
 * ApplyToDrawing hands them to the pass and quad. Both Layout and SetDrawing end with that call,
 * so a resize may come before or after the drawing is set.
 */
#include "game/display/BloomTarget.h"

#include <algorithm>

#include "render/ZRenderPass.h"
#include "render/ZRenderSettings.h"
#include "render/ZShader.h"

namespace
{
// The software rasterizer's tile side.
constexpr i32 kTile = 64;
} // namespace

BloomTarget::BloomTarget(ZHashedString name)
{
    const ZRenderSettings settings = ZRenderSettings::Get();
    // Layout sets the target's width and height, so it must run before Create.
    Layout(settings.screenWidth, settings.screenHeight);
    target.Create(name, false);
}

BloomTarget::~BloomTarget() { target.Free(false); }

void BloomTarget::OnResize(i32 width, i32 height) { Layout(width, height); }

void BloomTarget::SetDrawing(ZRenderPass* drawingPass, ZDrawable* drawingQuad)
{
    pass = drawingPass;
    quad = drawingQuad;
    ApplyToDrawing();
}

void BloomTarget::Layout(i32 screenWidth, i32 screenHeight)
{
    // The picture's size, as a screen target of a sixteenth would have it,
    // centred on the corner of the first four tiles where it fits, with
    // room for its border.
    const i32 width = std::max(1, static_cast<i32>(static_cast<f32>(screenWidth) * 0.0625f));
    const i32 height = std::max(1, static_cast<i32>(static_cast<f32>(screenHeight) * 0.0625f));
    // For a 1920 x 1080 screen the picture is 120 x 67, placed at x 4 and y 31 in a target of 125
    // x 99.
    const i32 x = std::max(1, kTile - width / 2);
    const i32 y = std::max(1, kTile - height / 2);
    pictureWidth = width;
    pictureHeight = height;
    target.width = x + width + 1;
    target.height = y + height + 1;
    const f32 w = static_cast<f32>(width), h = static_cast<f32>(height);
    const f32 tw = static_cast<f32>(target.width), th = static_cast<f32>(target.height);
    rect[0] = static_cast<f32>(x) / tw;
    rect[1] = static_cast<f32>(y) / th;
    rect[2] = w / tw;
    rect[3] = h / th;
    // As scale and offset, fit maps 0 to 1 across the bordered picture to -1/w to 1 + 1/w. bounds
    // holds the centres of the picture's outermost pixels.
    fit[0] = (w + 2.0f) / w;
    fit[1] = (h + 2.0f) / h;
    fit[2] = -1.0f / w;
    fit[3] = -1.0f / h;
    bounds[0] = 0.5f / w;
    bounds[1] = 0.5f / h;
    bounds[2] = 1.0f - 0.5f / w;
    bounds[3] = 1.0f - 0.5f / h;
    ApplyToDrawing();
}

void BloomTarget::ApplyToDrawing()
{
    if (quad)
        quad->BuildScreenQuad(pictureWidth + 2, pictureHeight + 2);
    if (!pass)
        return;
    const f32 tw = static_cast<f32>(target.width), th = static_cast<f32>(target.height);
    // Widens the picture's rectangle by the border, matching the quad's two extra pixels: at 120
    // wide, from 3/125 to the target's right edge.
    pass->viewport[0] = rect[0] - 1.0f / tw;
    pass->viewport[1] = rect[1] - 1.0f / th;
    pass->viewport[2] = rect[2] + 2.0f / tw;
    pass->viewport[3] = rect[3] + 2.0f / th;
}
