// The game's options: the hub (the engine's with the game's entries), the
// game options (the look of the dialog boxes), the audio page with the
// reverb switch, and the credits.
#pragma once

#include "ui/ZEngineMenus.h"
#include "ui/ZMenu.h"

// Game, CRT, Video, Audio, Controls, Language, Credits (and the engine's
// Back). Game and Audio open the game's pages through the game's
// factories; CRT and Credits open new pages of their own.
class OstrelOptionsMenu : public ZOptionsMenu
{
public:
    void AddEntries(ZArray<ZOptionsMenuEntry>& list) override;
    bool OpenSubmenu(ZHashedString name) override;
};

// Back and the dialog-box switch: opaque black boxes or boxes in their own
// colour ("OpaqueDialogBoxes"), written at once.
class OstrelGameOptionsMenu : public ZMenu
{
public:
    OstrelGameOptionsMenu();
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
    // Inverts the shown value and the setting while the switch is selected.
    void ToggleDialogBoxes();

    bool opaqueDialogBoxes = false;

private:
    ZString SwitchText() const;
};

// The engine's three volume rows and Back at their places, and the reverb
// switch ([Audio] Reverb), written at once.
class OstrelAudioMenu : public ZMenu
{
public:
    OstrelAudioMenu();
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
    // Inverts the reverb while its switch is selected.
    void ToggleReverb();
};

// Five lines of credits in two groups, and Back.
class CreditsMenu : public ZMenu
{
public:
    CreditsMenu();
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;

private:
    void AddLine(const char* key, f32 indent);
    f32 lineY = 96.0f;
};
