// The game's frame, state changes and developer commands, on the game
// started headless from the built packages as the program starts it: what
// the set-up leaves hidden, the world cameras and the menu sound; the
// composite frames in turn, the music under menus, the camera at rest
// without camera effects; the resets, the world show, the demo shortcut;
// and the console commands. The packing is also checked on its own.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>

#include "GameStartTestUtil.h"
#include "../game/GameObjectTestUtil.h"
#include "audio/ZAudioMgr.h"
#include "components/ZRenderableComponent.h"
#include "core/ZStreamMgr.h"
#include "game/ZConfigVars.h"
#include "game/app/OstrelGame.h"
#include "game/display/DisplayRegistration.h"
#include "game/display/LowResTargets.h"
#include "game/display/PostShaders.h"
#include "game/world/GameEntities.h"
#include "game/world/WorldEntities.h"
#include "game/world/WorldRegistration.h"
#include "input/ZInputHandler.h"
#include "input/ZKeyCodes.h"
#include "render/ZCamera.h"
#include "render/ZFont.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZTextureMgr.h"
#include "ui/ZMenu.h"
#include "ui/ZMenuMgr.h"

namespace
{
TEST(DeveloperPacking, ValuesComeBackFromTheirTexts)
{
    const struct
    {
        const char* hex;
        u32 value;
    } reads[] = {{"", 0u}, {"1f", 0x1Fu}, {"DEADbeef", 0xDEADBEEFu}, {"1x2", 0x102u}, {"123456789", 0x23456789u}};
    for (const auto& r : reads)
        EXPECT_EQ(ParseHexValue(r.hex), r.value) << r.hex;

    // Two masks (two moments) give two texts; both unpack to the value.
    const ZString early = PackMaskedValue(0x12345678u, 0x0F0F0F0Fu);
    const ZString late = PackMaskedValue(0x12345678u, 0xA5A5A5A5u);
    EXPECT_NE(std::string(early.GetText()), std::string(late.GetText()));
    EXPECT_EQ(std::string(early.GetText()).size(), 13u); // 64 bits in 5-bit symbols
    EXPECT_EQ(UnpackMaskedValue(early.GetText()), 0x12345678u);
    EXPECT_EQ(UnpackMaskedValue(late.GetText()), 0x12345678u);
    EXPECT_EQ(UnpackFirstField(PackPlainValue(0xDEADBEEFu).GetText()), 0xDEADBEEFu);

    // Short texts: the bits they lack read 0 (the mask's second field is
    // then the value itself); nothing is read past the unpacked bytes.
    EXPECT_EQ(UnpackMaskedValue(""), 0u);
    const std::string full = early.GetText();
    for (size_t length : {1u, 4u, 6u})
    {
        const std::string shortText = full.substr(0, length);
        EXPECT_EQ(UnpackMaskedValue(shortText.c_str()), UnpackFirstField(shortText.c_str())) << length;
    }
    for (size_t length : {7u, 12u})
        UnpackMaskedValue(full.substr(0, length).c_str()); // under the sanitizer: no read past the bytes
}

// Whether a console line reads exactly the text.
bool ConsoleShows(OstrelGame* game, const std::string& text)
{
    for (i32 i = 0; i < 24; ++i)
        if (std::string(game->Console.GetLine(i).GetText()) == text)
            return true;
    return false;
}

std::string ConsoleLineStarting(OstrelGame* game, const std::string& prefix)
{
    std::string found;
    for (i32 i = 0; i < 24; ++i)
    {
        const std::string line = game->Console.GetLine(i).GetText();
        if (line.rfind(prefix, 0) == 0)
            found = line;
    }
    return found;
}

ZRenderTarget* CompositeTarget()
{
    ZRenderPass* pass = ZRenderer::GetInstance()->FindPass(ZHashedString("Composite Pass"));
    return pass && pass->targets.Count() ? pass->targets[0] : nullptr;
}

// The colour the depth backdrop's shader draws; empty without one.
std::vector<f32> BackdropColour(OstrelGame* game)
{
    const auto* entry = game->EntityMap.FindNode(ZHashedString("Depth Backdrop"));
    ZRenderableComponent* renderable = entry ? entry->value->GetComponent<ZRenderableComponent>() : nullptr;
    const auto* node = renderable ? renderable->GetDrawables().FindNode(ZHashedString()) : nullptr;
    const BackdropShader* shader = node ? dynamic_cast<const BackdropShader*>(node->value->shader) : nullptr;
    return shader ? std::vector<f32>(shader->backdropColor, shader->backdropColor + 4) : std::vector<f32>();
}

void CheckSetUpFramesAndCommands(ScopedHome& home)
{
    OstrelGame* game = StartGameInHome(home,
                                       "QuickStart: true\r\n\r\n[Video]\r\nFullscreen: false\r\nWidthWindowed: 512\r\n"
                                       "HeightWindowed: 416\r\n",
                                       false);

    // After the set-up: the overlays and the reference pattern hidden.
    ASSERT_NE(game->WipeQuad, nullptr);
    ASSERT_NE(game->TunerBackQuad, nullptr);
    ASSERT_NE(game->TunerBallQuad, nullptr);
    EXPECT_FALSE(game->WipeQuad->enabled);
    EXPECT_FALSE(game->TunerBackQuad->enabled);
    EXPECT_FALSE(game->TunerBallQuad->enabled);
    EXPECT_NE(game->WipeQuad->shader, nullptr);
    ASSERT_NE(game->CRTReference, nullptr);
    ASSERT_NE(game->CRTReference->GetQuad(), nullptr);
    EXPECT_FALSE(game->CRTReference->GetQuad()->enabled);
    EXPECT_NE(game->CRTReference->GetQuad()->shader, nullptr);
    // Both world cameras at the room's centre, in front of the layers.
    for (ZCamera* view : game->CameraViews)
    {
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetPosition().x, 128.0f);
        EXPECT_EQ(view->GetPosition().y, 104.0f);
        EXPECT_EQ(view->GetPosition().z, -17.0f);
        EXPECT_FLOAT_EQ(view->GetAspectRatio(), 256.0f / 208.0f);
        EXPECT_TRUE(view->IsOrthographic());
        EXPECT_EQ(view->GetFarPlane(), 33.0f);
    }
    EXPECT_EQ(game->GetGameCamera(), game->CameraViews[0]);
    // The far-plane backdrop behind the television is a dark grey.
    EXPECT_EQ(BackdropColour(game), (std::vector<f32>{0.0625f, 0.0625f, 0.0625f, 1.0f}));
    // The menus' sound.
    EXPECT_EQ(ZMenuMgr::GetInstance()->soundName, ZHashedString("Boop"));
    EXPECT_NE(ZAudioMgr::GetInstance()->FindSound(ZHashedString("Boop").GetValue()), nullptr);
    EXPECT_TRUE(ZAudioMgr::GetInstance()->PlaySound(ZHashedString("Boop").GetValue())); // what a move plays
    for (ZNoiseGenerator* noise : game->ShakeNoise)
        EXPECT_NE(noise, nullptr);
    // The world's atlases exist (blank) before any map; the camera-effects
    // pass follows each change of the menu stack.
    ZTextureMgr* textures = ZTextureMgr::GetInstance();
    EXPECT_NE(textures->FindTexture(ZHashedString("Texture_WorldTiles")), nullptr);
    EXPECT_NE(textures->FindTexture(ZHashedString("Texture_Subpalette_Atlas")), nullptr);
    ZRenderPass* effects = ZRenderer::GetInstance()->FindPass(ZHashedString("Camera Effects Pass"));
    ASSERT_NE(effects, nullptr);
    const bool effectsOn = game->GetCameraEffectsAmount() > 0.0f;
    effects->enabled = !effectsOn;
    ZMenuMgr::GetInstance()->ProcessRequests();
    EXPECT_EQ(effects->enabled, effectsOn);

