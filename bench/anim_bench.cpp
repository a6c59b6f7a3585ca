// The animation and sprite update of 1,000 animated entities per frame
// against a plain loop doing the same frame arithmetic on flat arrays.
//
// Each entity has a spatial, facing, camera, sprite and animation component
// with a looping four-frame walk (every fourth entity faces left). One
// frame is one fixed step of the tick manager (the animation components'
// updates) and, for every sprite, the two matrices its shader asks for:
// frame x sprite world x view-projection, and the frame's texture matrix.
// The loop keeps positions, rates, weights, frame rectangles, positions in
// the world and facings in arrays and computes the same: the advance and
// wrap, the frame pick (with the interpolation), the frame, world (scale x
// rotation x snapped translation) and texture matrices and the products. After the runs a table puts the
// two side by side; the aim is at most 4 times the loop.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "components/ZComponentRegistration.h"
#include "components/ZGameplayComponents.h"
#include "core/EZNode.h"
#include "core/ZTempString.h"
#include "core/ZTickManager.h"
#include "core/ZXMLElement.h"
#include "entity/ZCameraComponent.h"
#include "entity/ZComponentFactory.h"
#include "entity/ZDefinedComponent.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityFactories.h"
#include "entity/ZEntityHost.h"
#include "physics/ZPhysicsComponents.h"
#include "physics/ZPhysicsRegistration.h"
#include "render/ZCamera.h"

namespace
{
// Two benchmarks take the same walkers through the same frames, once as entities with components
// and once as arrays, and a reporter keeps both times for a closing ratio. World and Flat are each
// built before the timed loop and begin with the same places, phases and facings. Each timed pass
// first advances all animations, then makes two matrices per sprite and adds one element of each
// to a sum. The ratio means something only while both sides do equal work, so a change to World,
// BenchHost or kDefinition needs its twin in Flat, Pick or BM_FlatLoop.
constexpr f32 kStep = 1.0f / 60.0f;

class BenchHost : public ZEntityHost
{
public:
    // BM_FlatLoop has this half step written in as 0.5 times lastStep, so the two values must
    // change together.
    f32 GetInterpolationFraction() override { return 0.5f; }
    f32 GetFixedStepLength() override { return kStep; }
    ZCamera* GetGameCamera() override { return camera; }
    ZCamera* camera = nullptr;
};

// The weights 1, 1, 2 and 1 share 0.6 seconds, so one unit lasts 0.12 and the frames end at 0.12,
// 0.24, 0.48 and 0.6. The last frame is 15 wide, not 16, which brings in the half-unit shift of
// odd widths that BM_FlatLoop repeats.
const char* const kDefinition = R"(<E><Spatial><Velocity><Vector X="24"/></Velocity></Spatial><Facing Facing="Right"/>
    <Camera/><Sprite/><Anim><Sequence Name="Walk" Duration="0.6" Loop="True" StartPlaying="True">
        <Frame X="0" W="16" H="16" SpSclX="16" SpSclY="16"/><Frame X="16" W="16" H="16" SpSclX="16" SpSclY="16"/>
        <Frame X="32" W="16" H="16" SpSclX="16" SpSclY="16" DurWeight="2"/>
        <Frame X="48" W="16" H="16" SpSclX="15" SpSclY="16"/></Sequence></Anim></E>)";

