#include "ui/ZMenuSlider.h"

#include <cmath>
#include <cstdio>

#include "game/ZBaseGame.h"
#include "game/ZConfigVars.h"
#include "render/ZFont.h"
#include "ui/ZEngineMenus.h"
#include "ui/ZMenu.h"

namespace
{
// One literal of eight tags: the left end, six middle pieces, the right end.
const char* const kBarMarkup =
    "<img>ui:s_l:no<img><img>ui:s_m:no<img><img>ui:s_m:no<img><img>ui:s_m:no<img>"
    "<img>ui:s_m:no<img><img>ui:s_m:no<img><img>ui:s_m:no<img><img>ui:s_r:no<img>";
const char* const kKnobMarkup = "<img>ui:s_b:no<img>";

// A variable's value as a float whatever its numeric type.
f32 AsFloat(const ZConfigValue& value, i32 type)
{
    switch (type)
    {
    case kConfigVarFloat: return value.GetFloat();
    case kConfigVarInt: return static_cast<f32>(value.GetInt());
    case kConfigVarBool: return value.GetBool() ? 1.0f : 0.0f;
    default: return 0.0f;
    }
}

// Finite and non-zero: a range or travel that positions can be divided by.
bool Spans(f32 length)
{
    return length > 0.0f && std::isfinite(length);
}
}  // namespace

// --- ZMenuSliderBar -----------------------------------------------------------------

ZMenuSliderBar::ZMenuSliderBar()
{
    kind = kSlider;
    barText = ZString::ParseMarkup(ZString(kBarMarkup));
    knobText = ZString::ParseMarkup(ZString(kKnobMarkup));
}

f32 ZMenuSliderBar::MeasureKnob()
{
    if (!font)
        return 0.0f;
    f32 width = 0.0f, height = 0.0f;
    font->MeasureText(knobText.GetText(), 0x7FFFFFFF, &width, &height, textScale, textScale, 0.0f, 0.0f, false);
    return width;
}

f32 ZMenuSliderBar::GetTravel()
{
    return size.x - MeasureKnob();
}

void ZMenuSliderBar::Step(i32 direction)
{
    knobPosition += step * size.x * static_cast<f32>(direction);
    Snap(direction >= 0 ? kSnapStepRight : kSnapStepLeft);
    EndAdjust();
}

void ZMenuSliderBar::AdjustBy(f32 delta)
{
    knobPosition += delta;
    Snap(kSnapFree);
}

void ZMenuSliderBar::SetFromPointer(f32 pointerX)
{
    knobPosition = pointerX - topLeft.x;
    Snap(kSnapFree);
}

void ZMenuSliderBar::EndAdjust()
{
    knobPosition = snappedPosition;
}

void ZMenuSliderBar::Snap(i32 mode)
{
    const f32 kw = MeasureKnob();
    const f32 half = kw * 0.5f;
    const f32 travel = size.x - kw;
    // A bar no wider than its knob has no positions: it stays at its start.
    if (!Spans(travel))
    {
        snappedPosition = half;
        return;
    }
    f32 c = knobPosition;
    if (!(c >= half))  // also a position that is not a number
        c = half;
    if (c > size.x - half)
        c = size.x - half;
    f32 t = (c - half) / travel;

    if (snapPoints.Count() > 0)
    {
        f32 nearest = snapPoints[0];
        for (u32 i = 1; i < snapPoints.Count(); ++i)
            if (std::fabs(t - snapPoints[i]) < std::fabs(t - nearest))
                nearest = snapPoints[i];
        if (std::fabs(t - nearest) < kSnapRadius - kSnapSlack)
        {
            if (mode == kSnapFree || (mode == kSnapStepLeft && nearest < t - 0.0001f) ||
                (mode == kSnapStepRight && nearest > t + 0.0001f))
                t = nearest;
        }
    }
    snappedPosition = half + t * travel;
}

f32 ZMenuSliderBar::GetValue()
{
    const f32 kw = MeasureKnob();
    const f32 travel = size.x - kw;
    const f32 range = maximum - minimum;
    if (!Spans(travel) || !Spans(range))
        return minimum;
    return (snappedPosition - kw * 0.5f) / travel * range + minimum;
}

void ZMenuSliderBar::SetValue(f32 value)
{
    const f32 range = maximum - minimum;
    const f32 t = Spans(range) ? (value - minimum) / range : 0.0f;
    knobPosition = GetTravel() * t + MeasureKnob() * 0.5f;
    Snap(kSnapFree);
    EndAdjust();
}

void ZMenuSliderBar::Update(ZColor32 colour, ZColor32 secondColour, bool flag)
{
    if (!font)
        return;
    const f32 half = MeasureKnob() * 0.5f;
    font->QueueText(barText.GetText(), barText.Length(), topLeft.x, topLeft.y, textScale, textScale,
                    colour.ToArgb(), secondColour.ToArgb(), flag, 0.0f, 0.0f, false);
    font->QueueText(knobText.GetText(), knobText.Length(), topLeft.x + snappedPosition - half, topLeft.y, textScale,
                    textScale, colour.ToArgb(), secondColour.ToArgb(), flag, 0.0f, 0.0f, false);
}

