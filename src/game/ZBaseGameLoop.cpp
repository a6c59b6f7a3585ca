// The run function, the main loop and frame timing.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/ZAudioMgr.h"
#include "core/ZLog.h"
#include "core/ZTempString.h"
#include "core/ZTickManager.h"
#include "core/ZTimer.h"
#include "entity/ZDeleteComponent.h"
#include "entity/ZScriptLogic.h"
#include "game/ZBaseGame.h"
#include "game/ZUIHooks.h"
#include "input/ZControlMap.h"
#include "input/ZInputHandler.h"
#include "input/ZInputReplay.h"
#include "platform/ZGraphicsDevice.h"
#include "platform/ZPlatform.h"
#include "render/ZRenderer.h"

// ---- Run function and loop ------------------------------------------------

namespace
{
// Drives the game from start-up to shutdown, one loop pass at a time. After start-up, run()
// alternates the event pump with a pass until the pump returns false. A pass first turns the clock
// into frame, game and step times, then runs the fixed steps, the per-frame updates and the
// drawing. Timing must come first: it leaves StepCount, StepLength and InterpolationFraction in
// members which the steps read. While start-up throttling lasts, the frame's time is held at zero.
bool WritePlayersFilesForQuit()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    return game && game->WritePlayersFiles();
}
}  // namespace

bool ZBaseGame::run(ZBaseGame* game, void* instance, void* prevInstance, const char* commandLine,
                    i32 showCommand)
{
    if (!game)
        return false;
    game->Instance = instance;
    game->PrevInstance = prevInstance;
    game->CommandLine = commandLine;
    game->ShowCommand = showCommand;

    ZPlatform::UseClassicNumberFormat();

    // Without a display and an OpenGL device on it nothing the start-up
    // does is of use, and what it measures there (a desktop size above all)
    // would reach the player's files: the run ends first, with the one line
    // saying why.
    if (!ZPlatform::CheckCanDraw())
    {
        std::fprintf(stderr, "%s\n", ZPlatform::GetCannotDrawLine());
        return false;
    }

    game->StartEndsWhenCannotDraw = true;
    game->preinit();
    game->init();
    game->postinit();
    // InitRenderer() sets CannotDraw when the renderer does not initialise. There is no return
    // here, so Shutdown() below still runs, and the same flag makes run() return false.
    if (game->CannotDraw)
    {
        ZLog::LogLine("Nothing can be shown without a graphics device: the game ends.");
        game->Exit();
    }

    game->DrawsInWindow = true;
    // In play a quit's files are written whatever becomes of the display:
    // one lost before the game wrote them has it write them first.
    ZPlatform::SetQuitFilesWriter(&WritePlayersFilesForQuit);
    // Pumped once before the first pass, so a quit queued during start-up ends the game without
    // running a frame.
    bool running = game->PumpMessages();
    while (running)
    {
        game->RunLoopPass();
        running = game->PumpMessages();
    }

    game->Shutdown();
    return !game->CannotDraw;
}

// Timing and its frame services run even while the window is minimised, but the steps, updates and
// drawing do not. GameTime therefore goes on then, while SteppedTime stands still.
void ZBaseGame::RunLoopPass()
{
    ZPlatform::NoteProgress();
    UpdateFrameTiming();
    if (IsNotMinimized())
    {
        RunSteps();
        Update();
        LateUpdate();
        PreRender();
        Render();
        PostRender();
    }
    ZPlatform::YieldThread();
}

void ZBaseGame::RunSteps()
{
    for (i32 i = 0; i < StepCount; ++i)
    {
        // Advanced before the step, so StepGame() sees the time at which its step ends.
        SteppedTime += StepLength;
        StepGame();
    }
    // The step length is chosen as in AdvanceFrameTiming(), replay included; the two must agree,
    // because InterpolationFraction is a share of that length. With a step of 0.02, SteppedTime
    // 10.0 and a fraction of 0.25, InterpolatedTime is 10.005.
    f32 t = FixedStepLength;
    ZInputReplay* replay = ZInputReplay::GetExisting();
    if (replay && replay->mode != ZInputReplay::kModeOff)
        t = replay->stepLength;
    InterpolatedTime = (t > 0.0f) ? SteppedTime + InterpolationFraction * t : SteppedTime;
}

