// The root of the game-object chain ZCore <- ZBaseGame <- the game's class.
//
// Exactly one game object exists in a process, held by one process-wide
// pointer. Engine code reaches it through ZCore::GetInstance (as ZCore),
// ZBaseGame::GetInstance (as ZBaseGame) or the game class's own accessor
// (ZCore::GetGameInstance<T>). The entry point calls the game class's
// accessor first, so the pointer holds the game's object from then on.
//
// Before the game object exists ZCore::GetInstance hands out a bare ZCore
// whose queries give harmless defaults (logging off). Once the exit flag is
// set the engine-side accessors no longer create anything and answer null
// when the pointer is empty.
#pragma once

#include "core/ZTypes.h"

class ZCore
{
public:
    ZCore() = default;
    virtual ~ZCore();

    ZCore(const ZCore&) = delete;
    ZCore& operator=(const ZCore&) = delete;

    // Folder names are relative texts ending in a slash.
    virtual const char* GetConfigFolder() { return "Config/"; }
    virtual const char* GetLocalizationFolder() { return "Localization/"; }
    virtual const char* GetContentDumpFolder() { return "Content Dump/"; }
    virtual const char* GetLogsFolder() { return "Logs/"; }
    virtual const char* GetModsFolder() { return "Mods/"; }
    virtual const char* GetScreenshotsFolder() { return "Screenshots/"; }
    // Names the product's own folder under "My Games".
    virtual const char* GetProductName() { return "ZOLT Core"; }
    virtual const char* GetMakerName() { return "Palovex Developers"; }
    virtual const char* GetMyGamesFolderName() { return "My Games"; }
    virtual bool IsHMDEnabled() { return false; }
    virtual bool UsesUTF8Strings() { return true; }
    virtual bool IsBareCore() { return true; }
    // Called at the start of every HTTP worker thread and of the web
    // service's reply callbacks.
    virtual void OnWebThreadEntry() {}
    virtual bool IsLoggingEnabled() { return false; }
    virtual void SetLoggingEnabled(bool enabled) {}
    virtual void StopAllSounds() {}

    // The game object as ZCore. With the pointer empty: a new bare ZCore
    // unless the exit flag is set (then null).
    static ZCore* GetInstance();

    // The game class's accessor: the game object as T, creating a T when
    // the pointer is empty or only holds a bare ZCore (which is replaced).
    // Never looks at the exit flag.
    template <class T>
    static T* GetGameInstance()
    {
        ZCore* current = instance;
        if (!current || current->IsBareCore())
        {
            ReleaseBareCore();
            instance = new T();
        }
        return static_cast<T*>(instance);
    }

    // The pointer itself, without creating anything.
    static ZCore* GetExisting() { return instance; }

    // Deletes the game object (through its virtual destructor) and clears
    // the pointer; nothing when it is empty.
    static void DestroyInstance();

    // Set by ZBaseGame::Exit and never cleared while the process runs (the
    // ZBaseGame constructor clears it for a fresh game object).
    static bool EngineExiting;

protected:
    // Deletes a bare ZCore left in the pointer, so that a full game object
    // can take its place.
    static void ReleaseBareCore();

    static ZCore* instance;
};
