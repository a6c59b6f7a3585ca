// Riding on bases, and attached entities that follow them.
#include "entity/ZDeleteComponent.h"
#include "physics/PhysicsWorld.h"

namespace
{
class BasingAttachmentTest : public PhysicsWorld
{
protected:
    // A base whose basing events count in data values.
    static constexpr const char* kCountingBaseDef = R"(<E><Spatial/>
        <Data><Datum Name="Based" Type="Int" Value="0"/><Datum Name="Unbased" Type="Int" Value="0"/></Data>
        <Basing Role="parent"><Event Name="OnBased"><Action Text="add Self Based 1"/></Event>
            <Event Name="OnUnbased"><Action Text="add Self Unbased 1"/></Event></Basing></E>)";
};

void ExpectVec(const ZVector3& v, const ZVector3& expected)
{
    EXPECT_NEAR(v.x, expected.x, 1e-5f);
    EXPECT_NEAR(v.y, expected.y, 1e-5f);
    EXPECT_NEAR(v.z, expected.z, 1e-5f);
}
} // namespace

TEST_F(BasingAttachmentTest, Roles)
{
    const struct
    {
        const char* role;
        bool base, ride;
    } cases[] = {
        {"parent", true, false}, {"PARENT", true, false}, {"Child", false, true}, {"both", true, true},
        {"any", true, true},     {"Either", true, true},  {"sideways", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.role);
        ZEntity* entity =
            Place(std::string(R"(<E><Basing HardAttach="yes" Impart="0.5" Role=")") + c.role + R"("/></E>)", {});
        EXPECT_EQ(Basing(entity)->CanBeBase, c.base);
        EXPECT_EQ(Basing(entity)->CanRide, c.ride);
        EXPECT_TRUE(Basing(entity)->HardAttach);
        EXPECT_FLOAT_EQ(Basing(entity)->Impart, 0.5f);
    }
    ZEntity* plain = Place("<E><Basing/></E>", {});
    EXPECT_FALSE(Basing(plain)->CanBeBase || Basing(plain)->CanRide || Basing(plain)->HardAttach);
}

TEST_F(BasingAttachmentTest, TheLandingRule)
{
    const struct
    {
        const char* what;
        const char* riderRole;
        const char* baseRole;
        ZVector3 normal;
        bool rides;
    } cases[] = {
        {"flat top", "child", "parent", {0, -1, 0}, true},
        {"a 45-degree slope", "child", "parent", {0.7071068f, -0.7071068f, 0}, false},
        {"exactly 0.8 is not enough", "child", "parent", {0.6f, -0.8f, 0}, false},
        {"0.81 is", "child", "parent", {0.5865151f, -0.81f, 0}, true},
        {"from below", "child", "parent", {0, 1, 0}, false},
        {"the rider cannot ride", "parent", "parent", {0, -1, 0}, false},
        {"the base cannot carry", "child", "child", {0, -1, 0}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZEntity* rider = Place(std::string(R"(<E><Basing Role=")") + c.riderRole + R"("/></E>)", {});
        ZEntity* base = Place(std::string(R"(<E><Basing Role=")") + c.baseRole + R"("/></E>)", {});
        EXPECT_EQ(ZBasingComponent::TryBaseOn(Basing(rider), Basing(base), c.normal), c.rides);
        EXPECT_EQ(Basing(rider)->Base, c.rides ? base : nullptr);
        EXPECT_EQ(Basing(base)->Riders.Count(), c.rides ? 1u : 0u);
    }

    // Either way: a base moving up into what rests on it (the normal points
    // down at the base) takes it on through the reversed normal.
    ZEntity* base = Place(R"(<E><Basing Role="parent"/></E>)", {});
    ZEntity* resting = Place(R"(<E><Basing Role="child"/></E>)", {});
    ZCollisionContact contact;
    contact.ResponseNormal = ZVector3(0, 1, 0);
    EXPECT_TRUE(ZBasingComponent::TryBaseEitherWay(contact, Basing(base), Basing(resting)));
    EXPECT_EQ(Basing(resting)->Base, base);
    EXPECT_EQ(Basing(base)->Base, nullptr);
}

TEST_F(BasingAttachmentTest, ARisingBasePicksUpWhatRestsOnIt)
{
    // The platform rises into a rider standing on it. A rider with physics
    // that rises faster still is not picked up.
    const struct
    {
        const char* what;
        bool physics;
        f32 riderUp; // the rider's own upward speed
        bool picked;
    } cases[] = {
        {"a crate", false, 10, true},
        {"a jumper rising faster", true, 10, false},
        {"a jumper rising slower", true, 2, true},
        {"a jumper at rest", true, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZEntity* platform = Place(kPlatformDef, ZVector3(0, 0, 0));
        std::string riderDef = kRiderDef;
        if (c.physics)
            riderDef.replace(riderDef.find("<Spatial/>"), 0, "<Physics/>");
        ZEntity* rider = Place(riderDef, ZVector3(0, -3.015f, 0));
        Spatial(rider)->Current.Velocity = ZVector3(0, -c.riderUp, 0);
        MoveBy(platform, ZVector3(0, -5, 0)); // rising at 5
        EXPECT_EQ(Basing(rider)->Base, c.picked ? platform : nullptr);
        DestroyLiveEntities();
    }
}

TEST_F(BasingAttachmentTest, BasingAndUnbasing)
{
    ZEntity* first = Place(kCountingBaseDef, {});
    ZEntity* second = Place(kCountingBaseDef, {});
    ZEntity* riders[3];
    for (ZEntity*& rider : riders)
        rider = Place(R"(<E><Spatial/><Basing Role="child"/></E>)", {});

    // Basing on the same base twice tells it once.
    Basing(riders[0])->BaseOn(ZHandle::FromObject(first));
    Basing(riders[0])->BaseOn(ZHandle::FromObject(Basing(first)));
    EXPECT_EQ(Count(first, "Based"), 1);
    EXPECT_EQ(Basing(first)->Riders.Count(), 1u);

    // Changing bases leaves the first and drops the hard attachment.
    Basing(riders[0])->StoreBaseOffset();
    EXPECT_TRUE(Basing(riders[0])->HardAttach);
    Basing(riders[0])->BaseOn(ZHandle::FromObject(second));
    EXPECT_EQ(Count(first, "Unbased"), 1);
    EXPECT_EQ(Basing(first)->Riders.Count(), 0u);
    EXPECT_EQ(Basing(riders[0])->Base, second);
    EXPECT_FALSE(Basing(riders[0])->HardAttach);

    // Unbasing all releases every rider.
    for (ZEntity* rider : {riders[1], riders[2]})
        Basing(rider)->BaseOn(ZHandle::FromObject(second));
    ASSERT_EQ(Basing(second)->Riders.Count(), 3u);
    Basing(riders[2])->StoreBaseOffset();
    Basing(second)->UnbaseAll();
    EXPECT_EQ(Basing(second)->Riders.Count(), 0u);
    EXPECT_EQ(Count(second, "Unbased"), 3);
    for (ZEntity* rider : riders)
    {
        EXPECT_EQ(Basing(rider)->Base, nullptr);
        EXPECT_FALSE(Basing(rider)->HardAttach);
    }
    // Unbasing a rider that is not listed fires nothing.
    Basing(second)->OnUnbased(riders[0]);
    EXPECT_EQ(Count(second, "Unbased"), 3);

    // A base being deleted takes no riders; one without basing neither.
    AddComponent<ZDeleteComponent>(first)->RequestDelete(false);
    Basing(riders[1])->BaseOn(ZHandle::FromObject(first));
    EXPECT_EQ(Basing(riders[1])->Base, nullptr);
    ZEntity* bare = Place("<E><Spatial/></E>", {});
    Basing(riders[1])->BaseOn(ZHandle::FromObject(bare));
    EXPECT_EQ(Basing(riders[1])->Base, nullptr);

    // Destroying a rider takes it off its base; destroying a base frees its
    // riders.
    Basing(riders[1])->BaseOn(ZHandle::FromObject(second));
    Basing(riders[2])->BaseOn(ZHandle::FromObject(second));
    ZEntity::Destroy(riders[1]);
    ASSERT_EQ(Basing(second)->Riders.Count(), 1u);
    EXPECT_EQ(Basing(second)->Riders[0], riders[2]);
    ZEntity::Destroy(second);
    EXPECT_EQ(Basing(riders[2])->Base, nullptr);
}

TEST_F(BasingAttachmentTest, BaseOffsets)
{
    ZEntity* base = Place(R"(<E><Spatial/><Basing Role="parent"/></E>)", ZVector3(10, 20, 0));
    ZEntity* rider = Place(R"(<E><Spatial/><Basing Role="child"/><Facing/></E>)", ZVector3(16, 18, 0));
    Basing(rider)->StoreBaseOffset(); // no base: nothing
    EXPECT_FALSE(Basing(rider)->HardAttach);
    Basing(rider)->BaseOn(ZHandle::FromObject(base));
    Basing(rider)->StoreBaseOffset();
    EXPECT_TRUE(Basing(rider)->HardAttach);
    ExpectVec(Basing(rider)->BaseOffset, ZVector3(6, -2, 0));
    ExpectVec(Basing(rider)->GetBaseOffset(), ZVector3(6, -2, 0));
    rider->GetComponent<ZFacingComponent>()->facing = ZFacingComponent::kLeft;
    ExpectVec(Basing(rider)->GetBaseOffset(), ZVector3(-6, -2, 0));
    EXPECT_EQ(ZBasingComponent::GetBaseOf(Spatial(rider)), base);
    EXPECT_EQ(ZBasingComponent::GetBaseOf(base), nullptr);
}

TEST_F(BasingAttachmentTest, AHeldItemFollowsItsBearer)
{
    ZEntity* bearer = Place(kBearerDef, ZVector3(100, 50, 3));
    ZEntity* item = Place(kHeldItemDef, ZVector3(0, 0, 0));
    // Visibility is the drawables' own: each renderable holds one.
    for (ZEntity* e : {bearer, item})
        e->GetComponent<ZRenderableComponent>()->AddDrawable(ZHashedString("Quad"), new ZDrawable());
    ZBasingComponent* basing = Basing(item);
    basing->BaseOn(ZHandle::FromObject(bearer));
    basing->BaseOffset = ZVector3(6, 0, 5);
    ZSpatialComponent* bearerSpatial = Spatial(bearer);
    bearerSpatial->Previous.Position = ZVector3(98, 50, 3);
    bearer->GetComponent<ZSpriteComponent>()->subpaletteName = ZHashedString("Red");
    item->GetComponent<ZSpriteComponent>()->subpaletteName = ZHashedString("Blue");

    ZAttachmentComponent* attachment = item->GetComponent<ZAttachmentComponent>();
    EXPECT_EQ(attachment->GetTickPriority(), 100);
    attachment->PostTick(0.1f, ZTickable::kPhaseLate); // nothing outside the fixed step
    ExpectVec(Spatial(item)->Current.Position, ZVector3(0, 0, 0));

    attachment->PostTick(0.1f, ZTickable::kPhaseFixed);
    EXPECT_EQ(item->GetComponent<ZFacingComponent>()->facing, ZFacingComponent::kLeft);
    // Six to the left of the bearer, at the bearer's z - 1, in every block.
    ExpectVec(Spatial(item)->Current.Position, ZVector3(94, 50, 2));
    ExpectVec(Spatial(item)->Previous.Position, ZVector3(92, 50, 2));
    ExpectVec(Spatial(item)->Drawn.Position, ZVector3(94, 50, 2));
    ExpectVec(Spatial(item)->LastDrawn.Position, ZVector3(94, 50, 2));
    EXPECT_EQ(item->GetComponent<ZSpriteComponent>()->subpaletteName, ZHashedString("Red"));

    // A hidden bearer hides the item at the next fixed step; with Transmit
    // the item colours its bearer.
    bearer->GetComponent<ZRenderableComponent>()->SetVisible(false);
    attachment->Transmit = true;
    item->GetComponent<ZSpriteComponent>()->subpaletteName = ZHashedString("Green");
    ZTickManager::GetInstance()->RunPhase(ZTickable::kPhaseFixed, 0.1f);
    EXPECT_FALSE(item->GetComponent<ZRenderableComponent>()->IsVisible());
    EXPECT_EQ(bearer->GetComponent<ZSpriteComponent>()->subpaletteName, ZHashedString("Green"));

    // A bearer without a spatial component: the item keeps its place but
    // still takes the facing and the visibility.
    ZEntity* ghost = Place(R"(<E><Basing Role="parent"/><Facing Facing="right"/><Renderable/></E>)", {});
    ghost->GetComponent<ZRenderableComponent>()->AddDrawable(ZHashedString("Quad"), new ZDrawable());
    basing->BaseOn(ZHandle::FromObject(ghost));
    attachment->PostTick(0.1f, ZTickable::kPhaseFixed);
    ExpectVec(Spatial(item)->Current.Position, ZVector3(94, 50, 2));
    EXPECT_EQ(item->GetComponent<ZFacingComponent>()->facing, ZFacingComponent::kRight);
    EXPECT_TRUE(item->GetComponent<ZRenderableComponent>()->IsVisible());

    // Without a base nothing happens.
    basing->UnbaseAll();
    Basing(ghost)->UnbaseAll();
    ghost->GetComponent<ZFacingComponent>()->facing = ZFacingComponent::kUp;
    attachment->PostTick(0.1f, ZTickable::kPhaseFixed);
    EXPECT_EQ(item->GetComponent<ZFacingComponent>()->facing, ZFacingComponent::kRight);
}
