// Ticking 10,000 objects in one phase through the tick manager, against a
// plain loop making the same virtual Tick and PostTick calls on the same
// objects. Target: the manager within 2x of the plain loop.
//
// The objects are of three classes, as a level mixes ticking classes; with a
// single class the compiler turns the plain loop's calls into an inlined
// type test and stops measuring virtual calls.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/ZTickManager.h"

namespace
{

constexpr int kObjects = 10000;

class BenchTicker : public ZTickable
{
public:
    explicit BenchTicker(i32 priority) : ZTickable(kPhaseFixed) { SetTickPriority(priority); }

    f32 position = 0.0f;
    f32 velocity = 1.0f;
    f32 acceleration = 0.5f;
};

// A component integrating its motion.
class BenchMover : public BenchTicker
{
public:
    using BenchTicker::BenchTicker;
    void Tick(f32 dt, u8) override
    {
        velocity += acceleration * dt;
        position += velocity * dt;
    }
    void PostTick(f32, u8) override
    {
        if (position > 1000.0f)
            position -= 1000.0f;
    }
};

// A timer counting down.
class BenchTimer : public BenchTicker
{
public:
    using BenchTicker::BenchTicker;
    void Tick(f32 dt, u8) override
    {
        position -= dt;
        if (position < 0.0f)
            position += velocity;
    }
    void PostTick(f32, u8) override {}
};

// An oscillator.
class BenchSpinner : public BenchTicker
{
public:
    using BenchTicker::BenchTicker;
    void Tick(f32 dt, u8) override
    {
        velocity -= position * dt;
        position += velocity * dt;
    }
    void PostTick(f32, u8) override { acceleration = position * 0.5f; }
};

// Objects of a few priorities (most 0), as a level has them.
std::vector<std::unique_ptr<BenchTicker>> MakeTickers()
{
    std::vector<std::unique_ptr<BenchTicker>> tickers;
    tickers.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i)
    {
        const i32 priority = (i % 50 == 0) ? 100 : (i % 37 == 0) ? -50 : 0;
        switch (i % 3)
        {
        case 0:
            tickers.push_back(std::make_unique<BenchMover>(priority));
            break;
        case 1:
            tickers.push_back(std::make_unique<BenchTimer>(priority));
            break;
        default:
            tickers.push_back(std::make_unique<BenchSpinner>(priority));
            break;
        }
    }
    return tickers;
}

void BM_TickManagerPhase(benchmark::State& state)
{
    ZTickManager::DestroyInstance();
    auto tickers = MakeTickers();
    ZTickManager* manager = ZTickManager::GetInstance();
    manager->RunPhase(ZTickable::kPhaseFixed, 0.016f); // the first run sorts
    for (auto _ : state)
        manager->RunPhase(ZTickable::kPhaseFixed, 0.016f);
    benchmark::DoNotOptimize(tickers[kObjects / 2]->position);
    state.SetItemsProcessed(state.iterations() * kObjects);
    tickers.clear();
    ZTickManager::DestroyInstance();
}
BENCHMARK(BM_TickManagerPhase);

// The same objects in the manager's order, called directly: every Tick, then
// every PostTick.
void BM_PlainVirtualLoop(benchmark::State& state)
{
    ZTickManager::DestroyInstance();
    auto tickers = MakeTickers();
    ZTickManager* manager = ZTickManager::GetInstance();
    manager->RunPhase(ZTickable::kPhaseFixed, 0.016f);
    const ZArray<ZTickable*>& listed = manager->GetGroup(ZTickable::kPhaseFixed)->objects;
    std::vector<ZTickable*> objects(listed.begin(), listed.end());
    for (auto _ : state)
    {
        for (ZTickable* object : objects)
            object->Tick(0.016f, ZTickable::kPhaseFixed);
        for (ZTickable* object : objects)
            object->PostTick(0.016f, ZTickable::kPhaseFixed);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(tickers[kObjects / 2]->position);
    state.SetItemsProcessed(state.iterations() * kObjects);
    tickers.clear();
    ZTickManager::DestroyInstance();
}
BENCHMARK(BM_PlainVirtualLoop);

} // namespace
