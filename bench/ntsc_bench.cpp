// What a press of an NTSC tuner slider costs: the game's OnNTSCChanged
// (generate the palette, build the 1024 x 32 look-up against the reference
// palette file, upload it into "NTSC_LUT_Texture"), offscreen. The report
// gives the milliseconds of one rebuild and its share of one 60 Hz frame
// ("frame_share"), which is to stay below 1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "core/ZStreamMgr.h"
#include "game/app/OstrelGame.h"
#include "render/ZRenderer.h"
#include "render/ZTextureMgr.h"

namespace
{
void BM_OnNTSCChanged(benchmark::State& state)
{
    i32 width = 256, height = 240;
    bool vsync = false, fullscreen = false;
    ZArray<ZHashedString> missing;
    ZRenderer* renderer = ZRenderer::GetInstance();
    renderer->init(nullptr, &width, &height, &vsync, &fullscreen, missing);
    if (!renderer->IsInitialised())
    {
        state.SkipWithError("no device");
        return;
    }
    ZStreamMgr::GetInstance()->AddPackageSource((std::string(PALOVEX_RUN_DIR) + "/Ostrel.zpk").c_str());
    OstrelGame* game = OstrelGame::GetInstance();
    game->DoLogging = false;
    game->Tint = 5.1831856f;
    game->IScalar = 1.75f;
    game->QScalar = 1.0f;
    ZTextureMgr::GetInstance();
    game->CreateNTSCLookUp();
    if (!game->NTSCLUTTexture)
    {
        state.SkipWithError("no look-up texture");
        return;
    }
    double total = 0.0;
    i64 n = 0;
    for (auto _ : state)
    {
        game->Tint += 0.02f;
        const auto start = std::chrono::steady_clock::now();
        OstrelGame::OnNTSCChanged();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++n;
    }
    const double each = n > 0 ? total / static_cast<double>(n) : 0.0;
    state.counters["rebuild_ms"] = each * 1e3;
    state.counters["frame_share"] = each * 60.0;
    ZTextureMgr::GetInstance()->ReleaseTexture(ZHashedString("NTSC_LUT_Texture"));
    game->NTSCLUTTexture = nullptr;
}
} // namespace

BENCHMARK(BM_OnNTSCChanged)->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
