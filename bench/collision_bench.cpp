// The collision queries against a brute-force loop over the same objects.
//
// Worlds of 1,000 and 10,000 owned, blocking boxes spread over a large area
// (about one box per 40 x 40 units). ZCollision::SweepInstance sweeps a box
// over a short path and ZCollision::QueryOverlaps asks at one point; beside
// each, a loop over the registry calls the objects' own operations
// directly: the bounds, then, for those whose bounds meet the path, the
// pieces and the piece sweeps (or the overlap test). Counters: the time per
// candidate (ns_per_candidate) and the heap allocations per query once
// warm. After the runs a table puts each query's time beside its loop's.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/ZTempString.h"
#include "entity/ZComponentFactory.h"
#include "entity/ZEntity.h"
#include "physics/ZCollision.h"
#include "physics/ZCollisionWorld.h"
#include "physics/ZPhysicsComponents.h"

#include "CountAllocations.h"

namespace
{
// Answers every hook call with true. MakeBox installs it as both the blocking and the touch hook,
// so neither question rules out a box and the query and its loop face the same set of objects.
bool Yes(void*, void*, void*, void*, void*)
{
    return true;
}

// An entity with a spatial component at the position and one box of the
// half extents, filed in its collision component.
ZEntity* MakeBox(const ZVector3& position, const ZVector3& halfExtents)
{
    ZEntity* entity = new ZEntity();
    ZSpatialComponent* spatial = AddComponent<ZSpatialComponent>(entity);
    spatial->Current.Position = position;
    spatial->ResetTransformHistory();
    ZCollisionBox* box = new ZCollisionBox();
    box->HalfExtents = halfExtents;
    box->SetOwner(spatial);
    box->IsBlockingHook.function = &Yes;
    box->CanTouchHook.function = &Yes;
    // The name "Body" has to stay the same as the one the BoxWorld constructor looks up to find
    // its mover.
    AddComponent<ZCollisionComponent>(entity)->FilePrimitive(ZHashedString("Body"), box);
    return entity;
}

// Holds one random layout, the mover and the scratch arrays that the benchmarks reuse. The
// entities are owned through raw pointers, so a world must not be copied.
class BoxWorld
{
public:
    explicit BoxWorld(int count)
    {
        // The side grows with the square root of the count, so the density stays at one box per
        // 1,600 square units: about 1,265 units for 1,000 boxes and 4,000 for 10,000. The larger
        // world adds distant objects, not more near the mover.
        const f32 side = std::sqrt(static_cast<f32>(count)) * 40.0f;
        // The seed depends only on the count (2234 or 11234), so repeated runs of one build
        // measure the same layout.
        std::mt19937 rng(1234u + static_cast<u32>(count));
        std::uniform_real_distribution<f32> where(0.0f, side);
        std::uniform_real_distribution<f32> size(2.0f, 10.0f);
        for (int i = 0; i < count; ++i)
            boxes.push_back(MakeBox(ZVector3(where(rng), where(rng), 0), ZVector3(size(rng), size(rng), 1)));
        // The mover starts in the middle, so its path stays inside the populated area. With 1,000
        // boxes it runs from about (632, 632) to (680, 656).
        start = ZVector3(side * 0.5f, side * 0.5f, 0);
        end = start + ZVector3(48.0f, 24.0f, 0);
        moverEntity = MakeBox(start, ZVector3(4, 4, 1));
        mover = moverEntity->GetComponent<ZCollisionComponent>()->FindPrimitive(ZHashedString("Body"));
        mover->SetResponse(kResponseSlide);
        // Set before any query fills the arrays, because both are reset again and again in the
        // timed loops and a reallocation there would show up in allocs_per_query.
        contacts.SetNoShrink(true);
        pieces.SetNoShrink(true);
    }
    ~BoxWorld()
    {
        // Only entities are deleted here. The mover pointer is borrowed from moverEntity's
        // collision component and must not be used afterwards.
        delete moverEntity;
        for (ZEntity* box : boxes)
            delete box;
    }

