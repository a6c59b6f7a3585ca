// The brightness page and its calibration picture, the binding capture
// (Escape, Backspace, a new input, nothing after it is done), and the check
// that keeps a translated "HowTo" text from being used as any format but
// one of one text.
#include <algorithm>
#include <string>

#include "UIPagesTestUtil.h"
#include "input/ZControlMap.h"
#include "input/ZKeyCodes.h"
#include "ui/ZMenuSlider.h"
#include "ui/ZUIShaders.h"

using ui_test::PagesTest;

namespace
{
// Works on the shared input state and control map directly, so one simulated key can be followed
// from the press to the stored binding.
class CaptureTest : public PagesTest
{
protected:
    // A key that goes down this frame.
    static void Press(u8 key)
    {
        ZInputHandler* input = ZInputHandler::GetExisting();
        // The old state is copied first, so a key held since an earlier Press is down in both
        // states and just the new key looks like a fresh press.
        input->previous = input->current;
        input->current.keys[key] = 0x80;
    }
    u32 BindingCount(const char* group, const char* control)
    {
        // A control that does not exist also gives 0, so a zero here does not prove that the
        // control is there but unbound.
        const ZControl* c = ZControlMap::GetInstance()->GetControl(ZHashedString(group), ZHashedString(control));
        return c ? c->bindings.Count() : 0;
    }
};
}  // namespace

TEST_F(CaptureTest, TheCalibrationPictureShowsOnlyWhileTheBrightnessPageIsOnTop)
{
    f32 brightness = 0.0f;
    // The variable is tied to the local float, which lets the test read below what the slider
    // writes.
    ZConfigVars::RegisterFloat(ZHashedString("Video"), ZHashedString("Brightness"), &brightness, 0.0f);
    ZConfigVar* var = ZConfigVars::FindOrAddVar(ZHashedString("Video"), ZHashedString("Brightness"));
    // Step and range are set before the page is built; the -1.00 case below sits exactly on the
    // minimum.
    var->step = ZConfigValue::FromFloat(0.05f);
    var->minimum = ZConfigValue::FromFloat(-1.0f);
    var->maximum = ZConfigValue::FromFloat(1.0f);

    ZBrightnessMenu* page = dynamic_cast<ZBrightnessMenu*>(game->CreateBrightnessMenu());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->elements.Count(), 4u);
    EXPECT_EQ(page->elements[0]->anchor.y, 672.0f);
    ZMenuSpinner* slider = dynamic_cast<ZMenuSpinner*>(page->elements[3]);
    ASSERT_NE(slider, nullptr);
    EXPECT_STREQ(slider->valueLabel->text.GetText(), "+0.00");
    ASSERT_EQ(page->underlays.Count(), 2u);
    const ZCalibrationShader* shader = static_cast<ZCalibrationShader*>(page->calibration->shader);
    const f32 aspect = const_cast<ZCalibrationShader*>(shader)->GetAspectRatio();
    // The dark panel's centre line is 384 - 115.2 = 268.8, above the middle of the 768 high
    // canvas.
    EXPECT_FLOAT_EQ(page->underlays[1]->anchor.y, 384.0f - 384.0f * 0.3f);
    // The picture is 768 * 0.45 = 345.6 high and as wide as the shader's aspect ratio makes it;
    // the panel adds 160 to the width and 128 to the height, so it is 473.6 high.
    EXPECT_FLOAT_EQ(page->underlays[1]->size.x, 768.0f * 0.45f * aspect + 160.0f);
    EXPECT_FLOAT_EQ(page->underlays[1]->size.y, 768.0f * 0.45f + 128.0f);
    EXPECT_FALSE(page->calibration->enabled);

    Open(page);
    EXPECT_TRUE(page->calibration->enabled);
    // The brightness page stays open underneath, so the picture must follow which page is on top
    // and not merely which pages are open.
    Open(new ZMenu());
    EXPECT_FALSE(page->calibration->enabled);
    menus->CloseMenu();
    Run();
    EXPECT_TRUE(page->calibration->enabled);

    // A set value has to reach both the label, with its sign and two decimals, and the registered
    // variable.
    for (const auto& c : {std::make_pair(0.25f, "+0.25"), std::make_pair(-1.0f, "-1.00")})
    {
        slider->SetValue(c.first);
        EXPECT_STREQ(slider->valueLabel->text.GetText(), c.second);
        EXPECT_FLOAT_EQ(brightness, c.first);
    }
    // Accept on the first element closes the page, and as it was the last one the stack is empty
    // afterwards.
    page->selected = 0;
    Send(kMenuEventAccept);
    EXPECT_EQ(Top(), nullptr);
}

