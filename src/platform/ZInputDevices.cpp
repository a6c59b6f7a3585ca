#include "platform/ZInputDevices.h"

#include <SDL.h>

#include "platform/ZPlatform.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
bool gStarted = false;

// Keys or mouse buttons as the event pump sees them, read once per poll.
// Between two reads a key may go down and up again (a quick tap at a low
// frame rate), and a quick typist presses several keys; the state at the
// read alone would hide that. So the changes wait in order and each read
// takes them up to the first one of a key that already changed in this
// read: every key changes at most once from one read to the next, none of
// its presses is lost, and presses of different keys come in the order
// they were made (a read lists the presses in that order too).
//
// A reader that fell behind (a stalled game, a flood of keys) would work
// such a backlog off one change a read, seconds after the keys were let
// go. So a backlog that this rule would need more than kMaxReadsBehind
// reads for is taken in one read: the state becomes the last one, every
// press is listed (a key as often as it was pressed), and a key pressed in
// the backlog but let go again reads down at this read and up at the next,
// so its press is still seen once.
template <u32 Count>
struct ButtonQueue
{
    struct Change
    {
        u32 index;
        bool down;
    };
    static constexpr u32 kMaxReadsBehind = 4;
    // Changes kept for a reader that does not read at all; at this many the
    // backlog is folded into the state, its presses kept for the next read.
    static constexpr size_t kMaxWaiting = size_t(1) << 16;
    // Presses listed at most between two reads.
    static constexpr u32 kMaxPresses = 1u << 16;

    // The state as last read (or folded).
    u8 down[Count] = {};
    std::vector<Change> waiting;
    // Presses folded into the state before the next read.
    ZArray<ZPlatformKeyPress> folded;

    void Set(u32 index, bool isDown)
    {
        if (waiting.size() >= kMaxWaiting)
            TakeAll(&folded, false);
        waiting.push_back({index, isDown});
    }

    // The states into out; the presses since the last read into presses
    // (when given), in the order they were made.
    void Read(u8 (&out)[Count], ZArray<ZPlatformKeyPress>* presses)
    {
        if (presses)
        {
            presses->Reset();
            for (const ZPlatformKeyPress& press : folded)
                presses->Add(press);
        }
        folded.Reset();
        if (ReadsNeeded() > kMaxReadsBehind)
            TakeAll(presses, true);
        else
            TakeOneChangeAKey(presses);
        std::memcpy(out, down, sizeof(down));
    }

    void Clear()
    {
        std::memset(down, 0, sizeof(down));
        waiting.clear();
        folded.Reset();
    }

private:
    // How many reads of one change a key the waiting changes need (1 when
    // none wait); stops counting past kMaxReadsBehind.
    u32 ReadsNeeded() const
    {
        u8 state[Count];
        std::memcpy(state, down, sizeof(down));
        u32 lastRead[Count] = {};
        u32 reads = 1;
        for (const Change& c : waiting)
        {
            const u8 value = c.down ? 0x80 : 0;
            if (state[c.index] == value)
                continue;
            if (lastRead[c.index] == reads && ++reads > kMaxReadsBehind)
                break;
            lastRead[c.index] = reads;
            state[c.index] = value;
        }
        return reads;
    }

