// The spatial component: definition and saved state, the four state
// blocks, interpolation and the world and sprite matrices.
#include <cmath>

#include "physics/PhysicsWorld.h"

namespace
{
// Checks how a spatial component reads its definition, survives being destroyed and made again,
// blends between steps and builds its matrices. Each test gets an entity from the fixture's
// helpers, writes straight into the component's public state blocks and compares what comes out.
// Previous and Current are the two ends that Interpolate blends into Drawn, after the old Drawn
// has moved to LastDrawn. The matrices are built from Drawn, so the order of Interpolate calls
// decides what the later checks see.
class SpatialComponentTest : public PhysicsWorld
{
};

void ExpectSpatialVec(const ZVector3& v, const ZVector3& expected)
{
    EXPECT_NEAR(v.x, expected.x, 1e-5f);
    EXPECT_NEAR(v.y, expected.y, 1e-5f);
    EXPECT_NEAR(v.z, expected.z, 1e-5f);
}

// Rotation is compared by w and z alone, which is enough for turns about z, where x and y stay
// zero. A case turning about another axis would need those two compared as well.
void ExpectSameState(const ZSpatialState& a, const ZSpatialState& b)
{
    ExpectSpatialVec(a.Position, b.Position);
    ExpectSpatialVec(a.Scale, b.Scale);
    ExpectSpatialVec(a.Velocity, b.Velocity);
    ExpectSpatialVec(a.Acceleration, b.Acceleration);
    EXPECT_FLOAT_EQ(a.Rotation.w, b.Rotation.w);
    EXPECT_FLOAT_EQ(a.Rotation.z, b.Rotation.z);
}
} // namespace

