// The engine's configuration variables and the change callbacks that put a
// new value into effect.
//
// Every callback runs at registration too, while the engine is only partly
// built: each one reaches the game object without creating it and skips
// what does not exist yet (camera, sound groups, window).
#include <climits>

#include "audio/ZAudioMgr.h"
#include "audio/ZSound.h"
#include "core/ZLog.h"
#include "core/ZMath.h"
#include "core/ZString.h"
#include "core/ZTempString.h"
#include "game/ZBaseGame.h"
#include "game/ZConfigVars.h"
#include "game/ZLanguageSetting.h"
#include "input/ZControlMap.h"
#include "input/ZInputHandler.h"
#include "input/ZInputReplay.h"
#include "input/ZInputTypes.h"
#include "platform/ZDesktop.h"
#include "platform/ZDisplayModes.h"
#include "render/ZGlyphSetRegistry.h"
#include "render/ZScreen.h"

namespace
{
const char* IdText(u32 id)
{
    const char* text = ZHashedString::FromValue(id).GetString();
    return text ? text : "";
}

// The largest of 1024 x 768, 800 x 600, 640 x 480 that is strictly smaller
// than the desktop in both directions; 320 x 240 otherwise, even when that
// does not fit either.
void DefaultWindowedSize(i32 desktopWidth, i32 desktopHeight, i32& width, i32& height)
{
    static const i32 candidates[4][2] = {{1024, 768}, {800, 600}, {640, 480}, {320, 240}};
    for (const auto& c : candidates)
    {
        width = c[0];
        height = c[1];
        if (c[0] < desktopWidth && c[1] < desktopHeight)
            return;
    }
}

// The window and full-screen sizes, in pixels each way: at least this, so
// that a picture is seen, and at most the largest picture every OpenGL 3.3
// device can make.
constexpr i32 kSmallestPicture = 64;
constexpr i32 kLargestPicture = 8192;

void SetSizeRange(ZHashedString section, const char* name, i32 maximum)
{
    ZConfigVar* var = ZConfigVars::FindOrAddVar(section, ZHashedString(name));
    var->hasRange = true;
    var->step = ZConfigValue::FromInt(1);
    var->minimum = ZConfigValue::FromInt(kSmallestPicture);
    var->maximum = ZConfigValue::FromInt(maximum > kSmallestPicture ? maximum : kSmallestPicture);
    var->outsideTakesDefault = true;
}

void SetRange(ZHashedString section, const char* name, f32 step, f32 minimum, f32 maximum)
{
    ZConfigVar* var = ZConfigVars::FindOrAddVar(section, ZHashedString(name));
    var->hasRange = true;
    var->step = ZConfigValue::FromFloat(step);
    var->minimum = ZConfigValue::FromFloat(minimum);
    var->maximum = ZConfigValue::FromFloat(maximum);
}

void SetIntRange(ZHashedString section, const char* name, i32 minimum, i32 maximum)
{
    ZConfigVar* var = ZConfigVars::FindOrAddVar(section, ZHashedString(name));
    var->hasRange = true;
    var->step = ZConfigValue::FromInt(1);
    var->minimum = ZConfigValue::FromInt(minimum);
    var->maximum = ZConfigValue::FromInt(maximum);
}

// A range for a setting whose 0 is "off": 0, or minimum to maximum.
void SetRangeOrOff(ZHashedString section, const char* name, f32 step, f32 minimum, f32 maximum)
{
    SetRange(section, name, step, minimum, maximum);
    ZConfigVars::FindOrAddVar(section, ZHashedString(name))->zeroIsOff = true;
}
} // namespace

