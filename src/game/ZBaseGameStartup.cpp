// Start-up: preinit, init, initSubSystems and postinit.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "audio/ZAudioMgr.h"
#include "components/ZComponentRegistration.h"
#include "core/ZFileUtil.h"
#include "core/ZLog.h"
#include "core/ZStreamMgr.h"
#include "core/ZStringUtil.h"
#include "core/ZTempString.h"
#include "core/ZTimer.h"
#include "core/ZTokenizer.h"
#include "entity/ZComponentFactory.h"
#include "entity/ZEngineScriptCommands.h"
#include "entity/ZEntityFactories.h"
#include "entity/ZScriptConditions.h"
#include "entity/ZScriptHandlers.h"
#include "game/ZBaseGame.h"
#include "game/ZConfigVars.h"
#include "game/ZLanguageSetting.h"
#include "game/ZUIHooks.h"
#include "input/ZControlMap.h"
#include "input/ZInputHandler.h"
#include "input/ZInputReplay.h"
#include "physics/ZPhysicsRegistration.h"
#include "platform/ZPlatform.h"
#include "render/ZFinalPass.h"

namespace
{
// A step of the start: logged, and progress for the watch of a quit asked
// meanwhile (the first frame answers it).
void LogStep(const char* text)
{
    ZLog::LogLine(text);
    ZPlatform::NoteProgress();
}

void ShowMissingContentBox(const char* message)
{
    ZPlatform::ShowMessageBox("Error", message, ZMessageBoxIcon::Error);
}

// The audio manager's focus query: the game window's keyboard focus.
bool AnswerAudioFocus()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    return !game || game->HasFocus();
}

// The Language setting's effect on loading: nothing for the empty text,
// placeholder mode for "xxx", otherwise the language (the localization
// manager loads only a single folder name).
void ApplyLanguageSetting(ZBaseGame* game, bool critical)
{
    const char* text = ZHashedString::FromValue(game->Language).GetString();
    if (!text || !text[0] || game->Language == ZHashedString::kNullValue)
        return;
    ZUIHooks* loc = ZUIHooks::Get();
    if (ZString(text).EqualsNoCase("xxx"))
    {
        loc->SetPlaceholder(true);
        return;
    }
    loc->SetLocalizedPath(text, critical);
}
}  // namespace

void ZBaseGame::SetWorkingDirectoryToProgramFolder()
{
    char folder[ZFileUtil::kMaxPath];
    if (ZPlatform::GetProgramFolder(folder, sizeof(folder)))
        ZPlatform::SetCurrentFolder(folder);
    if (MountsProgramFolder())
        ZStreamMgr::GetInstance()->AddFolderSource("");
    ZTimer::GetGlobalTimer().Init();
}

void ZBaseGame::addStreamSources()
{
    LogStep("ZBaseGame::addStreamSources");
    char mods[ZFileUtil::kMaxPath];
    if (GetUserFolderPath(GetModsFolder(), mods, sizeof(mods), GetProductName(), true))
        ZStreamMgr::GetInstance()->AddFolderSource(mods);
    ZStreamMgr::GetInstance()->AddPackageSource("Engine.zpk");
}

