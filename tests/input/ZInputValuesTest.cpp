// Device values as bindings read them, through SDL's virtual devices.
#include <cmath>

#include "InputTestUtil.h"

namespace
{
// Evaluates against the handler's current snapshot, so a Poll must come first for injected input
// to show. The two flags EvaluateBinding fills are dropped here; the mouse test calls it directly
// because it needs one of them.
f32 Read(const ZInputBinding& b)
{
    bool any = false;
    bool mouse = false;
    return ZInputHandler::GetInstance()->EvaluateBinding(b, ZInputHandler::GetInstance()->current, any, mouse);
}

ZInputBinding Axis(i32 axis, f32 direction)
{
    return ZInputBinding::Axis(axis, direction);
}
}  // namespace

using InputValuesTest = InputTest;

TEST_F(InputValuesTest, PadSticksAndTriggersPassTheirDeadZones)
{
    // The device is created before the handler starts, and the pad is expected to be selected
    // straight away, without a Poll in between.
    VirtualDevice pad(true, 0x045E, 0x028E);
    ZInputHandler* input = StartHandler();
    ASSERT_EQ(input->selectedPad, 0);

    struct Case
    {
        int sdlAxis;
        int value;  // a trigger's byte
        i32 axis;
        f32 direction;
        f32 expected;
    };
    // Stick values are rescaled between the dead zone's edge and a saturation point: 6144 gives 0
    // and 31744 gives 1, so 18944 gives (18944 - 6144) / (31744 - 6144) = 12800 / 25600 = 0.5.
    // Triggers do the same between 64 and 240: (152 - 64) / 176 = 0.5. Values past the upper end
    // stay at 1.
    const Case cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 6144, ZInputBinding::kAxisXboxLSX, 1, 0.0f},
        {SDL_CONTROLLER_AXIS_LEFTX, 18944, ZInputBinding::kAxisXboxLSX, 1, 0.5f},
        {SDL_CONTROLLER_AXIS_LEFTX, 31744, ZInputBinding::kAxisXboxLSX, 1, 1.0f},
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, ZInputBinding::kAxisXboxLSX, 1, 1.0f},
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, ZInputBinding::kAxisXboxLSX, -1, 0.0f},  // pushed right, read left
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, ZInputBinding::kAxisXboxLSX, -1, 1.0f},
        {SDL_CONTROLLER_AXIS_LEFTY, -18944, ZInputBinding::kAxisXboxLSY, 1, 0.5f},  // up is positive
        {SDL_CONTROLLER_AXIS_RIGHTY, 31744, ZInputBinding::kAxisXboxRSY, -1, 1.0f},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 64, ZInputBinding::kAxisXboxLT, 1, 0.0f},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 152, ZInputBinding::kAxisXboxLT, 1, 0.5f},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 240, ZInputBinding::kAxisXboxRT, 1, 1.0f},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 255, ZInputBinding::kAxisXboxRT, 1, 1.0f},
    };
    for (const Case& c : cases)
    {
        // SDL numbers the two trigger axes after the four stick axes, so one comparison tells them
        // apart.
        const bool trigger = c.sdlAxis >= SDL_CONTROLLER_AXIS_TRIGGERLEFT;
        if (trigger)
            pad.Trigger(c.sdlAxis, c.value);
        else
            pad.Axis(c.sdlAxis, static_cast<Sint16>(c.value));
        Poll();
        EXPECT_NEAR(Read(Axis(c.axis, c.direction)), c.expected, 1e-5f) << c.sdlAxis << " " << c.value;
        // Puts the axis back to rest so that it cannot leak into the next case; the next Poll
        // picks up both this and the new value.
        if (trigger)
            pad.Trigger(c.sdlAxis, 0);
        else
            pad.Axis(c.sdlAxis, 0);
    }
}

