// The sweep and overlap queries through the collision registry.
#include <cmath>

#include "physics/PhysicsWorld.h"

namespace
{
// Keeps the records of the latest sweep in one list that the helpers and tests read. Touched and
// blocking objects come first, in the order they were met, followed by one final record with the
// place where the mover ended. Expected counts are therefore one higher than the number of objects
// met.
class CollisionQueryTest : public PhysicsWorld
{
protected:
    // Sweeps the entity's body from its position to the end (an owner
    // position) with the given options.
    bool Sweep(ZEntity* mover, const ZVector3& end, u32 options = 0)
    {
        // SweepInstance appends to the list it is given; without the reset, records of an earlier
        // sweep would be counted again.
        contacts.Reset();
        return ZCollision::SweepInstance(Body(mover), Spatial(mover)->Current.Position, end, Instances(), contacts,
                                         options, ~0u);
    }

    // Needs at least one record, since on an empty list the index would wrap around. After a sweep
    // the final record is there even if nothing was met.
    const ZCollisionContact& Last() const { return contacts[contacts.Count() - 1]; }
    // Meant for the records before the last: the final record names no other object.
    ZRTTIBase* OtherOf(u32 i) { return Resolve(contacts[i].Other); }

    ZArray<ZCollisionContact> contacts;
};
} // namespace

TEST_F(CollisionQueryTest, BlockingContactsAreCappedAtFive)
{
    // A shaft between two walls whose inner faces stand at x = -4 and 4: a
    // bouncing mover crosses it again and again and halts at the fifth
    // wall; a sliding one stops at the first.
    const char* tallWall = R"(<E><Spatial/><Collision Blocker="True"><Primitive Name="Body" Type="Box" Default="true">
        <Extents><Vector X="2" Y="50"/></Extents></Primitive></Collision></E>)";
    ZEntity* left = Place(tallWall, ZVector3(-6, 0, 0));
    ZEntity* right = Place(tallWall, ZVector3(6, 0, 0));
    // The first wall met is the right one, since the path leads towards x = 100. Bouncing then
    // alternates between the walls until the fifth contact ends the sweep.
    const struct
    {
        const char* response;
        u32 blocking;
        bool haltsAtContact; // else it slides on along the wall
    } cases[] = {{"bounce", 5, true}, {"slide", 1, false}, {"stop", 1, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.response);
        ZEntity* mover = Place(MoverDef(c.response), ZVector3(0, 0, 0));
        EXPECT_FALSE(Sweep(mover, ZVector3(100, 1, 0)));
        // The blocking contacts plus the final record. This must hold before the loop below may
        // index the list.
        ASSERT_EQ(contacts.Count(), c.blocking + 1);
        for (u32 i = 0; i < c.blocking; ++i)
            EXPECT_EQ(OtherOf(i), Body(i % 2 == 0 ? right : left)) << i;
        // The mover ends where the last contact put it.
        EXPECT_FLOAT_EQ(Last().Point.x, contacts[c.blocking - 1].Point.x);
        if (c.haltsAtContact)
        {
            EXPECT_FLOAT_EQ(Last().Point.y, contacts[c.blocking - 1].Point.y);
        }
        else
        {
            // The slide meets the wall at about y = 0.03, after 2.985 of the 100 units, and spends
            // the rest of its move along the wall.
            EXPECT_GT(Last().Point.y, contacts[c.blocking - 1].Point.y);
        }
        // Wall face 4, less the mover's half width 1 and the margin 0.015. The absolute value
        // makes the check hold for either wall.
        EXPECT_NEAR(std::fabs(Last().Point.x), 2.985f, 1e-4f);
        ZEntity::Destroy(mover);
    }
}

