// The engine's controls: its control groups, their default bindings for the
// three device families, and the player's bindings file over them.
#include <cstdio>

#include "core/ZFileUtil.h"
#include "core/ZLog.h"
#include "game/ZBaseGame.h"
#include "input/ZControlMap.h"

namespace
{
struct ControlEntry
{
    const char* name;
    bool hidden;
};

// The rows below are filled by position and four of the fields are plain bools, so reordering
// fields here would swap flags without a compile error.
struct GroupEntry
{
    const char* name;
    bool blockable;
    bool editable;
    bool perFrame;
    bool hidden;
    // Twelve is the size of the largest group, Menus, which fills it; a thirteenth control there
    // needs a larger array. Shorter groups leave the rest zeroed, with null names.
    ControlEntry controls[12];
    // Written by hand beside each list. A count too low leaves the last controls unregistered; one
    // too high makes CreateControls hash a null name.
    u32 controlCount;
};

// Accept, Cancel and Click stand in both Menus and GameTimeSubs. A control is addressed by group
// and name together, so these are separate controls and each needs its own rows in kDefaults.
// GameTimeSubs is the one group here with perFrame off.
const GroupEntry kEngineGroups[] = {
    {"General", true, false, true, false, {{"Pause", false}}, 1},
    {"Utility", false, true, true, false, {{"OpenConsole", false}, {"Screenshot", true}, {"DeviceRecognition", true}}, 3},
    {"Menus",
     false,
     false,
     true,
     false,
     {{"NavUp", false},
      {"NavDown", false},
      {"NavLeft", false},
      {"NavRight", false},
      {"NavNext", false},
      {"Accept", false},
      {"Cancel", false},
      {"Click", false},
      {"PrevTab", false},
      {"NextTab", false},
      {"PageUp", false},
      {"PageDown", false}},
     12},
    {"VisOnly", false, false, true, true, {{"PressStart", true}}, 1},
    {"GameTimeSubs", false, false, false, true, {{"Accept", true}, {"Cancel", true}, {"Click", true}}, 3},
};

// One default binding: a key, mouse button, joystick button or pad button
// (kind 1 with its device), or an axis (kind 2) with its direction.
struct DefaultBinding
{
    const char* group;
    const char* control;
    // SetUpDefaultControlBindings tests for the button kind alone and takes any other value as an
    // axis.
    i32 kind;
    // The device in a button row, the axis id in an axis row.
    i32 source;
    // Read in button rows only: a key code, a pad mask, or a button number for mouse and joystick.
    // Zero is a real value there, as in the first Click row for the mouse; axis rows hold 0 as a
    // filler.
    u32 code;
    // Read in axis rows only: 1 or -1 for the direction that counts. Signs differ by axis: NavUp
    // takes 1 on kAxisXboxLSY and kAxisJoyHatY but -1 on kAxisJoyPosX + 1, so a row copied to
    // another axis may need its sign turned.
    f32 direction;
};

constexpr i32 B = ZInputBinding::kKindButton;
constexpr i32 A = ZInputBinding::kKindAxis;
constexpr i32 Key = ZInputBinding::kDeviceKey;
constexpr i32 Mouse = ZInputBinding::kDeviceMouse;
constexpr i32 Joy = ZInputBinding::kDeviceJoystick;
constexpr i32 Pad = ZInputBinding::kDeviceXInput;

// The DirectInput key codes used below.
enum : u32
{
    // Extended keys have the base scan code plus 128: keypad 8 is 72 and the up arrow 72 + 128 =
    // 200; Enter is 28 and keypad Enter 156. Each key of such a pair therefore needs its own row
    // in kDefaults.
    kKeyEscape = 1, kKeyTab = 15, kKeyQ = 16, kKeyW = 17, kKeyE = 18, kKeyEnter = 28, kKeyA = 30, kKeyS = 31,
    kKeyD = 32, kKeyGrave = 41, kKeyPad8 = 72, kKeyPadMinus = 74, kKeyPad4 = 75, kKeyPad6 = 77, kKeyPad2 = 80,
    kKeyF12 = 88, kKeyKanji = 148, kKeyPadEnter = 156, kKeySysRq = 183, kKeyUp = 200, kKeyPageUp = 201,
    kKeyLeft = 203, kKeyRight = 205, kKeyDown = 208, kKeyPageDown = 209,
};

// XInput button masks.
enum : u32
{
    // One bit each, as XInput reports its buttons. The triggers are not among them, since XInput
    // gives them as analogue values; PageUp and PageDown bind them as axes.
    kPadUp = 0x0001, kPadDown = 0x0002, kPadLeft = 0x0004, kPadRight = 0x0008, kPadStart = 0x0010,
    kPadLB = 0x0100, kPadRB = 0x0200, kPadA = 0x1000, kPadB = 0x2000,
};

// In order: rows top to bottom, within a row keyboard and mouse, then pad,
// then joystick. The first binding of a family is the one prompts show
// until another is used.
const DefaultBinding kDefaults[] = {
    {"General", "Pause", B, Key, kKeyEscape, 0},
    {"General", "Pause", B, Pad, kPadStart, 0},
    {"General", "Pause", B, Joy, 9, 0},
    {"Utility", "OpenConsole", B, Key, kKeyGrave, 0},
    {"Utility", "OpenConsole", B, Key, kKeyKanji, 0},
    {"Utility", "Screenshot", B, Key, kKeySysRq, 0},
    {"Utility", "Screenshot", B, Key, kKeyPadMinus, 0},
    {"Utility", "Screenshot", B, Key, kKeyF12, 0},
    {"Menus", "NavUp", B, Key, kKeyW, 0},
    {"Menus", "NavUp", B, Key, kKeyUp, 0},
    {"Menus", "NavUp", B, Key, kKeyPad8, 0},
    {"Menus", "NavUp", B, Pad, kPadUp, 0},
    {"Menus", "NavUp", A, ZInputBinding::kAxisXboxLSY, 0, 1.0f},
    {"Menus", "NavUp", A, ZInputBinding::kAxisJoyHatY, 0, 1.0f},
    {"Menus", "NavUp", A, ZInputBinding::kAxisJoyPosX + 1, 0, -1.0f},
    {"Menus", "NavDown", B, Key, kKeyS, 0},
    {"Menus", "NavDown", B, Key, kKeyDown, 0},
    {"Menus", "NavDown", B, Key, kKeyPad2, 0},
    {"Menus", "NavDown", B, Pad, kPadDown, 0},
    {"Menus", "NavDown", A, ZInputBinding::kAxisXboxLSY, 0, -1.0f},
    {"Menus", "NavDown", A, ZInputBinding::kAxisJoyHatY, 0, -1.0f},
    {"Menus", "NavDown", A, ZInputBinding::kAxisJoyPosX + 1, 0, 1.0f},
    {"Menus", "NavLeft", B, Key, kKeyA, 0},
    {"Menus", "NavLeft", B, Key, kKeyLeft, 0},
    {"Menus", "NavLeft", B, Key, kKeyPad4, 0},
    {"Menus", "NavLeft", B, Pad, kPadLeft, 0},
    {"Menus", "NavLeft", A, ZInputBinding::kAxisXboxLSX, 0, -1.0f},
    {"Menus", "NavLeft", A, ZInputBinding::kAxisJoyHatX, 0, -1.0f},
    {"Menus", "NavLeft", A, ZInputBinding::kAxisJoyPosX, 0, -1.0f},
    {"Menus", "NavRight", B, Key, kKeyD, 0},
    {"Menus", "NavRight", B, Key, kKeyRight, 0},
    {"Menus", "NavRight", B, Key, kKeyPad6, 0},
    {"Menus", "NavRight", B, Pad, kPadRight, 0},
    {"Menus", "NavRight", A, ZInputBinding::kAxisXboxLSX, 0, 1.0f},
    {"Menus", "NavRight", A, ZInputBinding::kAxisJoyHatX, 0, 1.0f},
    {"Menus", "NavRight", A, ZInputBinding::kAxisJoyPosX, 0, 1.0f},
    {"Menus", "NavNext", B, Key, kKeyTab, 0},
    {"Menus", "Accept", B, Key, kKeyEnter, 0},
    {"Menus", "Accept", B, Key, kKeyPadEnter, 0},
    {"Menus", "Accept", B, Pad, kPadA, 0},
    {"Menus", "Accept", B, Pad, kPadStart, 0},
    {"Menus", "Accept", B, Joy, 1, 0},
    {"Menus", "Accept", B, Joy, 9, 0},
    {"Menus", "PrevTab", B, Key, kKeyQ, 0},
    {"Menus", "PrevTab", B, Pad, kPadLB, 0},
    {"Menus", "PrevTab", B, Joy, 4, 0},
    {"Menus", "NextTab", B, Key, kKeyE, 0},
    {"Menus", "NextTab", B, Pad, kPadRB, 0},
    {"Menus", "NextTab", B, Joy, 5, 0},
    {"Menus", "PageUp", B, Key, kKeyPageUp, 0},
    {"Menus", "PageUp", A, ZInputBinding::kAxisXboxLT, 0, 1.0f},
    {"Menus", "PageUp", B, Joy, 6, 0},
    {"Menus", "PageDown", B, Key, kKeyPageDown, 0},
    {"Menus", "PageDown", A, ZInputBinding::kAxisXboxRT, 0, 1.0f},
    {"Menus", "PageDown", B, Joy, 7, 0},
    {"VisOnly", "PressStart", B, Key, kKeyEnter, 0},
    {"VisOnly", "PressStart", B, Pad, kPadA, 0},
    {"VisOnly", "PressStart", B, Joy, 1, 0},
    {"Menus", "Cancel", B, Key, kKeyEscape, 0},
    {"Menus", "Cancel", B, Pad, kPadB, 0},
    {"Menus", "Cancel", B, Joy, 2, 0},
    {"Menus", "Click", B, Mouse, 0, 0},
    {"Menus", "Click", B, Mouse, 1, 0},
    {"Menus", "Click", B, Mouse, 2, 0},
    {"GameTimeSubs", "Accept", B, Key, kKeyEnter, 0},
    {"GameTimeSubs", "Accept", B, Key, kKeyPadEnter, 0},
    {"GameTimeSubs", "Accept", B, Pad, kPadA, 0},
    {"GameTimeSubs", "Accept", B, Pad, kPadStart, 0},
    {"GameTimeSubs", "Accept", B, Joy, 1, 0},
    {"GameTimeSubs", "Accept", B, Joy, 9, 0},
    {"GameTimeSubs", "Cancel", B, Key, kKeyEscape, 0},
    {"GameTimeSubs", "Cancel", B, Pad, kPadB, 0},
    {"GameTimeSubs", "Cancel", B, Joy, 2, 0},
    {"GameTimeSubs", "Click", B, Mouse, 0, 0},
    {"GameTimeSubs", "Click", B, Mouse, 1, 0},
    {"GameTimeSubs", "Click", B, Mouse, 2, 0},
};

// "DeviceRecognition" hears every stick, each way.
const i32 kRecognitionAxes[] = {
    ZInputBinding::kAxisMouseX,       ZInputBinding::kAxisMouseY,       ZInputBinding::kAxisXboxLSX,
    ZInputBinding::kAxisXboxLSY,      ZInputBinding::kAxisXboxRSX,      ZInputBinding::kAxisXboxRSY,
    ZInputBinding::kAxisJoyPosX,      ZInputBinding::kAxisJoyPosX + 1,  ZInputBinding::kAxisJoyVelX,
    ZInputBinding::kAxisJoyVelX + 1,  ZInputBinding::kAxisJoyAccX,      ZInputBinding::kAxisJoyAccX + 1,
    ZInputBinding::kAxisJoyPosX + 3,  ZInputBinding::kAxisJoyPosX + 4,  ZInputBinding::kAxisJoyVelX + 3,
    ZInputBinding::kAxisJoyVelX + 4,  ZInputBinding::kAxisJoyAccX + 3,  ZInputBinding::kAxisJoyAccX + 4,
    ZInputBinding::kAxisJoyHatX,      ZInputBinding::kAxisJoyHatY,
};
}  // namespace

