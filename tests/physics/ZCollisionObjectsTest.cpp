// Collision objects: bounds, filters, the hooks' defaults, the registry's
// order and the way from a primitive to its entity's components.
#include <cmath>
#include <limits>

#include "physics/PhysicsWorld.h"

namespace
{
class CollisionObjectsTest : public PhysicsWorld
{
};

void ExpectVec(const ZVector3& v, f32 x, f32 y, f32 z)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

bool Answer(void* a, void* b, void* c, void*, void*)
{
    return c != nullptr; // true only when called with a contact
}

bool Yes(void*, void*, void*, void*, void*)
{
    return true;
}
} // namespace

TEST_F(CollisionObjectsTest, Bounds)
{
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    // A bearer facing left, scaled (2, 0.5, 1), at (10, 20).
    ZEntity* owner = Place(R"(<E><Spatial><Scale><Vector X="2" Y="0.5"/></Scale></Spatial>
        <Facing Facing="left"/></E>)",
                           ZVector3(10.0f, 20.0f, 0.0f));
    ZSpatialComponent* spatial = Spatial(owner);

    struct Case
    {
        const char* what;
        bool sphere;
        ZVector3 extents; // half extents, or x = radius
        ZVector3 offset;
        bool owned;
        u32 flags;
        ZVector3 min, max;
    };
    const Case cases[] = {
        {"negative extents as positive", false, {-3, 5, -1}, {}, false, 0, {-3, -5, -1}, {3, 5, 1}},
        {"a NaN extent gives 0", false, {nan, 2, 1}, {}, false, 0, {0, -2, -1}, {0, 2, 1}},
        {"scaled sphere: smallest factor", true, {4, 0, 0}, {}, true, 0, {-2, -2, -2}, {2, 2, 2}},
        {"sphere without owner", true, {4, 0, 0}, {}, false, 0, {-4, -4, -4}, {4, 4, 4}},
        {"faced offset and margin", false, {4, 8, 1}, {0, -8, 0}, true, 3, {-4.015f, -16.015f, -1.015f},
         {4.015f, 0.015f, 1.015f}},
        {"facing left mirrors x", false, {1, 1, 1}, {3, 0, 0}, true, 2, {-4, -1, -1}, {-2, 1, 1}},
        {"offset not applied without flag 2", false, {1, 1, 1}, {3, 0, 0}, true, 1, {-1.015f, -1.015f, -1.015f},
         {1.015f, 1.015f, 1.015f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZCollisionBox box;
        ZCollisionSphere sphere;
        ZCollisionInstance* object = c.sphere ? static_cast<ZCollisionInstance*>(&sphere) : &box;
        box.HalfExtents = c.extents;
        sphere.Radius = c.extents.x;
        object->SetOffset(c.offset);
        object->SetOwner(c.owned ? spatial : nullptr);
        ZCollisionBounds bounds;
        object->GetBounds(bounds, c.flags);
        ExpectVec(bounds.Min, c.min.x, c.min.y, c.min.z);
        ExpectVec(bounds.Max, c.max.x, c.max.y, c.max.z);
    }

    // Swept: the local bounds over the span of two reference points.
    ZCollisionBox box;
    box.HalfExtents = ZVector3(1, 1, 1);
    ZCollisionBounds swept;
    box.GetSweptBounds(swept, ZVector3(0, 0, 0), ZVector3(10, -5, 0), 1);
    ExpectVec(swept.Min, -1.015f, -6.015f, -1.015f);
    ExpectVec(swept.Max, 11.015f, 1.015f, 1.015f);

    // The world position: owner position plus the faced offset.
    box.SetOffset(ZVector3(3, 1, 0));
    box.SetOwner(spatial);
    ZVector3 position;
    box.GetWorldPosition(position);
    ExpectVec(position, 7, 21, 0);
    box.SetOwner(nullptr);
    box.GetWorldPosition(position);
    ExpectVec(position, 3, 1, 0);
}

TEST_F(CollisionObjectsTest, FiltersOfEnabledAndDisabledObjects)
{
    const struct
    {
        u32 filter, mask;
        bool enabled, passes;
    } cases[] = {
        {1, 1, true, true},        {2, 1, true, false},       {0x81, 0x80, true, true},
        {0xFF, 0x10, false, false}, {~0u, ~0u, false, false}, {0, ~0u, true, false},
    };
    for (const auto& c : cases)
    {
        ZCollisionPoint point;
        point.SetFilter(c.filter);
        point.SetEnabled(c.enabled);
        EXPECT_EQ(point.PassesFilter(0, c.mask), c.passes) << std::hex << c.filter << " " << c.mask;
    }
}

TEST_F(CollisionObjectsTest, HooksAndTheirDefaults)
{
    ZCollisionBox a;
    ZCollisionBox b;
    ZCollisionContact contact;

    // Nothing set: no touch, no block; the touch hooks answer their default.
    EXPECT_FALSE(a.CanTouch(&b, &contact));
    EXPECT_FALSE(a.IsBlocking(&b, &contact));
    EXPECT_FALSE(a.BlocksContact(&b, &contact));
    a.TouchOtherHook.defaultResult = true;
    EXPECT_TRUE(a.OnTouchOther(&a, &b, &contact));
    EXPECT_FALSE(a.OnTouchedBy(&a, &b, &contact));

    // A blocks-contact hook alone does not make the object block.
    a.BlocksContactHook.function = &Yes;
    EXPECT_FALSE(a.BlocksContact(&b, &contact));
    // Blocking without a blocks-contact hook blocks every contact; with one,
    // the hook decides and is handed the contact.
    a.IsBlockingHook.function = &Yes;
    a.BlocksContactHook.function = nullptr;
    EXPECT_TRUE(a.BlocksContact(&b, &contact));
    a.BlocksContactHook.function = &Answer;
    EXPECT_TRUE(a.BlocksContact(&b, &contact));
    EXPECT_FALSE(a.BlocksContact(&b, nullptr));
    // A default on an empty can-touch slot does not count.
    a.CanTouchHook.defaultResult = true;
    EXPECT_FALSE(a.CanTouch(&b, &contact));
    EXPECT_TRUE(a.CallCanTouchHook(&a, &b));

    // Setting the response sets the active one; the active one alone can
    // change.
    a.SetResponse(kResponseBounce);
    EXPECT_EQ(a.GetActiveResponse(), kResponseBounce);
    a.SetActiveResponse(kResponseStop);
    EXPECT_EQ(a.GetResponse(), kResponseBounce);
    EXPECT_EQ(a.GetActiveResponse(), kResponseStop);
}

TEST_F(CollisionObjectsTest, RegistryKeepsOrderAfterADestruction)
{
    const ZArray<ZCollisionInterface*>& instances = Instances();
    const u32 before = instances.Count();
    ZCollisionPoint* made[4];
    for (ZCollisionPoint*& point : made)
        point = new ZCollisionPoint();
    ASSERT_EQ(instances.Count(), before + 4);
    delete made[1];
    ASSERT_EQ(instances.Count(), before + 3);
    EXPECT_EQ(instances[before], made[0]);
    EXPECT_EQ(instances[before + 1], made[2]);
    EXPECT_EQ(instances[before + 2], made[3]);
    ZCollisionWorld::GetInstance()->Register(made[0]); // listed once only
    EXPECT_EQ(instances.Count(), before + 3);
    delete made[0];
    delete made[2];
    delete made[3];
    EXPECT_EQ(instances.Count(), before);
}

TEST_F(CollisionObjectsTest, ComponentCastFromAPrimitive)
{
    ZEntity* entity = Place(std::string(R"(<E><Spatial/><Facing/><Basing/>)") +
                                R"(<Collision><Primitive Name="Body" Type="Box"/></Collision></E>)",
                            ZVector3());
    ZCollisionInstance* body = Collision(entity)->FindPrimitive(ZHashedString("Body"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(ComponentCast<ZEntity>(body), entity);
    EXPECT_EQ(ComponentCast<ZSpatialComponent>(body), Spatial(entity));
    EXPECT_EQ(ComponentCast<ZFacingComponent>(body), entity->GetComponent<ZFacingComponent>());
    EXPECT_EQ(ComponentCast<ZBasingComponent>(body), Basing(entity));
    EXPECT_EQ(ComponentCast<ZCollisionComponent>(body), Collision(entity));
    EXPECT_EQ(ComponentCast<ZPhysicsComponent>(body), nullptr);
    EXPECT_EQ(ComponentCast<ZCollisionBox>(body), body);

    // Without an owner the road ends.
    ZCollisionBox loose;
    EXPECT_EQ(ComponentCast<ZEntity>(&loose), nullptr);
    EXPECT_EQ(ComponentCast<ZSpatialComponent>(&loose), nullptr);
}
