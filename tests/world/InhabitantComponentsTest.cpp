// Bullet streams, bounding, the sine-wave flyer, pop blocks, prizes, titles
// and lettering, on entities made from definition texts with the game's
// component table registered.
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "common/LogCapture.h"
#include "components/ZFacingComponent.h"
#include "components/ZHealthComponent.h"
#include "core/ZTickManager.h"
#include "entity/EntityWorld.h"
#include "entity/ZDataComponent.h"
#include "entity/ZDeleteComponent.h"
#include "game/world/InhabitantComponents.h"
#include "game/world/RoomMap.h"
#include "game/world/WorldRegistration.h"
#include "game/world/WorldServices.h"
#include "physics/ZCollisionComponent.h"
#include "physics/ZCollisionInstance.h"
#include "physics/ZCollisionTypes.h"
#include "physics/ZSpatialComponent.h"

namespace
{
// Builds entities from small definition texts, calls their components' Tick, PostTick or hooks by
// hand, and checks the resulting state against worked numbers. No world loop runs, so a test
// decides which component steps, in which phase and in which order. Shots are observed through
// host.spawnedEntities, the player through host.player, and the area through the RoomMap member,
// whose address is handed to the collision code. Much of this state outlives a single entity, so
// tests with several cases destroy the live entities, and clear the shot list where they count
// from zero, before the next one.
class InhabitantTest : public EntityWorld
{
protected:
    void SetUp() override
    {
        EntityWorld::SetUp();
        // Without this factory the definitions below could not create the game's own components,
        // such as Bullet, Bounding or Pop.
        ZComponentFactoryList().Add(&CreateGameComponent);
        // The entity that emitters fire. A test that wants another kind of shot defines this name
        // again before its first shot.
        Define("Bullet.zdd", "<E><Spatial/><Data/></E>");
    }
    void TearDown() override
    {
        // The collision code holds a plain pointer to the fixture's map, so it has to be cleared
        // before the fixture and its map go away.
        SetCollisionRoomMap(nullptr);
        EntityWorld::TearDown();
    }

    // An emitter at (40, 30) with the given stream children.
    BulletComponent* Emitter(const std::string& streams, bool spatial = true)
    {
        // With spatial false the Spatial child is left out altogether, so the emitter has no
        // position to fire from.
        const std::string text = std::string("<E>") +
                                 (spatial ? R"(<Spatial><Position><Vector X="40" Y="30"/></Position></Spatial>)" : "") +
                                 "<Bullet>" + streams + "</Bullet></E>";
        ZEntity* e = MakeFrom(text);
        // Null when the entity could not be made or has no Bullet component, which the callers
        // assert on.
        return e ? e->GetComponent<BulletComponent>() : nullptr;
    }

    // Defines a fresh file for each text (the data-file cache keeps what it
    // read under a name) and makes its entity.
    ZEntity* MakeFrom(const std::string& text)
    {
        // The counter belongs to the fixture and goes up before use, so the names run Made1.zdd,
        // Made2.zdd and so on within one test.
        const std::string name = "Made" + std::to_string(++made) + ".zdd";
        Define(name.c_str(), text.c_str());
        return Make<ZEntity>(name.c_str());
    }

    // A running total of what the host has spawned. Destroying the entities is a separate step
    // from clearing this list.
    u32 Shots() const { return host.spawnedEntities.Count(); }

    // The current area's bounds in the room map the world reads, in the
    // current room's frame.
    void SetArea(f32 left, f32 top, f32 right, f32 bottom)
    {
        // The array's order is top, bottom, left, right, which differs from the order of the
        // parameters.
        map.AreaBounds[0] = top;
        map.AreaBounds[1] = bottom;
        map.AreaBounds[2] = left;
        map.AreaBounds[3] = right;
        // The pointer is passed, not a copy, so later writes to the map's bounds are seen without
        // setting it again.
        SetCollisionRoomMap(&map);
    }

    static ZSpatialComponent* Spatial(ZEntity* e) { return e->GetComponent<ZSpatialComponent>(); }

