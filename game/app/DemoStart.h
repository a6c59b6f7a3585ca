// Starting a campaign in its entry room.
//
// StartCampaignAtEntry starts the campaign of the definition in its entry
// room, puts the player at the room's best start point and shows the world;
// the title's New Game comes here. The room's characters are placed by the
// map's entity instance files, as in every other room.
// StartDemo starts the demo campaign so, once, when the world is shown with
// no map loaded (a quick start from the settings, or Continue).
// StopDemo marks the demo as no longer running; the world and the campaign
// stay until the game resets them.
//
// StartDemo does nothing without the game's package (a log line says so).
#pragma once

#include "core/ZString.h"

class OstrelGame;

void StartCampaignAtEntry(OstrelGame* game, const ZString& definition);
void StartDemo(OstrelGame* game);
void StopDemo(OstrelGame* game);

namespace DemoContent
{
constexpr const char* kCampaign = "Ostrel.odd";
} // namespace DemoContent