TEST_F(InputValuesTest, PadButtonsAreXInputMasksAndJoystickInputsReadNothing)
{
    VirtualDevice pad(true, 0x045E, 0x02D1);
    StartHandler();
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    Poll();
    // Compares the whole mask, so a stray bit from any other button would fail too.
    EXPECT_EQ(ZInputHandler::GetInstance()->current.pad.buttons, 0x1000 | 0x0004);
    EXPECT_EQ(Read(ZInputBinding::Button(ZInputBinding::kDeviceXInput, 0x1000)), 1.0f);
    EXPECT_EQ(Read(ZInputBinding::Button(ZInputBinding::kDeviceXInput, 0x2000)), 0.0f);
    EXPECT_EQ(Read(ZInputBinding::Button(ZInputBinding::kDeviceJoystick, 0)), 0.0f);
    // With a pad selected the joystick record reads zeros, hats centred.
    EXPECT_EQ(ZInputHandler::GetInstance()->current.joystick.pov[0], 0xFFFFu);
}

TEST_F(InputValuesTest, JoystickAxesSlidersAndHatDiagonals)
{
    // With false as first argument the device shows up as a plain joystick: HasJoystick is true
    // while no pad is selected.
    VirtualDevice stick(false, 0x1234, 0x5678);
    ZInputHandler* input = StartHandler();
    ASSERT_TRUE(input->HasJoystick());
    ASSERT_EQ(input->selectedPad, -1);

    // The joystick's X axis follows the same dead zone curve as the pad sticks, hence 18944 reads
    // as 0.5 again, and -31744 on Y is already full deflection.
    stick.Axis(0, 18944);   // X
    stick.Axis(1, -31744);  // Y (up)
    stick.Axis(6, 32767);   // first slider: no dead zone
    Poll();
    EXPECT_NEAR(Read(Axis(ZInputBinding::kAxisJoyPosX, 1)), 0.5f, 1e-5f);
    // Y is not flipped here as it is for the pad: pushing up stays negative, so it is read with
    // direction -1.
    EXPECT_NEAR(Read(Axis(ZInputBinding::kAxisJoyPosX + 1, -1)), 1.0f, 1e-5f);
    // The slider is divided by 65536 rather than rescaled, so full deflection reads just under one
    // half.
    EXPECT_NEAR(Read(Axis(ZInputBinding::kAxisJoyPosSlider, 1)), 32767.0f / 65536.0f, 1e-6f);
    EXPECT_EQ(Read(Axis(ZInputBinding::kAxisXboxLSX, 1)), 0.0f);  // no pad selected

    struct HatCase
    {
        Uint8 hat;
        u32 hundredths;
        f32 x;
        f32 y;
    };
    const f32 d = std::sqrt(0.5f);
    // Angles are hundredths of a degree, clockwise from up, so x is the sine and y the cosine:
    // 4500 is 45 degrees and gives about 0.7071 on both axes. A centred hat has no angle and
    // reports 0xFFFFFFFF, where the pad test above expects 0xFFFF in the zeroed record.
    const HatCase hats[] = {
        {SDL_HAT_UP, 0, 0, 1},           {SDL_HAT_RIGHTUP, 4500, d, d},     {SDL_HAT_RIGHT, 9000, 1, 0},
        {SDL_HAT_RIGHTDOWN, 13500, d, -d}, {SDL_HAT_DOWN, 18000, 0, -1},    {SDL_HAT_LEFTDOWN, 22500, -d, -d},
        {SDL_HAT_LEFT, 27000, -1, 0},    {SDL_HAT_LEFTUP, 31500, -d, d},    {SDL_HAT_CENTERED, 0xFFFFFFFFu, 0, 0},
    };
    for (const HatCase& h : hats)
    {
        stick.Hat(h.hat);
        Poll();
        EXPECT_EQ(input->current.joystick.pov[0], h.hundredths);
        // A binding reads one direction of an axis, so the signed position is rebuilt as positive
        // side minus negative side: with the hat left that is 0 - 1 = -1.
        const f32 x = Read(Axis(ZInputBinding::kAxisJoyHatX, 1)) - Read(Axis(ZInputBinding::kAxisJoyHatX, -1));
        const f32 y = Read(Axis(ZInputBinding::kAxisJoyHatY, 1)) - Read(Axis(ZInputBinding::kAxisJoyHatY, -1));
        EXPECT_NEAR(x, h.x, 1e-4f) << h.hundredths;
        EXPECT_NEAR(y, h.y, 1e-4f) << h.hundredths;
    }

    stick.Button(3, true);
    Poll();
    EXPECT_EQ(Read(ZInputBinding::Button(ZInputBinding::kDeviceJoystick, 3)), 1.0f);
}