    RoomMap map;
    int made = 0;
};

// ------------------------------------------------------------ bullets

TEST_F(InhabitantTest, StreamTimingFollowsPhaseAndRate)
{
    // The expected numbers are running totals, not shots per step. The times are sums of powers of
    // two, so floats hold them exactly and a shot due right at the end of a step belongs to that
    // step. With phase 0.5 and steps of 0.25, the shots at 0.5, 1.5 and 2.5 s fall in steps 2, 6
    // and 10. In the last row the first step covers 0.0625, 0.1875 and 0.3125 s, which makes three
    // shots, and the second covers the next three.
    struct Case
    {
        const char* stream;
        f32 dt;
        std::vector<u32> shotsAfterEachStep;
    } cases[] = {
        // Phase 0: the first step fires, the next one second later.
        {R"(<Stream Rate="1"/>)", 0.25f, {1, 1, 1, 2, 2}},
        // Phase 0.5, rate 1: at 0.5, 1.5, 2.5 s.
        {R"(<Stream Rate="1" Phase="0.5"/>)", 0.25f, {0, 1, 1, 1, 1, 2, 2, 2, 2, 3}},
        // A step longer than the rate fires several shots at once.
        {R"(<Stream Rate="0.125" Phase="0.0625"/>)", 0.375f, {3, 6}},
    };
    for (const Case& c : cases)
    {
        // The totals of a case have to start from zero, whatever the case before it fired.
        host.spawnedEntities.Clear();
        BulletComponent* bullet = Emitter(c.stream);
        ASSERT_NE(bullet, nullptr) << c.stream;
        std::vector<u32> got;
        for (size_t i = 0; i < c.shotsAfterEachStep.size(); ++i)
        {
            bullet->Tick(c.dt, ZTickable::kPhaseFixed);
            bullet->Tick(c.dt, ZTickable::kPhaseLate); // fires only in the fixed step
            got.push_back(Shots());
        }
        EXPECT_EQ(got, c.shotsAfterEachStep) << c.stream;
        DestroyLiveEntities();
    }
}

TEST_F(InhabitantTest, ShotsLeaveFromTheEmitterAtTheirAngleSpeedAndGravity)
{
    // Angles are in degrees and turn counter-clockwise on the screen. Since Y grows downwards, 90
    // gives a velocity of -100 in Y and 270 a positive one. Gravity goes straight into the
    // vertical acceleration, and a missing Angle counts as 0, as the last row shows.
    struct Case
    {
        const char* stream;
        f32 vx, vy, ay;
        i32 bounces;
    } cases[] = {
        {R"(<Stream Rate="1" Speed="100" Angle="0"/>)", 100.0f, 0.0f, 0.0f, 0},
        {R"(<Stream Rate="1" Speed="100" Angle="90"/>)", 0.0f, -100.0f, 0.0f, 0},
        {R"(<Stream Rate="1" Speed="100" Angle="180"/>)", -100.0f, 0.0f, 0.0f, 0},
        {R"(<Stream Rate="1" Speed="50" Angle="270" Gravity="200" Bounces="3"/>)", 0.0f, 50.0f, 200.0f, 3},
        {R"(<Stream Rate="1" Speed="10" Gravity="-40"/>)", 10.0f, 0.0f, -40.0f, 0},
    };
    for (const Case& c : cases)
    {
        host.spawnedEntities.Clear();
        BulletComponent* bullet = Emitter(c.stream);
        ASSERT_NE(bullet, nullptr);
        // With no Phase the countdown starts at 0, so even this short step fires, and with a rate
        // of one second it fires just once.
        bullet->Tick(1.0f / 60.0f, ZTickable::kPhaseFixed);
        ASSERT_EQ(Shots(), 1u) << c.stream;
        ZEntity* shot = host.spawnedEntities[0];
        const ZSpatialState& s = Spatial(shot)->Current;
        // The components come from a sine and cosine of a converted angle, so 90 degrees does not
        // give an exact 0 in X.
        EXPECT_NEAR(s.Velocity.x, c.vx, 0.01f) << c.stream;
        EXPECT_NEAR(s.Velocity.y, c.vy, 0.01f) << c.stream;
        EXPECT_FLOAT_EQ(s.Acceleration.y, c.ay) << c.stream;
        // The shot stands exactly on the emitter: the step that fires it does not also move it
        // along.
        EXPECT_FLOAT_EQ(s.Position.x, 40.0f);
        EXPECT_FLOAT_EQ(s.Position.y, 30.0f);
        // No interpolation from the definition's origin.
        EXPECT_FLOAT_EQ(Spatial(shot)->Previous.Position.x, 40.0f);
        // The bounce count travels with the shot as a datum, and it is there with the value 0 even
        // when the stream names no Bounces.
        ZDatum bounces;
        ASSERT_TRUE(shot->GetComponent<ZDataComponent>()->GetDatum(ZHashedString("Bounces"), bounces));
        EXPECT_EQ(bounces.intValue, c.bounces) << c.stream;
        DestroyLiveEntities();
    }
}

TEST_F(InhabitantTest, StreamsFireIndependentlyAndASecondDefinitionAppends)
{
    BulletComponent* bullet = Emitter(R"(<Stream Rate="1"/><Stream Rate="0.5" Phase="0.25"/>)");
    ASSERT_NE(bullet, nullptr);
    ASSERT_EQ(bullet->streams.Count(), 2u);
    // Four quarter steps: the first stream fires in steps 1 and 4, the
    // second in steps 1 and 3.
    std::vector<u32> got;
    for (int i = 0; i < 4; ++i)
    {
        bullet->Tick(0.25f, ZTickable::kPhaseFixed);
        got.push_back(Shots());
    }
    // Both streams fire in step 1 and neither in step 2; then the second adds one in step 3 and
    // the first adds one in step 4.
    EXPECT_EQ(got, (std::vector<u32>{2, 2, 3, 4}));

    // Defining the component again keeps the two streams it has and adds the two new ones, so
    // definitions can be layered.
    bullet->Define(Node(R"(<Bullet><Stream Rate="1"/><Stream Rate="2"/></Bullet>)"), false);
    EXPECT_EQ(bullet->streams.Count(), 4u);
}

// Aim turns the listed streams of its emitter at the middle of the
// player's body box, wherever the box sits around the player's position;
// the emitter then fires along the turned angle. Words that are no index
// are skipped with a log line; without a player nothing turns.
TEST_F(InhabitantTest, AimTurnsTheListedStreamsAtThePlayersBody)
{
    // The offset moves the box's middle away from the entity's position, so a component that aimed
    // at the position instead would get another angle and fail. From the emitter, the position
    // (10, 68) lies at about -128 degrees.
    Define("Target.zdd", R"(<E><Spatial/><Collision><Primitive Name="Body" Type="Box" Default="true">
        <Extents><Vector X="3" Y="8"/></Extents><Offset><Vector X="0" Y="-8"/></Offset></Primitive></Collision></E>)");
    ZEntity* target = Make<ZEntity>("Target.zdd");
    ASSERT_NE(target, nullptr);
    Spatial(target)->Current.Position = ZVector3(10.0f, 68.0f, 0.0f);
    // The middle is taken from the box's own bounds rather than worked out from the offset.
    // Sweeping from the position to the same position gives the box at rest.
    const ZVector3 body = [&] {
        ZCollisionBounds b;
        ZCollisionInstance* box = target->GetComponent<ZCollisionComponent>()->GetCurrentPrimitive();
        box->GetSweptBounds(b, Spatial(target)->Current.Position, Spatial(target)->Current.Position,
                            ZCollisionInterface::kBoundsOffset);
        return ZVector3((b.Min.x + b.Max.x) * 0.5f, (b.Min.y + b.Max.y) * 0.5f, 0.0f);
    }();
    // Y is negated because angles turn counter-clockwise while Y grows downwards, and the division
    // turns radians into degrees. The result lies between -180 and 180, and the checks below
    // compare plain numbers, so the same direction written with a full turn added would not match.
    const f32 toBody = std::atan2(-(body.y - 30.0f), body.x - 40.0f) / 0.0174533f;
    // The two streams start at 180 and 200 degrees, so those values mean a stream was left alone.
    // Without a Streams attribute both are turned. Index 7 is a proper number with no stream
    // behind it and is passed over silently, while x, -2 and 1e40 are no indices and log one line
    // each, leaving the 1 among them to work.
    const struct
    {
        const char* aim;
        bool player;
        f32 first, second;
        int logged;
    } cases[] = {
        {R"(<Aim Streams="1"/>)", true, 180.0f, toBody, 0},
        {R"(<Aim/>)", true, toBody, toBody, 0},
        {R"(<Aim Streams="0, 7"/>)", true, toBody, 200.0f, 0},
        {R"(<Aim Streams="x 1 -2 1e40"/>)", true, 180.0f, toBody, 3},
        {R"(<Aim/>)", false, 180.0f, 200.0f, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.aim);
        // Capturing starts before the entity is made, because the bad words are logged while the
        // definition is read and not during the tick.
        LogCapture log;
        // An empty handle stands for there being no player.
        host.player = c.player ? ZHandle::FromObject(target) : ZHandle();
        ZEntity* e = MakeFrom(std::string(R"(<E><Spatial><Position><Vector X="40" Y="30"/></Position></Spatial>)") +
                              R"(<Bullet><Stream Rate="1" Speed="50" Angle="180"/>)" +
                              R"(<Stream Rate="1" Speed="50" Angle="200"/></Bullet>)" + c.aim + "</E>");
        ASSERT_NE(e, nullptr);
        AimComponent* aim = e->GetComponent<AimComponent>();
        BulletComponent* bullet = e->GetComponent<BulletComponent>();
        ASSERT_NE(aim, nullptr);
        ASSERT_NE(bullet, nullptr);
        EXPECT_EQ(log.Count("Aim: "), c.logged);
        // The emitter itself is not ticked here; the aim writes the new angle into the stream,
        // where it can be read without firing.
        aim->Tick(1.0f / 60.0f, ZTickable::kPhaseFixed);
        EXPECT_NEAR(bullet->streams[0].angle, c.first, 0.01f);
        EXPECT_NEAR(bullet->streams[1].angle, c.second, 0.01f);
    }
    // A shot of the turned stream flies at the body.
    host.player = ZHandle::FromObject(target);
    ZEntity* e = MakeFrom(std::string(R"(<E><Spatial><Position><Vector X="40" Y="30"/></Position></Spatial>)") +
                          R"(<Bullet><Stream Rate="1" Speed="50" Angle="0"/></Bullet><Aim/></E>)");
    ASSERT_NE(e, nullptr);
    // The count before the shot is also the index the new shot gets in the list.
    const u32 before = Shots();
    // The aim has to go first: the emitter fires along the angle the stream holds at that moment,
    // which would still be 0.
    e->GetComponent<AimComponent>()->Tick(1.0f / 60.0f, ZTickable::kPhaseFixed);
    e->GetComponent<BulletComponent>()->Tick(0.01f, ZTickable::kPhaseFixed);
    ASSERT_EQ(Shots(), before + 1);
    ZEntity* shot = DynamicCast<ZEntity>(host.spawnedEntities[before]);
    ASSERT_NE(shot, nullptr);
    const ZVector3 v = Spatial(shot)->Current.Velocity;
    const ZVector3 way(body.x - 40.0f, body.y - 30.0f, 0.0f);
    // The cross product is 0 when the velocity and the way to the body lie on one line. That also
    // holds for a shot flying directly away, so the dot product below has to be positive as well.
    EXPECT_NEAR(v.x * way.y - v.y * way.x, 0.0f, 0.01f) << "along the line to the body";
    EXPECT_GT(v.x * way.x + v.y * way.y, 0.0f) << "towards it";
}

TEST_F(InhabitantTest, AShotWithoutSpatialOrDataGetsThem)
{
    // This replaces the fixture's shot with an empty one. It has to happen before anything is
    // fired, since the cache keeps the text it has read under a name.
    Define("Bullet.zdd", "<E/>");
    BulletComponent* bullet = Emitter(R"(<Stream Rate="1" Bounces="2"/>)");
    bullet->Tick(0.1f, ZTickable::kPhaseFixed);
    ASSERT_EQ(Shots(), 1u);
    EXPECT_NE(host.spawnedEntities[0]->GetComponent<ZSpatialComponent>(), nullptr);
    EXPECT_TRUE(host.spawnedEntities[0]->GetComponent<ZDataComponent>()->HasDatum(ZHashedString("Bounces")));
}

TEST_F(InhabitantTest, AnEmitterWithoutSpatialFiresNothingAndKeepsItsCountdown)
{
    BulletComponent* bullet = Emitter(R"(<Stream Rate="1" Phase="0.5"/>)", false);
    bullet->Tick(1.0f, ZTickable::kPhaseFixed);
    EXPECT_EQ(Shots(), 0u);
    // The step was long enough to reach the shot at 0.5 s, yet the countdown still holds its
    // phase. An emitter with no position does not use up its waiting time.
    EXPECT_FLOAT_EQ(bullet->streams[0].countdown, 0.5f);
}

// A stream that cannot wait between shots is refused; the others stay, and
// no stream can hold one step in its firing loop.
TEST_F(InhabitantTest, StreamsThatWouldNeverStopFiringAreRefusedOrBounded)
{
    // The refused values are zero, negative, not a number, infinite, too large for a float (1e39
    // is beyond its limit of about 3.4e38) and missing. A phase has to fit into a float too.
    const char* refused[] = {
        R"(<Stream Rate="0"/>)",
        R"(<Stream Rate="-1"/>)",
        R"(<Stream Rate="nan"/>)",
        R"(<Stream Rate="inf"/>)",
        R"(<Stream Rate="1e39"/>)",
        R"(<Stream Rate="1" Phase="-1e39"/>)",
        R"(<Stream/>)",
    };
    for (const char* stream : refused)
    {
        // A good stream follows the refused one. The single stream left, with a rate of 2, shows
        // that the bad one went without taking its neighbour along.
        BulletComponent* bullet = Emitter(std::string(stream) + R"(<Stream Rate="2"/>)");
        ASSERT_NE(bullet, nullptr);
        ASSERT_EQ(bullet->streams.Count(), 1u) << stream;
        EXPECT_FLOAT_EQ(bullet->streams[0].rate, 2.0f);
        DestroyLiveEntities();
    }

    // The firing loop adds the rate to the countdown until that is positive. Near -1000
    // neighbouring floats lie about 0.00006 apart, so adding 1e-30 changes nothing and the loop
    // would never end by itself. The maximum is an upper limit, and each case must still fire at
    // least once.
    struct Bounded
    {
        const char* stream;
        u32 maxShots;
    } bounded[] = {
        // A rate too small to move the countdown stops after one shot.
        {R"(<Stream Rate="1e-30" Phase="-1000"/>)", 1},
        // A huge negative phase fires at most the cap per step.
        {R"(<Stream Rate="1" Phase="-1e9"/>)", BulletComponent::kMaxShotsPerStep},
    };
    for (const Bounded& b : bounded)
    {
        host.spawnedEntities.Clear();
        BulletComponent* bullet = Emitter(b.stream);
        bullet->Tick(1.0f / 60.0f, ZTickable::kPhaseFixed);
        EXPECT_GE(Shots(), 1u) << b.stream;
        EXPECT_LE(Shots(), b.maxShots) << b.stream;
        DestroyLiveEntities();
    }
}

// ----------------------------------------------------------- bounding

// A box of 8 x 8 around the position and a sprite without frames (a point
// at the position), in an area of one room.
TEST_F(InhabitantTest, BoundingDeletesOnlyWhatHasLeftByACountedEdge)
{
    SetArea(0.0f, 0.0f, 256.0f, 208.0f);
    // The box reaches 4 to each side of the position, and an entity goes only when the box lies
    // wholly beyond an edge. At y 212 its top edge is at 208, still touching the area, so it
    // stays; at 213 the edge is at 209 and it goes. An ignored edge does not shield the others:
    // with IgnoreTop an entity far above is still deleted once it is past the left side. The flag
    // is true for that word in either case of letters and for nothing like "yes".
    struct Case
    {
        const char* flags;
        f32 x, y;
        bool deleted;
    } cases[] = {
        // Box right edge on the room's left edge: not yet.
        {"", -4.0f, 100.0f, false},
        {"", -5.0f, 100.0f, true},
        {"", 261.0f, 100.0f, true},
        {"", 100.0f, -5.0f, true},
        {"", 100.0f, 213.0f, true},
        {"", 100.0f, 212.0f, false},
        {R"(IgnoreTop="true")", 100.0f, -500.0f, false},
        {R"(IgnoreTop="true")", -50.0f, -500.0f, true},
        {R"(IgnoreBottom="TRUE")", 100.0f, 500.0f, false},
        {R"(IgnoreSides="true")", -50.0f, 100.0f, false},
        {R"(IgnoreSides="yes")", -50.0f, 100.0f, true},
    };
    for (const Case& c : cases)
    {
        std::string text = std::string("<E><Spatial><Position><Vector X=\"") + std::to_string(c.x) + "\" Y=\"" +
                           std::to_string(c.y) + "\"/></Position></Spatial><Delete/><Anim/>" +
                           R"(<Collision><Primitive Name="Body" Type="Box" Default="true"><Extents><Vector X="4" Y="4"/></Extents></Primitive></Collision>)" +
                           "<Bounding " + c.flags + "/></E>";
        ZEntity* e = MakeFrom(text);
        ASSERT_NE(e, nullptr);
        // One tick is enough, since without MayStartOutside an entity that begins outside is
        // deleted at its first look.
        e->GetComponent<BoundingComponent>()->Tick(1.0f / 60.0f, ZTickable::kPhaseFixed);
        EXPECT_EQ(e->GetComponent<ZDeleteComponent>()->IsDead(), c.deleted) << c.flags << " " << c.x << "," << c.y;
        DestroyLiveEntities();
    }
}

// The area's bounds come from the room map: an area of two rooms side by
// side, entered from its left room (0 to 512) or its right room (-256 to
// 256), and one of two rooms stacked, entered from below.
TEST_F(InhabitantTest, BoundingReadsTheCurrentAreaFromTheRoomMap)
{
    // The left, top, right, bottom values are the area's and x, y the entity's, all in the current
    // room's frame, which is why an area can begin at -256 or -208. At x 262 the box has left the
    // first 256 pixels altogether and survives because the area goes on to 512. At 516 its left
    // edge is exactly on 512 and it stays, while at 517 it is gone. At -213 the bottom edge is at
    // -209, just above an area that begins at -208.
    struct Case
    {
        f32 left, top, right, bottom;
        f32 x, y;
        bool deleted;
    } cases[] = {
        {0.0f, 0.0f, 512.0f, 208.0f, 300.0f, 100.0f, false},  // in the second room
        {0.0f, 0.0f, 512.0f, 208.0f, 262.0f, 100.0f, false},  // crossing into it
        {0.0f, 0.0f, 512.0f, 208.0f, 516.0f, 100.0f, false},  // touching the right edge
        {0.0f, 0.0f, 512.0f, 208.0f, 517.0f, 100.0f, true},
        {-256.0f, 0.0f, 256.0f, 208.0f, -100.0f, 100.0f, false},
        {-256.0f, 0.0f, 256.0f, 208.0f, -261.0f, 100.0f, true},
        {-256.0f, 0.0f, 256.0f, 208.0f, 261.0f, 100.0f, true},
        {0.0f, -208.0f, 256.0f, 208.0f, 100.0f, -150.0f, false},
        {0.0f, -208.0f, 256.0f, 208.0f, 100.0f, -213.0f, true},
    };
    for (const Case& c : cases)
    {
        SetArea(c.left, c.top, c.right, c.bottom);
        std::string text = std::string("<E><Spatial><Position><Vector X=\"") + std::to_string(c.x) + "\" Y=\"" +
                           std::to_string(c.y) + "\"/></Position></Spatial><Delete/><Anim/>" +
                           R"(<Collision><Primitive Name="Body" Type="Box" Default="true"><Extents><Vector X="4" Y="4"/></Extents></Primitive></Collision>)" +
                           "<Bounding/></E>";
        ZEntity* e = MakeFrom(text);
        ASSERT_NE(e, nullptr);
        e->GetComponent<BoundingComponent>()->Tick(1.0f / 60.0f, ZTickable::kPhaseFixed);
        EXPECT_EQ(e->GetComponent<ZDeleteComponent>()->IsDead(), c.deleted)
            << c.left << ".." << c.right << " x " << c.top << ".." << c.bottom << " at " << c.x << "," << c.y;
        DestroyLiveEntities();
    }

    // Without a room map there is no area to leave.
    SetCollisionRoomMap(nullptr);
    ZEntity* e = MakeFrom(R"(<E><Spatial><Position><Vector X="-5000" Y="100"/></Position></Spatial><Delete/><Anim/><Collision><Primitive Name="B" Type="Box" Default="true"><Extents><Vector X="4" Y="4"/></Extents></Primitive></Collision><Bounding/></E>)");
    e->GetComponent<BoundingComponent>()->Tick(1.0f / 60.0f, ZTickable::kPhaseFixed);
    EXPECT_FALSE(e->GetComponent<ZDeleteComponent>()->IsDead());
}

TEST_F(InhabitantTest, BoundingMayStartOutsideAndNeedsBothBoxes)
{
    SetArea(0.0f, 0.0f, 256.0f, 208.0f);
    // The entity stands at x -50, so its box ends at -46, outside the area. That makes the parts
    // listed here the only thing that decides whether it is deleted.
    struct Case
    {
        const char* parts;
        bool deletedAtOnce;
    } cases[] = {
        {R"(<Anim/><Collision><Primitive Name="B" Type="Box" Default="true"><Extents><Vector X="4" Y="4"/></Extents></Primitive></Collision><Bounding/>)",
         true},
        {R"(<Anim/><Collision><Primitive Name="B" Type="Box" Default="true"><Extents><Vector X="4" Y="4"/></Extents></Primitive></Collision><Bounding MayStartOutside="true"/>)",
         false},
        // Without a collision primitive or without a sprite: never.
        {R"(<Anim/><Bounding/>)", false},
        {R"(<Collision><Primitive Name="B" Type="Box" Default="true"><Extents><Vector X="4" Y="4"/></Extents></Primitive></Collision><Bounding/>)",
         false},
    };
    for (const Case& c : cases)
    {
        ZEntity* e = MakeFrom(std::string(R"(<E><Spatial><Position><Vector X="-50" Y="100"/></Position></Spatial><Delete/>)") +
                              c.parts + "</E>");
        BoundingComponent* bounding = e->GetComponent<BoundingComponent>();
        ZDeleteComponent* del = e->GetComponent<ZDeleteComponent>();
        // A step of zero length will do, because the test compares positions and does not depend
        // on time.
        bounding->Tick(0.0f, ZTickable::kPhaseFixed);
        EXPECT_EQ(del->IsDead(), c.deletedAtOnce) << c.parts;
        DestroyLiveEntities();
    }

    // Started outside: survives until it has been in and left again.
    ZEntity* e = MakeFrom(R"(<E><Spatial><Position><Vector X="-50" Y="100"/></Position></Spatial><Delete/><Anim/><Collision><Primitive Name="B" Type="Box" Default="true"><Extents><Vector X="4" Y="4"/></Extents></Primitive></Collision><Bounding MayStartOutside="true"/></E>)");
    BoundingComponent* bounding = e->GetComponent<BoundingComponent>();
    ZDeleteComponent* del = e->GetComponent<ZDeleteComponent>();
    bounding->Tick(0.0f, ZTickable::kPhaseFixed);
    bounding->Tick(0.0f, ZTickable::kPhaseLate);
    EXPECT_FALSE(del->IsDead());
    // The position is moved by hand, into the area and then out on the far side. The tick in
    // between matters: it is where the component notices that the entity has been inside, and
    // without it the jump to 300 would still count as not having entered.
    Spatial(e)->Current.Position.x = 100.0f;
    bounding->Tick(0.0f, ZTickable::kPhaseFixed);
    EXPECT_FALSE(del->IsDead());
    Spatial(e)->Current.Position.x = 300.0f;
    bounding->Tick(0.0f, ZTickable::kPhaseFixed);
    EXPECT_TRUE(del->IsDead());
}

// -------------------------------------------------------------- flyers

TEST_F(InhabitantTest, FlyerEntersFromItsSideOnTheAreasMiddle)
{
    // The wave's turning rate in radians per second, tied to the flight speed: 64 * pi / 48 is
    // about 4.19, so one wave takes 1.5 seconds and 96 pixels of flight. Its sign follows the
    // horizontal speed, hence the negated value for a flyer heading right.
    const f32 k = -64.0f * 3.14159265f / 48.0f;
    // A leftward flyer starts 16 pixels beyond the right edge, at 272, and a rightward one 16
    // before the left edge. The height is the mean of top and bottom, so an area from 208 to 416
    // gives 312.
    struct Case
    {
        f32 top, bottom;
        bool leftward;
        f32 x, y, vx;
    } cases[] = {
        {0.0f, 208.0f, true, 256.0f + 16.0f, 104.0f, -64.0f},
        {0.0f, 208.0f, false, -16.0f, 104.0f, 64.0f},
        // An area entered from a lower room: its middle, not its bottom edge.
        {208.0f, 416.0f, true, 256.0f + 16.0f, 312.0f, -64.0f},
    };
    SetCollisionRoomMap(&map);
    Define("Flyer.zdd", R"(<E><Spatial/><Facing/><Health/></E>)");
    for (const Case& c : cases)
    {
        // The map was handed over before the loop; these writes reach the component because it
        // reads the bounds through that pointer when it places the flyer.
        map.AreaBounds[0] = c.top;
        map.AreaBounds[1] = c.bottom;
        map.AreaBounds[2] = 0.0f;
        map.AreaBounds[3] = 256.0f;
        ZEntity* e = Make<ZEntity>("Flyer.zdd");
        // The component is added after the entity is made, so that the test can choose the side
        // with Place instead of taking the one a loaded flyer picks.
        SineWaveComponent* flyer = AddComponent<SineWaveComponent>(e);
        flyer->Place(c.leftward);
        // A step of zero length sets the speeds without moving anything on, which lets the
        // starting place and the wave's first speed be checked together.
        flyer->Tick(0.0f, ZTickable::kPhaseFixed);
        const ZSpatialState& s = Spatial(e)->Current;
        EXPECT_FLOAT_EQ(s.Position.x, c.x);
        EXPECT_FLOAT_EQ(s.Position.y, c.y);
        EXPECT_FLOAT_EQ(s.Velocity.x, c.vx);
        // At time 0 the flyer crosses the middle height, where its vertical speed is greatest: 40
        // times the rate, about 167.6, upwards when it heads left and downwards when it heads
        // right.
        EXPECT_NEAR(s.Velocity.y, 40.0f * (c.leftward ? k : -k), 1e-3f);
        EXPECT_EQ(e->GetComponent<ZFacingComponent>()->facing,
                  c.leftward ? ZFacingComponent::kLeft : ZFacingComponent::kRight);
        DestroyLiveEntities();
    }
}

TEST_F(InhabitantTest, FlyerLoadedPlacesItselfAndWaves)
{
    SetCollisionRoomMap(&map);
    // Just the bottom and the right are written. The expected height of 104 and the start at -16
    // rely on the top and left being 0 in a new map.
    map.AreaBounds[1] = 208.0f;
    map.AreaBounds[3] = 256.0f;
    Define("Flyer.zdd", R"(<E><Spatial/><Facing/><SineWave/></E>)");
    ZEntity* e = Make<ZEntity>("Flyer.zdd");
    SineWaveComponent* flyer = e->GetComponent<SineWaveComponent>();
    ASSERT_NE(flyer, nullptr);
    EXPECT_EQ(flyer->GetTickPriority(), -50);
    // This is a reference, so the checks after the tick below read the new speed and acceleration.
    const ZSpatialState& s = Spatial(e)->Current;
    // Either side is accepted, because a flyer loaded from its definition chooses the side itself.
    EXPECT_TRUE(s.Position.x == 272.0f || s.Position.x == -16.0f);
    EXPECT_FLOAT_EQ(s.Position.y, 104.0f);
    // The previous position is placed along with the current one, so the flyer is not drawn
    // sliding in from the origin.
    EXPECT_FLOAT_EQ(Spatial(e)->Previous.Position.x, s.Position.x);
    // A quarter wave later the height's speed is 0 and it accelerates back.
    flyer->Tick(0.375f, ZTickable::kPhaseFixed);
    EXPECT_NEAR(s.Velocity.y, 0.0f, 1e-3f);
    // The direction of the acceleration depends on the side the flyer came from, so only its size
    // is checked.
    EXPECT_GT(std::fabs(s.Acceleration.y), 1.0f);
}

TEST_F(InhabitantTest, FlyerWithoutSpeedOrSpatialOrWhileStunned)
{
    SetCollisionRoomMap(&map);
    // No facing: nothing gives it a speed, so k is 0 and it does not bob.
    Define("Flyer.zdd", R"(<E><Spatial/></E>)");
    ZEntity* still = Make<ZEntity>("Flyer.zdd");
    SineWaveComponent* flyer = AddComponent<SineWaveComponent>(still);
    flyer->Place(true);
    flyer->Tick(0.5f, ZTickable::kPhaseFixed);
    EXPECT_FLOAT_EQ(Spatial(still)->Current.Velocity.y, 0.0f);
    // After Place and half a second of ticking the x is still the 0 it was made with.
    EXPECT_FLOAT_EQ(Spatial(still)->Current.Position.x, 0.0f);

    // No spatial: the wave time runs, nothing is placed or moved.
    Define("Ghost.zdd", R"(<E/>)");
    SineWaveComponent* ghost = AddComponent<SineWaveComponent>(Make<ZEntity>("Ghost.zdd"));
    ghost->Place(false);
    ghost->Tick(0.5f, ZTickable::kPhaseFixed);
    EXPECT_FLOAT_EQ(ghost->time, 0.5f);

    // Stunned: hangs still and its time stands.
    Define("Hurt.zdd", R"(<E><Spatial/><Facing/><Health/></E>)");
    ZEntity* hurt = Make<ZEntity>("Hurt.zdd");
    SineWaveComponent* wave = AddComponent<SineWaveComponent>(hurt);
    wave->Place(true);
    // An undisturbed step first, so the wave time is 0.25 and the flyer has a speed for the stun
    // to stop.
    wave->Tick(0.25f, ZTickable::kPhaseFixed);
    hurt->GetComponent<ZHealthComponent>()->remainingStun = 0.5f;
    wave->Tick(0.25f, ZTickable::kPhaseFixed);
    // The time did not move on during the stun, so the wave later continues from where it was.
    EXPECT_FLOAT_EQ(wave->time, 0.25f);
    const ZSpatialState& s = Spatial(hurt)->Current;
    // The speeds and accelerations are compared exactly, since a stunned flyer has them set to 0
    // rather than worked out.
    for (f32 v : {s.Velocity.x, s.Velocity.y, s.Velocity.z, s.Acceleration.x, s.Acceleration.y, s.Acceleration.z})
        EXPECT_EQ(v, 0.0f);
    // Not in the late phase.
    hurt->GetComponent<ZHealthComponent>()->remainingStun = 0.0f;
    wave->Tick(0.25f, ZTickable::kPhaseLate);
    EXPECT_FLOAT_EQ(wave->time, 0.25f);
}

// ----------------------------------------------------------------- pops

TEST_F(InhabitantTest, PopBlocksPopOnlyFromBelow)
{
    // Y grows downwards, so a response normal of (0, 1) pushes the mover down, as when it hits the
    // block from underneath. The normal has to point down steeply enough: a corner hit at 45
    // degrees, with about 0.707 in Y, passes through, while 0.8 pops the block.
    struct Case
    {
        ZVector3 normal;
        bool blocks, popped;
    } cases[] = {
        {ZVector3(0.0f, 1.0f, 0.0f), true, true},
        {ZVector3(0.0f, -1.0f, 0.0f), false, false},
        {ZVector3(1.0f, 0.0f, 0.0f), false, false},
        {ZVector3(0.7071070f, 0.7071070f, 0.0f), false, false},
        {ZVector3(0.6f, 0.8f, 0.0f), true, true},
    };
    const char* text =
        R"(<E><Spatial/><Data/><Pop><Event Name="OnPop"><Action Text="add Self Pops 1"/></Event></Pop>)"
        R"(<Collision><Primitive Name="B" Type="Box" Default="true"><Extents><Vector X="4" Y="4"/></Extents></Primitive></Collision></E>)";
    Define("Block.zdd", text);
    for (const Case& c : cases)
    {
        ZEntity* e = Make<ZEntity>("Block.zdd");
        PopComponent* pop = e->GetComponent<PopComponent>();
        ZCollisionInstance* box = e->GetComponent<ZCollisionComponent>()->GetCurrentPrimitive();
        ASSERT_NE(box, nullptr);
        // The pop component puts its own function on the box while the entity is made. The test
        // calls it directly, as the collision code would, and its result says whether the contact
        // blocks.
        ASSERT_TRUE(box->BlocksContactHook.IsSet());
        EXPECT_FALSE(pop->IsPopped());
        ZCollisionContact contact;
        // The normal is all that is filled in, and no other body is passed, so the answer depends
        // on nothing but the direction and the block's state.
        contact.ResponseNormal = c.normal;
        EXPECT_EQ(box->BlocksContactHook.Call(box, nullptr, &contact), c.blocks);
        EXPECT_EQ(pop->IsPopped(), c.popped);
        // Once popped it blocks every contact.
        contact.ResponseNormal = ZVector3(0.0f, -1.0f, 0.0f);
        EXPECT_EQ(box->BlocksContactHook.Call(box, nullptr, &contact), c.popped);
        DestroyLiveEntities();
    }
}

TEST_F(InhabitantTest, PopWithoutDataPopsEveryTimeAndARestoredBlockStaysPopped)
{
    Define("Bare.zdd", R"(<E><Spatial/><Pop/><Collision><Primitive Name="B" Type="Box" Default="true"><Extents><Vector X="4" Y="4"/></Extents></Primitive></Collision></E>)");
    ZEntity* bare = Make<ZEntity>("Bare.zdd");
    ZCollisionInstance* box = bare->GetComponent<ZCollisionComponent>()->GetCurrentPrimitive();
    ZCollisionContact up;
    up.ResponseNormal = ZVector3(0.0f, 1.0f, 0.0f);
    EXPECT_TRUE(box->BlocksContactHook.Call(box, nullptr, &up));
    // The popped state is kept in the entity's data. With no Data component it has nowhere to go,
    // so the block answers a hit from below each time and afterwards still lets a contact from the
    // side through.
    EXPECT_FALSE(bare->GetComponent<PopComponent>()->IsPopped());
    ZCollisionContact side;
    side.ResponseNormal = ZVector3(1.0f, 0.0f, 0.0f);
    EXPECT_FALSE(box->BlocksContactHook.Call(box, nullptr, &side));

    // The datum is already true when the entity is made, so the block counts as popped without
    // having been hit and stops a contact that a new block would let pass.
    Define("Saved.zdd", R"(<E><Spatial/><Data><Datum Name="POPCOMPVIS" Type="Bool" Value="true"/></Data><Pop/><Collision><Primitive Name="B" Type="Box" Default="true"><Extents><Vector X="4" Y="4"/></Extents></Primitive></Collision></E>)");
    ZEntity* saved = Make<ZEntity>("Saved.zdd");
    ZCollisionInstance* solid = saved->GetComponent<ZCollisionComponent>()->GetCurrentPrimitive();
    ZCollisionContact down;
    down.ResponseNormal = ZVector3(0.0f, -1.0f, 0.0f);
    EXPECT_TRUE(solid->BlocksContactHook.Call(solid, nullptr, &down));
}
// ------------------------------------------------------------- prizes

// A prize 8 x 8 around (40, 30) that counts its takings on itself and on
// the one who took it, and a body 6 x 16 for the player or another mover.
class PrizeTest : public InhabitantTest
{
protected:
    void SetUp() override
    {
        // The base has to go first: it registers the components that the prize's definition uses.
        InhabitantTest::SetUp();
        // In the event's actions Self is the prize and Other is the one who took it, so each side
        // keeps its own count and the test can tell whom the event named.
        Define("Prize.zdd", R"(<E><Spatial><Position><Vector X="40" Y="30"/></Position></Spatial>
            <Data><Datum Name="Taken" Type="Int" Value="0"/></Data>
            <Collision Sweep="2"><Primitive Name="Body" Type="Box" Default="true" Filter="0">
                <Extents><Vector X="4" Y="4"/></Extents></Primitive></Collision>
            <Prize><Event Name="OnTaken"><Action Text="add Self Taken 1"/><Action Text="add Other Takings 1"/>
            </Event></Prize></E>)");
        Define("Body.zdd", R"(<E><Spatial/><Data><Datum Name="Takings" Type="Int" Value="0"/></Data>
            <Collision><Primitive Name="Body" Type="Box" Default="true"><Extents><Vector X="3" Y="8"/></Extents>
            </Primitive></Collision></E>)");
        Fresh();
    }

