// The game object's identity, content sources, settings, controls, string
// files and the small services other game code asks of it: the
// camera-effects amount, the effective field of view, the reverb word, the
// dialog sounds and the data-path look-up.
#include "game/world/WorldServices.h"
#include "game/app/OstrelGame.h"
#include "game/world/RoomComponents.h"

#include <cmath>
#include <cstdio>

#include "audio/ZMultiSynth.h"
#include "audio/ZMultiSynthSound.h"
#include "core/EZNode.h"
#include "core/ZFileUtil.h"
#include "core/ZHashedString.h"
#include "core/ZLog.h"
#include "core/ZPackage.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempString.h"
#include "entity/ZEntityCreation.h"
#include "entity/ZSaveData.h"
#include "game/display/CRTShaders.h"
#include "game/display/OstrelMenuUnderlayShader.h"
#include "game/display/ZNESPalette.h"
#include "game/ZConfigVars.h"
#include "game/ZUIHooks.h"
#include "input/ZControlMap.h"
#include "render/ZCamera.h"
#include "render/ZRenderPass.h"
#include "render/ZBitmap.h"
#include "render/ZRenderer.h"
#include "render/ZTextureMgr.h"
#include "ui/ZCinematicMgr.h"
#include "ui/ZMenu.h"
#include "ui/ZMenuMgr.h"