bool ZBaseGame::PumpMessages()
{
    // Sampled before the events are read: an exit asked for during a frame ends the loop here, and
    // one asked for by a window event ends it at the next call. A quit event does not stop the
    // draining of the queue.
    bool result = !EngineExiting;
    ZPlatformEvent event;
    while (ZPlatform::PollEvent(event))
    {
        if (event.type == ZPlatformEventType::Quit)
        {
            // The player's files first: they need neither the display nor
            // any other thread.
            WritePlayersFiles();
            Exit();
            result = false;
        }
        else if (event.type == ZPlatformEventType::Window)
            WindowProc(event.window);
        else if (event.type == ZPlatformEventType::DeviceChange && !EngineExiting)
        {
            // A controller was plugged in or out: find the devices again.
            DeinitInput();
            InitInput();
        }
    }
    return result;
}

bool ZBaseGame::IsNotMinimized()
{
    return !ZPlatform::IsWindowMinimized(Window ? Window->GetHandle() : nullptr);
}

// ---- Frame timing ---------------------------------------------------------

void ZBaseGame::UpdateFrameTiming()
{
    ZTimer& timer = ZTimer::GetGlobalTimer();
    timer.Update();
    // The services come second because they use the FrameDelta and RealTime worked out here.
    AdvanceFrameTiming(static_cast<f32>(timer.GetElapsedTime()), static_cast<f32>(timer.GetDelta()));
    RunFrameServices();
}

// Keeps two clocks: RealTime grows by the frame's unscaled time, GameTime by the capped and scaled
// time, and only when not paused. It then splits the game time into steps for RunSteps().
void ZBaseGame::AdvanceFrameTiming(f32 timeSinceStart, f32 trueDelta)
{
    TimeSinceStart = timeSinceStart;
    TrueDelta = trueDelta;

    FrameDelta = (FixedFrameTime > 0.0f) ? FixedFrameTime : TrueDelta;
    ThrottleStartup(FrameDelta);
    RealTime += FrameDelta;
    // Throttling can only hold a fixed frame at 0.
    if (FixedFrameTime > 0.0f && FrameDelta > 0.0f)
        FrameDelta = FixedFrameTime;

    if (IsPaused())
    {
        // A paused frame still gets one step of zero length, so deferred actions, pending deletes
        // and the free camera go on working. StepAccumulator is left alone, so a part-filled step
        // resumes after the pause.
        StepCount = 1;
        StepLength = 0.0f;
        GameDelta = 0.0f;
        GameDeltaWork = 0.0f;
        return;
    }

    // The cap applies before the scales. A frame of 0.5 with MaxFrameTime 0.1, GameTimeScale 2 and
    // SlomoScale 1 gives a GameDelta of 0.2.
    f32 delta = FrameDelta;
    if (MaxFrameTime > 0.0f && MaxFrameTime < delta)
        delta = MaxFrameTime;
    delta *= GameTimeScale;
    delta *= SlomoScale;
    GameDelta = delta;
    GameDeltaWork = delta;
    GameTime += GameDelta;

    f32 f = FixedStepLength;
    ZInputReplay* replay = ZInputReplay::GetExisting();
    if (replay && replay->mode != ZInputReplay::kModeOff)
        f = replay->stepLength;

    // Without a positive step length (NaN lands here too) the frame is one step as long as
    // GameDelta, with nothing carried over.
    if (!(f > 0.0f))
    {
        StepCount = 1;
        StepLength = GameDelta;
        StepAccumulator = 0.0f;
        InterpolationFraction = 1.0f;
        return;
    }

    StepLength = f;
    StepCount = 0;
    // With a step of 0.02, 0.015 carried over and a GameDelta of 0.03, the sum 0.045 gives two
    // steps, leaves 0.005 and makes InterpolationFraction 0.25.
    StepAccumulator += GameDelta;
    while (StepAccumulator >= f && StepCount < kMaxStepsPerFrame)
    {
        StepAccumulator -= f;
        ++StepCount;
    }
    // What the frame's steps could not take (a step too short for the
    // accumulator's precision, or more steps than a frame runs) is dropped,
    // so a frame always ends and the next one starts afresh.
    if (!(StepAccumulator < f) || !(StepAccumulator >= 0.0f))
        StepAccumulator = 0.0f;
    InterpolationFraction = StepAccumulator / f;
    // Game time that stands still gets a zero-length step, as in a pause. A frame that is merely
    // shorter than a step gets none: its time waits in the accumulator.
    if (StepCount == 0 && !(GameDelta > 0.0f))
    {
        StepCount = 1;
        StepLength = 0.0f;
    }
}

