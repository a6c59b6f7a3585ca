// Move input, inertia and the movement step of the physics component:
// coming to rest, the flat-ground rule, sampling the inertia bank, control
// bonuses, direct control, dropping through, what holds the movement step,
// the bounce response and the move's reports and bounce counting.
#include <cmath>
#include <vector>

#include "physics/CharacterWorld.h"

namespace
{
// Holds the shorthand readers and the frictionless walker that several tests share. The table
// tests place fresh entities for each row and call DestroyLiveEntities at the end of it, so that
// one row's body and state do not carry over into the next.
class PhysicsMoveInputTest : public CharacterWorld
{
protected:
    // A walker of foot speed 50 without friction: the input is the velocity.
    static constexpr const char* kPlainWalker = R"(<E><Spatial/><Physics><Constants FootSpeed="50"/></Physics>
        <Collision><Primitive Name="Body" Type="Box" Default="true" Response="slide">
            <Extents><Vector X="4" Y="8"/></Extents></Primitive></Collision></E>)";

    // Returns a copy, so it has to be called again after each step. To set the velocity, a test
    // writes to Spatial(e)->Current.Velocity instead.
    static ZVector3 V(ZEntity* e) { return Spatial(e)->Current.Velocity; }
    // The response in force now, which ApplyMoveInput and UpdateBounceResponse change at run time,
    // as against the one given in the entity's definition.
    static i32 Response(ZEntity* e) { return Body(e)->GetActiveResponse(); }
};

// The no-input order of an owner without an AI.
void StepWithoutInput(ZEntity* entity, f32 dt)
{
    ZPhysicsComponent* physics = entity->GetComponent<ZPhysicsComponent>();
    physics->UpdateJumpHold(false);
    // Comes before StepMovement because the response chosen here, bounce or stop, is the one a
    // contact in this step is answered with.
    physics->UpdateBounceResponse();
    // Needed although nothing jumps: this call also sets the vertical acceleration, as the direct
    // control test shows.
    physics->UpdateJump(ZVector3(), false, false);
    physics->UpdateWallJumpBlend(dt);
    physics->StepMovement(dt);
    physics->ClampFallSpeed();
    physics->UpdateTimers(dt);
}
} // namespace

TEST_F(PhysicsMoveInputTest, ComingToRestExactlyOnceTheInputStops)
{
    Floor(0);
    // Stands on the floor from the start: y grows downward, so -8.015 is the half height of 8 plus
    // the 0.015 by which a body is kept off a surface.
    ZEntity* walker = Character("Walker", ZVector3(0, -8.015f, 0));
    Physics(walker)->SettleOnGround(4, 12);
    StepInput right;
    right.move = ZVector3(1, 0, 0);
    Steps(walker, 60, right);
    EXPECT_GT(V(walker).x, 40.0f);
    EXPECT_EQ(Response(walker), kResponseSlide);

    // The velocity follows the decaying sample, then stops exactly.
    u32 moving = 0;
    // The speed may stay equal from one step to the next but must not rise. The cap of 600 steps,
    // ten seconds, ends the loop should the velocity never become exactly zero, and the check on
    // the count below then fails.
    f32 last = V(walker).x;
    while (V(walker).x != 0.0f && moving < 600)
    {
        Step(walker);
        EXPECT_LE(V(walker).x, last);
        last = V(walker).x;
        ++moving;
    }
    // More than ten steps shows that the walker glides to rest instead of stopping in the step
    // where the input ends.
    EXPECT_GT(moving, 10u);
    EXPECT_LT(moving, 600u);
    // The sampled tap (rate 16) snapped to zero; slower ones follow.
    EXPECT_EQ(Physics(walker)->InertiaTaps[4].Velocity.LengthSquared(), 0.0f);
    // The response changes to stop as soon as the velocity is zero, without waiting for the slower
    // taps, which may still be decaying.
    EXPECT_EQ(Response(walker), kResponseStop);
    // Compared with exact equality after five more seconds: taps still decaying must not make the
    // resting walker creep.
    const ZVector3 rest = Spatial(walker)->Current.Position;
    Steps(walker, 300);
    for (const ZInertiaTap& tap : Physics(walker)->InertiaTaps)
        EXPECT_EQ(tap.Velocity.LengthSquared(), 0.0f);
    EXPECT_EQ(Response(walker), kResponseStop);
    EXPECT_EQ(Spatial(walker)->Current.Position.x, rest.x);
    EXPECT_EQ(Spatial(walker)->Current.Position.y, rest.y);
    EXPECT_EQ(V(walker).LengthSquared(), 0.0f);
}

