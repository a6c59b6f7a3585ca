/*
 * Both entry points funnel through StartCampaignAtEntry, which clears the demo flags first and
 * sets DemoRunning again only for the demo's own definition.
 */
#include "game/app/DemoStart.h"

#include "core/ZLog.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempString.h"
#include "game/app/OstrelGame.h"
#include "game/world/GameEntities.h"
#include "game/world/RoomChanges.h"

void StartCampaignAtEntry(OstrelGame* game, const ZString& definition)
{
    if (!game)
        return;
    StopDemo(game);
    game->StartCampaign(definition, true);
    GroupManager::FinishCurrentLoad();
    if (PlayerBase* player = game->GetPlayer())
        PlacePlayerAtStartPoint(game->StartPoints, player, true, ZHashedString());
    // Follows the campaign start because it also enables the drawable of whichever player exists
    // at this moment.
    game->SetWorldVisible(true);
    // Decided by name, ignoring case: a direct call with "ostrel.odd" counts as the demo too, and
    // StartDemo then returns early.
    game->DemoRunning = definition.EqualsNoCase(DemoContent::kCampaign);
}

void StartDemo(OstrelGame* game)
{
    if (!game || game->DemoRunning)
        return;
    if (ZStreamMgr::GetInstance()->FindSource(DemoContent::kCampaign, false) < 0)
    {
        ZLog::LogLine(ZTempString::Format("Demo: no %s in the game's package; no demo.", DemoContent::kCampaign));
        return;
    }
    StartCampaignAtEntry(game, ZString(DemoContent::kCampaign));
}

void StopDemo(OstrelGame* game)
{
    if (!game)
        return;
    game->DemoRunning = false;
    game->DemoPending = false;
}
