// The base game's factories of the engine's menus and of its intro: the
// pages themselves live in the menus library, reached through its hooks.
#include "game/ZBaseGame.h"
#include "game/ZUIHooks.h"

namespace
{
// Turns each of the base game's menu factories into a request to the UI hooks, which create the
// menu. The factories differ in the kind they name and in the few arguments they pass through one
// shared helper; nothing is kept between calls.
ZMenu* Make(ZUIHooks::MenuKind kind, bool flag = false, ZHashedString group = ZHashedString(),
            ZHashedString control = ZHashedString())
{
    // Kinds without a flag, group or control send the defaults: false and default-constructed
    // strings.
    ZUIHooks::MenuArgs args;
    args.flag = flag;
    args.group = group;
    args.control = control;
    return ZUIHooks::Get()->CreateMenu(kind, args);
}
}  // namespace

ZMenu* ZBaseGame::CreateTitleMenu(bool returning)
{
    // The one flag changes meaning with the kind: here it says whether the player is returning to
    // the title, in the confirmation and text entry menus whether there is a cancel choice.
    return Make(ZUIHooks::MenuKind::Title, returning);
}

ZMenu* ZBaseGame::CreatePauseMenu()
{
    return Make(ZUIHooks::MenuKind::Pause);
}

ZMenu* ZBaseGame::CreateConfirmationMenu(bool hasCancel)
{
    return Make(ZUIHooks::MenuKind::Confirmation, hasCancel);
}

ZMenu* ZBaseGame::CreateTextEntryMenu(bool hasCancel)
{
    return Make(ZUIHooks::MenuKind::TextEntry, hasCancel);
}

ZMenu* ZBaseGame::CreateOptionsMenu()
{
    return Make(ZUIHooks::MenuKind::Options);
}

ZMenu* ZBaseGame::CreateGameOptionsMenu()
{
    return Make(ZUIHooks::MenuKind::GameOptions);
}

ZMenu* ZBaseGame::CreateVideoMenu()
{
    return Make(ZUIHooks::MenuKind::Video);
}

ZMenu* ZBaseGame::CreateBrightnessMenu()
{
    return Make(ZUIHooks::MenuKind::Brightness);
}

ZMenu* ZBaseGame::CreateLanguageMenu()
{
    return Make(ZUIHooks::MenuKind::Language);
}

ZMenu* ZBaseGame::CreateMouseMenu()
{
    return Make(ZUIHooks::MenuKind::Mouse);
}

ZMenu* ZBaseGame::CreateAboutMenu()
{
    return Make(ZUIHooks::MenuKind::About);
}

ZMenu* ZBaseGame::CreateBindingsMenu(ZHashedString group, ZHashedString control)
{
    // The false only fills the flag's place, so that group and control can follow it.
    return Make(ZUIHooks::MenuKind::Bindings, false, group, control);
}

ZMenu* ZBaseGame::CreateAudioMenu()
{
    return Make(ZUIHooks::MenuKind::Audio);
}

ZMenu* ZBaseGame::CreateControlsMenu()
{
    return Make(ZUIHooks::MenuKind::Controls);
}

ZMenu* ZBaseGame::CreateControlGroupsMenu()
{
    return Make(ZUIHooks::MenuKind::ControlGroups);
}

ZMenu* ZBaseGame::CreateJoysticksMenu()
{
    return Make(ZUIHooks::MenuKind::Joysticks);
}

ZMenu* ZBaseGame::CreateAccessibilityMenu()
{
    return Make(ZUIHooks::MenuKind::Accessibility);
}

ZTransition* ZBaseGame::CreateIntroSplash(ZHashedString name, i32 index)
{
    // Neither name nor index reaches the hooks: the request is the same for all splashes.
    return ZUIHooks::Get()->CreateIntroSplash();
}

const char* ZBaseGame::GetWebsiteURL()
{
    // SiteURL holds a hashed value, not text. Both an unset value and one without a known string
    // give "", so callers never get null.
    if (SiteURL == ZHashedString::kNullValue)
        return "";
    const char* text = ZHashedString::FromValue(SiteURL).GetString();
    return text ? text : "";
}
