/*
 * Routes the base game's UI calls to the menu, cinematic and localization managers through one
 * hooks object. Calls that do work fetch a manager with GetInstance, while the menu and cinematic
 * queries and the clearing calls use GetExisting and fall back to a neutral answer or do nothing
 * when it gives null. The object holds no state of its own, so what an answer depends on lives in
 * the managers. RegisterUIWithGame has to run before the base game can reach any of this.
 */
#include "ui/ZUIRegistration.h"

#include "game/ZUIHooks.h"
#include "render/ZMenuShaders.h"
#include "ui/ZCinematicMgr.h"
#include "ui/ZEngineMenus.h"
#include "ui/ZIntroCinematic.h"
#include "ui/ZLocMgr.h"
#include "ui/ZMenuMgr.h"

namespace
{
// The managers answer the base game; queries never create a manager.
class UIHooks : public ZUIHooks
{
public:
    void OpenMenu(ZMenu* menu) override { ZMenuMgr::GetInstance()->OpenMenu(menu); }
    u32 GetOpenMenuCount() override
    {
        const ZMenuMgr* menus = ZMenuMgr::GetExisting();
        return menus ? menus->stack.Count() : 0;
    }
    u32 GetQueuedOpenCount() override
    {
        const ZMenuMgr* menus = ZMenuMgr::GetExisting();
        return menus ? menus->GetQueuedOpenCount() : 0;
    }
    void UpdateMenus(f32 realTime) override { ZMenuMgr::GetInstance()->Update(realTime); }
    void HandleMenuInput() override { ZMenuMgr::GetInstance()->HandleInput(); }
    f32 GetTopMenuFade() override
    {
        ZMenuMgr* menus = ZMenuMgr::GetExisting();
        return menus ? menus->GetTopMenuFade() : 0.0f;
    }
    void AnswerMenuShaderState(ZMenuShaderState& out) override
    {
        // Without a manager the caller's structure is left untouched, so it must hold usable
        // values before the call.
        const ZMenuMgr* menus = ZMenuMgr::GetExisting();
        if (!menus)
            return;
        out.colour = menus->fadeColour.ToArgb();
        // The top menu adjusts local copies, so its changes reach the shader state but not the
        // manager's own slide. With no top menu the plain slide and an offset of 0 go out.
        f32 slide = menus->slide;
        f32 offsetY = 0.0f;
        if (ZMenu* top = menus->GetTopMenu())
        {
            top->AdjustSlideX(&slide);
            top->AdjustSlideY(&offsetY);
        }
        out.slide = slide;
        out.topMenuYOffset = offsetY;
    }
    void ClearMenus() override
    {
        if (ZMenuMgr* menus = ZMenuMgr::GetExisting())
            menus->Clear();
    }
    ZMenu* CreateMenu(MenuKind kind, const MenuArgs& args) override
    {
        // Each call makes a new object and hands it over as a plain pointer, so the receiver has
        // to pass it on or delete it. Only some kinds read the arguments: the flag for
        // confirmation and text entry, the group and control for bindings. A kind outside the
        // cases gives null.
        switch (kind)
        {
        case MenuKind::Pause: return new ZPauseMenu();
        case MenuKind::Title: return new ZTitleMenu();
        case MenuKind::Confirmation: return new ZConfirmationMenu(args.flag);
        case MenuKind::TextEntry: return new ZTextEntryMenu(args.flag);
        case MenuKind::Options:
        {
            // The options page is filled by a separate Build call here, whereas ZTitleMenu calls
            // Build in its own constructor; without this call the page would be returned unbuilt.
            ZOptionsMenu* menu = new ZOptionsMenu();
            menu->Build();
            return menu;
        }
        case MenuKind::GameOptions: return new ZGameOptionsMenu();
        case MenuKind::Video: return new ZVideoMenu();
        case MenuKind::Brightness: return new ZBrightnessMenu();
        case MenuKind::Language: return new ZLanguageMenu();
        case MenuKind::Mouse: return new ZMouseMenu();
        case MenuKind::About: return new ZAboutMenu();
        case MenuKind::Bindings: return new ZBindingsMenu(args.group, args.control);
        case MenuKind::Audio: return new ZAudioMenu();
        case MenuKind::Controls: return new ZControlsMenu();
        case MenuKind::ControlGroups: return new ZControlGroupsMenu();
        case MenuKind::Joysticks: return new ZJoysticksMenu();
        case MenuKind::Accessibility: return new ZAccessibilityMenu();
        }
        return nullptr;
    }
    void SetTextEntryPrompt(ZMenu* menu, const ZString& text) override
    {
        // The cast gives null for a null menu as well as for a menu of another type, and then the
        // text is dropped without effect.
        if (ZTextEntryMenu* page = dynamic_cast<ZTextEntryMenu*>(menu))
            page->SetText(text);
    }

