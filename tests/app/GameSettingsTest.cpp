// The game object's settings, controls, string files and the small
// computations other game code reads: the camera-effects amount, the
// effective field of view and camera placement, the reverb word, and the
// NES palette with its look-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../display/DisplayTestUtil.h"
#include "common/ChildProcess.h"
#include "common/TestTempFolder.h"
#include "audio/ZMultiSynth.h"
#include "core/EZNode.h"
#include "core/ZStreamMgr.h"
#include "core/ZHashedString.h"
#include "core/ZTempHome.h"
#include "game/ZConfigVars.h"
#include "game/ZConsole.h"
#include "game/app/OstrelGame.h"
#include "game/display/CRTShaders.h"
#include "game/display/TelevisionState.h"
#include "game/display/ZNESPalette.h"
#include "input/ZControlMap.h"

namespace
{
// Tests that need the settings registry or the game object use this fixture, which rebuilds both
// for each test, so a value written by one test can't reach the next. The plain TEST cases further
// down call free or static functions and do without it.
class GameSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The registry is static and its entries point into the game object (var->member), so it
        // is emptied before the old object goes and the new one registers its settings. Entries
        // left over would point at freed memory.
        ZConfigVars::Clear();
        ZCore::DestroyInstance();
        game = OstrelGame::GetInstance();
        game->DoLogging = false;
        game->registerConfigVars();
        // Set a second time so that the flag is false in the test body whatever registering the
        // settings left in it.
        game->DoLogging = false;
    }
    void TearDown() override
    {
        // The control map is a singleton of its own that the bindings test fills. Dropping it here
        // keeps its groups from reaching a later test that counts or indexes them.
        ZControlMap::DestroyInstance();
        ZCore::DestroyInstance();
        ZConfigVars::Clear();
    }
    // The game object's player folders in a home of the test's own.
    ZTempHome home;
    // Borrowed from the singleton: valid from SetUp until TearDown destroys the instance, and not
    // to be deleted by a test.
    OstrelGame* game = nullptr;
};

// Lists the section names in registry order. Sections store a hash, so the text is looked up from
// it, and a section without text is listed as an empty string because std::string can't be built
// from null.
std::vector<std::string> SectionNames()
{
    std::vector<std::string> out;
    for (u32 i = 0; i < ZConfigVars::GetSectionCount(); ++i)
    {
        const char* name = ZHashedString::FromValue(ZConfigVars::GetSection(i)->sectionId).GetString();
        out.push_back(name ? name : "");
    }
    return out;
}

// Compares sections by hash value and collects the names in the order the section holds them. A
// section that isn't registered gives an empty list, not an error.
std::vector<std::string> VarNames(const char* section)
{
    std::vector<std::string> out;
    for (u32 i = 0; i < ZConfigVars::GetSectionCount(); ++i)
    {
        ZConfigSection* s = ZConfigVars::GetSection(i);
        if (s->sectionId != ZHashedString(section).GetValue())
            continue;
        for (const ZConfigVar& v : s->vars)
            out.push_back(ZHashedString::FromValue(v.nameId).GetString());
    }
    return out;
}
} // namespace

TEST_F(GameSettingsTest, SectionsAndVariablesFollowTheRegistrationOrder)
{
    // The whole list is compared, so a variable that is missing, added or moved fails the test. A
    // new CRT setting has to be entered here at its place.
    const std::vector<std::string> crt = {
        "PixelAspectRatio", "PixelSharpness", "Overscan",      "Sharp",        "Pers",          "PersColor",
        "Bleed",            "Dim",            "Sat",           "Bloom",        "BloomPower",    "Refl",
        "Barrel",           "ScanBright",     "ScanOpacity",   "NTSC",         "NTSCBlend",     "NTSCLUTBlend",
        "ChrAbbSpread",     "ChrAbbColor",    "GrainIntensity", "CameraEffects", "ForceCameraEffects",
        "ShakyCam",         "ShakyCamRoll",   "ShakyCamFOV",   "ShakyCamPower", "ShakyCamSpeed", "FilmicFOV"};
    EXPECT_EQ(VarNames("CRT"), crt);
    EXPECT_EQ(VarNames("NTSC"), (std::vector<std::string>{"Tint", "IScalar", "QScalar"}));
    EXPECT_EQ(VarNames("Lighting"),
              (std::vector<std::string>{"ShowBorder", "BorderBrightness", "DiffuseLight", "SpecularLight",
                                        "SpecularPower", "FresnelLight", "LightPosX", "LightPosY"}));
    EXPECT_EQ(VarNames("Reverb"),
              (std::vector<std::string>{"HighDelay", "LowDelay", "DryMix", "WetMix", "AttenSpeed"}));
    const std::vector<std::string> video = VarNames("Video");
    // Stepping three back from end() is valid only with three or more names, so the test stops
    // here otherwise. Just the tail is compared, which leaves room for other variables registered
    // earlier in the section.
    ASSERT_GE(video.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(video.end() - 3, video.end()),
              (std::vector<std::string>{"BloomDown", "BloomUp", "CRTSim"}));
    EXPECT_EQ(VarNames("Audio").back(), "Reverb");

    const std::vector<std::string> sections = SectionNames();
    // Gives the index of a section or -1. The checks are relative to CRT, so sections registered
    // before it may grow in number, but NTSC, Lighting and Reverb must follow it directly, with
    // Reverb as the last of the registry.
    const auto at = [&](const char* name) {
        for (size_t i = 0; i < sections.size(); ++i)
            if (sections[i] == name)
                return static_cast<int>(i);
        return -1;
    };
    EXPECT_EQ(at("NTSC"), at("CRT") + 1);
    EXPECT_EQ(at("Lighting"), at("CRT") + 2);
    EXPECT_EQ(at("Reverb"), at("CRT") + 3);
    EXPECT_EQ(at("Reverb"), static_cast<int>(sections.size()) - 1);
}