TEST_F(CollisionQueryTest, SlidingIntoACornerStopsThere)
{
    ZEntity* floor = Place(R"(<E><Spatial/><Collision Blocker="True"><Primitive Name="Body" Type="Box" Default="true">
        <Extents><Vector X="50" Y="2"/></Extents></Primitive></Collision></E>)",
                           ZVector3(0, 10, 0));
    ZEntity* wall = Place(kWallDef, ZVector3(20, 4, 0));
    ZEntity* mover = Place(MoverDef("slide"), ZVector3(0, 0, 0));
    // The diagonal path meets the floor first, at (6.985, 6.985). The slide along it then runs
    // into the wall, and with both directions closed the mover stays in the corner.
    EXPECT_FALSE(Sweep(mover, ZVector3(20, 20, 0)));
    ASSERT_EQ(contacts.Count(), 3u);
    EXPECT_EQ(OtherOf(0), Body(floor));
    EXPECT_EQ(OtherOf(1), Body(wall));
    EXPECT_NEAR(Last().Point.x, 14.985f, 1e-4f); // wall face 16, less 1 and the margin
    EXPECT_NEAR(Last().Point.y, 6.985f, 1e-4f); // floor top 8, less 1 and the margin
}

TEST_F(CollisionQueryTest, TouchOnlyObjectsOnceInPathOrder)
{
    // The farther one is made first, so it comes first in the registry.
    ZEntity* far = Place(kTouchDef, ZVector3(20, 0, 0));
    ZEntity* near = Place(kTouchDef, ZVector3(10, 0, 0));
    ZEntity* wall = Place(kWallDef, ZVector3(40, 0, 0));
    ZEntity* mover = Place(MoverDef("slide"), ZVector3(0, 0, 0));
    EXPECT_FALSE(Sweep(mover, ZVector3(60, 0, 0)));
    // Two touches, the blocking wall and the final record.
    ASSERT_EQ(contacts.Count(), 4u);
    EXPECT_EQ(OtherOf(0), Body(near));
    EXPECT_EQ(OtherOf(1), Body(far));
    EXPECT_EQ(OtherOf(2), Body(wall));
    // Wall face 36, less 1 and the margin: the two touched boxes on the way did not shorten the
    // move.
    EXPECT_NEAR(Last().Point.x, 34.985f, 1e-4f);
    // Touch-only contacts do not change the path.
    EXPECT_LT(contacts[0].Time, contacts[1].Time);
}

TEST_F(CollisionQueryTest, RidersAndBasesIgnoreEachOther)
{
    // The rule is not symmetrical. A platform ignores the riders based on it, while a rider still
    // hits its base, and so can stand on it, unless it has an attachment component.
    const struct
    {
        const char* what;
        bool based;
        bool riderSweeps; // else the platform sweeps
        bool attachment;
        bool hits;
    } cases[] = {
        {"platform into a stranger", false, false, false, true},
        {"platform into its rider", true, false, false, false},
        {"rider into its base", true, true, false, true},
        {"attached rider into its base", true, true, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZEntity* platform = Place(kPlatformDef, ZVector3(0, 0, 0));
        // This is where a rider comes to rest on the platform, so a short move of either one
        // towards the other is enough to meet.
        ZEntity* crate = Place(kRiderDef, ZVector3(0, -3.015f, 0));
        if (c.attachment)
            AddComponent<ZAttachmentComponent>(crate);
        if (c.based)
            Basing(crate)->BaseOn(ZHandle::FromObject(platform));
        // Y grows downwards: the rider sweeps down into the platform, or the platform sweeps up
        // into the rider.
        const bool free = c.riderSweeps ? Sweep(crate, ZVector3(0, 5, 0)) : Sweep(platform, ZVector3(0, -5, 0));
        EXPECT_EQ(free, !c.hits);
        DestroyLiveEntities();
    }
}

TEST_F(CollisionQueryTest, ResponsesOptionsAndTies)
{
    ZEntity* floor = Place(R"(<E><Spatial/><Collision Blocker="True"><Primitive Name="Body" Type="Box" Default="true">
        <Extents><Vector X="50" Y="2"/></Extents></Primitive></Collision></E>)",
                           ZVector3(0, 10, 0));
    // The mover meets the floor at (6.985, 6.985) with 13.015 left on each axis. A slide spends
    // the x part and ends at 20. A bounce also turns the y part round: 6.985 - 13.015 = -6.03.
    // Stopping drops the rest, and penetrating goes on to the target.
    const struct
    {
        const char* response;
        u32 options;
        ZVector3 end; // where the mover ends
    } cases[] = {
        {"slide", 0, {20, 6.985f, 0}},
        {"slide", 1, {6.985f, 6.985f, 0}}, // options bit 0: stops at the contact
        {"redirect", 0, {20, 6.985f, 0}},
        {"stop", 0, {6.985f, 6.985f, 0}},
        {"bounce", 0, {20, -6.03f, 0}},
        {"penetrate", 0, {20, 20, 0}},
        {"wobble", 0, {20, 6.985f, 0}}, // an unknown response slides
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.response) + (c.options ? " stopping" : ""));
        ZEntity* mover = Place(MoverDef(c.response), ZVector3(0, 0, 0));
        // False for penetrate too: the answer tells whether something was met, not whether the
        // target was reached.
        EXPECT_FALSE(Sweep(mover, ZVector3(20, 20, 0), c.options));
        EXPECT_EQ(OtherOf(0), Body(floor));
        EXPECT_NEAR(Last().Point.x, c.end.x, 1e-3f);
        EXPECT_NEAR(Last().Point.y, c.end.y, 1e-3f);
        ZEntity::Destroy(mover);
    }
}