void ZBaseGame::registerConfigVars()
{
    ZLog::LogLine("ZBaseGame::registerConfigVars");

    i32 windowedWidth = 0;
    i32 windowedHeight = 0;
    DefaultWindowedSize(PrimaryMonitorWidth, PrimaryMonitorHeight, windowedWidth, windowedHeight);

    const ZHashedString top;
    const ZHashedString video("Video");
    const ZHashedString audio("Audio");
    const ZHashedString input("Input");
    const ZHashedString access("Accessibility");
    const u32 empty = ZHashedString("").GetValue();

    ZConfigVars::RegisterHashedString(top, ZHashedString("Language"), &Language, empty, OnLanguageChanged);
    ZConfigVars::RegisterBool(top, ZHashedString("QuickStart"), &QuickStart, false);
    ZConfigVars::RegisterBool(top, ZHashedString("StartInConsole"), &StartInConsole, false);
    ZConfigVars::RegisterBool(top, ZHashedString("ShowInitWarnings"), &ShowInitWarnings, true);
    ZConfigVars::RegisterFloat(top, ZHashedString("FixedEngineFPS"), &FixedEngineFPS, GetDefaultFixedEngineFPS(),
                               OnFPSVarChanged);
    ZConfigVars::RegisterFloat(top, ZHashedString("FixedGameFPS"), &FixedGameFPS, GetDefaultFixedGameFPS(),
                               OnFPSVarChanged);
    ZConfigVars::RegisterFloat(top, ZHashedString("MinGameFPS"), &MinGameFPS, GetDefaultMinGameFPS(),
                               OnFPSVarChanged);
    ZConfigVars::RegisterFloat(top, ZHashedString("RecGameFPS"), &RecGameFPS, GetDefaultRecGameFPS(),
                               OnFPSVarChanged);
    ZConfigVars::RegisterFloat(top, ZHashedString("FOV"), &FOV, GetDefaultFOV(), OnFOVChanged);
    ZConfigVars::RegisterBool(top, ZHashedString("ShowFPS"), &ShowFPS, false);
    ZConfigVars::RegisterBool(top, ZHashedString("DemoMode"), &DemoMode, false);
    ZConfigVars::RegisterInt(top, ZHashedString("DemoModeHLD"), &DemoModeHLD, 2);
    ZConfigVars::RegisterInt(top, ZHashedString("ScreenshotNumber"), &ScreenshotNumber, 0);
    ZConfigVars::RegisterHashedString(top, ZHashedString("ScreenshotFormat"), &ScreenshotFormat,
                                      ZHashedString("png").GetValue(), OnScreenshotFormatChanged);
    ZConfigVars::RegisterFloat(top, ZHashedString("DeadlockCheckTime"), &DeadlockCheckTime, 10.0f);
    ZConfigVars::RegisterBool(top, ZHashedString("DevMode"), &DevMode, false);
    ZConfigVars::RegisterBool(top, ZHashedString("DoLogging"), &DoLogging, true, OnDoLoggingChanged);
    // Logging is off unless the file turns it on: text that is no yes or no
    // leaves it as the load found it.
    ZConfigVars::FindOrAddVar(top, ZHashedString("DoLogging"))->notAValueKeepsValue = true;
    ZConfigVars::RegisterBool(top, ZHashedString("OpaqueDialogBoxes"), &OpaqueDialogBoxes, false);

    ZConfigVars::RegisterInt(video, ZHashedString("WidthWindowed"), &WidthWindowed, windowedWidth);
    ZConfigVars::RegisterInt(video, ZHashedString("HeightWindowed"), &HeightWindowed, windowedHeight);
    // The desktop's size; the windowed one when the desktop is not known.
    const bool desktopKnown = PrimaryMonitorWidth > 0 && PrimaryMonitorHeight > 0;
    ZConfigVars::RegisterInt(video, ZHashedString("WidthFullscreen"), &WidthFullscreen,
                             desktopKnown ? PrimaryMonitorWidth : windowedWidth);
    ZConfigVars::RegisterInt(video, ZHashedString("HeightFullscreen"), &HeightFullscreen,
                             desktopKnown ? PrimaryMonitorHeight : windowedHeight);
    ZConfigVars::RegisterBool(video, ZHashedString("Fullscreen"), &Fullscreen, true, OnFullscreenVarChanged);
    ZConfigVars::RegisterBool(video, ZHashedString("FullscreenWindowed"), &FullscreenWindowed, true,
                              OnVideoVarChanged);
    ZConfigVars::RegisterBool(video, ZHashedString("FullscreenWindowedStretch"), &FullscreenWindowedStretch, true,
                              OnVideoVarChanged);
    ZConfigVars::RegisterInt(video, ZHashedString("FXAA"), &FXAA, 0, OnVideoVarChanged);
    ZConfigVars::RegisterBool(video, ZHashedString("VSync"), &VSync, true, OnVideoVarChanged);
    ZConfigVars::RegisterBool(video, ZHashedString("DelayPresentation"), &DelayPresentation, false);
    ZConfigVars::RegisterFloat(video, ZHashedString("Brightness"), &Brightness, 0.0f, OnBrightnessChanged);
    ZConfigVars::RegisterInt(video, ZHashedString("Tate"), &Tate, 0, OnTateChanged);
    ZConfigVars::RegisterFloat(video, ZHashedString("FixedAspectRatio"), &FixedAspectRatio,
                               GetDefaultFixedAspectRatio(), OnVideoVarChanged);
    ZConfigVars::RegisterFloat(video, ZHashedString("PixelSize"), &PixelSize, GetDefaultPixelSize(),
                               OnPixelSizeChanged);
    ZConfigVars::RegisterColor(video, ZHashedString("BackgroundColor"), BackgroundColor, 0.0f, 0.0f, 0.0f, 1.0f);

    ZConfigVars::RegisterFloat(audio, ZHashedString("MasterVolume"), &MasterVolume, GetDefaultMasterVolume(),
                               OnAudioVarChanged);
    ZConfigVars::RegisterFloat(audio, ZHashedString("MusicVolume"), &MusicVolume, GetDefaultMusicVolume(),
                               OnAudioVarChanged);
    ZConfigVars::RegisterFloat(audio, ZHashedString("SoundVolume"), &SoundVolume, GetDefaultSoundVolume(),
                               OnAudioVarChanged);
    ZConfigVars::RegisterBool(audio, ZHashedString("Mute"), &Mute, false, OnAudioVarChanged);
    ZConfigVars::RegisterFloat(audio, ZHashedString("StreamLength"), &StreamLength, 0.5f);
    ZConfigVars::RegisterFloat(audio, ZHashedString("StreamUpdatePercent"), &StreamUpdatePercent, 0.25f);
    ZConfigVars::RegisterFloat(audio, ZHashedString("StreamWriteDelay"), &StreamWriteDelay, 0.05f,
                               OnAudioVarChanged);
    ZConfigVars::RegisterBool(audio, ZHashedString("MuteWhenUnfocused"), &MuteWhenUnfocused, false);
    ZConfigVars::RegisterBool(audio, ZHashedString("MultiSynthExclusiveChannels"), &MultiSynthExclusiveChannels,
                              false, OnAudioVarChanged);

    ZConfigVars::RegisterFloat(input, ZHashedString("MouseScalar"), &MouseScalar, 0.0f, OnMouseScalarChanged);
    ZConfigVars::RegisterBool(input, ZHashedString("LockCursor"), &LockCursor, false, OnLockCursorChanged);
    ZConfigVars::RegisterHashedString(input, ZHashedString("Controller"), &Controller, empty);
    ZConfigVars::RegisterBool(input, ZHashedString("UsePreferredController"), &UsePreferredController, true);
    ZConfigVars::RegisterHashedString(input, ZHashedString("GlyphSet"), &GlyphSet, empty, OnGlyphSetChanged);
    ZConfigVars::RegisterBool(input, ZHashedString("ShowDeviceGUIDs"), &ShowDeviceGUIDs, false);

    ZConfigVars::RegisterInt(access, ZHashedString("ColorBlindType"), &ColorBlindType, 0, OnColorBlindTypeChanged);
    ZConfigVars::RegisterFloat(access, ZHashedString("ColorBlindCorrection"), &ColorBlindCorrection, 0.0f);
    ZConfigVars::RegisterFloat(access, ZHashedString("ColorBlindSimulation"), &ColorBlindSimulation, 0.0f);
    // The web service's host ("name" or "name:port"); no built-in value.
    ZConfigVars::RegisterHashedString(ZHashedString("Web"), ZHashedString("KestrinHost"), &KestrinHost, empty);
    // The maker's web site ("https://..."); none is built in.
    ZConfigVars::RegisterHashedString(ZHashedString("Web"), ZHashedString("SiteURL"), &SiteURL, empty);
    // The address translators write to (the language help); none is built in.
    ZConfigVars::RegisterHashedString(ZHashedString("Web"), ZHashedString("ContactEmail"), &ContactEmail, empty);

    SetRange(video, "Brightness", 0.05f, -1.0f, 1.0f);
    SetRange(audio, "MasterVolume", 0.05f, 0.0f, 1.0f);
    SetRange(audio, "MusicVolume", 0.05f, 0.0f, 1.0f);
    SetRange(audio, "SoundVolume", 0.05f, 0.0f, 1.0f);
    SetRange(input, "MouseScalar", 0.25f, -5.0f, 5.0f);
    SetRange(access, "ColorBlindCorrection", 0.05f, 0.0f, 1.0f);
    SetRange(access, "ColorBlindSimulation", 0.05f, 0.0f, 1.0f);

    // Frame rates the game stays playable at (0 is off). A game step, fixed
    // or recorded, lasts a tenth to a thousandth of a second (a frame runs a
    // bounded number of them); a frame counted as a fixed time lasts a
    // tenth to a 240th; the longest frame the game time follows in full
    // lasts a second to a 60th, so a common display keeps the game at its
    // speed.
    SetRangeOrOff(top, "FixedEngineFPS", 1.0f, 10.0f, 240.0f);
    SetRangeOrOff(top, "FixedGameFPS", 1.0f, 10.0f, 1000.0f);
    SetRangeOrOff(top, "MinGameFPS", 1.0f, 1.0f, 60.0f);
    SetRangeOrOff(top, "RecGameFPS", 1.0f, 10.0f, 1000.0f);
    // The wait for worker threads at the end: long enough for a save to
    // finish, short enough that quitting never strands the player.
    SetRangeOrOff(top, "DeadlockCheckTime", 1.0f, 1.0f, 60.0f);
    // The device family whose prompts a demo station shows: 0 none (the
    // one used last), 1 keyboard and mouse, 2 pads, 3 other joysticks.
    SetIntRange(top, "DemoModeHLD", kInputFamilyNone, kInputFamilyJoystick);
    // A screenshot's number counts up from 0.
    SetIntRange(top, "ScreenshotNumber", 0, INT_MAX);
    // The game area keeps a picture that can be read at any window size: a
    // band no flatter than 5:2 or taller than 1:2, and no fewer pixels
    // than half the back buffer's each way.
    SetRangeOrOff(video, "FixedAspectRatio", 0.05f, 0.5f, 2.5f);
    SetRange(video, "PixelSize", 0.25f, 1.0f, 2.0f);
    // Streaming buffers hold a tenth of a second to two seconds of sound.
    SetRange(audio, "StreamLength", 0.05f, 0.1f, 2.0f);
    SetRange(audio, "StreamUpdatePercent", 0.05f, 0.05f, 0.95f);
    SetRange(audio, "StreamWriteDelay", 0.01f, 0.0f, 0.5f);

    // No stored size leaves the game without a picture: a window or a full
    // screen may be as large as a picture can be (a window is centred on
    // the desktop); a size outside takes the default (the desktop's size
    // for the full screen).
    SetSizeRange(video, "WidthWindowed", kLargestPicture);
    SetSizeRange(video, "HeightWindowed", kLargestPicture);
    // The full screen's two sides are checked against the display as a
    // pair once the file is read (KeepFullscreenSizeShowable).
    SetSizeRange(video, "WidthFullscreen", kLargestPicture);
    SetSizeRange(video, "HeightFullscreen", kLargestPicture);
}