    void TakeOneChangeAKey(ZArray<ZPlatformKeyPress>* presses)
    {
        bool changed[Count] = {};
        size_t taken = 0;
        for (; taken < waiting.size(); ++taken)
        {
            const Change& c = waiting[taken];
            const u8 value = c.down ? 0x80 : 0;
            if (down[c.index] == value)
                continue;  // no change (a repeated press of a held key)
            if (changed[c.index])
                break;
            changed[c.index] = true;
            down[c.index] = value;
            if (value && presses && presses->Count() < kMaxPresses)
                presses->Add(Press(c.index));
        }
        waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(taken));
    }

    // Every waiting change into the state, the presses listed. With
    // holdTaps a key pressed but let go again stays down for this read, its
    // release waiting.
    void TakeAll(ZArray<ZPlatformKeyPress>* presses, bool holdTaps)
    {
        bool pressed[Count] = {};
        for (const Change& c : waiting)
        {
            const u8 value = c.down ? 0x80 : 0;
            if (down[c.index] == value)
                continue;
            down[c.index] = value;
            if (!value)
                continue;
            pressed[c.index] = true;
            if (presses && presses->Count() < kMaxPresses)
                presses->Add(Press(c.index));
        }
        waiting.clear();
        if (!holdTaps)
            return;
        for (u32 i = 0; i < Count; ++i)
            if (pressed[i] && !down[i])
            {
                down[i] = 0x80;
                waiting.push_back({i, false});
            }
    }

    // A press of the index with the modifier keys held at that moment.
    ZPlatformKeyPress Press(u32 index) const
    {
        ZPlatformKeyPress press;
        press.key = static_cast<u8>(index);
        if constexpr (Count == 256)
        {
            if (down[kLeftShift] || down[kRightShift])
                press.modifiers |= ZPlatformKeyPress::kShift;
            if (down[kLeftCtrl] || down[kRightCtrl])
                press.modifiers |= ZPlatformKeyPress::kCtrl;
            if (down[kLeftAlt] || down[kRightAlt])
                press.modifiers |= ZPlatformKeyPress::kAlt;
        }
        return press;
    }

    // The modifier keys' key codes.
    static constexpr u32 kLeftShift = 0x2A, kRightShift = 0x36, kLeftCtrl = 0x1D, kRightCtrl = 0x9D,
                         kLeftAlt = 0x38, kRightAlt = 0xB8;
};

ButtonQueue<256> gKeys;
ButtonQueue<8> gMouseButtons;
i32 gMouseDX = 0;
i32 gMouseDY = 0;
i32 gMouseDZ = 0;
ZArray<i32> gKnownDevices;

// SDL scancode -> DirectInput key code.
struct ScancodeKey
{
    SDL_Scancode scancode;
    u8 key;
};

const ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09}, {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B}, {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F}, {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33}, {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36}, {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39}, {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42}, {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D}, {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53}, {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58}, {SDL_SCANCODE_F13, 0x64}, {SDL_SCANCODE_F14, 0x65}, {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70}, {SDL_SCANCODE_INTERNATIONAL1, 0x73},
    {SDL_SCANCODE_INTERNATIONAL4, 0x79}, {SDL_SCANCODE_INTERNATIONAL5, 0x7B},
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D}, {SDL_SCANCODE_KP_EQUALS, 0x8D}, {SDL_SCANCODE_AUDIOPREV, 0x90},
    {SDL_SCANCODE_LANG5, 0x94}, {SDL_SCANCODE_STOP, 0x95}, {SDL_SCANCODE_AUDIONEXT, 0x99},
    {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D}, {SDL_SCANCODE_AUDIOMUTE, 0xA0},
    {SDL_SCANCODE_MUTE, 0xA0}, {SDL_SCANCODE_CALCULATOR, 0xA1}, {SDL_SCANCODE_AUDIOPLAY, 0xA2},
    {SDL_SCANCODE_AUDIOSTOP, 0xA4}, {SDL_SCANCODE_VOLUMEDOWN, 0xAE}, {SDL_SCANCODE_VOLUMEUP, 0xB0},
    {SDL_SCANCODE_AC_HOME, 0xB2}, {SDL_SCANCODE_KP_COMMA, 0xB3}, {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_SYSREQ, 0xB7}, {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_PAUSE, 0xC5}, {SDL_SCANCODE_HOME, 0xC7}, {SDL_SCANCODE_UP, 0xC8},
    {SDL_SCANCODE_PAGEUP, 0xC9}, {SDL_SCANCODE_LEFT, 0xCB}, {SDL_SCANCODE_RIGHT, 0xCD},
    {SDL_SCANCODE_END, 0xCF}, {SDL_SCANCODE_DOWN, 0xD0}, {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2}, {SDL_SCANCODE_DELETE, 0xD3}, {SDL_SCANCODE_LGUI, 0xDB},
    {SDL_SCANCODE_RGUI, 0xDC}, {SDL_SCANCODE_APPLICATION, 0xDD}, {SDL_SCANCODE_POWER, 0xDE},
    {SDL_SCANCODE_SLEEP, 0xDF}, {SDL_SCANCODE_AC_SEARCH, 0xE5}, {SDL_SCANCODE_AC_BOOKMARKS, 0xE6},
    {SDL_SCANCODE_AC_REFRESH, 0xE7}, {SDL_SCANCODE_AC_STOP, 0xE8}, {SDL_SCANCODE_AC_FORWARD, 0xE9},
    {SDL_SCANCODE_AC_BACK, 0xEA}, {SDL_SCANCODE_COMPUTER, 0xEB}, {SDL_SCANCODE_MAIL, 0xEC},
    {SDL_SCANCODE_MEDIASELECT, 0xED},
};