struct World
{
    World(u32 count)
    {
        RegisterPhysicsWithEntities();
        RegisterComponentsWithEntities();
        // The library may call a benchmark function several times while it settles the iteration
        // count, and each call builds a World. Clearing first leaves exactly one factory in the
        // list, however often this runs.
        ZComponentFactoryList().Clear();
        ZComponentFactoryList().Add(&CreateEngineComponentByName);
        camera.SetOrthographic(true);
        camera.SetFieldOfView(208.0f);
        camera.SetPosition(ZVector3(128.0f, 104.0f, -100.0f));
        host.camera = &camera;
        ZEntityHost::Set(&host);

        EZNode root;
        ZArray<ZXMLElement*> elements;
        ZXMLElement::ParseContent(elements, kDefinition, static_cast<i32>(std::strlen(kDefinition)), nullptr);
        root.AddChildrenFromXML(elements);
        ZXMLElement::DeleteAll(elements);
        // The text has a single top element, so child 0 is the whole definition. The reference
        // points into root, which has to outlive the loop below.
        const EZNode& definition = root.GetChildren()[0];
        u32 definedId;
        ZDefinedComponent::StaticTypeId(&definedId);
        for (u32 i = 0; i < count; ++i)
        {
            ZEntity* entity = new ZEntity();
            // A first pass over the children makes the components and a second defines them, so
            // each Define runs on an entity that already has its full set.
            for (const EZNode& child : definition.GetChildren())
                RunComponentFactories(entity, child.GetName().GetValue());
            for (const EZNode& child : definition.GetChildren())
            {
                // The result can be null or a component that takes no definition, so the cast is
                // made only after IsA has confirmed the type.
                ZComponent* component = RunComponentFactories(entity, child.GetName().GetValue());
                if (component && component->IsA(definedId))
                    static_cast<ZDefinedComponent*>(component)->Define(child, false);
            }
            // The components fetched from here on are used without a null test, so kDefinition has
            // to keep its Spatial, Facing, Sprite and Anim elements.
            ZSpatialComponent* spatial = entity->GetComponent<ZSpatialComponent>();
            // Walkers stand one unit apart, 256 to a row, with rows 16 units apart: number 300 is
            // at (44, 16).
            spatial->Current.Position = ZVector3(static_cast<f32>(i % 256), static_cast<f32>(i / 256) * 16.0f, 0.0f);
            spatial->ResetTransformHistory();
            if (i % 4 == 3)
                entity->GetComponent<ZFacingComponent>()->facing = ZFacingComponent::kLeft;
            entity->GetComponent<ZAnimComponent>()->GetSequences()[0]->position = 0.001f * static_cast<f32>(i);
            sprites.push_back(entity->GetComponent<ZSpriteComponent>());
            entities.push_back(entity);
        }
    }
    // The entities are deleted while the host and its camera still exist. The host is a member of
    // this object, so its global registration has to be withdrawn before the members are
    // destroyed.
    ~World()
    {
        for (ZEntity* entity : entities)
            delete entity;
        ZEntityHost::Set(nullptr);
        ZTempString::FreeAll();
    }

    BenchHost host;
    ZCamera camera{60.0f, 256.0f / 208.0f, 1.0f, 1000.0f};
    std::vector<ZEntity*> entities;
    std::vector<ZSpriteComponent*> sprites;
};

void BM_AnimatedSprites(benchmark::State& state)
{
    World world(static_cast<u32>(state.range(0)));
    ZTickManager* ticks = ZTickManager::GetInstance();
    f32 sink = 0.0f;
    for (auto _ : state)
    {
        ticks->RunPhase(ZTickable::kPhaseFixed, kStep);
        for (ZSpriteComponent* sprite : world.sprites)
        {
            const ZMatrix4 wvp = sprite->GetWorldViewProjection();
            const ZMatrix4 uv = sprite->GetUVMatrix();
            // Using an element of both matrices gives the products a visible result; otherwise the
            // optimizer could drop work whose value nobody reads.
            sink += wvp.m[3][0] + uv.m[3][0];
        }
        benchmark::DoNotOptimize(sink);
    }
}

// The same arithmetic on flat arrays.
struct Flat
{
    // Fills the arrays with the formulas World uses for its entities. lastStep starts at zero and
    // is written by the first pass before it is read.
    explicit Flat(u32 count)
        : position(count), lastStep(count), x(count), y(count), left(count), scale(count, ZVector3(1, 1, 1)),
          rotation(count)
    {
        for (u32 i = 0; i < count; ++i)
        {
            position[i] = 0.001f * static_cast<f32>(i);
            x[i] = static_cast<f32>(i % 256);
            y[i] = static_cast<f32>(i / 256) * 16.0f;
            left[i] = i % 4 == 3;
        }
    }
    std::vector<f32> position, lastStep, x, y;
    std::vector<u8> left;
    std::vector<ZVector3> scale;
    std::vector<ZQuaternion> rotation;
    const f32 duration = 0.6f;
    const f32 weights[4] = {1.0f, 1.0f, 2.0f, 1.0f};
    // Has to stay the sum of weights, because Pick divides by it.
    const f32 totalWeight = 5.0f;
    // Left edges of the frames as fractions of a strip 64 wide: 16 / 64 is 0.25, 32 / 64 is 0.5.
    const f32 u[4] = {0.0f, 0.25f, 0.5f, 0.75f};
    const f32 scaleX[4] = {16.0f, 16.0f, 16.0f, 15.0f};
};

// Finds the value nearest to p that has the fraction of reference, then rounds it to a whole
// number. With p 10.9 and reference 5.25, n goes from 10 to 11 because the fractions differ by
// 0.65, and 11.25 gives 11. Against a whole reference this is plain rounding: 3.7 gives 4, while
// 2.5 stays at 2 because a difference of exactly 0.5 does not move n.
f32 Snap(f32 p, f32 reference)
{
    f32 n = std::trunc(p);
    const f32 fraction = p - n;
    const f32 g = reference - std::trunc(reference);
    if (std::fabs(g - fraction) > 0.5f)
        n += g <= fraction ? 1.0f : -1.0f;
    return std::floor(n + g + 0.5f);
}

