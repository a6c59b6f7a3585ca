// The demo start path: the one place where the demo campaign's world and
// its characters are made, until campaigns start from the title menu.
//
// StartDemo fills the game's campaign lists from "Ostrel.odd", loads the
// campaign's subpalettes (the subpalette table, the sprites' colours and
// the atlas texture "Texture_Subpalette_Atlas"), loads the entry map,
// builds the tiles of the entry room, puts the player on the floor, shows
// the world and makes the demo's characters: a walker in the hero's
// colours and one recoloured, a mirrored one, a blob and a sign whose
// dialog, opened after a few seconds, the walker listens to (the game's
// "Strings" file and the dialog's sounds; its box is the game's "Dialog
// Backdrop" and its text the game's dialog font), a turret firing across
// the top of the room, a sine-wave flyer, a pop block and a townsperson
// strolling in one of the townsfolk's palettes.
// StopDemo undoes the characters and the subpalettes; the world stays until the game resets it.
//
// Nothing happens without the game's package (a log line says so).
#pragma once

#include "core/ZHashedString.h"
#include "core/ZString.h"

class OstrelGame;
class ZFont;

void StartDemo(OstrelGame* game);
void StopDemo(OstrelGame* game);

// The demo's strings while it runs, else the empty text.
ZString ResolveDemoString(ZHashedString file, ZHashedString section, ZHashedString key);

namespace DemoContent
{
constexpr const char* kCampaign = "Ostrel.odd";
constexpr const char* kSubpaletteTable = "Ostrel_Subpalettes.zdd";
constexpr const char* kSubpaletteBitmap = "Ostrel_Subpalettes.bmp";
constexpr const char* kEntities[] = {"Ostrel_DemoWalker.zdd", "Ostrel_DemoRecoloured.zdd", "Ostrel_DemoMirrored.zdd",
                                     "Ostrel_DemoBlob.zdd", "Ostrel_DemoSign.zdd", "Ostrel_DemoSpawner.zdd",
                                     "Ostrel_DemoDoor.zdd", "Ostrel_DemoStart.zdd", "Ostrel_DemoTurret.zdd",
                                     "Ostrel_DemoFlyer.zdd", "Ostrel_DemoPopBlock.zdd", "Ostrel_DemoTownsperson.zdd"};
// The templates the walkers' animation frames create, entered in the
// definition name table (alias, then file) until campaigns enter theirs.
constexpr const char* kAttachmentTemplates[][2] = {
    {"Ostrel_DemoHeldBlob", "Ostrel_DemoHeldBlob.zdd"},
    {"Ostrel_DemoPuff", "Ostrel_DemoPuff.zdd"},
};
// The speaker and the listener of the demo dialog (among kEntities).
constexpr const char* kSpeaker = "Ostrel_DemoSign.zdd";
constexpr const char* kListener = "Ostrel_DemoWalker.zdd";
constexpr const char* kStringsFile = "Strings.txt";
// The game's texts outside the dialogs (the status screen's heading).
constexpr const char* kGameStringsFile = "OstrelGame.txt";
// The dialog's sounds and the pickup's, registered by name.
constexpr const char* kSounds[] = {"Talky", "Throw", "Pickup"};
// Seconds of the room before the sign's dialog opens.
constexpr float kDialogDelay = 5.0f;
// The tile column the player stands in, on the first floor below the top.
constexpr int kPlayerColumn = 10;
} // namespace DemoContent