void ZBaseGame::KeepSizePairsWhole()
{
    const ZHashedString video("Video");
    const struct
    {
        const char* what;
        const char* width;
        const char* height;
        i32* widthMember;
        i32* heightMember;
    } pairs[] = {
        {"window", "WidthWindowed", "HeightWindowed", &WidthWindowed, &HeightWindowed},
        {"full-screen", "WidthFullscreen", "HeightFullscreen", &WidthFullscreen, &HeightFullscreen},
    };
    for (const auto& pair : pairs)
    {
        const ZHashedString width(pair.width);
        const ZHashedString height(pair.height);
        if (!ZConfigVars::WasReplacedByLoad(video, width) && !ZConfigVars::WasReplacedByLoad(video, height))
            continue;
        const i32 defaultWidth = ZConfigVars::FindOrAddVar(video, width)->defaultValue.GetInt();
        const i32 defaultHeight = ZConfigVars::FindOrAddVar(video, height)->defaultValue.GetInt();
        if (*pair.widthMember == defaultWidth && *pair.heightMember == defaultHeight)
            continue;
        ZLog::LogLine(ZTempString::Format("One side of the %s size in the configuration file is not used, so the "
                                          "pair is replaced: %d x %d is used.",
                                          pair.what, defaultWidth, defaultHeight));
        *pair.widthMember = defaultWidth;
        *pair.heightMember = defaultHeight;
    }
}

