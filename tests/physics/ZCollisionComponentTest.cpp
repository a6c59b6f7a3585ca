// The collision component: its definition, the shallow ledge, guarded
// primitive switching and enabling with its touch events.
#include "physics/PhysicsWorld.h"

namespace
{
class CollisionComponentTest : public PhysicsWorld
{
};

// Shared by the tests in this file and not reset between them, so a test that counts calls must
// set it to 0 first.
i32 touchCallbacks = 0;
// Counts a call when its four named pointers are set and ignores the fifth argument. A call
// lacking one of them leaves the total short, so the expected count checks the arguments as well.
// The answer is true either way.
bool CountTouch(void* entity, void* primitive, void* other, void* contact, void*)
{
    if (entity && primitive && other && contact)
        ++touchCallbacks;
    return true;
}
} // namespace

TEST_F(CollisionComponentTest, DefinitionTable)
{
    // The settings expected on the primitive "Body" once the definition is loaded. The z of the
    // offset is not compared, so a case cannot check it.
    struct Case
    {
        const char* what;
        const char* definition;
        ZVector3 extents, offset;
        u32 filter;
        bool enabled;
        i32 response;
    };
    // A size is truncated just for the odd test and stored unchanged: 3.5 counts as 3, which is
    // odd, so the x offset goes from 1 to 1.5, while the even height 8 leaves y at 2. Likewise 1.9
    // counts as 1 and gives 0.5. Without Extents the size is 0, 0, 1. Filter is read as
    // hexadecimal, and type and response names match in either case.
    const Case cases[] = {
        {"odd width moves the offset half a unit",
         R"(<Collision><Primitive Name="Body" Type="Box"><Extents><Vector X="3.5" Y="8"/></Extents>
            <Offset><Vector X="1" Y="2"/></Offset></Primitive></Collision>)",
         {3.5f, 8, 1}, {1.5f, 2, 0}, 1, true, kResponseSlide},
        {"odd height, truncated", R"(<Collision><Primitive Name="Body" Type="Box">
            <Extents><Vector X="2" Y="1.9" Z="3"/></Extents></Primitive></Collision>)",
         {2, 1.9f, 3}, {0, 0.5f, 0}, 1, true, kResponseSlide},
        {"negative extents never count as odd", R"(<Collision><Primitive Name="Body" Type="Box">
            <Extents><Vector X="-3.5" Y="-0.5"/></Extents></Primitive></Collision>)",
         {-3.5f, -0.5f, 1}, {0, 0, 0}, 1, true, kResponseSlide},
        {"z of 0 becomes 1", R"(<Collision><Primitive Name="Body" Type="Box">
            <Extents><Vector X="2" Y="2" Z="0"/></Extents></Primitive></Collision>)",
         {2, 2, 1}, {}, 1, true, kResponseSlide},
        {"no extents", R"(<Collision><Primitive Name="Body" Type="box"/></Collision>)", {0, 0, 1}, {}, 1, true,
         kResponseSlide},
        {"filter, default off, response in capitals", R"(<Collision><Primitive Name="Body" Type="Box" Filter="1F"
            Default="false" Response="Bounce"/></Collision>)",
         {0, 0, 1}, {}, 0x1F, false, kResponseBounce},
        {"penetrate", R"(<Collision><Primitive Name="Body" Type="Box" Response="penetrate"/></Collision>)",
         {0, 0, 1}, {}, 1, true, kResponsePenetrate},
        {"stop", R"(<Collision><Primitive Name="Body" Type="Box" Response="STOP"/></Collision>)", {0, 0, 1}, {}, 1,
         true, kResponseStop},
        {"an unknown response slides", R"(<Collision><Primitive Name="Body" Type="Box" Response="wobble"/>
            </Collision>)",
         {0, 0, 1}, {}, 1, true, kResponseSlide},
        {"a second box replaces the first", R"(<Collision>
            <Primitive Name="Body" Type="Box" Filter="2"><Extents><Vector X="9" Y="9"/></Extents></Primitive>
            <Primitive Name="Body" Type="Box"><Extents><Vector X="4" Y="4"/></Extents></Primitive></Collision>)",
         {4, 4, 1}, {}, 1, true, kResponseSlide},
        {"an entry without a type amends", R"(<Collision>
            <Primitive Name="Body" Type="Box"><Extents><Vector X="4" Y="4"/></Extents></Primitive>
            <Primitive Name="Body" Response="stop" Filter="8"><Extents><Vector X="9" Y="9"/></Extents></Primitive>
            <Primitive Name="Missing" Response="stop"/></Collision>)",
         {4, 4, 1}, {}, 8, true, kResponseStop},
        {"another type makes nothing", R"(<Collision>
            <Primitive Name="Body" Type="Box"><Extents><Vector X="4" Y="4"/></Extents></Primitive>
            <Primitive Name="Body" Type="Sphere" Response="bounce"/></Collision>)",
         {4, 4, 1}, {}, 1, true, kResponseBounce},
    };
    // The last three cases hold several entries for one name. A second box starts from the
    // defaults, so filter 2 falls back to 1. An entry without a type changes response and filter
    // but not the size, which stays 4 instead of 9, and it creates nothing for an unknown name.
    // The sphere entry creates no primitive, yet its response still reaches the box.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Taken before the placement, so the checks below compare differences and do not depend on
        // what else is registered.
        const u32 registered = Instances().Count();
        ZEntity* entity = Place(std::string("<E><Spatial/>") + c.definition + "</E>", ZVector3(5, 6, 0));
        ZCollisionComponent* collision = Collision(entity);
        ASSERT_EQ(collision->GetPrimitives().Count(), 1u);
        EXPECT_EQ(Instances().Count(), registered + 1); // a replaced box is gone
        // The cast itself checks nothing; the null test and IsA below confirm that the primitive
        // really is a box.
        auto* body = static_cast<ZCollisionBox*>(collision->FindPrimitive(ZHashedString("Body")));
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->IsA(TypeId<ZCollisionBox>()));
        EXPECT_FLOAT_EQ(body->HalfExtents.x, c.extents.x);
        EXPECT_FLOAT_EQ(body->HalfExtents.y, c.extents.y);
        EXPECT_FLOAT_EQ(body->HalfExtents.z, c.extents.z);
        EXPECT_FLOAT_EQ(body->Offset.x, c.offset.x);
        EXPECT_FLOAT_EQ(body->Offset.y, c.offset.y);
        EXPECT_EQ(body->GetFilter(), c.filter);
        EXPECT_EQ(body->IsEnabled(), c.enabled);
        EXPECT_EQ(body->GetResponse(), c.response);
        // Loading sets the active response together with the configured one; later they can
        // differ.
        EXPECT_EQ(body->GetActiveResponse(), c.response);
        EXPECT_TRUE(body->IsExclusive());
        EXPECT_EQ(body->GetOwner(), static_cast<ZCollisionOwner*>(Spatial(entity)));
        // Destroying the entity must also take its box out of the registry, or later sweeps would
        // still find it there.
        ZEntity::Destroy(entity);
        EXPECT_EQ(Instances().Count(), registered);
    }
}

