// The television tuner: four pages of sliders, each bound to one setting of
// the simulated television, that change the picture while the player
// watches it. The pages hold the picture undimmed while they are on top.
//
// A page is built once, just after construction (Build), from the current
// values; building writes nothing. Element 0 is Back, element 1 the help
// text of the selected row, then per row its label, value text and slider
// (the slider of row r is element 4 + 3r). Closing a page undoes nothing.
#pragma once

#include "ui/ZMenu.h"

class ZMenuSpinner;

class CRTTunerPage : public ZMenu
{
public:
    // A row: the setting (section null for the top level) and the value
    // text's format.
    struct Row
    {
        const char* section;
        const char* variable;
        const char* format;
    };

    CRTTunerPage() = default;
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
    // The picture behind a tuner page is never dimmed.
    void AdjustFade(f32* value) override { *value = 0.0f; }
    virtual void Build() = 0;

    // The slider of row r, or null.
    ZMenuSpinner* RowSlider(u32 row) const;
    // Adds a detent at the value to the slider.
    static void AddDetent(ZMenuSpinner* slider, f32 value);

protected:
    // Back, the help text, the rows and the panel behind Back and the help.
    void BuildRows(const Row* rows, u32 count);
};

class CRTShapeMenu : public CRTTunerPage
{
public:
    // Field of view, overscan and curvature cannot be chosen with the
    // simulation off (as it is while the page is built).
    void Build() override;
};

class CRTColorMenu : public CRTTunerPage
{
public:
    void Build() override;
};

class CRTLightingMenu : public CRTTunerPage
{
public:
    void Build() override;
};

class CRTCameraMenu : public CRTTunerPage
{
public:
    void Build() override;
};
