// The slider bar and the spinner in the menu font: values over the travel,
// the clamp at both ends, snapping around a snap point for drags and for
// steps in both directions, step sizes, the spinner's value texts and the
// setting it writes, the row AddSpinner lays out, and what an empty range
// or a bar without travel does.
#include <cmath>
#include <string>

#include "UITestUtil.h"
#include "game/ZConfigVars.h"
#include "ui/ZMenuSlider.h"

using ui_test::MenuFontTest;

namespace
{
class SliderTest : public MenuFontTest
{
protected:
    // A bar at full menu scale: 448 units long, a 28-unit knob, a travel
    // of 420 from 14 to 434, its left edge at x = 100.
    void Build(ZMenuSliderBar& bar)
    {
        bar.font = font.get();
        bar.textScale = scale;
        bar.anchor = ZVector2(100.0f, 300.0f);
        bar.alignment = kMenuAlignMiddleLeft;
        bar.RefreshLayout();
        ASSERT_FLOAT_EQ(bar.size.x, 448.0f);
        ASSERT_FLOAT_EQ(bar.MeasureKnob(), 28.0f);
    }
    // The pointer x at which the knob's centre sits at fraction t.
    static f32 PointerAt(f32 t) { return 100.0f + 14.0f + t * 420.0f; }

    // A float setting with a range, as the engine registers its own.
    ZConfigVar* Register(const char* name, f32* member, f32 value, f32 defaultValue, f32 step, f32 minimum,
                         f32 maximum)
    {
        ZConfigVars::RegisterFloat(ZHashedString("Test"), ZHashedString(name), member, defaultValue);
        *member = value;
        ZConfigVar* var = ZConfigVars::FindOrAddVar(ZHashedString("Test"), ZHashedString(name));
        var->step = ZConfigValue::FromFloat(step);
        var->minimum = ZConfigValue::FromFloat(minimum);
        var->maximum = ZConfigValue::FromFloat(maximum);
        return var;
    }
};
}  // namespace

TEST_F(SliderTest, PointerPositionsGiveValuesClampedToTheEnds)
{
    ZMenuSliderBar bar;
    Build(bar);
    bar.SetValue(0.5f);
    EXPECT_FLOAT_EQ(bar.snappedPosition, 224.0f);
    EXPECT_FLOAT_EQ(bar.GetValue(), 0.5f);

    const struct
    {
        f32 pointer;
        f32 value;
    } cases[] = {
        {PointerAt(0.25f), 0.25f}, {PointerAt(0.0f), 0.0f}, {PointerAt(1.0f), 1.0f},
        {0.0f, 0.0f},      // left of the bar
        {900.0f, 1.0f},    // right of it
    };
    for (const auto& c : cases)
    {
        bar.SetFromPointer(c.pointer);
        EXPECT_NEAR(bar.GetValue(), c.value, 1e-5f) << c.pointer;
        // The knob itself may lie outside until the drag ends.
        EXPECT_FLOAT_EQ(bar.knobPosition, c.pointer - 100.0f);
    }
    bar.EndAdjust();
    EXPECT_FLOAT_EQ(bar.knobPosition, bar.snappedPosition);

    // A range of -5 to 5 maps the same positions.
    bar.minimum = -5.0f;
    bar.maximum = 5.0f;
    bar.SetValue(1.25f);
    EXPECT_NEAR(bar.GetValue(), 1.25f, 1e-5f);
}

TEST_F(SliderTest, DragsSnapWithinTheRadiusOfASnapPoint)
{
    ZMenuSliderBar bar;
    Build(bar);
    bar.snapPoints.Add(0.5f);
    // A distance of 0.02 is not below the radius, from either side, though
    // single precision puts 0.52 a hair inside it.
    const struct
    {
        f32 at;
        f32 value;
    } cases[] = {{0.49f, 0.5f},   {0.51f, 0.5f},   {0.481f, 0.5f},   {0.5199f, 0.5f},   {0.4801f, 0.5f},
                 {0.52f, 0.52f},  {0.48f, 0.48f},  {0.5201f, 0.5201f}, {0.47f, 0.47f}};
    for (const auto& c : cases)
    {
        bar.SetFromPointer(PointerAt(c.at));
        EXPECT_NEAR(bar.GetValue(), c.value, 1e-4f) << c.at;
    }
}

