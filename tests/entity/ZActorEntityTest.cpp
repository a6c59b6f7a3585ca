// Plain entities (drawable names, matrices, movement) and the camera
// component.
#include "components/ZGameplayComponents.h"
#include "entity/EntityWorld.h"
#include "entity/ZActorEntity.h"
#include "core/ZRandom.h"
#include "entity/ZCameraComponent.h"
#include "physics/ZPhysicsComponents.h"
#include "render/ZCamera.h"
#include "render/ZEffect.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZShader.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
class ActorEntityTest : public EntityWorld
{
protected:
    // The name counter and the camera shake are process-wide. Without the reset, the names
    // expected from __PLAIN_0 upwards and the unshaken views would depend on which tests ran
    // before.
    void SetUp() override
    {
        EntityWorld::SetUp();
        ZPlainEntity::ResetPlainTargetCounter();
        ZCameraShake::Get() = ZCameraShake();
    }

    // The base class destroys the entities first, since a dying plain entity still takes its
    // drawables out of their render groups; only then may the groups go. GetExisting avoids
    // creating a renderer merely to empty it.
    void TearDown() override
    {
        EntityWorld::TearDown();
        if (ZRenderer* renderer = ZRenderer::GetExisting())
            renderer->DeletePassesAndGroups();
    }

    // Drawables outlive the entities (a plain entity only detaches them).
    ZDrawable* NewDrawable()
    {
        // The vector holds owning pointers, so when it grows only the owners move and the raw
        // pointers handed out earlier stay valid until the fixture is destroyed.
        drawables.push_back(std::make_unique<ZDrawable>());
        return drawables.back().get();
    }

    std::vector<std::unique_ptr<ZDrawable>> drawables;
};

// A matrix parameter that keeps what it was handed.
class RecordingParam : public ZEffectParam
{
public:
    // The parameter belongs to no effect; its name is what the objects along the parameter chain
    // decide by.
    explicit RecordingParam(const char* name) : ZEffectParam(nullptr, name, kMatrix, 1) {}
    void SetMatrix(const f32 value[16]) override
    {
        ++sets;
        // Copies the sixteen values in row order, which relies on the rows of m lying next to each
        // other in memory.
        for (int i = 0; i < 16; ++i)
            (&matrix.m[0][0])[i] = value[i];
    }
    ZMatrix4 matrix;
    int sets = 0;
};

// A parent that answers one name.
class AnsweringParent : public ZRenderObject
{
public:
    // Says yes to "Tint" without setting any value, so a test can tell a parameter that was
    // answered from one that was written. The counter rises for other names too.
    bool SetShaderParam(ZEffectParam* param, ZHashedString, ZRenderObject*) override
    {
        ++asked;
        return param->name == ZHashedString("Tint");
    }
    int asked = 0;
};

// Compares cell by cell with a tolerance of 0.00001 and prints the row and column of each cell
// that differs.
void ExpectMatrixEq(const ZMatrix4& a, const ZMatrix4& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << r << "," << c;
}
} // namespace

// Both entities draw numbers from the same counter, so the first gets 0 and 2 and the second 1 and
// 3. Adding a drawable again still uses up a number.
TEST_F(ActorEntityTest, PlainTargetsAreNamedByOneSharedCounter)
{
    ZCamera camera(60.0f, 1.0f, 1.0f, 100.0f);
    host.camera = &camera;
    ZPlainEntity* first = Make<ZPlainEntity>(nullptr);
    ZPlainEntity* second = Make<ZPlainEntity>(nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->GetComponent<ZRenderableComponent>(), nullptr);
    EXPECT_NE(first->GetComponent<ZSpatialComponent>(), nullptr);
    EXPECT_EQ(first->GetComponent<ZCameraComponent>()->GetCamera(), &camera);

    // "Screen" is a group the renderer does not know: the drawables are
    // still named and entered.
    const ZHashedString group("Screen");
    ZDrawable* shared = NewDrawable();
    EXPECT_EQ(ZPlainEntity::AddPlainTarget(nullptr, first, shared, group), ZHashedString("__PLAIN_0"));
    EXPECT_EQ(ZPlainEntity::AddPlainTarget(nullptr, second, NewDrawable(), group), ZHashedString("__PLAIN_1"));
    EXPECT_EQ(ZPlainEntity::AddPlainTarget(nullptr, first, shared, group), ZHashedString("__PLAIN_2"));
    EXPECT_EQ(ZPlainEntity::AddPlainTarget(nullptr, second, NewDrawable(), group), ZHashedString("__PLAIN_3"));
    // The same drawable counts twice because the renderable keeps one entry per name, here
    // __PLAIN_0 and __PLAIN_2.
    EXPECT_EQ(first->GetComponent<ZRenderableComponent>()->GetDrawables().Count(), 2u);
    EXPECT_EQ(first->GetRenderGroup(), group);
}

