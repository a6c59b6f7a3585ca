// One whole frame of the game against the television chain alone, offscreen,
// on the same device in the same run. The game is started as the program
// starts it (quick start into the demo campaign's first room, default
// settings, a fresh home) at 1280 x 720; then per iteration
//   - one game frame: the frame's services, the fixed steps of a 60 Hz
//     frame, update, late update and the render with its present, finished
//     on the device;
//   - the chain alone: every pass as the game left them, drawn once and
//     finished on the device, with no game work around it.
// Reports milliseconds of both and "frame/chain", the median of the
// iterations' ratios. The game's own work is to cost less than the chain
// (a ratio under 2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "DemoGameBench.h"
#include "PassTiming.h"
#include "game/app/OstrelGame.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"

namespace
{
using Clock = std::chrono::steady_clock;

void BM_GameFrame(benchmark::State& state)
{
    OstrelGame* game = StartDemoGame(1280, 720);
    ZRenderer* renderer = ZRenderer::GetExisting();
    if (!game || !renderer || !renderer->IsInitialised())
    {
        state.SkipWithError("the demo did not start");
        return;
    }
    if (renderer->GetBackBufferWidth() != 1280 || renderer->GetBackBufferHeight() != 720)
    {
        state.SkipWithError("the back buffer is not 1280 x 720");
        return;
    }
    // Every frame one fixed step, whatever the clock says.
    game->FixedFrameTime = game->FixedStepLength > 0.0f ? game->FixedStepLength : 1.0f / 60.0f;
    const auto gameFrame = [game, renderer] {
        const auto start = Clock::now();
        game->PumpMessages();
        game->RunLoopPass();
        FinishFrame(renderer);
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    const auto chainFrame = [renderer] {
        const auto start = Clock::now();
        ZRenderPasses(renderer, ZHashedString(""));
        FinishFrame(renderer);
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    gameFrame();
    chainFrame();

    double frameSeconds = 0.0, chainSeconds = 0.0;
    std::vector<double> ratios;
    for (auto _ : state)
    {
        const double frame = gameFrame();
        const double chain = chainFrame();
        frameSeconds += frame;
        chainSeconds += chain;
        if (chain > 0.0)
            ratios.push_back(frame / chain);
    }
    if (!game->DemoRunning)
        state.SkipWithError("the demo stopped during the run");

    using benchmark::Counter;
    state.counters["frame_ms"] = Counter(frameSeconds * 1e3, Counter::kAvgIterations);
    state.counters["chain_ms"] = Counter(chainSeconds * 1e3, Counter::kAvgIterations);
    state.counters["frame/chain"] = Median(ratios);
}
} // namespace

BENCHMARK(BM_GameFrame)->MinTime(3.0)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