// Runs on every pass, paused or minimised, and on unscaled time, so menus and input do not depend
// on the game clock. The control map is updated here for the frame and again in StepGame() for
// each step, told apart by the last argument.
void ZBaseGame::RunFrameServices()
{
    ZControlMap* controls = ZControlMap::GetInstance();
    ZInputHandler::GetInstance()->PollDevices(FrameDelta, controls->GetActiveDeviceFamily());
    controls->Update(FrameDelta, RealTime, 1);
    ZTempString::FreeAll();
    ZAudioMgr::GetInstance()->UpdateSounds();
    ZTickManager::GetInstance()->RunPhase(ZTickable::kPhaseFrame, FrameDelta);
    ZUIHooks* ui = ZUIHooks::Get();
    ui->UpdateCinematicsFrame();
    ui->UpdateMenus(RealTime);
    ApplyWebClipboard();
}

// The limits 0.1, 5 and 10 repeat those in ThrottleStartup() and must be changed together with
// them.
ZString ZBaseGame::BuildThrottleReport(f32 trueDelta, f32 timeSinceStart, f32 averageFps)
{
    char text[512];
    std::snprintf(text, sizeof(text),
                  "#### Startup throttling threshold reached.\r\n"
                  "####     True delta: %f (%s)\r\n"
                  "####     True absolute: %f (%s)\r\n"
                  "####     Average FPS: %f (%s)",
                  trueDelta, trueDelta < 0.1f ? "MET" : "not met", timeSinceStart,
                  timeSinceStart > 5.0f ? "MET" : "not met", averageFps, averageFps > 10.0f ? "MET" : "not met");
    return ZString(text);
}

void ZBaseGame::ThrottleStartup(f32& frameDelta)
{
    if (StartupThrottlingDone)
        return;
    const f32 averageFps = GetAverageFrameRate();
    // Judged by the measured TrueDelta, not by the delta being zeroed, so throttling cannot keep
    // itself going. After five seconds it ends however slow the frames are.
    const bool met = (TrueDelta < 0.1f && averageFps > 10.0f) || TimeSinceStart > 5.0f;
    if (!met)
    {
        frameDelta = 0.0f;
        return;
    }
    if (IsLoggingEnabled())
    {
        ZString report = BuildThrottleReport(TrueDelta, TimeSinceStart, averageFps);
        ZLog::LogLine(report.GetText());
    }
    StartupThrottlingDone = true;
    OnStartupThrottlingComplete();
}

// The zeroed arrays match the zeroed sums, which the running totals rely on. If a size is not
// positive or the allocation fails, the pointer stays null and the matching record method does
// nothing.
void ZBaseGame::AllocateTimingRings()
{
    FreeTimingRings();
    const i32 rates = GetFrameTimeArraySize();
    const i32 steps = GetStepNumArraySize();
    if (rates > 0)
        FrameRates = static_cast<f32*>(std::calloc(static_cast<size_t>(rates), sizeof(f32)));
    if (steps > 0)
        StepCounts = static_cast<f32*>(std::calloc(static_cast<size_t>(steps), sizeof(f32)));
    FrameRateIndex = 0;
    FrameRateSum = 0.0f;
    StepCountIndex = 0;
    StepCountSum = 0.0f;
}

void ZBaseGame::FreeTimingRings()
{
    std::free(FrameRates);
    FrameRates = nullptr;
    std::free(StepCounts);
    StepCounts = nullptr;
}