TEST_F(SliderTest, StepsStopOnASnapPointAheadAndNeverSnapBack)
{
    // A step is 0.05 of the bar: 22.4 units, 0.05333 of the travel.
    const f32 step = 22.4f / 420.0f;
    const struct
    {
        f32 start;
        i32 direction;
        f32 after;
    } cases[] = {
        {0.43f, 1, 0.5f},                 // lands 0.0167 before it: stops on it
        {0.5f, 1, 0.5f + step},           // leaves it again
        {0.45f, 1, 0.45f + step},         // lands just past it: no snap back
        {0.57f, -1, 0.5f},                // the same from the right
        {0.5f, -1, 0.5f - step},
        {0.54f, -1, 0.54f - step},
        {0.0f, -1, 0.0f},                 // the ends hold
        {1.0f, 1, 1.0f},
    };
    for (const auto& c : cases)
    {
        ZMenuSliderBar bar;
        Build(bar);
        bar.snapPoints.Add(0.5f);
        bar.SetValue(c.start);
        bar.Step(c.direction);
        EXPECT_NEAR(bar.GetValue(), c.after, 1e-4f) << c.start << " " << c.direction;
        EXPECT_FLOAT_EQ(bar.knobPosition, bar.snappedPosition);
    }
}

TEST_F(SliderTest, TheSpinnerRowIsLaidOutAroundTheBarAndSnapsToTheDefault)
{
    f32 value = 0.0f;
    Register("Speed", &value, 20.0f, 50.0f, 5.0f, 0.0f, 100.0f);
    ZMenu menu;
    ZMenuLabel description;
    ZMenuSpinner* spinner = ZMenu::AddSpinner(&menu, 332.8f, 320.0f, 0.5f, 0.8f, ZHashedString("Test"),
                                              ZHashedString("Speed"), ZString("Speed"), ZString("Fast\\nor slow"),
                                              &description, "%.0f");
    ASSERT_EQ(menu.elements.Count(), 3u);
    EXPECT_EQ(menu.elements[2], spinner);
    EXPECT_EQ(menu.elements[0], spinner->label);
    EXPECT_EQ(menu.elements[1], spinner->valueLabel);
    EXPECT_TRUE(ZConfigVars::FindOrAddVar(ZHashedString("Test"), ZHashedString("Speed"))->hasRange);

    // Label right edge 16 before the bar, value text 16 after its nominal
    // length of 0.8 x 448.
    EXPECT_FLOAT_EQ(spinner->label->anchor.x, 316.8f);
    EXPECT_EQ(spinner->label->alignment, kMenuAlignMiddleRight);
    EXPECT_FLOAT_EQ(spinner->valueLabel->anchor.x, 332.8f + 358.4f + 16.0f);
    EXPECT_EQ(spinner->valueLabel->alignment, kMenuAlignMiddleLeft);
    EXPECT_FLOAT_EQ(spinner->label->textScale, 0.5f * scale);
    EXPECT_FLOAT_EQ(spinner->textScale, 0.8f * scale);
    EXPECT_FLOAT_EQ(spinner->size.x, 358.4f);
    EXPECT_STREQ(spinner->label->text.GetText(), "Speed");
    EXPECT_STREQ(spinner->valueLabel->text.GetText(), "20");
    EXPECT_STREQ(spinner->descriptionText.GetText(), "Fast\nor slow");
    EXPECT_FLOAT_EQ(spinner->step, 0.05f);
    ASSERT_EQ(spinner->snapPoints.Count(), 1u);
    EXPECT_FLOAT_EQ(spinner->snapPoints[0], 0.5f);
    EXPECT_EQ(value, 20.0f);  // showing the value writes nothing

    // Selecting it shows the description; a key step moves 0.05 of the bar
    // and writes the setting.
    spinner->OnSelected();
    EXPECT_STREQ(description.text.GetText(), "Fast\nor slow");
    const f32 before = spinner->snappedPosition;
    spinner->Step(1);
    EXPECT_NEAR(spinner->snappedPosition - before, 0.05f * 358.4f, 1e-3f);
    EXPECT_NEAR(value, 25.0f, 1e-3f);
    EXPECT_STREQ(spinner->valueLabel->text.GetText(), "25");

    // Without a description element, selecting changes nothing else.
    spinner->descriptionElement = nullptr;
    spinner->OnSelected();
}

