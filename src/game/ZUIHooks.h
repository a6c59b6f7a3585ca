// What the application framework asks of the menus, cinematics and
// localization library.
//
// That library (src/ui) comes after the framework: its menus derive from
// and read the base game. The base game in turn calls the menu manager, the
// cinematic manager and the localization manager at a few points (the
// loop, the pause rule, the pause page, the menu shaders, start-up and
// shut-down). It does so through this interface, which the library
// implements and installs with one call at start-up (RegisterUIWithGame in
// src/ui). Until then the neutral answers below hold: no menu is open,
// nothing blocks input, no cinematic runs, and a text is its key.
//
// Main thread only.
#pragma once

#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

class ZMenu;
class ZTransition;
struct ZMenuShaderState;

class ZUIHooks
{
public:
    virtual ~ZUIHooks() = default;

    // The installed hooks, or the neutral ones when none are installed.
    static ZUIHooks* Get();
    // Installs the hooks (null puts the neutral ones back); not owned.
    static void Set(ZUIHooks* hooks);

    // ---- Menus --------------------------------------------------------------
    // Hands a menu to the menu manager, which owns it from then on.
    virtual void OpenMenu(ZMenu* menu) {}
    // Menus on the stack, and requests waiting to open one.
    virtual u32 GetOpenMenuCount() { return 0; }
    virtual u32 GetQueuedOpenCount() { return 0; }
    // The manager's per-frame step (real elapsed time) and input pass.
    virtual void UpdateMenus(f32 realTime) {}
    virtual void HandleMenuInput() {}
    // How far the world behind the menus is darkened (0 with no menu).
    virtual f32 GetTopMenuFade() { return 0.0f; }
    // Fills the menu shaders' colour, slide and vertical offset.
    virtual void AnswerMenuShaderState(ZMenuShaderState& out) {}
    // Deletes every menu without sending events.
    virtual void ClearMenus() {}
    // The engine's pages that the base game's factories make, new and
    // unopened; null for a page the library does not build.
    enum class MenuKind
    {
        Pause,
        Title,          // flag: made again after a change of language
        Confirmation,   // flag: with "Cancel"
        TextEntry,      // flag: with "Cancel"
        Options,        // built at once
        GameOptions,
        Video,
        Brightness,
        Language,
        Mouse,
        About,
        Bindings,       // group and control
        Audio,
        Controls,
        ControlGroups,
        Joysticks,
        Accessibility,
    };
    struct MenuArgs
    {
        bool flag = false;
        ZHashedString group;
        ZHashedString control;
    };
    virtual ZMenu* CreateMenu(MenuKind kind, const MenuArgs& args) { return nullptr; }
    // Sets the prompt line of a page made by CreateTextEntryMenu.
    virtual void SetTextEntryPrompt(ZMenu* menu, const ZString& text) {}

    // ---- Cinematics -------------------------------------------------------
    // The engine's maker-logo intro, new and not yet pushed.
    virtual ZTransition* CreateIntroSplash() { return nullptr; }
    // Hands a transition to the cinematic manager under a name and priority
    // (the empty name and a negative priority take the object's own).
    virtual void PushCinematic(ZTransition* transition, ZHashedString name, i32 priority) {}
    virtual void UpdateCinematicsFrame() {}
    virtual void UpdateCinematicsStep() {}
    // Ends and deletes every running cinematic.
    virtual void ClearCinematics() {}
    // True while a running cinematic holds back blockable input.
    virtual bool IsBlockingInput() { return false; }

    // ---- Localization ---------------------------------------------------------
    virtual void AddStringFile(const char* fileName) {}
    virtual void AddLanguage(const char* name, const char* folder) {}
    virtual void SetDefaultPath(bool startupOnly) {}
    virtual void SetLocalizedPath(const char* language, bool startupOnly) {}
    // Placeholder mode: looked-up texts show their letters as "X".
    virtual void SetPlaceholder(bool on) {}
    virtual ZString GetString(ZHashedString file, ZHashedString section, ZHashedString key)
    {
        const char* text = key.GetString();
        return ZString(text ? text : "");
    }
    // Empties out, then lists the registered string files in order.
    virtual void GetStringFiles(ZArray<ZString>& out) { out.Clear(); }
    virtual f32 GetLocalizedFraction() { return 0.0f; }

    // ---- Shut-down ----------------------------------------------------------
    enum class Manager
    {
        Menus,
        Cinematics,
        Localization,
    };
    virtual bool ManagerExists(Manager which) { return false; }
    virtual void DestroyManager(Manager which) {}
};