void ZBaseGame::RecordFrameRate()
{
    const i32 size = GetFrameTimeArraySize();
    if (!FrameRates || size <= 0 || !(TrueDelta > 0.0f))
        return;
    // The oldest entry leaves the sum as the new one enters, so no averaging loop is needed. The
    // array size must stay what it was at allocation, since the index wraps by it. A TrueDelta of
    // 0.02 is stored as 50.
    FrameRateSum -= FrameRates[FrameRateIndex];
    FrameRates[FrameRateIndex] = 1.0f / TrueDelta;
    FrameRateSum += FrameRates[FrameRateIndex];
    FrameRateIndex = (FrameRateIndex + 1) % size;
}

void ZBaseGame::RecordStepCount()
{
    const i32 size = GetStepNumArraySize();
    if (!StepCounts || size <= 0)
        return;
    StepCountSum -= StepCounts[StepCountIndex];
    StepCounts[StepCountIndex] = static_cast<f32>(StepCount);
    StepCountSum += StepCounts[StepCountIndex];
    StepCountIndex = (StepCountIndex + 1) % size;
}

// Divides by the whole ring, unfilled entries included, so the average climbs from zero. With 30
// entries and steady 60 fps frames it first passes 10 at the sixth recorded frame (360 / 30 = 12).
f32 ZBaseGame::GetAverageFrameRate()
{
    const i32 size = GetFrameTimeArraySize();
    return size > 0 ? FrameRateSum / static_cast<f32>(size) : 0.0f;
}

f32 ZBaseGame::GetAverageStepCount()
{
    const i32 size = GetStepNumArraySize();
    return size > 0 ? StepCountSum / static_cast<f32>(size) : 0.0f;
}

// ---- Per-frame and per-step work ------------------------------------------

void ZBaseGame::StepGame()
{
    ZControlMap::GetInstance()->Update(StepLength, SteppedTime, 2);
    ZTickManager::GetInstance()->RunPhase(ZTickable::kPhaseFixed, StepLength);
    // Actions deferred by events (and rebuilds waiting for their entity's
    // event to finish) run once the step's components are done.
    RunDeferredActions();
    ZUIHooks::Get()->UpdateCinematicsStep();

    // Deletes come after the components and the deferred actions, so an entity marked by either
    // stays in the list until both are done.
    ZDeleteComponent::ProcessPendingDeletes(EntityList);

    if (IsFreeCameraEnabled())
        UpdateFreeCamera();
}

void ZBaseGame::LateUpdate()
{
    ZTickManager::GetInstance()->RunPhase(ZTickable::kPhaseLate, GameDelta);
}

void ZBaseGame::Render()
{
    if (EngineExiting)
        return;
    ZRenderer* renderer = ZRenderer::GetInstance();
    if (renderer->IsDeviceLostAndCannotRender())
    {
        // This frame draws nothing. A waiting screenshot request is kept, because the return comes
        // before it is handled.
        ZLog::LogLine("### Resetting due to inability to render due to lost device");
        ApplyFullscreenFallback();
        return;
    }
    // Without a device there is nothing to draw or present.
    if (renderer->IsInitialised())
    {
        // With DelayPresentation the previous frame's picture is presented just before the new one
        // is drawn, so each appears one frame later.
        if (DelayPresentation)
            renderer->present();
        BeforeDrawingPasses();
        // Decided for each drawn frame, after BeforeDrawingPasses() and before the passes that
        // depend on it.
        UpdateFinalPassSkip();
        if (ZGraphicsDevice* device = renderer->GetDevice())
            device->SetDrawBackBufferInWindow(DrawsInWindow && !ScreenshotRequested);
        renderer->BeginScene();
        renderer->render(ZHashedString());
        renderer->EndScene();
        if (!DelayPresentation)
            renderer->present();
    }
    if (ScreenshotRequested)
    {
        // Taken after the scene has ended, when the picture is complete. The request is cleared
        // whether or not a file was written.
        TakeScreenshotLegacy();
        ClearScreenshotRequest();
    }
}
