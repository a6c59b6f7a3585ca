// One fixed step of 32 weapons among 64 targets on a room-sized tile map,
// beside one bare overlap query of the same blade per weapon, in one run.
//
// Each weapon is a 12 x 4 blade riding a wielder that moves 1 pixel a step,
// so the step runs all three of its queries (an overlap where it stands,
// one where it ends and a sweep between) against the tiles and the 64
// targets; every blade rests on two targets for the whole run, so after the
// warm-up its hit set neither grows nor shrinks. The bare query is
// ZCollision::QueryOverlaps of one blade where it stands against the same
// collision world.
//
// Counters: us_per_weapon on both, allocs_per_step on the weapon step
// (heap allocations of one warmed-up step; the aim is 0) and hits_held
// (the targets the blades hold as struck: 64). A table at the
// end puts the two per-weapon times side by side with their ratio (the aim
// is within 4).
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "common/ToolMadeMap.h"
#include "components/ZAllegianceComponent.h"
#include "components/ZComponentRegistration.h"
#include "components/ZFacingComponent.h"
#include "components/ZHandlerComponent.h"
#include "components/ZHealthComponent.h"
#include "core/ZTempString.h"
#include "core/ZWorldUp.h"
#include "entity/ZComponentFactory.h"
#include "entity/ZEntityHost.h"
#include "game/world/CombatComponent.h"
#include "game/world/WorldRegistration.h"
#include "physics/CollisionDynamic.h"
#include "physics/ZAttachmentComponent.h"
#include "physics/ZBasingComponent.h"
#include "physics/ZCollision.h"
#include "physics/ZCollisionComponent.h"
#include "physics/ZCollisionWorld.h"
#include "physics/ZPhysicsRegistration.h"
#include "physics/ZSpatialComponent.h"

#include "CountAllocations.h"

namespace
{
constexpr f32 kStep = 1.0f / 60.0f;
constexpr int kWeapons = 32;
constexpr int kTargets = 64;

class BenchHost : public ZEntityHost
{
public:
    f32 GetGameTime() override { return 1.0f; }
    f32 GetFixedStepLength() override { return kStep; }
};

bool Never(void*, void*, void*, void*, void*)
{
    return false;
}

// A room with walls at both sides and a floor.
std::vector<std::string> RoomRows()
{
    std::vector<std::string> rows(MapRoom::kHeight, "#" + std::string(30, '.') + "#");
    rows[25] = std::string(32, '#');
    return rows;
}

ZCollisionBox* Box(ZEntity* entity, ZSpatialComponent* spatial, const ZVector3& half, u32 filter)
{
    ZCollisionComponent* collision = AddComponent<ZCollisionComponent>(entity);
    ZCollisionBox* box = new ZCollisionBox();
    box->HalfExtents = half;
    box->SetOwner(spatial);
    box->SetFilter(filter);
    collision->FilePrimitive(ZHashedString("Body"), box);
    collision->DefaultPrimitive = ZHashedString("Body");
    return box;
}

class Arena
{
public:
    Arena()
    {
        RegisterPhysicsWithEntities();
        RegisterComponentsWithEntities();
        RegisterWorldWithPhysics();
        WorldUp = ZVector3(0.0f, -1.0f, 0.0f);
        ZEntityHost::Set(&host);
        if (!made.Load(map, tool_made_map::Map({tool_made_map::Room(0, 0, RoomRows())})))
            std::fprintf(stderr, "map: %s\n", made.Error().c_str());
        SetCollisionRoomMap(&map);
        ZEntity* world = new ZEntity();
        entities.push_back(world);
        ZSpatialComponent* worldSpatial = AddComponent<ZSpatialComponent>(world);
        CollisionDynamic* tiles = new CollisionDynamic();
        tiles->SetFilter(2);
        tiles->SetOwner(worldSpatial);
        tiles->TouchedByHook.function = &Never;
        AddComponent<ZCollisionComponent>(world)->FilePrimitive(ZHashedString("THE_DYNAMIC_COLLISION"), tiles);

        // Two targets per weapon, 8 x 8 each, either side of the blade's
        // centre, in rows of eight.
        for (int i = 0; i < kWeapons; ++i)
        {
            const f32 x = 24.0f + static_cast<f32>((i % 8) * 28);
            const f32 y = 24.0f + static_cast<f32>((i / 8) * 40);
            for (f32 dx : {-4.0f, 4.0f})
            {
                ZEntity* target = new ZEntity();
                entities.push_back(target);
                ZSpatialComponent* spatial = AddComponent<ZSpatialComponent>(target);
                spatial->Current.Position = ZVector3(x + dx, y, 0);
                spatial->ResetTransformHistory();
                Box(target, spatial, ZVector3(4, 4, 1), 0x2000000u);
                ZHealthComponent* health = AddComponent<ZHealthComponent>(target);
                health->maxHealth = health->health = 1 << 30;
                AddComponent<ZAllegianceComponent>(target)->allegiance = ZAllegianceComponent::kEnemy;
            }

            ZEntity* wielder = new ZEntity();
            entities.push_back(wielder);
            ZSpatialComponent* wielderSpatial = AddComponent<ZSpatialComponent>(wielder);
            wielderSpatial->Current.Position = ZVector3(x, y, 0);
            wielderSpatial->Current.Velocity = ZVector3(60, 0, 0);
            wielderSpatial->ResetTransformHistory();
            AddComponent<ZBasingComponent>(wielder)->CanBeBase = true;
            AddComponent<ZHealthComponent>(wielder);
            AddComponent<ZAllegianceComponent>(wielder)->allegiance = ZAllegianceComponent::kPlayer;
            AddComponent<CombatComponent>(wielder);

            ZEntity* weapon = new ZEntity();
            entities.push_back(weapon);
            ZSpatialComponent* spatial = AddComponent<ZSpatialComponent>(weapon);
            spatial->Current.Position = ZVector3(x, y, 0);
            spatial->ResetTransformHistory();
            blades.push_back(Box(weapon, spatial, ZVector3(6, 2, 1), 0));
            AddComponent<ZFacingComponent>(weapon)->facing = ZFacingComponent::kRight;
            ZBasingComponent* basing = AddComponent<ZBasingComponent>(weapon);
            basing->CanRide = true;
            basing->BaseOn(ZHandle::FromObject(wielder));
            AddComponent<ZAttachmentComponent>(weapon);
            AddComponent<ZHandlerComponent>(weapon)->target = ZHandle::FromObject(wielder);
            CombatComponent* combat = AddComponent<CombatComponent>(weapon);
            combat->weapon = true;
            combat->damage = 1;
            weapons.push_back(combat);
            positions.push_back(ZVector3(x, y, 0));
        }
        for (int i = 0; i < 8; ++i)
            Step();
    }

