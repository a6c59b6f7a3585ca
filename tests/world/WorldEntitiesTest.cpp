// The world entities with recording mesh makers in place of the display's:
// the six meshes with their shaders, names and groups, which layers a
// rebuild touches, the tile collision body it replaces, swaps, hiding and
// visibility, the transform each mesh is given, a definition that lacks
// components, and the CRT reference quad.
#include <map>
#include <vector>

#include "components/ZRenderableComponent.h"
#include "entity/EntityWorld.h"
#include "entity/ZCameraComponent.h"
#include "game/world/GameEntities.h"
#include "game/world/RoomMap.h"
#include "game/world/WorldEntities.h"
#include "game/world/WorldServices.h"
#include "physics/CollisionDynamic.h"
#include "physics/ZCollisionComponent.h"
#include "render/ZCamera.h"
#include "render/ZEffect.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"

namespace
{
// What the mesh makers saw.
struct Recorder
{
    std::vector<ZDrawable*> staticMeshes;
    std::vector<ZDrawable*> animatedMeshes;
    // Both build hooks write here, so one lookup by mesh tells whether that mesh was rebuilt, for
    // fixed and animated layers alike.
    std::map<ZDrawable*, std::vector<i32>> built; // mesh -> layers
    std::vector<ZDrawable*> unlinked;
    i32 shadersMade = 0;
    i32 shadersDeleted = 0;
};
// The hook lambdas capture nothing and reach the running test's record through this pointer. It is
// set from SetUp to TearDown; a hook or shader destructor that ran outside that span would go
// through null.
Recorder* recorder = nullptr;

class CountedShader : public ZShaderBase
{
public:
    // Counting in the destructor shows that destroying an entity really frees the shaders it was
    // given.
    ~CountedShader() override { ++recorder->shadersDeleted; }
};

// Each maker returns a fresh object and notes it in creation order. The tests use that order to
// match the meshes with their names, so the push must stay with the creation.
void InstallRecorder()
{
    WorldDisplayHooks& hooks = GetWorldDisplayHooks();
    hooks.makeStaticMesh = [] {
        ZDrawable* d = new ZDrawable();
        recorder->staticMeshes.push_back(d);
        return d;
    };
    hooks.makeAnimatedMesh = [] {
        ZDrawable* d = new ZDrawable();
        recorder->animatedMeshes.push_back(d);
        return d;
    };
    hooks.makeShader = []() -> ZShaderBase* {
        ++recorder->shadersMade;
        return new CountedShader();
    };
    hooks.buildStatic = [](ZDrawable* mesh, const RoomMap&, i32 layer, i32, i32, i32, i32) {
        recorder->built[mesh].push_back(layer);
    };
    hooks.gatherAnimated = [](ZDrawable* mesh, const RoomMap&, i32 layer, i32, i32, i32, i32) {
        recorder->built[mesh].push_back(layer);
    };
    hooks.clearAnimationLinks = [](ZDrawable* mesh) { recorder->unlinked.push_back(mesh); };
}

class RecordingParam : public ZEffectParam
{
public:
    explicit RecordingParam(const char* name) : ZEffectParam(nullptr, name, 0, 1) {}
    // Keeps element 0 alone: the two cameras differ in their horizontal scale, which is enough to
    // tell whose matrix arrived. The start value of -1 marks a parameter that was not set.
    void SetMatrix(const f32 value[16]) override { first = value[0]; }
    f32 first = -1.0f;
};

class WorldEntitiesTest : public EntityWorld
{
protected:
    void SetUp() override
    {
        EntityWorld::SetUp();
        ZEntityFactoryList().Add(&CreateGameEntity);
        ZComponentFactoryList().Add(&CreateGameComponent);
        recorder = &record;
        InstallRecorder();
        // Both cameras are orthographic and start with the same numbers; the field of view of 2 is
        // what gives the second one another scale.
        first.SetOrthographic(true);
        second.SetOrthographic(true);
        second.SetFieldOfView(2.0f);
        SetWorldCameraViews(&first, &second);
        Define("World.zdd", "<E><Renderable/><Camera/><Collision/><Spatial/><DynEntRec/><Loot/></E>");
    }

    void TearDown() override
    {
        // The entities must go first: their shaders count themselves through recorder when
        // deleted, and recorder is set to null further down.
        DestroyLiveEntities();
        // The hooks are shared by the whole program, so a default object replaces the lambdas
        // before the next test runs.
        GetWorldDisplayHooks() = WorldDisplayHooks();
        SetWorldCameraViews(nullptr, nullptr);
        recorder = nullptr;
        EntityWorld::TearDown();
    }

    // Fills the layer into the name and looks the mesh up by its hash: "Layer%dMesh2" with layer 1
    // finds "Layer1Mesh2".
    static ZDrawable* Mesh(WorldLayerEntity* entity, const char* format, i32 layer)
    {
        return entity->FindMesh(ZHashedString(ZTempString::Format(format, layer)));
    }

