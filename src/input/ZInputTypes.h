// Records shared by the input handler and the control map: the binding of
// one input, and the raw state of every device for one poll.
#pragma once

#include <cstring>

#include "core/ZTypes.h"

// Device families: which kind of device a binding, or the player, uses.
enum : i32
{
    kInputFamilyNone = 0,
    kInputFamilyKeyboardMouse = 1,
    kInputFamilyXInput = 2,
    kInputFamilyJoystick = 3,
};

// One input of one device, and one direction of it. 16 bytes; a zeroed
// record means no binding.
struct ZInputBinding
{
    enum : i32
    {
        kKindButton = 1,
        kKindAxis = 2,
    };
    // Button devices.
    enum : i32
    {
        kDeviceKey = 1,
        kDeviceMouse = 2,
        kDeviceJoystick = 3,
        kDeviceXInput = 4,
    };
    // Axis numbers.
    enum : i32
    {
        kAxisMouseX = 1,
        kAxisMouseY = 2,
        kAxisMouseZ = 3,
        kAxisJoyPosX = 4,  // 4..9 position X, Y, Z, rotation X, Y, Z
        kAxisJoyPosSlider = 10,
        kAxisJoyVelX = 11,  // 11..16, slider 17
        kAxisJoyAccX = 18,  // 18..23, slider 24
        kAxisJoyForceX = 25,  // 25..30, slider 31
        kAxisJoyHatX = 32,
        kAxisJoyHatY = 33,
        kAxisXboxLSX = 34,
        kAxisXboxLSY = 35,
        kAxisXboxRSX = 36,
        kAxisXboxRSY = 37,
        kAxisXboxLT = 38,
        kAxisXboxRT = 39,
        kAxisCount = 39,
    };

    i32 kind = 0;
    i32 source = 0;  // button device, or axis number
    u32 code = 0;    // button code, or the axis direction's f32 bit pattern
    f32 lastChange = 0.0f;

    static ZInputBinding Button(i32 device, u32 buttonCode)
    {
        ZInputBinding b;
        b.kind = kKindButton;
        b.source = device;
        b.code = buttonCode;
        return b;
    }
    static ZInputBinding Axis(i32 axis, f32 direction)
    {
        ZInputBinding b;
        b.kind = kKindAxis;
        b.source = axis;
        b.SetDirection(direction);
        return b;
    }

    f32 GetDirection() const
    {
        f32 d;
        std::memcpy(&d, &code, sizeof(d));
        return d;
    }
    void SetDirection(f32 d) { std::memcpy(&code, &d, sizeof(d)); }

    // Whether two bindings name different inputs: kinds differ; buttons by
    // device and code; axes by number and by direction beyond 1e-5. The
    // last-change time is not compared.
    static bool Differs(const ZInputBinding& a, const ZInputBinding& b);
};
static_assert(sizeof(ZInputBinding) == 16, "a binding is four 32-bit fields");

// Relative mouse motion since the previous read and 8 button bytes.
struct ZMouseState
{
    i32 x = 0;
    i32 y = 0;
    i32 z = 0;
    u8 buttons[8] = {};
};

// A joystick in the DirectInput layout: axes -32768..32767, hats in
// hundredths of a degree (low 16 bits 0xFFFF when centred), button bytes.
struct ZJoystickState
{
    i32 position[6] = {};
    i32 positionSlider[2] = {};
    u32 pov[4] = {};
    u8 buttons[128] = {};
    i32 velocity[6] = {};
    i32 velocitySlider[2] = {};
    i32 acceleration[6] = {};
    i32 accelerationSlider[2] = {};
    i32 force[6] = {};
    i32 forceSlider[2] = {};
};
static_assert(sizeof(ZJoystickState) == 272, "the DirectInput joystick record");

// A pad in the XInput layout: thumbsticks -32768..32767 (Y up), triggers
// 0..255.
struct ZPadState
{
    u32 packetNumber = 0;
    u16 buttons = 0;
    u8 leftTrigger = 0;
    u8 rightTrigger = 0;
    i16 thumbLX = 0;
    i16 thumbLY = 0;
    i16 thumbRX = 0;
    i16 thumbRY = 0;
};

// Every device's state for one poll.
struct ZDeviceState
{
    u8 keys[256] = {};
    u8 repeatKey = 0;
    f32 repeatTimer = 0.0f;
    ZMouseState mouse;
    ZJoystickState joystick;
    ZPadState pad;
};