TEST_F(PhysicsMoveInputTest, FlatGroundRuleAndResponses)
{
    // Moving at (0, -30): on flat ground the input is all of the velocity;
    // elsewhere it replaces only the horizontal part.
    const struct
    {
        const char* what;
        // These flags are set by hand, not found by a sweep. Either a jump or onSteep leads to the
        // redirect response, while the 0.45 slope without onSteep still slides.
        bool onGround, jumping, onSteep;
        // The upward part of the ground normal. The limit of 0.5 itself still counts as flat, so
        // the input there replaces the whole velocity, while at 0.45 the vertical -30 survives.
        f32 groundUp;
        ZVector3 move, velocity;
        i32 response;
    } cases[] = {
        {"flat ground", true, false, false, 1.0f, {1, 0, 0}, {50, 0, 0}, kResponseSlide},
        {"flat ground, at rest", true, false, false, 1.0f, {0, 0, 0}, {0, 0, 0}, kResponseStop},
        {"a slope of 0.5", true, false, false, 0.5f, {1, 0, 0}, {50, 0, 0}, kResponseSlide},
        {"a slope steeper than 60 degrees", true, false, true, 0.45f, {1, 0, 0}, {50, -30, 0}, kResponseRedirect},
        {"steeper, at rest", true, false, false, 0.45f, {0, 0, 0}, {0, -30, 0}, kResponseSlide},
        {"jumping off flat ground", true, true, false, 1.0f, {-1, 0, 0}, {-50, -30, 0}, kResponseRedirect},
        {"in the air", false, false, false, 1.0f, {0.5f, 0, 0}, {25, -30, 0}, kResponseSlide},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZEntity* walker = Place(kPlainWalker, ZVector3());
        ZPhysicsComponent* p = Physics(walker);
        p->OnGround = c.onGround;
        p->OnSteep = c.onSteep;
        // Builds a unit normal leaning along x: 0.5 gives about (0.866, -0.5, 0), a slope of 60
        // degrees, and 0.45 gives about (0.893, -0.45, 0), a slope of some 63 degrees.
        p->GroundUp = ZVector3(std::sqrt(1 - c.groundUp * c.groundUp), -c.groundUp, 0);
        // A nonzero vertical speed is needed to tell a replaced vertical part, 0, from a kept one,
        // -30.
        Spatial(walker)->Current.Velocity = ZVector3(0, -30, 0);
        // The second argument is the jump flag, the fourth the request to drop through and the
        // last one direct control.
        p->ApplyMoveInput(&c.move, c.jumping, false, false, kStep, false);
        EXPECT_NEAR(V(walker).x, c.velocity.x, 1e-5f);
        EXPECT_NEAR(V(walker).y, c.velocity.y, 1e-5f);
        EXPECT_EQ(Response(walker), c.response);
        // Still 0 even where Velocity.x has become 50, so this field does not hold the speed that
        // the call has just set.
        EXPECT_FLOAT_EQ(p->HorizontalSpeed, 0.0f);
        DestroyLiveEntities();
    }
}

TEST_F(PhysicsMoveInputTest, SamplingBetweenTaps)
{
    ZPhysicsComponent p;
    // Five taps from 2 to 32 double each time, 2, 4, 8, 16 and 32, and follow the zero tap at
    // index 0. With x = 10 * index, friction 6 lies halfway between index 2 (20) and index 3 (30),
    // which gives 25.
    p.BuildInertiaCurve(5, 2, 32);
    for (u32 i = 0; i < p.InertiaTaps.Count(); ++i)
        p.InertiaTaps[i].Velocity = ZVector3(10.0f * static_cast<f32>(i), 0, 0);
    // NaN fails every ordered comparison, so a search through the taps by comparison could end
    // anywhere. Like a negative friction, it has to sample 0.
    const f32 nan = std::nanf("");
    const struct
    {
        f32 friction, x;
    } cases[] = {
        {6, 25},  // halfway between the 4 and 8 taps
        {40, 50}, // beyond the last: the last
        {32, 50}, {0, 0}, {1, 5}, {2, 10}, {24, 45}, {-1, 0}, {nan, 0},
    };
    for (const auto& c : cases)
    {
        // The input's x of 3 must not show up in the result: the horizontal part comes from the
        // taps alone.
        const ZVector3 out = p.SampleInertia(c.friction, ZVector3(3, -2, 0));
        EXPECT_FLOAT_EQ(out.x, c.x) << c.friction;
        EXPECT_FLOAT_EQ(out.y, -2.0f) << c.friction; // the input's vertical part
    }
    // The zero tap alone samples nothing but the vertical part.
    ZPhysicsComponent bare;
    // The 9 is planted so that a sampler reading this tap would be noticed. The result stays 0 at
    // friction 0 and also far beyond the end of the bank.
    bare.InertiaTaps[0].Velocity = ZVector3(9, 0, 0);
    for (f32 friction : {0.0f, 1.0f, 100.0f})
        EXPECT_EQ(bare.SampleInertia(friction, ZVector3(3, -2, 0)).x, 0.0f) << friction;
}

