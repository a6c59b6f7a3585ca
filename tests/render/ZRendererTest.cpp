// The renderer on the headless software device: scenes and presents,
// clears, the screen quad on texel centres, the target formats, the
// default depth-stencil surface, resets with their callbacks and targets,
// and the simulated loss.
#include <cstring>
#include <string>

#include "core/ZHashedString.h"
#include "platform/ZDisplayModes.h"
#include "render/RendererTestUtil.h"

using render_test::RendererTest;

namespace
{
std::vector<std::string> gCalls;
void PreReset() { gCalls.push_back("pre"); }
void PostReset() { gCalls.push_back("post"); }
void Lost() { gCalls.push_back("lost"); }

struct CountingResource : ZDynamicResource
{
    void ReleaseDynamicResources() override { gCalls.push_back("release"); }
    void RenewDynamicResources() override
    {
        gCalls.push_back("renew");
        ZRenderer::GetInstance()->AddDynamicResource(this);
    }
};

u16 Half(f32 v)
{
    // Exact for the values used here (0, 0.5, 1, 2).
    if (v == 0.0f)
        return 0;
    u32 bits;
    std::memcpy(&bits, &v, 4);
    return u16(((bits >> 16) & 0x8000) | ((((bits >> 23) & 0xFF) - 112) << 10) | ((bits >> 13) & 0x3FF));
}
}  // namespace

TEST_F(RendererTest, SceneBracketsAndPresentFollowTheirFlags)
{
    Init(8, 4);
    renderer->BeginScene();
    EXPECT_TRUE(renderer->IsInScene());
    EXPECT_FALSE(renderer->IsPresented());
    renderer->EndScene();
    renderer->BeginScene();  // not presented since: no second scene
    EXPECT_FALSE(renderer->IsInScene());
    renderer->present();
    EXPECT_TRUE(renderer->IsPresented());
    renderer->BeginScene();
    renderer->present();  // a scene is open: nothing
    EXPECT_FALSE(renderer->IsPresented());
    renderer->EndScene();
    renderer->present();
    EXPECT_TRUE(renderer->IsPresented());
}

TEST_F(RendererTest, ClearReadsBackOnEveryPixel)
{
    Init(8, 4);
    renderer->Clear(true, true, 0xFF336699u, 1.0f);
    for (u32 p : Read(renderer->GetBackBuffer()))
        EXPECT_EQ(p, 0xFF336699u);
}

TEST_F(RendererTest, ScreenQuadHitsEveryTexelCentre)
{
    // A quad shifted by half a texel draws each texel onto its own pixel,
    // for even and odd sizes.
    for (auto [w, h] : {std::pair{8, 4}, std::pair{5, 3}})
    {
        Init(w, h);
        std::vector<u32> texels(w * h);
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = 0xFF000000u | u32(i * 0x0A0503u);
        ZGfxTextureDesc desc;
        desc.width = u32(w);
        desc.height = u32(h);
        ZGfxTexture* tex = device->CreateTexture(desc);
        ASSERT_TRUE(device->UploadTextureLevel(tex, 0, 0, texels.data(), u32(texels.size() * 4)));
        renderer->Clear(true, true, 0xFF000000u, 1.0f);
        DrawScreenQuad(tex, w, h);
        EXPECT_EQ(Read(renderer->GetBackBuffer()), texels) << w << "x" << h;
        ZRenderer::DestroyInstance();
    }
}