// US shifted characters of the unshifted ASCII symbols.
char ShiftedChar(char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 32);
    static const char kPlain[] = "1234567890-=[]\\;',./`";
    static const char kShifted[] = "!@#$%^&*()_+{}|:\"<>?~";
    const char* p = std::strchr(kPlain, c);
    return (p && c) ? kShifted[p - kPlain] : c;
}

// The US layout's characters of the scancodes from A to the slash, for when
// SDL has no keymap yet (its video subsystem is not running).
SDL_Keycode DefaultKey(i32 scancode)
{
    static const char kKeys[] = "abcdefghijklmnopqrstuvwxyz1234567890\r\x1b\b\t -=[]\\#;'`,./";
    if (scancode < SDL_SCANCODE_A || scancode > SDL_SCANCODE_SLASH)
        return SDLK_UNKNOWN;
    return static_cast<unsigned char>(kKeys[scancode - SDL_SCANCODE_A]);
}

bool IsKnownDevice(i32 id)
{
    for (i32 known : gKnownDevices)
        if (known == id)
            return true;
    return false;
}

i16 FlipAxis(Sint16 v)
{
    // SDL's thumbstick Y grows downwards, the pad's upwards.
    return static_cast<i16>(v == -32768 ? 32767 : -v);
}

u8 TriggerByte(Sint16 v)
{
    return v <= 0 ? 0 : static_cast<u8>((static_cast<i32>(v) * 255 + 16383) / 32767);
}

u32 HatHundredths(Uint8 hat)
{
    switch (hat)
    {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 0xFFFFFFFFu;
    }
}

i32 MouseButtonIndex(Uint8 sdlButton)
{
    switch (sdlButton)
    {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
    }
}

bool EnsureVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    return ZPlatform::StartVideo();
}
}  // namespace

bool ZInputDevices::Start()
{
    // After SDL_Quit (the platform's shut-down) the subsystems start anew.
    if (IsStarted())
        return true;
    if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0)
        return false;
    gStarted = true;
    return true;
}

bool ZInputDevices::IsStarted()
{
    return gStarted && SDL_WasInit(SDL_INIT_JOYSTICK) != 0;
}

void ZInputDevices::ListDevices(ZArray<ZPlatformDevice>& out)
{
    out.Clear();
    gKnownDevices.Clear();
    if (!IsStarted())
        return;
    SDL_JoystickUpdate();
    const i32 count = SDL_NumJoysticks();
    for (i32 i = 0; i < count; ++i)
    {
        ZPlatformDevice device;
        device.instanceId = SDL_JoystickGetDeviceInstanceID(i);
        if (device.instanceId < 0)
            continue;
        device.vendorId = SDL_JoystickGetDeviceVendor(i);
        device.productId = SDL_JoystickGetDeviceProduct(i);
        device.isGameController = SDL_IsGameController(i) == SDL_TRUE;
        const char* name = SDL_JoystickNameForIndex(i);
        std::strncpy(device.name, name ? name : "", sizeof(device.name) - 1);
        out.Add(device);
        gKnownDevices.Add(device.instanceId);
    }
}

