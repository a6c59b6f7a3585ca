// What the title and campaign menus ask of the rest of the game, in one
// place: the list of campaign definitions, starting a campaign, the save's
// thumbnail and the shader that draws it.
#pragma once

#include "core/ZArray.h"
#include "core/ZString.h"

class OstrelGame;
class ZShaderBase;

namespace TitleServices
{
// Every "*.odd" file in the sources' order, except those whose definition
// has no "Campaign" child but a "Kernel" child.
void ListCampaignDefinitions(ZArray<ZString>& out);
// Starts the campaign of the definition at its entry (after the world was
// shown). Closes every menu.
void StartCampaign(OstrelGame* game, const ZString& definition);
// Reads the save's thumbnail into "Texture_Thumbnail".
void LoadSaveThumbnail(OstrelGame* game);
// The shader of the title's thumbnail quad; null draws nothing.
ZShaderBase* CreateThumbnailShader();
} // namespace TitleServices