    // A new prize and body, the body the player's.
    void Fresh()
    {
        DestroyLiveEntities();
        prize = Make<ZEntity>("Prize.zdd");
        body = Make<ZEntity>("Body.zdd");
        host.player = ZHandle::FromObject(body);
    }

    void Put(f32 x, f32 y)
    {
        Spatial(body)->Current.Position = ZVector3(x, y, 0.0f);
        // The earlier positions are dropped too, so the move counts as a jump and leaves no path
        // from the old place to the new one.
        Spatial(body)->ResetTransformHistory();
    }
    // Fixed steps of the prize's look at the player.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            prize->GetComponent<PrizeComponent>()->PostTick(1.0f / 60.0f, ZTickable::kPhaseFixed);
    }
    static i32 Count(ZEntity* e, const char* name)
    {
        ZDatum value;
        // A missing datum reads as 0, the same as a prize that was not taken.
        return e->GetComponent<ZDataComponent>()->GetDatum(ZHashedString(name), value) ? value.intValue : 0;
    }
    static ZCollisionInstance* Box(ZEntity* e)
    {
        return e->GetComponent<ZCollisionComponent>()->GetCurrentPrimitive();
    }

    ZEntity* prize = nullptr;
    ZEntity* body = nullptr;
};

// Taken by the player's body wherever it overlaps the box, standing still,
// once per meeting; never by another mover, a switched-off body or a
// switched-off prize.
TEST_F(PrizeTest, TakenOnceByThePlayersBodyOverlappingItAndByNothingElse)
{
    // The prize covers x 36 to 44 and y 26 to 34, and the body reaches 3 sideways and 8 up and
    // down. At x 47 the body's left edge is on 44, and touching counts as taken; at 47.5 there is
    // half a pixel between them. In the same way y 42 puts its top edge on 34 and 42.5 leaves a
    // gap.
    struct Case
    {
        const char* what;
        f32 x, y;
        bool player, bodyOn, prizeOn;
        i32 taken;
    } cases[] = {
        {"standing on it", 40, 30, true, true, true, 1},
        {"a little off its middle", 42, 26, true, true, true, 1},
        {"side by side, edges touching", 47, 30, true, true, true, 1},
        {"a pixel to the side", 47.5f, 30, true, true, true, 0},
        {"standing right under it", 40, 42, true, true, true, 1},
        {"a pixel under it", 40, 42.5f, true, true, true, 0},
        {"the player beaten, its body off", 40, 30, true, false, true, 0},
        {"the prize's box off", 40, 30, true, true, false, 0},
        {"another mover on it", 40, 30, false, true, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Fresh();
        // The body is the same as before; it is another mover simply because the host no longer
        // names it as the player.
        if (!c.player)
            host.player = ZHandle();
        Box(body)->SetEnabled(c.bodyOn);
        Box(prize)->SetEnabled(c.prizeOn);
        Put(c.x, c.y);
        // Several steps on the same spot, so a prize that was taken at each step would count 5
        // instead of 1.
        Steps(5);
        EXPECT_EQ(Count(prize, "Taken"), c.taken);
        EXPECT_EQ(Count(body, "Takings"), c.taken) << "the one who took it is the other party";
    }
    // Parted and met again: taken again (a prize that stays, as this one
    // does, is taken at each meeting).
    Fresh();
    Put(40, 30);
    Steps(3);
    Put(60, 30);
    // The prize has to look once while the player is away. Without this step the two places, which
    // both overlap it, would count as one unbroken meeting.
    Steps(1);
    Put(44, 34);
    Steps(3);
    EXPECT_EQ(Count(prize, "Taken"), 2);
    // No player at all: nothing.
    host.player = ZHandle();
    Put(60, 30);
    Steps(1);
    Put(40, 30);
    Steps(1);
    EXPECT_EQ(Count(prize, "Taken"), 2);
}

// ------------------------------------------------- hidden, thumbnail

TEST_F(InhabitantTest, HiddenFullyMarksDeadOnlyForTrue)
{
    // Death is read straight after making the entity, with no tick. Where the component is defined
    // twice, a Hidden without the attribute does not take back a "true" given before it.
    struct Case
    {
        const char* children;
        bool dead;
    } cases[] = {
        {R"(<Hidden Fully="TRUE"/>)", true},
        {R"(<Hidden Fully="yes"/>)", false},
        {R"(<Hidden/>)", false},
        // Two children define one component twice; "true" in either counts.
        {R"(<Hidden Fully="true"/><Hidden/>)", true},
        {R"(<Hidden/><Hidden Fully="true"/>)", true},
    };
    for (const Case& c : cases)
    {
        ZEntity* e = MakeFrom(std::string("<E><Spatial/><Delete/>") + c.children + "</E>");
        ASSERT_NE(e, nullptr);
        ASSERT_NE(e->GetComponent<HiddenComponent>(), nullptr);
        EXPECT_EQ(e->GetComponent<ZDeleteComponent>()->IsDead(), c.dead) << c.children;
        // Not a death the save keeps.
        EXPECT_FALSE(e->GetComponent<ZDeleteComponent>()->IsPermanentlyDead()) << c.children;
        DestroyLiveEntities();
    }
}

TEST_F(InhabitantTest, ThumbHoldsAScreenSizedPicture)
{
    Define("Thumb.zdd", "<E><Thumb/></E>");
    ZEntity* e = Make<ZEntity>("Thumb.zdd");
    ThumbnailComponent* thumb = e->GetComponent<ThumbnailComponent>();
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->bitmap.width, 256);
    EXPECT_EQ(thumb->bitmap.height, 240);
    EXPECT_EQ(thumb->bitmap.bytesPerPixel, 3);
    // Three bytes for each pixel and no padding at the ends of the rows, 184320 bytes in all.
    EXPECT_EQ(thumb->bitmap.bits.Count(), 256u * 240u * 3u);
}

