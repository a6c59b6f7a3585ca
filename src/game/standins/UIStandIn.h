// Stand-ins for the menu manager, the cinematic manager, the localization
// manager and the list of language-change listeners (the menus,
// localization and UI subsystem is not built yet). Only what the
// application framework calls is here.
#pragma once

#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZString.h"
#include "core/ZTypes.h"
#include "game/standins/ZStandInSingleton.h"

// A menu as the framework hands it to the menu manager.
class ZMenu
{
public:
    virtual ~ZMenu() = default;
    void SetText(const ZString& value) { text = value; }
    ZString text;
    ZHashedString kind;
};

class ZMenuMgr : public ZStandInSingleton<ZMenuMgr>
{
public:
    ~ZMenuMgr() { Clear(); }
    // Takes the menu and queues its opening.
    void OpenMenu(ZMenu* menu)
    {
        if (!menu)
            return;
        requested.Add(menu);
        ++queuedOpens;
    }
    // Menus on the stack and queued requests to open one; the pause rule
    // reads both.
    u32 GetStackCount() const { return stackCount; }
    u32 GetQueuedOpenCount() const { return queuedOpens; }
    // Processes requests and fades against the current (real) time.
    void Update(f32 currentTime) { lastUpdateTime = currentTime; ++updates; }
    // Turns the menu controls into menu events.
    void HandleInput() { ++inputHandled; }
    // The fade of the top menu, 0..1 (menu backdrops follow it).
    f32 GetTopMenuFade() const { return topMenuFade; }
    // Deletes every menu on the stack and every queued request.
    void Clear()
    {
        stackCount = 0;
        queuedOpens = 0;
        for (u32 i = 0; i < requested.Count(); ++i)
            delete requested[i];
        requested.Clear();
    }

    u32 stackCount = 0;
    u32 queuedOpens = 0;
    f32 topMenuFade = 1.0f;
    ZArray<ZMenu*> requested;
    u32 inputHandled = 0;
    f32 lastUpdateTime = 0.0f;
    u32 updates = 0;
};

// A running cinematic or screen transition.
class ZCinematic
{
public:
    virtual ~ZCinematic() = default;
};

// The intro splash that postinit starts.
class ZIntroCinematic : public ZCinematic
{
public:
    ZIntroCinematic(ZHashedString name, i32 index) : name(name), index(index) {}
    ZHashedString name;
    i32 index;
};

class ZCinematicMgr : public ZStandInSingleton<ZCinematicMgr>
{
public:
    ~ZCinematicMgr() { DeleteAll(); }

    // Takes ownership of the cinematic and runs it.
    void Push(ZCinematic* cinematic)
    {
        if (cinematic)
            running.Add(cinematic);
    }
    void Update() { ++frameUpdates; }
    void UpdateStep() { ++stepUpdates; }
    // Ends and deletes every running cinematic and transition.
    void Clear()
    {
        ++clears;
        DeleteAll();
    }
    void DeleteAll()
    {
        for (u32 i = 0; i < running.Count(); ++i)
            delete running[i];
        running.Clear();
    }
    u32 GetRunningCount() const { return running.Count(); }
    bool IsBlockingInput() const { return false; }

    ZArray<ZCinematic*> running;
    u32 frameUpdates = 0;
    u32 stepUpdates = 0;
    u32 clears = 0;
};

class ZLocMgr : public ZStandInSingleton<ZLocMgr>
{
public:
    // Registers a language under its hashed name with its prefix text.
    void AddLanguage(const char* name, const char* prefix);
    // Appends a string-file entry: the name without its extension, and the
    // critical mark, set only for "Startup".
    void AddStringFile(const char* fileName);
    // Names of the registered string files (as given), in registration
    // order, appended to out.
    void GetStringFiles(ZArray<ZString>& out) const;
    // Loads the default language's files of one kind: no tables yet.
    void SetDefaultPath(bool critical) {}
    // Remembers the language folder (empty text for none).
    void SetLocalizedPath(const char* language, bool critical);
    // No tables yet: every lookup answers the key itself.
    ZString GetString(ZHashedString file, ZHashedString section, ZHashedString key) const;
    f32 GetLocalizedFraction() const { return 0.0f; }
    void Shutdown();

    struct Language
    {
        ZHashedString name;
        ZString prefix;
    };
    struct StringFile
    {
        ZString fileName;
        ZString baseName;
        ZHashedString id;
        bool critical = false;
    };

    // While set, every looked-up text shows its visible characters as "X".
    bool placeholder = false;
    ZArray<Language> languages;
    ZArray<StringFile> stringFiles;
    ZString localizedPath;
};

// The list of objects told about a language change.
class ZLanguageChangeListeners : public ZStandInSingleton<ZLanguageChangeListeners>
{
public:
    virtual ~ZLanguageChangeListeners() = default;
};
