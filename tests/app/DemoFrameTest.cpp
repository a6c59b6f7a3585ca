// The demo start path drawn for real: the game started headless as the
// program starts it (quick start, the built packages), run until the demo
// room shows, and the game's frame read back. Pixels of a solid tile, a ledge,
// the water and the player's head have the colours of the tile sheet's
// palette entries (through the palette file) and of the player's
// subpalette, all read from the content sources.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>

#include "../game/GameObjectTestUtil.h"
#include "components/ZDialogBackdrop.h"
#include "components/ZRenderableComponent.h"
#include "game/ZConfigVars.h"
#include "core/ZStreamMgr.h"
#include "game/app/OstrelGame.h"
#include "game/display/LowResTargets.h"
#include "game/display/ZNESPalette.h"
#include "game/display/DisplayRegistration.h"
#include "game/world/GameEntities.h"
#include "game/world/WorldRegistration.h"
#include "physics/ZSpatialComponent.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderTarget.h"
#include "render/ZScreen.h"

namespace
{
std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string kContent = std::string(PALOVEX_SOURCE_DIR) + "/content/ostrel/";

// The tile sheet's pixels as palette indices, rows from the top.
struct Sheet
{
    std::vector<std::vector<int>> index;
};

Sheet ReadTileSheet()
{
    const std::string text = ReadText(kContent + "Ostrel_Tiles.sheet.xml");
    std::map<char, int> keys;
    const std::regex key(R"re(<Key Char="(.)" Index="(0x[0-9A-Fa-f]+|\d+)")re");
    for (std::sregex_iterator it(text.begin(), text.end(), key), end; it != end; ++it)
        keys[(*it)[1].str()[0]] = std::stoi((*it)[2].str(), nullptr, 0);
    Sheet sheet;
    const std::regex row(R"re(<Row Pixels="([^"]*)")re");
    for (std::sregex_iterator it(text.begin(), text.end(), row), end; it != end; ++it)
    {
        std::vector<int> line;
        for (char c : (*it)[1].str())
            line.push_back(keys.at(c));
        sheet.index.push_back(line);
    }
    return sheet;
}

// Palette index -> 0xRRGGBB: the palette the build generates at the
// default NTSC settings.
std::map<int, u32> ReadPalette()
{
    u32 table[ZNESPalette::kEntries];
    ZNESPalette::Generate(table, 5.1831856f, 1.75f, 1.0f);
    std::map<int, u32> colours;
    for (int n = 0; n < ZNESPalette::kEntries; ++n)
        colours[n] = table[n] & 0xFFFFFFu;
    return colours;
}

// The first colour of a subpalette of the demo campaign.
u32 SubpaletteColour(const char* name)
{
    const std::string text = ReadText(kContent + "Ostrel_Subpalettes.subpal.xml");
    const std::regex entry(std::string("Name=\"") + name + "\" Colours=\"([0-9A-Fa-f]{6})");
    std::smatch m;
    if (!std::regex_search(text, m, entry))
        return 0;
    return static_cast<u32>(std::stoul(m[1].str(), nullptr, 16));
}

bool Near(u32 argb, u32 rgb)
{
    for (int shift : {0, 8, 16})
    {
        const int d = static_cast<int>((argb >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF);
        if (d < -3 || d > 3)
            return false;
    }
    return true;
}

template <class Checks>
[[noreturn]] void RunChecksAndExit(Checks checks)
{
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        checks();
    }
    bool failed = false;
    for (int i = 0; i < results.size(); ++i)
    {
        const ::testing::TestPartResult& r = results.GetTestPartResult(i);
        if (!r.failed())
            continue;
        failed = true;
        std::fprintf(stderr, "%s:%d: %s\n", r.file_name() ? r.file_name() : "?", r.line_number(), r.message());
    }
    std::exit(failed ? 1 : 0);
}

void CheckDemoRoom(ScopedHome& home)
{
    // A 512 x 416 window showing the 256 x 208 room at twice its size.
    const std::string folder = home.ProductFolder("Palovex") + "/Config";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    ASSERT_TRUE(WriteFileBytes(folder + "/Config.ini",
                               "QuickStart: true\r\n\r\n[Video]\r\nFullscreen: false\r\nWidthWindowed: 512\r\n"
                               "HeightWindowed: 416\r\nFixedAspectRatio: 1.230769\r\n"));
    const std::string run = std::string(PALOVEX_RUN_DIR) + "/";
    ZStreamMgr::GetInstance()->AddPackageSource((run + "Engine.zpk").c_str());
    ZStreamMgr::GetInstance()->AddPackageSource((run + "Ostrel.zpk").c_str());
    RegisterWorldWithPhysics();
    RegisterDisplayWithWorld();
    OstrelGame* game = OstrelGame::GetInstance();
    game->preinit();
    game->init();
    game->postinit();
    for (int pass = 0; pass < 600 && !game->DemoRunning && game->PumpMessages(); ++pass)
        game->RunLoopPass();
    ASSERT_TRUE(game->DemoRunning);
    for (int pass = 0; pass < 3 && game->PumpMessages(); ++pass)
        game->RunLoopPass();

    // The player stands on the floor (the first solid row of its column).
    PlayerBase* player = game->GetPlayer();
    ASSERT_NE(player, nullptr);
    u32 playerClass = 0;
    EXPECT_TRUE(player->IsA(*Player::StaticTypeId(&playerClass)));
    const ZVector3 at = player->GetComponent<ZSpatialComponent>()->Current.Position;
    EXPECT_EQ(at.x, 84.0f);
    EXPECT_EQ(at.y, 176.0f);

    // The room is the world area of the game's frame, below the HUD strip.
    ASSERT_NE(game->CleanFrame, nullptr);
    ZRenderTarget& frame = game->CleanFrame->target;
    ASSERT_EQ(frame.width, 256);
    ASSERT_EQ(frame.height, 240);
    std::vector<u32> pixels(static_cast<size_t>(frame.width) * frame.height);
    ASSERT_TRUE(ZRenderer::GetInstance()->GetDevice()->ReadPixels(frame.texture, pixels.data(),
                                                                  u32(pixels.size() * 4)));
    auto room = [&](int x, int y) { return pixels[static_cast<size_t>(y + 32) * frame.width + x]; };

    const Sheet sheet = ReadTileSheet();
    const std::map<int, u32> palette = ReadPalette();
    auto sheetColour = [&](int x, int y) { return palette.at(sheet.index[y][x]); };
    // Rock: tile (0, 0) of the main layer shows cell (1, 0).
    for (int d : {1, 3, 6})
        EXPECT_TRUE(Near(room(d, d), sheetColour(8 + d, d))) << std::hex << room(d, d) << " rock " << d;
    // The ledge: tile (16, 17) shows cell (3, 0).
    for (int d : {0, 1, 5})
        EXPECT_TRUE(Near(room(128 + 2, 136 + d), sheetColour(24 + 2, d))) << std::hex << room(130, 136 + d)
                                                                           << " ledge " << d;
    // The water: tile (22, 24) shows one of the animation's three cells
    // (0, 1), (1, 1), (2, 1).
    for (int d : {2, 5})
    {
        const u32 seen = room(176 + d, 192 + d);
        bool any = false;
        for (int frame = 0; frame < 3; ++frame)
            any = any || Near(seen, sheetColour(frame * 8 + d, 8 + d));
        EXPECT_TRUE(any) << std::hex << seen << " water " << d;
    }
    // The player's head: its sheet's first key colour in the hero's
    // subpalette (the figure's 16 x 16 frame is centred on its position).
    EXPECT_TRUE(Near(room(83, 170), SubpaletteColour("Hero"))) << std::hex << room(83, 170);
    // Open air shows the map's back colour (black).
    EXPECT_TRUE(Near(room(128, 40), 0x000000u)) << std::hex << room(128, 40);

    // The dialog's box is the game's one entity, drawn by one pass only.
    const auto* filed = game->EntityMap.FindNode(ZHashedString("Dialog Backdrop"));
    ASSERT_NE(filed, nullptr);
    ZDialogBackdrop* backdrop = DynamicCast<ZDialogBackdrop>(filed->value);
    ASSERT_NE(backdrop, nullptr);
    ZRenderableComponent* renderable = backdrop->GetComponent<ZRenderableComponent>();
    ASSERT_NE(renderable, nullptr);
    const auto* box = renderable->GetDrawables().FindNode(ZHashedString());
    ASSERT_NE(box, nullptr);
    ZRenderer* renderer = ZRenderer::GetInstance();
    ZRenderGroup* backdrops = renderer->FindGroup(ZHashedString("HUD Backdrop Group"));
    ASSERT_NE(backdrops, nullptr);
    EXPECT_EQ(backdrops->drawables.Count(), 1u);
    EXPECT_TRUE(backdrops->drawables.Count() && backdrops->drawables[0] == box->value);
    std::vector<std::string> drawnBy;
    for (ZRenderPass* pass : renderer->GetPasses())
        for (ZRenderGroup* group : pass->groups)
            if (group == backdrops)
                drawnBy.push_back(pass->name.GetString());
    EXPECT_EQ(drawnBy, std::vector<std::string>{"HUD Backdrop Pass"});
}

TEST(DemoFrameTest, TheDemoRoomShowsItsTilesWaterAndPlayer)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        RunChecksAndExit([] {
            ResetGameSingletons();
            ScopedHome home;
            CheckDemoRoom(home);
            if (ZBaseGame* game = ZBaseGame::GetExistingGame())
                game->Shutdown();
            ResetGameSingletons();
            ZConfigVars::Clear();
        }),
        ::testing::ExitedWithCode(0), "");
}
} // namespace