TEST_F(RendererTest, TargetFormatsClearAndReadBack)
{
    Init(4, 4);
    struct Case
    {
        i32 format;
        u32 bytesPerPixel;
        std::vector<u8> expected;  // first pixel after clearing to 0x80FF0000 (alpha 0.5, red 1)
    };
    auto bytesOf = [](const void* p, size_t n) {
        const u8* b = static_cast<const u8*>(p);
        return std::vector<u8>(b, b + n);
    };
    const u16 h4[4] = {Half(1.0f), Half(0.0f), Half(0.0f), Half(128.0f / 255.0f)};
    const f32 f4[4] = {1.0f, 0.0f, 0.0f, 128.0f / 255.0f};
    const u16 h1 = Half(1.0f);
    const Case cases[] = {
        {ZRenderTarget::kFormatX8R8G8B8, 4, {0x00, 0x00, 0xFF, 0xFF}},  // alpha reads as 1
        {ZRenderTarget::kFormatA8R8G8B8, 4, {0x00, 0x00, 0xFF, 0x80}},
        {ZRenderTarget::kFormatA16B16G16R16F, 8, {}},
        {ZRenderTarget::kFormatA32B32G32R32F, 16, bytesOf(f4, 16)},
        {ZRenderTarget::kFormatR16F, 2, bytesOf(&h1, 2)},
    };
    for (const Case& c : cases)
    {
        ZRenderTarget target(4, 2, c.format, false, false);
        target.Create(ZHashedString(), false);
        ASSERT_NE(target.texture, nullptr) << c.format;
        renderer->SetRenderTarget(0, &target);
        EXPECT_EQ(renderer->GetCurrentTargetWidth(), 4);
        renderer->Clear(true, false, 0x80FF0000u, 1.0f);
        std::vector<u8> px(4 * 2 * c.bytesPerPixel);
        ASSERT_TRUE(renderer->ReadRenderTarget(target.texture, px.data(), u32(px.size()), ZHashedString()));
        std::vector<u8> first(px.begin(), px.begin() + c.bytesPerPixel);
        if (c.format == ZRenderTarget::kFormatA16B16G16R16F)
        {
            u16 got[4];
            std::memcpy(got, first.data(), 8);
            EXPECT_EQ(got[0], h4[0]);
            EXPECT_EQ(got[1], h4[1]);
            EXPECT_EQ(got[2], h4[2]);
            EXPECT_NEAR(got[3], h4[3], 1);
        }
        else
            EXPECT_EQ(first, c.expected) << c.format;
        renderer->SetRenderTarget(0, nullptr);
        target.Free(false);
    }
    EXPECT_EQ(renderer->GetRenderTargets().Count(), 0u);
    // An unknown format code gives a target without a texture.
    ZRenderTarget bad(4, 4, 9, false, false);
    bad.Create(ZHashedString(), false);
    EXPECT_EQ(bad.texture, nullptr);
    bad.Free(false);
}

TEST_F(RendererTest, DefaultDepthStencilHasTheBackBuffersSizeAndGrowsForALargerTarget)
{
    Init(1280, 720);
    u32 w = 0, h = 0;
    ZGraphicsDevice::GetDepthStencilSize(renderer->GetDefaultDepthStencil(), w, h);
    EXPECT_EQ(w, 1280u);
    EXPECT_EQ(h, 720u);
    // A target turned on its side (a rotated screen) shares it: it grows to
    // cover both, and stays bound.
    ZRenderTarget tall(720, 1280, ZRenderTarget::kFormatA8R8G8B8, false, false);
    tall.Create(ZHashedString(), false);
    renderer->SetRenderTarget(0, &tall);
    ZGraphicsDevice::GetDepthStencilSize(renderer->GetDefaultDepthStencil(), w, h);
    EXPECT_EQ(w, 1280u);
    EXPECT_EQ(h, 1280u);
    EXPECT_EQ(device->GetDepthStencil(), renderer->GetDefaultDepthStencil());
    renderer->Clear(true, true, 0xFF00FF00u, 1.0f);
    for (u32 p : Read(tall.texture))
        ASSERT_EQ(p, 0xFF00FF00u);
    renderer->SetRenderTarget(0, nullptr);
    tall.Free(false);
    // A target without its own depth-stencil draws with the default one; a
    // target with its own gets one of its size.
    ZRenderTarget shared(64, 32, ZRenderTarget::kFormatA8R8G8B8, false, false);
    ZRenderTarget own(64, 32, ZRenderTarget::kFormatA8R8G8B8, false, true);
    shared.Create(ZHashedString(), false);
    own.Create(ZHashedString(), false);
    renderer->SetRenderTarget(0, &shared);
    EXPECT_EQ(device->GetDepthStencil(), renderer->GetDefaultDepthStencil());
    renderer->SetRenderTarget(0, &own);
    EXPECT_EQ(device->GetDepthStencil(), own.depthStencil);
    ZGraphicsDevice::GetDepthStencilSize(own.depthStencil, w, h);
    EXPECT_EQ(w, 64u);
    EXPECT_EQ(h, 32u);
    renderer->SetRenderTarget(0, &shared);
    EXPECT_EQ(device->GetDepthStencil(), renderer->GetDefaultDepthStencil());
    EXPECT_TRUE(shared.bound && own.bound);
    shared.Free(false);
    own.Free(false);
}

