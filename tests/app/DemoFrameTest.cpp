// The demo start path drawn for real: the game started headless as the
// program starts it (quick start, the built packages), run until the demo
// room shows, and the game's frame read back. Pixels of a solid tile, a ledge,
// the water and the player's head have the colours of the tile sheet's
// palette entries (through the palette file) and of the player's
// subpalette, all read from the content sources.
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "GameRun.h"
#include "components/ZDialogBackdrop.h"
#include "components/ZRenderableComponent.h"
#include "game/world/GameEntities.h"
#include "physics/ZSpatialComponent.h"
#include "render/ZRenderPass.h"

namespace
{
using game_run::Near;
using game_run::ReadText;

const std::string kContent = game_run::ContentFolder();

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

void CheckDemoRoom(ScopedHome& home)
{
    // A 512 x 480 window showing the 256 x 240 frame at twice its size
    // without the television (square pixels, hard pixel edges, no
    // overscan): the room is the frame's 208 lines below the 32-line HUD
    // strip.
    GameRun run(home, "WidthWindowed: 512\r\nHeightWindowed: 480\r\nCRTSim: false\r\n\r\n[CRT]\r\n"
                      "PixelAspectRatio: 1.0\r\nPixelSharpness: 1.0\r\nOverscan: 1.0\r\n");
    OstrelGame* game = run.game;
    ASSERT_TRUE(run.Started());
    for (int step = 0; step < 3; ++step)
        run.Step();
    run.Draw();

    // The player stands on the floor (the first solid row of its column).
    PlayerBase* player = game->GetPlayer();
    ASSERT_NE(player, nullptr);
    u32 playerClass = 0;
    EXPECT_TRUE(player->IsA(*Player::StaticTypeId(&playerClass)));
    const ZVector3 at = player->GetComponent<ZSpatialComponent>()->Current.Position;
    EXPECT_EQ(at.x, 24.0f);
    EXPECT_NEAR(at.y, 176.0f, 0.05f);

    // The room is the world area of the game's frame, below the HUD strip.
    const game_run::Picture frame = run.ReadFrame();
    ASSERT_EQ(frame.width, 256);
    ASSERT_EQ(frame.height, 240);
    auto room = [&](int x, int y) { return frame.At(x, y + GameRun::kPlayTop); };

    const game_run::Sheet sheet = game_run::ReadTileSheet();
    const std::map<int, u32> palette = game_run::ReadPalette();
    auto sheetColour = [&](int x, int y) { return palette.at(sheet.index[y][x]); };
    // Rock: tile (0, 0) of the main layer shows cell (1, 0).
    for (int d : {1, 3, 6})
        EXPECT_TRUE(Near(room(d, d), sheetColour(8 + d, d))) << std::hex << room(d, d) << " rock " << d;
    // The ledge: tile (16, 17) shows cell (3, 0).
    for (int d : {0, 1, 5})
        EXPECT_TRUE(Near(room(128 + 2, 136 + d), sheetColour(24 + 2, d))) << std::hex << room(130, 136 + d)
                                                                           << " ledge " << d;
    // The water: tile (14, 24) shows one of the animation's three cells
    // (0, 1), (1, 1), (2, 1).
    for (int d : {2, 5})
    {
        const u32 seen = room(112 + d, 192 + d);
        bool any = false;
        for (int frame = 0; frame < 3; ++frame)
            any = any || Near(seen, sheetColour(frame * 8 + d, 8 + d));
        EXPECT_TRUE(any) << std::hex << seen << " water " << d;
    }
    // The player's head: its sheet's first key colour in the hero's
    // subpalette (the figure's 16 x 16 frame is centred on its position).
    EXPECT_TRUE(Near(room(23, 170), SubpaletteColour("Hero"))) << std::hex << room(23, 170);
    // Open air shows the entry area's back colour.
    EXPECT_TRUE(Near(room(128, 40), 0x101828u)) << std::hex << room(128, 40);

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
    RunGameInChild([] {
        ScopedHome home;
        CheckDemoRoom(home);
    });
}
} // namespace
