// The game object as the entity framework's host: forwards the framework's
// questions (entity hooks, cameras, the player, change numbers, the saves
// folder, game time, the fixed step and the interpolation fraction, menus,
// the pause, the data path and the list of spawned entities (an entity
// destroyed leaves its slot empty), sounds, checkpoints, the HUD font and
// the window size, the dialogs' strings, font, timing and backdrop;
// localized texts
// come from the menus library's localization through ZUIHooks) to the current game object. Installed by the game object's
// constructor; with no game object the framework's defaults answer.
#pragma once

#include "entity/ZEntityHost.h"

class ZGameEntityHost : public ZEntityHost
{
public:
    // Installs the one forwarding host (once per process is enough).
    static void Install();

    void OnEntitySpawned(ZEntity* entity) override;
    void OnEntityRemoved(ZEntity* entity) override;
    ZCamera* GetCamera() override;
    ZCamera* GetGameCamera() override;
    ZCamera* GetCameraValue(ZHashedString passName) override;
    ZHandle GetPlayerHandle() override;
    u32 GetEngineChangeList() override;
    u32 GetProjectChangeList() override;
    bool GetSavesFolder(char* out, u32 outSize) override;
    f32 GetGameTime() override;
    f32 GetInterpolationFraction() override;
    f32 GetFixedStepLength() override;
    ZDrawable* GetSpriteAtlas() override;
    ZShaderBase* GetSubpaletteAtlas() override;
    ZHashedString GetSpriteGroupName() override;
    void OnDialogEvent(i32 value) override;
    ZString ResolveString(ZHashedString file, ZHashedString section, ZHashedString key) override;
    ZString GetString(ZHashedString file, ZHashedString section, ZHashedString key) override;
    ZFont* GetDialogFont() override;
    f32 GetUnscaledFrameTime() override;
    void SetDialogTimeScale(f32 scale) override;
    ZEntity* FindNamedEntity(ZHashedString name) override;
    bool GetDialogBoxFlag() override;
    void PlaySound(ZHashedString name, f32 volume) override;
    void OnCheckpoint(ZHandle checkpoint, ZHandle activator) override;
    ZFont* GetHUDFont() override;
    void GetWindowSize(i32& width, i32& height) override;
    bool IsMenuOpen() override;
    ZDrawable* CreateDepthBackdropDrawable() override;
    ZHashedString GetDefaultBackdropGroupName() override;
    bool IsGamePaused() override;
    ZString BuildDataPath(const char* name) override;
    void AddSpawnedEntity(ZEntity* entity) override;
};
