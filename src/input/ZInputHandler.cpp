/*
 * Keeps the list of attached controllers, holds the one selected open, and copies the state of
 * mouse, keyboard, joystick or pad into a current and a previous snapshot once per poll.
 * InitInputDevices fills the list, one of the Select methods opens a device from it, and
 * PollDevices then does the regular work. A selected device is either a joystick or a pad, told
 * apart by selectedPad, and the two are never open together. Rumble runs from PollDevices too:
 * envelopes are summed on a clock of their own and sent to the pad.
 */
#include "input/ZInputHandler.h"

#include <cstdio>
#include <cstring>

#include "core/ZLog.h"
#include "core/ZStringUtil.h"

ZInputHandler* ZInputHandler::instance = nullptr;

namespace
{
void LogStep(const char* text)
{
    ZLog::LogLine(text);
}

// Strength of one motor at time t: rises from 0, holds, then falls back to 0, and is 0 outside.
// With strength 0.8, start 1, attackEnd 2, holdEnd 4 and releaseEnd 5, t = 1.5 gives 0.4, t = 3
// gives 0.8 and t = 4.25 gives 0.6. A phase of no length is never entered, so its division by zero
// does not happen.
f32 EnvelopePart(f32 t, f32 start, f32 strength, f32 attackEnd, f32 holdEnd, f32 releaseEnd)
{
    if (t >= start && t < attackEnd)
        return strength * (t - start) / (attackEnd - start);
    if (t >= attackEnd && t < holdEnd)
        return strength;
    if (t >= holdEnd && t < releaseEnd)
        return strength * (1.0f - (t - holdEnd) / (releaseEnd - holdEnd));
    return 0.0f;
}

// Both motors have to be past their release; the one that ends first just adds 0 until then.
bool EnvelopeExpired(const ZRumbleEnvelope& e, f32 t)
{
    return e.lowReleaseEnd < t && e.highReleaseEnd < t;
}

u16 MotorSpeed(f32 sum)
{
    // Written as a negated test so that NaN gives 0 as well.
    if (!(sum > 0.0f))
        return 0;
    // Overlapping envelopes can add up to more than 1, and without the cap the product would not
    // fit into 16 bits. A sum of 0.7 + 0.6 gives 65535, a sum of 0.5 gives 32767.
    if (sum > 1.0f)
        sum = 1.0f;
    return static_cast<u16>(sum * 65535.0f);
}

// How long one rumble command lasts; every poll renews it, so the motors
// stop soon after the game stops polling.
constexpr u32 kRumbleMilliseconds = 250;
}  // namespace

ZInputHandler* ZInputHandler::GetInstance()
{
    if (!instance)
        instance = new ZInputHandler();
    return instance;
}

ZInputHandler* ZInputHandler::GetExisting()
{
    return instance;
}

void ZInputHandler::DestroyInstance()
{
    // Cleared first, so GetExisting returns null while the destructor closes the devices.
    ZInputHandler* doomed = instance;
    instance = nullptr;
    delete doomed;
}

ZInputHandler::~ZInputHandler()
{
    ReleaseJoysticks();
    keyedEnvelopes.Clear();
    timedEnvelopes.Reset();
}

void ZInputHandler::CloseDevices()
{
    // The flag given to Close matches the one given to Open in SelectController: false for a
    // joystick, true for a pad.
    if (joystickDevice)
        ZInputDevices::Close(joystickDevice, false);
    joystickDevice = nullptr;
    if (padDevice)
    {
        // Stops the motors while the handle is still open; a command sent earlier may have time
        // left to run.
        ZInputDevices::Rumble(padDevice, 0, 0, 0);
        ZInputDevices::Close(padDevice, true);
    }
    padDevice = nullptr;
}

// The selection goes together with the list, because selectedController is an index into it.
void ZInputHandler::ReleaseJoysticks()
{
    CloseDevices();
    controllers.Reset();
    selectedController = -1;
    selectedPad = -1;
}

// Only lists the controllers and leaves none selected; a Select method has to follow before one is
// read. ZInputDevices::Start comes before the listing.
bool ZInputHandler::InitInputDevices(void* window, void* moduleInstance)
{
    LogStep("ZInputHandler::InitInputDevices");
    deviceLost = false;
    selectedController = -1;
    LogStep("Create DInput8");
    ZInputDevices::Start();
    LogStep("Create mouse device");
    haveMouse = true;
    LogStep("Acquire mouse");
    LogStep("Create keyboard device");
    haveKeyboard = true;
    LogStep("Acquire keyboard");
    acquired = true;
    LogStep("Enumerate joysticks");
    controllers = EnumJoysticks();
    return true;
}

