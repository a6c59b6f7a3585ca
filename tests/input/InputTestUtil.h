// Headless devices for input tests: SDL virtual game controllers and
// joysticks, injected key events, and a fixture that starts the event queue
// and leaves no device or singleton behind.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "input/ZControlMap.h"
#include "input/ZInputHandler.h"
#include "input/ZInputHost.h"
#include "platform/ZInputDevices.h"
#include "platform/ZPlatform.h"

// A virtual device: a game controller (read as a pad) or a plain joystick.
class VirtualDevice
{
public:
    VirtualDevice(bool gameController, u16 vendor, u16 product)
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = gameController ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_FLIGHT_STICK;
        desc.naxes = gameController ? SDL_CONTROLLER_AXIS_MAX : 8;
        desc.nbuttons = gameController ? SDL_CONTROLLER_BUTTON_MAX : 16;
        desc.nhats = gameController ? 0 : 1;
        desc.vendor_id = vendor;
        desc.product_id = product;
        desc.name = gameController ? "Virtual pad" : "Virtual stick";
        desc.userdata = this;
        desc.Rumble = &VirtualDevice::OnRumble;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        instanceId = SDL_JoystickGetDeviceInstanceID(index);
        // Opened here so the values below can be set; the engine opens its
        // own handle.
        joystick = SDL_JoystickOpen(index);
        if (gameController && !SDL_IsGameController(index))
        {
            char guid[64];
            SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof(guid));
            SDL_GameControllerAddMapping((std::string(guid) + ",Virtual pad,a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,"
                                                             "start:b6,leftstick:b7,rightstick:b8,leftshoulder:b9,"
                                                             "rightshoulder:b10,dpup:b11,dpdown:b12,dpleft:b13,"
                                                             "dpright:b14,leftx:a0,lefty:a1,rightx:a2,righty:a3,"
                                                             "lefttrigger:a4,righttrigger:a5")
                                             .c_str());
        }
    }
    ~VirtualDevice() { Unplug(); }

    void Unplug()
    {
        if (!joystick)
            return;
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == instanceId)
                SDL_JoystickDetachVirtual(i);
    }

    // Values in SDL's terms: axes -32768..32767 (Y down; triggers 0..32767).
    void Axis(int axis, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick, axis, value); }
    void Button(int button, bool down) { SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0); }
    // A trigger byte 0..255, as a pad driver reports it over the axis's
    // full range.
    void Trigger(int axis, int byte) { Axis(axis, static_cast<Sint16>(257 * byte - 32768)); }
    void Hat(Uint8 value) { SDL_JoystickSetVirtualHat(joystick, 0, value); }

    static int OnRumble(void* self, Uint16 low, Uint16 high)
    {
        static_cast<VirtualDevice*>(self)->rumbleLow = low;
        static_cast<VirtualDevice*>(self)->rumbleHigh = high;
        return 0;
    }

    SDL_JoystickID instanceId = -1;
    SDL_Joystick* joystick = nullptr;
    Uint16 rumbleLow = 0;
    Uint16 rumbleHigh = 0;
};

// Pushes a key event the way the window would deliver it.
inline void InjectKey(SDL_Scancode scancode, bool down)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    SDL_PushEvent(&e);
}

// Pushes the key events of typing one character: a letter (a capital with
// the left Shift held around its key), a space, a full stop, '\b'
// (Backspace) or '\n' (Enter). Returns how many events it pushed.
inline int InjectTypedChar(char c)
{
    const bool capital = c >= 'A' && c <= 'Z';
    const char lower = capital ? static_cast<char>(c - 'A' + 'a') : c;
    const SDL_Scancode key = lower == ' '    ? SDL_SCANCODE_SPACE
                             : lower == '.'  ? SDL_SCANCODE_PERIOD
                             : lower == '\b' ? SDL_SCANCODE_BACKSPACE
                             : lower == '\n' ? SDL_SCANCODE_RETURN
                                             : static_cast<SDL_Scancode>(SDL_SCANCODE_A + (lower - 'a'));
    if (capital)
        InjectKey(SDL_SCANCODE_LSHIFT, true);
    InjectKey(key, true);
    InjectKey(key, false);
    if (capital)
        InjectKey(SDL_SCANCODE_LSHIFT, false);
    return capital ? 4 : 2;
}

// Drains the event queue through the engine's pump; true when a device
// change was among the events.
inline bool PumpEvents()
{
    bool changed = false;
    ZPlatformEvent event;
    while (ZPlatform::PollEvent(event))
        changed = changed || event.type == ZPlatformEventType::DeviceChange;
    return changed;
}

class InputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZPlatform::InitEvents());
        ASSERT_TRUE(ZInputDevices::Start());
        PumpEvents();
        ZInputDevices::ClearKeyboardAndMouse();
    }
    void TearDown() override
    {
        ZInputHandler::DestroyInstance();
        ZControlMap::DestroyInstance();
        ZInputHost::Set(nullptr);
        PumpEvents();
        ZInputDevices::ClearKeyboardAndMouse();
    }

    // A fresh handler that has listed the devices plugged in now and
    // selected the preferred one.
    ZInputHandler* StartHandler()
    {
        PumpEvents();
        ZInputHandler::DestroyInstance();
        ZInputHandler* input = ZInputHandler::GetInstance();
        input->InitInputDevices(nullptr, nullptr);
        input->DetectXInputPads();
        input->SelectPreferredController(nullptr);
        return input;
    }

    // Drains the events, then polls with a frame of the given length.
    static void Poll(f32 dt = 0.02f, i32 family = kInputFamilyKeyboardMouse)
    {
        PumpEvents();
        ZInputHandler::GetInstance()->PollDevices(dt, family);
    }
};
