// The slider bar and the spinner: a horizontal bar of "ui" glyphs with a
// knob that maps its position to a value, moved in steps by left and right,
// dragged with the pointer and snapped to a few preferred values. The
// spinner binds a bar to a configuration variable: every move rewrites the
// variable, with a value inside its range that the value label beside the
// bar shows as it is used, and selecting it shows its description in a
// shared element. ZMenu::AddSpinner builds the usual row
// of label, bar and value label.
//
// Positions are canvas units. W is the bar's width, kw the knob's; the
// knob's centre travels from kw / 2 to W - kw / 2, and values map over that
// travel. A bar needs its font before it is set or moved.
#pragma once

#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZString.h"
#include "ui/ZMenuElement.h"

class ZMenuLabel;

class ZMenuSliderBar : public ZMenuElement
{
public:
    // Snap modes: free, a step to the left, a step to the right.
    enum SnapMode : i32
    {
        kSnapFree = 0,
        kSnapStepLeft = 1,
        kSnapStepRight = 2,
    };
    // A snap point catches positions closer than this fraction of the
    // travel. Positions come out of single-precision arithmetic a few
    // millionths off, so a distance counts as below the radius only when
    // it is below by more than kSnapSlack: a knob at 0.52 stays clear of a
    // snap point at 0.5.
    static constexpr f32 kSnapRadius = 0.02f;
    static constexpr f32 kSnapSlack = 0.000001f;

    ZMenuSliderBar();

    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override {}
    void SetText(const ZString& value) override {}
    bool TakesHorizontalInput() override { return true; }
    // A key step moves the knob by step x W.
    void Step(i32 direction) override;
    void AdjustBy(f32 delta) override;
    void SetFromPointer(f32 pointerX) override;
    void EndAdjust() override;
    // The bar, then the knob at the snapped position; nothing without a
    // font.
    void Update(ZColor32 colour, ZColor32 secondColour, bool flag) override;
    // The bar text's size at the scale.
    void MeasureText(f32* width, f32* height, f32 scale) override;
    // Clamps the knob into the travel, snaps, and stores the snapped
    // position.
    virtual void Snap(i32 mode);

    // The value at the snapped position; the minimum when the bar has no
    // travel (no wider than its knob) or its range is empty.
    f32 GetValue();
    void SetValue(f32 value);
    // The knob's width at the text scale (0 without a font).
    f32 MeasureKnob();
    // W - kw.
    f32 GetTravel();

    f32 minimum = 0.0f;
    f32 maximum = 1.0f;
    f32 step = 0.05f;
    ZArray<f32> snapPoints;
    ZString barText;
    ZString knobText;
    f32 knobPosition = 0.0f;
    f32 snappedPosition = 0.0f;
};

class ZMenuSpinner : public ZMenuSliderBar
{
public:
    // The longest value text shown, in bytes.
    static constexpr u32 kValueTextBytes = 15;

    // Shows the description in the description element.
    void OnSelected() override;
    // The bar's snap, then the variable and the value label: the variable
    // gets ValueToUse of the knob's value, and the label shows what the
    // variable then holds.
    void Snap(i32 mode) override;
    // The value the variable gets for the knob's value: the number its text
    // shows, so that the label shows what is used; when the text's rounding
    // puts it beyond an end of the range, the next number the text can show
    // inside. A whole number when whole is set. Always inside the range.
    f32 ValueToUse(f32 value, bool whole) const;
    // The value to six significant digits ("%g"): how the label shows a
    // value its format cannot show.
    static ZString ExactText(f32 value);

    void SetLabelText(const ZString& value);
    // Each backslash-n of the text becomes a line break.
    void SetDescription(const ZString& value);
    // The value as the value label shows it: the format applied to the
    // value, cut to kValueTextBytes; full receives it uncut.
    ZString FormatValue(f32 value, ZString* full = nullptr) const;

    // Elements of the same menu (which owns them); not owned here.
    ZMenuLabel* label = nullptr;
    ZMenuLabel* valueLabel = nullptr;
    ZMenuElement* descriptionElement = nullptr;
    ZString labelText;
    ZString descriptionText;
    // A printf format of one double, such as "%.0f".
    ZString valueFormat;
    // The bound variable; with the null name nothing is written.
    ZHashedString section;
    ZHashedString name;
};