namespace
{
// Connects the game object to the engine's settings, content, input, sound and rendering.
// Registration hands over the address of a member and often a callback; a callback fetches the
// existing game object and pushes the value into a pass, shader, texture or voice, doing nothing
// when its target does not exist yet. The arithmetic sits in free functions that take plain
// values, and the members gather the inputs for them. Controls, default bindings, passes and
// settings are matched by name across separate tables, so a rename has to be made everywhere that
// name appears.
constexpr f32 kPi = 3.14159265358979323846f;
constexpr f32 kDegToRad = kPi / 180.0f;

// NaN fails both comparisons and comes back unchanged, so a caller that converts the result to an
// integer has to deal with NaN first, as Field does.
f32 Clamp(f32 v, f32 lo, f32 hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Clamped as a float, truncated towards zero, masked to the width.
u32 Field(f32 v, f32 hi, u32 mask)
{
    // Clamp lets NaN through, and converting NaN to an unsigned integer is undefined in C++, so it
    // becomes 0 here.
    if (std::isnan(v))
        return 0;
    // Clamping comes before the cast because a float outside u32's range has no defined
    // conversion. With a limit of 1023, 1500 gives 1023, 12.9 gives 12 and -3 gives 0.
    return static_cast<u32>(Clamp(v, 0.0f, hi)) & mask;
}

// The variable is looked up by section and name, not through the member it is bound to, so both
// must match the registration exactly or the range lands on a different variable.
void SetRange(ZHashedString section, const char* name, f32 step, f32 minimum, f32 maximum)
{
    ZConfigVar* var = ZConfigVars::FindOrAddVar(section, ZHashedString(name));
    var->hasRange = true;
    var->step = ZConfigValue::FromFloat(step);
    var->minimum = ZConfigValue::FromFloat(minimum);
    var->maximum = ZConfigValue::FromFloat(maximum);
}

// One row of a settings table. The field is a pointer to member rather than an address, so a
// static table holds nothing that belongs to one particular game object; registration combines it
// with `this`.
struct FloatVar
{
    const char* name;
    f32 OstrelGame::*field;
    f32 value;
    f32 step;
    f32 minimum;
    f32 maximum;
};

// An ID that would leave the content folder (a ".." component, a leading
// separator or a drive prefix) names no string file.
bool IsSafeId(const char* id)
{
    // With null and empty ruled out here, reading id[1] below stays in bounds: for a one-character
    // ID it is the terminator.
    if (!id || !*id)
        return false;
    if (id[0] == '/' || id[0] == '\\' || (id[0] != 0 && id[1] == ':'))
        return false;
    // Marks the start of the path component being scanned; it moves past each separator.
    const char* part = id;
    for (const char* c = id;; ++c)
    {
        // The terminator counts as a separator so that the last component is tested as well:
        // "a/.." is caught when c reaches the end.
        if (*c == '/' || *c == '\\' || *c == 0)
        {
            // Rejects a component that is exactly two dots. In "x/../y", part is at index 2 and c
            // at 4, so the length is 2 and it matches; names such as "..a" or "a..b" pass.
            if (c - part == 2 && part[0] == '.' && part[1] == '.')
                return false;
            if (*c == 0)
                break;
            part = c + 1;
        }
    }
    return true;
}

// ---- Controls ------------------------------------------------------------------

constexpr i32 kKey = ZInputBinding::kDeviceKey;
constexpr i32 kPad = ZInputBinding::kDeviceXInput;
constexpr i32 kJoy = ZInputBinding::kDeviceJoystick;

// The axis flag decides how the two numbers are read. {"MoveLeft", true, 34, -1} becomes Axis(34,
// -1.0f), while {"Jump", false, kPad, 0x1000} becomes Button(kPad, 0x1000).
struct DefaultBinding
{
    const char* control;
    bool axis;
    i32 source; // device of a button, or the axis
    i32 code;   // button code, or the axis direction (+1 / -1)
};

// CreateControls adds these in this order. The climb, aim, crouch and thrust controls have no rows
// in kGameplayDefaults, so SetUpDefaultControlBindings gives them no binding from that table.
const char* const kGameplayControls[] = {"MoveLeft", "MoveRight", "Jump",   "JumpDown", "Interact",  "Enter",
                                         "Status",   "Bomb",      "AltWeapon", "ClimbUp", "ClimbDown", "AimUp",
                                         "AimDown",  "Crouch",    "DownThrust", "UpThrust"};
const char* const kOverworldControls[] = {"MoveWest", "MoveEast", "MoveNorth", "MoveSouth"};

// "Gameplay": the keyboard's for every control, then the pad's, then the
// joystick's.
const DefaultBinding kGameplayDefaults[] = {
    {"MoveLeft", false, kKey, 203},  {"MoveLeft", false, kKey, 75},   {"MoveLeft", false, kKey, 30},
    {"MoveRight", false, kKey, 205}, {"MoveRight", false, kKey, 77},  {"MoveRight", false, kKey, 32},
    {"JumpDown", false, kKey, 208},  {"JumpDown", false, kKey, 80},   {"JumpDown", false, kKey, 31},
    {"Jump", false, kKey, 200},      {"Jump", false, kKey, 72},       {"Jump", false, kKey, 17},
    {"Jump", false, kKey, 45},       {"Jump", false, kKey, 44},       {"Jump", false, kKey, 57},
    {"Interact", false, kKey, 18},   {"Enter", false, kKey, 200},     {"Enter", false, kKey, 72},
    {"Enter", false, kKey, 17},      {"Status", false, kKey, 15},     {"Bomb", false, kKey, 16},
    {"AltWeapon", false, kKey, 46},
    // XInput pad.
    {"MoveLeft", true, 34, -1},      {"MoveLeft", false, kPad, 0x0004},
    {"MoveRight", true, 34, +1},     {"MoveRight", false, kPad, 0x0008},
    {"JumpDown", true, 35, -1},      {"JumpDown", false, kPad, 0x0002},
    {"Jump", false, kPad, 0x1000},   {"Interact", false, kPad, 0x4000},
    {"Enter", true, 35, +1},         {"Enter", false, kPad, 0x0001},
    {"Status", false, kPad, 0x0020}, {"Bomb", false, kPad, 0x2000},   {"AltWeapon", false, kPad, 0x8000},
    // DirectInput joystick.
    {"MoveLeft", true, 32, -1},      {"MoveLeft", true, 4, -1},
    {"MoveRight", true, 32, +1},     {"MoveRight", true, 4, +1},
    {"JumpDown", true, 33, -1},      {"JumpDown", true, 5, +1},
    {"Jump", false, kJoy, 1},        {"Interact", false, kJoy, 0},
    {"Enter", true, 33, +1},         {"Enter", true, 5, -1},
    {"Status", false, kJoy, 8},      {"Bomb", false, kJoy, 2},        {"AltWeapon", false, kJoy, 3},
};

// The sign of a direction belongs to the axis, not to the control: MoveNorth is +1 on axes 35 and
// 33 but -1 on axis 5. Check each axis separately when adding rows.
const DefaultBinding kOverworldDefaults[] = {
    {"MoveWest", false, kKey, 203},   {"MoveWest", false, kKey, 75},   {"MoveWest", false, kKey, 30},
    {"MoveEast", false, kKey, 205},   {"MoveEast", false, kKey, 77},   {"MoveEast", false, kKey, 32},
    {"MoveSouth", false, kKey, 208},  {"MoveSouth", false, kKey, 80},  {"MoveSouth", false, kKey, 31},
    {"MoveNorth", false, kKey, 200},  {"MoveNorth", false, kKey, 72},  {"MoveNorth", false, kKey, 17},
    {"MoveWest", true, 34, -1},       {"MoveEast", true, 34, +1},      {"MoveSouth", true, 35, -1},
    {"MoveNorth", true, 35, +1},      {"MoveWest", false, kPad, 0x0004}, {"MoveEast", false, kPad, 0x0008},
    {"MoveSouth", false, kPad, 0x0002}, {"MoveNorth", false, kPad, 0x0001},
    {"MoveWest", true, 32, -1},       {"MoveWest", true, 4, -1},       {"MoveEast", true, 32, +1},
    {"MoveEast", true, 4, +1},        {"MoveSouth", true, 33, -1},     {"MoveSouth", true, 5, +1},
    {"MoveNorth", true, 33, +1},      {"MoveNorth", true, 5, -1},
};

// Taking the table by reference to an array lets N be deduced, so rows can be added without
// keeping a count; a plain pointer parameter would lose the length.
template <u32 N>
void SetDefaults(ZControlMap* map, const char* group, const DefaultBinding (&table)[N])
{
    const ZHashedString groupId(group);
    for (const DefaultBinding& d : table)
    {
        const ZInputBinding binding = d.axis ? ZInputBinding::Axis(d.source, static_cast<f32>(d.code))
                                             : ZInputBinding::Button(d.source, d.code);
        // A control may own several rows, such as the three MoveLeft keys, and they are passed on
        // one at a time in table order.
        map->SetBinding(groupId, ZHashedString(d.control), binding);
    }
}
} // namespace

// ---- Free helpers -------------------------------------------------------------------

u32 PackReverbWord(bool reverb, f32 highDelay, f32 lowDelay, f32 dryMix, f32 wetMix, f32 attenSpeed)
{
    // Reverb switched off is expressed as the whole word being 0, whatever the other settings
    // hold.
    if (!reverb)
        return 0;
    // From the top: high delay in bits 20 to 29, low delay in 12 to 19, dry mix in 8 to 11, wet
    // mix in 4 to 7, attenuation speed in 0 to 3. The registered defaults 200, 40, 1.0, 0.2 and 5
    // become 200, 40, 15, 3 and 5, which pack to 0x0C828F35. Mixes truncate, so 0.5 gives 7, not
    // 8.
    return (Field(highDelay, 1023.0f, 0x3FF) << 20) | (Field(lowDelay, 255.0f, 0xFF) << 12) |
           (Field(dryMix * 15.0f, 15.0f, 0xF) << 8) | (Field(wetMix * 15.0f, 15.0f, 0xF) << 4) |
           Field(attenSpeed, 15.0f, 0xF);
}

// The tests run in order of precedence: no CRT simulation beats the force switch, and the force
// switch beats the state of the menus.
f32 ComputeCameraEffectsAmount(const CameraEffectsInputs& in)
{
    if (!in.crtSim)
        return 0.0f;
    // The forced amount skips the floor at the end, so a CameraEffects of 0 still gives exactly 0
    // and leaves the pass disabled.
    if (in.forceCameraEffects)
        return in.cameraEffects;
    if (in.openMenus == 0 && !in.introSplash)
        return 0.0f;
    f32 f = in.menuOpacity;
    // A crowded stack overrides the menu opacity, with a threshold that depends on the mode: in
    // developer mode a third menu forces it to 1, otherwise a second menu drops it to 0.
    if (in.devMode && in.openMenus > 2)
        f = 1.0f;
    else if (!in.devMode && in.openMenus > 1)
        f = 0.0f;
    // The larger value wins, so when the opacity was dropped to 0 the top menu's fade still
    // carries the effect. Outside developer mode, two menus, a top fade of 0.4 and CameraEffects
    // of 0.5 give 0.4 * 0.5 = 0.2.
    const f32 m = f > in.topMenuFade ? f : in.topMenuFade;
    const f32 a = m * in.cameraEffects;
    // OnCameraEffectsChanged enables the pass for amounts above 0. The floor keeps the result
    // positive when a fade is at 0, so the pass is not switched off at the start of a fade.
    return a < 0.0001f ? 0.0001f : a;
}

// Blends the tangents of the half angles, which measure how much is visible at a given distance,
// so the picture's scale changes evenly. Going from 60 to 24 degrees, an amount of 0.5 averages
// 0.577 and 0.213 to 0.395, which is about 43.1 degrees rather than 42. An amount of 0 gives back
// fov and 1 gives filmicFov, apart from rounding.
f32 BlendFieldOfView(f32 fov, f32 filmicFov, f32 amount)
{
    const f32 a = std::tan(fov * 0.5f * kDegToRad);
    const f32 b = std::tan(filmicFov * 0.5f * kDegToRad);
    return 2.0f * std::atan(a + (b - a) * amount) / kDegToRad;
}

// Picks the distance at which the view reaches exactly one unit either side of its centre, the
// cotangent of the half angle. The angle can then change the perspective without changing the size
// of what lies at that distance. 60 degrees gives a distance of about 1.732, a near plane of 1 and
// a far plane of about 11.732.
CameraPlacement PlaceCameraForFieldOfView(f32 fovDegrees)
{
    const f32 h = fovDegrees * 0.5f * kDegToRad;
    CameraPlacement out;
    // The half angle must not be 0, since its sine is the divisor; the ranges registered for FOV
    // and FilmicFOV start at 0.05 degrees.
    out.distance = std::cos(h) / std::sin(h);
    // The near plane has to stay in front of the picture. At 120 degrees the distance is about
    // 0.577, so a fixed near plane of 1 would cut the picture away; 0.99 of the distance gives
    // about 0.572.
    const f32 nearPlane = 0.99f * out.distance;
    out.nearPlane = nearPlane < 1.0f ? nearPlane : 1.0f;
    out.farPlane = out.distance + 10.0f;
    return out;
}

// An ID on the "Campaign" node wins, and "Kernel" is consulted when that gives none. An ID of
// "Foo" produces "Foo_Strings.txt"; an empty result tells the caller there is no file to add.
ZString CampaignStringFileName(const EZNode& root)
{
    const ZString* id = nullptr;
    for (const char* child : {"Campaign", "Kernel"})
    {
        const EZNode& node = root.FindChild(0, ZHashedString(child));
        if (!node.IsNull())
            id = node.FindValue(ZHashedString("ID"));
        if (id)
            break;
    }
    if (!id)
        return ZString();
    // The ID comes out of a content file and becomes part of a file name, so it is checked first.
    // An ID that is present but empty also ends here, because the loop above stops at it without
    // trying the next node.
    if (!IsSafeId(id->GetText()))
    {
        ZLog::LogLine(ZTempString::Format("A campaign ID that leaves the content folder names no string file: \"%s\"",
                                          id->GetText()));
        return ZString();
    }
    return *id + "_Strings.txt";
}

// ---- Identity --------------------------------------------------------------------------

i32 OstrelGame::GetGameVersion()
{
    ZString value;
    if (!VersionInfo.GetValue(ZHashedString("Version"), ZHashedString("GameVersion"), value))
        return 0;
    const char* text = value.GetText();
    i32 version = 0;
    bool any = false;
    // Reads leading digits and stops at the first other character: "123b" gives 123, while "v12"
    // and "-5" give 0.
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        any = true;
        // Keeps the next step inside an i32: the largest value let through is 100000000, which can
        // grow to 1000000009. Later digits are dropped, so "1234567890" gives 123456789.
        if (version > 100000000)
            break;
        version = version * 10 + (*text - '0');
    }
    return any ? version : 0;
}

