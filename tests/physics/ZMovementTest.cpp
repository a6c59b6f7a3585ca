// The fixed-step move: integration, the velocity's response to what the
// sweep met, touches and the contact callback, pushes and riders.
#include "physics/PhysicsWorld.h"

namespace
{
class MovementTest : public PhysicsWorld
{
protected:
    ZEntity* Floor() { return Place(kFloorDef, ZVector3(0, 10, 0)); }

    // A floor whose top stands at y = 8.
    static constexpr const char* kFloorDef = R"(<E><Spatial/><Collision Blocker="True">
        <Primitive Name="Body" Type="Box" Default="true"><Extents><Vector X="50" Y="2"/></Extents></Primitive>
        </Collision></E>)";
};

void ExpectVecNear(const ZVector3& v, const ZVector3& expected, f32 tolerance = 1e-4f)
{
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
}

struct Seen
{
    u32 calls = 0;
    ZEntity* entity = nullptr;
    ZHandle other;
    ZEntity* base = nullptr;
};
Seen seen;

bool RecordContact(void* entity, void* contact, void* c, void* d, void* e)
{
    ++seen.calls;
    seen.entity = static_cast<ZEntity*>(entity);
    seen.other = static_cast<ZCollisionContact*>(contact)->Other;
    static_cast<ZCollisionContact*>(contact)->Other = ZHandle(); // does not last
    return c == nullptr && d == nullptr && e == nullptr;
}

bool RecordCarried(void* rider, void* base, void*, void*, void*)
{
    ++seen.calls;
    seen.entity = static_cast<ZEntity*>(rider);
    seen.base = static_cast<ZEntity*>(base);
    return true;
}
} // namespace

TEST_F(MovementTest, Integration)
{
    // Without a collision component the entity moves freely.
    ZEntity* entity = Place("<E><Spatial/></E>", ZVector3(1, 1, 0));
    ZSpatialComponent* spatial = Spatial(entity);
    spatial->Current.Velocity = ZVector3(2, 0, 0);
    spatial->Current.Acceleration = ZVector3(0, 10, 0);

    // dt 0: Previous becomes Current, nothing moves.
    spatial->Previous.Position = ZVector3(-5, -5, -5);
    spatial->Move(0.0f);
    ExpectVecNear(spatial->Current.Position, ZVector3(1, 1, 0));
    ExpectVecNear(spatial->Previous.Position, ZVector3(1, 1, 0));
    ExpectVecNear(spatial->Current.Velocity, ZVector3(2, 0, 0));

    // The first step under the acceleration: Previous.Acceleration was 0
    // after the placement, so the position gains only v dt and the
    // velocity half of a dt.
    spatial->Previous.Acceleration = ZVector3();
    spatial->Move(0.5f);
    ExpectVecNear(spatial->Current.Position, ZVector3(2, 1, 0));
    ExpectVecNear(spatial->Current.Velocity, ZVector3(2, 2.5f, 0));
    ExpectVecNear(spatial->Previous.Position, ZVector3(1, 1, 0));

    // From then on the step is exact: v dt + a dt^2 / 2, and a dt.
    spatial->Move(0.5f);
    ExpectVecNear(spatial->Current.Position, ZVector3(3, 3.5f, 0));
    ExpectVecNear(spatial->Current.Velocity, ZVector3(2, 7.5f, 0));

    // The rotation is not integrated: it changes only where it is written.
    EXPECT_FLOAT_EQ(spatial->Current.Rotation.w, 1.0f);
}