void ZBaseGame::preinit()
{
    SetWorkingDirectoryToProgramFolder();
    // Logging is on until Config.ini is read, so that the file gets the
    // start-up's first lines; the terminal gets them only when Config.ini
    // keeps logging on (a player who did not ask for the log sees none of
    // it).
    ZLog::HoldEcho();
    LogStep("ZBaseGame::preinit");
    OnPreInit();

    // The platform's part of start-up: the event queue (quit requests and
    // signals arrive through it).
    ZPlatform::InitEvents();
    ZStreamMgr::SetErrorCallback(&ShowMissingContentBox);

    LogStep("Caching primary monitor dimensions...");
    i32 w = 0;
    i32 h = 0;
    if (ZPlatform::GetPrimaryDisplaySize(w, h))
    {
        PrimaryMonitorWidth = w;
        PrimaryMonitorHeight = h;
    }
    else
        LogStep("The desktop's size could not be read: the settings made from it take their windowed sizes.");

    addStreamSources();
    registerConfigVars();

    LogStep("#### Load version info.");
    VersionInfo.LoadINIFile(GetVersionFileName(), false);
    char version[260];
    std::snprintf(version, sizeof(version), "%s (%s) %s (%s)", GetGameName(), GetVersionString(), GetEngineName(),
                  GetEngineVersionString());
    ZLog::LogLine(version);

    LogStep("Loading config vars from file...");
    char configPath[ZFileUtil::kMaxPath];
    DoLogging = false;
    if (GetConfigFilePath(GetConfigFileName(), configPath, sizeof(configPath)))
    {
        ZConfigVars::Load(configPath);
        // A file that could not be read or is damaged and does not say
        // DoLogging turns logging on for this run, so the line about the
        // file is seen; the setting stays as the load found it (off), and
        // is written so.
        const ZHashedString doLogging("DoLogging");
        if (ZConfigVars::IsLoadedFileDamaged() && !ZConfigVars::WasSetByLoad(ZHashedString(), doLogging))
            LogForDamagedConfig = true;
        ZConfigVars::LogLoadReport();
    }
    ZLog::ReleaseEcho(IsLoggingEnabled());
    KeepSizePairsWhole();
    KeepFullscreenSizeShowable();

    LogStep("Initializing localization... (CRITICAL)");
    LogStep("Load table of contents...");
    AddLocLanguages();
    AddLocStringFiles();
    LogStep("Set default path...");
    ZUIHooks::Get()->SetDefaultPath(true);
    ApplyLanguageSetting(this, true);

    LogStep("Registering console command callbacks...");
    RegisterConsoleCommands();

    LogStep("Running command line arguments (first pass)...");
    RunCommandLine(CommandLine, 0);

    LogStep("Get and parse screen modes...");
    ZDisplayModes::BuildResolutionList(Resolutions);

    ZTokenizer::BuildOperatorTable();

    RegisterPhysicsWithEntities();
    RegisterComponentsWithEntities();
    ZEntityFactoryList().Add(&CreateEngineEntityByType);
    ZComponentFactoryList().Add(&CreateEngineComponentByName);
    RegisterScriptCommandHandler(&RunEngineScriptCommand);
    RegisterScriptConditionHandler(&EvaluateEngineScriptCondition);

    BuildColorBlindMatrices();

    LogStep("Initializing localization... (NON-CRITICAL)");
    LogStep("Set default path...");
    ZUIHooks::Get()->SetDefaultPath(false);
    ApplyLanguageSetting(this, false);
}

void ZBaseGame::init()
{
    LogStep("ZBaseGame::init");

    RealTime = 0.0f;
    FrameDelta = 0.0f;
    GameTime = 0.0f;
    GameDelta = 0.0f;
    GameDeltaWork = 0.0f;
    SteppedTime = 0.0f;
    InterpolatedTime = 0.0f;
    StepLength = 0.0f;
    StepAccumulator = 0.0f;
    InterpolationFraction = 0.0f;
    StepCount = 0;
    ScreenshotRequested = false;
    GameTimeScale = 1.0f;
    SlomoScale = 1.0f;

    LogStep("Set current screen res...");
    UpdateGameDimensions();

    LogStep("Date and time logging...");
    char name[16];
    machineName = ZPlatform::GetMachineName(name, sizeof(name)) ? ZString(name) : ZString();

    LogStep("Setting up windows...");
    LogStep("Window class registering");
    setupWindow();
    if (StartEndsWhenCannotDraw && (!Window || !Window->GetHandle()))
        EndStartThatCannotDraw(ZTempString::Format("No display to show the game on: the game's window could not be "
                                                   "made (%s).",
                                                   ZWindow::GetCreateError()));

    LogStep("RNG seeding");
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    LogStep("Initializing frame time array");
    LogStep("Initializing step num array");
    AllocateTimingRings();

    ZHmd::SetEnabledQuery(&StaticIsHMDEnabled);
    ZHmd::GetInstance()->IsActive();

    initSubSystems();
    // The renderer has said why in its one line.
    if (StartEndsWhenCannotDraw && CannotDraw)
        EndStartThatCannotDraw(nullptr);

    LogStep("Initialize console...");
    Console.WriteBanner();
    LogStep("Load console memory...");
    char historyPath[ZFileUtil::kMaxPath];
    if (GetConfigFilePath(GetConsoleMemoryFileName(), historyPath, sizeof(historyPath)))
        Console.LoadHistory(historyPath);

    SetPreHUDDefaultRenderTarget();
    CreateRenderPasses();
    SetFinalDefaultRenderTarget();
    CreateHUDRenderPasses();
    SetActualDefaultRenderTarget();
    CreateFinalRenderPass();
    CreateRenderGroups();
    AssignGroupsToPasses();
    CreateSoundGroups();
    CreateControls();
    LoadControlBindings();
    PreLoadEngineAssets();
    LoadEngineAssets();
}

