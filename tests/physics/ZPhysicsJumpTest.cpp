// Contacts, landing, walls and jumps of the physics component: floors and
// steep surfaces, landing flags and events, the jump buffer, cooldown and
// coyote time, short and full jumps, the fall caps, walls met standing and
// in the air, wall jumps with their blend and the turnaround delay, and
// settling on the ground.
#include <cmath>
#include <cstdint>

#include "physics/CharacterWorld.h"
#include "physics/ZPhysicsGameplayHooks.h"

namespace
{
// What the callbacks were last called with.
struct SeenJump
{
    u32 calls = 0;
    bool flag = false;
    intptr_t index = -1;
};
SeenJump landSeen, steepSeen, grabSeen, jumpSeen, knockbackSeen;

bool RecordFlag(SeenJump& seen, void* flag)
{
    ++seen.calls;
    seen.flag = flag != nullptr;
    return false;
}
bool OnLand(void*, void*, void* flag, void*, void*)
{
    return RecordFlag(landSeen, flag);
}
bool OnSteep(void*, void*, void* flag, void*, void*)
{
    return RecordFlag(steepSeen, flag);
}
bool OnGrab(void*, void*, void*, void*, void*)
{
    ++grabSeen.calls;
    return false;
}
bool OnJump(void*, void* index, void*, void*, void*)
{
    ++jumpSeen.calls;
    jumpSeen.index = reinterpret_cast<intptr_t>(index);
    return false;
}
void OnKnockback(ZEntity*, const ZCollisionContact&)
{
    ++knockbackSeen.calls;
}

class PhysicsJumpTest : public CharacterWorld
{
protected:
    void SetUp() override
    {
        CharacterWorld::SetUp();
        landSeen = steepSeen = grabSeen = jumpSeen = knockbackSeen = SeenJump();
    }

    ZEntity* Walker(const ZVector3& at = ZVector3())
    {
        ZEntity* walker = Character("Walker", at);
        ZPhysicsComponent* p = Physics(walker);
        p->LandCallback.function = &OnLand;
        p->SteepContactCallback.function = &OnSteep;
        p->WallGrabCallback.function = &OnGrab;
        p->JumpCallback.function = &OnJump;
        return walker;
    }

    static f32 Y(ZEntity* e) { return Spatial(e)->Current.Position.y; }
    static f32 VY(ZEntity* e) { return Spatial(e)->Current.Velocity.y; }
};

// A surface normal whose dot product with up (0, -1, 0) is d.
ZVector3 NormalWithUp(f32 d)
{
    return ZVector3(std::sqrt(1.0f - d * d), -d, 0.0f);
}
} // namespace

TEST_F(PhysicsJumpTest, SteepAgainstFloorAtTheHalfBoundary)
{
    const struct
    {
        f32 up;
        bool landedSinceSteep;
        f32 fall; // downward speed at the contact
        bool steep, hard;
    } cases[] = {
        {0.49f, false, 0, true, false},  {0.49f, true, 190, true, true}, {0.49f, true, 170, true, false},
        {0.2f, false, 190, true, false}, {0.5f, true, 190, false, false}, {1.0f, false, 0, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.up);
        steepSeen = SeenJump();
        ZEntity* walker = Walker();
        ZPhysicsComponent* p = Physics(walker);
        p->WasOnGround = true; // not a landing
        p->LandedSinceSteep = c.landedSinceSteep;
        Spatial(walker)->Current.Velocity = ZVector3(0, c.fall, 0);
        const ZVector3 n = NormalWithUp(c.up);
        p->HandleContact(ContactWith(n));
        EXPECT_EQ(p->OnSteep, c.steep);
        EXPECT_EQ(p->OnGround, !c.steep);
        EXPECT_EQ(steepSeen.calls, c.steep ? 1u : 0u);
        EXPECT_EQ(steepSeen.flag, c.hard);
        if (c.steep)
            EXPECT_FALSE(p->LandedSinceSteep);
        else
            EXPECT_FLOAT_EQ(p->GroundUp.y, n.y);
        DestroyLiveEntities();
    }
}

