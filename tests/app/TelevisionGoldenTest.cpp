// The television drawn for real: the game started headless at 640 x 480 on
// the built packages, a fixed test picture (colour stripes, a grid and
// small pixel text) written into "Clean Frame" in place of the game's own
// low-resolution passes, and the shown frame (the final pass at its
// neutral settings shows the picture unchanged) read back and compared
// with committed pictures, with the CRT simulation
// on (at each anti-aliasing level), on with the pause menu open (its fade,
// the camera effects and a seeded grain; the menu's own pulsing elements
// are left out) and off.
//
// The pictures are made again, after a deliberate change of the chain, by
//   PALOVEX_REGENERATE_GOLDEN=1 ctest -R TelevisionGolden
// from the build folder; they land in tests/fixtures/television/. They are
// drawn, and compared, with Mesa's llvmpipe (see below).
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include <png.h>

#include <gtest/gtest-spi.h>

#include "GameStartTestUtil.h"
#include "../game/GameObjectTestUtil.h"
#include "core/ZRandom.h"
#include "core/ZStreamMgr.h"
#include "game/ZConfigVars.h"
#include "game/app/OstrelGame.h"
#include "game/display/CRTShaders.h"
#include "game/display/DisplayRegistration.h"
#include "game/display/LowResTargets.h"
#include "game/world/WorldRegistration.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZCamera.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderTarget.h"
#include "render/ZScreen.h"
#include "ui/ZMenuMgr.h"