TEST_F(PhysicsMoveInputTest, ControlBonusesScaleTheFriction)
{
    // One step from rest with the input (1, 0, 0) leaves each tap at
    // min(rate / 60, 1): the 8, 16 and 32 taps at 2/15, 4/15 and 8/15.
    // Ground friction 16 samples the 16 tap; a bonus of 1 doubles the
    // friction, -1 halves it. In the air (air friction 8) likewise.
    const struct
    {
        const char* what;
        bool onGround;
        const char* datum; // name="value" of a data value, or null
        // Foot speed times the share that the sampled tap has covered. With a bonus of -1,
        // friction 16 becomes 8, the 8 tap stands at 2/15, and the walker gets 48 * 2 / 15 = 6.4.
        f32 vx;
    } cases[] = {
        {"ground", true, nullptr, 48 * 4 / 15.0f},
        {"ground, bonus 1", true, R"(Name="GroundControlBonus" Type="Float" Value="1")", 48 * 8 / 15.0f},
        {"ground, bonus -1", true, R"(Name="GroundControlBonus" Type="Int" Value="-1")", 48 * 2 / 15.0f},
        {"air", false, nullptr, 48 * 2 / 15.0f},
        {"air, bonus 1", false, R"(Name="AirControlBonus" Type="Int" Value="1")", 48 * 4 / 15.0f},
        {"air, a ground bonus does not count", false, R"(Name="GroundControlBonus" Type="Int" Value="1")",
         48 * 2 / 15.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The bank reaches 32 so that the doubled ground friction, 16 * 2, falls exactly on a tap.
        // With a lower maximum it would be held at the last tap and the bonus would seem too weak.
        std::string def = R"(<E><Spatial/><Physics><Constants FootSpeed="48" GroundFriction="16" AirFriction="8"/>
            <Inertia MinFriction="2" MaxFriction="32" NumTaps="5"/></Physics>)";
        if (c.datum)
            def += std::string("<Data><Datum ") + c.datum + "/></Data>";
        ZEntity* walker = Place(def + "</E>", ZVector3());
        ZPhysicsComponent* p = Physics(walker);
        p->OnGround = c.onGround;
        // Set by hand since no step has landed the walker. The air rows have it too, and their
        // 2/15 shows that they sample at the air friction of 8 instead.
        p->CurrentFriction = 16.0f;
        const ZVector3 move(1, 0, 0);
        p->ApplyMoveInput(&move, false, false, false, kStep, false);
        EXPECT_NEAR(V(walker).x, c.vx, 1e-4f);
        DestroyLiveEntities();
    }
}

