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
// 1, the camera shaking; target: under 10 times the copy). `ShownFrame`
// times a whole shown frame of play, the present to the window included,
// beside a shown copy, both drawn straight into the window as the game's
// own loop draws them.
//
// Each row runs in a process of its own, which starts the game with its
// window made at the row's size: a window resized later keeps the drawing
// surface it was made with under SDL's offscreen driver, and a row then
// follows no other row's state, so that a row run alone measures what it
// measures in the whole run. A row checks that the back buffer has its
// size and, for the shown frame, that the window's drawing surface covers
// all of it. Frames of both kinds are drawn in turn for at least three
// seconds after a frame of each. Reports milliseconds of both
// (`chain_ms`, `copy_ms`, means), "chain/copy", the median of the pairs'
// ratios (the row's time is the mean chain frame), and `load`, the
// machine's load average over the last minute as the row ended. The
// context names the processor (its model and clock: the ratios grow on
// slower cores, the chain being bound by arithmetic and the copy by
// memory) and lists llvmpipe's thread count (LP_NUM_THREADS, or the
// default: one a core) and the load as the run started. With PASS_TIMES set in
// the environment each pass of the chain is first timed alone (with the
// target setters), fifteen frames each taken in turn with copy frames, and
// reported in milliseconds and copies; a pass that is switched off or
// draws nothing in that state is listed as 0. tools/television-figures.sh
// runs the whole bench three times at both thread counts and prints the
// medians.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DemoGameBench.h"
#include "PassTiming.h"
#include "ProcessorInfo.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZEffect.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZScreen.h"

namespace
{
enum class Measure
{
    Play,
    Effects,
    ShownFrame,
};

// What a row's process sends back.
struct RowResult
{
    double chainMs = 0.0;
    double copyMs = 0.0;
    double ratio = 0.0;
    int pairs = 0;
    char error[160] = {};
};

// The game started in a fresh home with its window made at the size given.
OstrelGame* StartGame(const char* home, i32 width, i32 height)
{
    const std::filesystem::path root = PALOVEX_SOURCE_DIR;
    ZStreamMgr::GetInstance()->AddFolderSource((root / "bench" / "content").string().c_str());
    OstrelGame* game =
        StartGameInHome(home,
                        "QuickStart: true\r\n\r\n[Video]\r\nFullscreen: false\r\nVSync: false\r\nWidthWindowed: " +
                            std::to_string(width) + "\r\nHeightWindowed: " + std::to_string(height) + "\r\n",
                        false);
    for (int pass = 0; pass < 600 && !game->DemoRunning && game->PumpMessages(); ++pass)
        game->RunLoopPass();
    return game->DemoRunning ? game : nullptr;
}

// Draws a frame of the enabled passes into the window over a back buffer
// filled with a colour the frame never shows, then reads the back buffer,
// which takes the window's picture first: pixels of that colour lie
// outside the window's drawing surface, which then does not cover the back
// buffer. Leaves the back buffer drawn offscreen.
bool WindowSurfaceCoversBackBuffer(ZRenderer* renderer)
{
    ZGraphicsDevice* device = renderer->GetDevice();
    ZGfxTexture* back = renderer->GetBackBuffer();
    const size_t count = size_t(renderer->GetBackBufferWidth()) * size_t(renderer->GetBackBufferHeight());
    constexpr u32 kMark = 0xFFFF00FFu;
    std::vector<u32> pixels(count, kMark);
    device->SetDrawBackBufferInWindow(false);
    if (!back || !device->UploadTextureLevel(back, 0, 0, pixels.data(), u32(count * 4)))
        return false;
    device->SetDrawBackBufferInWindow(true);
    ZRenderPasses(renderer, ZHashedString(""));
    FinishFrame(renderer);
    std::fill(pixels.begin(), pixels.end(), 0u);
    const bool read = device->ReadPixels(back, pixels.data(), u32(count * 4));
    device->SetDrawBackBufferInWindow(false);
    return read && std::find(pixels.begin(), pixels.end(), kMark) == pixels.end();
}

RowResult MeasureRow(const char* home, i32 width, i32 height, Measure measure)
{
    RowResult result;
    const auto fail = [&result](const char* what) {
        std::snprintf(result.error, sizeof(result.error), "%s", what);
        return result;
    };
    OstrelGame* game = StartGame(home, width, height);
    ZRenderer* renderer = ZRenderer::GetExisting();
    if (!game || !renderer || !renderer->IsInitialised() || !game->CameraEffectsTarget)
        return fail("the game did not start");
    game->ForceCameraEffects = measure == Measure::Effects;
    OstrelGame::OnCameraEffectsChanged();
    for (int pass = 0; pass < 5 && game->PumpMessages(); ++pass)
        game->RunLoopPass();
    if (renderer->GetBackBufferWidth() != width || renderer->GetBackBufferHeight() != height)
        return fail("the back buffer does not have the row's size");
    if ((game->GetCameraEffectsAmount() > 0.0f) != (measure == Measure::Effects))
        return fail("the camera effects are not in the state measured");

    CopyShader copyShader;
    if (!copyShader.defaultTechnique)
        return fail("the copy effect did not load");
    ZScreenQuad copyQuad;
    copyQuad.shader = &copyShader;
    ZRenderGroup* copyGroup = renderer->GetOrCreateGroup(ZHashedString("Bench_Copy_Group"));
    copyGroup->AddDrawable(&copyQuad);
    ZRenderPass* copyPass = new ZRenderPass(ZHashedString("Bench_Copy_Pass"));
    renderer->GetPasses().Add(copyPass);
    copyPass->AddGroup(copyGroup);
    copyPass->enabled = false;

    // The chain as the game left it; for the copy only the target setters
    // and the copy pass.
    std::vector<std::pair<ZRenderPass*, bool>> chain;
    for (ZRenderPass* pass : renderer->GetPasses())
        if (pass != copyPass)
            chain.push_back({pass, pass->enabled});
    const bool shown = measure == Measure::ShownFrame;
    ZGraphicsDevice* device = renderer->GetDevice();
    if (shown && !WindowSurfaceCoversBackBuffer(renderer))
        return fail("the window's drawing surface does not cover the back buffer");
    device->SetDrawBackBufferInWindow(shown);
    if (shown && !device->IsDrawingBackBufferInWindow())
        return fail("the window does not have the back buffer's size");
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
        std::fflush(stdout);
    }

