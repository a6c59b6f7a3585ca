// The low-resolution frames, quads and camera views keep their size through
// the screen's resizes, and leave the listener list when they go.
#include <gtest/gtest.h>

#include "game/display/LowResTargets.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZRenderer.h"
#include "render/ZTextureMgr.h"
#include "render/ZVertexData.h"

namespace {
// Sends resize notices to low-resolution objects and to a screen-sized target, and checks which of
// them change size. ListHas searches the global listener list by address, to show that the frame
// is registered while it lives and gone once deleted. The objects sit in an inner scope, so they
// are destroyed before the renderer instance is.
bool ListHas(ZResizeListener *listener) {
  for (ZResizeListener *l : ZResizeListener::GetListenerList())
    if (l == listener)
      return true;
  return false;
}
} // namespace

TEST(LowResTargets, SizesThroughResizesAndTheListenerList) {
  i32 width = 640, height = 480;
  bool vsync = false, fullscreen = false;
  ZArray<ZHashedString> missing;
  ZRenderer *renderer = ZRenderer::GetInstance();
  renderer->init(nullptr, &width, &height, &vsync, &fullscreen, missing);
  ASSERT_TRUE(renderer->IsInitialised());

  {
    // Made with new because it has to go in the middle of the scope, while the other listeners
    // stay alive.
    auto *frame = new LowResRenderTarget(ZHashedString("Clean Frame"), 256);
    LowResScreenQuad quad(256);
    ScaledViewFrame view(60.0f, 1.0f, 1.0f, 1000.0f, 256);
    ZScreenRenderTarget screen(ZHashedString("Screen Sized"), false);
    EXPECT_EQ(frame->target.width, 256);
    EXPECT_EQ(frame->target.height, 240);
    EXPECT_TRUE(frame->target.ownDepthStencil);
    EXPECT_NE(frame->target.texture, nullptr);
    EXPECT_NE(
        ZTextureMgr::GetInstance()->FindTexture(ZHashedString("Clean Frame")),
        nullptr);
    EXPECT_NE(quad.vertexData, nullptr);
    EXPECT_TRUE(ListHas(frame));

    for (auto size :
         {std::pair<i32, i32>{1920, 1080}, std::pair<i32, i32>{320, 200}}) {
      ZResizeListener::NotifyAll(size.first, size.second);
      EXPECT_EQ(frame->target.width, 256);
      EXPECT_EQ(frame->target.height, 240);
      // The ratio stays at 256 / 208, about 1.23, for the wide screen and the small one alike.
      EXPECT_FLOAT_EQ(view.GetAspectRatio(), 256.0f / 208.0f);
      EXPECT_TRUE(view.IsDirty());
      EXPECT_NE(quad.vertexData, nullptr);
      // The engine's screen-sized target follows the screen.
      EXPECT_EQ(screen.target.width, size.first);
    }

    // Deleting the frame must end both registrations, the listener entry and the texture's name. A
    // stale entry would be called by the next NotifyAll.
    delete frame;
    EXPECT_FALSE(ListHas(frame));
    EXPECT_EQ(
        ZTextureMgr::GetInstance()->FindTexture(ZHashedString("Clean Frame")),
        nullptr);
    // A later resize reaches the others only.
    ZResizeListener::NotifyAll(800, 600);
    EXPECT_EQ(screen.target.width, 800);
  }
  ZRenderer::DestroyInstance();
}