namespace
{
const std::string kGoldenDir = std::string(PALOVEX_SOURCE_DIR) + "/tests/fixtures/television/";

struct Picture
{
    int width = 0, height = 0;
    std::vector<u32> argb;  // rows from the top
};

bool WritePng(const std::string& path, const Picture& picture)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(picture.width) * 3);
    for (int y = 0; y < picture.height; ++y)
    {
        for (int x = 0; x < picture.width; ++x)
        {
            const u32 p = picture.argb[static_cast<size_t>(y) * picture.width + x];
            row[x * 3] = static_cast<png_byte>(p >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return true;
}

bool ReadPng(const std::string& path, Picture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_BGRA;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.argb.assign(static_cast<size_t>(picture.width) * picture.height, 0);
    return png_image_finish_read(&image, nullptr, picture.argb.data(), 0, nullptr) != 0;
}

// Pixels with a channel more than 4 levels off; a few in a thousand are
// let through for edges the driver rounds the other way.
void ExpectLike(const Picture& seen, const std::string& name)
{
    if (std::getenv("PALOVEX_REGENERATE_GOLDEN"))
    {
        EXPECT_TRUE(WritePng(kGoldenDir + name + ".png", seen)) << name;
        return;
    }
    Picture golden;
    ASSERT_TRUE(ReadPng(kGoldenDir + name + ".png", golden)) << name;
    ASSERT_EQ(golden.width, seen.width) << name;
    ASSERT_EQ(golden.height, seen.height) << name;
    size_t off = 0;
    for (size_t i = 0; i < seen.argb.size(); ++i)
        for (int shift : {0, 8, 16})
        {
            const int d = static_cast<int>((seen.argb[i] >> shift) & 0xFF) -
                          static_cast<int>((golden.argb[i] >> shift) & 0xFF);
            if (d < -4 || d > 4)
            {
                ++off;
                break;
            }
        }
    const bool close = off <= seen.argb.size() / 200;
    EXPECT_TRUE(close) << name << ": " << off << " pixels differ";
    if (!close)
        WritePng(name + ".seen.png", seen);
}

// 3 x 5 letters, rows from the top, bit 2 the left column.
const u8* GlyphRows(char c)
{
    static const u8 kP[5] = {6, 5, 6, 4, 4}, kA[5] = {2, 5, 7, 5, 5}, kL[5] = {4, 4, 4, 4, 7},
                    kO[5] = {2, 5, 5, 5, 2}, kV[5] = {5, 5, 5, 5, 2}, kE[5] = {7, 4, 6, 4, 7},
                    kX[5] = {5, 5, 2, 5, 5}, kSpace[5] = {0, 0, 0, 0, 0};
    switch (c)
    {
    case 'P': return kP;
    case 'A': return kA;
    case 'L': return kL;
    case 'O': return kO;
    case 'V': return kV;
    case 'E': return kE;
    case 'X': return kX;
    default: return kSpace;
    }
}

// The test picture: eight colour stripes over the top half, a grid of
// 16-pixel squares below, and "PALOVEX" in small letters on a white band.
std::vector<u32> TestPicture()
{
    static const u32 kStripes[8] = {0xFFFCFCFC, 0xFFF8B800, 0xFF00B8F8, 0xFF00A800,
                                    0xFFD800CC, 0xFFE40058, 0xFF0058F8, 0xFF000000};
    std::vector<u32> pixels(256 * 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 256; ++x)
        {
            u32 p = kStripes[x / 32];
            if (y >= 120)
                p = (x % 16 == 0 || y % 16 == 0) ? 0xFFFCFCFC : 0xFF202040;
            pixels[static_cast<size_t>(y) * 256 + x] = p;
        }
    const char* text = "PALOVEX";
    for (int y = 100; y < 112; ++y)
        for (int x = 96; x < 160; ++x)
            pixels[static_cast<size_t>(y) * 256 + x] = 0xFFFCFCFC;
    for (int i = 0; text[i]; ++i)
    {
        const u8* rows = GlyphRows(text[i]);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c)
                if (rows[r] & (4 >> c))
                    pixels[static_cast<size_t>(103 + r) * 256 + 100 + i * 8 + c] = 0xFF000000;
    }
    return pixels;
}

// The shown picture (the back buffer, or the final target while the final
// pass is the one that shows it).
Picture ReadPicture(ZGfxTexture* texture, const ZRenderTarget& size)
{
    Picture seen;
    seen.width = size.width;
    seen.height = size.height;
    seen.argb.resize(static_cast<size_t>(seen.width) * seen.height);
    EXPECT_TRUE(ZRenderer::GetInstance()->GetDevice()->ReadPixels(texture, seen.argb.data(),
                                                                  u32(seen.argb.size() * 4)));
    return seen;
}

// The test picture into "Clean Frame" and one frame drawn by the drawing
// step given, its grain from a fixed seed.
void DrawTestFrame(OstrelGame* game, const std::function<void()>& draw)
{
    const std::vector<u32> test = TestPicture();
    ASSERT_TRUE(ZRenderer::GetInstance()->GetDevice()->UploadTextureLevel(game->CleanFrame->target.texture, 0, 0,
                                                                         test.data(), u32(test.size() * 4)));
    ZSeedRand(1234);
    draw();
}

// Pixels with a channel more than `levels` apart.
size_t PixelsApart(const Picture& a, const Picture& b, int levels)
{
    size_t apart = 0;
    for (size_t i = 0; i < a.argb.size() && i < b.argb.size(); ++i)
        for (int shift : {0, 8, 16})
        {
            const int d = static_cast<int>((a.argb[i] >> shift) & 0xFF) - static_cast<int>((b.argb[i] >> shift) & 0xFF);
            if (d < -levels || d > levels)
            {
                ++apart;
                break;
            }
        }
    return apart;
}

void RenderAndCompare(OstrelGame* game, const std::string& name)
{
    // Three frames, as the picture would settle.
    for (int frame = 0; frame < 3; ++frame)
        DrawTestFrame(game, [game] { game->Render(); });
    const Picture offscreen = ReadPicture(game->GetShownPictureTexture(), game->FinalRenderTarget->target);
    ExpectLike(offscreen, name);

    // Drawn as the game's own loop draws, straight into the window, the
    // very same picture (read from the window before it is presented).
    SCOPED_TRACE("drawn in the window");
    ZGraphicsDevice* device = ZRenderer::GetInstance()->GetDevice();
    game->DrawsInWindow = true;
    game->DelayPresentation = true;
    for (int frame = 0; frame < 3; ++frame)
        DrawTestFrame(game, [game] { game->Render(); });
    EXPECT_TRUE(device->IsDrawingBackBufferInWindow());
    EXPECT_EQ(PixelsApart(ReadPicture(game->GetShownPictureTexture(), game->FinalRenderTarget->target), offscreen, 0),
              0u);
    game->DrawsInWindow = false;
    game->DelayPresentation = false;
    device->SetDrawBackBufferInWindow(false);
    device->Present();
}

// At the neutral display settings the final pass draws nothing and the
// frame goes straight to the back buffer; brightness, a colour-vision mix
// or a rotation make it run. In each case the back buffer shows what the
// final pass makes of the final target, drawn the long way round beside it.
void CheckFinalPassSkip(OstrelGame* game)
{
    ZRenderer* renderer = ZRenderer::GetInstance();
    ZRenderPass* finalPass = renderer->FindPass(ZHashedString("__ZOLT_Final_Pass"));
    ZRenderPass* finalSetter = renderer->FindPass(ZHashedString("__ZOLT_Final_RT_Setter"));
    ASSERT_NE(finalPass, nullptr);
    ASSERT_NE(finalSetter, nullptr);
    struct Case
    {
        const char* what;
        f32 brightness;
        i32 colorBlindType;
        f32 correction, simulation;
        i32 tate;
    };
    const Case cases[] = {
        {"neutral", 1.0f, 0, 0.0f, 0.0f, 0},        {"brightness", 0.5f, 0, 0.0f, 0.0f, 0},
        {"correction", 1.0f, 1, 1.0f, 0.0f, 0},     {"simulation", 1.0f, 4, 0.0f, 1.0f, 0},
        {"rotation", 1.0f, 0, 0.0f, 0.0f, 2},
    };
    Picture neutral;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        game->BrightnessFactor = c.brightness;
        game->ColorBlindType = c.colorBlindType;
        game->ColorBlindCorrection = c.correction;
        game->ColorBlindSimulation = c.simulation;
        game->Tate = c.tate;
        const bool skipped = c.brightness == 1.0f && c.correction == 0.0f && c.simulation == 0.0f && c.tate == 0;

        DrawTestFrame(game, [game] { game->Render(); });
        EXPECT_EQ(finalPass->skipDraw, skipped);
        EXPECT_EQ(game->FinalPassSkipped, skipped);
        const Picture shown = ReadPicture(renderer->GetBackBuffer(), game->FinalRenderTarget->target);

        // The long way: everything into the final target, the final pass
        // onto the back buffer.
        finalPass->skipDraw = false;
        finalSetter->setterTarget = &game->FinalRenderTarget->target;
        DrawTestFrame(game, [renderer] {
            renderer->BeginScene();
            renderer->render(ZHashedString());
            renderer->EndScene();
        });
        const Picture drawn = ReadPicture(renderer->GetBackBuffer(), game->FinalRenderTarget->target);
        EXPECT_EQ(PixelsApart(shown, drawn, 0), 0u);
        if (skipped)
            neutral = shown;
        else
            EXPECT_GT(PixelsApart(shown, neutral, 4), shown.argb.size() / 50);
    }
    game->BrightnessFactor = 1.0f;
    game->ColorBlindType = 0;
    game->ColorBlindCorrection = game->ColorBlindSimulation = 0.0f;
    game->Tate = 0;
}