ZArray<ZJoystickInfo> ZInputHandler::EnumJoysticks()
{
    LogStep("ZInputHandler::EnumJoysticks");
    ZArray<ZJoystickInfo> list;
    ZArray<ZPlatformDevice> devices;
    ZInputDevices::ListDevices(devices);
    for (const ZPlatformDevice& device : devices)
    {
        LogStep("Enumerate joysticks CALLBACK");
        ZJoystickInfo record;
        // Has to be set before the next call, which reads isGameController from it.
        record.instance = device;
        GetControllerFamily(device.vendorId, device.productId, record);
        LogStep("    Add to list");
        list.Add(record);
    }
    return list;
}

// Fills in the family, the glyph set, the pad index and the identifier from the device ids.
// Unknown devices keep an empty family and the "gen" glyphs.
void ZInputHandler::GetControllerFamily(u16 vendor, u16 product, ZJoystickInfo& record)
{
    const bool pad = record.instance.isGameController;
    const char* family = "";
    const char* glyphs = "gen";
    if (vendor == 0x045E && (product == 0x028E || product == 0x028F))
        family = "Xbox360", glyphs = "xbox";
    else if (vendor == 0x045E && product == 0x02D1)
        family = "XboxOne", glyphs = "xbox";
    else if (vendor == 0x045E && product == 0x0000)
        family = "XboxUnk", glyphs = "xbox";
    else if (vendor == 0x0000 && product == 0x0000 && pad)
    {
        // A pad that reports no ids is taken for an unknown Xbox pad.
        family = "XboxUnk", glyphs = "xbox";
        // Changed here so that the identifier below carries this vendor too: the first such pad
        // becomes "045e0000_00".
        vendor = 0x045E;
    }
    else if (vendor == 0x054C && product == 0x0268)
        family = "DualShock3", glyphs = "ps";
    else if (vendor == 0x054C && product == 0x05C4)
        family = "DualShock4", glyphs = "ps";
    else if (vendor == 0x054C)
        glyphs = "ps";

    record.family = ZHashedString(family);
    record.glyphSet = ZHashedString(glyphs);
    // Pads are numbered in the order they are listed, and -1 marks a plain joystick. The rest of
    // the handler tells the two apart by this sign.
    record.xinputIndex = pad ? xinputCounter++ : -1;
    char text[16];
    // The index is part of the text, so two pads of the same model differ: ids 054c and 05c4 with
    // index 1 give "054c05c4_01". A device without an index ends in "_ff".
    std::snprintf(text, sizeof(text), "%04x%04x_%02x", vendor, product,
                  record.xinputIndex < 0 ? 0xffu : static_cast<u32>(record.xinputIndex) & 0xffu);
    record.identifier = ZHashedString(text);
}

// Closes the old device first, whatever comes next, so an index out of range such as -1 is the way
// to select nothing.
void ZInputHandler::SelectController(i32 index, void* window)
{
    CloseDevices();
    lastRumbleLow = lastRumbleHigh = 0;
    if (index < 0 || static_cast<u32>(index) >= controllers.Count())
    {
        selectedController = -1;
        selectedPad = -1;
        return;
    }
    selectedController = index;
    const ZJoystickInfo& record = controllers[static_cast<u32>(index)];
    if (record.xinputIndex < 0)
    {
        joystickDevice = ZInputDevices::Open(record.instance.instanceId, false);
        // When the devices are not acquired, this flag makes the next PollDevices acquire them at
        // its end.
        if (joystickDevice && !acquired)
            deviceLost = true;
        selectedPad = -1;
        return;
    }
    padDevice = ZInputDevices::Open(record.instance.instanceId, true);
    // PollDevices also needs padConnected set for this index before it reads the pad;
    // DetectXInputPads works that out.
    selectedPad = record.xinputIndex;
}

// Compares without regard to case against the identifiers made by GetControllerFamily.
// usePreferred is only ever set to true, when a name was given and not found, so the caller has to
// clear it beforehand. An empty or null name leaves both it and the selection as they are.
void ZInputHandler::SelectControllerByName(const char* text, void* window, bool& usePreferred)
{
    if (!text || !text[0])
        return;
    for (u32 i = 0; i < controllers.Count(); ++i)
    {
        const char* id = controllers[i].identifier.GetString();
        if (id && ZStringUtil::EqualsNoCase(id, text))
        {
            SelectController(static_cast<i32>(i), window);
            return;
        }
    }
    usePreferred = true;
}

void ZInputHandler::SelectPreferredController(void* window)
{
    LogStep("Select preferred controller");
    LogStep("Iterate over known controllers");
    i32 choice = -1;
    // The first pad in the list wins over any joystick before it. Without a pad the first entry is
    // taken, and with an empty list the selection stays as it was.
    for (u32 i = 0; i < controllers.Count() && choice < 0; ++i)
        if (controllers[i].xinputIndex >= 0)
            choice = static_cast<i32>(i);
    if (choice < 0 && controllers.Count() > 0)
        choice = 0;
    if (choice < 0)
        return;
    LogStep("Found a match");
    SelectController(choice, window);
}

