// The game's console commands: the save commands, the music synthesizer's
// report, the names that make the side-view player die, and "daily".
#include "audio/ZMultiSynthSound.h"
#include "core/ZTempString.h"
#include "entity/ZSaveData.h"
#include "game/app/OstrelGame.h"
#include "game/world/GameEntities.h"

// The base class registers its own commands first, then the table's entries go in with one shared
// argument text and flag. "daily" is registered apart because it passes other values for both.
void OstrelGame::RegisterConsoleCommands()
{
    ZBaseGame::RegisterConsoleCommands();
    const ZString none("");
    struct Entry
    {
        const char* name;
        ZConsoleCommandHandler handler;
    };
    // Seven of these names lead to the one handler Cmd_Respawn, which is not told which of them
    // was typed.
    static const Entry kEntries[] = {
        {"nukesave", &OstrelGame::Cmd_NukeSave},   {"forcesave", &OstrelGame::Cmd_ForceSave},
        {"forceload", &OstrelGame::Cmd_ForceLoad}, {"multisynth", &OstrelGame::Cmd_MultiSynth},
        {"stuck", &OstrelGame::Cmd_Respawn},       {"unstuck", &OstrelGame::Cmd_Respawn},
        {"spawn", &OstrelGame::Cmd_Respawn},       {"respawn", &OstrelGame::Cmd_Respawn},
        {"die", &OstrelGame::Cmd_Respawn},         {"kill", &OstrelGame::Cmd_Respawn},
        {"suicide", &OstrelGame::Cmd_Respawn},
    };
    for (const Entry& entry : kEntries)
        RegisterConsoleCommand(ZHashedString(entry.name), entry.handler, none, false);
    RegisterConsoleCommand(ZHashedString("daily"), &OstrelGame::Cmd_Daily, ZString("check|claim"), true);
}

void OstrelGame::Cmd_NukeSave(ZWordList&)
{
    // Slot 0 is also the slot that "forcesave" writes, and that "forceload" and ResetGame read.
    ZSaveData::GetInstance()->Delete(0);
}

void OstrelGame::Cmd_ForceSave(ZWordList&)
{
    // The preparation has to come before the write to have any effect on this save. Without a game
    // object the slot is still saved, just unprepared.
    if (OstrelGame* game = GetExisting())
        game->PrepareForceSave();
    ZSaveData::GetInstance()->SaveSlot(0);
}

void OstrelGame::Cmd_ForceLoad(ZWordList&)
{
    ZSaveData::GetInstance()->LoadSlot(0);
}

void OstrelGame::Cmd_MultiSynth(ZWordList&)
{
    OstrelGame* game = GetExisting();
    if (!game)
        return;
    // Without a music voice (the audio device could make none) nothing plays.
    ZArray<ZTuneInstance> tunes;
    if (game->TuneVoice)
        game->TuneVoice->GetPlayingTunes(tunes);
    // The count is cast because %d takes an int, and a variable argument list converts nothing by
    // itself.
    game->Console.AddLine(ZTempString::Format("The multisynth is playing %d tunes:", static_cast<i32>(tunes.Count())));
}

void OstrelGame::Cmd_Respawn(ZWordList&)
{
    OstrelGame* game = GetExisting();
    if (!game)
        return;
    // Only the side-view player dies; the overworld's ignores it.
    ::Player* player = DynamicCast<::Player>(game->GetPlayer());
    if (!player)
        return;
    // ::Player above means the class; plain Player would find the game's handle member of that
    // name. The world's handle is what Die receives.
    player->Die(ZHandle::FromObject(static_cast<ZEntity*>(game->World)));
}
