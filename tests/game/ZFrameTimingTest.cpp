// Frame timing with the test's own clock: clamping, time scales, variable
// and fixed steps, pause, the input recorder's step, start-up throttling.
#include <gtest/gtest.h>

#include <string>

#include "GameObjectTestUtil.h"
#include "ui/ZTransition.h"

namespace
{
struct VariableStepCase
{
    const char* name;
    f32 frame;
    f32 maxFrameTime;
    f32 gameTimeScale;
    f32 slomoScale;
    f32 expectedGameDelta;
};

class VariableStepTest : public GameObjectTest, public ::testing::WithParamInterface<VariableStepCase>
{
};

TEST_P(VariableStepTest, OneStepOfTheClampedScaledFrame)
{
    const VariableStepCase& c = GetParam();
    game->MaxFrameTime = c.maxFrameTime;
    game->GameTimeScale = c.gameTimeScale;
    game->SlomoScale = c.slomoScale;
    game->StepAccumulator = 0.5f; // variable mode zeroes it

    FrameWithSteps(c.frame);

    EXPECT_FLOAT_EQ(game->FrameDelta, c.frame);
    EXPECT_FLOAT_EQ(game->RealTime, c.frame);
    EXPECT_FLOAT_EQ(game->GameDelta, c.expectedGameDelta);
    EXPECT_FLOAT_EQ(game->GameTime, c.expectedGameDelta);
    EXPECT_EQ(game->StepCount, 1);
    EXPECT_FLOAT_EQ(game->StepLength, c.expectedGameDelta);
    EXPECT_EQ(game->StepAccumulator, 0.0f);
    EXPECT_EQ(game->InterpolationFraction, 1.0f);
    EXPECT_FLOAT_EQ(game->SteppedTime, c.expectedGameDelta);
    EXPECT_FLOAT_EQ(game->InterpolatedTime, game->SteppedTime);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VariableStepTest,
    ::testing::Values(VariableStepCase{"Plain", 0.02f, 0.1f, 1.0f, 1.0f, 0.02f},
                      VariableStepCase{"HitchClampedToMinimumRate", 2.0f, 0.1f, 1.0f, 1.0f, 0.1f},
                      VariableStepCase{"NoClampWithoutMinimumRate", 2.0f, 0.0f, 1.0f, 1.0f, 2.0f},
                      VariableStepCase{"BothScalesMultiply", 0.04f, 0.1f, 0.5f, 0.5f, 0.01f},
                      VariableStepCase{"ClampBeforeScaling", 1.0f, 0.1f, 1.0f, 2.0f, 0.2f},
                      VariableStepCase{"DialogStopsGameTime", 0.02f, 0.1f, 0.0f, 1.0f, 0.0f}),
    [](const ::testing::TestParamInfo<VariableStepCase>& info) { return std::string(info.param.name); });

using FrameTimingTest = GameObjectTest;

TEST_F(FrameTimingTest, FixedStepsCarryTheRemainderAcrossFrames)
{
    game->FixedStepLength = 1.0f / 60.0f;
    game->MaxFrameTime = 0.1f;

    FrameWithSteps(0.06f);
    EXPECT_EQ(game->StepCount, 3);
    EXPECT_FLOAT_EQ(game->StepLength, 1.0f / 60.0f);
    EXPECT_NEAR(game->StepAccumulator, 0.01f, 1e-5f);
    EXPECT_NEAR(game->InterpolationFraction, 0.6f, 1e-3f);
    EXPECT_NEAR(game->SteppedTime, 0.05f, 1e-6f);
    EXPECT_NEAR(game->InterpolatedTime, 0.06f, 1e-5f);

    // A 2 s hitch adds only 0.1 s of game time: with the 0.01 s carried
    // that makes six steps.
    FrameWithSteps(2.0f);
    EXPECT_FLOAT_EQ(game->GameDelta, 0.1f);
    EXPECT_EQ(game->StepCount, 6);
    EXPECT_NEAR(game->StepAccumulator, 0.01f, 1e-5f);
    EXPECT_NEAR(game->SteppedTime, 0.15f, 1e-5f);
}

TEST_F(FrameTimingTest, ExactlyThreeStepLengthsGiveTwoStepsInSinglePrecision)
{
    game->FixedStepLength = 1.0f / 60.0f;
    game->MaxFrameTime = 0.1f;
    Frame(0.05f);
    EXPECT_EQ(game->StepCount, 2);
    EXPECT_LT(game->InterpolationFraction, 1.0f);
    EXPECT_GT(game->InterpolationFraction, 0.999f);
}

// Whatever step the settings give, a frame takes a bounded number of steps
// and drops the time beyond them: a step far below the accumulator's
// precision once never drained, and a thousandth of a step ran thousands.
TEST_F(FrameTimingTest, AFrameRunsABoundedNumberOfStepsAndDropsTheRest)
{
    const struct
    {
        const char* what;
        f32 step, carried, frame, maxFrameTime;
        i32 steps;
    } cases[] = {
        {"a millionth of the frame's time", 1e-7f, 0.0f, 0.1f, 0.1f, ZBaseGame::kMaxStepsPerFrame},
        {"below the accumulator's precision", 1e-9f, 0.5f, 0.1f, 0.1f, ZBaseGame::kMaxStepsPerFrame},
        {"a long frame without a clamp", 1.0f / 60.0f, 0.0f, 30.0f, 0.0f, ZBaseGame::kMaxStepsPerFrame},
        {"exactly as many steps as a frame runs", 0.001f, 0.0f, 0.1005f, 0.0f, 100},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        game->FixedStepLength = c.step;
        game->MaxFrameTime = c.maxFrameTime;
        game->StepAccumulator = c.carried;
        Frame(c.frame);
        EXPECT_EQ(game->StepCount, c.steps);
        EXPECT_GE(game->StepAccumulator, 0.0f);
        EXPECT_LT(game->StepAccumulator, c.step);
        EXPECT_GE(game->InterpolationFraction, 0.0f);
        EXPECT_LT(game->InterpolationFraction, 1.0f);
        // The next frame starts afresh: a short one runs its own steps only.
        Frame(c.step * 2.25f);
        EXPECT_EQ(game->StepCount, 2);
    }
}

TEST_F(FrameTimingTest, NoTimeInFixedModeRunsOneStepOfZeroEveryFrame)
{
    game->FixedStepLength = 1.0f / 60.0f;
    game->GameTimeScale = 0.0f;
    game->StepAccumulator = 0.005f;
    for (int i = 0; i < 3; ++i)
    {
        FrameWithSteps(0.02f);
        EXPECT_EQ(game->StepCount, 1);
        EXPECT_EQ(game->StepLength, 0.0f);
        EXPECT_FLOAT_EQ(game->StepAccumulator, 0.005f);
    }
    EXPECT_EQ(game->SteppedTime, 0.0f);
}

TEST_F(FrameTimingTest, PauseRunsOneStepOfZeroAndKeepsTheFraction)
{
    game->FixedStepLength = 0.1f;
    Frame(0.05f);
    const f32 fraction = game->InterpolationFraction;
    const f32 accumulator = game->StepAccumulator;
    const f32 gameTime = game->GameTime;
    ASSERT_NEAR(fraction, 0.5f, 1e-6f);

    ZMenuMgr::GetInstance()->stack.Add(new ZMenu()); // a menu is open
    ASSERT_TRUE(game->IsPaused());
    Frame(0.03f);
    EXPECT_EQ(game->StepCount, 1);
    EXPECT_EQ(game->StepLength, 0.0f);
    EXPECT_EQ(game->GameDelta, 0.0f);
    EXPECT_EQ(game->GameTime, gameTime);
    EXPECT_EQ(game->StepAccumulator, accumulator);
    EXPECT_EQ(game->InterpolationFraction, fraction);
    // Real time goes on while paused.
    EXPECT_FLOAT_EQ(game->FrameDelta, 0.03f);
    EXPECT_FLOAT_EQ(game->RealTime, 0.08f);
}

TEST_F(FrameTimingTest, QueuedMenuOpenPausesToo)
{
    EXPECT_FALSE(game->IsPaused());
    ZMenuMgr::GetInstance()->OpenMenu(new ZMenu());
    EXPECT_TRUE(game->IsPaused());
    // A queued close alone does not pause.
    ZMenuMgr::GetInstance()->Clear();
    ZMenuMgr::GetInstance()->CloseMenu();
    EXPECT_FALSE(game->IsPaused());
}

// Records what the menu on top and a per-frame cinematic are given.
class FrameMenu : public ZMenu
{
public:
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override { frames += event->id == 20; }
    int frames = 0;
};

class FrameTransition : public ZTransition
{
public:
    FrameTransition(f32* time, f32* dt) : time(time), dt(dt)
    {
        name = ZHashedString("Frame Transition");
        fixedStep = false;
        duration = 10.0f;
    }
    bool Update(f32 t, f32 step) override
    {
        *time = t;
        *dt = step;
        return true;
    }
    f32* time;
    f32* dt;
};

// Counts the per-frame tick phase and the time it is given.
class FrameTicker : public ZTickable
{
public:
    FrameTicker() : ZTickable(kPhaseFrame | kPhaseLate) {}
    void Tick(f32 dt, u8 phase) override
    {
        if (phase == kPhaseFrame)
            frameDt = dt;
        else
            lateDt = dt;
    }
    void PostTick(f32, u8) override {}
    f32 frameDt = -1.0f;
    f32 lateDt = -1.0f;
};

TEST_F(FrameTimingTest, PerFrameServicesRunWithTheRealDeltaWhilePaused)
{
    FrameTicker ticker;
    ZControlMap::GetInstance()->AddGroup(ZHashedString("Frame"), false, false, true, false);
    ZControl* control = ZControlMap::GetInstance()->AddControl(ZHashedString("Frame"), ZHashedString("C"), false);
    control->repeatTimer = 1.0f;
    FrameMenu* menu = new FrameMenu();
    ZMenuMgr::GetInstance()->stack.Add(menu);
    f32 cinematicTime = -1.0f, cinematicDt = -1.0f;
    ZCinematicMgr::GetInstance()->Push(new FrameTransition(&cinematicTime, &cinematicDt), ZHashedString(), -1);
    Frame(0.025f);
    game->RunFrameServices();
    game->LateUpdate();

    EXPECT_FLOAT_EQ(ticker.frameDt, 0.025f);
    EXPECT_EQ(ticker.lateDt, 0.0f); // the late phase gets game time
    EXPECT_FLOAT_EQ(control->repeatTimer, 0.975f); // the per-frame controls were updated
    EXPECT_FLOAT_EQ(ZInputHandler::GetInstance()->frameTime, 0.025f); // after a poll
    // The cinematics run on the real clock; the menus got their frame.
    EXPECT_FLOAT_EQ(cinematicTime, game->RealTime);
    EXPECT_FLOAT_EQ(cinematicDt, 0.025f);
    EXPECT_EQ(menu->frames, 1);
}

TEST_F(FrameTimingTest, FixedEngineRateIgnoresTheWallClock)
{
    game->FixedFrameTime = 1.0f / 50.0f;
    Frame(0.5f);
    EXPECT_FLOAT_EQ(game->FrameDelta, 0.02f);
    Frame(0.001f);
    EXPECT_FLOAT_EQ(game->FrameDelta, 0.02f);
    EXPECT_FLOAT_EQ(game->RealTime, 0.04f);
}

TEST_F(FrameTimingTest, RecordingOrPlayingStepsAtTheRecorderRate)
{
    ZInputReplay* replay = ZInputReplay::GetInstance();
    replay->stepLength = 1.0f / 60.0f;
    game->FixedStepLength = 0.0f;

    for (i32 mode : {ZInputReplay::kModeRecording, ZInputReplay::kModePlaying})
    {
        replay->mode = mode;
        game->StepAccumulator = 0.0f;
        FrameWithSteps(0.04f);
        EXPECT_EQ(game->StepCount, 2);
        EXPECT_FLOAT_EQ(game->StepLength, 1.0f / 60.0f);
        EXPECT_NEAR(game->InterpolatedTime, game->SteppedTime + game->InterpolationFraction / 60.0f, 1e-6f);
    }

    replay->mode = ZInputReplay::kModeOff;
    FrameWithSteps(0.04f);
    EXPECT_EQ(game->StepCount, 1);
    EXPECT_FLOAT_EQ(game->StepLength, 0.04f);
}

TEST_F(FrameTimingTest, SwitchingToVariableStepsDropsTheAccumulator)
{
    game->FixedStepLength = 0.1f;
    Frame(0.05f);
    EXPECT_NEAR(game->StepAccumulator, 0.05f, 1e-6f);
    game->FixedStepLength = 0.0f;
    Frame(0.05f);
    EXPECT_EQ(game->StepAccumulator, 0.0f);
}

TEST_F(FrameTimingTest, RingsAverageOverTheirFullSize)
{
    game->TrueDelta = 0.02f; // 50 frames per second
    game->StepCount = 2;
    for (int i = 0; i < 4; ++i)
    {
        game->RecordFrameRate();
        game->RecordStepCount();
    }
    EXPECT_FLOAT_EQ(game->GetAverageFrameRate(), 4.0f * 50.0f / 16.0f);
    EXPECT_FLOAT_EQ(game->GetAverageStepCount(), 4.0f * 2.0f / 32.0f);

    // A frame without a delta is not recorded (no division by zero).
    game->TrueDelta = 0.0f;
    game->RecordFrameRate();
    EXPECT_FLOAT_EQ(game->GetAverageFrameRate(), 4.0f * 50.0f / 16.0f);

    // The ring wraps: entries are replaced, the sum follows.
    game->TrueDelta = 0.01f;
    for (int i = 0; i < 16; ++i)
        game->RecordFrameRate();
    EXPECT_NEAR(game->GetAverageFrameRate(), 100.0f, 1e-3f);
}

// Start-up throttling.
class ThrottlingTest : public GameObjectTest
{
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        game->StartupThrottlingDone = false;
        game->DoLogging = false;
    }

