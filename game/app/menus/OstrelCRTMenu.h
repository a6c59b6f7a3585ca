// The television simulation menu: the simulation switch, the four tuner
// pages (colour, lighting and camera only with the simulation on, camera
// only in developer mode) and a reset of the television's settings after a
// question. The tuner backdrop and ball show while a tuner page is on top
// of it (beside the page's rows; behind this menu's own centred entries
// they would show through the text) and are hidden when it closes; while
// it is shown the picture behind it is not dimmed.
#pragma once

#include "ui/ZEngineMenus.h"
#include "ui/ZMenu.h"

class OstrelCRTMenu : public ZMenu
{
public:
    OstrelCRTMenu();
    ~OstrelCRTMenu() override;
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
    // 1 - the manager's fade while this menu fades in after an opening or
    // out after a closing; 0 at every other time.
    void AdjustFade(f32* value) override;

    // Inverts the switch (while it is selected), its text, the setting and
    // the passes that follow it, and which buttons can be chosen.
    void ToggleCRTSim();
    // The yes answer of the reset question: the top-level field of view and
    // every setting of the television's sections back to their defaults.
    static void ResetCRTSettings(void* menu);
    // Shows or hides what the tuner draws behind its pages (the drawables
    // of the "Tuner Back Group" and "Tuner Ball Group"); nothing for a
    // group that does not exist.
    static void ShowTuner(bool visible);

    ZMenuElement* shapeButton = nullptr;
    ZMenuElement* colorButton = nullptr;
    ZMenuElement* lightingButton = nullptr;
    ZMenuElement* cameraButton = nullptr;
    ZMenuElement* resetButton = nullptr;
    bool crtSim = false;

private:
    void UpdateEnabled();
    ZString SwitchText() const;
};

// The reset question: Yes, No and Cancel over the undimmed picture.
class CRTResetConfirmation : public ZConfirmationMenu
{
public:
    CRTResetConfirmation() : ZConfirmationMenu(true) {}
    void AdjustFade(f32* value) override { *value = 0.0f; }
};