    game->postinit();
    RunUntilPlaying(game);
    ASSERT_TRUE(game->DemoRunning);

    // The composite frames in turn, the first frame writing frame 1.
    game->CompositeToggle = false;
    ZRenderTarget* first = &game->CompositeFrames[0]->target;
    ZRenderTarget* second = &game->CompositeFrames[1]->target;
    game->Update();
    EXPECT_EQ(CompositeTarget(), first);
    game->Update();
    EXPECT_EQ(CompositeTarget(), second);
    game->Update();
    EXPECT_EQ(CompositeTarget(), first);

    // Without camera effects the television's camera stays at rest.
    game->CRTSim = false;
    ASSERT_EQ(game->GetCameraEffectsAmount(), 0.0f);
    game->UpdateCameraShake();
    ZCamera* camera = game->GetCamera();
    camera->GetView(); // the axes as the camera rebuilds them
    EXPECT_NEAR(camera->GetForward().x, 1.0f, 1e-6f);
    EXPECT_NEAR(camera->GetUp().z, 1.0f, 1e-6f);
    // With them and a strong shake it turns away.
    game->CRTSim = true;
    game->ForceCameraEffects = true;
    game->CameraEffects = 1.0f;
    game->ShakyCam = 40.0f;
    game->ShakyCamRoll = 40.0f;
    game->ShakyCamPower = 1.0f;
    ASSERT_GT(game->GetCameraEffectsAmount(), 0.0f);
    game->UpdateCameraShake();
    camera->GetView();
    const ZVector3 f = camera->GetForward();
    EXPECT_TRUE(f.y != 0.0f || f.z != 0.0f);
    EXPECT_GT(f.x, 0.9f); // a small turn

