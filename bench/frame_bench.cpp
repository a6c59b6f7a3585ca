// One idle pass of the main loop: the event pump, frame timing with the
// per-frame services (input, controls, temporary strings, audio, the
// per-frame tick phase, cinematics, menus), the step, update, late update
// and render calls with nothing to draw, and the yield. Target: under 20 us.
#include <benchmark/benchmark.h>

#include "game/ZBaseGame.h"
#include "platform/ZPlatform.h"
#include "ui/ZUIRegistration.h"

namespace
{
void BM_IdleFrame(benchmark::State& state)
{
    ZPlatform::InitEvents();
    RegisterUIWithGame();
    ZBaseGame* game = ZCore::GetGameInstance<ZBaseGame>();
    game->DoLogging = false;
    game->MaxFrameTime = 0.1f;
    game->AllocateTimingRings();
    game->StartupThrottlingDone = true;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize(game->PumpMessages());
        game->RunLoopPass();
    }
    benchmark::DoNotOptimize(game->SteppedTime);

    ZCore::DestroyInstance();
    ZPlatform::ShutdownEvents();
}
BENCHMARK(BM_IdleFrame);

// The same pass in fixed-step mode at 60 steps per second.
void BM_IdleFrameFixedSteps(benchmark::State& state)
{
    ZPlatform::InitEvents();
    RegisterUIWithGame();
    ZBaseGame* game = ZCore::GetGameInstance<ZBaseGame>();
    game->DoLogging = false;
    game->MaxFrameTime = 0.1f;
    game->FixedStepLength = 1.0f / 60.0f;
    game->AllocateTimingRings();
    game->StartupThrottlingDone = true;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize(game->PumpMessages());
        game->RunLoopPass();
    }
    benchmark::DoNotOptimize(game->SteppedTime);

    ZCore::DestroyInstance();
    ZPlatform::ShutdownEvents();
}
BENCHMARK(BM_IdleFrameFixedSteps);
}  // namespace

BENCHMARK_MAIN();