// The picture with the glass read from its terms, and the same frame with
// the glass drawn whole (past the game, which would choose the terms
// again).
struct TermsAndWhole
{
    Picture fromTerms, whole;
};

TermsAndWhole DrawTermsAndWhole(OstrelGame* game)
{
    TermsAndWhole pictures;
    DrawTestFrame(game, [game] { game->Render(); });
    pictures.fromTerms = ReadPicture(game->GetShownPictureTexture(), game->FinalRenderTarget->target);
    game->ScreenCRTShader->readTerms = false;
    DrawTestFrame(game, [] {
        ZRenderer* renderer = ZRenderer::GetInstance();
        renderer->BeginScene();
        renderer->render(ZHashedString());
        renderer->EndScene();
    });
    pictures.whole = ReadPicture(game->GetShownPictureTexture(), game->FinalRenderTarget->target);
    game->ScreenCRTShader->readTerms = true;
    return pictures;
}

// Once the values the glass's unchanging terms are drawn from have held
// still for a frame drawn, the terms are drawn once and the glass reads them
// from then on: the picture the glass draws whole. A changed value has the glass drawn whole for a frame, then
// its terms drawn again; a value moving every frame keeps it whole.
void CheckGlassTerms(OstrelGame* game)
{
    ZRenderPass* terms = ZRenderer::GetInstance()->FindPass(ZHashedString(ScreenShader::kTermsPass));
    ASSERT_NE(terms, nullptr);
    ASSERT_NE(game->ScreenCRTShader, nullptr);
    ZCamera* camera = game->GetCamera();
    ASSERT_NE(camera, nullptr);
    const auto frame = [game] { DrawTestFrame(game, [game] { game->RunLoopPass(); }); };
    // The terms against the glass drawn whole, beside each other.
    const auto expectTermsLikeWhole = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(terms->skipDraw);
        EXPECT_TRUE(game->ScreenCRTShader->readTerms);
        const TermsAndWhole pictures = DrawTermsAndWhole(game);
        EXPECT_EQ(PixelsApart(pictures.fromTerms, pictures.whole, 1), 0u);
        return pictures.fromTerms;
    };
    for (int i = 0; i < 3; ++i)
        frame();
    const Picture before = expectTermsLikeWhole("held still");

    const ZVector3 place = camera->GetPosition();
    const f32 reflection = game->Refl, barrel = game->Barrel, dim = game->Dim;
    struct Change
    {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"reflection", [game] { game->Refl = 2.0f; }},
        {"barrel", [game] { game->Barrel = 0.2f; }},
        {"dimming", [game] { game->Dim = 1.5f; }},
        {"camera", [camera, place] { camera->SetPosition(ZVector3(place.x + 0.3f, place.y + 0.05f, place.z)); }},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.what);
        change.apply();
        frame();
        EXPECT_FALSE(game->ScreenCRTShader->readTerms);
        EXPECT_TRUE(terms->skipDraw);
        frame();
        EXPECT_TRUE(game->ScreenCRTShader->readTerms);
        EXPECT_FALSE(terms->skipDraw);
        frame();
        EXPECT_GT(PixelsApart(expectTermsLikeWhole(change.what), before, 4), before.argb.size() / 100);
        game->Refl = reflection;
        game->Barrel = barrel;
        game->Dim = dim;
        camera->SetPosition(place);
        frame();
    }

    // A camera that moves every frame.
    for (int i = 0; i < 4; ++i)
    {
        camera->SetPosition(ZVector3(place.x + 0.01f * f32(i + 1), place.y, place.z));
        frame();
        EXPECT_FALSE(game->ScreenCRTShader->readTerms) << i;
        EXPECT_TRUE(terms->skipDraw) << i;
    }
    camera->SetPosition(place);
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(PixelsApart(expectTermsLikeWhole("back"), before, 0), 0u);
}