// The build number is padded to at least four digits and never cut: 57 gives "0.01.0057" and 12345
// gives "0.01.12345".
const char* OstrelGame::GetVersionString()
{
    return ZTempString::Format("%d.%02d.%04d", 0, 1, GetGameVersion());
}

// ---- Start-up -------------------------------------------------------------------------

void OstrelGame::addStreamSources()
{
    ZBaseGame::addStreamSources();
    ZStreamMgr* streams = ZStreamMgr::GetInstance();
    char saves[ZFileUtil::kMaxPath];
    if (GetUserFolderPath("Saves/", saves, sizeof(saves), GetProductName(), true))
        streams->AddFolderSource(saves);
    // AddPackageSource skips a package that is not there.
    for (const char* package : {"Ostrel.zpk", "OstrelHeavy.zpk", "OstrelVersion.zpk"})
        streams->AddPackageSource(package);

    // Mod packages the sources so far list: a folder's with its path, a
    // package's from the program's folder.
    ZArray<ZString> mods;
    // The count is taken once and the mod paths are collected before being added, so the source
    // list does not change during the walk, and the mod packages are not searched for further
    // packages.
    const u32 count = streams->GetSourceCount();
    for (u32 i = 0; i < count; ++i)
    {
        ZArray<ZString> names;
        if (const char* folder = streams->GetFolderSource(i))
        {
            ZFileUtil::ListFiles(folder, "*.opk", names, false);
            for (const ZString& name : names)
                mods.Add(ZString(folder) + name);
        }
        else if (ZPackage* package = streams->GetPackageSource(i))
        {
            package->FindFiles(names, "*.opk");
            for (const ZString& name : names)
                mods.Add(name);
        }
    }
    for (const ZString& path : mods)
        streams->AddPackageSource(path.GetText());
}