    // One whole loop frame of the timing (the rings are fed by Update).
    void LoopFrame(f32 dt)
    {
        Frame(dt);
        game->Update();
    }
};

TEST_F(ThrottlingTest, FramesAreHeldAtZeroUntilTheRateSettles)
{
    // Ten frames at 100 frames per second: the ring sums to 1000 / 16, not
    // yet above 10 on average for the first frame, then well above.
    LoopFrame(0.01f);
    EXPECT_EQ(game->FrameDelta, 0.0f);
    EXPECT_EQ(game->RealTime, 0.0f);
    EXPECT_EQ(game->StepCount, 1);
    EXPECT_EQ(game->StepLength, 0.0f);
    EXPECT_FALSE(game->StartupThrottlingDone);

    // Rates recorded so far must add up to more than 160 (10 x 16).
    LoopFrame(0.01f); // sum 100 before this frame: still held
    EXPECT_EQ(game->FrameDelta, 0.0f);
    LoopFrame(0.01f); // sum 200: released, this frame keeps its delta
    EXPECT_TRUE(game->StartupThrottlingDone);
    EXPECT_FLOAT_EQ(game->FrameDelta, 0.01f);
    EXPECT_FLOAT_EQ(game->RealTime, 0.01f);
}

TEST_F(ThrottlingTest, LongFramesHoldUntilFiveSecondsHavePassed)
{
    for (int i = 0; i < 4; ++i)
    {
        LoopFrame(1.2f); // slow machine: 0.83 frames per second
        EXPECT_EQ(game->FrameDelta, 0.0f) << "frame " << i;
    }
    EXPECT_FALSE(game->StartupThrottlingDone);
    LoopFrame(1.2f); // 6 s since the start
    EXPECT_TRUE(game->StartupThrottlingDone);
    EXPECT_FLOAT_EQ(game->FrameDelta, 1.2f);
}

