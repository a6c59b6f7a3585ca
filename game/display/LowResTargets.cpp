/*
 * Keeps the low-resolution targets, quads and camera views at their own size when the screen
 * changes. The resize handlers ignore the size they are given and work from the width stored at
 * construction and the fixed heights.
 */
#include "game/display/LowResTargets.h"

LowResRenderTarget::LowResRenderTarget(ZHashedString name, i32 width)
    : lowResWidth(width) {
  // The size and format are set before Create, which makes the target from them.
  target.width = width;
  target.height = kLowResHeight;
  target.format = ZRenderTarget::kFormatX8R8G8B8;
  target.autoMipmaps = false;
  target.ownDepthStencil = true;
  target.Create(name, false);
}

LowResRenderTarget::~LowResRenderTarget() { target.Free(false); }

void LowResRenderTarget::OnResize(i32 width, i32 height) {
  target.width = lowResWidth;
  target.height = kLowResHeight;
}

LowResScreenQuad::LowResScreenQuad(i32 width) : lowResWidth(width) {
  Rebuild();
}

LowResScreenQuad::~LowResScreenQuad() { FreeGeometry(); }

void LowResScreenQuad::Rebuild() {
  // The old geometry is freed first, since this also runs on a resize, when a quad already exists.
  FreeGeometry();
  BuildScreenQuad(lowResWidth, kLowResHeight);
}

void LowResScreenQuad::OnResize(i32 width, i32 height) { Rebuild(); }

ScaledViewFrame::ScaledViewFrame(f32 fieldOfViewDegrees, f32 aspectRatio,
                                 f32 nearPlane, f32 farPlane, i32 width)
    : ZCamera(fieldOfViewDegrees, aspectRatio, nearPlane, farPlane),
      lowResWidth(width) {}

void ScaledViewFrame::OnResize(i32 width, i32 height) {
  // A width of 256 gives 256 / 208, about 1.23. Until the first resize the aspect passed to the
  // constructor holds.
  SetAspectRatio(static_cast<f32>(lowResWidth) /
                 static_cast<f32>(kLowResWorldHeight));
  MarkDirty();
}