TEST_F(InputValuesTest, KeysAreDirectInputCodesIncludingExtendedKeys)
{
    // Extended keys carry the 0x80 bit on top of the base code: Return is 0x1C and keypad Enter
    // 0x9C. A table that dropped the bit would merge such pairs.
    struct Case
    {
        SDL_Scancode scancode;
        u8 key;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_A, 0x1E},       {SDL_SCANCODE_GRAVE, 0x29},
        {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D},
        {SDL_SCANCODE_UP, 0xC8},     {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_PRINTSCREEN, 0xB7},
        {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_RALT, 0xB8},   {SDL_SCANCODE_LGUI, 0xDB},
        {SDL_SCANCODE_F12, 0x58},    {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    };
    ZInputHandler* input = StartHandler();
    for (const Case& c : cases)
    {
        // Checks the static table by itself first, then the same key through the event queue and
        // Poll, so a failure shows which half is at fault.
        EXPECT_EQ(ZInputDevices::KeyCodeFromScancode(c.scancode), c.key);
        InjectKey(c.scancode, true);
        Poll();
        EXPECT_NE(input->current.keys[c.key], 0) << int(c.key);
        // Releasing within the loop proves that the state clears and leaves no key down for the
        // next row.
        InjectKey(c.scancode, false);
        Poll();
        EXPECT_EQ(input->current.keys[c.key], 0) << int(c.key);
    }
}

TEST_F(InputValuesTest, MouseMotionIsPerSecondAndNothingInAFrameOfTimeZero)
{
    ZInputHandler* input = StartHandler();
    input->mouseScale = 2.0f;
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = 5;
    SDL_PushEvent(&e);
    Poll(0.5f);
    bool any = false;
    bool moved = false;
    // Motion is counts times scale over frame time: 5 * 2 / 0.5 = 20.
    EXPECT_FLOAT_EQ(input->EvaluateBinding(Axis(ZInputBinding::kAxisMouseX, 1), input->current, any, moved), 20.0f);
    EXPECT_TRUE(moved);
    // SDL copies the event into its queue, so the same one can be pushed twice. This time there is
    // real motion but a frame time of zero, which must read as 0 instead of dividing by it.
    SDL_PushEvent(&e);
    Poll(0.0f);
    EXPECT_EQ(Read(Axis(ZInputBinding::kAxisMouseX, 1)), 0.0f);
}