TEST_F(RendererTest, ResetRecreatesTargetsAndRunsCallbacksInOrder)
{
    Init(8, 4);
    gCalls.clear();
    renderer->AddPreResetCallback(&PreReset);
    renderer->AddPreResetCallback(&PreReset);  // once only
    renderer->AddPostResetCallback(&PostReset);
    renderer->AddLostDeviceCallback(&Lost);
    CountingResource resource;
    renderer->AddDynamicResource(&resource);

    const ZHashedString name("ResetTarget");
    ZRenderTarget target(4, 4, ZRenderTarget::kFormatA8R8G8B8, false, false);
    target.Create(name, false);
    ZTextureMgr* textures = ZTextureMgr::GetInstance();
    textures->AcquireBlankTexture(name, 1, 1);  // a second reference to the name: count 2
    ASSERT_EQ(textures->GetRefCount(name), 2);
    ZGfxTexture* before = target.texture;

    i32 w = 16, h = 12;
    bool vsync = false, fullscreen = false;
    renderer->reset(nullptr, &w, &h, &vsync, &fullscreen);
    EXPECT_FALSE(renderer->IsDeviceLost());
    EXPECT_EQ(gCalls, (std::vector<std::string>{"pre", "release", "renew", "post"}));
    EXPECT_EQ(renderer->GetRenderTargets().Count(), 1u);
    ASSERT_NE(target.texture, nullptr);
    // The record under the name was replaced and keeps the remaining count.
    EXPECT_EQ(textures->GetRefCount(name), 1);
    ASSERT_NE(textures->FindTexture(name), nullptr);
    EXPECT_EQ(textures->FindTexture(name)->texture, target.texture);
    EXPECT_EQ(textures->FindTexture(name)->renderTarget, &target);
    (void)before;
    // The back buffer follows the new size.
    const ZGfxTextureDesc& bb = ZGraphicsDevice::GetTextureDesc(renderer->GetBackBuffer());
    EXPECT_EQ(bb.width, 16u);
    EXPECT_EQ(bb.height, 12u);
    u32 dw = 0, dh = 0;
    ZGraphicsDevice::GetDepthStencilSize(renderer->GetDefaultDepthStencil(), dw, dh);
    EXPECT_EQ(dw, 16u);
    EXPECT_EQ(renderer->GetBackBufferWidth(), 16);
    // The recreated target draws.
    renderer->SetRenderTarget(0, &target);
    renderer->Clear(true, false, 0xFF00FF00u, 1.0f);
    for (u32 p : Read(target.texture))
        EXPECT_EQ(p, 0xFF00FF00u);
    renderer->SetRenderTarget(0, nullptr);
    target.Free(false);
    EXPECT_EQ(textures->FindTexture(name), nullptr);
    renderer->RemoveDynamicResource(&resource);
}

TEST_F(RendererTest, SimulatedLossRunsLostCallbacksOnceAndRecovers)
{
    Init(8, 4);
    gCalls.clear();
    renderer->AddPreResetCallback(&PreReset);
    renderer->AddPostResetCallback(&PostReset);
    renderer->AddLostDeviceCallback(&Lost);
    ZRenderTarget target(4, 4, ZRenderTarget::kFormatA8R8G8B8, false, false);
    target.Create(ZHashedString("LossTarget"), false);

    renderer->DebugSimulateDeviceLoss();
    renderer->present();
    renderer->present();
    EXPECT_TRUE(renderer->IsDeviceLostAndCannotRender());
    EXPECT_EQ(gCalls, (std::vector<std::string>{"lost"}));

    // A reset attempt while the device stays lost: no pre-reset callbacks
    // (started lost), no post-reset ones (ended lost); the attempt reports
    // the loss it found once.
    i32 w = 8, h = 4;
    bool vsync = false, fullscreen = false;
    renderer->reset(nullptr, &w, &h, &vsync, &fullscreen);
    EXPECT_TRUE(renderer->IsDeviceLost());
    EXPECT_EQ(target.texture, nullptr);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"lost", "lost"}));

    renderer->EndSimulatedDeviceLoss();
    renderer->reset(nullptr, &w, &h, &vsync, &fullscreen);
    EXPECT_FALSE(renderer->IsDeviceLost());
    EXPECT_NE(target.texture, nullptr);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"lost", "lost", "post"}));
    renderer->present();
    EXPECT_FALSE(renderer->IsDeviceLost());
    target.Free(false);
}