// Each anti-aliasing level in play: the picture as committed, and the
// same whether the glass reads its terms or is drawn whole. The game
// switches between the two as the camera stops or starts moving, and the
// antialiasing would turn the smallest difference between them into a
// flicker of edges (a level is let through for a rounding tie a driver
// may break the other way).
void CheckAntialiasingLevels(OstrelGame* game)
{
    const i32 level = game->FXAA;
    for (i32 fxaa = 0; fxaa <= 4; ++fxaa)
    {
        SCOPED_TRACE(fxaa);
        game->SetAllVideoOptions(640, 480, false, false, false, false, 0, fxaa);
        ASSERT_EQ(game->FXAA, fxaa);
        for (int i = 0; i < 3; ++i)
            DrawTestFrame(game, [game] { game->RunLoopPass(); });
        ASSERT_TRUE(game->ScreenCRTShader->readTerms);
        const TermsAndWhole pictures = DrawTermsAndWhole(game);
        EXPECT_EQ(PixelsApart(pictures.fromTerms, pictures.whole, 1), 0u);
        ExpectLike(pictures.fromTerms, fxaa == 0 ? "crt_on" : "crt_on_fxaa" + std::to_string(fxaa));
    }
    game->SetAllVideoOptions(640, 480, false, false, false, false, 0, level);
}

