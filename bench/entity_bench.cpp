// Entities made from and saved to data: creating and destroying 10,000
// entities of a five-component definition, and writing and reading 10,000
// entity states through autosave.zsd. Counters give the time per entity
// (or state) and the heap bytes in use per entity at the peak.
#include <filesystem>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "core/EZNode.h"
#include "core/ZDataFileCache.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempString.h"
#include "entity/ZComponentFactory.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityCreation.h"
#include "entity/ZEntityFactories.h"
#include "entity/ZEntityHost.h"
#include "entity/ZSaveData.h"
#include "zpack/ZDataText.h"

namespace
{
// Serves as batch size, as divisor in the counters and as the state count the load benchmark
// expects.
constexpr int kEntities = 10000;

const char kDefinition[] = R"(<E>
    <Spatial/>
    <Physics/>
    <Health/>
    <Data><Datum Name="Coins" Type="Int" Value="3"/><Datum Name="Speed" Type="Float" Value="1.5"/></Data>
    <Delete/>
</E>)";

class BenchHost : public ZEntityHost
{
public:
    // Sends the save slots to the benchmark's own folder. The trailing slash is part of the
    // answer, and a longer path is cut to outSize.
    bool GetSavesFolder(char* out, u32 outSize) override
    {
        std::snprintf(out, outSize, "%s/", folder.c_str());
        return true;
    }
    std::string folder;
};

// The content folder, the definition and the factories, once per process.
class World
{
public:
    World()
    {
        // mkdtemp replaces the X characters in place, so this must be a writable array rather than
        // a pointer to a literal.
        char pattern[] = "/tmp/palovex-entity-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        host.folder = made ? made : "/tmp";
        ZEntityHost::Set(&host);
        EZNode root;
        ZString error;
        // The length leaves out the literal's closing null character.
        ZDataText::ParseText(kDefinition, sizeof(kDefinition) - 1, root, &error);
        if (FILE* file = std::fopen((host.folder + "/Bench.zdd").c_str(), "wb"))
        {
            ZDataText::WriteZdd(root, file);
            std::fclose(file);
        }
        // The definition is written and closed before its folder becomes a source, and the
        // factories are added before the first entity is made.
        ZStreamMgr::GetInstance()->AddFolderSource((host.folder + "/").c_str());
        ZEntityFactoryList().Add(&CreateEngineEntityByType);
        ZComponentFactoryList().Add(&CreateEngineComponentByName);
        // Must name the file written above, since CreateOne finds the definition by this value.
        name = ZHashedString("Bench.zdd").GetValue();
    }
    ~World()
    {
        std::error_code ignored;
        std::filesystem::remove_all(host.folder, ignored);
    }

    BenchHost host;
    u32 name = 0;
};

World& GetWorld()
{
    // Built on the first call. Each benchmark calls GetWorld before its timed loop, which keeps
    // the setup out of the measurement.
    static World world;
    return world;
}

// Covers the whole process, so only the difference between two readings means anything. Blocks
// that malloc maps separately are not included.
size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

ZEntity* CreateOne(u32 guid)
{
    return CreateEntity<ZEntity>(GetWorld().name, ZHandle(), guid);
}

void BM_CreateAndDestroyEntities(benchmark::State& state)
{
    GetWorld();
    // Static, because 10,000 pointers take about 80 KB on a 64-bit system, a lot for the stack.
    static ZEntity* entities[kEntities];
    CreateOne(0xFFFFFFFFu); // the definition is cached from here on
    // Takes the first live entity, which relies on the one just created being the only one alive.
    ZEntity::Destroy(ZEntity::LiveEntities.Begin().Key());
    size_t peakBytes = 0;
    for (auto _ : state)
    {
        const size_t before = HeapInUse();
        for (int i = 0; i < kEntities; ++i)
            entities[i] = CreateOne(0xFFFFFFFFu);
        const size_t during = HeapInUse();
        // The sizes are unsigned, so the order is checked before subtracting; otherwise a
        // shrinking heap would wrap to a huge peak.
        if (during > before && during - before > peakBytes)
            peakBytes = during - before;
        for (int i = 0; i < kEntities; ++i)
            ZEntity::Destroy(entities[i]);
        ZTempString::FreeAll();
    }
    // One iteration gives 10,000 x 1e-9 = 0.00001, so a 20 ms iteration comes out as 2,000 ns per
    // entity.
    state.counters["ns_per_entity"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kEntities * 1e-9,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["peak_bytes_per_entity"] = static_cast<double>(peakBytes) / kEntities;
    state.counters["peak_MB"] = static_cast<double>(peakBytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_CreateAndDestroyEntities)->Unit(benchmark::kMillisecond);

// 10,000 states as destroyed entities leave them (data values, delete
// component counts).
void FillStates()
{
    // Starts from an empty store and gives each entity its own guid, 0x1000 to 0x370F, so that the
    // states stay distinct and number exactly 10,000.
    ZSaveData::GetInstance()->Clear();
    for (int i = 0; i < kEntities; ++i)
        ZEntity::Destroy(CreateOne(0x1000u + static_cast<u32>(i)));
}

void BM_SaveEntityStates(benchmark::State& state)
{
    GetWorld();
    // Runs before the timed loop, so every iteration writes the same states to the same slot.
    FillStates();
    ZSaveData* save = ZSaveData::GetInstance();
    for (auto _ : state)
        benchmark::DoNotOptimize(save->SaveSlot(0));
    state.counters["ns_per_state"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEntities * 1e-9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SaveEntityStates)->Unit(benchmark::kMillisecond);

void BM_LoadEntityStates(benchmark::State& state)
{
    GetWorld();
    FillStates();
    ZSaveData* save = ZSaveData::GetInstance();
    save->SaveSlot(0);
    // Emptied after saving, so the states counted at the end can only have come from LoadSlot.
    save->Clear();
    // Read once, with the store empty. Later iterations load while the previous states are still
    // held, so the peak is the largest growth over that empty store.
    const size_t before = HeapInUse();
    size_t peakBytes = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(save->LoadSlot(0));
        const size_t during = HeapInUse();
        if (during > before && during - before > peakBytes)
            peakBytes = during - before;
    }
    // A load that fails could finish quickly and pass for a good time, so a wrong count marks the
    // run as an error.
    if (save->GetStateCount() != static_cast<u32>(kEntities))
        state.SkipWithError("the states did not load");
    state.counters["ns_per_state"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEntities * 1e-9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_state"] = static_cast<double>(peakBytes) / kEntities;
}
BENCHMARK(BM_LoadEntityStates)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