TEST_F(CollisionQueryTest, PenetrateFindsTheNextSurface)
{
    ZEntity* first = Place(kWallDef, ZVector3(10, 0, 0));
    ZEntity* second = Place(kWallDef, ZVector3(30, 0, 0));
    ZEntity* mover = Place(MoverDef("penetrate"), ZVector3(0, 0, 0));
    EXPECT_FALSE(Sweep(mover, ZVector3(50, 0, 0)));
    // Each wall is recorded once, although the mover travels on through the first after its
    // contact.
    ASSERT_EQ(contacts.Count(), 3u);
    EXPECT_EQ(OtherOf(0), Body(first));
    EXPECT_EQ(OtherOf(1), Body(second));
    // The near face of the second wall is at 26; less 1 and the margin this gives 24.985.
    EXPECT_NEAR(contacts[1].Point.x, 24.985f, 1e-4f);
    EXPECT_FLOAT_EQ(Last().Point.x, 50.0f);
}

TEST_F(CollisionQueryTest, EqualTimesGoToTheEarlierCandidate)
{
    ZEntity* first = Place(kWallDef, ZVector3(10, 0, 0));
    Place(kWallDef, ZVector3(10, 0, 0));
    ZEntity* mover = Place(MoverDef("stop"), ZVector3(0, 0, 0));
    EXPECT_FALSE(Sweep(mover, ZVector3(20, 0, 0)));
    // The second wall is met at the same time but leaves no record, because the first has already
    // stopped the mover.
    ASSERT_EQ(contacts.Count(), 2u);
    EXPECT_EQ(OtherOf(0), Body(first));

    // Two touch-only boxes in the same place: both, the earlier first.
    DestroyLiveEntities();
    ZEntity* a = Place(kTouchDef, ZVector3(10, 0, 0));
    ZEntity* b = Place(kTouchDef, ZVector3(10, 0, 0));
    // The earlier mover was destroyed with the other entities, so the pointer needs a new one
    // before it is used again.
    mover = Place(MoverDef("stop"), ZVector3(0, 0, 0));
    // Touch-only boxes alone are enough to make the sweep answer false.
    EXPECT_FALSE(Sweep(mover, ZVector3(20, 0, 0)));
    ASSERT_EQ(contacts.Count(), 3u);
    EXPECT_EQ(OtherOf(0), Body(a));
    EXPECT_EQ(OtherOf(1), Body(b));
}

TEST_F(CollisionQueryTest, StartEqualToEndRecordsOnlyTheFinalRecord)
{
    Place(kWallDef, ZVector3(0, 0, 0)); // even inside a wall
    ZEntity* mover = Place(MoverDef("slide"), ZVector3(1, 2, 0));
    EXPECT_TRUE(Sweep(mover, ZVector3(1, 2, 0)));
    ASSERT_EQ(contacts.Count(), 1u);
    // An id of 0 marks the final record, which belongs to no object.
    EXPECT_EQ(contacts[0].Other.GetId(), 0u);
    EXPECT_FLOAT_EQ(contacts[0].Point.x, 1.0f);
    EXPECT_FLOAT_EQ(contacts[0].Point.y, 2.0f);
}

