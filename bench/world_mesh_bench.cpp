// The animated tile mesh beside a static layer mesh, offscreen, in one run:
// 1,024 animated tiles streamed by TileMesh (eight batches of 128, each
// frame's cells chosen and the vertices rewritten) against the same 1,024
// tiles baked into one WorldQuad and drawn with a single call. Every
// iteration draws one of each, each alone on the device (it waits until
// the device has finished it), and the report gives microseconds of each
// and the median of the iterations' ratios ("animated/static"). The
// animated path is to stay within 4 times the static one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "game/display/SubpaletteTable.h"
#include "game/display/TileMesh.h"
#include "game/display/WorldQuad.h"
#include "game/world/RoomMap.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZRenderer.h"

namespace
{
constexpr int kTiles = 1024;

// Room (0, 0) full and the first 192 tiles of room (1, 0), all of one kind.
void FillTiles(RoomMap& map, i32 source)
{
    int made = 0;
    for (i32 rx = 0; rx < 2; ++rx)
    {
        MapRoom& room = map.GetRoom(rx, 0);
        for (MapTile& tile : room.Tiles)
            tile = RoomMap::EmptyTile();
        for (i32 tx = 0; tx < MapRoom::kWidth; ++tx)
            for (i32 ty = 0; ty < MapRoom::kHeight; ++ty)
                if (made < kTiles)
                {
                    MapTile& tile = room.Tile(1, tx, ty);
                    tile.Source = source;
                    tile.Column = 0;
                    tile.Row = source == kTileFromAnimation ? 0 : 1;
                    tile.Swatch = 0;
                    tile.Subpalette = made % 4;
                    ++made;
                }
    }
}

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void BM_AnimatedTilesBesideStaticQuad(benchmark::State& state)
{
    i32 width = 256, height = 208;
    bool vsync = false, fullscreen = false;
    ZArray<ZHashedString> missing;
    ZRenderer* renderer = ZRenderer::GetInstance();
    renderer->init(nullptr, &width, &height, &vsync, &fullscreen, missing);
    if (!renderer->IsInitialised())
    {
        state.SkipWithError("no device");
        return;
    }
    ZGraphicsDevice* device = renderer->GetDevice();
    ZGfxProgram* program = device->CreateProgram(
        "layout(location = Z_LOC_POSITION) in vec3 p;\nlayout(location = Z_LOC_TEXCOORD0) in vec2 uv;\n"
        "out vec2 v;\nvoid main() { v = uv; gl_Position = vec4(p.xy / 256.0 - 1.0, 0.0, 1.0); }\n",
        "in vec2 v;\nout vec4 c;\nvoid main() { c = vec4(v, 0.0, 1.0); }\n", nullptr);
    device->UseProgram(program);

    for (int i = 0; i < 4; ++i)
    {
        SubpaletteEntry entry;
        entry.v = 0.25f * i;
        SubpaletteTable::Get().entries.Add(entry);
    }
    TileSwatch swatch;
    swatch.TexelU = swatch.TexelV = 1.0f / 64.0f;
    TileAnimation water;
    water.Frames.Add({0, 1});
    water.Frames.Add({1, 1});
    water.Frames.Add({2, 1});
    water.Period = 0.6f;
    water.RandomPhase = true;
    swatch.Animations.Add(water);

    RoomMap animatedMap, staticMap;
    RoomMap::AppendSwatch(animatedMap.Swatches, swatch);
    RoomMap::AppendSwatch(staticMap.Swatches, swatch);
    FillTiles(animatedMap, kTileFromAnimation);
    FillTiles(staticMap, kTileFromCell);
    TileMesh animated;
    animated.GatherLayerTiles(animatedMap, 1, 0, 0, 2, 1);
    WorldQuad fixed{WorldQuad::Empty{}};
    TileMesh::Build(&fixed, staticMap, 1, 0, 0, 2, 1);
    if (animated.GetInstances().Count() != static_cast<u32>(kTiles) || fixed.GetPartCount() != 1)
    {
        state.SkipWithError("the meshes do not hold the tiles");
        return;
    }

    std::vector<double> ratios;
    double animatedTotal = 0.0, staticTotal = 0.0;
    f64 time = 0.0;
    for (auto _ : state)
    {
        time += 1.0 / 60.0;
        // Each drawn alone, the first of the two alternating.
        auto drawAnimated = [&] {
            const auto start = std::chrono::steady_clock::now();
            animated.DrawAt(renderer, time);
            device->IssueFrameFence();
            device->WaitFrameFence();
            return Seconds(start);
        };
        auto drawStatic = [&] {
            const auto start = std::chrono::steady_clock::now();
            fixed.Render(renderer, nullptr);
            device->IssueFrameFence();
            device->WaitFrameFence();
            return Seconds(start);
        };
        double a = 0.0, s = 0.0;
        if (ratios.size() % 2 == 0)
        {
            a = drawAnimated();
            s = drawStatic();
        }
        else
        {
            s = drawStatic();
            a = drawAnimated();
        }
        animatedTotal += a;
        staticTotal += s;
        ratios.push_back(s > 0.0 ? a / s : 0.0);
    }
    std::sort(ratios.begin(), ratios.end());
    const double n = static_cast<double>(ratios.size());
    state.counters["animated_us"] = n > 0 ? animatedTotal / n * 1e6 : 0.0;
    state.counters["static_us"] = n > 0 ? staticTotal / n * 1e6 : 0.0;
    state.counters["animated/static"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];

    SubpaletteTable::Get().Clear();
    device->ReleaseProgram(program);
}
BENCHMARK(BM_AnimatedTilesBesideStaticQuad)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
} // namespace

BENCHMARK_MAIN();