// Follows one plain target through its life: adding it, asking it for shader parameters, and
// destroying its entity while the drawable lives on.
TEST_F(ActorEntityTest, PlainTargetIsParentedShadedAndGroupedUntilTheEntityGoes)
{
    ZCamera camera(60.0f, 1.5f, 1.0f, 100.0f);
    camera.SetPosition(ZVector3(0.0f, 2.0f, -8.0f));
    host.camera = &camera;
    const ZHashedString groupName("PlainTargetTestGroup");
    // The group must exist before the target is added, because adding a target to a group the
    // renderer does not know only names and enters it.
    ZRenderGroup* group = ZRenderer::GetInstance()->GetOrCreateGroup(groupName);
    ASSERT_NE(group, nullptr);
    // Later checks are relative to this count, so they hold whatever the group already contained.
    const u32 before = group->drawables.Count();

    ZPlainEntity* entity = Make<ZPlainEntity>(nullptr);
    ZSpatialComponent* spatial = entity->GetComponent<ZSpatialComponent>();
    spatial->Current.Position = ZVector3(1.0f, 2.0f, 3.0f);
    spatial->ResetTransformHistory(); // drawn where it is
    ZShaderBase shader;
    ZDrawable* drawable = NewDrawable();
    ZPlainEntity::AddPlainTarget(&shader, entity, drawable, groupName);
    // The second call enters the drawable under another name, giving two entries in the
    // renderable, yet the render group still lists it once.
    ZPlainEntity::AddPlainTarget(nullptr, entity, drawable, groupName);
    EXPECT_EQ(drawable->GetParent(), static_cast<ZRenderObject*>(entity));
    EXPECT_EQ(drawable->shader, &shader); // a null shader leaves it
    EXPECT_EQ(group->drawables.Count(), before + 1);
    EXPECT_EQ(entity->GetComponent<ZRenderableComponent>()->GetDrawables().Count(), 2u);

    // The drawable's matrices come from the entity through the real
    // parameter chain; other names reach the entity's parent.
    RecordingParam wvp("wvpMat");
    RecordingParam world("worldMat");
    // The drawable passes the request up to its parent, the entity, which picks the matrix by the
    // parameter's name and hands it to SetMatrix.
    EXPECT_TRUE(drawable->SetShaderParam(&wvp, ZHashedString(), drawable));
    EXPECT_TRUE(drawable->SetShaderParam(&world, ZHashedString(), drawable));
    EXPECT_EQ(wvp.sets, 1);
    ExpectMatrixEq(wvp.matrix, ZMatrix4::Multiply(spatial->GetWorldMatrix(), camera.GetViewProjection()));
    ExpectMatrixEq(world.matrix, spatial->GetWorldMatrix());
    // Row 3 of the matrix holds the translation, so its third cell is the z position, 3.
    EXPECT_NEAR(world.matrix.m[3][2], 3.0f, 1e-6f);

    RecordingParam tint("Tint");
    // The entity does not know "Tint" and has no parent yet, so the request ends unanswered. Once
    // the parent is attached, the same request climbs one step further.
    EXPECT_FALSE(drawable->SetShaderParam(&tint, ZHashedString(), drawable));
    AnsweringParent parent;
    ASSERT_TRUE(entity->SetParent(&parent));
    EXPECT_TRUE(drawable->SetShaderParam(&tint, ZHashedString(), drawable));
    // One request reached the parent, since the earlier one was made before it was attached. No
    // value was set, because this parent only answers.
    EXPECT_EQ(parent.asked, 1);
    EXPECT_EQ(tint.sets, 0);

    // A drawable of the entity's own components (a sprite's, say) is the
    // renderable's to delete.
    struct Counted : ZDrawable
    {
        int* alive;
        explicit Counted(int* a) : alive(a) { ++*alive; }
        ~Counted() override { --*alive; }
    };
    int alive = 0;
    // Ownership of the new object passes to the renderable here; the count is 1 from now on and
    // must fall back to 0 with the entity.
    entity->GetComponent<ZRenderableComponent>()->AddDrawable(ZHashedString("Sprite"), new Counted(&alive));

    // Destroying the entity takes the plain target out of the group but
    // keeps it, and deletes the component's drawable.
    ZEntity::Destroy(entity);
    EXPECT_EQ(group->drawables.Count(), before);
    EXPECT_EQ(alive, 0);
    // The fixture frees this drawable only after the test, so it is left without a parent now that
    // the entity is gone.
    drawable->SetParent(nullptr);
}

