// The Meadow's entry area (its placed characters: the sign, the pickups,
// the walkers) against the idle frame, side by side in one run: the
// real game started headless (quick start, the built packages, a fresh
// home), then
//   BM_IdleFrame  - a frame with no game step: the frame's services, update
//                   and late update (what every frame pays);
//   BM_RoomStep   - one fixed game step of the room with all its characters
//                   active;
//   BM_RoomDraw   - one frame's draw calls of the room with the HUD.
// Each reports its milliseconds; the step and the draw also their ratio to
// the idle frame measured in the same run ("vs_idle").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DemoGameBench.h"
#include "game/app/OstrelGame.h"

namespace
{
constexpr f32 kStep = 1.0f / 60.0f;

double idleSeconds = 0.0;

template <class Work>
double Measure(benchmark::State& state, Work work)
{
    double total = 0.0;
    i64 n = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++n;
    }
    return n > 0 ? total / static_cast<double>(n) : 0.0;
}

void Report(benchmark::State& state, double each)
{
    state.counters["ms"] = each * 1e3;
    if (idleSeconds > 0.0)
        state.counters["vs_idle"] = each / idleSeconds;
}

void BM_IdleFrame(benchmark::State& state)
{
    OstrelGame* game = StartDemoGame(256, 208);
    if (!game)
    {
        state.SkipWithError("the demo did not start");
        return;
    }
    idleSeconds = Measure(state, [game] {
        game->PumpMessages();
        game->RunFrameServices();
        game->Update();
        game->LateUpdate();
    });
    state.counters["ms"] = idleSeconds * 1e3;
}

void BM_RoomStep(benchmark::State& state)
{
    OstrelGame* game = StartDemoGame(256, 208);
    if (!game)
    {
        state.SkipWithError("the demo did not start");
        return;
    }
    Report(state, Measure(state, [game] {
               game->StepLength = kStep;
               game->GameDelta = kStep;
               game->StepGame();
           }));
}

void BM_RoomDraw(benchmark::State& state)
{
    OstrelGame* game = StartDemoGame(256, 208);
    if (!game)
    {
        state.SkipWithError("the demo did not start");
        return;
    }
    Report(state, Measure(state, [game] {
               game->PreRender();
               game->Render();
               game->PostRender();
           }));
}
} // namespace

BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_RoomStep)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_RoomDraw)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

BENCHMARK_MAIN();