TEST_F(GameSettingsTest, DefaultsStepsAndRanges)
{
    struct Case
    {
        const char* section;
        const char* name;
        f32 value;
        bool ranged;
        f32 step, minimum, maximum;
    };
    // Some numbers hang together. The Tint range is the default plus and minus 0.5. WetMix steps
    // by 1/15 because the reverb word stores it in four bits: 0.2 is three steps. HighDelay ends
    // at 1023, the largest value its ten bits hold.
    const Case cases[] = {
        {"CRT", "PixelAspectRatio", 8.0f / 7.0f, true, 0.02f, 0.5f, 2.0f},
        {"CRT", "Barrel", -0.07f, true, 0.04f, -0.5f, 2.0f},
        {"CRT", "ChrAbbSpread", 0.015f, true, 0.002f, 0.0f, 0.2f},
        {"CRT", "FilmicFOV", 24.0f, true, 2.0f, 0.05f, 60.0f},
        {"NTSC", "Tint", 5.1831856f, true, 0.02f, 4.6831856f, 5.6831856f},
        {"NTSC", "IScalar", 1.75f, true, 0.08f, 0.25f, 4.0f},
        {"Lighting", "SpecularPower", 50.0f, true, 4.0f, 5.0f, 200.0f},
        {"Lighting", "LightPosY", -10.0f, true, 0.8f, -20.0f, 20.0f},
        {"Lighting", "BorderBrightness", 0.06f, true, 0.04f, 0.0f, 2.0f},
        {"Video", "BloomDown", 0.025f, true, 0.005f, 0.0f, 0.25f},
        {"Reverb", "HighDelay", 200.0f, true, 1.0f, 0.0f, 1023.0f},
        {"Reverb", "WetMix", 0.2f, true, 1.0f / 15.0f, 0.0f, 1.0f},
        {"", "FOV", 15.0f, true, 2.0f, 0.05f, 60.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The top level is named by a default-constructed hash, so an empty section text is turned
        // into that instead of being hashed.
        const ZHashedString section = *c.section ? ZHashedString(c.section) : ZHashedString();
        ZConfigVar* var = ZConfigVars::FindOrAddVar(section, ZHashedString(c.name));
        // The type must be settled before the member is read: the cast to f32* below is right for
        // a float variable and for no other type.
        ASSERT_EQ(var->type, kConfigVarFloat);
        EXPECT_FLOAT_EQ(*static_cast<f32*>(var->member), c.value);
        EXPECT_EQ(var->hasRange, c.ranged);
        if (c.ranged)
        {
            EXPECT_FLOAT_EQ(var->step.GetFloat(), c.step);
            EXPECT_FLOAT_EQ(var->minimum.GetFloat(), c.minimum);
            EXPECT_FLOAT_EQ(var->maximum.GetFloat(), c.maximum);
        }
    }
    EXPECT_FALSE(ZConfigVars::FindOrAddVar(ZHashedString("CRT"), ZHashedString("ForceCameraEffects"))->hasRange);
    // The colours: red, green, blue and alpha each from 0 to 1.
    for (const auto& [section, name] : {std::pair{"CRT", "PersColor"}, {"Video", "BackgroundColor"}})
    {
        const ZConfigVar* colour = ZConfigVars::FindOrAddVar(ZHashedString(section), ZHashedString(name));
        ASSERT_EQ(colour->type, kConfigVarColor) << name;
        EXPECT_TRUE(colour->hasRange) << name;
        // A colour holds its limits per channel, so each of the four is checked, alpha included.
        for (u32 i = 0; i < 4; ++i)
        {
            EXPECT_EQ(colour->minimum.GetColor(i), 0.0f) << name << " " << i;
            EXPECT_EQ(colour->maximum.GetColor(i), 1.0f) << name << " " << i;
        }
    }
    EXPECT_FALSE(ZConfigVars::FindOrAddVar(ZHashedString("Video"), ZHashedString("CRTSim"))->hasRange);
    EXPECT_FALSE(ZConfigVars::FindOrAddVar(ZHashedString(), ZHashedString("ShowInteractPrompts"))->hasRange);
    EXPECT_TRUE(game->CRTSim && game->ShowBorder && game->Reverb && game->ShowInteractPrompts);
    EXPECT_FALSE(game->ForceCameraEffects);
    EXPECT_FLOAT_EQ(game->PersColor[1], 0.95f);
    // The engine's FOV keeps its callback.
    EXPECT_NE(ZConfigVars::FindOrAddVar(ZHashedString(), ZHashedString("FOV"))->onChanged, nullptr);
    EXPECT_EQ(game->GetDefaultFOV(), 15.0f);
    EXPECT_EQ(game->GetDefaultMusicVolume(), 0.4f);
}

// Every number setting of the registry keeps to a range (a far value is
// taken as the nearer end, with its log line), but for the three whose own
// change rule gives one of their values whatever is written.
TEST_F(GameSettingsTest, EveryNumberSettingKeepsToARangeOrItsOwnRule)
{
    // Keys have the form section, dot, name. A variable of a section without a name would start
    // with the dot, as in ".FOV".
    const std::vector<std::string> ownRule = {"Video.FXAA", "Video.Tate", "Accessibility.ColorBlindType"};
    u32 numbers = 0;
    for (u32 i = 0; i < ZConfigVars::GetSectionCount(); ++i)
    {
        const ZConfigSection* section = ZConfigVars::GetSection(i);
        const char* sectionName = ZHashedString::FromValue(section->sectionId).GetString();
        for (const ZConfigVar& var : section->vars)
        {
            // Switches and other kinds without a numeric value have no range to check and are not
            // counted.
            if (var.type != kConfigVarInt && var.type != kConfigVarFloat && var.type != kConfigVarColor)
                continue;
            ++numbers;
            const std::string name = std::string(sectionName ? sectionName : "") + "." +
                                     ZHashedString::FromValue(var.nameId).GetString();
            const bool own = std::find(ownRule.begin(), ownRule.end(), name) != ownRule.end();
            // Works in both directions: a number setting without a range fails, and so does a
            // listed one that has gained a range. A setting moved from one group to the other must
            // also be changed in the list above.
            EXPECT_EQ(var.hasRange, !own) << name;
        }
    }
    // Keeps the test from passing on an empty or half-filled registry, where the loop would have
    // little or nothing to check.
    EXPECT_GT(numbers, 60u);
}

// The settings that kept any number: far values are taken as the nearer
// end of what each means, and the reverb they make, at its loudest and
// longest, holds finite values.
TEST_F(GameSettingsTest, FarValuesOfTheBloomTheReverbTheDemoPromptsAndTheScreenshotNumberAreKept)
{
    const struct
    {
        const char* section; // null at the top level
        const char* name;
        f32 low, high;       // what a far negative and a far positive number are kept as
    } cases[] = {
        {"Video", "BloomDown", 0.0f, 0.25f},     {"Video", "BloomUp", 0.0f, 0.25f},
        {"Reverb", "HighDelay", 0.0f, 1023.0f},  {"Reverb", "LowDelay", 0.0f, 255.0f},
        {"Reverb", "DryMix", 0.0f, 1.0f},        {"Reverb", "WetMix", 0.0f, 1.0f},
        {"Reverb", "AttenSpeed", 0.0f, 15.0f},   {nullptr, "DemoModeHLD", 0.0f, 3.0f},
        {nullptr, "ScreenshotNumber", 0.0f, 2147483647.0f},
    };
    for (const auto& c : cases)
    {
        const ZHashedString section = c.section ? ZHashedString(c.section) : ZHashedString();
        const ZHashedString name(c.name);
        const ZConfigVar* var = ZConfigVars::FindOrAddVar(section, name);
        // Reads the current value as a float for either type, so that one comparison serves whole
        // and fractional settings.
        const auto current = [&] {
            return var->type == kConfigVarInt ? static_cast<f32>(var->GetCurrent().GetInt())
                                              : var->GetCurrent().GetFloat();
        };
        // A whole setting takes whole numbers only (1e30 is none of them).
        const bool whole = var->type == kConfigVarInt;
        // For a whole setting the large value is 1e9, and the result is the smaller of that and
        // the top end: an end of 3 gives 3, while ScreenshotNumber's end lies above 1e9, so 1e9
        // itself is kept. An f32 holds 1e9 exactly, which lets the check below compare without a
        // tolerance.
        const auto far = whole ? std::vector<std::pair<const char*, f32>>{{"-1e9", c.low}, {"-1", c.low},
                                                                          {"1e9", std::min(c.high, 1e9f)}}
                               : std::vector<std::pair<const char*, f32>>{{"-1e9", c.low}, {"1e30", c.high},
                                                                          {"3.4e38", c.high}};
        for (const auto& [text, kept] : far)
        {
            SCOPED_TRACE(std::string(c.name) + " <- " + text);
            // Goes through the registry's text path, where the range is applied. Writing the
            // member directly would bypass what is being tested.
            ZConfigVars::SetFromText(text, section, name);
            EXPECT_EQ(current(), kept);
        }
        ZConfigVars::ResetVar(section, name);
    }

    // The long delay and both mixes go to their top ends, the short delay and the attenuation to
    // their bottom ends. This is the combination the test takes as the loudest and longest.
    for (const char* name : {"HighDelay", "DryMix", "WetMix"})
        ZConfigVars::SetFromText("3.4e38", ZHashedString("Reverb"), ZHashedString(name));
    for (const char* name : {"LowDelay", "AttenSpeed"})
        ZConfigVars::SetFromText("-1e9", ZHashedString("Reverb"), ZHashedString(name));
    ZMultiSynth synth(44100);
    // With the kept values 1023, 0, 1, 1 and 0 the word is 0x3FF00FF0: ten bits of high delay, a
    // low delay of 0, both mixes at 15 and an attenuation of 0.
    synth.SetReverbWord(
        PackReverbWord(true, game->HighDelay, game->LowDelay, game->DryMix, game->WetMix, game->AttenSpeed));
    // Without this a synth that made no reverb lines would pass, since the loop at the end would
    // have nothing to look at.
    ASSERT_GT(synth.GetReverbLineCount(), 0u);
    ZMultiSynthTune chord;
    // One note on each of channels 0 to 3. The note numbers are 45, 53, 61 and 69, stored with the
    // top bit set, and the velocity is the largest a byte holds.
    for (u8 channel = 0; channel < 4; ++channel)
    {
        ZTuneEvent note;
        note.command = static_cast<u8>(0x80 | channel);
        note.note = static_cast<u8>(0x80 | (45 + 8 * channel));
        note.velocity = 0xFF;
        chord.events.Add(note);
    }
    chord.priority = 1;
    chord.channelMask = 0xFF;
    synth.PlayTune(chord, ZHashedString("Chord"), 0, false);
    std::vector<i16> samples(3 * 44100);
    synth.Render(samples.data(), static_cast<u32>(samples.size()));
    for (u32 l = 0; l < synth.GetReverbLineCount(); ++l)
    {
        // Both sample arrays of a line are checked after rendering. One NaN or infinity ends the
        // test, which avoids a message for every later sample.
        const ZReverbLine& line = synth.GetReverbLine(l);
        for (u32 k = 0; k < line.length; ++k)
            ASSERT_TRUE(std::isfinite(line.committed[k]) && std::isfinite(line.preview[k])) << l << " " << k;
    }
}

TEST_F(GameSettingsTest, CRTSimulationToggleKeepsTheWindowedSize)
{
    game->Fullscreen = false;
    game->WidthWindowed = 1024;
    game->HeightWindowed = 768;
    // The setting starts out on, so the first pass is a real change, and the three passes cover
    // switching off, on and off again. The size must hold after each one, since an error could
    // also build up from toggle to toggle.
    for (bool on : {false, true, false})
    {
        game->CRTSim = on;
        // The callback is static and takes no arguments, so the member has to be written before it
        // is called.
        OstrelGame::OnCRTSimChanged();
        EXPECT_EQ(game->WidthWindowed, 1024);
        EXPECT_EQ(game->HeightWindowed, 768);
    }
    // With no stored size nothing is applied (and nothing is stored).
    game->WidthWindowed = 0;
    game->HeightWindowed = 0;
    OstrelGame::OnCRTSimChanged();
    EXPECT_EQ(game->WidthWindowed, 0);
}

TEST_F(GameSettingsTest, ControlsAndDefaultBindings)
{
    game->CreateControls();
    ZControlMap* map = ZControlMap::GetInstance();
    // Default bindings are attached to controls that exist, so the controls are created first.
    game->SetUpDefaultControlBindings();
    // Groups 0 and 1 are indexed right below, so a shorter list must stop the test here.
    ASSERT_GE(map->groups.Count(), 3u);
    EXPECT_EQ(map->groups[0]->name, ZHashedString("Gameplay"));
    EXPECT_EQ(map->groups[1]->name, ZHashedString("Overworld"));
    EXPECT_EQ(map->groups[0]->controls.Count(), 16u);
    EXPECT_EQ(map->groups[1]->controls.Count(), 4u);
    u32 gameplay = 0;
    for (ZControl* c : map->groups[0]->controls)
        gameplay += c->bindings.Count();
    u32 overworld = 0;
    for (ZControl* c : map->groups[1]->controls)
        overworld += c->bindings.Count();
    // These are totals over a group. Controls 9 to 15 have no bindings, as checked at the end, so
    // the 48 belong to the first nine controls of the gameplay group.
    EXPECT_EQ(gameplay, 48u);
    EXPECT_EQ(overworld, 28u);

    ZControl* left = map->groups[0]->controls[0];
    // The checks below pick bindings by position, up to index 6, so both the count and the order
    // of the defaults matter.
    ASSERT_EQ(left->bindings.Count(), 7u);
    EXPECT_EQ(left->bindings[0].code, 203);
    EXPECT_EQ(left->bindings[3].kind, ZInputBinding::kKindAxis);
    EXPECT_EQ(left->bindings[3].source, 34);
    EXPECT_EQ(left->bindings[4].source, ZInputBinding::kDeviceXInput);
    EXPECT_EQ(left->bindings[4].code, 0x0004);
    EXPECT_EQ(left->bindings[6].source, 4);
    // "Jump" and "Enter" share the up keys through the shared set.
    ZControl* jump = map->groups[0]->controls[2];
    ZControl* enter = map->groups[0]->controls[5];
    EXPECT_EQ(jump->bindings[0].code, 200);
    EXPECT_EQ(enter->bindings[0].code, 200);
    // Controls without defaults stay unbound.
    for (u32 i = 9; i < 16; ++i)
        EXPECT_EQ(map->groups[0]->controls[i]->bindings.Count(), 0u) << i;
}

TEST(GameSettings, CameraEffectsAmount)
{
    struct Case
    {
        const char* what;
        CameraEffectsInputs in;
        f32 expected;
    };
    // Takes the inputs in the order crtSim, force, amount, developer mode, open menus, intro, menu
    // opacity and top menu fade, so that each case fits on one line.
    const auto make = [](bool crt, bool force, f32 fx, bool dev, u32 menus, bool intro, f32 f, f32 fade) {
        CameraEffectsInputs in;
        in.crtSim = crt;
        in.forceCameraEffects = force;
        in.cameraEffects = fx;
        in.devMode = dev;
        in.openMenus = menus;
        in.introSplash = intro;
        in.menuOpacity = f;
        in.topMenuFade = fade;
        return in;
    };
    // The setting is scaled by how far a menu shows. With two menus the top menu's fade counts and
    // the opacity of 1 is ignored: 0.5 * 0.4 = 0.2. The intro uses the opacity: 1.0 * 0.3 = 0.3.
    // An open menu gives at least 0.0001, even with the setting at 0, while no menu gives exactly
    // 0. Forcing gives the full setting, but not with the CRT off.
    const Case cases[] = {
        {"a menu fully shown", make(true, false, 0.5f, false, 1, false, 1.0f, 1.0f), 0.5f},
        {"a menu faded out", make(true, false, 0.5f, false, 1, false, 0.0f, 0.0f), 0.0001f},
        {"no menu", make(true, false, 0.5f, false, 0, false, 1.0f, 1.0f), 0.0f},
        {"two menus: only the fade counts", make(true, false, 0.5f, false, 2, false, 1.0f, 0.4f), 0.2f},
        {"three menus in developer mode", make(true, false, 0.5f, true, 3, false, 0.0f, 0.0f), 0.5f},
        {"the intro splash", make(true, false, 1.0f, false, 0, true, 0.3f, 0.0f), 0.3f},
        {"forced with no menu", make(true, true, 0.7f, false, 0, false, 0.0f, 0.0f), 0.7f},
        {"forced without the CRT", make(false, true, 0.7f, false, 1, false, 1.0f, 1.0f), 0.0f},
        {"amount 0 with a menu open", make(true, false, 0.0f, false, 1, false, 1.0f, 1.0f), 0.0001f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ComputeCameraEffectsAmount(c.in), c.expected) << c.what;
}

TEST(GameSettings, ReverbWord)
{
    struct Case
    {
        bool on;
        f32 high, low, dry, wet, atten;
        u32 expected;
    };
    // From bit 20 down the fields are high delay, low delay (bit 12), dry mix (8), wet mix (4) and
    // attenuation (0). The mixes are scaled to 15, so 0.2 becomes 3 and the first word is
    // 0x0C828F35. Values outside a field stop at its ends and don't spill into a neighbour, a NaN
    // becomes 0 and leaves the other fields intact, and switched off the whole word is 0.
    const Case cases[] = {
        {true, 200, 40, 1, 0.2f, 5, (200u << 20) | (40u << 12) | (15u << 8) | (3u << 4) | 5u},
        {true, 5000, -3, 2, -1, 99, (1023u << 20) | (0u << 12) | (15u << 8) | (0u << 4) | 15u},
        {false, 200, 40, 1, 0.2f, 5, 0u},
        {true, NAN, 40, 1, 0.2f, 5, (40u << 12) | (15u << 8) | (3u << 4) | 5u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackReverbWord(c.on, c.high, c.low, c.dry, c.wet, c.atten), c.expected) << c.high;
}

TEST(GameSettings, EffectiveFieldOfViewAndCameraPlacement)
{
    const f32 rad = 3.14159265f / 180.0f;
    EXPECT_NEAR(BlendFieldOfView(15, 24, 0.0f), 15.0f, 1e-4f);
    EXPECT_NEAR(BlendFieldOfView(15, 24, 1.0f), 24.0f, 1e-4f);
    // The blend runs over the tangents of the half angles, not over the angles. tan 7.5° is about
    // 0.1317 and tan 12° about 0.2126; their mean 0.1721 gives 19.53 degrees. A plain average
    // would be 19.5, which the tolerance of 1e-4 tells apart.
    const f32 half = 2.0f * std::atan((std::tan(7.5f * rad) + std::tan(12.0f * rad)) / 2.0f) / rad;
    EXPECT_NEAR(BlendFieldOfView(15, 24, 0.5f), half, 1e-4f);
    EXPECT_NEAR(half, 19.53f, 0.01f);

    struct Case
    {
        f32 fov, distance, nearPlane, farPlane;
    };
    // The distance is 1 / tan(fov / 2), so a glass of half height 1 fills the view: 7.5958 at 15
    // degrees, 0.5774 at 120. The far plane lies 10 beyond that. The near plane is 1 in the first
    // case; in the second that would lie behind the glass, and it is 0.99 of the distance instead.
    const Case cases[] = {{15.0f, 7.5957541f, 1.0f, 17.5957541f}, {120.0f, 0.5773503f, 0.5715768f, 10.5773503f}};
    for (const Case& c : cases)
    {
        const CameraPlacement p = PlaceCameraForFieldOfView(c.fov);
        EXPECT_NEAR(p.distance, c.distance, 1e-4f) << c.fov;
        EXPECT_NEAR(p.nearPlane, c.nearPlane, 1e-4f) << c.fov;
        EXPECT_NEAR(p.farPlane, c.farPlane, 1e-4f) << c.fov;
    }
}

TEST(GameSettings, CampaignStringFiles)
{
    struct Case
    {
        const char* child;
        const char* id;
        const char* expected;
    };
    // The name is the ID of a Campaign or Kernel child with "_Strings.txt" added. A subfolder is
    // allowed, but an ID that climbs with "..", starts at the root or names a drive gives an empty
    // name, as do a missing ID and a child of another kind.
    const Case cases[] = {
        {"Campaign", "Ostrel", "Ostrel_Strings.txt"}, {"Kernel", "Core", "Core_Strings.txt"},
        {"Campaign", "sub/Camp", "sub/Camp_Strings.txt"}, {"Other", "X", ""},
        {"Campaign", nullptr, ""},                    {"Campaign", "../up", ""},
        {"Campaign", "a\\..\\b", ""},                  {"Campaign", "/rooted", ""},
        {"Kernel", "C:drive", ""},
    };
    for (const Case& c : cases)
    {
        EZNode root;
        EZNode child;
        child.SetName(ZHashedString(c.child));
        // A null id leaves the attribute off the node, which is a different input from an empty
        // one.
        if (c.id)
            child.SetValue(ZHashedString("ID"), c.id);
        root.GetChildren().Add(child);
        EXPECT_STREQ(CampaignStringFileName(root).GetText(), c.expected) << (c.id ? c.id : "(none)");
    }
}

TEST(NESPalette, GeneratedTable)
{
    u32 table[256];
    ZNESPalette::Generate(table, 5.1831856f, 1.75f, 1.0f);
    EXPECT_EQ(table[0 * 16 + 13], 0xFF000000u); // negative luma: black
    // Entries are indexed as row * 16 + column, with alpha in the top byte, then red, green and
    // blue. Column 0 is white in both row 2 and row 3.
    EXPECT_EQ(table[2 * 16 + 0], 0xFFFFFFFFu);
    EXPECT_EQ(table[3 * 16 + 0], 0xFFFFFFFFu);
    EXPECT_EQ(table[255], 0xFFFF00FFu);
    // The entries named here lie outside the colours and must be opaque black, not left as they
    // were. Entry 255, checked above, is the exception with a colour of its own.
    for (int n : {14, 15, 4 * 16, 100, 254})
        EXPECT_EQ(table[n], 0xFF000000u) << n;

    // Tint 0 with both scalars 1: column 1 has I = 0 and Q = high - low.
    u32 plain[256];
    ZNESPalette::Generate(plain, 0.0f, 1.0f, 1.0f);
    // The two signal levels of row 1. Their mean gives the luma, 0.3405, and their difference
    // gives Q, 0.681.
    const f32 low = 0.0f, high = 0.681f;
    EXPECT_EQ(plain[1 * 16 + 1], ZNESPalette::YIQToRGB((low + high) / 2, 0.0f, high - low));

    // Scalars of 0 leave every hue without chroma (grey), never NaN.
    u32 grey[256];
    ZNESPalette::Generate(grey, 0.0f, 0.0f, 0.0f);
    // Columns 1 to 12 carry the hues. Grey means that red, green and blue are equal, so red and
    // green are each compared with blue.
    for (int c = 1; c < 13; ++c)
    {
        const u32 e = grey[2 * 16 + c];
        EXPECT_EQ((e >> 16) & 0xFF, e & 0xFF) << c;
        EXPECT_EQ((e >> 8) & 0xFF, e & 0xFF) << c;
    }
    // Out-of-range inputs end and give a colour.
    for (f32 i : {1e30f, -1e30f, NAN, INFINITY})
        EXPECT_EQ(ZNESPalette::YIQToRGB(0.5f, i, 1e30f) >> 24, 0xFFu);
}

// Each channel adds its luma, I and Q parts left to right: on these tuner
// settings a sum grouped the other way lands one level off in one channel
// of one entry.
TEST(NESPalette, ChannelsSumTheirPartsInOrder)
{
    const struct
    {
        f32 tint, iScalar, qScalar;
        int entry;
        u32 colour;
    } cases[] = {
        {4.82f, 2.65f, 3.53f, 0 * 16 + 1, 0xFF002481u},  {4.98f, 2.49f, 1.29f, 1 * 16 + 12, 0xFF0071B5u},
        {5.2f, 0.57f, 0.33f, 3 * 16 + 8, 0xFFF0EC4Bu},   {5.3f, 2.89f, 3.13f, 0 * 16 + 8, 0xFF073800u},
        {5.34f, 3.61f, 2.49f, 2 * 16 + 8, 0xFF93D200u},  {5.48f, 3.69f, 2.89f, 0 * 16 + 3, 0xFF4F006Bu},
        {5.58f, 0.41f, 4.0f, 0 * 16 + 4, 0xFF460080u},
    };
    for (const auto& c : cases)
    {
        u32 table[256];
        ZNESPalette::Generate(table, c.tint, c.iScalar, c.qScalar);
        EXPECT_EQ(table[c.entry], c.colour) << c.tint << " " << c.iScalar << " " << c.qScalar;
    }
}

TEST(NESPalette, FileReadCases)
{
    u32 table[256];
    // A grey ramp: entry n has n in all three channels, so an entry read back at the wrong place
    // differs from the expected one.
    for (int n = 0; n < 256; ++n)
        table[n] = 0xFF000000u | static_cast<u32>(n * 0x010101);
    ZArray<u8> bytes;
    ZNESPalette::WriteFile(table, bytes);
    // A header of 24 bytes and 256 entries of 4 bytes each: 24 + 1024 = 1048.
    ASSERT_EQ(bytes.Count(), 1048u);
    u32 back[256];
    EXPECT_EQ(ZNESPalette::ReadFile(bytes.Data(), bytes.Count(), back), 256);
    EXPECT_EQ(std::memcmp(back, table, sizeof(back)), 0);

    struct Case
    {
        const char* what;
        i16 count;
        u32 size;
        i32 expected;
    };
    // The result is the number of entries read. The stored count is held between 0 and 256 and
    // also limited by the data: 24 + 40 + 2 bytes hold ten whole entries, and the two odd bytes
    // are dropped. A file shorter than its header gives -1, which keeps it apart from a valid file
    // with no entries.
    const Case cases[] = {
        {"negative count", -5, 1048, 0},      {"count above 256", 1000, 1048, 256},
        {"short file", 256, 24 + 4 * 10 + 2, 10}, {"no header", 256, 20, -1},
    };
    for (const Case& c : cases)
    {
        std::vector<u8> data(bytes.Data(), bytes.Data() + bytes.Count());
        // The count sits in bytes 22 and 23, low byte first: 1000 is 0x03E8 and is written as E8,
        // 03. Each case patches a fresh copy, so no count carries over.
        data[22] = static_cast<u8>(c.count & 0xFF);
        data[23] = static_cast<u8>((c.count >> 8) & 0xFF);
        EXPECT_EQ(ZNESPalette::ReadFile(data.data(), c.size, back), c.expected) << c.what;
        // The first entry past those read must be opaque black. For the short file that is entry
        // 10, which still held a grey from the case before, so the reader has to fill the rest
        // itself. The condition also keeps -1 and 256 from being used as an index.
        if (c.expected >= 0 && c.expected < 256)
        {
            EXPECT_EQ(back[c.expected], 0xFF000000u) << c.what;
        }
    }
}

TEST(NESPalette, LookUpCases)
{
    u32 generated[256];
    ZNESPalette::Generate(generated, 5.1831856f, 1.75f, 1.0f);
    ZArray<u32> lut;
    // Without a reference each cell is its own colour.
    ZNESPalette::BuildLUTPixels(nullptr, generated, lut);
    // 32 steps each of red, green and blue, laid out as 32 tiles side by side: x is blue * 32 +
    // red and y is green.
    ASSERT_EQ(lut.Count(), 1024u * 32u);
    EXPECT_EQ(lut[0], 0xFF000000u);
    EXPECT_EQ(lut[31 * 1024 + 1023], 0xFFFFFFFFu);
    // The cell for red 7, green 5 and blue 2. A step s becomes 255 * s / 31 in whole numbers,
    // giving 57, 41 and 16, so the colour is 0xFF392910.
    EXPECT_EQ(lut[5 * 1024 + 2 * 32 + 7], 0xFF000000u | ((255u * 7 / 31) << 16) | ((255u * 5 / 31) << 8) | (255u * 2 / 31));

    // The generated palette as the reference leaves its own colours alone
    // (the default look-up keeps the art's colours).
    ZNESPalette::BuildLUTPixels(generated, generated, lut);
    // The last cell is pure white, which the generated palette has at row 2, column 0, so it comes
    // back unchanged.
    EXPECT_EQ(lut[31 * 1024 + 1023], generated[2 * 16 + 0]);

    // A repeated reference colour maps to its first occurrence, column by
    // column.
    u32 reference[256];
    for (u32& e : reference)
        e = 0xFF808080u;
    reference[0 * 16 + 0] = 0xFF000000u;
    u32 marked[256];
    // Each entry carries its own index in the low byte, so a cell's colour tells which reference
    // entry was chosen. For the white cell grey is nearer than black, and the first grey going
    // down the columns is entry 16; a search along the rows would stop at entry 1.
    for (int n = 0; n < 256; ++n)
        marked[n] = 0xFF000000u | static_cast<u32>(n);
    ZNESPalette::BuildLUTPixels(reference, marked, lut);
    EXPECT_EQ(lut[0], marked[0]);
    EXPECT_EQ(lut[31 * 1024 + 1023], marked[1 * 16 + 0]); // (column 0, row 1) comes first
}

TEST(GameTunes, PackagedTunesLoadInOrderAndLoopAsWritten)
{
    // The stream manager is shared by the whole process, so sources left by other tests go first
    // and the tunes can come from this package alone. They are cleared again at the end.
    ZStreamMgr::GetInstance()->ClearSources();
    ZStreamMgr::GetInstance()->AddPackageSource((std::string(PALOVEX_RUN_DIR) + "/Ostrel.zpk").c_str());
    struct Case
    {
        const char* file;
        u8 mask;
        bool loops;
    };
    const Case cases[] = {{"theme.zms", 0x0F, true}, {"dialog.zms", 0x01, false}, {"dialog_opt.zms", 0x01, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        ZMultiSynthTune tune;
        ZMultiSynth::LoadTune(tune, c.file, 200, 0xFF);
        // Count is unsigned, so on an empty tune Count() - 1 would wrap round to a huge index. The
        // assertion stops the test before that.
        ASSERT_GT(tune.events.Count(), 1u);
        EXPECT_EQ(tune.channelMask, c.mask);
        // Equal times are allowed, as notes may start together; only a step back in time is an
        // error.
        for (u32 i = 1; i < tune.events.Count(); ++i)
            EXPECT_LE(tune.events[i - 1].time, tune.events[i].time) << i;
        const ZTuneEvent& last = tune.events[tune.events.Count() - 1];
        // A looping tune ends with marker 0x81 and returns to event 0. One that plays once ends
        // with 0x80 and has -1 as its loop event.
        EXPECT_EQ(last.endMarker, c.loops ? 0x81 : 0x80);
        EXPECT_EQ(tune.loopEvent, c.loops ? 0 : -1);
    }
    ZStreamMgr::GetInstance()->ClearSources();
}

TEST(GameTunes, TheToolRefusesWhatTheFormatCannotHold)
{
    struct Case
    {
        const char* source;
        const char* message;
    };
    const Case cases[] = {
        {"tempo 100\nchannel 0 volume 16\nend 1\n", "line 2: volume 16 is outside 0-15"},
        {"tempo 100\nchannel 0\nend 1\n0: d36/1\n", "line 4: drums and pitched noise play on channel 3 only"},
        {"tempo 100\nchannel 0\nend 1\n0: C4/2\n", "past the end"},
        {"tempo 100\nchannel 0\nend 4\n1: C4/1\n", "line 4: channel 1 is not declared"},
        {"tempo 100\nchannel 0\nend 4\n0: C10/1\n", "outside MIDI 0-127"},
    };
    // A folder of its own: the sanitizer build's tests may run beside these.
    const std::string dir = MakeTestTempFolder("refused-tune");
    // With an empty folder name the paths below would begin at the root of the file system, so the
    // test stops here.
    ASSERT_FALSE(dir.empty());
    for (const Case& c : cases)
    {
        const std::string source = dir + "/refused.tune.txt";
        FILE* f = std::fopen(source.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(c.source, f);
        // Closing writes out the buffered text, which must be in the file before the tool opens
        // it.
        std::fclose(f);
        const ProgramRun run = RunProgram(
            {"python3", std::string(PALOVEX_SOURCE_DIR) + "/tools/make_tune.py", source, dir + "/refused.zms"});
        // A Python script that crashes also exits with a code above zero, so the code alone proves
        // little; the message below shows that the tool refused the tune for the expected reason.
        EXPECT_GT(run.ExitCode(), 0) << c.source;
        const std::string output = run.output + run.errors;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
    }
    std::filesystem::remove_all(dir);
}

// Settings typed at the console outside their range are kept at its nearer
// end, so the camera stays in front of the glass at a finite distance, the
// television's picture has a size and no colour floods it.
TEST_F(GameSettingsTest, SettingsTypedOutsideTheirRangeKeepThePictureOnTheGlass)
{
    // The set command has to be registered before ExecuteCommand can find it.
    game->RegisterConsoleCommands();
    // A top-level setting is typed as name and value, others with their section in front. The
    // pointers refer to the live members, so each case sees what the command really stored.
    const struct
    {
        const char* command;
        const f32* member;
        f32 kept;
    } cases[] = {
        {"set FOV 0", &game->FOV, 0.05f},
        {"set FOV 180", &game->FOV, 60.0f},
        {"set FOV -30", &game->FOV, 0.05f},
        {"set CRT FilmicFOV 0", &game->FilmicFOV, 0.05f},
        {"set CRT PixelAspectRatio 0", &game->PixelAspectRatio, 0.5f},
        {"set CRT Overscan 0", &game->Overscan, 0.8f},
        {"set CRT PersColor 3.4e38,0,0,1", &game->PersColor[0], 1.0f},
        {"set Video BackgroundColor -1,0,0,1", &game->BackgroundColor[0], 0.0f},
        {"set Video BackgroundColor 1,2,3,4", &game->BackgroundColor[3], 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        ZWordList words;
        ZConsole::Tokenize(c.command, words);
        game->ExecuteCommand(words);
        EXPECT_FLOAT_EQ(*c.member, c.kept);
        // Both ends and the middle of the blend between FOV and FilmicFOV, so that either value at
        // its limit must give a usable camera alone and mixed with the other.
        for (f32 amount : {0.0f, 0.5f, 1.0f})
        {
            const CameraPlacement place =
                PlaceCameraForFieldOfView(BlendFieldOfView(game->FOV, game->FilmicFOV, amount));
            EXPECT_TRUE(std::isfinite(place.distance) && place.distance > 0.0f) << amount;
            EXPECT_TRUE(place.nearPlane > 0.0f && place.nearPlane < place.farPlane) << amount;
        }
        const f32 scale = CRTPictureScale(256, game->PixelAspectRatio);
        EXPECT_TRUE(std::isfinite(scale) && scale > 0.0f);
        // FOV alone goes back to its default. Overscan stays at the 0.8 kept from its case, and
        // the shader check after the loop relies on that.
        ZConfigVars::ResetVar(ZHashedString(), ZHashedString("FOV"));
    }
    // The shader gets the television's settings through this query, so it must be in place before
    // the parameter is set.
    TelevisionState::SetQuery(&OstrelGame::ReadTelevisionState);
    {
        // The inner scope ends the shader's life before the query is removed and the texture
        // manager destroyed.
        ScanlinesShader shader;
        RecordingParam param("Tuning_Overscan");
        EXPECT_TRUE(shader.SetShaderParam(&param, ZHashedString(), nullptr));
        // The shader is handed the reciprocal of the setting, 1 / 0.8 = 1.25, so an overscan of 0
        // would have no finite result.
        EXPECT_EQ(param.values, std::vector<f32>{1.0f / 0.8f});
    }
    // The query is a global that reads the game object, which TearDown destroys. It is removed
    // here so that no later shader asks an object that is gone.
    TelevisionState::SetQuery(nullptr);
    ZTextureMgr::DestroyInstance();
}