    double chainSeconds = 0.0, copySeconds = 0.0;
    std::vector<double> ratios;
    const auto start = std::chrono::steady_clock::now();
    while (ratios.size() < 10 ||
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < 3.0)
    {
        const double c = frameOfChain();
        const double copy = frameOfCopy();
        chainSeconds += c;
        copySeconds += copy;
        if (copy > 0.0)
            ratios.push_back(c / copy);
    }
    result.pairs = int(ratios.size());
    result.chainMs = chainSeconds * 1e3 / result.pairs;
    result.copyMs = copySeconds * 1e3 / result.pairs;
    result.ratio = Median(ratios);
    return result;
}

// Measures the row in a child process and waits for what it sends back.
bool MeasureRowInChild(i32 width, i32 height, Measure measure, RowResult& result)
{
    char pattern[] = "/tmp/palovex-bench-XXXXXX";
    const char* home = mkdtemp(pattern);
    int pipeEnds[2];
    if (!home || pipe(pipeEnds) != 0)
    {
        std::snprintf(result.error, sizeof(result.error), "no temporary home or pipe");
        return false;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        close(pipeEnds[0]);
        const RowResult measured = MeasureRow(home, width, height, measure);
        const bool sent = write(pipeEnds[1], &measured, sizeof(measured)) == ssize_t(sizeof(measured));
        std::fflush(nullptr);
        // Leaves without the game's shut-down or the harness's exit handlers.
        _exit(sent ? 0 : 1);
    }
    close(pipeEnds[1]);
    size_t got = 0;
    if (child > 0)
        while (got < sizeof(result))
        {
            const ssize_t n = read(pipeEnds[0], reinterpret_cast<char*>(&result) + got, sizeof(result) - got);
            if (n <= 0)
                break;
            got += size_t(n);
        }
    close(pipeEnds[0]);
    int status = 0;
    const bool exited = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                        WEXITSTATUS(status) == 0;
    std::filesystem::remove_all(home);
    if (got != sizeof(result) || !exited)
    {
        result = RowResult();
        std::snprintf(result.error, sizeof(result.error), "the row's process ended without its figures");
        return false;
    }
    return result.error[0] == '\0';
}

void RunTelevision(benchmark::State& state, Measure measure)
{
    RowResult result;
    const bool measured = MeasureRowInChild(i32(state.range(0)), i32(state.range(1)), measure, result);
    for (auto _ : state)
    {
        if (!measured)
        {
            state.SkipWithError(result.error);
            break;
        }
        state.SetIterationTime(result.chainMs / 1e3);
    }
    if (!measured)
        return;
    double load[1] = {0.0};
    state.counters["chain_ms"] = result.chainMs;
    state.counters["copy_ms"] = result.copyMs;
    state.counters["chain/copy"] = result.ratio;
    state.counters["pairs"] = result.pairs;
    state.counters["load"] = getloadavg(load, 1) == 1 ? load[0] : -1.0;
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
BENCHMARK(BM_TelevisionPlay)->Args({1280, 720})->Args({1920, 1080})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TelevisionEffects)->Args({1280, 720})->Args({1920, 1080})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TelevisionShownFrame)->Args({1280, 720})->Args({1920, 1080})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::AddCustomContext("processor", ThisProcessor());
    const char* threads = std::getenv("LP_NUM_THREADS");
    benchmark::AddCustomContext("LP_NUM_THREADS",
                                threads && *threads ? threads
                                                    : "unset: llvmpipe's default, " +
                                                          std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " (one a processor)");
    double load[3] = {0.0, 0.0, 0.0};
    if (getloadavg(load, 3) == 3)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%.2f, %.2f, %.2f", load[0], load[1], load[2]);
        benchmark::AddCustomContext("load average at the start", text);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