TEST_F(PhysicsJumpTest, SteepSurfacesMetFromTheGroundAnswerAsWalls)
{
    // A 70-degree slope (0.34 along up) facing left: met by a character
    // that started the step on flat ground its response normal turns
    // horizontal; in the air, or already on a steep surface, it stays.
    const ZVector3 slope(-std::sqrt(1.0f - 0.34f * 0.34f), -0.34f, 0.0f);
    const struct
    {
        const char* what;
        bool wasOnGround, onSteep;
        ZVector3 normal, response;
    } cases[] = {
        {"from the ground", true, false, slope, {-1, 0, 0}},
        {"in the air", false, false, slope, slope},
        {"already steep", true, true, slope, slope},
        {"a floor of 0.5", true, false, NormalWithUp(0.5f), NormalWithUp(0.5f)},
        {"a wall stays a wall", true, false, {1, 0, 0}, {1, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZPhysicsComponent p;
        p.WasOnGround = c.wasOnGround;
        p.OnSteep = c.onSteep;
        ZCollisionContact contact = ContactWith(c.normal);
        p.OnContactCandidate(contact);
        EXPECT_NEAR(contact.ResponseNormal.x, c.response.x, 1e-6f);
        EXPECT_NEAR(contact.ResponseNormal.y, c.response.y, 1e-6f);
        EXPECT_EQ(contact.SurfaceNormal.y, c.normal.y); // never changed
    }
}

TEST_F(PhysicsJumpTest, LandingFlagsAndTheLandingPlace)
{
    // The walker's hard impact speed is -0.9 * 200 = -180 along up; its
    // rise time is 0.4 s.
    const struct
    {
        const char* what;
        f32 fall, sideways, jumpAge; // jumpAge < 0: no jump
        bool leftGround;
        f32 buffer;
        bool hard, queued;
    } cases[] = {
        {"falling faster than the threshold", 190, 0, -1, true, -1, true, false},
        {"falling slower", 170, 0, -1, true, -1, false, false},
        {"in the air longer than the rise time", 170, 0, 0.45f, true, -1, true, false},
        {"not yet for the rise time", 170, 0, 0.35f, true, -1, false, false},
        {"hard, but the ground was never left", 190, 0, 0.5f, false, -1, false, false},
        {"moving sideways", 50, 10, -1, true, -1, false, false},
        {"a press just before", 50, 0, -1, true, 0.05f, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        landSeen = SeenJump();
        ZEntity* walker = Walker(ZVector3(5, 5, 0));
        ZPhysicsComponent* p = Physics(walker);
        ZSpatialComponent* s = Spatial(walker);
        s->Previous.Velocity = ZVector3(c.sideways, c.fall, 0);
        p->LeftGround = c.leftGround;
        p->JumpStartTime = c.jumpAge < 0 ? -1.0f : host.gameTime - c.jumpAge;
        p->JumpBuffer = c.buffer;
        p->CoyoteTimer = 0.05f;
        p->JumpCooldown = 0.05f;
        p->MaxJumps = 2;
        p->JumpsRemaining = 0;
        p->ShortJumpRatio = 0.25f;
        p->HandleContact(ContactWith(ZVector3(0, -1, 0), ZVector3(5, 9, 0)));

        EXPECT_EQ(landSeen.calls, 1u);
        EXPECT_EQ(landSeen.flag, c.hard);
        EXPECT_EQ(p->JumpQueued, c.queued);
        EXPECT_TRUE(p->OnGround);
        EXPECT_FALSE(p->LeftGround);
        EXPECT_EQ(p->JumpStartTime, -1.0f);
        EXPECT_TRUE(p->LandedSinceSteep);
        EXPECT_EQ(p->JumpsRemaining, 2);
        EXPECT_EQ(p->ShortJumpRatio, 1.0f);
        EXPECT_EQ(p->CoyoteTimer, -1.0f);
        EXPECT_EQ(p->JumpCooldown, -1.0f);
        // Without horizontal motion it stays exactly where it touched.
        EXPECT_EQ(s->Current.Position.y, c.sideways == 0 ? 9.0f : 5.0f);

        // Standing on: no landing again, the jumps refilled.
        p->JumpsRemaining = 1;
        p->WasOnGround = true;
        p->HandleContact(ContactWith(ZVector3(0, -1, 0), ZVector3(5, 20, 0)));
        EXPECT_EQ(landSeen.calls, 1u);
        EXPECT_EQ(p->JumpsRemaining, 2);
        DestroyLiveEntities();
    }
}

TEST_F(PhysicsJumpTest, OnLandAndOnHitWallFireOnce)
{
    Floor(0);
    Wall(20, -100, -30);
    ZEntity* walker = Walker(ZVector3(0, -40, 0));
    ASSERT_TRUE(Settle(walker));
    EXPECT_EQ(Count(walker, "Landings"), 1);
    EXPECT_EQ(landSeen.calls, 1u);
    Steps(walker, 30);
    EXPECT_EQ(Count(walker, "Landings"), 1);
    EXPECT_NEAR(Y(walker), -8.015f, 1e-4f);

    // One move in the air into the wall above the floor.
    ZEntity* flyer = Walker(ZVector3(10, -60, 0));
    Spatial(flyer)->Current.Velocity = ZVector3(600, 0, 0);
    Physics(flyer)->StepMovement(kStep);
    EXPECT_EQ(Count(flyer, "WallHits"), 1);
    EXPECT_EQ(Count(flyer, "Landings"), 0);
    EXPECT_TRUE(Physics(flyer)->TouchingWall);
    EXPECT_EQ(Physics(flyer)->WallNormal.x, -1.0f);
    EXPECT_NEAR(Spatial(flyer)->Current.Position.x, 20 - 4 - 0.015f, 1e-4f);
}

TEST_F(PhysicsJumpTest, APressJustBeforeLandingJumpsOnLanding)
{
    Floor(0);
    ZEntity* walker = Walker(ZVector3(0, -8.015f, 0));
    Physics(walker)->SettleOnGround(4, 12);
    StepInput press;
    press.jump = true;
    press.held = true;
    StepInput hold;
    hold.held = true;

    // A full jump lands after this many steps.
    Step(walker, press);
    u32 landing = 1;
    while (!Physics(walker)->OnGround && landing < 200)
    {
        Step(walker, hold);
        ++landing;
    }
    ASSERT_GT(landing, 40u);
    ASSERT_LT(landing, 60u);
    Steps(walker, 10);

    // The same jump with a press three steps (0.05 s) before landing.
    Step(walker, press);
    for (u32 i = 1; i < landing - 3; ++i)
        Step(walker, hold);
    const f32 speed = VY(walker);
    Step(walker, press);
    ZPhysicsComponent* p = Physics(walker);
    EXPECT_GT(VY(walker), speed); // still falling: refused
    EXPECT_NEAR(p->JumpBuffer, 0.1f - kStep, 1e-6f);
    EXPECT_EQ(p->JumpsRemaining, 0);
    Steps(walker, 2, hold);
    EXPECT_TRUE(p->OnGround);
    EXPECT_TRUE(p->JumpQueued);
    // The next step jumps without a press.
    jumpSeen = SeenJump();
    Step(walker, hold);
    EXPECT_EQ(jumpSeen.calls, 1u);
    EXPECT_FALSE(p->JumpQueued);
    EXPECT_LT(VY(walker), -190.0f);
}

TEST_F(PhysicsJumpTest, ASecondPressWithinTheCooldownIsBuffered)
{
    Floor(0);
    ZEntity* jumper = Character("WallJumper", ZVector3(0, -6.015f, 0));
    ZPhysicsComponent* p = Physics(jumper);
    p->SettleOnGround(4, 12);
    p->MaxJumps = 2;
    p->JumpsRemaining = 2;
    p->JumpCallback.function = &OnJump;
    StepInput press;
    press.jump = true;
    press.held = true;
    StepInput hold;
    hold.held = true;

    Step(jumper, press);
    EXPECT_EQ(jumpSeen.calls, 1u);
    EXPECT_EQ(jumpSeen.index, 0);
    Step(jumper, hold);
    EXPECT_EQ(p->JumpsRemaining, 1); // the ground jump counted on leaving
    // 2/60 s after the jump: remembered, not jumped.
    const f32 before = VY(jumper);
    Step(jumper, press);
    EXPECT_EQ(jumpSeen.calls, 1u);
    EXPECT_NEAR(p->JumpBuffer, 0.1f - kStep, 1e-6f);
    EXPECT_GT(VY(jumper), before);
    // Once the cooldown has run out a press is the air jump of 12.
    Steps(jumper, 4, hold);
    Step(jumper, press);
    EXPECT_EQ(jumpSeen.calls, 2u);
    EXPECT_EQ(jumpSeen.index, 1);
    EXPECT_EQ(p->JumpsRemaining, 0);
    EXPECT_NEAR(p->LaunchSpeed, std::sqrt(2.0f * 12.0f * p->Gravity), 1e-3f);
}

TEST_F(PhysicsJumpTest, CoyoteTimeAfterWalkingOffALedge)
{
    const struct
    {
        u32 delay; // steps after the one that left the ground
        bool jumps;
    } cases[] = {{0, true}, {4, true}, {6, false}, {8, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.delay);
        Floor(0, -200, 0);
        ZEntity* walker = Walker(ZVector3(-20, -8.015f, 0));
        ZPhysicsComponent* p = Physics(walker);
        p->SettleOnGround(4, 12);
        StepInput right;
        right.move = ZVector3(1, 0, 0);
        u32 steps = 0;
        while (!p->LeftGround && steps < 200)
        {
            Step(walker, right);
            ++steps;
        }
        ASSERT_TRUE(p->LeftGround);
        EXPECT_EQ(p->JumpsRemaining, 0);
        EXPECT_NEAR(p->CoyoteTimer, 0.1f - kStep, 1e-6f);
        Steps(walker, c.delay, right);
        jumpSeen = SeenJump();
        StepInput press = right;
        press.jump = true;
        Step(walker, press);
        EXPECT_EQ(jumpSeen.calls, c.jumps ? 1u : 0u);
        if (c.jumps)
        {
            EXPECT_EQ(jumpSeen.index, 0);
            EXPECT_EQ(p->JumpsRemaining, 0); // given back, then used by the jump
            EXPECT_LT(VY(walker), -150.0f);
        }
        else
        {
            EXPECT_GT(VY(walker), 0.0f);
            EXPECT_NEAR(p->JumpBuffer, 0.1f - kStep, 1e-6f);
        }
        DestroyLiveEntities();
    }
}

TEST_F(PhysicsJumpTest, FullShortAndPartlyHeldJumps)
{
    // Height 40 in 0.4 s. Released at once, the gravity doubles from the
    // second step on, which ends about half way (the jump's first step and
    // part of its second rise under the full gravity). Released after 12
    // steps, having risen 30, the ratio is (30 - 20) / (40 - 20) and the
    // remaining speed of 100 rises under a gravity of 750 (a little more:
    // the step of the release still moves under the full gravity).
    const struct
    {
        const char* what;
        i32 releaseAfter; // steps; -1 held throughout
        f32 apex, tolerance, ratio;
    } cases[] = {
        {"held: the full height", -1, 40.0f, 0.01f, 1.0f},
        {"released at once: about half", 1, 22.43f, 0.02f, 0.0f},
        {"released after 12 steps: between", 12, 30.0f + 100.0f * 100.0f / (2.0f * 750.0f), 0.3f, 0.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Floor(0);
        ZEntity* walker = Walker(ZVector3(0, -8.015f, 0));
        Physics(walker)->SettleOnGround(4, 12);
        const f32 start = Y(walker);
        StepInput in;
        in.jump = true;
        in.held = true;
        f32 top = start;
        f32 ratio = 1.0f;
        for (i32 i = 0; i < 60; ++i)
        {
            Step(walker, in);
            if (i == c.releaseAfter)
                ratio = Physics(walker)->ShortJumpRatio;
            in.jump = false;
            in.held = c.releaseAfter < 0 || i + 1 < c.releaseAfter;
            top = std::fmin(top, Y(walker));
        }
        EXPECT_NEAR(start - top, c.apex, c.tolerance);
        EXPECT_NEAR(ratio, c.ratio, 1e-3f);
        DestroyLiveEntities();
    }
}

TEST_F(PhysicsJumpTest, FallCapAndWallSlideCap)
{
    const struct
    {
        bool touching, wallJumps;
        f32 fall, after;
    } cases[] = {
        {false, false, 500, 200}, {true, true, 500, 40},      {true, false, 500, 200},
        {false, true, 150, 150},  {true, true, -300, -300},   {true, true, 39, 39},
    };
    for (const auto& c : cases)
    {
        ZEntity* walker = Walker();
        ZPhysicsComponent* p = Physics(walker);
        p->TouchingWall = c.touching;
        p->WallJumpEnabled = c.wallJumps;
        Spatial(walker)->Current.Velocity = ZVector3(7, c.fall, 0);
        p->ClampFallSpeed();
        EXPECT_NEAR(VY(walker), c.after, 1e-4f) << c.fall;
        EXPECT_EQ(Spatial(walker)->Current.Velocity.x, 7.0f);
        DestroyLiveEntities();
    }

    // A long fall never passes the cap.
    ZEntity* faller = Walker();
    f32 fastest = 0.0f;
    for (u32 i = 0; i < 120; ++i)
    {
        Step(faller);
        fastest = std::fmax(fastest, VY(faller));
    }
    EXPECT_NEAR(fastest, 200.0f, 1e-3f);
}

TEST_F(PhysicsJumpTest, AWallMetWhileStanding)
{
    Floor(0);
    Wall(30);
    ZEntity* walker = Walker(ZVector3(0, -8.015f, 0));
    ZPhysicsComponent* p = Physics(walker);
    p->SettleOnGround(4, 12);
    ZPhysicsGameplayHooks& hooks = PhysicsGameplayHooks();
    const auto saved = hooks.stopKnockbackOnWall;
    hooks.stopKnockbackOnWall = &OnKnockback;
    StepInput right;
    right.move = ZVector3(1, 0, 0);
    u32 steps = 0;
    while (Count(walker, "WallHits") == 0 && steps < 200)
    {
        Step(walker, right);
        ++steps;
        if (Count(walker, "WallHits") == 0)
        {
            EXPECT_GT(p->InertiaTaps[5].Velocity.x, 0.0f);
        }
    }
    hooks.stopKnockbackOnWall = saved;
    EXPECT_EQ(Count(walker, "WallHits"), 1);
    EXPECT_EQ(knockbackSeen.calls, 1u);
    for (const ZInertiaTap& tap : p->InertiaTaps)
        EXPECT_EQ(tap.Velocity.x, 0.0f);
    EXPECT_FALSE(p->TouchingWall);
    EXPECT_EQ(p->WallJumpWindow, -1.0f);
    EXPECT_EQ(grabSeen.calls, 0u);
    EXPECT_NEAR(Spatial(walker)->Current.Position.x, 30 - 4 - 0.015f, 1e-4f);
}

TEST_F(PhysicsJumpTest, WallJumpsAndTheirBlend)
{
    Wall(20);
    ZEntity* jumper = Character("WallJumper", ZVector3(10, -100, 0));
    ZPhysicsComponent* p = Physics(jumper);
    p->WallJumpEnabled = true;
    p->MaxJumps = 2;
    p->JumpsRemaining = 0;
    p->WallGrabCallback.function = &OnGrab;
    p->InertiaTaps[0].Velocity = ZVector3(1, 0, 0); // took off pushing right
    StepInput right;
    right.move = ZVector3(1, 0, 0);
    Steps(jumper, 20, right);

    // Sliding down the wall: one grab, a jump back, the slide cap.
    EXPECT_TRUE(p->TouchingWall);
    EXPECT_EQ(p->WallNormal.x, -1.0f);
    EXPECT_EQ(p->WallJumpDirection.x, -1.0f);
    EXPECT_EQ(p->WallJumpDirection.y, 0.0f);
    EXPECT_NEAR(p->WallJumpWindow, 0.15f - kStep, 1e-6f);
    EXPECT_EQ(p->JumpsRemaining, 1);
    EXPECT_EQ(grabSeen.calls, 1u);
    EXPECT_LE(VY(jumper), 0.2f * p->MaxFallSpeed + 1e-4f);

    StepInput press = right;
    press.jump = true;
    press.held = true;
    Step(jumper, press);
    ZSpatialComponent* s = Spatial(jumper);
    EXPECT_EQ(p->JumpsRemaining, 1); // refilled, then used by the jump in the air
    EXPECT_EQ(p->WallJumpWindow, -1.0f);
    EXPECT_NEAR(p->WallJumpBlendTimer, 0.4f - kStep, 1e-6f);
    EXPECT_FLOAT_EQ(s->Current.Velocity.x, -80.0f);
    EXPECT_NEAR(s->Current.Position.x, 20 - 3 - 0.015f - 80.0f * kStep, 1e-4f);
    EXPECT_NEAR(p->LaunchSpeed, 160.0f, 1e-3f);

    // The push away from the wall fades into the held input over 0.4 s
    // (which soon carries it back to the wall).
    right.held = true;
    for (u32 i = 2; i <= 12; ++i)
    {
        Step(jumper, right);
        const f32 t = (0.4f - i * kStep) / 0.4f;
        EXPECT_NEAR(s->Current.Velocity.x, 80.0f + (-80.0f - 80.0f) * t, 1e-3f) << i;
    }
    Steps(jumper, 12, right);
    EXPECT_FALSE(p->WallJumpBlendTimer > 0.0f);
    EXPECT_TRUE(p->TouchingWall);
}

TEST_F(PhysicsJumpTest, TurnaroundDelay)
{
    // A wall on the right (normal x -1) with wall jumps: input into it keeps
    // the stick time; without it the input is turned into the wall.
    const struct
    {
        bool touching, wallJumps;
        f32 timer, x;
        f32 timerAfter, xAfter;
    } cases[] = {
        {true, true, 0.05f, 1, 0.15f, 1},       {true, true, 0.15f, 0, 0.15f - kStep, 1},
        {true, true, 0.15f, -1, 0.15f - kStep, 1}, {true, true, 0.0f, -1, 0.0f, -1},
        {false, true, 0.15f, -1, 0.15f, -1},    {true, false, 0.15f, -1, 0.15f, -1},
    };
    for (const auto& c : cases)
    {
        ZPhysicsComponent p;
        p.TouchingWall = c.touching;
        p.WallJumpEnabled = c.wallJumps;
        p.WallNormal = ZVector3(-1, 0, 0);
        p.WallStickTimer = c.timer;
        f32 x = c.x;
        p.ApplyTurnaroundDelay(&x, kStep);
        EXPECT_NEAR(p.WallStickTimer, c.timerAfter, 1e-6f) << c.timer << " " << c.x;
        EXPECT_EQ(x, c.xAfter) << c.timer << " " << c.x;
    }
}

TEST_F(PhysicsJumpTest, SettlingOnTheGround)
{
    // The floor's top at 0: a walker (half height 8) touches it standing at
    // -8 less the margin.
    const f32 contact = -8.015f;
    const struct
    {
        const char* what;
        f32 y;
        bool settles;
    } cases[] = {
        {"7 above", contact - 7, true}, {"2 below", contact + 2, true}, {"9 above", contact - 9, false},
        {"5 below: inside", contact + 5, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Floor(0);
        ZEntity* walker = Walker(ZVector3(3, c.y, 0));
        ZPhysicsComponent* p = Physics(walker);
        p->SettleOnGround(4, 12);
        ZSpatialComponent* s = Spatial(walker);
        EXPECT_NEAR(s->Current.Position.y, c.settles ? contact : c.y, 1e-4f);
        EXPECT_EQ(s->Previous.Position.y, s->Current.Position.y);
        EXPECT_EQ(p->OnGround, c.settles);
        EXPECT_EQ(s->Current.Velocity.y, c.settles ? 200.0f : 0.0f);
        EXPECT_EQ(s->Current.Acceleration.y, c.settles ? 500.0f : 0.0f);
        DestroyLiveEntities();
    }

    // A bouncing object settles without a downward speed; an entity without
    // collision stays.
    Floor(0);
    ZEntity* bouncer = Character("Bouncer", ZVector3(0, -5, 0));
    Physics(bouncer)->SettleOnGround(4, 12);
    EXPECT_NEAR(Spatial(bouncer)->Current.Position.y, -2.015f, 1e-4f);
    EXPECT_EQ(Spatial(bouncer)->Current.Velocity.y, 0.0f);
    ZEntity* loose = Place("<E><Spatial/><Physics/></E>", ZVector3(0, -5, 0));
    Physics(loose)->SettleOnGround(4, 12);
    EXPECT_EQ(Spatial(loose)->Current.Position.y, -5.0f);
}