void ZBaseGame::KeepFullscreenSizeShowable()
{
    ZArray<ZDisplayMode> modes;
    ZDisplayModes::Enumerate(modes);
    const bool desktopKnown = PrimaryMonitorWidth > 0 && PrimaryMonitorHeight > 0;
    const auto fits = [this](i32 width, i32 height) { return WidthFullscreen <= width && HeightFullscreen <= height; };
    if (!desktopKnown && modes.Count() == 0)
        return; // nothing known of the display: the size stays as stored
    if (desktopKnown && fits(PrimaryMonitorWidth, PrimaryMonitorHeight))
        return;
    i32 largestWidth = 0;
    i32 largestHeight = 0;
    for (const ZDisplayMode& mode : modes)
    {
        // The system's sizes are ints.
        const i32 width = static_cast<i32>(mode.width);
        const i32 height = static_cast<i32>(mode.height);
        if (fits(width, height))
            return;
        if (width <= kLargestPicture && height <= kLargestPicture &&
            static_cast<i64>(width) * height > static_cast<i64>(largestWidth) * largestHeight)
        {
            largestWidth = width;
            largestHeight = height;
        }
    }
    const i32 width = desktopKnown ? PrimaryMonitorWidth : largestWidth;
    const i32 height = desktopKnown ? PrimaryMonitorHeight : largestHeight;
    if (width < kSmallestPicture || height < kSmallestPicture)
        return;
    ZLog::LogLine(ZTempString::Format("The full-screen size %d x %d is larger than the display shows; %s %d x %d is "
                                      "used.",
                                      WidthFullscreen, HeightFullscreen,
                                      desktopKnown ? "the desktop's size" : "its largest mode", width, height));
    WidthFullscreen = width;
    HeightFullscreen = height;
}