TEST_F(CaptureTest, TheCaptureStoresTheFirstNewInputOrLeavesOrClears)
{
    game->CreateControls();
    ZControlMap* controls = ZControlMap::GetInstance();
    const ZInputBinding key = ZInputBinding::Button(ZInputBinding::kDeviceKey, 0x39);  // space
    const struct
    {
        u8 press;
        u32 bindingsAfter;
    } cases[] = {
        {ZKeyCodes::kEscape, 1},     // leaves the binding
        {ZKeyCodes::kBackspace, 0},  // clears it
        {0x24, 2},                   // J joins it
    };
    for (const auto& c : cases)
    {
        // Each case starts again from the single space binding, whatever the case before left.
        // Escape therefore ends with 1 binding, Backspace with 0, and J with space and J together.
        controls->ClearBindings(ZHashedString("General"), ZHashedString("Pause"));
        controls->SetBinding(ZHashedString("General"), ZHashedString("Pause"), key);
        ZBindingsMenu* page =
            dynamic_cast<ZBindingsMenu*>(game->CreateBindingsMenu(ZHashedString("General"), ZHashedString("Pause")));
        ASSERT_NE(page, nullptr);
        // The flag is already up once the page is created, before it is opened, and has to be down
        // again after the page has gone.
        EXPECT_TRUE(game->BindingCaptureActive);
        EXPECT_TRUE(page->handlesBack);
        // Whole, its long line broken to fit the panel: every word there,
        // the lines given, and no wider than a line of menu text.
        std::string prompt = Text(page->elements[0]);
        // Searching backwards from position 0 can match at the very start alone, so this is a
        // prefix test. It stops before the place where wrapping may add a line break.
        EXPECT_EQ(prompt.rfind("Press the input for Pause.\nEscape keeps the binding,", 0), 0u) << prompt;
        // With line breaks turned into spaces the whole wording can be compared wherever the wrap
        // fell.
        std::replace(prompt.begin(), prompt.end(), '\n', ' ');
        EXPECT_EQ(prompt, "Press the input for Pause. Escape keeps the binding, Backspace clears it.");
        EXPECT_LE(page->elements[0]->size.x, kMenuTextWidth);
        EXPECT_EQ(page->elements[0]->alignment, kMenuAlignTopCentre);
        Open(page);
        EXPECT_EQ(page->selected, 0);
        Send(kMenuEventBack);
        EXPECT_EQ(Top(), page);  // back does not close it

        // The key state is changed by hand and read by the next Update. The capture is done in
        // that same update, while the page itself is still fading out.
        Press(c.press);
        menus->Update(game->RealTime);
        EXPECT_TRUE(page->done);
        // Another input while it fades out changes nothing.
        Press(0x25);
        menus->Update(game->RealTime);
        Run();
        EXPECT_EQ(Top(), nullptr);
        EXPECT_FALSE(game->BindingCaptureActive);
        const ZControl* control = controls->GetControl(ZHashedString("General"), ZHashedString("Pause"));
        ASSERT_NE(control, nullptr);
        // J is looked up by device and code, which a count would not show. The key 0x25, pressed
        // after the capture was done, must not have become a binding.
        if (c.press == 0x24)
        {
            bool hasJ = false;
            for (const ZInputBinding& b : control->bindings)
                hasJ = hasJ || (b.source == ZInputBinding::kDeviceKey && b.code == 0x24);
            EXPECT_TRUE(hasJ);
            for (const ZInputBinding& b : control->bindings)
                EXPECT_NE(b.code, 0x25u);
        }
        else
            EXPECT_EQ(control->bindings.Count(), c.bindingsAfter) << int(c.press);
    }
}

TEST(HowToFormatTest, OnlyOneTextConversionIsFormatted)
{
    // The name is four letters long, so padding and cutting show in the results: "%-6s" adds two
    // spaces behind it, while "%6.2s" keeps "Ju" and puts four spaces in front.
    const ZString name("Jump");
    const struct
    {
        const char* howTo;
        const char* shown;
    } cases[] = {
        {"Press %s.", "Press Jump."},
        {"%s", "Jump"},
        {"100%% sure: %s", "100% sure: Jump"},
        {"[%-6s]", "[Jump  ]"},
        {"[%6.2s]", "[    Ju]"},
        {"No name at all", "No name at all"},
        {"50%%", "50%"},
        {"Line one\\nline %s", "Line one\nline Jump"},
        // Hostile or broken texts are shown as they are, then the name.
        {"%s and %s", "%s and %s Jump"},
        {"%n%s", "%n%s Jump"},
        {"%d", "%d Jump"},
        {"%p", "%p Jump"},
        {"%ls", "%ls Jump"},
        {"%*s", "%*s Jump"},
        {"%1$s", "%1$s Jump"},
        {"%9999s", "%9999s Jump"},
        {"%.9999s", "%.9999s Jump"},
        {"Trailing %", "Trailing % Jump"},
        {"", ""},
    };
    // A text with no conversion still goes through formatting, as "50%%" becoming "50%" shows, and
    // gets no name added. A backslash followed by n in the text becomes a real line break, and an
    // empty text stays empty.
    for (const auto& c : cases)
        EXPECT_EQ(ZBindingsMenu::BuildPrompt(ZString(c.howTo), name), ZString(c.shown)) << c.howTo;
    // A null text is refused.
    EXPECT_FALSE(ZHowToFormatIsSafe(nullptr));
}