// ---------------------------------------------------------------- title

class StringsHost : public TestHost
{
public:
    ZString ResolveString(ZHashedString file, ZHashedString section, ZHashedString key) override
    {
        return ZString((std::string(file.GetString()) + "." + section.GetString() + "." + key.GetString()).c_str());
    }
};

TEST_F(InhabitantTest, TitleAsksTheGameForItsStringsEntry)
{
    struct Case
    {
        const char* title;
        const char* text;
    } cases[] = {
        {R"(<Title Section="Enemies" Text="Turret"/>)", "strings.enemies.turret"},
        // Keys absent keep the null name.
        {R"(<Title Text="Turret"/>)", "strings.null.turret"},
    };
    StringsHost strings;
    // The host is global and this one lives on the stack, so the fixture's host is put back before
    // the test ends.
    ZEntityHost::Set(&strings);
    for (const Case& c : cases)
    {
        ZEntity* e = MakeFrom(std::string("<E>") + c.title + "</E>");
        TitleComponent* title = e->GetComponent<TitleComponent>();
        ASSERT_NE(title, nullptr);
        ZString text = title->GetText();
        // The comparison is made in lower case, so it does not depend on the case in which a
        // hashed name gives back its text. The cast to unsigned char is needed because tolower
        // must not be given a negative value.
        std::string lower(text.GetText());
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(lower, c.text) << c.title;
        DestroyLiveEntities();
    }
    ZEntityHost::Set(&host);
}