// ---- Change callbacks -----------------------------------------------------

void ZBaseGame::OnFPSVarChanged()
{
    ZBaseGame* game = GetExistingGame();
    if (!game)
        return;
    game->FixedFrameTime = 0.0f;
    game->FixedStepLength = 0.0f;
    game->MaxFrameTime = 0.0f;
    game->RecStepLength = 0.0f;
    if (game->FixedEngineFPS > 0.0f)
        game->FixedFrameTime = 1.0f / game->FixedEngineFPS;
    if (game->FixedGameFPS > 0.0f)
        game->FixedStepLength = 1.0f / game->FixedGameFPS;
    if (game->MinGameFPS > 0.0f)
        game->MaxFrameTime = 1.0f / game->MinGameFPS;
    if (game->RecGameFPS > 0.0f)
    {
        game->RecStepLength = 1.0f / game->RecGameFPS;
        ZInputReplay::GetInstance()->stepLength = game->RecStepLength;
    }
}

void ZBaseGame::OnFOVChanged()
{
    ZBaseGame* game = GetExistingGame();
    if (!game)
        return;
    ZCamera* camera = game->GetCamera();
    if (!camera)
        return;
    camera->SetFieldOfView(game->FOV);
    game->SetUpCameraProjection();
}

void ZBaseGame::OnMouseScalarChanged()
{
    ZBaseGame* game = GetExistingGame();
    if (!game)
        return;
    const f32 s = game->MouseScalar;
    ZInputHandler::GetInstance()->mouseScale = s >= 0.0f ? 1.0f + s : 1.0f / (1.0f - s);
}

void ZBaseGame::OnLockCursorChanged()
{
    // Before the window exists both calls do nothing; the window confines
    // the cursor by the setting once it is made.
    ZBaseGame* game = GetExistingGame();
    if (!game)
        return;
    if (game->LockCursor)
        game->ClipCursorToWindow(false);
    else
        ZDesktop::ConfineCursor(game->GetWindowHandle(), false);
}

void ZBaseGame::OnVideoVarChanged()
{
    // Applied in full once the window exists; before that start-up
    // computes the sizes from the settings. The anti-aliasing level is kept
    // to the levels there are (0 to 4) at once, as applying does, so the
    // value read is the value written back whether or not the options are
    // applied in between.
    ZBaseGame* game = GetExistingGame();
    if (!game)
        return;
    game->FXAA = game->FXAA < 0 ? 0 : (game->FXAA > 4 ? 4 : game->FXAA);
    if (game->Window)
        game->ApplyVideoOptions();
}