TEST_F(SliderTest, ValueTextsFollowTheFormatAndLongOnesAreCut)
{
    f32 value = 0.0f;
    Register("Scalar", &value, 0.0f, 0.0f, 0.25f, -5.0f, 5.0f);
    ZMenu menu;
    ZMenuSpinner* spinner = ZMenu::AddSpinner(&menu, 332.8f, 320.0f, 0.5f, 0.8f, ZHashedString("Test"),
                                              ZHashedString("Scalar"), ZString(), ZString(), nullptr, "%+.2f");
    const struct
    {
        const char* format;
        f32 value;
        const char* shown;
    } cases[] = {
        {"%+.2f", 1.25f, "+1.25"},
        {"%+.2f", -0.5f, "-0.50"},
        {"%+.2f", 0.0f, "+0.00"},
        {"%+.2f", -1.0f, "-1.00"},
        {"%.0f", 75.0f, "75"},
        {"%.14f", 1.5f, "1.5000000000000"},  // 15 of 16 bytes
    };
    for (const auto& c : cases)
    {
        spinner->valueFormat = ZString(c.format);
        ZString full;
        EXPECT_STREQ(spinner->FormatValue(c.value, &full).GetText(), c.shown) << c.format;
        EXPECT_EQ(std::string(full.GetText()).rfind(c.shown, 0), 0u) << c.format;
    }

    // A long text is cut on the label, and the setting gets the whole value.
    spinner->valueFormat = ZString("%.14f");
    spinner->SetValue(1.5f);
    EXPECT_EQ(spinner->valueLabel->text.Length(), 15);
    EXPECT_FLOAT_EQ(value, 1.5f);
    spinner->valueFormat = ZString("%.3f units of speed");
    spinner->SetValue(-2.5f);
    EXPECT_STREQ(spinner->valueLabel->text.GetText(), "-2.500 units of");
    EXPECT_FLOAT_EQ(value, -2.5f);
}

// Every press writes a value inside the setting's range, and the value
// text shows what the setting then holds: at an end the text would round
// beyond, the setting gets the next value the text shows inside; in a
// range narrower than the text's last digit, the value is shown as it is.
TEST_F(SliderTest, PressesWriteValuesInsideTheRangeThatTheTextShows)
{
    struct Case
    {
        const char* format;
        f32 minimum, maximum, defaultValue;
        const char* leftShown;
        f32 leftUsed;
        const char* rightShown;
        f32 rightUsed;
    };
    const Case cases[] = {
        {"%.2f", 4.6831856f, 5.6831856f, 5.1831856f, "4.69", 4.69f, "5.68", 5.68f},
        {"%.0f", 0.05f, 60.0f, 15.0f, "1", 1.0f, "60", 60.0f},
        {"%+.2f", -1.0f, 1.0f, 0.0f, "-1.00", -1.0f, "+1.00", 1.0f},
        {"%.3f", 0.8f, 2.0f, 0.98f, "0.800", 0.8f, "2.000", 2.0f},
        {"%.0f", 0.05f, 0.06f, 0.055f, "0.05", 0.05f, "0.06", 0.06f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.minimum));
        ZConfigVars::Clear();
        f32 value = 0.0f;
        Register("Ends", &value, c.defaultValue, c.defaultValue, (c.maximum - c.minimum) / 20.0f, c.minimum,
                 c.maximum);
        ZMenu menu;
        ZMenuSpinner* spinner = ZMenu::AddSpinner(&menu, 332.8f, 320.0f, 0.5f, 0.8f, ZHashedString("Test"),
                                                  ZHashedString("Ends"), ZString(), ZString(), nullptr, c.format);
        for (int direction : {-1, +1})
            for (int press = 0; press < 30; ++press)
            {
                spinner->Step(direction);
                ASSERT_GE(value, c.minimum) << press;
                ASSERT_LE(value, c.maximum) << press;
                ASSERT_EQ(std::stof(spinner->valueLabel->text.GetText()), value)
                    << press << ": shows " << spinner->valueLabel->text.GetText();
                if (press == 29)
                {
                    EXPECT_STREQ(spinner->valueLabel->text.GetText(), direction < 0 ? c.leftShown : c.rightShown);
                    EXPECT_EQ(value, direction < 0 ? c.leftUsed : c.rightUsed);
                }
            }
    }

    // A whole-number setting gets whole numbers.
    ZConfigVars::Clear();
    i32 count = 5;
    ZConfigVars::RegisterInt(ZHashedString("Test"), ZHashedString("Count"), &count, 5);
    ZConfigVar* var = ZConfigVars::FindOrAddVar(ZHashedString("Test"), ZHashedString("Count"));
    var->step = ZConfigValue::FromInt(1);
    var->minimum = ZConfigValue::FromInt(1);
    var->maximum = ZConfigValue::FromInt(9);
    ZMenu menu;
    ZMenuSpinner* spinner = ZMenu::AddSpinner(&menu, 332.8f, 320.0f, 0.5f, 0.8f, ZHashedString("Test"),
                                              ZHashedString("Count"), ZString(), ZString(), nullptr, "%.1f");
    for (int direction : {-1, +1})
        for (int press = 0; press < 12; ++press)
        {
            spinner->Step(direction);
            ASSERT_GE(count, 1);
            ASSERT_LE(count, 9);
            ASSERT_EQ(std::stof(spinner->valueLabel->text.GetText()), static_cast<f32>(count)) << press;
        }
    EXPECT_EQ(count, 9);
    EXPECT_STREQ(spinner->valueLabel->text.GetText(), "9.0");
}

