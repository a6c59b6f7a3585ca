// ZMap against std::map with random i32 keys: building a map, looking every
// key up, and erasing every key. Each pair runs on the same key sequence.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>
#include <unordered_set>
#include <vector>

#include "core/ZMap.h"

namespace
{
// n distinct random keys in random order.
std::vector<i32> RandomKeys(int n, u32 seed)
{
    // The generator is seeded per call, so both benchmarks of a pair, which pass seed 1 and the
    // same count, build and probe with identical keys.
    std::mt19937 rng(seed);
    std::unordered_set<i32> seen;
    std::vector<i32> keys;
    keys.reserve(n);
    // Counts kept keys, not draws: a repeated value is dropped and drawn again, so exactly n
    // distinct keys come out. Among 100,000 draws from 2^32 values about one repeat is expected.
    while (static_cast<int>(keys.size()) < n)
    {
        // The cast spreads the keys over negative and positive values alike.
        const i32 k = static_cast<i32>(rng());
        if (seen.insert(k).second)
            keys.push_back(k);
    }
    return keys;
}

// The same keys in another order, for lookups and erasures.
std::vector<i32> Shuffled(const std::vector<i32>& keys, u32 seed)
{
    std::vector<i32> out = keys;
    std::mt19937 rng(seed);
    std::shuffle(out.begin(), out.end(), rng);
    return out;
}
} // namespace

static void BM_ZMap_Insert(benchmark::State& state)
{
    const std::vector<i32> keys = RandomKeys(static_cast<int>(state.range(0)), 1);
    for (auto _ : state)
    {
        // A new map per iteration, so every run grows the tree from empty.
        ZMap<i32, i32> m;
        for (i32 k : keys)
            m.Insert(k, k);
        benchmark::DoNotOptimize(m.Root());
        // Freeing the nodes is kept off the clock. The map's destructor runs after timing resumes,
        // but by then it finds an emptied map.
        state.PauseTiming();
        m.Clear();
        state.ResumeTiming();
    }
    // Counts single insertions, so the report gives a rate per key and the 10,000 and 100,000 runs
    // can be compared directly.
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_ZMap_Insert)->Arg(10000)->Arg(100000);

static void BM_StdMap_Insert(benchmark::State& state)
{
    const std::vector<i32> keys = RandomKeys(static_cast<int>(state.range(0)), 1);
    for (auto _ : state)
    {
        std::map<i32, i32> m;
        // The keys are distinct, so this takes the insert path each time and never the assignment.
        for (i32 k : keys)
            m.insert_or_assign(k, k);
        // Dereferencing begin() needs a non-empty map, which the registered sizes guarantee.
        benchmark::DoNotOptimize(&*m.begin());
        state.PauseTiming();
        m.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_StdMap_Insert)->Arg(10000)->Arg(100000);

static void BM_ZMap_Find(benchmark::State& state)
{
    const std::vector<i32> keys = RandomKeys(static_cast<int>(state.range(0)), 1);
    const std::vector<i32> probes = Shuffled(keys, 2);
    // Filled once before the loop; lookups leave the contents alone, so all iterations probe the
    // same tree.
    ZMap<i32, i32> m;
    for (i32 k : keys)
        m.Insert(k, k);
    for (auto _ : state)
    {
        // 64 bits wide because 100,000 keys of up to 2^31 in magnitude can sum to about 2.1e14.
        // Using the sum keeps the lookups from being optimised away.
        i64 sum = 0;
        // Only hits are measured: the probes are the inserted keys reshuffled, which is why the
        // node is read without a check.
        for (i32 k : probes)
            sum += m.FindNode(k)->value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * probes.size());
}
BENCHMARK(BM_ZMap_Find)->Arg(10000)->Arg(100000);

static void BM_StdMap_Find(benchmark::State& state)
{
    const std::vector<i32> keys = RandomKeys(static_cast<int>(state.range(0)), 1);
    const std::vector<i32> probes = Shuffled(keys, 2);
    std::map<i32, i32> m;
    for (i32 k : keys)
        m.insert_or_assign(k, k);
    for (auto _ : state)
    {
        i64 sum = 0;
        // As with ZMap, each probe is present, so find() does not return end() here.
        for (i32 k : probes)
            sum += m.find(k)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * probes.size());
}
BENCHMARK(BM_StdMap_Find)->Arg(10000)->Arg(100000);

static void BM_ZMap_Erase(benchmark::State& state)
{
    const std::vector<i32> keys = RandomKeys(static_cast<int>(state.range(0)), 1);
    const std::vector<i32> order = Shuffled(keys, 3);
    for (auto _ : state)
    {
        // Erasing uses the map up, so it is rebuilt for each iteration with the clock stopped;
        // only the erasures count.
        state.PauseTiming();
        ZMap<i32, i32> m;
        for (i32 k : keys)
            m.Insert(k, k);
        state.ResumeTiming();
        // Seed 3 gives an order unrelated to the insertion order. As every key is removed, the
        // cost covers all sizes from full down to empty.
        for (i32 k : order)
            m.Erase(k);
        benchmark::DoNotOptimize(m.Root());
    }
    state.SetItemsProcessed(state.iterations() * order.size());
}
BENCHMARK(BM_ZMap_Erase)->Arg(10000)->Arg(100000);

static void BM_StdMap_Erase(benchmark::State& state)
{
    const std::vector<i32> keys = RandomKeys(static_cast<int>(state.range(0)), 1);
    const std::vector<i32> order = Shuffled(keys, 3);
    for (auto _ : state)
    {
        state.PauseTiming();
        std::map<i32, i32> m;
        for (i32 k : keys)
            m.insert_or_assign(k, k);
        state.ResumeTiming();
        // Erases by key, so the search for the node is part of the cost, as in the ZMap run.
        for (i32 k : order)
            m.erase(k);
        benchmark::DoNotOptimize(m.size());
    }
    state.SetItemsProcessed(state.iterations() * order.size());
}
BENCHMARK(BM_StdMap_Erase)->Arg(10000)->Arg(100000);