void ZMenuSliderBar::MeasureText(f32* width, f32* height, f32 scale)
{
    if (!font)
        return;
    font->MeasureText(barText.GetText(), 0x7FFFFFFF, width, height, scale, scale, 0.0f, 0.0f, false);
}

// --- ZMenuSpinner ----------------------------------------------------------------------

void ZMenuSpinner::OnSelected()
{
    if (descriptionElement)
        descriptionElement->SetText(descriptionText);
}

ZString ZMenuSpinner::FormatValue(f32 value, ZString* full) const
{
    const char* format = valueFormat.GetText();
    // The shown text is cut to the label's buffer; the whole text is kept
    // for the variable.
    char shown[kValueTextBytes + 1];
    const int needed = std::snprintf(shown, sizeof(shown), format, static_cast<double>(value));
    if (needed < 0)
        shown[0] = 0;
    if (full)
    {
        if (needed >= 0 && static_cast<u32>(needed) > kValueTextBytes)
        {
            ZArray<char> whole;
            whole.Resize(static_cast<u32>(needed) + 1);
            std::snprintf(whole.Data(), whole.Count(), format, static_cast<double>(value));
            *full = ZString(whole.Data());
        }
        else
            *full = ZString(shown);
    }
    return ZString(shown);
}

void ZMenuSpinner::Snap(i32 mode)
{
    ZMenuSliderBar::Snap(mode);
    ZString full;
    const ZString text = FormatValue(GetValue(), &full);
    if (valueLabel)
        valueLabel->SetText(text);
    // An empty range stands for no value of the variable: it is left alone.
    if (!name.IsNull() && Spans(maximum - minimum))
        ZConfigVars::SetFromText(full.GetText(), section, name);
}

void ZMenuSpinner::SetLabelText(const ZString& value)
{
    labelText = value;
    if (label)
        label->SetText(labelText);
}

void ZMenuSpinner::SetDescription(const ZString& value)
{
    descriptionText = ZString::UnescapeNewlines(value);
}

// --- ZMenu::AddSpinner ----------------------------------------------------------------

ZMenuSpinner* ZMenu::AddSpinner(ZMenu* menu, f32 x, f32 y, f32 textScale, f32 barScale, ZHashedString section,
                                ZHashedString name, const ZString& labelText, const ZString& descriptionText,
                                ZMenuElement* descriptionElement, const char* valueFormat)
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    ZFont* font = game ? game->GetMenuFont() : nullptr;
    const i32 lineHeight = font ? font->GetLineHeight() : 0;
    const f32 f = lineHeight > 0 ? 56.0f / static_cast<f32>(lineHeight) : 1.0f;

    ZMenuLabel* label = new ZMenuLabel();
    label->anchor = ZVector2(x - 16.0f, y);
    label->alignment = kMenuAlignMiddleRight;
    label->font = font;
    label->textScale = textScale * f;
    label->RefreshLayout();
    menu->AddElement(label);

    ZMenuLabel* valueLabel = new ZMenuLabel();
    valueLabel->anchor = ZVector2(x + barScale * 56.0f * 8.0f + 16.0f, y);
    valueLabel->alignment = kMenuAlignMiddleLeft;
    valueLabel->font = font;
    valueLabel->textScale = textScale * f;
    valueLabel->RefreshLayout();
    menu->AddElement(valueLabel);

    ZConfigVar* var = ZConfigVars::FindOrAddVar(section, name);
    var->hasRange = true;
    const i32 type = var->type;
    const f32 current = AsFloat(var->GetCurrent(), type);
    const f32 defaultValue = AsFloat(var->defaultValue, type);
    const f32 varStep = AsFloat(var->step, type);
    const f32 varMinimum = AsFloat(var->minimum, type);
    const f32 varMaximum = AsFloat(var->maximum, type);

    ZMenuSpinner* spinner = new ZMenuSpinner();
    spinner->anchor = ZVector2(x, y);
    spinner->alignment = kMenuAlignMiddleLeft;
    spinner->font = font;
    spinner->textScale = barScale * f;
    spinner->RefreshLayout();
    spinner->descriptionElement = descriptionElement;
    spinner->SetDescription(descriptionText);
    spinner->label = label;
    label->SetText(spinner->labelText);
    spinner->SetLabelText(labelText);
    // A label wider than the room between the canvas's left edge and the
    // bar is shrunk to fit it.
    ZFitMenuText(label, textScale, x - 16.0f);
    spinner->valueLabel = valueLabel;
    spinner->valueFormat = ZString(valueFormat ? valueFormat : "");

    const f32 range = varMaximum - varMinimum;
    spinner->minimum = varMinimum;
    spinner->maximum = varMaximum;
    // An empty range (a variable without one) has no steps.
    spinner->step = Spans(range) ? varStep / range : 0.0f;
    spinner->SetValue(current);
    if (Spans(range))
        spinner->snapPoints.Add((defaultValue - varMinimum) / range);

    spinner->section = section;
    spinner->name = name;
    menu->AddElement(spinner);
    return spinner;
}
