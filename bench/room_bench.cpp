// Entering a four-room region that holds 200 placed entities, against
// making the same 200 entities from the same files with CreateEntity alone
// (the old region's entities are destroyed in both); and 10,000 entity
// records appended and found again. Counters give the time per entity and
// per record.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "core/EZNode.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempString.h"
#include "entity/ZComponentFactory.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityCreation.h"
#include "entity/ZEntityFactories.h"
#include "game/app/OstrelGame.h"
#include "game/world/RoomComponents.h"
#include "zpack/ZDataText.h"

namespace
{
constexpr int kEntities = 200;
constexpr int kRecords = 10000;

const char kDefinition[] = R"(<E>
    <Spatial/>
    <Data><Datum Name="Coins" Type="Int" Value="3"/></Data>
</E>)";

// The content folder, the instance files and the game's room map, once.
class Region
{
public:
    // Writes one definition out as 200 instance files and lists their ids in the rooms, so both
    // entity benchmarks read the same files.
    Region()
    {
        // A writable array, not a pointer to a literal, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/palovex-room-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        folder = made ? made : "/tmp";
        ZStreamMgr::GetInstance()->AddFolderSource((folder + "/").c_str());
        ZEntityFactoryList().Add(&CreateEngineEntityByType);
        ZComponentFactoryList().Add(&CreateEngineComponentByName);
        game = OstrelGame::GetInstance();
        game->CampaignPrefix = ZString("B_");
        EZNode root;
        ZString error;
        // The length leaves out the literal's closing zero byte.
        ZDataText::ParseText(kDefinition, sizeof(kDefinition) - 1, root, &error);
        for (int i = 0; i < kEntities; ++i)
        {
            // Ids run from 0x100 to 0x1C7, one per entity.
            const u32 id = 0x100u + static_cast<u32>(i);
            ZString name;
            game->EntityInstanceFileName(id, name);
            if (FILE* file = std::fopen((folder + "/" + name.GetText()).c_str(), "wb"))
            {
                ZDataText::WriteZdd(root, file);
                std::fclose(file);
            }
            // Deals the entities out over the four rooms, 50 to each: i = 0, 1, 2, 3 go to (0,0),
            // (1,0), (0,1), (1,1), and i = 4 starts again at (0,0).
            game->Map.GetRoom(i % 2, (i / 2) % 2).EntityIds.Add(id);
            ids[i] = ZHashedString(name.GetText()).GetValue();
        }
        MapPlacement area;
        // One placement spans the 2 x 2 rooms filled above, so loading room (0, 0) concerns all
        // 200 entities and not just its own 50.
        area.Right = 2;
        area.Bottom = 2;
        game->Map.Placements.Add(area);
    }
    ~Region()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string folder;
    OstrelGame* game = nullptr;
    // Hashes of the instance file names, as CreateEntity takes them below. The rooms hold the
    // plain instance ids instead, so the two are not interchangeable.
    u32 ids[kEntities] = {};
};

Region& GetRegion()
{
    // Built on first use and shared by both entity benchmarks. A second Region would add the same
    // ids to the rooms and the factories to their lists again.
    static Region region;
    return region;
}

void PerEntity(benchmark::State& state)
{
    // The rate divides the scaled entity count by the elapsed seconds and the inversion turns that
    // into nanoseconds per entity. 1000 iterations in 0.1 s: 1000 * 200 * 1e-9 = 0.0002, over 0.1
    // s is 0.002, inverted 500 ns.
    state.counters["ns_per_entity"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEntities * 1e-9,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EnterRegionOf200(benchmark::State& state)
{
    OstrelGame* game = GetRegion().game;
    // Loaded once untimed, so the first timed pass already has an old region to replace, like all
    // later ones.
    game->LoadRoomEntities(0, 0, true, false);
    for (auto _ : state)
        game->LoadRoomEntities(0, 0, true, false);
    // Leaves no entities behind for the benchmark that runs next.
    game->DestroyAllEntities(false);
    ZTempString::FreeAll();
    PerEntity(state);
}
BENCHMARK(BM_EnterRegionOf200)->Unit(benchmark::kMicrosecond);

void BM_CreateEntity200(benchmark::State& state)
{
    Region& region = GetRegion();
    OstrelGame* game = region.game;
    for (auto _ : state)
    {
        // Inside the timed loop on purpose: entering a region pays for destroying the old entities
        // too.
        game->DestroyAllEntities(false);
        // Creates straight from the hashes, without the room map. An entity that could not be made
        // is left out of the list.
        for (u32 id : region.ids)
            if (ZEntity* entity = CreateEntity<ZEntity>(id, ZHandle(), 0xFFFFFFFFu))
                game->EntityList.Add(entity);
    }
    game->DestroyAllEntities(false);
    ZTempString::FreeAll();
    PerEntity(state);
}
BENCHMARK(BM_CreateEntity200)->Unit(benchmark::kMicrosecond);

void BM_AppendAndFind10000Records(benchmark::State& state)
{
    const u32 campaign = ZHashedString("Bench.odd").GetValue(), map = ZHashedString("BenchMap").GetValue();
    const u32 def = ZHashedString("Coin.zdd").GetValue();
    for (auto _ : state)
    {
        DynEntRecComponent records;
        // Spreads the records over 50 x 20 = 1000 rooms, ten in each: record 1234 goes to room
        // (34, 4), since 1234 / 50 = 24 and 24 % 20 = 4.
        for (int i = 0; i < kRecords; ++i)
            DynEntRecStore::AppendRecord(&records, campaign, map, RoomCoord{i % 50, (i / 50) % 20},
                                         DynEntRecord{def, 0xC0000000u + static_cast<u32>(i)});
        ZMap<u32, RoomCoord> homes;
        ZArray<DynEntRecord> found;
        // Asks for each of the 1000 rooms once. The results gather in the one array across the
        // calls, which the count below depends on.
        for (i32 x = 0; x < 50; ++x)
            for (i32 y = 0; y < 20; ++y)
                DynEntRecStore::FindRecords(&records, campaign, map, homes, RoomCoord{x, y}, found);
        // Guards the measurement: a store that lost or doubled records would otherwise still
        // report a time.
        if (found.Count() != kRecords)
            state.SkipWithError("records lost");
        benchmark::DoNotOptimize(found.Count());
    }
    // Same inversion as in PerEntity, with 10,000 records per iteration. Appending and finding are
    // timed together, so the figure covers both.
    state.counters["ns_per_record"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRecords * 1e-9,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AppendAndFind10000Records)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