bool ZInputDevices::IsAttached(i32 instanceId)
{
    if (!IsStarted() || instanceId < 0)
        return false;
    const i32 count = SDL_NumJoysticks();
    for (i32 i = 0; i < count; ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == instanceId)
            return true;
    return false;
}

void* ZInputDevices::Open(i32 instanceId, bool asGameController)
{
    if (!IsStarted() || instanceId < 0)
        return nullptr;
    const i32 count = SDL_NumJoysticks();
    for (i32 i = 0; i < count; ++i)
    {
        if (SDL_JoystickGetDeviceInstanceID(i) != instanceId)
            continue;
        if (asGameController)
            return SDL_IsGameController(i) ? static_cast<void*>(SDL_GameControllerOpen(i)) : nullptr;
        return SDL_JoystickOpen(i);
    }
    return nullptr;
}

void ZInputDevices::Close(void* device, bool isGameController)
{
    if (!device || !IsStarted())
        return;
    if (isGameController)
        SDL_GameControllerClose(static_cast<SDL_GameController*>(device));
    else
        SDL_JoystickClose(static_cast<SDL_Joystick*>(device));
}

bool ZInputDevices::ReadPad(void* controller, ZPlatformPadState& out)
{
    SDL_GameController* pad = static_cast<SDL_GameController*>(controller);
    if (!pad || !IsStarted())
        return false;
    SDL_JoystickUpdate();
    if (!SDL_GameControllerGetAttached(pad))
        return false;

    static const struct
    {
        SDL_GameControllerButton button;
        u16 mask;
    } kButtons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, kPadDpadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kPadDpadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadDpadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadDpadRight},
        {SDL_CONTROLLER_BUTTON_START, kPadStart},
        {SDL_CONTROLLER_BUTTON_BACK, kPadBack},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, kPadLeftThumb},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kPadRightThumb},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kPadLeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kPadRightShoulder},
        {SDL_CONTROLLER_BUTTON_A, kPadA},
        {SDL_CONTROLLER_BUTTON_B, kPadB},
        {SDL_CONTROLLER_BUTTON_X, kPadX},
        {SDL_CONTROLLER_BUTTON_Y, kPadY},
    };
    out.buttons = 0;
    for (const auto& b : kButtons)
        if (SDL_GameControllerGetButton(pad, b.button))
            out.buttons = static_cast<u16>(out.buttons | b.mask);
    out.leftTrigger = TriggerByte(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    out.rightTrigger = TriggerByte(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    out.thumbLX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    out.thumbLY = FlipAxis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    out.thumbRX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
    out.thumbRY = FlipAxis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
    return true;
}

bool ZInputDevices::ReadJoystick(void* joystick, ZPlatformJoystickState& out)
{
    SDL_Joystick* stick = static_cast<SDL_Joystick*>(joystick);
    if (!stick || !IsStarted())
        return false;
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(stick))
        return false;
    out = ZPlatformJoystickState();
    const i32 axes = SDL_JoystickNumAxes(stick);
    for (i32 a = 0; a < axes && a < 8; ++a)
    {
        const i32 v = SDL_JoystickGetAxis(stick, a);
        if (a < 6)
            out.axes[a] = v;
        else
            out.sliders[a - 6] = v;
    }
    const i32 hats = SDL_JoystickNumHats(stick);
    for (i32 h = 0; h < hats && h < 4; ++h)
        out.pov[h] = HatHundredths(SDL_JoystickGetHat(stick, h));
    const i32 buttons = SDL_JoystickNumButtons(stick);
    for (i32 b = 0; b < buttons && b < 128; ++b)
        out.buttons[b] = SDL_JoystickGetButton(stick, b) ? 0x80 : 0;
    return true;
}

bool ZInputDevices::Rumble(void* controller, u16 low, u16 high, u32 milliseconds)
{
    if (!controller || !IsStarted())
        return false;
    return SDL_GameControllerRumble(static_cast<SDL_GameController*>(controller), low, high, milliseconds) == 0;
}

void ZInputDevices::ReadKeys(u8 (&out)[256], ZArray<ZPlatformKeyPress>& presses)
{
    gKeys.Read(out, &presses);
}

