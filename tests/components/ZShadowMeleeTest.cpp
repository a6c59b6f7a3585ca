// The matrices of shadows and melee swings: without a spatial component,
// over empty space, on flat ground, frozen, with and without a camera; the
// swing's poses; parameters handed up the parent chain.
#include <cmath>

#include "components/GameplayWorld.h"
#include "entity/ZCameraComponent.h"
#include "physics/ZCollisionInstance.h"
#include "physics/ZCollisionWorld.h"
#include "render/ZCamera.h"

namespace
{
class ShadowMeleeTest : public GameplayWorld
{
protected:
    // Where the matrix takes a point (row vector, w = 1).
    static ZVector3 Apply(const ZMatrix4& m, const ZVector3& p)
    {
        return ZVector3(p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                        p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                        p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]);
    }
    static void ExpectNear(const ZVector3& a, const ZVector3& b)
    {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }
    ZEntity* Placed(const char* component, f32 x, f32 y, f32 z, f32 scale)
    {
        return Entity("<E><Spatial><Position><Vector X=\"" + std::to_string(x) + "\" Y=\"" + std::to_string(y) +
                      "\" Z=\"" + std::to_string(z) + "\"/></Position><Scale><Vector X=\"" + std::to_string(scale) +
                      "\" Y=\"" + std::to_string(scale) + "\" Z=\"" + std::to_string(scale) +
                      "\"/></Scale></Spatial><" + component + "/></E>");
    }
};

// Answers every parameter, counting the questions.
class ParentObject : public ZRenderObject
{
public:
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override
    {
        ++asked;
        return true;
    }
    int asked = 0;
};
} // namespace