    // Gives six flags, layer by layer with Mesh1 before Mesh2, so index 2 * l + 1 is Mesh2 of
    // layer l. A mesh that isn't found reads as hidden.
    static std::vector<bool> Visible(WorldLayerEntity* entity)
    {
        std::vector<bool> out;
        for (i32 l = 0; l < 3; ++l)
            for (const char* f : {"Layer%dMesh1", "Layer%dMesh2"})
                out.push_back(Mesh(entity, f, l) && Mesh(entity, f, l)->enabled);
        return out;
    }

    Recorder record;
    ZCamera first{60.0f, 1.0f, 1.0f, 100.0f};
    ZCamera second{60.0f, 1.0f, 1.0f, 100.0f};
    RoomMap map;
};

TEST_F(WorldEntitiesTest, EachEntityMakesTwoMeshesPerLayerWithShadersAndNames)
{
    WorldEntity* world = Make<WorldEntity>("World.zdd");
    DynWorldEntity* dyn = Make<DynWorldEntity>(nullptr);
    ASSERT_NE(world, nullptr);
    ASSERT_NE(dyn, nullptr);
    EXPECT_EQ(record.staticMeshes.size(), 6u);
    EXPECT_EQ(record.animatedMeshes.size(), 6u);
    // One shader for each mesh: 3 layers x 2 meshes x 2 entities = 12.
    EXPECT_EQ(record.shadersMade, 12);
    for (i32 l = 0; l < 3; ++l)
    {
        // The meshes are made layer by layer, Mesh1 first, so layer 2 owns entries 4 and 5 of the
        // record.
        EXPECT_EQ(Mesh(world, "Layer%dMesh1", l), record.staticMeshes[2 * l]);
        EXPECT_EQ(Mesh(world, "Layer%dMesh2", l), record.staticMeshes[2 * l + 1]);
        EXPECT_EQ(world->PreviousMeshes[l], record.staticMeshes[2 * l + 1]);
        EXPECT_EQ(Mesh(dyn, "Layer%dMesh1", l), record.animatedMeshes[2 * l]);
        EXPECT_EQ(record.staticMeshes[2 * l]->GetParent(), static_cast<ZRenderObject*>(world));
    }
    // Current meshes start visible, previous ones hidden.
    EXPECT_EQ(Visible(world), (std::vector<bool>{true, false, true, false, true, false}));
    ZEntity::Destroy(world);
    ZEntity::Destroy(dyn);
    EXPECT_EQ(record.shadersDeleted, 12);
}

TEST_F(WorldEntitiesTest, RebuildsTheListedLayersAndAlwaysReplacesTheTileBody)
{
    WorldEntity* world = Make<WorldEntity>("World.zdd");
    DynWorldEntity* dyn = Make<DynWorldEntity>(nullptr);
    ZCollisionComponent* collision = world->GetComponent<ZCollisionComponent>();
    ASSERT_NE(collision, nullptr);
    const ZHashedString body("THE_DYNAMIC_COLLISION");
    // An empty list stands for all three layers. The order of the list doesn't matter, and numbers
    // outside 0 to 2 are skipped, so {5, -1} rebuilds nothing.
    const struct
    {
        std::vector<i32> list;
        std::vector<i32> rebuilt;
    } cases[] = {{{}, {0, 1, 2}}, {{1}, {1}}, {{2, 0}, {0, 2}}, {{5, -1}, {}}};
    for (const auto& c : cases)
    {
        // Without this, layers built in an earlier case would count as rebuilt in this one.
        record.built.clear();
        ZArray<i32> layers;
        for (i32 l : c.list)
            layers.Add(l);
        world->BuildLayerMeshes(map, 0, 0, 1, 1, layers);
        dyn->BuildLayerMeshes(map, 0, 0, 1, 1, layers);
        std::vector<i32> rebuilt;
        for (i32 l = 0; l < 3; ++l)
        {
            // Nothing is swapped in this test, so Mesh1 stays the current mesh and is the one a
            // rebuild fills.
            const bool fixed = record.built.count(Mesh(world, "Layer%dMesh1", l)) > 0;
            const bool animated = record.built.count(Mesh(dyn, "Layer%dMesh1", l)) > 0;
            EXPECT_EQ(fixed, animated) << l;
            if (fixed)
                rebuilt.push_back(l);
        }
        EXPECT_EQ(rebuilt, c.rebuilt);
        ZCollisionInstance* tiles = collision->FindPrimitive(body);
        ASSERT_NE(tiles, nullptr);
        EXPECT_TRUE(tiles->IsA(TypeId<CollisionDynamic>()));
        // A new body each time: the mark left on the last one is gone.
        EXPECT_EQ(tiles->GetFilter(), 2u);
        // The count stays at 1 over four rebuilds: the new body takes the old one's place and
        // isn't added beside it.
        EXPECT_EQ(collision->GetPrimitives().Count(), 1u);
        // Marks this body for the next round. The last case rebuilds no layer and must still find
        // filter 2, which shows that the body doesn't depend on the list.
        tiles->SetFilter(0x80u);
    }
}

TEST_F(WorldEntitiesTest, SwapsHidingAndVisibility)
{
    WorldEntity* world = Make<WorldEntity>("World.zdd");
    const ZHashedString start0 = world->MeshNames[0];
    // A swap only exchanges the roles of the two meshes of a layer; it leaves their visibility as
    // it was.
    world->SwapLayerMeshes();
    EXPECT_EQ(world->MeshNames[0], ZHashedString("Layer0Mesh2"));
    EXPECT_EQ(world->PreviousMeshes[0], Mesh(world, "Layer%dMesh1", 0));
    // The mesh that showed the old area stays visible until hidden.
    EXPECT_EQ(Visible(world), (std::vector<bool>{true, false, true, false, true, false}));
    // The empty list fills all three current meshes, now Mesh2, and turns them on. Old and new
    // area show together until the previous meshes are hidden.
    world->BuildLayerMeshes(map, 0, 0, 1, 1, ZArray<i32>());
    EXPECT_EQ(Visible(world), (std::vector<bool>{true, true, true, true, true, true}));
    world->HidePreviousMeshes();
    EXPECT_EQ(Visible(world), (std::vector<bool>{false, true, false, true, false, true}));
    // The second swap makes Mesh1 current again, though it is still hidden from the step before.
    world->SwapLayerMeshes();
    EXPECT_EQ(world->MeshNames[0], start0);
    world->SetLayersVisible(false);
    EXPECT_EQ(Visible(world), (std::vector<bool>(6, false)));
    // Showing the layers turns on the current meshes alone; the previous ones stay hidden.
    world->SetLayersVisible(true);
    EXPECT_EQ(Visible(world), (std::vector<bool>{true, false, true, false, true, false}));
    ZEntity::Destroy(world); // finds every shader by the fixed names
    EXPECT_EQ(record.shadersDeleted, 6);
}

TEST_F(WorldEntitiesTest, TheTransformOfCurrentAndPreviousMeshes)
{
    DynWorldEntity* dyn = Make<DynWorldEntity>(nullptr);
    ZCamera* own = dyn->GetComponent<ZCameraComponent>()->GetCamera();
    ASSERT_EQ(own, &first);
    const f32 firstScale = first.GetViewProjection().m[0][0];
    const f32 secondScale = second.GetViewProjection().m[0][0];
    // With equal scales the checks below would pass whichever camera was used.
    ASSERT_NE(firstScale, secondScale);
    RecordingParam current("wvpMat"), previous("wvpMat"), other("DiffuseMap");
    // The mesh handed in picks the camera: the current mesh gets the first view, the previous one
    // the second. The result tells whether the parameter was handled, so "DiffuseMap" gives false.
    EXPECT_TRUE(dyn->SetShaderParam(&current, ZHashedString(), Mesh(dyn, "Layer%dMesh1", 1)));
    EXPECT_TRUE(dyn->SetShaderParam(&previous, ZHashedString(), Mesh(dyn, "Layer%dMesh2", 1)));
    EXPECT_FLOAT_EQ(current.first, firstScale);
    EXPECT_FLOAT_EQ(previous.first, secondScale);
    EXPECT_FALSE(dyn->SetShaderParam(&other, ZHashedString(), Mesh(dyn, "Layer%dMesh1", 1)));
}

TEST_F(WorldEntitiesTest, ClearAnimationLinksReachesEveryAnimatedMeshAndTheRoomMapAsksForIt)
{
    DynWorldEntity* dyn = Make<DynWorldEntity>(nullptr);
    map.AnimatedTiles = dyn;
    map.Clear();
    EXPECT_EQ(record.unlinked.size(), 6u);
    // The map belongs to the fixture and outlives the entity, which TearDown destroys, so the
    // pointer must not stay behind.
    map.AnimatedTiles = nullptr;
}

// A world definition without renderable, camera or collision makes an
// entity that draws and collides with nothing, and never fails.
TEST_F(WorldEntitiesTest, ADefinitionWithoutItsComponentsSkipsTheirSteps)
{
    Define("Bare.zdd", "<E><Spatial/></E>");
    WorldEntity* world = Make<WorldEntity>("Bare.zdd");
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(record.staticMeshes.size(), 0u);
    world->BuildLayerMeshes(map, 0, 0, 1, 1, ZArray<i32>());
    world->SwapLayerMeshes();
    world->HidePreviousMeshes();
    world->SetLayersVisible(true);
    RecordingParam wvp("wvpMat");
    // Handled even with no camera component in the definition and no mesh given.
    EXPECT_TRUE(world->SetShaderParam(&wvp, ZHashedString(), nullptr));
    EXPECT_EQ(world->GetCollision(), nullptr);
}

TEST_F(WorldEntitiesTest, TheCRTReferenceQuadStartsHiddenInItsGroup)
{
    CRTRef* crt = Make<CRTRef>(nullptr);
    ASSERT_NE(crt, nullptr);
    ZDrawable* quad = crt->GetQuad();
    ASSERT_NE(quad, nullptr);
    EXPECT_FALSE(quad->enabled);
    ZRenderableComponent* renderable = crt->GetComponent<ZRenderableComponent>();
    // The quad is filed directly as the value under a default-constructed name, so the lookup
    // needs no mesh name.
    EXPECT_EQ(renderable->GetDrawables().FindNode(ZHashedString())->value, quad);
}
} // namespace