    // The music under a menu: 0.35 once it is fully shown, in 0.1 s steps
    // of real time.
    ZMenuMgr* menus = ZMenuMgr::GetInstance();
    menus->OpenMenu(new ZMenu());
    for (int pass = 0; pass < 60 && game->PumpMessages(); ++pass)
        game->RunLoopPass();
    ASSERT_EQ(menus->stack.Count(), 1u);
    game->MusicVolumeCountdown = 0.0f;
    game->UpdateMusicUnderMenus(0.05f);
    EXPECT_NEAR(game->LastMusicVolume, 0.35f, 1e-5f);
    menus->Clear();
    game->UpdateMusicUnderMenus(0.05f); // inside the step: unchanged
    EXPECT_NEAR(game->LastMusicVolume, 0.35f, 1e-5f);
    game->UpdateMusicUnderMenus(0.05f);
    EXPECT_NEAR(game->LastMusicVolume, 1.0f, 1e-5f);

    // The demo tag and shortcut only in demo mode.
    ZInputHandler* input = ZInputHandler::GetInstance();
    ZFont* font = game->OverlayFont;
    ASSERT_NE(font, nullptr);
    for (bool demo : {false, true})
    {
        menus->Clear();
        game->DemoMode = demo;
        input->previous.keys[ZKeyCodes::kR] = 0;
        input->current.keys[ZKeyCodes::kR] = 0x80;
        input->current.keys[ZKeyCodes::kLeftCtrl] = 0x80;
        font->PostTick();
        game->Update();
        EXPECT_EQ(menus->GetQueuedOpenCount(), demo ? 1u : 0u) << demo;
        const ZTextRecord* tag = nullptr;
        for (const ZTextRecord& r : font->GetQueue())
            if (std::string(r.text, r.length) == "#Palovex")
                tag = &r;
        EXPECT_EQ(tag != nullptr, demo);
        if (tag)
        {
            const f32 scale = static_cast<f32>(game->GameHeight) / 720.0f * 0.55f;
            f32 width = 0.0f, height = 0.0f;
            font->MeasureText("#Palovex", 0x7FFFFFFF, &width, &height, scale, scale, 0.0f, 0.0f, false);
            EXPECT_FLOAT_EQ(tag->x, static_cast<f32>(game->GameWidth) - width - 6.0f);
            EXPECT_EQ(tag->y, 0.0f);
            EXPECT_FLOAT_EQ(tag->scaleX, scale);
            EXPECT_EQ(tag->topColor, 0x60FFFFFFu);
        }
        input->current.keys[ZKeyCodes::kR] = 0;
        input->current.keys[ZKeyCodes::kLeftCtrl] = 0;
    }
    menus->Clear();
    game->DemoMode = false;