TEST_F(ShadowMeleeTest, ShadowLiesUnderItsEntity)
{
    // No spatial component: the identity.
    ZShadowComponent* bare = AddComponent<ZShadowComponent>(Entity("<E/>"));
    EXPECT_TRUE(Near(bare->ComputeTransform(), ZMatrix4::Identity()));
    EXPECT_NE(bare->Probe, nullptr);

    // Over empty space: at the entity, the margin lower, unturned, scaled.
    ZEntity* e = Placed("Shadow", 3.0f, 4.0f, 5.0f, 2.0f);
    ZShadowComponent* shadow = e->GetComponent<ZShadowComponent>();
    shadow->Scale = 1.5f;
    const ZMatrix4 m = shadow->ComputeTransform();
    const f32 margin = ZCollisionWorld::GetMargin();
    ExpectNear(Apply(m, ZVector3()), ZVector3(3.0f, 4.0f, 5.0f - margin));
    ExpectNear(Apply(m, ZVector3(1.0f, 0.0f, 0.0f)), ZVector3(6.0f, 4.0f, 5.0f - margin));

    // Flat ground turns nothing; a slope turns the shadow's z onto its normal.
    const ZQuaternion flat = ZShadowComponent::SurfaceRotation(ZVector3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(std::abs(flat.w), 1.0f, 1e-5f);
    ZQuaternion slope = ZShadowComponent::SurfaceRotation(ZVector3(0.0f, 0.6f, 0.8f));
    ExpectNear(Apply(ZQuaternion::ToMatrix(slope, false), ZVector3(0.0f, 0.0f, 1.0f)), ZVector3(0.0f, 0.6f, 0.8f));
}

TEST_F(ShadowMeleeTest, FrozenShadowKeepsTheFirstFreeze)
{
    ZEntity* e = Placed("Shadow", 1.0f, 2.0f, 0.0f, 1.0f);
    ZShadowComponent* shadow = e->GetComponent<ZShadowComponent>();
    ZSpatialComponent* spatial = e->GetComponent<ZSpatialComponent>();
    shadow->SetFrozen(true);
    spatial->Drawn.Position = ZVector3(9.0f, 9.0f, 0.0f);
    shadow->SetFrozen(true); // again: the first matrix stays
    RecordingParam wvp("wvpMat");
    EXPECT_TRUE(shadow->SetShaderParam(&wvp, ZHashedString(), nullptr));
    ExpectNear(Apply(wvp.matrix, ZVector3()), ZVector3(1.0f, 2.0f, -ZCollisionWorld::GetMargin()));

    // Thawed it follows; frozen again it captures the new place.
    shadow->SetFrozen(false);
    EXPECT_TRUE(shadow->SetShaderParam(&wvp, ZHashedString(), nullptr));
    EXPECT_NEAR(Apply(wvp.matrix, ZVector3()).x, 9.0f, 1e-4f);
    shadow->SetFrozen(true);
    spatial->Drawn.Position = ZVector3(20.0f, 0.0f, 0.0f);
    EXPECT_TRUE(shadow->SetShaderParam(&wvp, ZHashedString(), nullptr));
    EXPECT_NEAR(Apply(wvp.matrix, ZVector3()).x, 9.0f, 1e-4f);
}

TEST_F(ShadowMeleeTest, CameraAndParentAnswerTheRest)
{
    for (const char* component : {"Shadow", "Melee"})
    {
        SCOPED_TRACE(component);
        ZEntity* e = Placed(component, 1.0f, 2.0f, 0.0f, 1.0f);
        ZRenderObject* object = std::string(component) == "Shadow"
                                    ? static_cast<ZRenderObject*>(e->GetComponent<ZShadowComponent>())
                                    : static_cast<ZRenderObject*>(e->GetComponent<ZMeleeComponent>());
        RecordingParam wvp("wvpMat");
        ASSERT_TRUE(object->SetShaderParam(&wvp, ZHashedString(), nullptr));
        const ZMatrix4 world = wvp.matrix;

        // With a camera: times its view-projection.
        ZCamera camera(60.0f, 1.0f, 1.0f, 100.0f);
        camera.SetPosition(ZVector3(0.0f, 0.0f, -10.0f));
        AddComponent<ZCameraComponent>(e)->SetCamera(&camera);
        ASSERT_TRUE(object->SetShaderParam(&wvp, ZHashedString(), nullptr));
        EXPECT_TRUE(Near(wvp.matrix, ZMatrix4::Multiply(world, camera.GetViewProjection())))
            << Text(wvp.matrix);
        e->GetComponent<ZCameraComponent>()->SetCamera(nullptr);

        // Any other parameter: the parent's answer, false at the top.
        RecordingParam other("Colour");
        EXPECT_FALSE(object->SetShaderParam(&other, ZHashedString(), nullptr));
        ParentObject parent;
        object->SetParent(&parent);
        EXPECT_TRUE(object->SetShaderParam(&other, ZHashedString(), nullptr));
        EXPECT_EQ(parent.asked, 1);
        EXPECT_EQ(other.sets, 0);
        object->SetParent(nullptr);
    }
}

TEST_F(ShadowMeleeTest, SwingPoses)
{
    ZEntity* e = Placed("Melee", 10.0f, 20.0f, 0.0f, 1.0f);
    ZMeleeComponent* melee = e->GetComponent<ZMeleeComponent>();
    // The hit sphere is there from the start.
    ASSERT_NE(melee->HitSphere, nullptr);
    EXPECT_EQ(melee->HitSphere->Radius, 0.8f);
    EXPECT_EQ(melee->HitSphere->GetResponse(), 4);

    const f32 kPi = 3.14159265f;
    const ZVector3 origin(10.0f, 20.0f, 0.0f);
    const struct
    {
        i32 state;
        f32 duration, elapsed;
        f32 reach; // how far the shape's centre sits from the entity; 0: hidden
        f32 angle;
    } cases[] = {
        {0, 0.0f, 0.0f, 0.0f, 0.0f},                               // initial: hidden
        {2, 0.0f, 0.0f, 1.0f + 2.0f * 0.35f, -0.3f * kPi},         // p 0 (0 / 0): the start pose
        {2, 1.0f, std::pow(2.0f, -4.0f / 3.0f), 3.0f, 0.0f},      // q 0: straight ahead, full size
        {2, 1.0f, 5.0f, 1.0f + 2.0f * 0.35f, 0.3f * kPi},          // beyond the end: the end pose
        {1, 1.0f, 0.5f, 0.0f, 0.0f},                               // not swinging
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.duration << " " << c.elapsed);
        melee->SwingState = c.state;
        melee->SwingDuration = c.duration;
        melee->SwingElapsed = c.elapsed;
        const ZMatrix4 m = melee->ComputeSwingTransform();
        const ZVector3 centre = Apply(m, ZVector3());
        if (c.reach == 0.0f)
        {
            // Every point of the shape collapses onto one.
            const ZVector3 corner = Apply(m, ZVector3(1.0f, 1.0f, 1.0f));
            ExpectNear(centre, corner);
            continue;
        }
        // Turned by the engine's z rotation of the angle.
        const ZVector3 arm = Apply(ZMatrix4::MakeRotationZ(c.angle), ZVector3(c.reach, 0.0f, 0.0f));
        ExpectNear(centre, ZVector3(origin.x + arm.x, origin.y + arm.y, 0.0f));
    }

    // Without a spatial component: the same swing about the origin.
    ZMeleeComponent* loose = AddComponent<ZMeleeComponent>(Entity("<E/>"));
    loose->SwingState = 2;
    loose->SwingDuration = 1.0f;
    loose->SwingElapsed = std::pow(2.0f, -4.0f / 3.0f);
    ExpectNear(Apply(loose->ComputeSwingTransform(), ZVector3()), ZVector3(3.0f, 0.0f, 0.0f));
}