TEST_F(RendererTest, FullscreenWithoutAMatchingModeComesBackWindowed)
{
    width = 1237;
    height = 411;
    ZArray<ZHashedString> missing;
    bool vsync = false, fullscreen = true;
    renderer = ZRenderer::GetInstance();
    renderer->init(nullptr, &width, &height, &vsync, &fullscreen, missing);
    EXPECT_TRUE(renderer->IsInitialised());
    EXPECT_FALSE(fullscreen);
}

// A device that cannot be made (here for a back buffer of no size) leaves
// the renderer without one; headless, the box is one line that names
// OpenGL, says why and says that the game ends.
TEST_F(RendererTest, ADeviceThatCannotBeMadeIsToldInOneLineNamingOpenGL)
{
    ZArray<ZHashedString> missing;
    bool vsync = false, fullscreen = false;
    renderer = ZRenderer::GetInstance();
    ::testing::internal::CaptureStderr();
    renderer->init(nullptr, &width, &height, &vsync, &fullscreen, missing);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(renderer->IsInitialised());
    EXPECT_EQ(said, "OpenGL Error: The OpenGL 3.3 device could not be created (Bad back-buffer size). Nothing can be "
                    "shown without it: the game ends.\n");
}

TEST_F(RendererTest, ExclusiveFullscreenNeedsAListedModeAtTheDesktopsDepth)
{
    // The display lists 1237 x 411 only at 16 bits and 640 x 480 at the
    // desktop's depth.
    static const ZDisplayMode kModes[] = {{1237, 411, 16, 60}, {640, 480, ZDisplayModes::GetDesktopBitsPerPixel(), 60}};
    ZDisplayModes::SetModeSource([](u32 index, ZDisplayMode& out) {
        if (index >= 2)
            return false;
        out = kModes[index];
        return true;
    });
    struct Case
    {
        i32 w, h;
        bool granted;
    } cases[] = {{1237, 411, false}, {640, 480, true}};
    for (const Case& c : cases)
    {
        width = c.w;
        height = c.h;
        ZArray<ZHashedString> missing;
        bool vsync = false, fullscreen = true;
        renderer = ZRenderer::GetInstance();
        renderer->init(nullptr, &width, &height, &vsync, &fullscreen, missing);
        EXPECT_TRUE(renderer->IsInitialised());
        EXPECT_EQ(fullscreen, c.granted) << c.w << "x" << c.h;
        ZRenderer::DestroyInstance();
    }
    ZDisplayModes::SetModeSource(nullptr);
}

TEST_F(RendererTest, TargetDeletedWithoutFreeLeavesTheListAndItsName)
{
    Init(4, 4);
    const ZHashedString name("Forgotten");
    {
        ZRenderTarget target(4, 4, ZRenderTarget::kFormatA8R8G8B8, false, true);
        target.Create(name, false);
        target.Create(name, false);  // listed twice
        EXPECT_EQ(renderer->GetRenderTargets().Count(), 2u);
    }
    EXPECT_EQ(renderer->GetRenderTargets().Count(), 0u);
    EXPECT_EQ(ZTextureMgr::GetInstance()->GetRefCount(name), 0);
    i32 w = 4, h = 4;
    bool vsync = false, fullscreen = false;
    renderer->reset(nullptr, &w, &h, &vsync, &fullscreen);  // nothing left to rebuild
    EXPECT_FALSE(renderer->IsDeviceLost());
}
