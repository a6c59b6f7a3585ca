// One fixed step of walking and jumping characters on a room-sized tile map,
// for 100 characters beside one character, so the cost of a character can be
// read side by side with what it costs alone.
//
// The room (32 x 26 tiles) is made by the content tool from text and read
// by the room map; its tiles reach the tile collision through the world's
// queries. Each character is a game actor with the walker's physics
// (inertia, one jump), an 8 x 16 box that sweeps the tiles (not the other
// characters) and an AI component whose move and jump attempts the
// benchmark sets before each step: it walks one way and then the other and
// jumps now and then, each character at its own phase. One iteration is one
// run of the fixed-step tick phase (every actor's Tick, then every actor's
// PostTick, as the game runs it). After a warm-up that lets the characters
// land, the tile cells they reach are built.
//
// Counters: us_per_character. After the runs a table puts the 100-character
// step beside 100 times the one-character step, with their ratio.
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "common/ToolMadeMap.h"
#include "components/ZComponentRegistration.h"
#include "components/ZGameplayComponents.h"
#include "core/ZTempString.h"
#include "core/ZTickManager.h"
#include "core/ZWorldUp.h"
#include "entity/ZComponentFactory.h"
#include "entity/ZEntityHost.h"
#include "game/world/GameEntities.h"
#include "game/world/WorldRegistration.h"
#include "physics/CollisionDynamic.h"
#include "physics/ZPhysicsComponents.h"
#include "physics/ZPhysicsRegistration.h"
#include "zpack/ZDataText.h"

namespace
{
constexpr f32 kStep = 1.0f / 60.0f;

class BenchHost : public ZEntityHost
{
public:
    f32 GetGameTime() override { return time; }
    f32 GetFixedStepLength() override { return kStep; }
    f32 time = 1.0f;
};

const char* const kPhysics = R"(<Physics>
    <Constants FootSpeed="48" JumpTime="0.4" ShortJumpScalar="0.5" EffectsThreshold="0.9" GroundFriction="16">
        <Jump Height="40"/></Constants>
    <Inertia MinFriction="2" MaxFriction="32" NumTaps="5"/></Physics>)";

// Walls at both sides, a floor with ice and water, platforms and ledges.
std::vector<std::string> RoomRows()
{
    std::vector<std::string> rows(MapRoom::kHeight, "#" + std::string(30, '.') + "#");
    rows[25] = std::string(12, '#') + std::string(8, 'i') + std::string(12, '#');
    rows[24].replace(26, 4, "~~~~");
    rows[19].replace(4, 8, "########");
    rows[19].replace(18, 8, "========");
    rows[13].replace(8, 8, "========");
    rows[13].replace(20, 8, "########");
    rows[7].replace(3, 7, "#######");
    return rows;
}

bool Never(void*, void*, void*, void*, void*)
{
    return false;
}

bool SetUpOnce()
{
    RegisterPhysicsWithEntities();
    RegisterComponentsWithEntities();
    RegisterWorldWithPhysics();
    WorldUp = ZVector3(0.0f, -1.0f, 0.0f);
    return true;
}

class Room
{
public:
    explicit Room(int count)
    {
        static const bool registered = SetUpOnce();
        (void)registered;
        ZEntityHost::Set(&host);
        if (!made.Load(map, tool_made_map::Map({tool_made_map::Room(0, 0, RoomRows())})))
            std::fprintf(stderr, "map: %s\n", made.Error().c_str());
        SetCollisionRoomMap(&map);

        world = new ZEntity();
        ZSpatialComponent* worldSpatial = AddComponent<ZSpatialComponent>(world);
        CollisionDynamic* tiles = new CollisionDynamic();
        tiles->SetFilter(2);
        tiles->SetOwner(worldSpatial);
        tiles->TouchedByHook.function = &Never;
        AddComponent<ZCollisionComponent>(world)->FilePrimitive(ZHashedString("THE_DYNAMIC_COLLISION"), tiles);

        EZNode physicsNode;
        ZString error;
        ZDataText::ParseText(kPhysics, static_cast<u32>(std::string(kPhysics).size()), physicsNode, &error);
        for (int i = 0; i < count; ++i)
        {
            OstrelEntity* actor = new OstrelEntity();
            ZSpatialComponent* spatial = AddComponent<ZSpatialComponent>(actor);
            spatial->Current.Position = ZVector3(16.0f + static_cast<f32>((i * 37) % 220), 24.0f + (i * 13) % 120, 0);
            spatial->ResetTransformHistory();
            AddComponent<ZPhysicsComponent>(actor)->Define(physicsNode, false);
            ZCollisionComponent* collision = AddComponent<ZCollisionComponent>(actor);
            ZCollisionBox* body = new ZCollisionBox();
            body->HalfExtents = ZVector3(4, 8, 1);
            body->SetOwner(spatial);
            collision->FilePrimitive(ZHashedString("Body"), body);
            collision->DefaultPrimitive = ZHashedString("Body");
            collision->SweepMask = 2;
            AddComponent<ZAIComponent>(actor);
            actors.push_back(actor);
        }
        for (int step = 0; step < 240; ++step)
            Step();
    }

    ~Room()
    {
        for (ZEntity* actor : actors)
            delete actor;
        delete world;
        SetCollisionRoomMap(nullptr);
        ZEntityHost::Set(nullptr);
    }

    // The characters' inputs for this step, then the fixed-step phase.
    void Step()
    {
        for (size_t i = 0; i < actors.size(); ++i)
        {
            const u32 phase = step + static_cast<u32>(i) * 29;
            const f32 direction = (phase / 150) % 2 ? 1.0f : -1.0f;
            ZAIComponent* ai = actors[i]->GetComponent<ZAIComponent>();
            ai->SetMoveAttempt(ZVector3(direction, 0, 0), phase % 55 == 0);
        }
        ZTickManager::GetInstance()->RunPhase(ZTickable::kPhaseFixed, kStep);
        host.time += kStep;
        ++step;
    }

    size_t Count() const { return actors.size(); }

private:
    BenchHost host;
    ToolMadeMap made;
    RoomMap map;
    ZEntity* world = nullptr;
    std::vector<OstrelEntity*> actors;
    u32 step = 0;
};

Room& RoomOf(int count)
{
    static std::unique_ptr<Room> room;
    static int made = -1;
    if (made != count)
    {
        room.reset();
        room = std::make_unique<Room>(count);
        made = count;
    }
    return *room;
}

void BM_FixedStep(benchmark::State& state)
{
    Room& room = RoomOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
        room.Step();
    state.counters["us_per_character"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * room.Count() * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_FixedStep)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FixedStep)->Arg(1)->Unit(benchmark::kMicrosecond);

// Keeps the time per iteration of every run, for the table at the end.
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

    void PrintRatios() const
    {
        const auto many = times.find("BM_FixedStep/100");
        const auto one = times.find("BM_FixedStep/1");
        if (many == times.end() || one == times.end() || one->second <= 0.0)
            return;
        std::printf("\n%24s %24s %8s %22s\n", "100 characters (us)", "1 character x 100 (us)", "ratio",
                    "per character (us)");
        std::printf("%24.2f %24.2f %8.2f %22.3f\n", many->second, 100.0 * one->second,
                    many->second / (100.0 * one->second), many->second / 100.0);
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
    reporter.PrintRatios();
    benchmark::Shutdown();
    ZTempString::FreeAll();
    return 0;
}