TEST_F(PhysicsMoveInputTest, DirectControlSetsTheWholeVelocity)
{
    const struct
    {
        const char* what;
        bool direct, suppressed;
        ZVector3 velocity;
    } cases[] = {
        {"direct control in the air", true, false, {48, 24, 0}},
        {"suppressed physics", false, true, {48, 24, 0}},
        {"neither: the vertical speed stays", false, false, {48, 70, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZEntity* walker = Character("Walker", ZVector3());
        ZPhysicsComponent* p = Physics(walker);
        p->SuppressPhysics = c.suppressed;
        Spatial(walker)->Current.Velocity = ZVector3(0, 70, 0);
        // The vertical half tells the two rules apart: where the input governs both axes, 48 * 0.5
        // = 24 replaces the 70, and elsewhere the 70 stays.
        const ZVector3 move(1, 0.5f, 0);
        p->ApplyMoveInput(&move, false, false, false, kStep, c.direct);
        EXPECT_NEAR(V(walker).x, c.velocity.x, 1e-4f);
        EXPECT_NEAR(V(walker).y, c.velocity.y, 1e-4f);
        // Gravity is off while physics is suppressed.
        p->UpdateJump(move, false, false);
        EXPECT_EQ(Spatial(walker)->Current.Acceleration.y, c.suppressed ? 0.0f : 500.0f);
        DestroyLiveEntities();
    }
}

TEST_F(PhysicsMoveInputTest, DroppingThroughForATenthOfASecond)
{
    ZPhysicsComponent p;
    const ZVector3 none;
    p.ApplyMoveInput(&none, false, false, true, kStep, false);
    EXPECT_FALSE(p.IsDroppingThrough()); // not on a surface that can be dropped through
    p.OnDropSurface = true;
    p.ApplyMoveInput(&none, false, false, true, kStep, false);
    EXPECT_TRUE(p.IsDroppingThrough());
    // With the surface gone and no further request, only the timer started by the call above can
    // keep the answer true.
    p.OnDropSurface = false;
    // Five steps make 0.083 s, still within the tenth of a second, and the two further calls below
    // make 0.117 s, past it. The sixth, right at the limit, is left unchecked because rounding
    // could decide it either way.
    for (u32 i = 0; i < 5; ++i)
        p.ApplyMoveInput(&none, false, false, false, kStep, false);
    EXPECT_TRUE(p.IsDroppingThrough());
    p.ApplyMoveInput(&none, false, false, false, kStep, false);
    p.ApplyMoveInput(&none, false, false, false, kStep, false);
    EXPECT_FALSE(p.IsDroppingThrough());
    // An exact zero: the timer stops there instead of running on below it.
    EXPECT_EQ(p.DropTimer, 0.0f);
    // Without the timer the query answers.
    p.DropThroughQuery.function = [](void*, void*, void*, void*, void*) { return true; };
    EXPECT_TRUE(p.IsDroppingThrough());

    // A walker standing on a one-way platform drops through it on request.
    Place(kLedgeDef, ZVector3(0, 0, 0));
    // Starts with its feet half a unit above the ledge, so that Settle has to bring it into
    // contact and the move itself reports the surface.
    ZEntity* walker = Character("Walker", ZVector3(0, -8.5f, 0));
    ASSERT_TRUE(Settle(walker));
    const f32 standing = Spatial(walker)->Current.Position.y;
    EXPECT_NEAR(standing, -8.015f, 1e-4f); // the ledge's top at 0
    EXPECT_TRUE(Physics(walker)->OnDropSurface);
    StepInput drop;
    drop.drop = true;
    // The request lasts for one step only; during the ten steps after it the timer has to carry
    // the walker through.
    Step(walker, drop);
    Steps(walker, 10);
    // A greater y is lower. Eleven steps of free fall at an acceleration of 500 cover about 8
    // units, so 2 leaves ample room.
    EXPECT_GT(Spatial(walker)->Current.Position.y, standing + 2.0f);
    EXPECT_FALSE(Physics(walker)->OnGround);
}

TEST_F(PhysicsMoveInputTest, WhatHoldsTheMovementStep)
{
    const struct
    {
        const char* what;
        bool hardAttached, freeze;
        // A freeze holds the step only together with a nonzero state, 1 or 2; neither of the two
        // is enough alone.
        i32 hurt;
        bool suppressed, moves;
    } cases[] = {
        {"free", false, false, 0, false, true},
        {"hard-attached to a base", true, false, 0, false, false},
        {"frozen while hurt", false, true, 1, false, false},
        {"frozen while dying", false, true, 2, false, false},
        {"frozen but not hurt", false, true, 0, false, true},
        {"hurt but not frozen", false, false, 1, false, true},
        {"suppressed", false, false, 0, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The base is placed in every row, attached or not, so its mere presence cannot explain a
        // held step.
        ZEntity* base = Place(kPlatformDef, ZVector3(0, 50, 0));
        ZEntity* e = Place(R"(<E><Spatial/><Physics/><Basing Role="child"/><Health/></E>)", ZVector3());
        if (c.hardAttached)
        {
            Basing(e)->BaseOn(ZHandle::FromObject(base));
            Basing(e)->StoreBaseOffset();
        }
        ZHealthComponent* health = e->GetComponent<ZHealthComponent>();
        health->freeze = c.freeze;
        health->hurtState = c.hurt;
        Physics(e)->SuppressPhysics = c.suppressed;
        Spatial(e)->Current.Velocity = ZVector3(60, 0, 0);
        Physics(e)->StepMovement(0.5f);
        // One step of half a second at speed 60 covers exactly 30, and a held entity stays at 0
        // although its velocity is still set.
        EXPECT_EQ(Spatial(e)->Current.Position.x, c.moves ? 30.0f : 0.0f);
        DestroyLiveEntities();
    }
}

TEST_F(PhysicsMoveInputTest, BounceResponse)
{
    const struct
    {
        const char* defined;
        // -1 counts as having bounces left, just as 2 does; only 0 turns the response into stop.
        i32 remaining;
        // The speed has to be above a nonzero threshold: 10 against 10 stops, 10.5 bounces. A
        // threshold of 0 sets no such condition, as a body at rest still gets the bounce response.
        f32 threshold, speed;
        i32 response;
    } cases[] = {
        {"slide", 2, 0, 0, kResponseBounce},        {"slide", 0, 0, 50, kResponseStop},
        {"stop", -1, 0, 0, kResponseBounce},        {"slide", -1, 10, 10, kResponseStop},
        {"slide", -1, 10, 10.5f, kResponseBounce},  {"penetrate", 0, 0, 0, kResponsePenetrate},
        {"bounce", 0, 0, 50, kResponseStop},
    };
    for (const auto& c : cases)
    {
        std::string def = MoverDef(c.defined);
        // Replacing zero characters inserts, so the physics element goes in front of the spatial
        // one, which stays. The definition must contain that exact tag, or find returns npos and
        // replace throws.
        def.replace(def.find("<Spatial/>"), 0, "<Physics/>");
        ZEntity* e = Place(def, ZVector3());
        ZPhysicsComponent* p = Physics(e);
        p->BounceRemaining = c.remaining;
        p->BounceThreshold = c.threshold;
        Spatial(e)->Current.Velocity = ZVector3(0, c.speed, 0);
        p->UpdateBounceResponse();
        EXPECT_EQ(Response(e), c.response) << c.defined << " " << c.remaining << " " << c.speed;
        DestroyLiveEntities();
    }
}

TEST_F(PhysicsMoveInputTest, TheMoveReportsFloorsAndWallsAndCountsBounces)
{
    // Dropped onto a floor, the bouncer bounces twice at half its speed,
    // then stops on the third contact.
    Floor(0);
    ZEntity* bouncer = Character("Bouncer", ZVector3(0, -40, 0));
    ZPhysicsComponent* p = Physics(bouncer);
    std::vector<f32> upSpeeds;
    for (u32 i = 0; i < 400; ++i)
    {
        const f32 before = V(bouncer).y;
        StepWithoutInput(bouncer, kStep);
        // Downward before the step and upward after it marks a bounce. The final contact leaves a
        // vertical speed of 0, not a negative one, so it is not counted.
        if (before > 0.0f && V(bouncer).y < 0.0f)
        {
            // A bounce: reflected and halved while bounces remain.
            upSpeeds.push_back(-V(bouncer).y / before);
            // The step that reflects the body still reports the ground it touched, although the
            // body is already on its way up.
            EXPECT_TRUE(p->OnGround);
        }
    }
    ASSERT_EQ(upSpeeds.size(), 2u);
    // The tolerance is for gravity, which acts within the step between the two speed readings, so
    // the ratio is not exactly a half.
    EXPECT_NEAR(upSpeeds[0], 0.5f, 0.05f);
    EXPECT_NEAR(upSpeeds[1], 0.5f, 0.05f);
    EXPECT_EQ(p->BounceRemaining, 0);
    EXPECT_EQ(V(bouncer).LengthSquared(), 0.0f);
    EXPECT_TRUE(p->OnGround);
    EXPECT_NEAR(Spatial(bouncer)->Current.Position.y, -2.015f, 1e-3f);

    // Thrown sideways into a wall in the air: a wall contact.
    Wall(40, -200, -100);
    ZEntity* thrown = Character("Bouncer", ZVector3(30, -150, 0));
    // In one step of a sixtieth, 600 covers 10 units, from 30 to the wall's x of 40, so the single
    // StepMovement below is sure to meet it.
    Spatial(thrown)->Current.Velocity = ZVector3(600, 0, 0);
    Physics(thrown)->StepMovement(kStep);
    EXPECT_TRUE(Physics(thrown)->TouchingWall);
    EXPECT_EQ(Physics(thrown)->WallNormal.x, -1.0f);
    EXPECT_FALSE(Physics(thrown)->OnGround);
    // A wall contact uses up a bounce just like a floor contact: one of the two is left.
    EXPECT_EQ(Physics(thrown)->BounceRemaining, 1);
    EXPECT_LT(V(thrown).x, 0.0f);
}