TEST_F(SpatialComponentTest, DefineReadsOnlyWhatIsGiven)
{
    // A quaternion holds the half angle: a quarter turn has w = cos(45°) and z = sin(45°), both
    // sqrt(0.5), about 0.7071.
    const f32 half = std::sqrt(0.5f);
    const struct
    {
        const char* what;
        const char* spatial;
        ZVector3 position, scale, velocity, acceleration;
        ZQuaternion rotation;
    } cases[] = {
        {"nothing", "<Spatial/>", {}, {1, 1, 1}, {}, {}, {}},
        {"only x of the position", R"(<Spatial><Position><Vector X="5"/></Position></Spatial>)", {5, 0, 0},
         {1, 1, 1}, {}, {}, {}},
        {"only y of the scale keeps x and z", R"(<Spatial><Scale><Vector Y="3"/></Scale></Spatial>)", {}, {1, 3, 1},
         {}, {}, {}},
        {"velocity and acceleration", R"(<Spatial><Velocity><Vector X="1" Z="2"/></Velocity>
            <Acceleration><Vector Y="-9"/></Acceleration></Spatial>)",
         {}, {1, 1, 1}, {1, 0, 2}, {0, -9, 0}, {}},
        {"a child without its vector", R"(<Spatial><Position X="4"/></Spatial>)", {}, {1, 1, 1}, {}, {}, {}},
        {"a quarter turn about z", R"(<Spatial><Rotation Angle="1.5707964"><Axis Z="1"/></Rotation></Spatial>)", {},
         {1, 1, 1}, {}, {}, {half, 0, 0, half}},
        {"an empty rotation is the identity", R"(<Spatial><Rotation/></Spatial>)", {}, {1, 1, 1}, {}, {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZEntity* entity = Place(std::string("<E>") + c.spatial + "</E>", ZVector3());
        ZSpatialComponent* spatial = Spatial(entity);
        // Place moved it to the origin; define again from the same text.
        spatial->Current = ZSpatialState();
        // Only Current was reset, so the comparisons of the other three blocks below depend on
        // Define filling them too.
        spatial->Define(Node(c.spatial), false);
        ExpectSpatialVec(spatial->Current.Position, c.position);
        ExpectSpatialVec(spatial->Current.Scale, c.scale);
        ExpectSpatialVec(spatial->Current.Velocity, c.velocity);
        ExpectSpatialVec(spatial->Current.Acceleration, c.acceleration);
        EXPECT_NEAR(spatial->Current.Rotation.w, c.rotation.w, 1e-6f);
        EXPECT_NEAR(spatial->Current.Rotation.z, c.rotation.z, 1e-6f);
        // All four blocks are equal afterwards: any interpolation draws it.
        ExpectSameState(spatial->Previous, spatial->Current);
        ExpectSameState(spatial->LastDrawn, spatial->Current);
        ExpectSameState(spatial->Drawn, spatial->Current);
        // A blend between two equal ends gives the same state at whatever fraction, so 0.37 has no
        // special meaning.
        spatial->Interpolate(0.37f);
        ExpectSameState(spatial->Drawn, spatial->Current);
        ZEntity::Destroy(entity);
    }
}

TEST_F(SpatialComponentTest, SavedStateRestoresAllButTheRotation)
{
    // Both entities made from this definition carry the same GUID. The turn of 1 radian gives w =
    // cos(0.5), about 0.878, and z = sin(0.5), about 0.479.
    Define("Saved.zdd", R"(<E><GUID GUID="5a"/><Spatial><Position><Vector X="1"/></Position>
        <Rotation Angle="1"><Axis Z="1"/></Rotation></Spatial></E>)");
    ZEntity* entity = Make<ZEntity>("Saved.zdd");
    ASSERT_NE(entity, nullptr);
    ZSpatialComponent* spatial = Spatial(entity);
    const ZQuaternion defined = spatial->Current.Rotation;
    // These values differ from the definition, so finding them in the second entity shows they
    // were restored and not just defined again.
    spatial->Current.Position = ZVector3(-2.5f, 8, 0.25f);
    spatial->Current.Velocity = ZVector3(3, 0, 0);
    spatial->Current.Acceleration = ZVector3(0, 9.5f, 0);
    spatial->Current.Scale = ZVector3(2, 2, 1);
    // Here w and z are both 0, far from the defined 0.878 and 0.479, so a rotation carried over by
    // mistake would show.
    spatial->Current.Rotation = ZQuaternion(0, 1, 0, 0);
    // The first entity has to go before the second is made, and both pointers are fetched anew
    // afterwards.
    ZEntity::Destroy(entity);

    entity = Make<ZEntity>("Saved.zdd");
    ASSERT_NE(entity, nullptr);
    spatial = Spatial(entity);
    ExpectSpatialVec(spatial->Current.Position, ZVector3(-2.5f, 8, 0.25f));
    ExpectSpatialVec(spatial->Current.Velocity, ZVector3(3, 0, 0));
    ExpectSpatialVec(spatial->Current.Acceleration, ZVector3(0, 9.5f, 0));
    ExpectSpatialVec(spatial->Current.Scale, ZVector3(2, 2, 1));
    EXPECT_FLOAT_EQ(spatial->Current.Rotation.w, defined.w);
    EXPECT_FLOAT_EQ(spatial->Current.Rotation.z, defined.z);
    // Restoring fills Drawn and Previous as well; otherwise the first blend would slide from the
    // defined position to the restored one.
    ExpectSameState(spatial->Drawn, spatial->Current);
    ExpectSameState(spatial->Previous, spatial->Current);

    // The saved form: four typed values of Current.
    EZNode state;
    spatial->SerializeState(state);
    ZVector3 saved;
    ASSERT_TRUE(ZStateValues::GetVec3(state, ZHashedString("Game_Curr.Position"), saved));
    ExpectSpatialVec(saved, ZVector3(-2.5f, 8, 0.25f));
    EXPECT_TRUE(ZStateValues::GetVec3(state, ZHashedString("Game_Curr.Scale"), saved));
    EXPECT_FALSE(ZStateValues::GetVec3(state, ZHashedString("Game_Curr.Rotation"), saved));
}

TEST_F(SpatialComponentTest, Interpolation)
{
    ZEntity* entity = Place("<E><Spatial/></E>", ZVector3());
    ZSpatialComponent* spatial = Spatial(entity);
    spatial->Previous.Position = ZVector3(0, 0, 0);
    spatial->Previous.Scale = ZVector3(1, 1, 1);
    spatial->Current.Position = ZVector3(10, -20, 4);
    spatial->Current.Scale = ZVector3(3, 1, 1);
    spatial->Current.Velocity = ZVector3(8, 0, 0);
    // Previous keeps its unturned rotation and zero velocity, so at 0.25 the velocity is 0.25 * 8
    // = 2 and the x scale is 1 + 0.25 * (3 - 1) = 1.5.
    spatial->Current.Rotation = ZQuaternion::FromAxisAngle(1.0f, ZVector3(0, 0, 1));
    const struct
    {
        f32 alpha;
        ZVector3 position;
        f32 scaleX, velocityX, angle;
    } cases[] = {
        {0.0f, {0, 0, 0}, 1, 0, 0},
        {0.25f, {2.5f, -5, 1}, 1.5f, 2, 0.25f},
        {1.0f, {10, -20, 4}, 3, 8, 1},
    };
    // Taken before the first Interpolate, because each call is expected to leave the preceding
    // Drawn in LastDrawn; at alpha 1 that is (2.5, -5, 1).
    ZVector3 lastDrawn = spatial->Drawn.Position;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.alpha);
        spatial->Interpolate(c.alpha);
        ExpectSpatialVec(spatial->LastDrawn.Position, lastDrawn);
        ExpectSpatialVec(spatial->Drawn.Position, c.position);
        EXPECT_NEAR(spatial->Drawn.Scale.x, c.scaleX, 1e-5f);
        EXPECT_NEAR(spatial->Drawn.Velocity.x, c.velocityX, 1e-5f);
        // Recovers the angle from the half angle in z and w. The tolerance demands a constant
        // turning rate: a normalized linear blend would give about 0.246 at 0.25, not 0.25.
        EXPECT_NEAR(2.0f * std::atan2(spatial->Drawn.Rotation.z, spatial->Drawn.Rotation.w), c.angle, 1e-4f);
        lastDrawn = spatial->Drawn.Position;
    }

    // The after-steps phase interpolates by the host's fraction; the fixed
    // step leaves Drawn alone.
    host.interpolationFraction = 0.5f;
    spatial->PostTick(0.1f, ZTickable::kPhaseFixed);
    // Still the result of the table's last row, alpha 1, so reordering the rows would break this
    // check and the LastDrawn one below.
    ExpectSpatialVec(spatial->Drawn.Position, ZVector3(10, -20, 4));
    spatial->PostTick(0.1f, ZTickable::kPhaseLate);
    ExpectSpatialVec(spatial->Drawn.Position, ZVector3(5, -10, 2));
    ExpectSpatialVec(spatial->LastDrawn.Position, ZVector3(10, -20, 4));
}