ZHashedString ZInputHandler::GetSelectedControllerId() const
{
    if (selectedController < 0 || static_cast<u32>(selectedController) >= controllers.Count())
        return ZHashedString();
    return controllers[static_cast<u32>(selectedController)].identifier;
}

// Works the table out anew. An index counts as connected when a listed controller carries it and
// is still attached, so a pad dropped after a failed read can come back here.
void ZInputHandler::DetectXInputPads()
{
    for (i32 p = 0; p < kMaxPads; ++p)
    {
        padConnected[p] = false;
        for (const ZJoystickInfo& record : controllers)
            if (record.xinputIndex == p && ZInputDevices::IsAttached(record.instance.instanceId))
                padConnected[p] = true;
    }
}

void ZInputHandler::PollDevices(f32 time, i32 activeFamily)
{
    frameTime = time;
    inverseFrameTime = time > 0.0f ? 1.0f / time : 0.0f;
    // Taken before any reading. It also means that a device that cannot be read keeps its values,
    // since nothing overwrites them in current.
    previous = current;

    // Mouse and keyboard: events feed the platform's state. An unacquired
    // device keeps its old state for this poll and is acquired again at the
    // end of it.
    if (!haveMouse)
        current.mouse = ZMouseState();
    else if (acquired)
        ZInputDevices::ReadMouse(current.mouse.x, current.mouse.y, current.mouse.z, current.mouse.buttons);
    else
        deviceLost = true;
    // Emptied even when the keyboard cannot be read, so the presses of one poll are not handed out
    // again in the next.
    presses.Reset();
    if (!haveKeyboard)
        std::memset(current.keys, 0, sizeof(current.keys));
    else if (acquired)
        ZInputDevices::ReadKeys(current.keys, presses);
    else
        deviceLost = true;

    if (joystickDevice && selectedPad < 0)
    {
        ZPlatformJoystickState raw;
        if (ZInputDevices::ReadJoystick(joystickDevice, raw))
        {
            // Starts from a fresh state, then copies by the size of the source arrays, so the
            // arrays of ZJoystickState have to be at least that large.
            current.joystick = ZJoystickState();
            std::memcpy(current.joystick.position, raw.axes, sizeof(raw.axes));
            std::memcpy(current.joystick.positionSlider, raw.sliders, sizeof(raw.sliders));
            std::memcpy(current.joystick.pov, raw.pov, sizeof(raw.pov));
            std::memcpy(current.joystick.buttons, raw.buttons, sizeof(raw.buttons));
        }
        else
        {
            deviceLost = true;  // keeps its old state this poll
        }
    }
    else
    {
        current.joystick = ZJoystickState();
        for (u32& pov : current.joystick.pov)
            pov = 0xFFFF;
    }

    if (selectedPad >= 0 && selectedPad < kMaxPads && padConnected[selectedPad])
    {
        ZPlatformPadState raw;
        if (!ZInputDevices::ReadPad(padDevice, raw))
        {
            // From here on the pad is not read until its mark is set again.
            padConnected[selectedPad] = false;
        }
        else
        {
            // The pad is read even while switched off, so losing it is still noticed; the game
            // just sees a blank state.
            if (!xinputEnabled)
                raw = ZPlatformPadState();
            ZPadState pad;
            pad.buttons = raw.buttons;
            pad.leftTrigger = raw.leftTrigger;
            pad.rightTrigger = raw.rightTrigger;
            pad.thumbLX = raw.thumbLX;
            pad.thumbLY = raw.thumbLY;
            pad.thumbRX = raw.thumbRX;
            pad.thumbRY = raw.thumbRY;
            pad.packetNumber = current.pad.packetNumber;
            // The packet number is the handler's own count of changes: it stays at 7 while nothing
            // moves and becomes 8 when any field differs. The comparison starts at buttons and
            // leaves out the size of one u32, so packetNumber has to stay the first field, ahead
            // of buttons.
            if (std::memcmp(&pad.buttons, &current.pad.buttons, sizeof(ZPadState) - sizeof(u32)) != 0)
                ++pad.packetNumber;
            current.pad = pad;
            // Envelope times are measured on this clock, so an envelope does not run out during a
            // pause.
            if (!paused)
                vibrationClock += time;
            if (activeFamily == kInputFamilyXInput)
                RunVibration();
        }
    }

    // The key repeat runs on real time, as the handler's own clock measures
    // it from poll to poll, not on the frame time given: that may be fixed,
    // or held at 0 during start-up, and one frame counted longer than the
    // time that really passed would fire a repeat early.
    repeatClock.Update();
    current.repeatTimer -= static_cast<f32>(repeatClock.GetDelta());
    if (current.repeatTimer < 0.0f)
        current.repeatTimer = 0.0f;

    if (deviceLost)
    {
        acquired = true;
        deviceLost = false;
    }
    // Done at the end, so this poll still delivered the blank state and real pad values come with
    // the next one.
    if (reenableXInput)
    {
        reenableXInput = false;
        xinputEnabled = true;
        DetectXInputPads();
    }
}