// The variables are given the addresses of members, so the game object has to stay in place while
// they are in use.
void OstrelGame::registerConfigVars()
{
    ZBaseGame::registerConfigVars();
    const ZHashedString top;
    const ZHashedString crt("CRT");
    const ZHashedString ntsc("NTSC");
    const ZHashedString video("Video");
    const ZHashedString lighting("Lighting");
    const ZHashedString audio("Audio");
    const ZHashedString reverb("Reverb");

    ZConfigVars::RegisterFloat(crt, ZHashedString("PixelAspectRatio"), &PixelAspectRatio, 8.0f / 7.0f);
    ZConfigVars::RegisterFloat(crt, ZHashedString("PixelSharpness"), &PixelSharpness, 0.3f, OnPixelSharpnessChanged);
    SetRange(crt, "PixelAspectRatio", 0.02f, 0.5f, 2.0f);
    SetRange(crt, "PixelSharpness", 0.02f, 0.0f, 1.0f);

    // The rest of [CRT], in order; PersColor and ForceCameraEffects sit
    // between them.
    static const FloatVar kCRT[] = {
        {"Overscan", &OstrelGame::Overscan, 0.98f, 0.02f, 0.8f, 2.0f},
        {"Sharp", &OstrelGame::Sharp, 0.33f, 0.08f, 0.0f, 2.0f},
        {"Pers", &OstrelGame::Pers, 0.6f, 0.02f, 0.0f, 1.0f},
        {"Bleed", &OstrelGame::Bleed, 0.5f, 0.04f, 0.0f, 2.0f},
        {"Dim", &OstrelGame::Dim, 0.5f, 0.04f, 0.0f, 2.0f},
        {"Sat", &OstrelGame::Sat, 1.35f, 0.08f, 0.0f, 4.0f},
        {"Bloom", &OstrelGame::Bloom, 0.25f, 0.04f, 0.0f, 2.0f},
        {"BloomPower", &OstrelGame::BloomPower, 1.0f, 0.08f, 0.5f, 4.0f},
        {"Refl", &OstrelGame::Refl, 0.45f, 0.04f, 0.0f, 2.0f},
        {"Barrel", &OstrelGame::Barrel, -0.07f, 0.04f, -0.5f, 2.0f},
        {"ScanBright", &OstrelGame::ScanBright, 0.45f, 0.02f, 0.0f, 1.0f},
        {"ScanOpacity", &OstrelGame::ScanOpacity, 1.0f, 0.04f, 0.0f, 2.0f},
        {"NTSC", &OstrelGame::NTSC, 0.26f, 0.02f, 0.0f, 1.0f},
        {"NTSCBlend", &OstrelGame::NTSCBlend, 1.0f, 0.02f, 0.0f, 1.0f},
        {"NTSCLUTBlend", &OstrelGame::NTSCLUTBlend, 0.8f, 0.02f, 0.0f, 1.0f},
        {"ChrAbbSpread", &OstrelGame::ChrAbbSpread, 0.015f, 0.002f, 0.0f, 0.2f},
        {"ChrAbbColor", &OstrelGame::ChrAbbColor, 1.0f, 0.02f, 0.0f, 1.0f},
        {"GrainIntensity", &OstrelGame::GrainIntensity, 0.15f, 0.02f, 0.0f, 1.0f},
        {"CameraEffects", &OstrelGame::CameraEffects, 1.0f, 0.02f, 0.0f, 1.0f},
        {"ShakyCam", &OstrelGame::ShakyCam, 0.5f, 0.02f, 0.0f, 4.0f},
        {"ShakyCamRoll", &OstrelGame::ShakyCamRoll, 0.5f, 0.02f, 0.0f, 4.0f},
        {"ShakyCamFOV", &OstrelGame::ShakyCamFOV, 0.5f, 0.02f, 0.0f, 4.0f},
        {"ShakyCamPower", &OstrelGame::ShakyCamPower, 1.0f, 0.02f, 0.5f, 4.0f},
        {"ShakyCamSpeed", &OstrelGame::ShakyCamSpeed, 1.0f, 0.02f, 0.0f, 4.0f},
    };
    // Registration follows the table's order. The name tests slot PersColor in directly after Pers
    // and ForceCameraEffects directly after CameraEffects, so moving those rows moves their
    // companions too.
    for (const FloatVar& v : kCRT)
    {
        const ZString name(v.name);
        // Applying the member pointer to `this` gives the address of this object's field.
        // CameraEffects is the one row with a callback, because its value decides whether a pass
        // is enabled.
        ZConfigVars::RegisterFloat(crt, ZHashedString(v.name), &(this->*v.field), v.value,
                                   name == ZString("CameraEffects") ? OnCameraEffectsChanged : nullptr);
        if (name == ZString("Pers"))
            ZConfigVars::RegisterColor(crt, ZHashedString("PersColor"), PersColor, 1.0f, 0.95f, 0.9f, 0.0f);
        if (name == ZString("CameraEffects"))
            ZConfigVars::RegisterBool(crt, ZHashedString("ForceCameraEffects"), &ForceCameraEffects, false,
                                      OnCameraEffectsChanged);
    }
    // Registered outside the table so that it comes after all of its rows; its range therefore has
    // to be set by hand below.
    ZConfigVars::RegisterFloat(crt, ZHashedString("FilmicFOV"), &FilmicFOV, 24.0f);
    for (const FloatVar& v : kCRT)
        SetRange(crt, v.name, v.step, v.minimum, v.maximum);
    // FOV is not registered in this function. SetRange finds or adds it by name, so the range can
    // be attached here all the same.
    SetRange(top, "FOV", 2.0f, 0.05f, 60.0f);
    SetRange(crt, "FilmicFOV", 2.0f, 0.05f, 60.0f);

    // The three values shape one look-up texture, so a change to one of them rebuilds it all.
    // Tint's range is its default plus or minus 0.5.
    ZConfigVars::RegisterFloat(ntsc, ZHashedString("Tint"), &Tint, 5.1831856f, OnNTSCChanged);
    ZConfigVars::RegisterFloat(ntsc, ZHashedString("IScalar"), &IScalar, 1.75f, OnNTSCChanged);
    ZConfigVars::RegisterFloat(ntsc, ZHashedString("QScalar"), &QScalar, 1.0f, OnNTSCChanged);
    SetRange(ntsc, "Tint", 0.02f, 4.6831856f, 5.6831856f);
    SetRange(ntsc, "IScalar", 0.08f, 0.25f, 4.0f);
    SetRange(ntsc, "QScalar", 0.08f, 0.25f, 4.0f);

    ZConfigVars::RegisterFloat(video, ZHashedString("BloomDown"), &BloomDown, 0.025f);
    ZConfigVars::RegisterFloat(video, ZHashedString("BloomUp"), &BloomUp, 0.025f);
    // The bloom's reach, a fraction of the picture's height: none to a
    // quarter of the picture.
    SetRange(video, "BloomDown", 0.005f, 0.0f, 0.25f);
    SetRange(video, "BloomUp", 0.005f, 0.0f, 0.25f);
    ZConfigVars::RegisterBool(lighting, ZHashedString("ShowBorder"), &ShowBorder, true, OnShowBorderChanged);
    ZConfigVars::RegisterFloat(lighting, ZHashedString("BorderBrightness"), &BorderBrightness, 0.06f);
    SetRange(lighting, "BorderBrightness", 0.04f, 0.0f, 2.0f);

    ZConfigVars::RegisterBool(video, ZHashedString("CRTSim"), &CRTSim, true, OnCRTSimChanged);
    ZConfigVars::RegisterBool(top, ZHashedString("ShowInteractPrompts"), &ShowInteractPrompts, true);
    static const FloatVar kLighting[] = {
        {"DiffuseLight", &OstrelGame::DiffuseLight, 0.5f, 0.04f, 0.0f, 2.0f},
        {"SpecularLight", &OstrelGame::SpecularLight, 0.35f, 0.1f, 0.0f, 5.0f},
        {"SpecularPower", &OstrelGame::SpecularPower, 50.0f, 4.0f, 5.0f, 200.0f},
        {"FresnelLight", &OstrelGame::FresnelLight, 1.0f, 0.2f, 0.0f, 10.0f},
        {"LightPosX", &OstrelGame::LightPosX, 5.0f, 0.8f, -20.0f, 20.0f},
        {"LightPosY", &OstrelGame::LightPosY, -10.0f, 0.8f, -20.0f, 20.0f},
    };
    for (const FloatVar& v : kLighting)
        ZConfigVars::RegisterFloat(lighting, ZHashedString(v.name), &(this->*v.field), v.value);
    for (const FloatVar& v : kLighting)
        SetRange(lighting, v.name, v.step, v.minimum, v.maximum);

    // The switch lives under Audio and its parameters under Reverb. All six share one callback
    // because they travel to the voice as a single packed word.
    ZConfigVars::RegisterBool(audio, ZHashedString("Reverb"), &Reverb, true, OnReverbChanged);
    ZConfigVars::RegisterFloat(reverb, ZHashedString("HighDelay"), &HighDelay, 200.0f, OnReverbChanged);
    ZConfigVars::RegisterFloat(reverb, ZHashedString("LowDelay"), &LowDelay, 40.0f, OnReverbChanged);
    ZConfigVars::RegisterFloat(reverb, ZHashedString("DryMix"), &DryMix, 1.0f, OnReverbChanged);
    ZConfigVars::RegisterFloat(reverb, ZHashedString("WetMix"), &WetMix, 0.2f, OnReverbChanged);
    ZConfigVars::RegisterFloat(reverb, ZHashedString("AttenSpeed"), &AttenSpeed, 5.0f, OnReverbChanged);
    // What the reverb word can carry: the delays in milliseconds (ten and
    // eight bits), the mixes in fifteenths of 0 to 1, the attenuation
    // speed 0 to 15.
    SetRange(reverb, "HighDelay", 1.0f, 0.0f, 1023.0f);
    SetRange(reverb, "LowDelay", 1.0f, 0.0f, 255.0f);
    // One step equals one unit of the four-bit mix field; a smaller step could leave the packed
    // word unchanged.
    SetRange(reverb, "DryMix", 1.0f / 15.0f, 0.0f, 1.0f);
    SetRange(reverb, "WetMix", 1.0f / 15.0f, 0.0f, 1.0f);
    SetRange(reverb, "AttenSpeed", 1.0f, 0.0f, 15.0f);
    // The daily-challenge service's host ("name" or "name:port"); no
    // built-in value.
    ZConfigVars::RegisterHashedString(ZHashedString("Web"), ZHashedString("DailiesHost"), &DailiesHost,
                                      ZHashedString("").GetValue());
}

