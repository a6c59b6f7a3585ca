#include "ui/ZMenuSlider.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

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

// The number a value text shows ("+0.25", "75", "-2.500 units") and how
// many digits follow its point; false when the text holds no number or
// shows it with an exponent.
bool ShownNumber(const char* text, f64& value, i32& decimals)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (const char* p = text; *p; ++p)
    {
        const char* q = p;
        if (*q == '+' || *q == '-')
            ++q;
        if (!digit(*q) && !(*q == '.' && digit(q[1])))
            continue;
        char* end = nullptr;
        value = std::strtod(p, &end);
        decimals = 0;
        for (const char* c = p; c < end; ++c)
        {
            if (*c == 'e' || *c == 'E' || *c == 'x' || *c == 'X')
                return false;
            if (*c == '.')
                decimals = static_cast<i32>(end - c - 1);
        }
        return end != p;
    }
    return false;
}

// Whether the value lies in [minimum, maximum] as the variable compares it.
bool InRange(f32 value, f32 minimum, f32 maximum)
{
    return value >= minimum && value <= maximum;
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
    // The shown text is cut to the label's buffer; full receives the whole
    // text.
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

f32 ZMenuSpinner::ValueToUse(f32 value, bool whole) const
{
    const f64 lo = static_cast<f64>(minimum);
    const f64 hi = static_cast<f64>(maximum);
    ZString full;
    FormatValue(value, &full);
    f64 shown = 0.0;
    i32 decimals = 0;
    if (ShownNumber(full.GetText(), shown, decimals))
    {
        // The number the text shows, or, when rounding for the text put it
        // beyond an end, the next one it can show inside.
        const f64 unit = whole ? 1.0 : std::pow(10.0, -static_cast<f64>(decimals < 9 ? decimals : 9));
        f64 candidate = whole ? std::round(shown) : shown;
        // Compared as the setting holds it (a float).
        if (static_cast<f32>(candidate) < minimum)
            candidate = std::ceil(lo / unit) * unit;
        else if (static_cast<f32>(candidate) > maximum)
            candidate = std::floor(hi / unit) * unit;
        if (!whole)
        {
            FormatValue(static_cast<f32>(candidate), &full);
            if (!ShownNumber(full.GetText(), candidate, decimals))
                candidate = -HUGE_VAL;
        }
        if (InRange(static_cast<f32>(candidate), minimum, maximum))
            return static_cast<f32>(candidate);
    }
    // The text cannot show a value of the range: the value as the label
    // then shows it (ExactText), when that lies inside.
    const f32 used = value < minimum ? minimum : (value > maximum ? maximum : value);
    const f32 rounded = whole ? std::round(used) : static_cast<f32>(std::strtod(ExactText(used).GetText(), nullptr));
    return InRange(rounded, minimum, maximum) ? rounded : used;
}

ZString ZMenuSpinner::ExactText(f32 value)
{
    char text[kValueTextBytes + 1];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return ZString(text);
}

void ZMenuSpinner::Snap(i32 mode)
{
    ZMenuSliderBar::Snap(mode);
    f32 value = GetValue();
    // An empty range stands for no value of the variable: it is left alone.
    const bool writes = !name.IsNull() && Spans(maximum - minimum);
    if (writes)
    {
        // The variable gets the value the text shows, always inside the
        // range (so it is never moved, and nothing is logged), and the text
        // shows what the variable then holds.
        const i32 type = ZConfigVars::FindOrAddVar(section, name)->type;
        const f32 used = ValueToUse(value, type == kConfigVarInt);
        ZConfigVars::SetFromNumber(used, section, name);
        value = AsFloat(ZConfigVars::FindOrAddVar(section, name)->GetCurrent(), type);
    }
    if (!valueLabel)
        return;
    ZString full;
    ZString text = FormatValue(value, &full);
    f64 shown = 0.0;
    i32 decimals = 0;
    // A value the format cannot show (a range narrower than its last digit)
    // is shown as it is.
    if (writes && (!ShownNumber(full.GetText(), shown, decimals) || static_cast<f32>(shown) != value))
        text = ExactText(value);
    valueLabel->SetText(text);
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
