// Every campaign the title and campaign menus offer starts: chosen as the
// campaign menu starts it, its entry room holds tiles, the frame shows them
// and a player stands in it, with no missing content in the log.
#include <string>

#include "GameRun.h"
#include "entity/ZSaveData.h"
#include "game/app/OstrelGameCampaign.h"
#include "game/app/menus/TitleServices.h"
#include "game/world/RoomMap.h"

namespace
{
// How many tiles of the current room's three layers are not empty.
int FilledTiles(OstrelGame* game)
{
    if (!game->Map.HasRoom(game->Map.CurrentRoomX, game->Map.CurrentRoomY))
        return 0;
    const MapRoom& room = game->Map.GetRoom(game->Map.CurrentRoomX, game->Map.CurrentRoomY);
    int filled = 0;
    for (const MapTile& tile : room.Tiles)
        filled += tile.Column >= 0 ? 1 : 0;
    return filled;
}

TEST(ListedCampaignsTest, EachStartsInARoomWithTilesAndAPlayer)
{
    RunGameInChild([] {
        ScopedHome home;
        GameRun run(home, GameRun::kFromTitle);
        ASSERT_TRUE(run.AtTitle());
        ZArray<ZString> campaigns;
        TitleServices::ListCampaignDefinitions(campaigns);
        ASSERT_GT(campaigns.Count(), 0u) << "the menus offer no campaign";
        for (const ZString& campaign : campaigns)
        {
            SCOPED_TRACE(campaign.GetText());
            // What choosing it in the campaign menu does.
            ZSaveData::GetInstance()->Delete(0);
            run.game->ShowWorld();
            TitleServices::StartCampaign(run.game, campaign);
            run.StepFor(0.5f);
            EXPECT_FALSE(run.MapName().empty()) << "no map is loaded";
            EXPECT_NE(run.Player(), nullptr) << "no player stands in the entry room";
            EXPECT_GT(FilledTiles(run.game), MapRoom::kWidth) << "the entry room holds (next to) no tiles";

            // The frame's play area is not one flat colour: at least a tenth
            // of it differs from the room's clear colour.
            run.Draw();
            const game_run::Picture picture = run.ReadFrame();
            ASSERT_FALSE(picture.pixels.empty());
            const auto common = picture.CommonColours(GameRun::kPlayTop, picture.height);
            const int area = picture.width * (picture.height - GameRun::kPlayTop);
            ASSERT_FALSE(common.empty());
            EXPECT_GE((area - common.front().second) * 10, area)
                << "the entry room's picture is one colour over " << common.front().second << " of " << area
                << " pixels";
            run.CheckLog();
        }
    });
}
} // namespace