// Walks the frames' end times until one reaches p: for 0.3 it passes 0.12 and 0.24 and stops at
// 0.48, frame 2. Just after a wrap p can be slightly negative, which picks frame 0.
i32 Pick(const Flat& f, f32 p)
{
    f32 accumulated = 0.0f;
    for (i32 k = 0; k < 4; ++k)
    {
        accumulated += f.weights[k] / f.totalWeight * f.duration;
        if (accumulated >= p)
            return k;
    }
    // A p beyond the duration holds the last frame.
    return 3;
}

void BM_FlatLoop(benchmark::State& state)
{
    const u32 count = static_cast<u32>(state.range(0));
    Flat f(count);
    ZCamera camera(60.0f, 256.0f / 208.0f, 1.0f, 1000.0f);
    camera.SetOrthographic(true);
    camera.SetFieldOfView(208.0f);
    camera.SetPosition(ZVector3(128.0f, 104.0f, -100.0f));
    // The camera stands still, so one product serves the whole run.
    const ZMatrix4 viewProjection = camera.GetViewProjection();
    f32 sink = 0.0f;
    for (auto _ : state)
    {
        // Advancing is a loop of its own, as the tick phase finishes all updates before the first
        // sprite is asked for a matrix.
        for (u32 i = 0; i < count; ++i)
        {
            f.position[i] += kStep;
            f.lastStep[i] = kStep;
            // The remainder keeps the time past the end, so 0.61 goes on from 0.01. It also brings
            // in walkers that start beyond the duration, such as number 700 at 0.7.
            if (f.position[i] >= f.duration)
                f.position[i] = std::fmod(f.position[i], f.duration);
        }
        for (u32 i = 0; i < count; ++i)
        {
            const i32 k = Pick(f, f.position[i] - 0.5f * f.lastStep[i]);
            ZMatrix4 frame = ZMatrix4::MakeScale(ZVector3(f.scaleX[k], 16.0f, 1.0f));
            // Only the 15-wide frame is shifted, by half a unit, and facing left turns the shift
            // round.
            frame.m[3][0] = (f.left[i] ? -1.0f : 1.0f) * (f.scaleX[k] == 15.0f ? 0.5f : 0.0f);
            // Scale x rotation x translation at the position snapped against
            // the camera's, as the spatial component's sprite matrix.
            ZQuaternion rotation = f.rotation[i];
            const ZMatrix4 scaled =
                ZMatrix4::Multiply(ZMatrix4::MakeScale(f.scale[i]), ZQuaternion::ToMatrix(rotation, true));
            const ZMatrix4 world = ZMatrix4::Multiply(
                scaled, ZMatrix4::MakeTranslation(ZVector3(Snap(f.x[i], 128.0f), Snap(f.y[i], 104.0f), Snap(0.0f, -100.0f))));
            // Translation sits in row 3, so the leftmost matrix applies first: frame, then world,
            // then camera.
            const ZMatrix4 wvp = ZMatrix4::Multiply(ZMatrix4::Multiply(frame, world), viewProjection);
            ZMatrix4 uv = ZMatrix4::MakeScale(ZVector3(0.25f, 1.0f, 1.0f));
            uv.m[3][0] = f.u[k];
            sink += wvp.m[3][0] + uv.m[3][0];
        }
        benchmark::DoNotOptimize(sink);
    }
}

// The argument becomes part of the reported name. PrintRatios looks for "BM_AnimatedSprites/1000"
// and "BM_FlatLoop/1000", so a new count or function name has to be changed there too.
BENCHMARK(BM_AnimatedSprites)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlatLoop)->Arg(1000)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Aggregates such as means are skipped, as are runs without iterations. A repeated
        // benchmark overwrites its entry, so the last repetition counts. Times come in the unit
        // set at registration, which the table labels as microseconds.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const
    {
        const auto components = times.find("BM_AnimatedSprites/1000");
        const auto loop = times.find("BM_FlatLoop/1000");
        // A command-line filter can leave out either benchmark; then no table is printed.
        if (components == times.end() || loop == times.end() || loop->second <= 0.0)
            return;
        std::printf("\n%-24s %14s %14s %8s\n", "frame of 1000 sprites", "components (us)", "flat loop (us)",
                    "ratio");
        std::printf("%-24s %14.3f %14.3f %8.2f  (aim: at most 4)\n", "", components->second, loop->second,
                    components->second / loop->second);
    }

private:
    std::map<std::string, double> times;
};
} // namespace

int main(int argc, char** argv)
{
    // Takes the library's own flags out of argv, so whatever remains is unknown and ends the
    // program with 1.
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