void ZBaseGame::OnFullscreenVarChanged()
{
    if (ZBaseGame* game = GetExistingGame())
        game->ExclusiveFullscreenRefused = false;
    OnVideoVarChanged();
}

void ZBaseGame::OnBrightnessChanged()
{
    ZBaseGame* game = GetExistingGame();
    if (!game)
        return;
    game->BrightnessFactor = ZMath::Pow(2.0f, -game->Brightness);
}

void ZBaseGame::OnTateChanged()
{
    ZBaseGame* game = GetExistingGame();
    if (!game)
        return;
    if (game->Tate < 0 || game->Tate > 3)
        game->Tate = 0;
    OnVideoVarChanged();
}

void ZBaseGame::OnPixelSizeChanged()
{
    ZBaseGame* game = GetExistingGame();
    if (!game)
        return;
    if (game->PixelSize < 1.0f) // a NaN stays
        game->PixelSize = 1.0f;
    OnVideoVarChanged();
}

void ZBaseGame::OnAudioVarChanged()
{
    ZBaseGame* game = GetExistingGame();
    if (!game)
        return;
    ZAudioMgr* audioMgr = ZAudioMgr::GetInstance();
    audioMgr->SetMasterVolume(game->MasterVolume * (game->Mute ? 0.0f : 1.0f));

    ZHashedString name;
    game->GetSFXSoundGroupName(name);
    if (ZSoundGroup* effects = audioMgr->FindSoundGroup(name.GetValue()))
    {
        effects->volume = game->SoundVolume;
        for (ZVoice* voice : effects->voices)
            voice->ApplyVolume();
    }
    game->GetBGMSoundGroupName(name);
    if (ZSoundGroup* music = audioMgr->FindSoundGroup(name.GetValue()))
    {
        music->volume = game->MusicVolume;
        for (ZVoice* voice : music->voices)
            voice->ApplyVolume();
    }

    audioMgr->multiSynthExclusiveChannels = game->MultiSynthExclusiveChannels;
    audioMgr->streamWriteDelay = game->StreamWriteDelay;
    audioMgr->musicVolume = game->MusicVolume;
    audioMgr->soundVolume = game->SoundVolume;
}

void ZBaseGame::OnScreenshotFormatChanged()
{
    ZBaseGame* game = GetExistingGame();
    if (!game)
        return;
    const ZString format = ZString::ToLower(ZString::KeepIdentifierChars(ZString(IdText(game->ScreenshotFormat))));
    const char* canonical = nullptr;
    if (format.EqualsText("bmp"))
        canonical = "bmp";
    else if (format.EqualsText("jpg") || format.EqualsText("jpeg"))
        canonical = "jpg";
    else if (format.EqualsText("png"))
        canonical = "png";
    else if (format.EqualsText("dds"))
        canonical = "dds";
    if (canonical)
        game->ScreenshotFormat = ZHashedString(canonical).GetValue();
}

void ZBaseGame::OnLanguageChanged()
{
    ZBaseGame* game = GetExistingGame();
    if (!game)
        return;
    ZLanguageSetting::Apply(IdText(game->Language));
}

void ZBaseGame::OnGlyphSetChanged()
{
    ZBaseGame* game = GetExistingGame();
    if (!game)
        return;
    ZMap<ZHashedString, ZHashedString>& overrides = ZGlyphSetRegistry::GetInstance()->aliasOverrides;
    const ZHashedString families[3] = {ZHashedString("xbox"), ZHashedString("gen"), ZHashedString("ps")};
    const ZHashedString chosen = ZHashedString::FromValue(game->GlyphSet);
    if (chosen.IsNull() || chosen == ZHashedString(""))
    {
        for (const ZHashedString& family : families)
            overrides.Erase(family);
        return;
    }
    for (const ZHashedString& family : families)
        overrides.FindOrInsert(family) = chosen;
}

void ZBaseGame::OnColorBlindTypeChanged()
{
    ZBaseGame* game = GetExistingGame();
    if (!game)
        return;
    // Wraps into 0..4 (5 becomes 0, -1 becomes 4).
    game->ColorBlindType = ((game->ColorBlindType % 5) + 5) % 5;
}

void ZBaseGame::OnDoLoggingChanged()
{
    // The setting decides from now on, for a damaged file too.
    if (ZBaseGame* game = GetExistingGame())
        game->LogForDamagedConfig = false;
}
