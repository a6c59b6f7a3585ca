// The input handler: owner of every input device of the process.
//
// It holds the keyboard and mouse, at most one game controller at a time
// (a joystick of the DirectInput family, or a pad of the XInput family) and
// that pad's vibration, and keeps the raw state of every device for the
// current poll and the poll before. It interprets nothing: the control map
// turns the two state records into control values through the binding
// functions here (EvaluateBinding, GetBindingValue).
//
// Controllers come from the platform layer: a device SDL knows as a game
// controller is a pad of the XInput family (numbered 0, 1, 2 ... in the
// order listed, its "XInput index"); any other joystick is of the
// DirectInput family (index -1). Each controller gets a family and glyph set
// from its USB vendor and product ids and the identifier "%04x%04x_%02x"
// (vendor, product, XInput index or ff) that the "Controller" setting
// stores.
//
// Main thread only.
#pragma once

#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZString.h"
#include "core/ZTimer.h"
#include "core/ZTypes.h"
#include "input/ZInputTypes.h"
#include "platform/ZInputDevices.h"

// One enumerated controller.
struct ZJoystickInfo
{
    ZPlatformDevice instance;
    i32 xinputIndex = -1;
    ZHashedString glyphSet = ZHashedString("gen");
    ZHashedString family = ZHashedString("");
    ZHashedString identifier = ZHashedString("");

    // The device's own name, as the platform reports it.
    ZString GetName() const
    {
        i32 n = 0;
        while (n < static_cast<i32>(sizeof(instance.name)) && instance.name[n])
            ++n;
        return ZString(instance.name, n);
    }
};

// A vibration envelope on the vibration clock: start; low-frequency
// strength, attack end, hold end, release end; the same for high frequency.
struct ZRumbleEnvelope
{
    f32 start = 0.0f;
    f32 lowStrength = 0.0f;
    f32 lowAttackEnd = 0.0f;
    f32 lowHoldEnd = 0.0f;
    f32 lowReleaseEnd = 0.0f;
    f32 highStrength = 0.0f;
    f32 highAttackEnd = 0.0f;
    f32 highHoldEnd = 0.0f;
    f32 highReleaseEnd = 0.0f;
};

class ZInputHandler
{
public:
    static constexpr i32 kMaxPads = 4;

    // The singleton, created (with no devices) on first use.
    static ZInputHandler* GetInstance();
    static ZInputHandler* GetExisting();
    // Deletes the handler and clears the pointer; a later GetInstance makes
    // a fresh one that numbers the pads anew.
    static void DestroyInstance();

    // Keyboard and mouse, then the controller list. Always true.
    bool InitInputDevices(void* window, void* moduleInstance);
    // The attached controllers, in the platform's order.
    ZArray<ZJoystickInfo> EnumJoysticks();
    // Fills the record's XInput index, glyph set, family and identifier;
    // a pad (game controller) takes the next XInput index.
    void GetControllerFamily(u16 vendor, u16 product, ZJoystickInfo& record);
    // Selects controllers[index] and opens it; out of range selects none.
    void SelectController(i32 index, void* window);
    // Selects the first controller whose identifier equals the text without
    // regard to case; when none does, sets usePreferred. An empty or null
    // text does nothing.
    void SelectControllerByName(const char* text, void* window, bool& usePreferred);
    // The first game controller, else the first joystick, else none.
    void SelectPreferredController(void* window);
    // Identifier of the selected controller; the null id when none.
    ZHashedString GetSelectedControllerId() const;
    // Records which XInput indices 0..3 answer.
    void DetectXInputPads();
    // XInputEnable: while disabled the pads read neutral.
    void EnableXInput(bool enable) { xinputEnabled = enable; }
    // Reads every device into the current state (the old one becomes the
    // previous state) and runs the vibration. The repeat timer drops by the
    // real time since the last poll (never below 0).
    void PollDevices(f32 frameTime, i32 activeFamily);
    void UnacquireDevices();
    void ReacquireDevices(void* window, bool hideCursor);
    // A generic alias ("Xbox", "Gen", "PS") becomes the selected
    // controller's glyph set.
    void ResolveGlyphSet(ZHashedString& alias) const;
    // The characters each key types (no modifier, Shift, Caps Lock, both).
    void BuildKeyCharTable();
    // Every key code once, in the order typing tests them: the keys pressed
    // at the last poll in the order they were first pressed (at a low frame
    // rate several can come between two polls), then the others by code.
    void GetTypingOrder(u8 (&order)[256]) const;
    // Closes the controller and forgets the controller list.
    void ReleaseJoysticks();
    // The framework's pause: stops the vibration clock; pausing silences the
    // selected pad's motors.
    void SetPaused(bool paused);

