// Frames through the engine's closing passes, offscreen: the scene target
// cleared, the pre-HUD pass through FXAA level 2 into the final target, the
// final pass (brightness, rotation, colour-blind matrices) to the back
// buffer; each frame waits until the device has finished it. Reports
// milliseconds per frame (the real time of one iteration) at 1280x720 and
// 1920x1080. On a software renderer the figures are a baseline to watch,
// not a target.
#include <benchmark/benchmark.h>

#include <filesystem>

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
    const std::string content =
        (std::filesystem::path(__FILE__).parent_path().parent_path() / "content" / "engine").string();
    ZStreamMgr::GetInstance()->AddFolderSource(content.c_str());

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
        ZScreenQuad preHudQuad, finalQuad;
        ZPreHUDPassShader preHudShader(2);
        ZFinalPassShader finalShader;
        preHudQuad.shader = &preHudShader;
        finalQuad.shader = &finalShader;
        ZRenderGroup* preHudGroup = renderer->GetOrCreateGroup(ZHashedString("__ZOLT_PreHUD_Group"));
        ZRenderGroup* finalGroup = renderer->GetOrCreateGroup(ZHashedString("__ZOLT_Final_Group"));
        preHudGroup->AddDrawable(&preHudQuad);
        finalGroup->AddDrawable(&finalQuad);

        AddPass("__ZOLT_PreHUD_RT_Setter")->renderTargetSetter = true;
        renderer->FindPass(ZHashedString("__ZOLT_PreHUD_RT_Setter"))->setterTarget = &preHudTarget.target;
        ZRenderPass* scene = AddPass("__ZOLT_Default_Pass");
        scene->clearColor = true;
        scene->clearColorValue = 0xFF336699u;
        ZRenderPass* finalSetter = AddPass("__ZOLT_Final_RT_Setter");
        finalSetter->renderTargetSetter = true;
        finalSetter->setterTarget = &finalTarget.target;
        AddPass("__ZOLT_PreHUD_Pass")->AddGroup(preHudGroup);
        AddPass("__ZOLT_Actual_RT_Setter")->renderTargetSetter = true;
        ZRenderPass* finalPass = AddPass("__ZOLT_Final_Pass");
        finalPass->clearColor = true;
        finalPass->AddGroup(finalGroup);

        ZGraphicsDevice* device = renderer->GetDevice();
        // One frame first: the driver builds its programs on first use.
        ZRenderPasses(renderer, ZHashedString(""));
        device->IssueFrameFence();
        device->WaitFrameFence();
        for (auto _ : state)
        {
            ZRenderPasses(renderer, ZHashedString(""));
            device->IssueFrameFence();
            device->WaitFrameFence();
        }
        renderer->DeletePassesAndGroups();
        renderer->SetDefaultRenderTarget(nullptr);
    }
    ZShaderMgr::DestroyInstance();
    ZTextureMgr::DestroyInstance();
    ZRenderer::DestroyInstance();
    ZStreamMgr::DestroyInstance();
    ZRenderSettings::SetQuery(nullptr);
}
BENCHMARK(BM_ClosingPasses)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