TEST(InputNamesTest, NamesAndCategories)
{
    struct Case
    {
        ZInputBinding binding;
        const char* name;
        const char* category;  // null: left as it was
    };
    // Button numbers are printed in decimal, so the XInput mask 0x1000 becomes XB4096. An unknown
    // device or axis still gets a name, but no category. A default binding is named as axis 0,
    // which is not a valid axis.
    const Case cases[] = {
        {ZInputBinding::Button(ZInputBinding::kDeviceKey, 57), "Key57", "Keyboard"},
        {ZInputBinding::Button(ZInputBinding::kDeviceMouse, 1), "MB1", "Mouse"},
        {ZInputBinding::Button(ZInputBinding::kDeviceJoystick, 9), "JB9", "Joystick"},
        {ZInputBinding::Button(ZInputBinding::kDeviceXInput, 4096), "XB4096", "Xbox"},
        {ZInputBinding::Button(7, 1), "Bad button 7", nullptr},
        {ZInputBinding::Axis(ZInputBinding::kAxisJoyPosX, 1.0f), "JoyPosX(+)", "Joystick"},
        {ZInputBinding::Axis(ZInputBinding::kAxisMouseZ, -1.0f), "MouseZ(-)", "Mouse"},
        {ZInputBinding::Axis(ZInputBinding::kAxisJoyHatY, 1.0f), "JoyPOVHatY(+)", "Joystick"},
        {ZInputBinding::Axis(ZInputBinding::kAxisXboxRT, 1.0f), "XboxRT(+)", "Xbox"},
        {ZInputBinding::Axis(40, 1.0f), "Bad axis 40", nullptr},
        {ZInputBinding(), "Bad axis 0", nullptr},
    };
    for (const Case& c : cases)
    {
        ZHashedString name;
        // Starts with a marker value so that rows with a null category can prove GetInputName left
        // the output alone.
        ZHashedString category("unchanged");
        ZInputHandler::GetInputName(c.binding, name, category);
        EXPECT_STREQ(name.GetString(), c.name);
        EXPECT_EQ(category, ZHashedString(c.category ? c.category : "unchanged")) << c.name;
    }
}

TEST(InputNamesTest, FamiliesOfBindings)
{
    struct Case
    {
        ZInputBinding binding;
        i32 family;
    };
    // An axis number outside the known ranges and a default binding both fall into the none
    // family, not into a device's.
    const Case cases[] = {
        {ZInputBinding::Button(ZInputBinding::kDeviceKey, 1), kInputFamilyKeyboardMouse},
        {ZInputBinding::Button(ZInputBinding::kDeviceMouse, 0), kInputFamilyKeyboardMouse},
        {ZInputBinding::Axis(ZInputBinding::kAxisMouseZ, 1), kInputFamilyKeyboardMouse},
        {ZInputBinding::Button(ZInputBinding::kDeviceXInput, 1), kInputFamilyXInput},
        {ZInputBinding::Axis(ZInputBinding::kAxisXboxLSX, 1), kInputFamilyXInput},
        {ZInputBinding::Button(ZInputBinding::kDeviceJoystick, 1), kInputFamilyJoystick},
        {ZInputBinding::Axis(ZInputBinding::kAxisJoyHatY, 1), kInputFamilyJoystick},
        {ZInputBinding::Axis(40, 1), kInputFamilyNone},
        {ZInputBinding(), kInputFamilyNone},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ZInputHandler::GetBindingClass(c.binding), c.family);
        // Relies on the order of the family constants: XInput and joystick must rank at or above
        // kInputFamilyXInput, with none and keyboard/mouse below it.
        EXPECT_EQ(ZInputHandler::IsPadBinding(c.binding), c.family >= kInputFamilyXInput);
    }
}

TEST(InputNamesTest, BindingsDifferByInputNotByTime)
{
    ZInputBinding a = ZInputBinding::Axis(5, 1.0f);
    ZInputBinding b = a;
    // The time of the last change is bookkeeping and takes no part in the comparison.
    b.lastChange = 3.0f;
    EXPECT_FALSE(ZInputBinding::Differs(a, b));
    // Directions are compared with a tolerance, so a rounding error of a millionth is still the
    // same input; only the flipped sign below makes it another one.
    b.SetDirection(1.000001f);
    EXPECT_FALSE(ZInputBinding::Differs(a, b));
    b.SetDirection(-1.0f);
    EXPECT_TRUE(ZInputBinding::Differs(a, b));
    // The same button number on two devices is two different inputs.
    EXPECT_TRUE(ZInputBinding::Differs(ZInputBinding::Button(1, 5), ZInputBinding::Button(2, 5)));
    EXPECT_FALSE(ZInputBinding::Differs(ZInputBinding(), ZInputBinding()));
}