    // The developer commands.
    struct Command
    {
        const char* line;
        const char* shows; // a console line it prints, or null
    };
    const Command commands[] = {
        {"room", "The active room is located at ( 0, 0 )."},
        {"WHICH", "The active room is located at ( 0, 0 )."},
        {"unpack", "Recovered value: 0x00000000"},
        {"testpack", "Recovered value: 0xdeadbeef"},
        {"glitch", nullptr},
    };
    for (const Command& c : commands)
    {
        game->Console.ClearLines();
        game->RunConsoleLine(c.line);
        if (c.shows)
        {
            EXPECT_TRUE(ConsoleShows(game, c.shows)) << c.line;
        }
        EXPECT_TRUE(ConsoleLineStarting(game, "command \"").empty()) << c.line;
    }
    // glitch 50 sets the second coordinate, glitch 50 10 the first too.
    ZCamera* view = game->GetGameCamera();
    const f32 x = view->GetPosition().x;
    game->RunConsoleLine("glitch 50");
    EXPECT_EQ(view->GetPosition().y, 50.0f);
    EXPECT_EQ(view->GetPosition().x, x);
    game->RunConsoleLine("glitch 50 10");
    EXPECT_EQ(view->GetPosition().x, 10.0f);
    game->ResetCameraPositions();
    // pack then unpack, at two moments.
    std::string texts[2];
    for (std::string& text : texts)
    {
        game->Console.ClearLines();
        game->RunConsoleLine("pack c0ffee");
        const std::string line = ConsoleLineStarting(game, "Base 32 string: ");
        ASSERT_FALSE(line.empty());
        text = line.substr(16);
        game->RunConsoleLine(("unpack " + text).c_str());
        EXPECT_TRUE(ConsoleShows(game, "Recovered value: 0x00c0ffee")) << text;
    }
    EXPECT_NE(texts[0], texts[1]);
    // crtref shows and hides the pattern; without the entity it does nothing.
    ZDrawable* pattern = game->CRTReference->GetQuad();
    game->RunConsoleLine("crtref");
    EXPECT_TRUE(pattern->enabled);
    game->RunConsoleLine("CRTRef");
    EXPECT_FALSE(pattern->enabled);
    game->EntityMap.Erase(ZHashedString("Debug Background Entity"));
    game->RunConsoleLine("crtref");
    EXPECT_FALSE(pattern->enabled);
    game->EntityMap.Insert(ZHashedString("Debug Background Entity"), game->CRTReference);
    // gifmode runs its lines through the console.
    game->Console.ClearLines();
    game->RunConsoleLine("gifmode");
    EXPECT_TRUE(ConsoleShows(game, "> set video crtsim 0"));
    EXPECT_TRUE(ConsoleShows(game, "> set video vsync 1"));
    EXPECT_FALSE(game->CRTSim);

    // The world shows, answering false, with the overlays hidden.
    game->WipeQuad->enabled = true;
    game->TunerBallQuad->enabled = true;
    EXPECT_FALSE(game->ShowWorld());
    EXPECT_FALSE(game->WipeQuad->enabled);
    EXPECT_FALSE(game->TunerBallQuad->enabled);

    // Back to the title keeping the player, then destroying it.
    PlayerBase* player = game->GetPlayer();
    ASSERT_NE(player, nullptr);
    game->QuitToTitle(false);
    EXPECT_EQ(game->GetPlayer(), player);
    game->QuitToTitle(true);
    EXPECT_EQ(game->GetPlayer(), nullptr);

    // The world's reset turns the television's camera to look along the
    // first axis again, keeping the other two; the first world layer's
    // clear colour becomes transparent black, and the map's background
    // colour goes with the map; the backdrop stays grey.
    camera->SetAxes(ZVector3(0.0f, 1.0f, 0.0f), ZVector3(0.0f, 0.0f, 1.0f), ZVector3(0.8f, 0.6f, 0.0f));
    ZRenderPass* layer0 = ZRenderer::GetInstance()->FindPass(ZHashedString("World Layer 0 Pass"));
    ZRenderPass* clear = ZRenderer::GetInstance()->FindPass(ZHashedString("Clear Pass"));
    ASSERT_NE(layer0, nullptr);
    ASSERT_NE(clear, nullptr);
    layer0->clearColorValue = 0xFF102030u;
    clear->clearColorValue = 0xFF101828u;
    game->ResetWorld(false);
    EXPECT_EQ(clear->clearColorValue, 0u);
    EXPECT_EQ(camera->GetForward().x, 1.0f);
    EXPECT_EQ(camera->GetForward().y, 0.0f);
    EXPECT_EQ(camera->GetRight().y, 1.0f);
    EXPECT_EQ(camera->GetUp().z, 1.0f);
    EXPECT_EQ(layer0->clearColorValue, 0u);
    EXPECT_EQ(BackdropColour(game), (std::vector<f32>{0.0625f, 0.0625f, 0.0625f, 1.0f}));
}

TEST(GameFrameTest, SetUpFramesStateChangesAndDeveloperCommands)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        RunChecksAndExit([] {
            ResetGameSingletons();
            ScopedHome home;
            CheckSetUpFramesAndCommands(home);
            if (ZBaseGame* game = ZBaseGame::GetExistingGame())
                game->Shutdown();
            ResetGameSingletons();
            ZConfigVars::Clear();
        }),
        ::testing::ExitedWithCode(0), "");
}
} // namespace