TEST_F(ThrottlingTest, FixedEngineRateIsStillHeldAtZero)
{
    game->FixedFrameTime = 0.02f;
    LoopFrame(0.01f);
    EXPECT_EQ(game->FrameDelta, 0.0f);
    EXPECT_EQ(game->RealTime, 0.0f);
}

// Counts the one call at the end of throttling.
class ThrottleCountingGame : public ZBaseGame
{
public:
    void OnStartupThrottlingComplete() override { ++completions; }
    int completions = 0;
};

TEST(ThrottlingReportTest, ReportMarksEachTest)
{
    const ZString report = ZBaseGame::BuildThrottleReport(0.0125f, 1.5f, 62.5f);
    EXPECT_STREQ(report.GetText(),
                 "#### Startup throttling threshold reached.\r\n"
                 "####     True delta: 0.012500 (MET)\r\n"
                 "####     True absolute: 1.500000 (not met)\r\n"
                 "####     Average FPS: 62.500000 (MET)");
    const ZString slow = ZBaseGame::BuildThrottleReport(0.5f, 5.5f, 2.0f);
    EXPECT_STREQ(slow.GetText(),
                 "#### Startup throttling threshold reached.\r\n"
                 "####     True delta: 0.500000 (not met)\r\n"
                 "####     True absolute: 5.500000 (MET)\r\n"
                 "####     Average FPS: 2.000000 (not met)");
}

TEST(ThrottlingReportTest, CompletionIsAnnouncedOnceAndLogged)
{
    ScopedHome home;
    ResetGameSingletons();
    ThrottleCountingGame* game = ZCore::GetGameInstance<ThrottleCountingGame>();
    game->AllocateTimingRings();
    game->DoLogging = true;

    ::testing::internal::CaptureStdout();
    f32 clock = 0.0f;
    for (int i = 0; i < 8; ++i)
    {
        clock += 1.0f;
        game->AdvanceFrameTiming(clock, 1.0f);
    }
    const std::string out = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(game->completions, 1);
    size_t first = out.find("#### Startup throttling threshold reached.");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(out.find("#### Startup throttling threshold reached.", first + 1), std::string::npos);
    EXPECT_NE(out.find("True absolute: 6.000000 (MET)"), std::string::npos);
    ResetGameSingletons();
}
}  // namespace
