/*
 * Answers the entity framework by looking up the current game object on each call and reading or
 * calling it. No game pointer is kept here, so the answers follow the game object as it comes and
 * goes. Without a game, a notification is dropped and a query returns a neutral value: null, zero,
 * false, an empty handle or text, or the base class's own answer. Localized text and the open-menu
 * test come from ZUIHooks and sounds from the audio manager, so those do not depend on a game
 * object.
 */
#include "game/ZGameEntityHost.h"

#include "audio/ZAudioMgr.h"
#include "audio/ZSound.h"
#include "game/ZBaseGame.h"
#include "game/ZUIHooks.h"

void ZGameEntityHost::Install()
{
    // The static is built on the first call and lives until the process ends, so the pointer
    // handed to ZEntityHost stays valid. Calling again sets the same object.
    static ZGameEntityHost host;
    ZEntityHost::Set(&host);
}

void ZGameEntityHost::OnEntitySpawned(ZEntity* entity)
{
    if (ZBaseGame* game = ZBaseGame::GetExistingGame())
        game->OnEntitySpawned(entity);
}

void ZGameEntityHost::OnEntityRemoved(ZEntity* entity)
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    if (!game)
        return;
    // The slot stays (the passes over the list remove their own entries by
    // index); it only no longer points at the destroyed entity.
    for (u32 i = 0; i < game->EntityList.Count(); ++i)
        if (game->EntityList[i] == entity)
            game->EntityList[i] = nullptr;
    // Runs after the slots are cleared, so a walk over EntityList from the game's callback no
    // longer meets this entity.
    game->OnEntityRemoved(entity);
}

ZCamera* ZGameEntityHost::GetCamera()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    return game ? game->GetCamera() : nullptr;
}

ZCamera* ZGameEntityHost::GetGameCamera()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    return game ? game->GetGameCamera() : nullptr;
}

ZCamera* ZGameEntityHost::GetCameraValue(ZHashedString passName)
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    return game ? game->GetCameraForView(passName) : nullptr;
}

ZHandle ZGameEntityHost::GetPlayerHandle()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    return game ? game->GetPlayerHandle() : ZHandle();
}

u32 ZGameEntityHost::GetEngineChangeList()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    return game ? static_cast<u32>(game->GetEngineChangeList()) : 0u;
}

u32 ZGameEntityHost::GetProjectChangeList()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    return game ? static_cast<u32>(game->GetProjectChangeList()) : 0u;
}

bool ZGameEntityHost::GetSavesFolder(char* out, u32 outSize)
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    // The path needs the game's product name, so without a game the base class has to answer.
    if (!game)
        return ZEntityHost::GetSavesFolder(out, outSize);
    return game->GetUserFolderPath("Saves/", out, outSize, game->GetProductName(), true);
}

f32 ZGameEntityHost::GetGameTime()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    return game ? game->GameTime : 0.0f;
}

f32 ZGameEntityHost::GetInterpolationFraction()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    // Falls back to the base class's fraction, not to zero as GetGameTime does.
    return game ? game->InterpolationFraction : ZEntityHost::GetInterpolationFraction();
}

f32 ZGameEntityHost::GetFixedStepLength()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    return game ? game->StepLength : ZEntityHost::GetFixedStepLength();
}

ZDrawable* ZGameEntityHost::GetSpriteAtlas()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    return game ? game->GetSpriteAtlas() : nullptr;
}

ZShaderBase* ZGameEntityHost::GetSubpaletteAtlas()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    return game ? game->GetSubpaletteAtlas() : nullptr;
}

ZHashedString ZGameEntityHost::GetSpriteGroupName()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    if (!game)
        return ZEntityHost::GetSpriteGroupName();
    // The game's getter fills a reference, while the host interface returns by value; the local
    // bridges the two.
    ZHashedString name;
    game->GetSpriteGroupName(name);
    return name;
}

void ZGameEntityHost::OnDialogEvent(i32 value)
{
    if (ZBaseGame* game = ZBaseGame::GetExistingGame())
        game->OnDialogEvent(value);
}

ZString ZGameEntityHost::ResolveString(ZHashedString file, ZHashedString section, ZHashedString key)
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    // Asks the game object, whereas GetString below asks the localization hooks.
    return game ? game->ResolveString(file, section, key) : ZString();
}