// ---- Controls ----------------------------------------------------------------------------

void OstrelGame::CreateControls()
{
    ZControlMap* map = ZControlMap::GetInstance();
    const ZHashedString gameplay("Gameplay");
    const ZHashedString overworld("Overworld");
    map->AddGroup(gameplay, true, true, false, false);
    for (const char* control : kGameplayControls)
        map->AddControl(gameplay, ZHashedString(control), false);
    map->AddGroup(overworld, true, true, false, false);
    for (const char* control : kOverworldControls)
        map->AddControl(overworld, ZHashedString(control), false);

    // These controls are meant to sit on the same input: the default table binds keys 200, 72 and
    // 17 to both Jump and Enter.
    ZArray<ZHashedString> up;
    for (const char* control : {"Jump", "Enter", "Interact", "ClimbUp", "AimUp", "UpThrust"})
        up.Add(ZHashedString(control));
    map->AddSharedBindingSet(gameplay, up);
    ZArray<ZHashedString> down;
    for (const char* control : {"JumpDown", "Crouch", "AimDown", "DownThrust"})
        down.Add(ZHashedString(control));
    map->AddSharedBindingSet(gameplay, down);

    // The arguments go north, south, east, west, which is not the order of kOverworldControls.
    if (ZDirectionalControl* directional =
            map->AddDirectionalControl(overworld, ZHashedString("MoveNorth"), ZHashedString("MoveSouth"),
                                       ZHashedString("MoveEast"), ZHashedString("MoveWest")))
    {
        directional->exponent = 1.0f;
        directional->initialRamp = 1.0f;
        directional->rampThreshold = 1.0f;
        directional->rampDelay = 0.0f;
        directional->rampRate = 1.0f;
    }
    // The base class runs last here, unlike in SetUpDefaultControlBindings, so the game's groups
    // are added ahead of whatever the base adds.
    ZBaseGame::CreateControls();
}