    // ---- Input values --------------------------------------------------
    // Value of one binding in one state record; sets the flags (never
    // clears them).
    f32 EvaluateBinding(const ZInputBinding& binding, const ZDeviceState& state, bool& anyNonZero,
                        bool& mouseMoved) const;
    // Sum of the bindings' values in the current state; a binding whose
    // non-zero value changed since the previous state gets lastChange = time
    // and moves activeFamily to its family.
    f32 GetBindingValue(ZArray<ZInputBinding>& bindings, bool& anyNonZero, bool& mouseMoved, i32& activeFamily,
                        f32 time) const;
    static i32 GetBindingClass(const ZInputBinding& binding);
    static bool IsPadBinding(const ZInputBinding& binding);
    // The input's name ("Key57", "XboxLSX(+)") and category ("Keyboard",
    // "Mouse", "Joystick", "Xbox"; left as given for bad bindings).
    static void GetInputName(const ZInputBinding& binding, ZHashedString& name, ZHashedString& category);
    // The first input that went active between the previous and the current
    // state, for rebinding.
    bool DetectNewBinding(ZInputBinding& out) const;

    bool IsPadSelected() const { return selectedPad >= 0; }
    bool HasJoystick() const { return joystickDevice != nullptr; }

    // ---- State -----------------------------------------------------------
    i32 xinputCounter = 0;
    bool reenableXInput = false;
    bool deviceLost = false;
    i32 selectedPad = -1;
    ZArray<ZJoystickInfo> controllers;
    i32 selectedController = -1;
    ZDeviceState current;
    ZDeviceState previous;
    bool padConnected[kMaxPads] = {};
    ZArray<ZRumbleEnvelope> timedEnvelopes;
    ZMap<i32, ZRumbleEnvelope> keyedEnvelopes;
    f32 vibrationClock = 0.0f;
    bool paused = false;
    f32 mouseScale = 1.0f;
    f32 frameTime = 0.0f;
    f32 inverseFrameTime = 0.0f;
    u8 keyChars[256][4] = {};
    bool xinputEnabled = true;
    bool haveMouse = false;
    bool haveKeyboard = false;
    bool acquired = false;
    // Motor speeds last sent to the selected pad (0..65535).
    u16 lastRumbleLow = 0;
    u16 lastRumbleHigh = 0;
    // Measures the real time from poll to poll for the repeat timer.
    ZTimer repeatClock;
    // The key presses taken at the last poll, in the order they were made,
    // a key as often as it was pressed (several when the game fell behind
    // a quick typist), each with the modifiers held as it was pressed.
    ZArray<ZPlatformKeyPress> presses;

private:
    ZInputHandler() = default;
    ~ZInputHandler();
    ZInputHandler(const ZInputHandler&) = delete;
    ZInputHandler& operator=(const ZInputHandler&) = delete;

    void CloseDevices();
    void RunVibration();
    void SendRumble(u16 low, u16 high);

    void* joystickDevice = nullptr;  // the open joystick of the DirectInput family
    void* padDevice = nullptr;       // the open game controller of the selected pad

    static ZInputHandler* instance;
};