// Lettering reads its words like a title and its colour as RRGGBB; a
// colour written any other way draws the words white, with a log line.
TEST_F(InhabitantTest, LetteringReadsItsStringAndItsColour)
{
    StringsHost strings;
    ZEntityHost::Set(&strings);
    ZEntity* words = MakeFrom(R"(<E><Spatial/><Lettering Section="Cave" Text="TheEnd" Colour="E89040"/></E>)");
    LetteringComponent* lettering = words ? words->GetComponent<LetteringComponent>() : nullptr;
    ASSERT_NE(lettering, nullptr);
    std::string lower(lettering->GetText().GetText());
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(lower, "strings.cave.theend");
    // The six digits fill the lower three bytes and the top byte is set to FF, so the colour is
    // fully opaque.
    EXPECT_EQ(lettering->colour, 0xFFE89040u);
    ZEntityHost::Set(&host);
    // Exactly six hex digits are accepted, in either case of letters. The rows with a leading #,
    // five digits or seven digits fail on their form, and "orange" shows that six characters are
    // not enough by themselves. Black reads as a valid colour with no log line, so a value of 0 is
    // not mistaken for a failure. The white used instead is FCFCFC, not FFFFFF.
    const struct
    {
        const char* colour;
        u32 read;
        int logged;
    } cases[] = {
        {"e89040", 0xFFE89040u, 0}, {"000000", 0xFF000000u, 0}, {"#E89040", 0xFFFCFCFCu, 1},
        {"E8904", 0xFFFCFCFCu, 1},  {"E890400", 0xFFFCFCFCu, 1}, {"1e40", 0xFFFCFCFCu, 1},
        {"orange", 0xFFFCFCFCu, 1}, {"", 0xFFFCFCFCu, 1},
    };
    for (const auto& c : cases)
    {
        // Each case has its own capture, opened before the entity is made, so the count covers the
        // reading of this one colour.
        LogCapture log;
        ZEntity* e = MakeFrom(std::string(R"(<E><Spatial/><Lettering Section="Cave" Text="TheEnd" Colour=")") +
                              c.colour + "\"/></E>");
        LetteringComponent* read = e ? e->GetComponent<LetteringComponent>() : nullptr;
        ASSERT_NE(read, nullptr) << c.colour;
        EXPECT_EQ(read->colour, c.read) << c.colour;
        EXPECT_EQ(log.Count("Lettering: the colour"), c.logged) << c.colour;
    }
}
} // namespace
