// The whole picture chain of the game against a plain copy, offscreen, on
// the same device in the same run: the game started as the program starts
// it (quick start into the demo room, default settings) and per iteration
// one frame of every pass in the list (the low-resolution frame, the
// television, camera effects, bloom, pre-HUD, HUD, menus, console and final
// pass) beside one frame of a single pass that copies a screen-sized target
// to the back buffer with one texture fetch per pixel. Each frame is
// finished on the device before the next. Two states of the game: in play
// (`Play`: camera-effects amount 0; target: under 6 times the copy) and with
// the camera effects on, as under a menu (`Effects`: the amount forced to
// 1; target: under 10 times the copy). `ShownFrame` times a whole shown
// frame of play, the present to the window included, beside a shown copy,
// both drawn straight into the window as the game's own loop draws them.
// Reports milliseconds of both and "chain/copy", the median of the
// iterations' ratios, at 1280x720 and 1920x1080. With PASS_TIMES set in the
// environment each pass of the chain is first timed alone (with the target
// setters), fifteen frames each taken in turn with copy frames, and
// reported in milliseconds and copies; a pass that is switched off or draws
// nothing in that state is listed as 0.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PassTiming.h"
#include "core/ZStreamMgr.h"
#include "game/app/OstrelGame.h"
#include "game/display/DisplayRegistration.h"
#include "game/world/WorldRegistration.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZEffect.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZScreen.h"