TEST_F(MovementTest, VelocityResponses)
{
    Floor();
    struct Case
    {
        const char* what;
        const char* response;
        bool physics;
        i32 bounces;
        ZVector3 velocity, after, position;
        i32 bouncesAfter = 0;
    };
    const Case cases[] = {
        {"nothing met: exactly at the target", "stop", false, 0, {3, -10, 0}, {3, -10, 0}, {3, -10, 0}},
        {"stop zeroes all of it", "stop", false, 0, {10, 10, 0}, {0, 0, 0}, {6.985f, 6.985f, 0}},
        {"slide keeps the part along the floor", "slide", false, 0, {10, 10, 0}, {10, 0, 0}, {10, 6.985f, 0}},
        {"redirect likewise", "redirect", false, 0, {10, 10, 0}, {10, 0, 0}, {10, 6.985f, 0}},
        {"penetrate keeps it", "penetrate", false, 0, {10, 10, 0}, {10, 10, 0}, {10, 10, 0}},
        {"bounce without physics", "bounce", false, 0, {0, 10, 0}, {0, -10, 0}, {0, 3.97f, 0}},
        {"bounce, count 2: damped", "bounce", true, 2, {0, 10, 0}, {0, -5, 0}, {0, 3.97f, 0}, 1},
        {"bounce, count 1: damped", "bounce", true, 1, {0, 10, 0}, {0, -5, 0}, {0, 3.97f, 0}, 0},
        {"bounce, count 0: full speed", "bounce", true, 0, {0, 10, 0}, {0, -10, 0}, {0, 3.97f, 0}, 0},
        {"bounce, count -1: always damped", "bounce", true, -1, {0, 10, 0}, {0, -5, 0}, {0, 3.97f, 0}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string definition = MoverDef(c.response);
        if (c.physics)
            definition.replace(definition.find("<Spatial/>"), 0, "<Physics/>");
        ZEntity* mover = Place(definition, ZVector3(0, 0, 0));
        if (ZPhysicsComponent* physics = mover->GetComponent<ZPhysicsComponent>())
        {
            physics->BounceRemaining = c.bounces;
            physics->BounceDampening = 0.5f;
        }
        MoveBy(mover, c.velocity);
        ExpectVecNear(Spatial(mover)->Current.Velocity, c.after);
        ExpectVecNear(Spatial(mover)->Current.Position, c.position, 1e-3f);
        if (ZPhysicsComponent* physics = mover->GetComponent<ZPhysicsComponent>())
        {
            EXPECT_EQ(physics->BounceRemaining, c.bouncesAfter);
        }
        ZEntity::Destroy(mover);
    }
}

TEST_F(MovementTest, TouchesAndTheContactCallback)
{
    ZEntity* box = Place(kTouchDef, ZVector3(10, 0, 0));
    ZEntity* mover = Place(MoverDef("slide"), ZVector3(0, 0, 0));
    seen = Seen();
    Spatial(mover)->ContactCallback.function = &RecordContact;
    MoveBy(mover, ZVector3(20, 0, 0));
    // The box was touched by the mover and let it pass.
    EXPECT_EQ(Count(box, "TouchedBy"), 1);
    EXPECT_EQ(Count(box, "TouchedOther"), 0);
    EXPECT_EQ(Count(box, "Touches"), 1);
    ExpectVecNear(Spatial(mover)->Current.Position, ZVector3(20, 0, 0));
    ExpectVecNear(Spatial(mover)->Current.Velocity, ZVector3(20, 0, 0));
    EXPECT_EQ(seen.calls, 1u);
    EXPECT_EQ(seen.entity, mover);
    EXPECT_EQ(Resolve(seen.other), Body(box));

    // A mover that does not move sweeps nothing.
    MoveBy(mover, ZVector3(0, 0, 0));
    EXPECT_EQ(seen.calls, 1u);
}

TEST_F(MovementTest, PushesCutAtTheContact)
{
    // The crate's near face (grown by the pusher) stands at x = 7: a move of
    // 28 meets it at t = (7 - margin) / 28, and the push is the rest of the
    // step at the mover's speed.
    const f32 step = 1.0f / 60.0f;
    const f32 t = (7.0f - 0.015f) / 28.0f;
    const struct
    {
        const char* what;
        bool canBePushed, canPush;
        f32 travel, crateX;
    } cases[] = {
        {"pushed", true, true, 28, 10 + (1 - t) * step * 28},
        {"the crate cannot be pushed", false, true, 28, 10},
        {"the mover cannot push", true, false, 28, 10},
        {"touching at the end: no push", true, true, 6.985f, 10},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZEntity* crate = Place(CrateDef(c.canBePushed), ZVector3(10, 0, 0));
        ZEntity* pusher = Place(PusherDef(c.canPush), ZVector3(0, 0, 0));
        MoveBy(pusher, ZVector3(c.travel, 0, 0));
        EXPECT_NEAR(Spatial(crate)->Current.Position.x, c.crateX, 1e-5f);
        EXPECT_EQ(pusher->GetComponent<ZPusherComponent>()->Pushes.Count(), 0u);
        DestroyLiveEntities();
    }
}

TEST_F(MovementTest, PushesQueuedByAPushedEntityAreDropped)
{
    // The middle crate can push too and has a velocity of its own; pushed
    // into the last crate (which the pusher itself does not reach) it
    // queues a push that no move of its own would apply.
    ZEntity* last = Place(CrateDef(true), ZVector3(14.03f, 0, 0));
    ZEntity* middle = Place(CrateDef(true, true), ZVector3(10, 0, 0));
    Spatial(middle)->Current.Velocity = ZVector3(10, 0, 0);
    ZEntity* pusher = Place(PusherDef(true), ZVector3(0, 0, 0));
    MoveBy(pusher, ZVector3(10, 0, 0));
    EXPECT_GT(Spatial(middle)->Current.Position.x, 10.03f);
    EXPECT_EQ(middle->GetComponent<ZPusherComponent>()->Pushes.Count(), 0u);
    // Its own next move does not pass a stale push on.
    MoveBy(middle, ZVector3(0, -1, 0));
    EXPECT_FLOAT_EQ(Spatial(last)->Current.Position.x, 14.03f);
}

TEST_F(MovementTest, RidersAreCarriedByTheBasesMove)
{
    const struct
    {
        const char* what;
        ZVector3 delta;
        ZVector3 riderEnd;
    } cases[] = {
        {"sideways", {5, 0, 0}, {5, -3.015f, 0}},
        {"up", {0, -5, 0}, {0, -8.015f, 0}},
        {"down", {0, 5, 0}, {0, 1.985f, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZEntity* platform = Place(kPlatformDef, ZVector3(0, 0, 0));
        ZEntity* rider = Place(kRiderDef, ZVector3(0, -3.015f, 0));
        Basing(rider)->BaseOn(ZHandle::FromObject(platform));
        seen = Seen();
        Basing(rider)->OnCarriedCallback.function = &RecordCarried;
        MoveBy(platform, c.delta);
        ExpectVecNear(Spatial(platform)->Current.Position, c.delta);
        ExpectVecNear(Spatial(rider)->Current.Position, c.riderEnd, 1e-3f);
        ExpectVecNear(Spatial(rider)->Current.Velocity, ZVector3()); // carried, not moving by itself
        EXPECT_EQ(seen.calls, 1u);
        EXPECT_EQ(seen.entity, rider);
        EXPECT_EQ(seen.base, platform);
        EXPECT_EQ(Basing(rider)->Base, platform);
        DestroyLiveEntities();
    }
}

TEST_F(MovementTest, HardAttachedRidersOnlyTurn)
{
    ZEntity* platform = Place(kPlatformDef, ZVector3(0, 0, 0));
    ZEntity* loose = Place(kRiderDef, ZVector3(-4, -3.015f, 0));
    ZEntity* held = Place(kRiderDef, ZVector3(4, -3.015f, 0));
    Basing(loose)->BaseOn(ZHandle::FromObject(platform));
    Basing(held)->BaseOn(ZHandle::FromObject(platform));
    Basing(held)->StoreBaseOffset();
    const ZQuaternion quarter = ZQuaternion::FromAxisAngle(1.5707964f, ZVector3(0, 0, 1));
    Spatial(platform)->Current.Rotation = quarter;
    MoveBy(platform, ZVector3(5, 0, 0));
    ExpectVecNear(Spatial(loose)->Current.Position, ZVector3(1, -3.015f, 0));
    ExpectVecNear(Spatial(held)->Current.Position, ZVector3(4, -3.015f, 0));
    for (ZEntity* rider : {loose, held})
    {
        EXPECT_NEAR(Spatial(rider)->Current.Rotation.w, quarter.w, 1e-6f);
        EXPECT_NEAR(Spatial(rider)->Current.Rotation.z, quarter.z, 1e-6f);
    }
    // A base that does not move carries and turns nothing.
    MoveBy(platform, ZVector3());
    EXPECT_NEAR(Spatial(loose)->Current.Rotation.z, quarter.z, 1e-6f);
}

TEST_F(MovementTest, ARiderLeavingDuringTheCarryDoesNotHideTheNext)
{
    // The first rider stands on another base; carried down onto it, it
    // rides that one and leaves the platform's list while the platform's
    // riders are being carried. The second rider is carried all the same.
    ZEntity* platform = Place(kPlatformDef, ZVector3(0, 0, 0));
    ZEntity* other = Place(kPlatformDef, ZVector3(40, 0, 0));
    ZEntity* first = Place(kRiderDef, ZVector3(40, -3.015f, 0));
    ZEntity* second = Place(kRiderDef, ZVector3(0, -3.015f, 0));
    Basing(first)->BaseOn(ZHandle::FromObject(platform));
    Basing(second)->BaseOn(ZHandle::FromObject(platform));
    ASSERT_EQ(Basing(platform)->Riders.Count(), 2u);

    MoveBy(platform, ZVector3(0, 5, 0));
    EXPECT_EQ(Basing(first)->Base, other);
    ExpectVecNear(Spatial(first)->Current.Position, ZVector3(40, -3.015f, 0), 1e-3f);
    ExpectVecNear(Spatial(second)->Current.Position, ZVector3(0, 1.985f, 0), 1e-3f);
    ASSERT_EQ(Basing(platform)->Riders.Count(), 1u);
    EXPECT_EQ(Basing(platform)->Riders[0], second);
}

TEST_F(MovementTest, LandingOnABaseMakesARider)
{
    ZEntity* platform = Place(kPlatformDef, ZVector3(0, 0, 0));
    ZEntity* rider = Place(kRiderDef, ZVector3(0, -10, 0));
    MoveBy(rider, ZVector3(0, 10, 0));
    EXPECT_EQ(Basing(rider)->Base, platform);
    ExpectVecNear(Spatial(rider)->Current.Position, ZVector3(0, -3.015f, 0));
}
