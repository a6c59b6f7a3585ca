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
// The game's campaign definitions (FilterCampaignDefinitions).
void ListCampaignDefinitions(ZArray<ZString>& out);
// Closes every menu and starts the campaign of the definition in its entry
// room (StartCampaignAtEntry).
void StartCampaign(OstrelGame* game, const ZString& definition);
// Reads the save's thumbnail into "Texture_Thumbnail".
void LoadSaveThumbnail(OstrelGame* game);
// The shader of the title's thumbnail quad; null draws nothing.
ZShaderBase* CreateThumbnailShader();
// Moves the thumbnail drawn by such a shader up by the menu canvas units
// (nothing for another shader or none).
void RaiseThumbnail(ZShaderBase* shader, f32 units);
} // namespace TitleServices
