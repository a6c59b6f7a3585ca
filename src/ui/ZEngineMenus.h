// The engine's pages that the base game's factories make: the pause page
// that the Pause control opens, and the developer's text-entry test page of
// the "uitest" console command. Texts come from the string file "Menus",
// section "PauseMenu" or "TextEntryMenu"; the buttons are centred on the
// canvas in the game's menu font.
#pragma once

#include "core/ZString.h"
#include "ui/ZMenu.h"

// Text elements in the game's menu font at 56 units high times the factor,
// centred on the anchor, with the text of the key in the section of
// "Menus" (no text for a null key); the element is added to the menu.
ZMenuElement* ZAddMenuText(ZMenu* menu, ZMenuElement* element, const char* section, const char* key, f32 x, f32 y,
                           f32 scaleFactor = 1.0f);

// "Resume", closing on accept or back. The darkening behind it follows its
// fades, and the game's idle timer counts while it is on top.
class ZPauseMenu : public ZMenu
{
public:
    ZPauseMenu();
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
    bool AllowsIdleTimer() override { return true; }
    bool FadesOnOpen() override { return true; }
    bool FadesOnClose() override { return true; }
};

// A prompt line over "Accept" (and "Cancel" when asked for). It closes on
// "Accept"; back and "Cancel" close it only when it has cancel. The screen
// behind it is drawn as with no menu open.
class ZTextEntryMenu : public ZMenu
{
public:
    explicit ZTextEntryMenu(bool hasCancel);
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
    void AdjustFade(f32* value) override;
    // The prompt line's text.
    void SetText(ZString value);

    ZMenuLabel* prompt = nullptr;
    bool hasCancel = false;
};