// Registers kEngineGroups with the control map under hashed names. The binding methods below use
// the same hashes, so names in kDefaults must be spelled exactly as in kEngineGroups.
void ZBaseGame::CreateControls()
{
    ZLog::LogLine("ZBaseGame::CreateControls");
    ZControlMap* map = ZControlMap::GetInstance();
    for (const GroupEntry& g : kEngineGroups)
    {
        const ZHashedString group(g.name);
        // AddGroup can return null; then the engine mark is skipped, yet the controls are still
        // offered to the group of that name.
        if (ZControlGroup* added = map->AddGroup(group, g.blockable, g.editable, g.perFrame, g.hidden))
            added->engine = true;
        for (u32 c = 0; c < g.controlCount; ++c)
            map->AddControl(group, ZHashedString(g.controls[c].name), g.controls[c].hidden);
    }
}

void ZBaseGame::LoadControlBindings()
{
    ZLog::LogLine("ZBaseGame::LoadControlBindings");
    char path[ZFileUtil::kMaxPath];
    // When no path comes back, nothing is loaded and the bindings stay as they are.
    if (GetConfigFilePath(GetControlBindingsFileName(), path, sizeof(path)))
        ZControlMap::GetInstance()->LoadBindings(path);
}

void ZBaseGame::SetUpDefaultControlBindings()
{
    ZLog::LogLine("ZBaseGame::SetUpDefaultControlBindings");
    ZControlMap* map = ZControlMap::GetInstance();

    const ZHashedString utility("Utility");
    const ZHashedString recognition("DeviceRecognition");
    // Both directions are bound, so moving an axis either way counts: 20 axes give 40 bindings,
    // all on one control.
    for (i32 axis : kRecognitionAxes)
    {
        map->SetBinding(utility, recognition, ZInputBinding::Axis(axis, 1.0f));
        map->SetBinding(utility, recognition, ZInputBinding::Axis(axis, -1.0f));
    }

    for (const DefaultBinding& d : kDefaults)
    {
        // Only the fields of the row's kind are used: the joystick row for Pause becomes
        // Button(Joy, 9) and drops its direction, while NavUp's last row becomes Axis(kAxisJoyPosX
        // + 1, -1.0f) and drops its code.
        const ZInputBinding binding =
            d.kind == B ? ZInputBinding::Button(d.source, d.code) : ZInputBinding::Axis(d.source, d.direction);
        map->SetBinding(ZHashedString(d.group), ZHashedString(d.control), binding);
    }
}