    ZTransition* CreateIntroSplash() override { return new ZIntroCinematic(); }
    void PushCinematic(ZTransition* transition, ZHashedString name, i32 priority) override
    {
        // The manager ends and deletes a transition once it is finished, so the caller must not
        // delete it after this.
        ZCinematicMgr::GetInstance()->Push(transition, name, priority);
    }
    // The frame and step updates are separate because a transition chooses its clock with
    // fixedStep: the real clock every frame, or the game clock in the fixed step.
    void UpdateCinematicsFrame() override { ZCinematicMgr::GetInstance()->UpdateFrame(); }
    void UpdateCinematicsStep() override { ZCinematicMgr::GetInstance()->UpdateStep(); }
    void ClearCinematics() override
    {
        if (ZCinematicMgr* cinematics = ZCinematicMgr::GetExisting())
            cinematics->Clear();
    }
    bool IsBlockingInput() override
    {
        // No cinematic manager means that nothing can block, so the answer is false.
        const ZCinematicMgr* cinematics = ZCinematicMgr::GetExisting();
        return cinematics && cinematics->IsBlockingInput();
    }

    void AddStringFile(const char* fileName) override { ZLocMgr::GetInstance()->AddStringFile(fileName); }
    void AddLanguage(const char* name, const char* folder) override { ZLocMgr::GetInstance()->AddLanguage(name, folder); }
    void SetDefaultPath(bool startupOnly) override { ZLocMgr::GetInstance()->SetDefaultPath(startupOnly); }
    void SetLocalizedPath(const char* language, bool startupOnly) override
    {
        ZLocMgr::GetInstance()->SetLocalizedPath(language, startupOnly);
    }
    void SetPlaceholder(bool on) override { ZLocMgr::GetInstance()->placeholder = on; }
    ZString GetString(ZHashedString file, ZHashedString section, ZHashedString key) override
    {
        return ZLocMgr::GetInstance()->GetString(file, section, key);
    }
    void GetStringFiles(ZArray<ZString>& out) override { ZLocMgr::GetInstance()->GetStringFiles(out); }
    f32 GetLocalizedFraction() override { return ZLocMgr::GetInstance()->GetLocalizedFraction(); }

    bool ManagerExists(Manager which) override
    {
        // Asks through GetExisting for each manager, so that testing for one does not bring it
        // into being.
        switch (which)
        {
        case Manager::Menus: return ZMenuMgr::GetExisting() != nullptr;
        case Manager::Cinematics: return ZCinematicMgr::GetExisting() != nullptr;
        case Manager::Localization: return ZLocMgr::GetExisting() != nullptr;
        }
        return false;
    }
    void DestroyManager(Manager which) override
    {
        switch (which)
        {
        case Manager::Menus: ZMenuMgr::DestroyInstance(); break;
        case Manager::Cinematics: ZCinematicMgr::DestroyInstance(); break;
        case Manager::Localization: ZLocMgr::DestroyInstance(); break;
        }
    }
};
}  // namespace

void RegisterUIWithGame()
{
    // Static because the hooks are registered by address and must outlive this call. It is built
    // on the first call, and a repeated call registers the same object again.
    static UIHooks hooks;
    ZUIHooks::Set(&hooks);
}