// Asks the entity directly for its matrices, without a drawable in between. The position's x of 5
// must appear in row 3, and the scale of 2 on the diagonal.
TEST_F(ActorEntityTest, WorldAndWorldViewProjectionMatrices)
{
    ZCamera camera(60.0f, 1.5f, 1.0f, 100.0f);
    camera.SetPosition(ZVector3(3.0f, 1.0f, -10.0f));
    host.camera = &camera;
    ZPlainEntity* entity = Make<ZPlainEntity>(nullptr);
    ZSpatialComponent* spatial = entity->GetComponent<ZSpatialComponent>();
    spatial->Current.Position = ZVector3(5.0f, -2.0f, 1.0f);
    spatial->Current.Scale = ZVector3(2.0f, 2.0f, 2.0f);
    spatial->ResetTransformHistory(); // drawn where it is

    ZMatrix4 world;
    ZMatrix4 wvp;
    EXPECT_TRUE(entity->SetShaderConstants(ZHashedString("worldMat"), ZHashedString(), &world));
    // The odd case is deliberate: names are hashed without regard to case, so this finds the same
    // matrix as "wvpMat".
    EXPECT_TRUE(entity->SetShaderConstants(ZHashedString("WVPMAT"), ZHashedString(), &wvp));
    ExpectMatrixEq(world, spatial->GetWorldMatrix());
    EXPECT_NEAR(world.m[3][0], 5.0f, 1e-6f);
    EXPECT_NEAR(world.m[0][0], 2.0f, 1e-6f);
    ExpectMatrixEq(wvp, ZMatrix4::Multiply(spatial->GetWorldMatrix(), camera.GetViewProjection()));
    // Starts from a known matrix to show that a refused name leaves the caller's buffer alone.
    ZMatrix4 untouched = ZMatrix4::Identity();
    EXPECT_FALSE(entity->SetShaderConstants(ZHashedString("Tint"), ZHashedString(), &untouched));
    ExpectMatrixEq(untouched, ZMatrix4::Identity());

    // The drawn state is what shows: a new current position shows once it
    // is interpolated, halfway at a fraction of one half.
    spatial->Current.Position = ZVector3(9.0f, -2.0f, 1.0f);
    EXPECT_TRUE(entity->SetShaderConstants(ZHashedString("worldMat"), ZHashedString(), &world));
    EXPECT_NEAR(world.m[3][0], 5.0f, 1e-6f);
    // The history holds x = 5 as the previous position and 9 as the current one, so a fraction of
    // 0.5 draws the entity at 5 + (9 - 5) * 0.5 = 7.
    spatial->Interpolate(0.5f);
    EXPECT_TRUE(entity->SetShaderConstants(ZHashedString("worldMat"), ZHashedString(), &world));
    EXPECT_NEAR(world.m[3][0], 7.0f, 1e-6f);
}

// The frame and late phases must leave the position at 0. The fixed phase then moves it by
// velocity times step, 2 * 0.5 = 1.
TEST_F(ActorEntityTest, PlainEntityMovesInFixedStepsOnly)
{
    ZPlainEntity* entity = Make<ZPlainEntity>(nullptr);
    ZSpatialComponent* spatial = entity->GetComponent<ZSpatialComponent>();
    spatial->Current.Velocity = ZVector3(2.0f, 0.0f, 0.0f);
    ZTickManager* ticks = ZTickManager::GetInstance();
    ticks->RunPhase(ZTickable::kPhaseFrame, 0.5f);
    ticks->RunPhase(ZTickable::kPhaseLate, 0.5f);
    EXPECT_EQ(spatial->Current.Position.x, 0.0f);
    ticks->RunPhase(ZTickable::kPhaseFixed, 0.5f);
    EXPECT_FLOAT_EQ(spatial->Current.Position.x, 1.0f);
}