void ZInputDevices::ReadMouse(i32& dx, i32& dy, i32& dz, u8 (&buttons)[8])
{
    dx = gMouseDX;
    dy = gMouseDY;
    dz = gMouseDZ;
    gMouseDX = gMouseDY = gMouseDZ = 0;
    gMouseButtons.Read(buttons, nullptr);
}

void ZInputDevices::ClearKeyboardAndMouse()
{
    gKeys.Clear();
    gMouseButtons.Clear();
    gMouseDX = gMouseDY = gMouseDZ = 0;
}

u8 ZInputDevices::KeyCodeFromScancode(i32 scancode)
{
    for (const ScancodeKey& entry : kScancodeKeys)
        if (entry.scancode == scancode)
            return entry.key;
    return 0;
}

i32 ZInputDevices::ScancodeFromKeyCode(u8 keyCode)
{
    if (keyCode == 0)
        return 0;
    for (const ScancodeKey& entry : kScancodeKeys)
        if (entry.key == keyCode)
            return entry.scancode;
    return 0;
}

void ZInputDevices::GetKeyCharacters(u8 (&out)[256][4])
{
    std::memset(out, 0, sizeof(out));
    for (u32 k = 1; k < 256; ++k)
    {
        const i32 scancode = ScancodeFromKeyCode(static_cast<u8>(k));
        if (scancode == 0)
            continue;
        SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
        if (key == SDLK_UNKNOWN)
            key = DefaultKey(scancode);
        if (key <= 0 || key >= 0x80)
            continue;  // no character, or one outside the 8-bit table
        const char plain = static_cast<char>(key);
        const char shifted = ShiftedChar(plain);
        const bool letter = plain >= 'a' && plain <= 'z';
        out[k][0] = static_cast<u8>(plain);
        out[k][1] = static_cast<u8>(shifted);
        out[k][2] = static_cast<u8>(letter ? shifted : plain);
        out[k][3] = static_cast<u8>(letter ? plain : shifted);
    }
}

bool ZInputDevices::HandleEvent(const void* sdlEvent)
{
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    switch (e.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        const u8 key = KeyCodeFromScancode(e.key.keysym.scancode);
        if (key)
            gKeys.Set(key, e.type == SDL_KEYDOWN);
        return false;
    }
    case SDL_MOUSEMOTION:
        gMouseDX += e.motion.xrel;
        gMouseDY += e.motion.yrel;
        return false;
    case SDL_MOUSEWHEEL:
    {
        const i32 notches = (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) ? -e.wheel.y : e.wheel.y;
        gMouseDZ += notches * 120;
        return false;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        const i32 b = MouseButtonIndex(e.button.button);
        if (b >= 0)
            gMouseButtons.Set(static_cast<u32>(b), e.type == SDL_MOUSEBUTTONDOWN);
        return false;
    }
    case SDL_WINDOWEVENT:
        // Like a foreground device, the keyboard and mouse let go of
        // everything when the window loses the focus.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            ClearKeyboardAndMouse();
        return false;
    case SDL_JOYDEVICEADDED:
        return IsStarted() && !IsKnownDevice(SDL_JoystickGetDeviceInstanceID(e.jdevice.which));
    case SDL_JOYDEVICEREMOVED:
        return IsKnownDevice(e.jdevice.which);
    default:
        return false;
    }
}

void ZInputDevices::SetCursorVisible(bool visible)
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool ZInputDevices::GetClipboardText(char** out)
{
    *out = nullptr;
    if (!EnsureVideo() || !SDL_HasClipboardText())
        return false;
    char* text = SDL_GetClipboardText();
    if (!text)
        return false;
    const size_t n = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (copy)
        std::memcpy(copy, text, n + 1);
    SDL_free(text);
    *out = copy;
    return copy != nullptr;
}

bool ZInputDevices::SetClipboardText(const char* text)
{
    if (!EnsureVideo())
        return false;
    return SDL_SetClipboardText(text ? text : "") == 0;
}