void ZBaseGame::EndStartThatCannotDraw(const char* line)
{
    if (line)
    {
        std::fprintf(stderr, "%s\n", line);
        ZLog::LogToFile(line);
    }
    ZPlatform::TerminateProcess(1);
}

void ZBaseGame::initSubSystems()
{
    LogStep("ZBaseGame::initSubSystems");
    InitInput();
    LogStep(" -- Init renderer");
    InitAchievements();
    InitRenderer();
    LogStep(" -- Init audio");
    ZAudioMgr* audio = ZAudioMgr::GetInstance();
    // Returns holding the music mutex: the music thread waits for the
    // settings below.
    audio->Init(Window ? Window->GetHandle() : nullptr);
    audio->SetMasterVolume(Mute ? 0.0f : MasterVolume);
    audio->streamLength = StreamLength;
    audio->streamUpdatePercent = StreamUpdatePercent;
    audio->streamWriteDelay = StreamWriteDelay;
    audio->muteWhenUnfocused = MuteWhenUnfocused;
    audio->SetFocusQuery(&AnswerAudioFocus);
    audio->multiSynthExclusiveChannels = MultiSynthExclusiveChannels;
    audio->musicVolume = MusicVolume;
    audio->soundVolume = SoundVolume;
    audio->ReleaseMusicMutex();
}

void ZBaseGame::postinit()
{
    LogStep("ZBaseGame::postinit");
    if (Fullscreen && !FullscreenWindowed)
        ApplyFullscreenFallback();
    WindowActive = true;
    if (Window)
    {
        Window->ShowWindow(kShowNormal);
        Window->SetForeground();
    }
    UpdateCursorCapture(true);
    ClipCursorToWindow(false);
    NewGame(false);

    ZInputHandler* input = ZInputHandler::GetInstance();
    ZControlMap* controls = ZControlMap::GetInstance();
    input->PollDevices(0.0f, controls->GetActiveDeviceFamily());
    input->PollDevices(0.0f, controls->GetActiveDeviceFamily());
    controls->DetectActiveDevice();

    ZTimer& timer = ZTimer::GetGlobalTimer();
    timer.Update();
    LogStep("####");
    ZLog::LogLine(ZTempString::Format("#### Initialization took %f seconds. Resetting gTimer.",
                                      timer.GetElapsedTime()));
    LogStep("####");
    timer.Init();

    // The intro splash runs under its own name and priority.
    if (ZTransition* intro = CreateIntroSplash(ZHashedString(), -1))
        ZUIHooks::Get()->PushCinematic(intro, ZHashedString(), -1);

    if (StartInConsole && (!DemoMode || AllowConsoleInDemoMode()))
        Console.Toggle();

    LogStep("Running command line arguments (second pass)...");
    RunCommandLine(CommandLine, 1);

}