TEST_F(CollisionQueryTest, RecordsAlreadyInTheListKeepTheirPoints)
{
    // A mover whose box sits 3 units above its owner: the sweep works with
    // the offset and hands back owner positions, for its own records only.
    ZEntity* mover = Place(R"(<E><Spatial/><Collision><Primitive Name="Body" Type="Box" Default="true">
        <Extents><Vector X="1" Y="1"/></Extents><Offset><Vector Y="-3"/></Offset></Primitive></Collision></E>)",
                           ZVector3(0, 0, 0));
    // Placed at the height of the box, not of the owner, so the contact shows that the sweep
    // applies the offset.
    ZEntity* wall = Place(kWallDef, ZVector3(10, -3, 0));
    ZCollisionContact earlier;
    // A marker: if the offset were taken off this record too, its y would change from 7 to 10.
    earlier.Point = ZVector3(7, 7, 7);
    contacts.Reset();
    contacts.Add(earlier);
    // Called directly, because the fixture's Sweep would reset the list and remove the marker.
    EXPECT_FALSE(ZCollision::SweepInstance(Body(mover), ZVector3(0, 0, 0), ZVector3(20, 0, 0), Instances(),
                                           contacts, 0, ~0u));
    ASSERT_EQ(contacts.Count(), 3u);
    EXPECT_FLOAT_EQ(contacts[0].Point.x, 7.0f);
    EXPECT_FLOAT_EQ(contacts[0].Point.y, 7.0f);
    EXPECT_EQ(OtherOf(1), Body(wall));
    EXPECT_NEAR(contacts[1].Point.x, 4.985f, 1e-4f);
    // The box met the wall at y = -3; the record gives the owner's height, 0, with the offset
    // taken off again.
    EXPECT_NEAR(contacts[1].Point.y, 0.0f, 1e-5f);
    EXPECT_NEAR(Last().Point.y, 0.0f, 1e-5f);

    // Nothing met answers true, whatever the list held before.
    EXPECT_TRUE(ZCollision::SweepInstance(Body(mover), ZVector3(0, 0, 0), ZVector3(0, 20, 0), Instances(), contacts,
                                          0, ~0u));
    EXPECT_FLOAT_EQ(contacts[0].Point.x, 7.0f);
    // The second sweep added its own final record behind the older ones, so Last now belongs to
    // it.
    EXPECT_FLOAT_EQ(Last().Point.y, 20.0f);
}

TEST_F(CollisionQueryTest, MaskAndOverlaps)
{
    ZEntity* wall = Place(kWallDef, ZVector3(0, 0, 0));
    Body(wall)->SetFilter(4);
    ZEntity* mover = Place(MoverDef("slide"), ZVector3(-10, 0, 0));
    // Filter 4 is a single bit that mask 3, made of bits 1 and 2, does not contain. The half
    // widths 4 and 1 add up to 5, where touching edges still count. At 5.01 nothing is found, so
    // no margin is added here; 0.015 would have bridged the gap.
    const struct
    {
        const char* what;
        ZVector3 at;
        u32 mask;
        bool overlaps;
    } cases[] = {
        {"touching edge to edge", {5, 0, 0}, 4, true},
        {"just apart", {5.01f, 0, 0}, 4, false},
        {"inside", {1, 1, 0}, 4, true},
        {"mask without the filter's bit", {1, 1, 0}, 3, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        contacts.Reset();
        // Tests the body as if it stood at the given place; the mover itself stays at x = -10.
        EXPECT_EQ(ZCollision::QueryOverlaps(Body(mover), c.at, Instances(), contacts, 0, c.mask), c.overlaps);
        // Unlike a sweep, this query adds no final record, so the list stays empty when nothing
        // overlaps.
        ASSERT_EQ(contacts.Count(), c.overlaps ? 1u : 0u);
        if (c.overlaps)
        {
            EXPECT_EQ(OtherOf(0), Body(wall));
        }
    }
    // A disabled wall is not met by sweeps either.
    Body(wall)->SetEnabled(false);
    // The path leads straight through the wall, and Sweep's mask includes its filter bit, so it is
    // the disabled state that lets the mover pass.
    EXPECT_TRUE(Sweep(mover, ZVector3(10, 0, 0)));
}
