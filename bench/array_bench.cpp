// ZArray against std::vector, and hashed-string interning/comparison against
// std::unordered_map<std::string, int>.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "core/ZArray.h"
#include "core/ZHashedString.h"

// Each container or identifier operation is timed beside a standard or plain counterpart on the
// same input, so results are to be read in pairs. The append benchmarks build a new container in
// every pass, which puts growth and release into the time, while the iterate ones fill theirs once
// beforehand. The lookup and comparison benchmarks cycle through 4096 entries made from 2000
// different values. They wrap the index with "& 4095", which works only while the entry count is
// that power of two.
static void BM_ZArray_Append(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        ZArray<int> a;
        for (int i = 0; i < n; ++i)
            a.Add(i);
        benchmark::DoNotOptimize(a.Data());
    }
    // Turns the time into appends per second, so the two sizes can be compared.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ZArray_Append)->Arg(1000)->Arg(100000);

static void BM_StdVector_Append(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        std::vector<int> a;
        for (int i = 0; i < n; ++i)
            a.push_back(i);
        benchmark::DoNotOptimize(a.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StdVector_Append)->Arg(1000)->Arg(100000);

static void BM_ZArray_Iterate(benchmark::State& state)
{
    ZArray<int> a;
    for (int i = 0; i < state.range(0); ++i)
        a.Add(i);
    for (auto _ : state)
    {
        // The values 0 to 99999 add up to 4,999,950,000, more than a 32-bit int holds.
        long sum = 0;
        for (int v : a)
            sum += v;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ZArray_Iterate)->Arg(100000);

static void BM_StdVector_Iterate(benchmark::State& state)
{
    std::vector<int> a;
    for (int i = 0; i < state.range(0); ++i)
        a.push_back(i);
    for (auto _ : state)
    {
        long sum = 0;
        for (int v : a)
            sum += v;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdVector_Iterate)->Arg(100000);

namespace
{
// Numbers repeat after 2000, so 4096 names hold each text at least twice, and "BenchName_0" to
// "BenchName_95" three times.
std::vector<std::string> Names(int n)
{
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
        names.push_back("BenchName_" + std::to_string(i % 2000));
    return names;
}
} // namespace

// Making an identifier from a text (the names already interned: the steady
// state of a running game).
static void BM_ZHashedString_Intern(benchmark::State& state)
{
    std::vector<std::string> names = Names(4096);
    for (const auto& n : names)
        ZHashedString(n.c_str());
    size_t i = 0;
    for (auto _ : state)
    {
        ZHashedString h(names[i++ & 4095].c_str());
        benchmark::DoNotOptimize(h);
    }
}
BENCHMARK(BM_ZHashedString_Intern);

static void BM_StdUnorderedMap_Intern(benchmark::State& state)
{
    std::vector<std::string> names = Names(4096);
    std::unordered_map<std::string, int> table;
    // A repeated name leaves the first entry as it is, so the table ends with 2000 entries valued
    // 0 to 1999.
    for (const auto& n : names)
        table.emplace(n, static_cast<int>(table.size()));
    size_t i = 0;
    for (auto _ : state)
    {
        auto it = table.find(names[i++ & 4095]);
        // Each name looked up was inserted above, so the iterator is never end().
        benchmark::DoNotOptimize(it->second);
    }
}
BENCHMARK(BM_StdUnorderedMap_Intern);

static void BM_ZHashedString_Compare(benchmark::State& state)
{
    std::vector<ZHashedString> ids;
    for (const auto& n : Names(4096))
        ids.push_back(ZHashedString(n.c_str()));
    size_t i = 0;
    int equal = 0;
    for (auto _ : state)
    {
        // Stepping one side seven times as fast makes most pairs differ: 1 meets 7, while 0 and
        // 2048 meet themselves.
        equal += ids[i & 4095] == ids[(i * 7) & 4095];
        ++i;
    }
    benchmark::DoNotOptimize(equal);
}
BENCHMARK(BM_ZHashedString_Compare);

// The baseline for comparing identifiers: plain integers with the same repeat after 2000 and the
// same index pattern.
static void BM_Int_Compare(benchmark::State& state)
{
    std::vector<u32> ids;
    for (int i = 0; i < 4096; ++i)
        ids.push_back(static_cast<u32>(i % 2000));
    size_t i = 0;
    int equal = 0;
    for (auto _ : state)
    {
        equal += ids[i & 4095] == ids[(i * 7) & 4095];
        ++i;
    }
    benchmark::DoNotOptimize(equal);
}
BENCHMARK(BM_Int_Compare);

// The texts share the prefix "BenchName_", so names of equal length differ only in their digits.
static void BM_StdString_Compare(benchmark::State& state)
{
    std::vector<std::string> names = Names(4096);
    size_t i = 0;
    int equal = 0;
    for (auto _ : state)
    {
        equal += names[i & 4095] == names[(i * 7) & 4095];
        ++i;
    }
    benchmark::DoNotOptimize(equal);
}
BENCHMARK(BM_StdString_Compare);