void OstrelGame::LoadControlBindings()
{
    ZBaseGame::LoadControlBindings();
}

void OstrelGame::SetUpDefaultControlBindings()
{
    ZBaseGame::SetUpDefaultControlBindings();
    ZControlMap* map = ZControlMap::GetInstance();
    SetDefaults(map, "Gameplay", kGameplayDefaults);
    SetDefaults(map, "Overworld", kOverworldDefaults);
}

// ---- Strings, achievements, viewport, commands ------------------------------------------

void OstrelGame::AddLocStringFiles()
{
    ZBaseGame::AddLocStringFiles();
    ZUIHooks* loc = ZUIHooks::Get();
    loc->AddStringFile("Controls.txt");
    loc->AddStringFile("OstrelMenus.txt");
    loc->AddStringFile("OstrelGame.txt");
    ZArray<ZString> definitions;
    // Searches the stream sources, so addStreamSources must have run for the definitions inside
    // the game's packages and mods to be found.
    ZStreamMgr::GetInstance()->FindFiles("*.odd", definitions);
    for (const ZString& name : definitions)
    {
        EZNode root;
        root.LoadFile(name.GetText());
        const ZString file = CampaignStringFileName(root);
        // A definition without a usable ID yields an empty name and adds nothing; the loop carries
        // on with the next.
        if (!file.IsEmpty())
            loc->AddStringFile(file.GetText());
    }
}

