// The game's fonts and glyph sets, the HUD's hearts drawn for real and the
// release at shut-down: the game started headless as the program starts it
// (quick start, the built packages), with the HUD's glyph picture replaced
// by a fixture whose heart cells are flat colours, so that the hearts can
// be found in the final picture.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>

#include "../game/GameObjectTestUtil.h"
#include "../game/GameTestUtil.h"
#include "components/ZHealthComponent.h"
#include "core/ZStreamMgr.h"
#include "game/ZConfigVars.h"
#include "game/app/DemoStart.h"
#include "game/app/OstrelGame.h"
#include "game/display/DisplayRegistration.h"
#include "game/display/LowResTargets.h"
#include "game/world/GameEntities.h"
#include "game/world/WorldRegistration.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZFont.h"
#include "render/ZGlyphSet.h"
#include "render/ZGlyphSetRegistry.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderTarget.h"
#include "render/ZRenderer.h"
#include "render/ZScreen.h"
#include "render/ZTextureMgr.h"

namespace
{
// A 64 x 64 picture of 8 x 8 cells, clear but for the heart cells: full
// red, empty blue, half green (their places in the HUD's glyph table).
std::string HeartFixture()
{
    const u32 side = 64;
    std::string dds = "DDS ";
    auto u32le = [&dds](u32 v) {
        for (int i = 0; i < 4; ++i)
            dds += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    for (u32 v : {124u, 0x100Fu, side, side, side * 4, 0u, 1u})
        u32le(v);
    for (int i = 0; i < 11; ++i)
        u32le(0);
    for (u32 v : {32u, 0x41u, 0u, 32u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
        u32le(v);
    for (u32 v : {0x1000u, 0u, 0u, 0u, 0u})
        u32le(v);
    for (u32 y = 0; y < side; ++y)
        for (u32 x = 0; x < side; ++x)
        {
            u32 argb = 0;
            if (y < 8 && x >= 8 && x < 16)
                argb = 0xFFFF0000u;
            else if (y < 8 && x >= 16 && x < 24)
                argb = 0xFF0000FFu;
            else if (y < 8 && x >= 24 && x < 32)
                argb = 0xFF00FF00u;
            u32le(argb); // bytes blue, green, red, alpha
        }
    return dds;
}

// Red, green and blue each at least 200 or at most 60, as the mask says.
bool Pure(u32 argb, u32 mask)
{
    for (int shift : {0, 8, 16})
    {
        const u32 c = (argb >> shift) & 0xFF;
        const bool on = ((mask >> shift) & 0xFF) != 0;
        if (on ? c < 200 : c > 60)
            return false;
    }
    return true;
}

bool InGroup(const char* group, ZDrawable* drawable)
{
    ZRenderGroup* g = ZRenderer::GetInstance()->FindGroup(ZHashedString(group));
    if (!g)
        return false;
    for (ZDrawable* d : g->drawables)
        if (d == drawable)
            return true;
    return false;
}

// The set name a font gives an alias, as the hashed name ("-" for none).
u32 Alias(ZFont* font, const char* alias)
{
    const auto* node = font->glyphSetAliases.FindNode(ZHashedString(alias));
    return node ? node->value.GetValue() : ZHashedString("-").GetValue();
}

void CheckAssets(ScopedHome& home)
{
    const std::string folder = home.ProductFolder("Palovex") + "/Config";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    ASSERT_TRUE(WriteFileBytes(folder + "/Config.ini",
                               "QuickStart: true\r\n\r\n[Video]\r\nFullscreen: false\r\nWidthWindowed: 512\r\n"
                               "HeightWindowed: 480\r\nFixedAspectRatio: 1.066667\r\n"));
    const std::string fixtures = home.Path() + "/fixtures/";
    ASSERT_EQ(std::system(("mkdir -p '" + fixtures + "'").c_str()), 0);
    ASSERT_TRUE(WriteFileBytes(fixtures + "hud_glyphs.dds", HeartFixture()));
    const std::string run = std::string(PALOVEX_RUN_DIR) + "/";
    ZStreamMgr::GetInstance()->AddFolderSource(fixtures.c_str());
    ZStreamMgr::GetInstance()->AddPackageSource((run + "Engine.zpk").c_str());
    ZStreamMgr::GetInstance()->AddPackageSource((run + "Ostrel.zpk").c_str());
    RegisterWorldWithPhysics();
    RegisterDisplayWithWorld();
    OstrelGame* game = OstrelGame::GetInstance();
    game->preinit();
    game->init();
    game->postinit();

    // The glyph sets, registered under their aliases, in the glyph group.
    ZGlyphSetRegistry* registry = ZGlyphSetRegistry::GetInstance();
    const char* const sets[][2] = {{"xbox", "xbox_pixel"}, {"ps", "ps_pixel"}, {"gen", "gen_pixel"},
                                   {"stat", "stat_glyphs"}, {"hud", "hud_glyphs"}};
    for (u32 i = 0; i < OstrelGame::kPixelGlyphSetCount; ++i)
    {
        ZGlyphAtlas* set = game->PixelGlyphSets[i];
        ASSERT_NE(set, nullptr) << sets[i][1];
        EXPECT_EQ(registry->Find(ZHashedString(sets[i][0]), ZHashedString(sets[i][1])), set) << sets[i][1];
        EXPECT_TRUE(InGroup("Glyph Group", set)) << sets[i][1];
        EXPECT_NE(set->shader, nullptr);
    }
    EXPECT_NE(game->PixelGlyphSets[OstrelGame::kHudGlyphs]->FindGlyph(ZHashedString("heart_full")), nullptr);
    EXPECT_NE(game->PixelGlyphSets[OstrelGame::kPSPixel]->FindGlyph(ZHashedString("touchpad")), nullptr);

    // The fonts: ours, from the content, in their groups, with their
    // alias tables.
    ASSERT_NE(game->GameMenuFont, nullptr);
    ASSERT_NE(game->OverlayFont, nullptr);
    ASSERT_NE(game->GameDialogFont, nullptr);
    EXPECT_EQ(game->GetMenuFont(), game->GameMenuFont);
    EXPECT_EQ(game->GetDialogFont(), game->GameDialogFont);
    EXPECT_EQ(game->GameDialogFont->GetLineHeight(), 8);
    EXPECT_EQ(game->GameMenuFont->GetLineHeight(), 40);
    EXPECT_EQ(game->GameDialogFont->GetGlyphCount(), 98u);
    EXPECT_EQ(game->GameMenuFont->GetGlyphCount(), 98u);
    EXPECT_TRUE(InGroup("__ZOLT_Menu_Group", game->GameMenuFont));
    EXPECT_TRUE(InGroup("__ZOLT_Menu_Group", game->OverlayFont));
    EXPECT_TRUE(InGroup("Font Group", game->GameDialogFont));
    const struct
    {
        ZFont* font;
        const char* aliases[6]; // xbox, ps, gen, ui, stat, hud
    } tables[] = {
        {game->GameMenuFont, {"xbox_menu", "ps_menu", "gen_menu", "ui_menu", "-", "-"}},
        {game->GameDialogFont, {"xbox_pixel", "ps_pixel", "gen_pixel", "-", "stat_glyphs", "hud_glyphs"}},
        {game->OverlayFont, {"-", "-", "-", "-", "-", "-"}},
    };
    const char* const aliasNames[] = {"xbox", "ps", "gen", "ui", "stat", "hud"};
    for (const auto& t : tables)
        for (int a = 0; a < 6; ++a)
            EXPECT_EQ(Alias(t.font, aliasNames[a]), ZHashedString(t.aliases[a]).GetValue())
                << aliasNames[a] << " " << t.aliases[a];

    // The demo room with the HUD: a heart for every two of the stick
    // figure's three points at (8, 24) and (16, 24) of the 256 x 240 frame,
    // full, half or empty as its health says, and nothing after them.
    for (int pass = 0; pass < 600 && !game->DemoRunning && game->PumpMessages(); ++pass)
        game->RunLoopPass();
    ASSERT_TRUE(game->DemoRunning);
    for (int pass = 0; pass < 3 && game->PumpMessages(); ++pass)
        game->RunLoopPass();
    ASSERT_NE(game->CleanFrame, nullptr);
    ZRenderTarget& final = game->CleanFrame->target;
    ASSERT_EQ(final.width, 256);
    ASSERT_EQ(final.height, 240);
    std::vector<u32> pixels(static_cast<size_t>(final.width) * final.height);
    ASSERT_TRUE(ZRenderer::GetInstance()->GetDevice()->ReadPixels(final.texture, pixels.data(),
                                                                  u32(pixels.size() * 4)));
    auto frame = [&](f32 x, f32 y) {
        return pixels[static_cast<size_t>(y) * final.width + static_cast<size_t>(x)];
    };
    ZHealthComponent* health = game->GetPlayer() ? game->GetPlayer()->GetComponent<ZHealthComponent>() : nullptr;
    ASSERT_NE(health, nullptr);
    ASSERT_EQ(health->maxHealth, 3);
    const u32 full = 0xFF0000u, empty = 0x0000FFu, half = 0x00FF00u;
    const u32 expected[2] = {health->health >= 2 ? full : (health->health == 1 ? half : empty),
                             health->health >= 4 ? full : (health->health == 3 ? half : empty)};
    for (f32 d : {2.5f, 4.0f, 5.5f})
    {
        for (int slot = 0; slot < 2; ++slot)
        {
            const u32 seen = frame(8.0f + 8.0f * slot + d, 24 + d);
            EXPECT_TRUE(Pure(seen, expected[slot])) << std::hex << seen << " heart " << slot << " at health "
                                                    << health->health;
        }
        const u32 after = frame(24 + d, 24 + d);
        EXPECT_FALSE(Pure(after, full) || Pure(after, half) || Pure(after, empty)) << std::hex << after
                                                                                     << " no third heart";
    }

    // The release (after the demo's characters go, as at shut-down):
    // everything the game made goes, the world's textures to no
    // reference, and a second call finds nothing left.
    ZTextureMgr* textures = ZTextureMgr::GetInstance();
    EXPECT_GT(textures->GetRefCount(ZHashedString("Texture_WorldTiles")), 0);
    EXPECT_GT(textures->GetRefCount(ZHashedString("NTSC_LUT_Texture")), 0);
    StopDemo(game);
    game->ReleaseGameResources();
    for (ZGlyphAtlas* set : game->PixelGlyphSets)
        EXPECT_EQ(set, nullptr);
    EXPECT_EQ(registry->Find(ZHashedString("hud"), ZHashedString("hud_glyphs")), nullptr);
    EXPECT_EQ(registry->Find(ZHashedString("xbox"), ZHashedString("xbox_pixel")), nullptr);
    EXPECT_NE(registry->Find(ZHashedString("xbox"), ZHashedString("xbox_menu")), nullptr); // the engine's stays
    EXPECT_EQ(game->GameMenuFont, nullptr);
    EXPECT_EQ(game->OverlayFont, nullptr);
    EXPECT_EQ(game->GameDialogFont, nullptr);
    EXPECT_FALSE(InGroup("Font Group", game->GetDialogFont()));
    EXPECT_EQ(game->GetPlayer(), nullptr);
    EXPECT_EQ(game->World, nullptr);
    EXPECT_EQ(game->DynWorld, nullptr);
    EXPECT_EQ(game->SpriteQuad, nullptr);
    EXPECT_EQ(game->CameraViews[0], nullptr);
    EXPECT_EQ(game->CleanFrame, nullptr);
    EXPECT_EQ(game->TuneVoice, nullptr);
    EXPECT_EQ(textures->GetRefCount(ZHashedString("Texture_WorldTiles")), 0);
    EXPECT_EQ(textures->GetRefCount(ZHashedString("NTSC_LUT_Texture")), 0);
    game->ReleaseGameResources();
}

TEST(GameAssetsTest, FontsGlyphSetsHeartsAndRelease)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        RunChecksAndExit([] {
            ResetGameSingletons();
            ScopedHome home;
            CheckAssets(home);
            if (ZBaseGame* game = ZBaseGame::GetExistingGame())
                game->Shutdown();
            ResetGameSingletons();
            ZConfigVars::Clear();
        }),
        ::testing::ExitedWithCode(0), "");
}
} // namespace
