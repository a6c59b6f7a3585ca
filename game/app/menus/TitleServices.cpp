#include "game/app/menus/TitleServices.h"

#include "core/EZNode.h"
#include "core/ZStreamMgr.h"
#include "game/app/OstrelGame.h"
#include "ui/ZMenuMgr.h"

namespace TitleServices
{
void ListCampaignDefinitions(ZArray<ZString>& out)
{
    static const ZHashedString kCampaign("Campaign"), kKernel("Kernel");
    out.Reset();
    ZArray<ZString> files;
    ZStreamMgr::GetInstance()->FindFiles("*.odd", files);
    for (const ZString& file : files)
    {
        EZNode root;
        root.LoadFile(file.GetText());
        if (root.FindChild(0, kCampaign).IsNull() && !root.FindChild(0, kKernel).IsNull())
            continue;
        out.Add(file);
    }
}

void StartCampaign(OstrelGame* game, const ZString& definition)
{
    // The world shown, the demo campaign starts at the next game step.
    (void)game;
    (void)definition;
    ZMenuMgr::GetInstance()->CloseAll(ZMenuMgr::kForward);
}

void LoadSaveThumbnail(OstrelGame* game)
{
    (void)game;
}

ZShaderBase* CreateThumbnailShader()
{
    return nullptr;
}
} // namespace TitleServices