    ~Arena()
    {
        for (auto it = entities.rbegin(); it != entities.rend(); ++it)
            delete *it;
        SetCollisionRoomMap(nullptr);
        ZEntityHost::Set(nullptr);
    }

    void Step()
    {
        for (CombatComponent* weapon : weapons)
            weapon->PostTick(kStep, ZTickable::kPhaseFixed);
    }

    // Objects the weapons hold as struck (two targets each once warm).
    u32 HeldHits() const
    {
        u32 held = 0;
        for (const CombatComponent* weapon : weapons)
            held += weapon->hitSet.Count();
        return held;
    }

    // One bare overlap query of each blade where it stands.
    u32 BareQueries()
    {
        u32 found = 0;
        ZArray<ZCollisionInterface*>& world = ZCollisionWorld::GetInstance()->Instances;
        for (size_t i = 0; i < blades.size(); ++i)
        {
            contacts.Reset();
            ZCollision::QueryOverlaps(blades[i], positions[i], world, contacts, 0, 0x2000002u);
            found += contacts.Count();
        }
        return found;
    }

    ZArray<ZCollisionContact> contacts;

private:
    BenchHost host;
    ToolMadeMap made;
    RoomMap map;
    std::vector<ZEntity*> entities;
    std::vector<CombatComponent*> weapons;
    std::vector<ZCollisionBox*> blades;
    std::vector<ZVector3> positions;
};

Arena& TheArena()
{
    static std::unique_ptr<Arena> arena;
    if (!arena)
    {
        arena = std::make_unique<Arena>();
        arena->contacts.SetNoShrink(true);
    }
    return *arena;
}

void BM_WeaponStep(benchmark::State& state)
{
    Arena& arena = TheArena();
    const u64 before = allocations;
    arena.Step();
    const u64 perStep = allocations - before;
    for (auto _ : state)
        arena.Step();
    state.counters["us_per_weapon"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWeapons * 1e-6,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_step"] = static_cast<double>(perStep);
    state.counters["hits_held"] = static_cast<double>(arena.HeldHits());
}

void BM_BareOverlapQuery(benchmark::State& state)
{
    Arena& arena = TheArena();
    for (auto _ : state)
        benchmark::DoNotOptimize(arena.BareQueries());
    state.counters["us_per_weapon"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWeapons * 1e-6,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_WeaponStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareOverlapQuery)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatio() const
    {
        const auto step = times.find("BM_WeaponStep");
        const auto bare = times.find("BM_BareOverlapQuery");
        if (step == times.end() || bare == times.end() || bare->second <= 0.0)
            return;
        std::printf("\n%22s %22s %8s\n", "weapon step (us/weapon)", "bare query (us/weapon)", "ratio");
        std::printf("%22.3f %22.3f %8.2f\n", step->second / kWeapons, bare->second / kWeapons,
                    step->second / bare->second);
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
    reporter.PrintRatio();
    benchmark::Shutdown();
    ZTempString::FreeAll();
    return 0;
}