TEST_F(CollisionComponentTest, ComponentKeysAndTheDefaultPrimitive)
{
    ZEntity* entity = Place(R"(<E><Spatial/><Collision Sweep="f0" Blocker="true" ShallowLedge="yes">
        <Primitive Name="" Type="Box" Default="yes" Response="bounce"/>
        <Primitive Name="Other" Type="Box" Response="stop"/></Collision></E>)",
                            ZVector3());
    ZCollisionComponent* collision = Collision(entity);
    // The mask is read as hexadecimal without a prefix, so "f0" is 240.
    EXPECT_EQ(collision->SweepMask, 0xF0u);
    // The lower-case spelling is accepted, unlike the "yes" of the next key.
    EXPECT_TRUE(collision->Blocker);
    EXPECT_FALSE(collision->ShallowLedge); // only "True" counts
    // The entry named "" is the default primitive, and current.
    EXPECT_EQ(collision->DefaultPrimitive, ZHashedString(""));
    ZCollisionInstance* unnamed = collision->FindPrimitive(ZHashedString(""));
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(collision->GetCurrentPrimitive(), unnamed);
    EXPECT_EQ(collision->GetCurrentResponse(), kResponseBounce);
    // Changes the active response of both primitives, whether current or not. GetCurrentResponse
    // still answers bounce afterwards, because it reports the configured response and not the
    // active one.
    collision->SetActiveResponseOnAll(kResponsePenetrate);
    EXPECT_EQ(unnamed->GetActiveResponse(), kResponsePenetrate);
    EXPECT_EQ(collision->FindPrimitive(ZHashedString("Other"))->GetActiveResponse(), kResponsePenetrate);
    EXPECT_EQ(collision->GetCurrentResponse(), kResponseBounce);

    // Without any: no current primitive, the response slides.
    ZEntity* bare = Place("<E><Spatial/><Collision/></E>", ZVector3());
    EXPECT_EQ(Collision(bare)->GetCurrentPrimitive(), nullptr);
    EXPECT_EQ(Collision(bare)->GetCurrentResponse(), kResponseSlide);
    // Without a Sweep key the mask has all bits set, so it excludes no filter bit.
    EXPECT_EQ(Collision(bare)->SweepMask, ~0u);
}