void OstrelGame::InitAchievements()
{
    static const ZHashedString kExample("ACH_EXAMPLE");
    (void)kExample;
}

void OstrelGame::UpdateViewport()
{
    ZBaseGame::UpdateViewport();
    // The three values belong together: half of 256 is 128, and the scale is one over that half,
    // so 128 pixels come to 1.0. They are set after the base call so that they have the last word.
    PixelScale = 1.0f / 128.0f;
    FrameWidth = 256;
    HalfFrameWidth = 128;
}

void OstrelGame::ExecuteCommand(ZWordList& words)
{
    // A command handled here does not reach the base class as well.
    if (RunDeveloperCommand(words))
        return;
    ZBaseGame::ExecuteCommand(words);
}

// ---- Settings callbacks ---------------------------------------------------------------------

void OstrelGame::OnShowBorderChanged()
{
    // The callback is static and carries no object, so it has to ask for the game, which may not
    // exist when a setting changes.
    OstrelGame* game = GetExisting();
    if (game && game->MonitorDrawable)
        game->MonitorDrawable->enabled = game->ShowBorder;
}

void OstrelGame::OnPixelSharpnessChanged()
{
    OstrelGame* game = GetExisting();
    if (game && game->NoCRTPictureShader)
        game->NoCRTPictureShader->SelectTechnique(game->PixelSharpness);
}

void OstrelGame::OnCRTSimChanged()
{
    OstrelGame* game = GetExisting();
    if (!game)
        return;
    // Without a renderer the switching is skipped, but the video options further down are still
    // considered.
    if (ZRenderer* renderer = ZRenderer::GetExisting())
    {
        for (const char* name : {"NTSC Pass", "Composite Pass"})
            if (ZRenderPass* pass = renderer->FindPass(ZHashedString(name)))
                pass->enabled = game->CRTSim;
        // The two groups are kept opposite, so one of them is on at a time. SetUpLowResPasses
        // turns both off, so this has to run after it for either to be enabled.
        if (ZRenderGroup* screen = renderer->FindGroup(ZHashedString("Screen Group")))
            screen->enabled = game->CRTSim;
        if (ZRenderGroup* plain = renderer->FindGroup(ZHashedString("No CRT Group")))
            plain->enabled = !game->CRTSim;
        // CRTSim is an input to the camera-effects amount, which is 0 without it, so that pass has
        // to be judged again.
        OnCameraEffectsChanged();
    }
    // The stored size of the current mode, never one not yet set (that
    // would overwrite the windowed size with nothing).
    const i32 width = game->Fullscreen ? game->WidthFullscreen : game->WidthWindowed;
    const i32 height = game->Fullscreen ? game->HeightFullscreen : game->HeightWindowed;
    if (width > 0 && height > 0)
        game->ApplyVideoOptions();
}

void OstrelGame::OnReverbChanged()
{
    OstrelGame* game = GetExisting();
    // Before the voice exists nothing is sent; the values stay in the members and go out with the
    // next change made once there is a voice.
    if (!game || !game->TuneVoice)
        return;
    game->TuneVoice->SendCommand(PackReverbWord(game->Reverb, game->HighDelay, game->LowDelay, game->DryMix,
                                                game->WetMix, game->AttenSpeed));
}

void OstrelGame::OnCameraEffectsChanged()
{
    OstrelGame* game = GetExisting();
    ZRenderer* renderer = ZRenderer::GetExisting();
    if (!game || !renderer)
        return;
    if (ZRenderPass* pass = renderer->FindPass(ZHashedString("Camera Effects Pass")))
        pass->enabled = game->GetCameraEffectsAmount() > 0.0f;
}

// The number of open menus and their fades feed the amount, so the pass is judged again whenever
// the stack changes.
bool OstrelGame::OnMenuStackChanged()
{
    OnCameraEffectsChanged();
    return false;
}

// Gathers the live state for ComputeCameraEffectsAmount. When a manager does not exist, its inputs
// keep the values CameraEffectsInputs starts with.
f32 OstrelGame::GetCameraEffectsAmount()
{
    static const ZHashedString kIntro("Intro Splash Cinematic");
    CameraEffectsInputs in;
    in.crtSim = CRTSim;
    in.forceCameraEffects = ForceCameraEffects;
    in.cameraEffects = CameraEffects;
    in.devMode = DevMode;
    if (ZCinematicMgr* cinematics = ZCinematicMgr::GetExisting())
        in.introSplash = cinematics->Contains(kIntro);
    if (ZMenuMgr* menus = ZMenuMgr::GetExisting())
    {
        in.openMenus = menus->stack.Count();
        in.menuOpacity = menus->fade;
        // The top menu gets a pointer to the opacity and may change it, so the manager's fade has
        // to be stored first.
        if (ZMenu* top = menus->GetTopMenu())
            top->AdjustOpacity(&in.menuOpacity);
        in.topMenuFade = in.openMenus > 0 ? menus->GetTopMenuFade() : 0.0f;
    }
    return ComputeCameraEffectsAmount(in);
}

