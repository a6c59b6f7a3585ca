// The platform's side of input: SDL joysticks and game controllers, the
// keyboard and mouse as the event pump sees them, and the clipboard.
//
// The engine names inputs by its own identities, so this layer translates:
// keys are DirectInput key codes (KeyCodeFromScancode), game controllers are
// read as XInput pads (button masks, triggers 0..255, thumbstick Y up) and
// other joysticks as DirectInput joysticks (axis order X, Y, Z, rotation X,
// Y, Z, two sliders; hats in hundredths of a degree, 0xFFFFFFFF centred;
// buttons numbered from 0).
//
// Keyboard and mouse state is fed by the event pump (ZPlatform::PollEvent
// hands each SDL event to HandleEvent), so injected events count like real
// ones. Everything here runs on the main thread.
#pragma once

#include "core/ZArray.h"
#include "core/ZTypes.h"

// One attached controller as the platform lists it.
struct ZPlatformDevice
{
    i32 instanceId = -1;  // stable while the device stays plugged in
    u16 vendorId = 0;
    u16 productId = 0;
    bool isGameController = false;  // SDL knows a controller mapping for it
    char name[128] = {};
};

// A game controller's state in the XInput layout.
struct ZPlatformPadState
{
    u16 buttons = 0;
    u8 leftTrigger = 0;
    u8 rightTrigger = 0;
    i16 thumbLX = 0;
    i16 thumbLY = 0;  // positive up
    i16 thumbRX = 0;
    i16 thumbRY = 0;  // positive up
};

// A joystick's state in the DirectInput order.
struct ZPlatformJoystickState
{
    i32 axes[6] = {};     // X, Y, Z, rotation X, Y, Z: -32768..32767
    i32 sliders[2] = {};  // the seventh and eighth axis
    u32 pov[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    u8 buttons[128] = {};  // 0x80 while down
};

// One key press as the keyboard made it: the key code and the modifier
// keys held at that moment (typing takes its Shift from here, so text typed
// faster than the game polls keeps its capitals where they were typed).
struct ZPlatformKeyPress
{
    static constexpr u8 kShift = 1;
    static constexpr u8 kCtrl = 2;
    static constexpr u8 kAlt = 4;

    u8 key = 0;
    u8 modifiers = 0;
};

struct ZInputDevices
{
    // XInput button masks as game controllers report them.
    static constexpr u16 kPadDpadUp = 0x0001;
    static constexpr u16 kPadDpadDown = 0x0002;
    static constexpr u16 kPadDpadLeft = 0x0004;
    static constexpr u16 kPadDpadRight = 0x0008;
    static constexpr u16 kPadStart = 0x0010;
    static constexpr u16 kPadBack = 0x0020;
    static constexpr u16 kPadLeftThumb = 0x0040;
    static constexpr u16 kPadRightThumb = 0x0080;
    static constexpr u16 kPadLeftShoulder = 0x0100;
    static constexpr u16 kPadRightShoulder = 0x0200;
    static constexpr u16 kPadA = 0x1000;
    static constexpr u16 kPadB = 0x2000;
    static constexpr u16 kPadX = 0x4000;
    static constexpr u16 kPadY = 0x8000;

    // Starts SDL's joystick and game-controller subsystems (and the event
    // queue, which hot-plug needs). Safe to call again; false when SDL could
    // not start them.
    static bool Start();
    static bool IsStarted();

    // The attached controllers in SDL's device order. The listed devices
    // become the known set: plug events for a device outside it (or removal
    // of one inside it) are reported as device changes by HandleEvent.
    static void ListDevices(ZArray<ZPlatformDevice>& out);
    // Whether a listed device is still plugged in.
    static bool IsAttached(i32 instanceId);

    // Opens a device by instance id, as a game controller or as a plain
    // joystick; null when it is gone or cannot be opened.
    static void* Open(i32 instanceId, bool asGameController);
    static void Close(void* device, bool isGameController);

    // Current state of an open device; false when it was unplugged.
    static bool ReadPad(void* controller, ZPlatformPadState& out);
    static bool ReadJoystick(void* joystick, ZPlatformJoystickState& out);
    // Motor speeds 0..65535 for the given time; false when the device has
    // no rumble.
    static bool Rumble(void* controller, u16 low, u16 high, u32 milliseconds);

    // The 256 key bytes (0x80 down) by DirectInput key code. The key
    // presses and releases since the last read are taken in order, each key
    // changing at most once a read; a later change waits for the next read.
    // So a key pressed and released between two reads reads down once and
    // up at the next, and no press is lost. A backlog that would take more
    // than a few reads so (a stalled game, a flood of keys) is taken in one
    // read, a key pressed and let go again in it reading down at that read
    // and up at the next. Every key press taken at this read goes into
    // presses, in the order made.
    static void ReadKeys(u8 (&out)[256], ZArray<ZPlatformKeyPress>& presses);
    // Relative motion since the last read (wheel in 120 per notch, forward
    // positive) and 8 button bytes, the buttons taken as the keys are; the
    // motion is consumed.
    static void ReadMouse(i32& dx, i32& dy, i32& dz, u8 (&buttons)[8]);
    // Forgets every held key and button, the changes waiting and the
    // pending motion.
    static void ClearKeyboardAndMouse();

    // DirectInput key code of an SDL scancode; 0 when it has none.
    static u8 KeyCodeFromScancode(i32 scancode);
    // SDL scancode of a DirectInput key code; 0 when it has none.
    static i32 ScancodeFromKeyCode(u8 keyCode);
    // For every key code the characters typed with no modifier, with Shift,
    // with Caps Lock and with both (0 where none), under the current layout.
    static void GetKeyCharacters(u8 (&out)[256][4]);

    // Called by the event pump for every SDL event (an SDL_Event pointer).
    // Updates keyboard and mouse state; answers true when the set of
    // attached controllers changed.
    static bool HandleEvent(const void* sdlEvent);

    // Shows or hides the mouse cursor (only once a video subsystem runs).
    static void SetCursorVisible(bool visible);

    // The clipboard (starts the video subsystem when it is not running).
    // GetClipboardText stores a new UTF-8 text (free with std::free) or null
    // and answers false when there is no text.
    static bool GetClipboardText(char** out);
    static bool SetClipboardText(const char* text);
};