// Adds up all envelopes for each motor at the current clock time, drops those that are over and
// sends the result, even when it is zero.
void ZInputHandler::RunVibration()
{
    const f32 t = vibrationClock;
    f32 low = 0.0f;
    f32 high = 0.0f;
    for (u32 i = 0; i < timedEnvelopes.Count();)
    {
        const ZRumbleEnvelope& e = timedEnvelopes[i];
        low += EnvelopePart(t, e.start, e.lowStrength, e.lowAttackEnd, e.lowHoldEnd, e.lowReleaseEnd);
        high += EnvelopePart(t, e.start, e.highStrength, e.highAttackEnd, e.highHoldEnd, e.highReleaseEnd);
        // The last use of e; after the removal the reference no longer stands for this envelope.
        // The index stays, as another entry now sits there.
        if (EnvelopeExpired(e, t))
            timedEnvelopes.RemoveAt(i);
        else
            ++i;
    }
    ZArray<i32> expired;
    for (auto it = keyedEnvelopes.Begin(); it.IsValid(); it.Next())
    {
        const ZRumbleEnvelope& e = it.Value();
        low += EnvelopePart(t, e.start, e.lowStrength, e.lowAttackEnd, e.lowHoldEnd, e.lowReleaseEnd);
        high += EnvelopePart(t, e.start, e.highStrength, e.highAttackEnd, e.highHoldEnd, e.highReleaseEnd);
        // Keys are gathered and erased after the loop, so the map does not change under the
        // iterator.
        if (EnvelopeExpired(e, t))
            expired.Add(it.Key());
    }
    for (i32 key : expired)
        keyedEnvelopes.Erase(key);
    SendRumble(MotorSpeed(low), MotorSpeed(high));
}

void ZInputHandler::SendRumble(u16 low, u16 high)
{
    lastRumbleLow = low;
    lastRumbleHigh = high;
    ZInputDevices::Rumble(padDevice, low, high, (low || high) ? kRumbleMilliseconds : 0);
}

void ZInputHandler::SetPaused(bool on)
{
    paused = on;
    // Sends the zero command at once without waiting for a poll. Ending the pause sends nothing.
    if (on && selectedPad >= 0 && selectedPad < kMaxPads && padConnected[selectedPad])
        SendRumble(0, 0);
}

void ZInputHandler::UnacquireDevices()
{
    // Holds for one poll when a mouse or keyboard is in use: PollDevices skips reading them, keeps
    // their state and acquires them again at its end.
    acquired = false;
}

void ZInputHandler::ReacquireDevices(void* window, bool hideCursor)
{
    acquired = true;
    ZInputDevices::SetCursorVisible(!hideCursor);
}

// Replaces only the three general names by the glyph set of the selected controller: "Xbox"
// becomes "ps" while a DualShock 4 is selected. Other names, and all names while nothing is
// selected, stay as they are.
void ZInputHandler::ResolveGlyphSet(ZHashedString& alias) const
{
    if (selectedController < 0 || static_cast<u32>(selectedController) >= controllers.Count())
        return;
    if (alias == ZHashedString("Xbox") || alias == ZHashedString("Gen") || alias == ZHashedString("PS"))
        alias = controllers[static_cast<u32>(selectedController)].glyphSet;
}

// Fills order with all 256 key codes, each exactly once: first the keys pressed in this poll in
// the order they came, then the rest ascending. Presses of 30, 18, 30 give 30, 18, 0, 1, 2 and so
// on. The listed table drops repeats, which also keeps n from running past the array.
void ZInputHandler::GetTypingOrder(u8 (&order)[256]) const
{
    bool listed[256] = {};
    u32 n = 0;
    for (const ZPlatformKeyPress& press : presses)
        if (!listed[press.key])
        {
            listed[press.key] = true;
            order[n++] = press.key;
        }
    for (u32 key = 0; key < 256; ++key)
        if (!listed[key])
            order[n++] = static_cast<u8>(key);
}

void ZInputHandler::BuildKeyCharTable()
{
    ZInputDevices::GetKeyCharacters(keyChars);
}
