// Starting a campaign in its entry room, and the demo campaign's
// characters.
//
// StartCampaignAtEntry starts the campaign of the definition in its entry
// room, puts the player at the room's best start point and shows the world;
// the title's New Game comes here. The demo campaign ("Ostrel.odd") also
// brings the demo's characters, which belong to the entry room: a walker in
// the hero's colours and one recoloured, a mirrored one, a blob and a sign
// whose dialog, opened after a few seconds, the walker listens to (the
// game's "Strings" file and the dialog's sounds; its box is the game's
// "Dialog Backdrop" and its text the game's dialog font), a turret firing
// across the top of the room, a sine-wave flyer, a pop block and a
// townsperson strolling in one of the townsfolk's palettes.
// StartDemo starts the demo campaign so, once, when the world is shown with
// no map loaded (a quick start from the settings, or Continue).
// StopDemo undoes the characters; the world and the campaign stay until the game resets them.
//
// StartDemo does nothing without the game's package (a log line says so).
#pragma once

#include "core/ZHashedString.h"
#include "core/ZString.h"

class OstrelGame;
class ZFont;

void StartCampaignAtEntry(OstrelGame* game, const ZString& definition);
void StartDemo(OstrelGame* game);
void StopDemo(OstrelGame* game);


namespace DemoContent
{
constexpr const char* kCampaign = "Ostrel.odd";
constexpr const char* kEntities[] = {"Ostrel_DemoWalker.zdd", "Ostrel_DemoRecoloured.zdd", "Ostrel_DemoMirrored.zdd",
                                     "Ostrel_DemoBlob.zdd", "Ostrel_DemoSign.zdd", "Ostrel_DemoSpawner.zdd",
                                     "Ostrel_DemoTurret.zdd", "Ostrel_DemoFlyer.zdd", "Ostrel_DemoPopBlock.zdd",
                                     "Ostrel_DemoTownsperson.zdd",
                                     // Combat and groups.
                                     "Ostrel_DemoEnemy.zdd", "Ostrel_DemoSwitchA.zdd", "Ostrel_DemoSwitchB.zdd",
                                     "Ostrel_DemoGate.zdd"};
// The speaker and the listener of the demo dialog (among kEntities).
constexpr const char* kSpeaker = "Ostrel_DemoSign.zdd";
constexpr const char* kListener = "Ostrel_DemoWalker.zdd";
constexpr const char* kStringsFile = "Ostrel_Strings.txt";
// The game's texts outside the dialogs (the status screen's heading).
constexpr const char* kGameStringsFile = "OstrelGame.txt";
// The dialog's sounds and the pickup's, registered by name.
constexpr const char* kSounds[] = {"Talky", "Throw", "Pickup"};
// Seconds of the room before the sign's dialog opens.
constexpr float kDialogDelay = 5.0f;
} // namespace DemoContent