void CheckTelevision(ScopedHome& home)
{
    OstrelGame* game = StartGameInHome(home, "QuickStart: true\r\n\r\n[Video]\r\nFullscreen: false\r\nWidthWindowed: 640\r\n"
                                             "HeightWindowed: 480\r\n");
    // The glass's terms get their target the first time they are drawn;
    // the blank scene of the start went straight into the window, and
    // nothing has needed the offscreen back buffer's storage yet.
    EXPECT_EQ(game->GlassTermsTarget, nullptr);
    EXPECT_EQ(ZGraphicsDevice::GetStoredLevels(ZRenderer::GetInstance()->GetBackBuffer()), 0u);
    RunUntilPlaying(game);
    ASSERT_TRUE(game->DemoRunning);
    for (int pass = 0; pass < 3 && game->PumpMessages(); ++pass)
        game->RunLoopPass();
    ASSERT_TRUE(game->ScreenCRTShader->readTerms);
    ASSERT_NE(game->GlassTermsTarget, nullptr);
    EXPECT_EQ(game->GlassTermsTarget->target.width, 640);
    ZRenderPass* termsPass = ZRenderer::GetInstance()->FindPass(ZHashedString(ScreenShader::kTermsPass));
    ASSERT_NE(termsPass, nullptr);
    ASSERT_EQ(termsPass->targets.Count(), 1u);
    EXPECT_EQ(termsPass->targets[0], &game->GlassTermsTarget->target);
    ASSERT_NE(game->CleanFrame, nullptr);
    ASSERT_NE(game->FinalRenderTarget, nullptr);
    ASSERT_EQ(game->FinalRenderTarget->target.width, 640);
    ASSERT_EQ(game->FinalRenderTarget->target.height, 480);

    // The test picture stands in for the game's: nothing else draws into
    // the clean frame.
    for (ZRenderPass* pass : ZRenderer::GetInstance()->GetPasses())
        for (ZRenderTarget* target : pass->targets)
            if (target == &game->CleanFrame->target)
                pass->enabled = false;

    ZRenderPass* cameraEffects = ZRenderer::GetInstance()->FindPass(ZHashedString("Camera Effects Pass"));
    ASSERT_NE(cameraEffects, nullptr);
    game->CRTSim = true;
    OstrelGame::OnCRTSimChanged();
    EXPECT_FALSE(cameraEffects->enabled);
    RenderAndCompare(game, "crt_on");
    CheckFinalPassSkip(game);
    CheckGlassTerms(game);
    CheckAntialiasingLevels(game);

    // Without the border the casing is not drawn; the glass still is.
    game->ShowBorder = false;
    OstrelGame::OnShowBorderChanged();
    EXPECT_FALSE(game->MonitorDrawable->enabled);
    EXPECT_TRUE(game->ScreenDrawable->enabled);
    game->ShowBorder = true;
    OstrelGame::OnShowBorderChanged();
    EXPECT_TRUE(game->MonitorDrawable->enabled);

    // The camera's shake under menus follows noise over real time: held
    // still for the comparison.
    ZNoiseGenerator* shakes[3] = {game->ShakeNoise[0], game->ShakeNoise[1], game->ShakeNoise[2]};
    for (ZNoiseGenerator*& noise : game->ShakeNoise)
        noise = nullptr;
    ZMenuMgr::GetInstance()->OpenMenu(game->CreatePauseMenu());
    for (int pass = 0; pass < 120 && game->PumpMessages(); ++pass)
        game->RunLoopPass();
    OstrelGame::OnCameraEffectsChanged();
    EXPECT_GT(game->GetCameraEffectsAmount(), 0.0f);
    EXPECT_TRUE(cameraEffects->enabled);
    // The menu's own elements pulse with the clock; the picture behind
    // them is what is compared.
    ZRenderPass* menuPass = ZRenderer::GetInstance()->FindPass(ZHashedString("__ZOLT_Menu_Pass"));
    ASSERT_NE(menuPass, nullptr);
    menuPass->enabled = false;
    RenderAndCompare(game, "crt_on_menu");
    menuPass->enabled = true;
    for (int i = 0; i < 3; ++i)
        game->ShakeNoise[i] = shakes[i];
    ZMenuMgr::GetInstance()->CloseAll(0);
    for (int pass = 0; pass < 60 && game->PumpMessages(); ++pass)
        game->RunLoopPass();

    game->CRTSim = false;
    OstrelGame::OnCRTSimChanged();
    EXPECT_EQ(game->GetCameraEffectsAmount(), 0.0f);
    EXPECT_FALSE(cameraEffects->enabled);
    RenderAndCompare(game, "crt_off");
}

// The committed pictures are drawn by Mesa's software rasterizer llvmpipe;
// another driver (Mesa's softpipe, a graphics card's) rounds and filters
// differently by far more than the comparison lets through. The test draws
// with llvmpipe whatever the machine's graphics: Mesa in software, its
// llvmpipe, and with libglvnd Mesa's EGL rather than another vendor's.
void UseTheDriverOfTheCommittedPictures()
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    for (const char* mesa : {"/usr/share/glvnd/egl_vendor.d/50_mesa.json", "/etc/glvnd/egl_vendor.d/50_mesa.json"})
        if (access(mesa, R_OK) == 0)
        {
            setenv("__EGL_VENDOR_LIBRARY_FILENAMES", mesa, 1);
            break;
        }
}

TEST(TelevisionGoldenTest, TheChainDrawsTheTestPictureAsCommitted)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        RunChecksAndExit([] {
            UseTheDriverOfTheCommittedPictures();
            ResetGameSingletons();
            ScopedHome home;
            CheckTelevision(home);
            if (ZBaseGame* game = ZBaseGame::GetExistingGame())
                game->Shutdown();
            ResetGameSingletons();
            ZConfigVars::Clear();
        }),
        ::testing::ExitedWithCode(0), "");
}
} // namespace