TEST_F(ActorEntityTest, CameraComponent)
{
    Define("Cam.zdd", R"(<E><Cam/><Camera/></E>)");
    ZCamera gameCamera(60.0f, 1.0f, 1.0f, 100.0f);
    // Only the game camera is set and the host's other camera stays null, so the component must
    // have asked for the game camera. Plain entities in the tests above take the other one.
    host.gameCamera = &gameCamera;
    ZEntity* entity = Make<ZEntity>("Cam.zdd");
    ZCameraComponent* camera = entity->GetComponent<ZCameraComponent>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetCamera(), &gameCamera);
    ZHashedString name;
    camera->GetDataName(name);
    EXPECT_EQ(name, ZHashedString("Camera"));

    // Without a camera: the identity. Small shakes are no shake.
    ZMatrix4 out;
    ZCameraComponent::GetViewProjection(nullptr, out);
    ExpectMatrixEq(out, ZMatrix4::Identity());
    ZCameraShake::Get().magnitude = 0.4f;
    ZCameraComponent::GetViewProjection(camera, out);
    ExpectMatrixEq(out, gameCamera.GetViewProjection());

    // A shake shifts the view by (-dx * m, dy * m) before the projection.
    ZCameraShake& shake = ZCameraShake::Get();
    // With m = 2 and a direction of (1, 0) the shift is (-2, 0, 0). It is multiplied in between
    // view and projection, so it moves the picture along the camera's own axes.
    shake.magnitude = 2.0f;
    shake.direction[0] = 1.0f;
    shake.direction[1] = 0.0f;
    ZCameraComponent::GetViewProjection(camera, out);
    const ZMatrix4 shift = ZMatrix4::MakeTranslation(ZVector3(-2.0f, 0.0f, 0.0f));
    ExpectMatrixEq(out, ZMatrix4::Multiply(ZMatrix4::Multiply(gameCamera.GetView(), shift),
                                           gameCamera.GetProjection()));

    // The post-tick decays the shake in fixed steps only, once the interval
    // has passed.
    shake.lastUpdateTime = 0.0f;
    shake.magnitude = 4.0f;
    shake.decayRate = 3.0f;
    host.gameTime = 0.1f;
    // The late phase changes nothing although enough game time has passed. The fixed phase then
    // scales the magnitude by 1 - 3 * 0.1 = 0.7, giving 2.8.
    camera->PostTick(0.1f, ZTickable::kPhaseLate);
    EXPECT_FLOAT_EQ(shake.magnitude, 4.0f);
    camera->PostTick(0.1f, ZTickable::kPhaseFixed);
    EXPECT_NEAR(shake.magnitude, 4.0f * 0.7f, 1e-5f);
    // The decay step also picks a new direction, which must have length one; checking the squared
    // length avoids relying on the random angle.
    EXPECT_NEAR(shake.direction[0] * shake.direction[0] + shake.direction[1] * shake.direction[1], 1.0f, 1e-3f);
    // The elapsed time comes from the game clock, not from the tick length: 0.9 has passed since
    // the last update, so the factor 1 - 3 * 0.9 is negative and the magnitude stops at 0.
    host.gameTime = 1.0f;
    camera->PostTick(0.1f, ZTickable::kPhaseFixed);
    EXPECT_EQ(shake.magnitude, 0.0f);
}

// Checks the moment, the amount and the random draw of a single decay step with an interval of
// 1/24.
TEST_F(ActorEntityTest, ShakeDecaysPerIntervalAndDrawsItsDirectionFromTheSharedGenerator)
{
    Define("Cam.zdd", R"(<E><Camera/></E>)");
    ZEntity* entity = Make<ZEntity>("Cam.zdd");
    ZCameraComponent* camera = entity->GetComponent<ZCameraComponent>();
    ZCameraShake& shake = ZCameraShake::Get();
    shake.magnitude = 8.0f;
    shake.decayRate = 3.0f;
    shake.interval = 1.0f / 24.0f;
    shake.lastUpdateTime = 0.0f;

    // The same seed gives the same angle: ZRand() / 32768 of a turn.
    ZSeedRand(7);
    // The first seeding is used to predict the angle, the second rewinds the generator so that the
    // component draws the same number. Any other draw in between would break the prediction, so
    // the tick before the interval must not draw either.
    const f32 angle = static_cast<f32>(ZRand()) / 32768.0f * 6.2831853f;
    ZSeedRand(7);
    host.gameTime = 1.0f / 48.0f; // not past the interval yet
    camera->PostTick(1.0f / 60.0f, ZTickable::kPhaseFixed);
    EXPECT_FLOAT_EQ(shake.magnitude, 8.0f);
    // The small extra puts the clock just past the interval. The factor is about 1 - 3/24, which
    // takes 8 to 7; the extra time moves the result by roughly 0.002, well inside the tolerance.
    host.gameTime = 1.0f / 24.0f + 1e-4f;
    camera->PostTick(1.0f / 60.0f, ZTickable::kPhaseFixed);
    EXPECT_NEAR(shake.magnitude, 7.0f, 0.01f);
    EXPECT_NEAR(shake.direction[0], std::cos(angle), 2e-3f);
    EXPECT_NEAR(shake.direction[1], std::sin(angle), 2e-3f);
}