    std::vector<ZEntity*> boxes;
    ZEntity* moverEntity = nullptr;
    ZCollisionInstance* mover = nullptr;
    ZVector3 start, end;
    ZArray<ZCollisionContact> contacts;
    ZArray<ZCollisionPiece> pieces;
};

// Keeps one world and rebuilds it only when the count changes, since the library may call a
// benchmark function several times while it settles on an iteration count. A returned reference is
// good only until a call with another count.
BoxWorld& World(int count)
{
    static BoxWorld* world = nullptr;
    static int made = 0;
    if (made != count)
    {
        // The old world goes first because the queries read one shared registry: two worlds alive
        // together would mix their boxes and raise the candidate count.
        delete world;
        world = new BoxWorld(count);
        made = count;
    }
    return *world;
}

// Counts the whole registry, including the mover that the loops skip and the objects whose bounds
// are rejected at once.
u32 Candidates()
{
    return ZCollisionWorld::GetInstance()->Instances.Count();
}

void Finish(benchmark::State& state, u64 allocationsBefore)
{
    const double queries = static_cast<double>(state.iterations());
    // The rate divides the value by the elapsed seconds and the inversion turns that into seconds
    // per value; the 1e-9 makes it nanoseconds. For example, 1,000 queries over 1,001 candidates
    // in 0.01 s give 0.001001 / 0.01 = 0.1001, inverted to about 9.99 ns.
    state.counters["ns_per_candidate"] = benchmark::Counter(
        queries * Candidates() * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_query"] = static_cast<double>(allocations - allocationsBefore) / queries;
}

// The earliest piece hit along start..end, as one pass of the sweep finds
// it, by calling every object's operations directly.
f32 BruteSweep(BoxWorld& w)
{
    ZVector3 faced;
    w.mover->GetFacedOffset(faced);
    // Both ends move by the same offset, so the path keeps its length and direction and the
    // contact times stay comparable.
    const ZVector3 s = w.start + faced;
    const ZVector3 e = w.end + faced;
    ZCollisionBounds moverBounds;
    w.mover->GetSweptBounds(moverBounds, s, e, ZCollisionInterface::kBoundsMargin);
    // Infinity stands for no hit: any finite time beats it, and it is returned unchanged when
    // nothing is struck.
    f32 best = std::numeric_limits<f32>::infinity();
    const ZArray<ZCollisionInterface*>& instances = ZCollisionWorld::GetInstance()->Instances;
    for (u32 i = 0; i < instances.Count(); ++i)
    {
        ZCollisionInterface* candidate = instances[i];
        // The mover sits in the same registry and would otherwise be tested against itself.
        if (candidate == w.mover)
            continue;
        ZVector3 p;
        candidate->GetWorldPosition(p);
        ZCollisionBounds bounds;
        // Passing the same point twice treats the candidate as standing still.
        candidate->GetSweptBounds(bounds, p, p, ZCollisionInterface::kBoundsMargin);
        // This cheap test spares most objects the piece work. The path's bounds are about 56 x 32
        // units; widened by an average box (half extent 6) they cover 68 x 44, so at one box per
        // 1,600 square units roughly two candidates get through, whatever the world size.
        if (!bounds.OverlapsXY(moverBounds))
            continue;
        // Emptied for each candidate, or the pieces of earlier ones would be swept again.
        w.pieces.Reset();
        candidate->TestAgainst(w.pieces, w.mover, w.mover, moverBounds);
        for (u32 k = 0; k < w.pieces.Count(); ++k)
        {
            ZCollisionContact contact;
            if (ZCollision::SweepPiece(w.pieces[k], s, e, contact) && contact.Time < best)
                best = contact.Time;
        }
    }
    return best;
}

// Unlike the sweep loop, this resets its array once before the walk, so the contacts of all
// candidates add up and the final count is the result.
u32 BruteOverlaps(BoxWorld& w, const ZVector3& at)
{
    ZVector3 faced;
    w.mover->GetFacedOffset(faced);
    const ZVector3 p = at + faced;
    ZCollisionBounds moverBounds;
    w.mover->GetSweptBounds(moverBounds, p, p, ZCollisionInterface::kBoundsMargin);
    const ZArray<ZCollisionInterface*>& instances = ZCollisionWorld::GetInstance()->Instances;
    w.contacts.Reset();
    for (u32 i = 0; i < instances.Count(); ++i)
    {
        ZCollisionInterface* candidate = instances[i];
        if (candidate == w.mover)
            continue;
        ZVector3 q;
        candidate->GetWorldPosition(q);
        ZCollisionBounds bounds;
        candidate->GetSweptBounds(bounds, q, q, ZCollisionInterface::kBoundsMargin);
        if (bounds.OverlapsXY(moverBounds))
            candidate->Overlaps(w.mover, p, w.mover, w.contacts);
    }
    return w.contacts.Count();
}

void BM_SweepInstance(benchmark::State& state)
{
    BoxWorld& w = World(static_cast<int>(state.range(0)));
    const ZArray<ZCollisionInterface*>& instances = ZCollisionWorld::GetInstance()->Instances;
    // The warm-up makes the same call as the timed loop, so arrays reach their working size before
    // the allocation baseline is read.
    for (int warm = 0; warm < 4; ++warm)
    {
        w.contacts.Reset();
        ZCollision::SweepInstance(w.mover, w.start, w.end, instances, w.contacts, 0, ~0u);
    }
    const u64 before = allocations;
    for (auto _ : state)
    {
        w.contacts.Reset();
        benchmark::DoNotOptimize(ZCollision::SweepInstance(w.mover, w.start, w.end, instances, w.contacts, 0, ~0u));
    }
    Finish(state, before);
    // Reads what the last iteration left and takes one entry off. The sweep must leave at least
    // one contact, as an unsigned zero would wrap around.
    state.counters["contacts"] = static_cast<double>(w.contacts.Count() - 1);
}

void BM_SweepBruteForce(benchmark::State& state)
{
    BoxWorld& w = World(static_cast<int>(state.range(0)));
    // One untimed pass lets the pieces array grow before the baseline is read.
    BruteSweep(w);
    const u64 before = allocations;
    for (auto _ : state)
        benchmark::DoNotOptimize(BruteSweep(w));
    Finish(state, before);
}

void BM_QueryOverlaps(benchmark::State& state)
{
    BoxWorld& w = World(static_cast<int>(state.range(0)));
    const ZArray<ZCollisionInterface*>& instances = ZCollisionWorld::GetInstance()->Instances;
    for (int warm = 0; warm < 4; ++warm)
    {
        w.contacts.Reset();
        // Asks at the end of the sweep path. BM_OverlapsBruteForce must use the same point, or the
        // ratio would compare different work.
        ZCollision::QueryOverlaps(w.mover, w.end, instances, w.contacts, 0, ~0u);
    }
    const u64 before = allocations;
    for (auto _ : state)
    {
        w.contacts.Reset();
        benchmark::DoNotOptimize(ZCollision::QueryOverlaps(w.mover, w.end, instances, w.contacts, 0, ~0u));
    }
    Finish(state, before);
    state.counters["contacts"] = static_cast<double>(w.contacts.Count());
}

void BM_OverlapsBruteForce(benchmark::State& state)
{
    BoxWorld& w = World(static_cast<int>(state.range(0)));
    BruteOverlaps(w, w.end);
    const u64 before = allocations;
    for (auto _ : state)
        benchmark::DoNotOptimize(BruteOverlaps(w, w.end));
    Finish(state, before);
}

// Each query right before its loop, at each size, so a pair shares its
// world.
BENCHMARK(BM_SweepInstance)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SweepBruteForce)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueryOverlaps)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlapsBruteForce)->Arg(1000)->Unit(benchmark::kMicrosecond);
// Benchmarks run in the order they are registered, so grouping by size builds each world once.
// Alternating the sizes would rebuild it at every change.
BENCHMARK(BM_SweepInstance)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SweepBruteForce)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueryOverlaps)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlapsBruteForce)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Keeps the time per iteration of every run, for the table at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Aggregate rows such as means and runs without iterations are left out. The stored time
        // is per iteration in the benchmark's own unit, here microseconds, and a repeated run
        // overwrites the earlier one.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const
    {
        std::printf("\n%-16s %8s %14s %14s %8s\n", "query", "boxes", "query (us)", "loop (us)", "ratio");
        const char* pairs[][3] = {{"SweepInstance", "BM_SweepInstance", "BM_SweepBruteForce"},
                                  {"QueryOverlaps", "BM_QueryOverlaps", "BM_OverlapsBruteForce"}};
        for (const char* size : {"1000", "10000"})
        {
            for (const auto& pair : pairs)
            {
                // The key must match the name the library forms from function and argument, such
                // as "BM_SweepInstance/1000".
                const auto query = times.find(std::string(pair[1]) + "/" + size);
                const auto loop = times.find(std::string(pair[2]) + "/" + size);
                // A command-line filter can leave out half of a pair; that row is then dropped, as
                // is one whose loop time cannot be a divisor.
                if (query == times.end() || loop == times.end() || loop->second <= 0.0)
                    continue;
                // A ratio below 1 means the query beats its loop: 2 us against 50 us prints 0.04.
                std::printf("%-16s %8s %14.3f %14.3f %8.2f\n", pair[0], size, query->second, loop->second,
                            query->second / loop->second);
            }
        }
    }

private:
    std::map<std::string, double> times;
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The reporter has times to print only after the runs have passed through ReportRuns.
    reporter.PrintRatios();
    benchmark::Shutdown();
    ZTempString::FreeAll();
    return 0;
}