f32 OstrelGame::GetEffectiveFieldOfView()
{
    return BlendFieldOfView(FOV, FilmicFOV, GetCameraEffectsAmount());
}

void OstrelGame::SetUpCameraProjection()
{
    ZCamera* camera = GetCamera();
    if (!camera)
        return;
    const CameraPlacement place = PlaceCameraForFieldOfView(GetEffectiveFieldOfView());
    // Places the camera back along negative x, so the origin lies at the distance worked out for
    // this angle. Position and planes depend on the angle and must be updated together when it
    // changes.
    camera->SetPosition(ZVector3(-place.distance, 0.0f, 0.0f));
    camera->SetNearPlane(place.nearPlane);
    camera->SetFarPlane(place.farPlane);
}

ZShaderBase* OstrelGame::CreateMenuUnderlayShader()
{
    OstrelMenuUnderlayShader* shader = new OstrelMenuUnderlayShader();
    shader->AcquireResources();
    return shader;
}

// ---- Dialog sounds and data paths -----------------------------------------------------------

void OstrelGame::OnDialogEvent(i32 code)
{
    static const ZHashedString kText("DialogText");
    static const ZHashedString kAction("DialogAction");
    if (!TuneVoice)
        return;
    switch (code)
    {
    // Codes 1 and 6 stop the sound that code 5 starts, matched by the name kText. The action sound
    // of codes 3 and 4 plays under its own name, so stopping the text does not name it.
    case 1:
    case 6:
        TuneVoice->StopTune(kText);
        break;
    case 3:
    case 4:
    {
        ZMultiSynthTune tune;
        ZMultiSynth::LoadTune(tune, "dialog_opt.zms", 205, 1);
        TuneVoice->PlayTune(tune, kAction, 2, false);
        break;
    }
    case 5:
    {
        ZMultiSynthTune tune;
        ZMultiSynth::LoadTune(tune, "dialog.zms", 200, 1);
        TuneVoice->PlayTune(tune, kText, 2, false);
        break;
    }
    default:
        break;
    }
}

void OstrelGame::BuildDataPath(ZString& out, const char* path)
{
    // A name from content that would leave the content sources finds nothing.
    if (!IsContainedContentName(path, "Data path"))
    {
        out = ZString();
        return;
    }
    const ZString name(path ? path : "");
    ZStreamMgr* streams = ZStreamMgr::GetInstance();
    const ZString kernel = KernelPrefix + name;
    const ZString campaign = CampaignPrefix + name;
    // The first match wins: the name as given, then with KernelPrefix, then with CampaignPrefix. A
    // plain or kernel file therefore hides a campaign file of the same name, and no match gives an
    // empty string.
    if (streams->FindSource(name.GetText(), false) >= 0)
        out = name;
    else if (streams->FindSource(kernel.GetText(), false) >= 0)
        out = kernel;
    else if (streams->FindSource(campaign.GetText(), false) >= 0)
        out = campaign;
    else
        out = ZString();
}

// ---- NTSC look-up ---------------------------------------------------------------------------

void OstrelGame::OnNTSCChanged()
{
    OstrelGame* game = GetExisting();
    // CreateNTSCLookUp calls this again once the texture exists, so changes made earlier still
    // reach it through the members.
    if (!game || !game->NTSCLUTTexture)
        return;
    u32 table[ZNESPalette::kEntries];
    ZNESPalette::Generate(table, game->Tint, game->IScalar, game->QScalar);
    ZBitmap picture;
    ZNESPalette::BuildLUT(picture, table);
    u32 pitch = 0;
    u8* bits = static_cast<u8*>(game->NTSCLUTTexture->LockRect(&pitch));
    if (!bits)
        return;
    // Copies just the area both share, so neither the texture nor the picture is read or written
    // past its edge if their sizes differ.
    const i32 width = game->NTSCLUTTexture->width < picture.width ? game->NTSCLUTTexture->width : picture.width;
    const i32 height = game->NTSCLUTTexture->height < picture.height ? game->NTSCLUTTexture->height : picture.height;
    for (i32 y = 0; y < height; ++y)
    {
        // Rows are stepped by the pitch, which can be larger than four bytes per pixel. The
        // widening to u64 comes before the multiplication so that the offset cannot wrap at 32
        // bits.
        u8* row = bits + static_cast<u64>(y) * pitch;
        for (i32 x = 0; x < width; ++x)
        {
            const ZColor32 c = picture.GetPixel(x, y);
            // The bytes go in as blue, green, red, alpha, the order in memory of a little-endian
            // 32-bit ARGB pixel.
            row[4 * x + 0] = c.blue;
            row[4 * x + 1] = c.green;
            row[4 * x + 2] = c.red;
            row[4 * x + 3] = c.alpha;
        }
    }
    game->NTSCLUTTexture->UnlockRect();
}

void OstrelGame::CreateNTSCLookUp()
{
    ZTextureMgr* textures = ZTextureMgr::GetExisting();
    // An existing texture is kept, so repeated calls are harmless; after a failed attempt the
    // pointer is still null and a later call tries again.
    if (!textures || NTSCLUTTexture)
        return;
    NTSCLUTTexture = textures->AcquireBlankTexture(ZHashedString("NTSC_LUT_Texture"), ZNESPalette::kLUTWidth,
                                                   ZNESPalette::kLUTHeight);
    OnNTSCChanged();
}