ZString ZGameEntityHost::GetString(ZHashedString file, ZHashedString section, ZHashedString key)
{
    // With no hooks installed, the neutral ones return the text of the key itself.
    return ZUIHooks::Get()->GetString(file, section, key);
}

ZFont* ZGameEntityHost::GetDialogFont()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    return game ? game->GetDialogFont() : nullptr;
}

f32 ZGameEntityHost::GetUnscaledFrameTime()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    if (!game)
        return 0.0f;
    const f32 frame = game->FrameDelta;
    // MaxFrameTime caps the frame only when positive: with a cap of 0.1, a frame of 0.25 gives 0.1
    // and one of 0.016 stays 0.016; a cap of 0 leaves 0.25 as it is. GameTimeScale is not applied
    // here.
    return (game->MaxFrameTime > 0.0f && game->MaxFrameTime < frame) ? game->MaxFrameTime : frame;
}

void ZGameEntityHost::SetDialogTimeScale(f32 scale)
{
    // Overwrites GameTimeScale without keeping the earlier value, so a caller that wants it back
    // must set it again.
    if (ZBaseGame* game = ZBaseGame::GetExistingGame())
        game->GameTimeScale = scale;
}

ZEntity* ZGameEntityHost::FindNamedEntity(ZHashedString name)
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    const auto* entry = game ? game->EntityMap.Find(name) : nullptr;
    // An unknown name and a missing game give the same null.
    return entry ? entry->value : nullptr;
}

bool ZGameEntityHost::GetDialogBoxFlag()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    return game && game->OpaqueDialogBoxes;
}

void ZGameEntityHost::PlaySound(ZHashedString name, f32 volume)
{
    ZAudioMgr* audio = ZAudioMgr::GetExisting();
    // No audio manager, an unknown name or a Play that returns null each end the call quietly. The
    // volume is set on the voice that Play returns, not on the one found by name.
    ZVoice* sound = audio ? audio->FindSound(name.GetValue()) : nullptr;
    if (ZVoice* playing = sound ? sound->Play(false) : nullptr)
        playing->SetVolume(volume);
}

void ZGameEntityHost::OnCheckpoint(ZHandle checkpoint, ZHandle activator)
{
    if (ZBaseGame* game = ZBaseGame::GetExistingGame())
        game->OnCheckpoint(checkpoint, activator);
}

ZFont* ZGameEntityHost::GetHUDFont()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    return game ? game->GetHUDFont() : nullptr;
}

void ZGameEntityHost::GetWindowSize(i32& width, i32& height)
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    // Both outputs are written in every case, so callers need not preset them, but they must be
    // ready for 0 by 0 before dividing by either.
    width = game ? game->BackBufferWidth : 0;
    height = game ? game->BackBufferHeight : 0;
}

bool ZGameEntityHost::IsMenuOpen()
{
    // Queued open requests are not consulted, so a menu that is only waiting to open does not
    // count.
    return ZUIHooks::Get()->GetOpenMenuCount() > 0;
}

ZDrawable* ZGameEntityHost::CreateDepthBackdropDrawable()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    return game ? game->CreateDepthBackdropDrawable() : ZEntityHost::CreateDepthBackdropDrawable();
}

ZHashedString ZGameEntityHost::GetDefaultBackdropGroupName()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    if (!game)
        return ZEntityHost::GetDefaultBackdropGroupName();
    ZHashedString name;
    game->GetDefaultBackdropGroupName(name);
    return name;
}

bool ZGameEntityHost::IsGamePaused()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    return game && game->IsPaused();
}

ZString ZGameEntityHost::BuildDataPath(const char* name)
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    if (!game)
        return ZEntityHost::BuildDataPath(name);
    ZString path;
    game->BuildDataPath(path, name);
    return path;
}

void ZGameEntityHost::AddSpawnedEntity(ZEntity* entity)
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    // Null is refused, so empty slots in the list do not come from here. Nothing looks for an
    // earlier entry: an entity added twice holds two slots, and OnEntityRemoved empties both
    // because its loop does not stop at the first match.
    if (game && entity)
        game->EntityList.Add(entity);
}
