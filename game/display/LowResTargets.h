// The game's low-resolution picture: render targets of 256 x 240 with their
// own depth buffer, the full-frame quads that draw into them, and the
// orthographic camera views of the 256 x 208 world area. Each follows the
// screen's resizes by keeping its low-resolution size.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZTypes.h"
#include "render/ZCamera.h"
#include "render/ZRenderTarget.h"
#include "render/ZScreen.h"
#include "render/ZShader.h"

// The game frame's height: a 32-line HUD strip over the 208-line world.
constexpr i32 kLowResHeight = 240;
constexpr i32 kLowResWorldHeight = 208;

class LowResRenderTarget : public ZResizeListener {
public:
  // A width x 240 target (32-bit, own depth-stencil), registered as a
  // texture under the name.
  LowResRenderTarget(ZHashedString name, i32 width);
  ~LowResRenderTarget() override;
  // Keeps the low-resolution size whatever the screen's.
  void OnResize(i32 width, i32 height) override;

  ZRenderTarget target;
  i32 lowResWidth = 0;
};

class LowResScreenQuad : public ZDrawable, public ZResizeListener {
public:
  explicit LowResScreenQuad(i32 width);
  ~LowResScreenQuad() override;
  // The quad over a width x 240 target, its texture coordinates on that
  // target's texel grid.
  void Rebuild();
  void OnResize(i32 width, i32 height) override;

  i32 lowResWidth = 0;
};

// A camera view of the world area: its aspect stays width / 208 through
// every resize.
class ScaledViewFrame : public ZCamera, public ZResizeListener {
public:
  ScaledViewFrame(f32 fieldOfViewDegrees, f32 aspectRatio, f32 nearPlane,
                  f32 farPlane, i32 width);
  void OnResize(i32 width, i32 height) override;

  i32 lowResWidth = 0;
};