TEST_F(CollisionComponentTest, ShallowLedgeBlocksOnlyFromAbove)
{
    // The ledge is 16 wide and 1 high; its odd height puts its top at 0.
    Place(kLedgeDef, ZVector3(0, 0, 0));
    // Y grows downwards, so a start at -5 is above the ledge. The landing ends at the top, 0, less
    // the mover's half height of 1 and the margin of 0.015, which gives -1.015. In the other two
    // cases the mover passes through and reaches its target.
    const struct
    {
        const char* what;
        ZVector3 from, to;
        bool blocked;
        ZVector3 end;
    } cases[] = {
        {"landing from above", {0, -5, 0}, {0, 5, 0}, true, {0, -1.015f, 0}},
        {"coming up from below", {0, 5, 0}, {0, -5, 0}, false, {0, -5, 0}},
        {"hitting the side", {-15, 0.5f, 0}, {15, 0.5f, 0}, false, {15, 0.5f, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZEntity* mover = Place(MoverDef("slide"), c.from);
        ZArray<ZCollisionContact> contacts;
        // The sweep answers true when the way was free, hence the negated comparison below.
        const bool free = ZCollision::SweepInstance(Body(mover), c.from, c.to, Instances(), contacts, 0, ~0u);
        EXPECT_EQ(free, !c.blocked);
        // The last record holds the place where the mover ended, also when nothing stopped it, so
        // one check serves blocked and free cases.
        const ZVector3& end = contacts[contacts.Count() - 1].Point;
        EXPECT_NEAR(end.x, c.end.x, 1e-4f);
        EXPECT_NEAR(end.y, c.end.y, 1e-4f);
        // Removed at once, so that the mover of the next case does not meet this one.
        ZEntity::Destroy(mover);
    }
}

TEST_F(CollisionComponentTest, AnOverlappingPrimitiveWaitsUntilItFits)
{
    // "Tall" reaches 10 units above the owner; a wall stands there.
    const char* body = R"(<E><Spatial/><Collision>
        <Primitive Name="Small" Type="Box" Default="true"><Extents><Vector X="1" Y="1"/></Extents></Primitive>
        <Primitive Name="Tall" Type="Box"><Extents><Vector X="1" Y="6"/></Extents>
            <Offset><Vector Y="-5"/></Offset></Primitive></Collision></E>)";
    // The same wall and body are used twice. Without an attachment the switch has to wait for
    // room; with one it happens at once, although the wall is still in the way.
    for (bool attached : {false, true})
    {
        SCOPED_TRACE(attached ? "attached: at once" : "queued");
        ZEntity* wall = Place(kWallDef, ZVector3(0, -12, 0));
        ZEntity* entity = Place(body, ZVector3(0, 0, 0));
        if (attached)
            AddComponent<ZAttachmentComponent>(entity);
        ZCollisionComponent* collision = Collision(entity);
        const ZHashedString small("Small");
        const ZHashedString tall("Tall");
        ASSERT_EQ(collision->GetCurrentPrimitiveName(), small);
        // WouldOverlap can be asked about a primitive that is not the current one, without
        // switching to it.
        EXPECT_TRUE(collision->WouldOverlap(tall));
        EXPECT_FALSE(collision->WouldOverlap(small));

        collision->ActivatePrimitive(tall);
        if (!attached)
        {
            EXPECT_EQ(collision->QueuedPrimitive, tall);
            EXPECT_EQ(collision->GetCurrentPrimitiveName(), small);
            // A tick while the wall still stands there must neither switch nor drop the request.
            collision->Tick(0.1f, ZTickable::kPhaseFixed);
            EXPECT_EQ(collision->GetCurrentPrimitiveName(), small);
            // Moving the wall away makes room, but the switch itself is left to the next tick,
            // which picks up the queued name.
            Spatial(wall)->Current.Position = ZVector3(100, 0, 0);
            collision->Tick(0.1f, ZTickable::kPhaseLate);
        }
        // Both ways meet here: the queue is empty, "Tall" is current, and "Small" was disabled in
        // exchange, so the two are never left enabled together.
        EXPECT_TRUE(collision->QueuedPrimitive.IsNull());
        EXPECT_EQ(collision->GetCurrentPrimitiveName(), tall);
        EXPECT_TRUE(collision->FindPrimitive(tall)->IsEnabled());
        EXPECT_FALSE(collision->FindPrimitive(small)->IsEnabled());

        // Asking for the current one clears a queued request.
        collision->QueuedPrimitive = small;
        // The queue was already empty, so the test fills it by hand. Activating the primitive that
        // is current anyway must still withdraw the pending name.
        collision->ActivatePrimitive(tall);
        EXPECT_TRUE(collision->QueuedPrimitive.IsNull());
        // Clears the wall and the body away, so the second round meets just its own wall.
        DestroyLiveEntities();
    }
}

TEST_F(CollisionComponentTest, EnablingLeavesOtherExclusivePrimitivesOffAndDeliversTouches)
{
    ZEntity* neighbour = Place(kTouchDef, ZVector3(1, 0, 0));
    // Replacing zero characters inserts the text, here a second primitive just before the closing
    // tag. The position found in one temporary string fits the other because both are copies of
    // the same definition.
    ZEntity* entity = Place(std::string(kTouchDef).replace(std::string(kTouchDef).find("</Collision>"), 0,
                                                           R"(<Primitive Name="Spare" Type="Box"/>)"),
                            ZVector3(0, 0, 0));
    ZCollisionComponent* collision = Collision(entity);
    touchCallbacks = 0;
    // Set on this entity alone, so touches reported to the neighbour's component are not counted.
    collision->OnTouchCallback.function = &CountTouch;

    collision->SetEnabled(false);
    EXPECT_FALSE(Body(entity)->IsEnabled());
    EXPECT_FALSE(collision->FindPrimitive(ZHashedString("Spare"))->IsEnabled());
    // Neither the placement, although the two boxes overlap, nor the disabling has delivered a
    // touch.
    EXPECT_EQ(Count(entity, "Touches"), 0);

    collision->SetEnabled(true);
    EXPECT_TRUE(Body(entity)->IsEnabled());
    // "Spare" is exclusive like "Body". Enabling the component must bring back the current
    // primitive and not switch on both.
    EXPECT_FALSE(collision->FindPrimitive(ZHashedString("Spare"))->IsEnabled());
    // Each side touched the other and was touched by it.
    for (ZEntity* e : {entity, neighbour})
    {
        // One enabling reports the pair in both directions, so each entity gets one event of each
        // kind, and the common counter reaches 2.
        EXPECT_EQ(Count(e, "TouchedOther"), 1);
        EXPECT_EQ(Count(e, "TouchedBy"), 1);
        EXPECT_EQ(Count(e, "Touches"), 2);
    }
    EXPECT_EQ(touchCallbacks, 2);

    // Without an owner nothing is asked.
    Body(entity)->SetOwner(nullptr);
    // The count stays at 2, although the neighbour still overlaps the body.
    collision->SetEnabled(true);
    EXPECT_EQ(Count(entity, "Touches"), 2);
}

TEST_F(CollisionComponentTest, ATouchThatEnablesItsOwnCollisionAgainIsDeliveredOnce)
{
    std::string def = kTouchDef;
    // Puts an enabling action in front of the first counting action, so the entity enables its own
    // collision while a touch is being delivered. If the searched text were not in the definition,
    // find would return npos and replace would throw.
    def.replace(def.find(R"(<Action Text="add Self Touches 1"/>)"), 0, R"(<Action Text="collision Self enable"/>)");
    // The neighbour keeps the plain definition, so the repeated call comes from one side only.
    Place(kTouchDef, ZVector3(1, 0, 0));
    ZEntity* entity = Place(def, ZVector3(0, 0, 0));
    ZCollisionComponent* collision = Collision(entity);

    collision->SetEnabled(true);
    // Two touches, one per direction. A nested delivery would push the count above 2 or go on
    // without end.
    EXPECT_EQ(Count(entity, "Touches"), 2);
    EXPECT_TRUE(Body(entity)->IsEnabled());
    // Later calls deliver again, once each.
    collision->SetEnabled(true);
    // The guard against nesting must be released after the first call: 2 and 2 make 4. The body
    // was already enabled, so touches are delivered even when the enabled state does not change.
    EXPECT_EQ(Count(entity, "Touches"), 4);
}
