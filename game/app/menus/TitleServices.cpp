/*
 * Passes the title and campaign menus' requests on to the game's campaign, save and shader code,
 * so that those menus need not include it themselves.
 */
#include "game/app/menus/TitleServices.h"

#include "game/app/DemoStart.h"
#include "game/app/OstrelGame.h"
#include "game/app/OstrelGameCampaign.h"
#include "game/display/OverlayShaders.h"
#include "ui/ZMenuMgr.h"

namespace TitleServices
{
void ListCampaignDefinitions(ZArray<ZString>& out)
{
    FilterCampaignDefinitions(out);
}

void StartCampaign(OstrelGame* game, const ZString& definition)
{
    ZMenuMgr::GetInstance()->CloseAll(ZMenuMgr::kForward);
    StartCampaignAtEntry(game, definition);
}

void LoadSaveThumbnail(OstrelGame* game)
{
    OstrelGame::LoadSaveThumbnail(game);
}

ZShaderBase* CreateThumbnailShader()
{
    return new ThumbnailShader();
}

void RaiseThumbnail(ZShaderBase* shader, f32 units)
{
    // The cast gives null for a null pointer or another kind of shader, and then nothing is
    // changed.
    if (ThumbnailShader* thumbnail = dynamic_cast<ThumbnailShader*>(shader))
        thumbnail->raise = units;
}
} // namespace TitleServices