namespace
{
// The game, started once for the run at 1280 x 720 in a home of its own.
OstrelGame* StartGame()
{
    static OstrelGame* game = nullptr;
    if (game)
        return game;
    char pattern[] = "/tmp/palovex-bench-XXXXXX";
    const char* home = mkdtemp(pattern);
    if (!home)
        return nullptr;
    setenv("HOME", home, 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");
    const std::filesystem::path config = std::filesystem::path(home) / "Documents/My Games/Palovex/Config";
    std::filesystem::create_directories(config);
    std::ofstream(config / "Config.ini") << "QuickStart: true\r\n\r\n[Video]\r\nFullscreen: false\r\n"
                                            "WidthWindowed: 1280\r\nHeightWindowed: 720\r\n";
    const std::string run = std::string(PALOVEX_RUN_DIR) + "/";
    ZStreamMgr::GetInstance()->AddPackageSource((run + "Engine.zpk").c_str());
    ZStreamMgr::GetInstance()->AddPackageSource((run + "Ostrel.zpk").c_str());
    // Absolute: the game makes its own folder the working folder.
    const std::filesystem::path root = std::filesystem::absolute(std::filesystem::path(__FILE__)).parent_path().parent_path();
    ZStreamMgr::GetInstance()->AddFolderSource((root / "bench" / "content").string().c_str());
    RegisterWorldWithPhysics();
    RegisterDisplayWithWorld();
    game = OstrelGame::GetInstance();
    game->DoLogging = false;
    game->preinit();
    game->init();
    game->postinit();
    for (int pass = 0; pass < 600 && !game->DemoRunning && game->PumpMessages(); ++pass)
        game->RunLoopPass();
    return game;
}

enum class Measure
{
    Play,
    Effects,
    ShownFrame,
};

void RunTelevision(benchmark::State& state, Measure measure)
{
    const i32 width = i32(state.range(0)), height = i32(state.range(1));
    OstrelGame* game = StartGame();
    ZRenderer* renderer = ZRenderer::GetExisting();
    if (!game || !renderer || !renderer->IsInitialised() || !game->CameraEffectsTarget)
    {
        state.SkipWithError("the game did not start");
        return;
    }
    game->SetAllVideoOptions(width, height, false, false, false, false, 0, game->FXAA);
    game->ForceCameraEffects = measure == Measure::Effects;
    OstrelGame::OnCameraEffectsChanged();
    for (int pass = 0; pass < 5 && game->PumpMessages(); ++pass)
        game->RunLoopPass();
    if (renderer->GetBackBufferWidth() != width || renderer->GetBackBufferHeight() != height)
    {
        state.SkipWithError("the back buffer did not take the size");
        return;
    }
    if ((game->GetCameraEffectsAmount() > 0.0f) != (measure == Measure::Effects))
    {
        state.SkipWithError("the camera effects are not in the state measured");
        return;
    }

    CopyShader copyShader;
    ZScreenQuad copyQuad;
    copyQuad.shader = &copyShader;
    ZRenderGroup* copyGroup = renderer->GetOrCreateGroup(ZHashedString("Bench_Copy_Group"));
    copyGroup->AddDrawable(&copyQuad);
    ZRenderPass* copyPass = renderer->FindPass(ZHashedString("Bench_Copy_Pass"));
    if (!copyPass)
    {
        copyPass = new ZRenderPass(ZHashedString("Bench_Copy_Pass"));
        renderer->GetPasses().Add(copyPass);
    }
    copyPass->AddGroup(copyGroup);

    // The chain as the game left it; for the copy only the target setters
    // and the copy pass.
    std::vector<std::pair<ZRenderPass*, bool>> chain;
    for (ZRenderPass* pass : renderer->GetPasses())
        if (pass != copyPass)
            chain.push_back({pass, pass->enabled});
    const bool shown = measure == Measure::ShownFrame;
    ZGraphicsDevice* device = renderer->GetDevice();
    device->SetDrawBackBufferInWindow(shown);
    if (shown && !device->IsDrawingBackBufferInWindow())
    {
        device->SetDrawBackBufferInWindow(false);
        state.SkipWithError("the window does not have the back buffer's size");
        return;
    }
    auto frame = [&] { return shown ? TimeShownFrame(renderer) : TimeFrame(renderer); };
    auto frameOfChain = [&] {
        for (auto& [pass, enabled] : chain)
            pass->enabled = enabled;
        copyPass->enabled = false;
        return frame();
    };
    auto frameOfCopy = [&] {
        for (auto& [pass, enabled] : chain)
            pass->enabled = pass->renderTargetSetter;
        copyPass->enabled = true;
        return frame();
    };
    frameOfChain();
    frameOfCopy();
    if (std::getenv("PASS_TIMES") && !shown)
    {
        // Each pass alone beside a copy frame, round after round, so that
        // the machine's load moves both alike: the median time of the pass
        // and the median of its ratios to the copy.
        std::vector<ZRenderPass*> listed, timed;
        for (auto& [pass, enabled] : chain)
            if (!pass->renderTargetSetter)
            {
                listed.push_back(pass);
                if (enabled && !pass->skipDraw)
                    timed.push_back(pass);
            }
        std::vector<std::vector<double>> times(timed.size()), ratios(timed.size());
        for (int round = 0; round < 15; ++round)
            for (size_t i = 0; i < timed.size(); ++i)
            {
                for (auto& [other, unused] : chain)
                    other->enabled = other->renderTargetSetter || other == timed[i];
                copyPass->enabled = false;
                const double alone = TimeFrame(renderer);
                const double copy = frameOfCopy();
                times[i].push_back(alone);
                if (copy > 0.0)
                    ratios[i].push_back(alone / copy);
            }
        std::printf("%s, %dx%d:\n", measure == Measure::Play ? "Play" : "Effects", width, height);
        for (ZRenderPass* pass : listed)
        {
            const auto at = std::find(timed.begin(), timed.end(), pass);
            if (at == timed.end())
            {
                std::printf("  %-28s %6.2f ms %6.2f copies (%s)\n", pass->name.GetString(), 0.0, 0.0,
                            pass->skipDraw ? "draws nothing" : "off");
                continue;
            }
            const size_t i = size_t(at - timed.begin());
            std::printf("  %-28s %6.2f ms %6.2f copies\n", pass->name.GetString(), Median(times[i]) * 1e3,
                        Median(ratios[i]));
        }
    }

    double chainSeconds = 0.0, copySeconds = 0.0;
    std::vector<double> ratios;
    for (auto _ : state)
    {
        const double c = frameOfChain();
        const double copy = frameOfCopy();
        chainSeconds += c;
        copySeconds += copy;
        if (copy > 0.0)
            ratios.push_back(c / copy);
    }
    for (auto& [pass, enabled] : chain)
        pass->enabled = enabled;
    copyPass->enabled = false;
    copyGroup->drawables.Clear();
    device->SetDrawBackBufferInWindow(false);
    game->ForceCameraEffects = false;
    OstrelGame::OnCameraEffectsChanged();

    using benchmark::Counter;
    state.counters["chain_ms"] = Counter(chainSeconds * 1e3, Counter::kAvgIterations);
    state.counters["copy_ms"] = Counter(copySeconds * 1e3, Counter::kAvgIterations);
    state.counters["chain/copy"] = Median(ratios);
}

void BM_TelevisionPlay(benchmark::State& state)
{
    RunTelevision(state, Measure::Play);
}
void BM_TelevisionEffects(benchmark::State& state)
{
    RunTelevision(state, Measure::Effects);
}
void BM_TelevisionShownFrame(benchmark::State& state)
{
    RunTelevision(state, Measure::ShownFrame);
}
BENCHMARK(BM_TelevisionPlay)->Args({1280, 720})->Args({1920, 1080})->MinTime(3.0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TelevisionEffects)->Args({1280, 720})->Args({1920, 1080})->MinTime(3.0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TelevisionShownFrame)->Args({1280, 720})->Args({1920, 1080})->MinTime(3.0)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
