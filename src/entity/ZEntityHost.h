// What the entity framework asks of the game object.
//
// The framework sits below the application layer, so it reaches the one game
// object through this interface rather than through the game class: the
// game installs a host that forwards each question to its game object, and
// until one is installed (tools, tests) the defaults below answer.
//
// Main thread only.
#pragma once

#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

class ZCamera;
class ZDrawable;
class ZEntity;
class ZFont;
class ZShaderBase;

class ZEntityHost
{
public:
    virtual ~ZEntityHost() = default;

    // The installed host, or the default one when none is installed.
    static ZEntityHost* Get();
    // Installs a host (null puts the default back). Not owned.
    static void Set(ZEntityHost* host);

    // Last step of loading an entity / called before a destroyed entity's
    // state is stored and the entity deleted.
    virtual void OnEntitySpawned(ZEntity* entity) {}
    virtual void OnEntityRemoved(ZEntity* entity) {}

    // The game object's camera; the game's own camera; the camera of one
    // pass (the pass name is not used by the engine's game object).
    virtual ZCamera* GetCamera() { return nullptr; }
    virtual ZCamera* GetGameCamera() { return nullptr; }
    virtual ZCamera* GetCameraValue(ZHashedString passName) { return GetCamera(); }

    // The player entity's handle (null when there is none).
    virtual ZHandle GetPlayerHandle() { return ZHandle(); }

    // Change numbers of the running program (written into save files).
    virtual u32 GetEngineChangeList() { return 0; }
    virtual u32 GetProjectChangeList() { return 0; }

    // The user's saves folder, ending in a separator, created when missing;
    // false (out empty) when there is none. The default is the "Saves\"
    // folder of the engine's own product folder.
    virtual bool GetSavesFolder(char* out, u32 outSize);

    // The game's running time in seconds (camera shake).
    virtual f32 GetGameTime() { return 0.0f; }

    // The frame's interpolation fraction (0 to 1) by which drawn states lie
    // between the previous and the current fixed step; 1 by default (draw
    // the current state).
    virtual f32 GetInterpolationFraction() { return 1.0f; }

    // The duration of one fixed step in seconds (pushes); 0 by default.
    virtual f32 GetFixedStepLength() { return 0.0f; }

    // The game's shared sprite quad, its sprite shader and the render group
    // sprites join; none by default (a sprite then draws nothing) and the
    // engine's default group.
    virtual ZDrawable* GetSpriteAtlas() { return nullptr; }
    virtual ZShaderBase* GetSubpaletteAtlas() { return nullptr; }
    virtual ZHashedString GetSpriteGroupName();

    // ---- Dialogs --------------------------------------------------------
    // Told of dialog events: 0 opened ("initdialog"), 1 closed, 2 advanced,
    // 3 and 4 the cursor moved up and down, 5 typing revealed characters
    // with more to come, 6 the page became fully revealed.
    virtual void OnDialogEvent(i32 value) {}
    // The game's own string look-up (dialog texts live in its "Strings"
    // file); the empty text by default.
    virtual ZString ResolveString(ZHashedString file, ZHashedString section, ZHashedString key)
    {
        return ZString();
    }
    // The localized text of the string tables; the key's text by default.
    virtual ZString GetString(ZHashedString file, ZHashedString section, ZHashedString key);
    // The font of dialog texts and prompts; none by default (nothing is
    // laid out).
    virtual ZFont* GetDialogFont() { return nullptr; }
    // The last frame's duration, clamped to the largest allowed step,
    // before pause and time scales; 0 by default.
    virtual f32 GetUnscaledFrameTime() { return 0.0f; }
    // Sets the factor of the game's scaled time that a shown dialog sets to
    // 0 (the world stands still) and back to 1.
    virtual void SetDialogTimeScale(f32 scale) {}
    // The entity the game registered under the name, or null.
    virtual ZEntity* FindNamedEntity(ZHashedString name) { return nullptr; }
    // Whether dialog boxes are drawn opaque (the game's option); false by
    // default.
    virtual bool GetDialogBoxFlag() { return false; }

    // Plays a named sound of the audio manager once at the volume (the
    // "initdialog" command's "Throw").
    virtual void PlaySound(ZHashedString name, f32 volume) {}

    // ---- Checkpoints and popups ----------------------------------------
    // A checkpoint was activated: the checkpoint component's handle, then
    // the handle of what activated it. The game decides what follows.
    virtual void OnCheckpoint(ZHandle checkpoint, ZHandle activator) {}
    // The font of the HUD (popup messages); none by default.
    virtual ZFont* GetHUDFont() { return nullptr; }
    // The game window's size in pixels; 0 x 0 by default.
    virtual void GetWindowSize(i32& width, i32& height)
    {
        width = 0;
        height = 0;
    }

    // Whether the menu manager has any menu open.
    virtual bool IsMenuOpen() { return false; }

    // The depth backdrop's quad, made new for the caller (the default a
    // ZQuadDrawable), and the name of the default backdrop group it joins
    // (the default "__ZOLT_Default_Backdrop_Group").
    virtual ZDrawable* CreateDepthBackdropDrawable();
    virtual ZHashedString GetDefaultBackdropGroupName();

    // ---- Spawning and controllers ---------------------------------------
    // Whether the game counts as paused (menus open or queued, the console
    // open); false by default.
    virtual bool IsGamePaused() { return false; }
    // The path under which the game finds a data file of the name; the
    // name unchanged by default.
    virtual ZString BuildDataPath(const char* name) { return ZString(name ? name : ""); }
    // Takes an entity created while the game runs (spawners, animation
    // frames) into the game's list of spawned entities, which the world's
    // teardown destroys; nothing by default.
    virtual void AddSpawnedEntity(ZEntity* entity) {}
};