TEST_F(SpatialComponentTest, WorldAndSpriteMatrices)
{
    ZEntity* entity = Place("<E><Spatial/></E>", ZVector3());
    ZSpatialComponent* spatial = Spatial(entity);
    // Drawn is set directly, without Interpolate, which would overwrite it with a blend.
    spatial->Drawn.Scale = ZVector3(2, 2, 2);
    spatial->Drawn.Rotation = ZQuaternion::FromAxisAngle(1.5707964f, ZVector3(0, 0, 1));
    spatial->Drawn.Position = ZVector3(3, 4, 0);
    // (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0), moved to (3, 6, 0).
    const ZMatrix4 world = spatial->GetWorldMatrix();
    // Vectors are rows here, so (1, 0, 0, 1) times the matrix is row 0 plus row 3, with the
    // translation in row 3.
    EXPECT_NEAR(world.m[0][0] + world.m[3][0], 3.0f, 1e-5f);
    EXPECT_NEAR(world.m[0][1] + world.m[3][1], 6.0f, 1e-5f);

    // Undoes the scale and quarter turn from above, so that m[0][0] can be expected to be exactly
    // 1.
    spatial->Drawn.Scale = ZVector3(1, 1, 1);
    spatial->Drawn.Rotation = ZQuaternion();
    // Each row expects the whole number nearest the position, whatever the reference: 10.1 by 0.9
    // gives 10, not 9 or 11. The ties 10.5 and -2.5 go to their even neighbours, 10 and -2, where
    // rounding away from zero would give 11 and -3.
    const struct
    {
        f32 position, reference, snapped;
    } cases[] = {
        {10.9f, 0.1f, 11}, {10.1f, 0.9f, 10}, {10.5f, 0, 10}, {10.6f, 0, 11},
        {-2.3f, 0, -2},    {-2.7f, 0, -3},    {-2.5f, -0.5f, -2}, {7, 0.25f, 7},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.position << " by " << c.reference);
        spatial->Drawn.Position = ZVector3(c.position, c.position, 0);
        const ZMatrix4 sprite = spatial->GetSpriteMatrix(c.reference, c.reference, 0);
        // Compared exactly, since a snapped position must be a whole number with no remainder
        // left.
        EXPECT_EQ(sprite.m[3][0], c.snapped);
        EXPECT_EQ(sprite.m[3][1], c.snapped);
        EXPECT_EQ(sprite.m[0][0], 1.0f);
    }
}
