// The engine's closing passes, offscreen, each beside a plain full-screen
// copy on the same device in the same run: the pre-HUD pass (FXAA level 2,
// the scene picture into the final target) and the final pass (brightness,
// rotation, colour-blind matrices, the final target to the back buffer),
// against a pass that copies the scene picture into the final target with
// one texture fetch per pixel. Every iteration draws one frame of each, the
// three interleaved, each frame alone on the device (it waits until the
// device has finished it). Reports milliseconds per pass and each closing
// pass as a ratio to the copy ("PreHUD/copy", "Final/copy", the median of
// the iterations' ratios) at 1280x720 and
// 1920x1080; targets for the display are stated as such ratios, which hold
// across devices far better than milliseconds (on a software renderer the
// milliseconds are only a baseline to watch).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "PassTiming.h"
#include "core/ZStreamMgr.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZEffect.h"
#include "render/ZFinalPass.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderSettings.h"
#include "render/ZRenderer.h"
#include "render/ZScreen.h"
#include "render/ZTextureMgr.h"

namespace
{
ZRenderSettings gSettings;
void AnswerSettings(ZRenderSettings& out) { out = gSettings; }

ZRenderPass* AddPass(const char* name)
{
    ZRenderPass* pass = new ZRenderPass(ZHashedString(name));
    ZRenderer::GetInstance()->GetPasses().Add(pass);
    return pass;
}

void BM_ClosingPasses(benchmark::State& state)
{
    i32 width = i32(state.range(0)), height = i32(state.range(1));
    gSettings = ZRenderSettings();
    gSettings.screenWidth = gSettings.unrotatedWidth = width;
    gSettings.screenHeight = gSettings.unrotatedHeight = height;
    ZRenderSettings::SetQuery(&AnswerSettings);
    const std::filesystem::path root = PALOVEX_SOURCE_DIR;
    ZStreamMgr::GetInstance()->AddFolderSource((root / "content" / "engine").string().c_str());
    ZStreamMgr::GetInstance()->AddFolderSource((root / "bench" / "content").string().c_str());

    ZRenderer* renderer = ZRenderer::GetInstance();
    ZArray<ZHashedString> missing;
    bool vsync = false, fullscreen = false;
    renderer->init(nullptr, &width, &height, &vsync, &fullscreen, missing);
    if (!renderer->IsInitialised())
    {
        state.SkipWithError("no graphics device");
        return;
    }
    BuildColorBlindMatrices();
    {
        ZScreenRenderTarget preHudTarget(ZHashedString("__ZOLT_PreHUD_Pass_Texture"), false);
        ZScreenRenderTarget finalTarget(ZHashedString("__ZOLT_Final_Pass_Texture"), false);
        ZScreenQuad copyQuad, preHudQuad, finalQuad;
        CopyShader copyShader;
        ZPreHUDPassShader preHudShader(2);
        ZFinalPassShader finalShader;
        copyQuad.shader = &copyShader;
        preHudQuad.shader = &preHudShader;
        finalQuad.shader = &finalShader;
        ZRenderGroup* copyGroup = renderer->GetOrCreateGroup(ZHashedString("Bench_Copy_Group"));
        ZRenderGroup* preHudGroup = renderer->GetOrCreateGroup(ZHashedString("__ZOLT_PreHUD_Group"));
        ZRenderGroup* finalGroup = renderer->GetOrCreateGroup(ZHashedString("__ZOLT_Final_Group"));
        copyGroup->AddDrawable(&copyQuad);
        preHudGroup->AddDrawable(&preHudQuad);
        finalGroup->AddDrawable(&finalQuad);
        const bool loaded = copyShader.defaultTechnique && preHudShader.defaultTechnique && finalShader.defaultTechnique;
        if (!loaded)
            state.SkipWithError("an effect did not load"); // the loop below does not run

        AddPass("__ZOLT_PreHUD_RT_Setter")->renderTargetSetter = true;
        renderer->FindPass(ZHashedString("__ZOLT_PreHUD_RT_Setter"))->setterTarget = &preHudTarget.target;
        ZRenderPass* scene = AddPass("__ZOLT_Default_Pass");
        scene->clearColor = true;
        scene->clearColorValue = 0xFF336699u;
        ZRenderPass* finalSetter = AddPass("__ZOLT_Final_RT_Setter");
        finalSetter->renderTargetSetter = true;
        finalSetter->setterTarget = &finalTarget.target;
        // The copy draws where the pre-HUD pass draws, with the same clears.
        ZRenderPass* copyPass = AddPass("Bench_Copy_Pass");
        copyPass->AddGroup(copyGroup);
        ZRenderPass* preHudPass = AddPass("__ZOLT_PreHUD_Pass");
        preHudPass->AddGroup(preHudGroup);
        AddPass("__ZOLT_Actual_RT_Setter")->renderTargetSetter = true;
        ZRenderPass* finalPass = AddPass("__ZOLT_Final_Pass");
        finalPass->clearColor = true;
        finalPass->AddGroup(finalGroup);

        ZRenderPass* measured[3] = {copyPass, preHudPass, finalPass};
        // Only the one pass (and the target setters) in a frame.
        auto frameOf = [&](ZRenderPass* only) {
            scene->enabled = false;
            for (ZRenderPass* pass : measured)
                pass->enabled = pass == only;
            return TimeFrame(renderer);
        };

        // The scene picture once, then one frame of each pass: the driver
        // builds its programs on first use.
        for (ZRenderPass* pass : measured)
            pass->enabled = false;
        if (loaded)
        {
            TimeFrame(renderer);
            for (ZRenderPass* pass : measured)
                frameOf(pass);
        }

        // Each iteration's ratios come from three frames drawn back to back,
        // so a change of load on the machine touches the copy and the pass
        // alike; the median of them is the figure.
        double seconds[3] = {0.0, 0.0, 0.0};
        std::vector<double> preHudRatios, finalRatios;
        for (auto _ : state)
        {
            double frame[3];
            for (u32 i = 0; i < 3; ++i)
                seconds[i] += frame[i] = frameOf(measured[i]);
            if (frame[0] > 0.0)
            {
                preHudRatios.push_back(frame[1] / frame[0]);
                finalRatios.push_back(frame[2] / frame[0]);
            }
        }

        using benchmark::Counter;
        state.counters["copy_ms"] = Counter(seconds[0] * 1e3, Counter::kAvgIterations);
        state.counters["PreHUD_ms"] = Counter(seconds[1] * 1e3, Counter::kAvgIterations);
        state.counters["Final_ms"] = Counter(seconds[2] * 1e3, Counter::kAvgIterations);
        state.counters["PreHUD/copy"] = Median(preHudRatios);
        state.counters["Final/copy"] = Median(finalRatios);

        renderer->DeletePassesAndGroups();
        renderer->SetDefaultRenderTarget(nullptr);
    }
    ZShaderMgr::DestroyInstance();
    ZTextureMgr::DestroyInstance();
    ZRenderer::DestroyInstance();
    ZStreamMgr::DestroyInstance();
    ZRenderSettings::SetQuery(nullptr);
}
BENCHMARK(BM_ClosingPasses)->Args({1280, 720})->Args({1920, 1080})->MinTime(3.0)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