TEST_F(SliderTest, AnEmptyRangeOrNoTravelKeepsTheMinimum)
{
    // A setting that nobody registered: AddSpinner makes an empty record.
    ZMenu menu;
    ZMenuSpinner* spinner = ZMenu::AddSpinner(&menu, 256.0f, 384.0f, 1.0f, 1.0f, ZHashedString("Test"),
                                              ZHashedString("Missing"), ZString(), ZString(), nullptr, "%.0f");
    EXPECT_EQ(spinner->minimum, 0.0f);
    EXPECT_EQ(spinner->maximum, 0.0f);
    EXPECT_EQ(spinner->step, 0.0f);
    EXPECT_EQ(spinner->snapPoints.Count(), 0u);

    // A registered setting without a range is shown at the minimum and
    // left alone however the knob moves.
    f32 fov = 75.0f;
    ZConfigVars::RegisterFloat(ZHashedString("Test"), ZHashedString("Fov"), &fov, 75.0f);
    ZMenuSpinner* unranged = ZMenu::AddSpinner(&menu, 256.0f, 384.0f, 1.0f, 1.0f, ZHashedString("Test"),
                                               ZHashedString("Fov"), ZString(), ZString(), nullptr, "%.0f");
    for (ZMenuSpinner* s : {spinner, unranged})
    {
        s->Step(1);
        s->SetFromPointer(600.0f);
        s->Step(-1);
        EXPECT_EQ(s->GetValue(), 0.0f);
        EXPECT_FALSE(std::isnan(s->snappedPosition));
        EXPECT_STREQ(s->valueLabel->text.GetText(), "0");
    }
    EXPECT_EQ(fov, 75.0f);

    // A bar no wider than its knob.
    ZMenuSliderBar bar;
    Build(bar);
    bar.size.x = 20.0f;
    bar.SetValue(0.7f);
    bar.SetFromPointer(150.0f);
    EXPECT_EQ(bar.GetValue(), 0.0f);
    EXPECT_FALSE(std::isnan(bar.snappedPosition));
}

TEST_F(SliderTest, TheBarAndKnobAreQueuedAtTheSnappedPosition)
{
    ZMenuSliderBar bar;
    Build(bar);
    bar.SetValue(0.25f);
    bar.Update(ZColor32(255, 255, 255, 255), ZColor32(255, 255, 255, 255), false);
    const ZArray<ZTextRecord>& queue = font->GetQueue();
    ASSERT_EQ(queue.Count(), 2u);
    EXPECT_EQ(queue[0].x, bar.topLeft.x);
    EXPECT_FLOAT_EQ(queue[1].x, bar.topLeft.x + 14.0f + 0.25f * 420.0f - 14.0f);
    EXPECT_EQ(queue[1].y, bar.topLeft.y);
    font->PostTick();
    // Its text is its glyphs: a text set on it is ignored.
    bar.SetText(ZString("ignored"));
    EXPECT_TRUE(bar.text.IsEmpty());
}
