// The physics component's definition: the derived jump constants, jump
// heights kept or cleared, the friction flags, the inertia curve with its
// bound on the tap count, the bounce block and the fixtures' constants.
#include <cmath>
#include <vector>

#include "core/ZLog.h"
#include "physics/CharacterWorld.h"

namespace
{
// Each test defines a component from a snippet of XML and compares the fields derived from it.
// Most tables destroy the live entities after each row, so a component pointer is good only for
// its own row.
class PhysicsDefinitionTest : public CharacterWorld
{
protected:
    // A physics component defined by the "Physics" block's inner text.
    ZPhysicsComponent* Defined(const std::string& inner)
    {
        // The entity is placed at the origin. If no entity comes back the result is null, which
        // the callers catch with ASSERT_NE before they read a field.
        ZEntity* entity = Place("<E><Spatial/><Physics>" + inner + "</Physics></E>", ZVector3());
        return entity ? Physics(entity) : nullptr;
    }

    // The list includes the tap of rate 0 at the front, so a curve defined with five taps gives
    // six rates.
    static std::vector<f32> Rates(const ZPhysicsComponent* physics)
    {
        std::vector<f32> rates;
        for (const ZInertiaTap& tap : physics->InertiaTaps)
            rates.push_back(tap.Rate);
        return rates;
    }

    // Static because the log queries are plain functions without access to the fixture object. The
    // test fills it before it installs LogFolder, which copies it out.
    static inline std::string logFolder;
    static bool LoggingOn() { return true; }
    static bool LogFolder(char* out, u32 size)
    {
        std::snprintf(out, size, "%s", logFolder.c_str());
        return true;
    }
};

// A helper returning void, as ASSERT_EQ requires. A failed size check leaves only this helper,
// before the loop could index past the shorter list; the calling test goes on.
void ExpectRates(const std::vector<f32>& rates, const std::vector<f32>& expected)
{
    ASSERT_EQ(rates.size(), expected.size());
    for (size_t i = 0; i < rates.size(); ++i)
        EXPECT_NEAR(rates[i], expected[i], 1e-4f) << i;
}
} // namespace

TEST_F(PhysicsDefinitionTest, ANewComponentNeitherFallsNorWalks)
{
    ZPhysicsComponent physics;
    for (f32 value : {physics.BaseLaunchSpeed, physics.Gravity, physics.MaxFallSpeed, physics.MoveSpeed,
                      physics.ShortJumpGravity, physics.HardImpactSpeed, physics.TotalJumpHeight})
        EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(physics.JumpCount, 0);
    // Even without an Inertia block there is one tap, of rate 0.
    ExpectRates(Rates(&physics), {0.0f});
    EXPECT_FLOAT_EQ(physics.WallStickTimer, 0.15f);
    EXPECT_FLOAT_EQ(physics.WallJumpBlendTime, 0.4f);
    // Up is negative y, which is why rising and falling speeds have the signs they do in these
    // tests.
    EXPECT_EQ(physics.GroundUp.y, -1.0f);
    // No function has been set on these four queries, so the calls show their default answers: yes
    // for the first two, no for the others.
    EXPECT_TRUE(physics.IsWallQuery.Call());
    EXPECT_TRUE(physics.IsDropSurfaceQuery.Call());
    EXPECT_FALSE(physics.InstantAirControlQuery.Call());
    EXPECT_FALSE(physics.DropThroughQuery.Call());
}

TEST_F(PhysicsDefinitionTest, DerivedJumpConstants)
{
    // Gravity is 2 * height / time squared and the launch speed is gravity * time: 2 * 48 / 0.25 =
    // 384 and 384 * 0.5 = 192. The fall cap is the launch speed times the root of total height
    // over first height, so a second jump of 16 gives 192 * sqrt(64 / 48), about 221.7. Short-jump
    // gravity is gravity divided by the scalar, 384 / 0.5 = 768, with 0 as the result for a scalar
    // of 0. The moving extra is 48 * (1.5 - 1) = 24 unless a delta is given.
    const struct
    {
        const char* what;
        const char* constants;
        f32 launch, gravity, maxFall, shortGravity, movingExtra, hardImpact;
    } cases[] = {
        {"48 in 0.5 s", R"(JumpTime="0.5"><Jump Height="48"/>)", 192, 384, 192, 384, 0, 0},
        {"a second jump of 16 raises the fall cap", R"(JumpTime="0.5"><Jump Height="48"/><Jump Height="16"/>)",
         192, 384, 192 * std::sqrt(64.0f / 48.0f), 384, 0, 0},
        {"no rise time: nothing", R"(JumpTime="0"><Jump Height="48"/><Jump Height="16"/>)", 0, 0, 0, 0, 0, 0},
        {"no jumps: nothing", R"(JumpTime="0.5">)", 0, 0, 0, 0, 0, 0},
        {"short jumps of half height double the gravity", R"(JumpTime="0.5" ShortJumpScalar="0.5"><Jump Height="48"/>)",
         192, 384, 192, 768, 0, 0},
        {"a zero short-jump scalar", R"(JumpTime="0.5" ShortJumpScalar="0"><Jump Height="48"/>)", 192, 384, 192, 0,
         0, 0},
        {"moving jump scalar 1.5", R"(JumpTime="0.5" MovingJumpScalar="1.5"><Jump Height="48"/>)", 192, 384, 192,
         384, 24, 0},
        {"a moving jump delta wins", R"(JumpTime="0.5" MovingJumpScalar="1.5" MovingJumpDelta="8"><Jump Height="48"/>)",
         192, 384, 192, 384, 8, 0},
        {"effects threshold, either sign", R"(JumpTime="0.5" EffectsThreshold="-0.5"><Jump Height="48"/>)", 192, 384,
         192, 384, 0, -96},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The Constants tag is left open here; each row's text adds its attributes, closes the
        // bracket and lists the jumps.
        ZPhysicsComponent* p = Defined(std::string("<Constants FootSpeed=\"30\" ") + c.constants + "</Constants>");
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->BaseLaunchSpeed, c.launch, 1e-3f);
        EXPECT_NEAR(p->Gravity, c.gravity, 1e-3f);
        EXPECT_NEAR(p->MaxFallSpeed, c.maxFall, 1e-3f);
        EXPECT_NEAR(p->ShortJumpGravity, c.shortGravity, 1e-3f);
        EXPECT_NEAR(p->MovingJumpExtra, c.movingExtra, 1e-4f);
        EXPECT_NEAR(p->HardImpactSpeed, c.hardImpact, 1e-3f);
        // FootSpeed sets both speeds, even in the rows where the missing rise time or jumps leave
        // the jump constants at zero.
        EXPECT_EQ(p->MoveSpeed, 30.0f);
        EXPECT_EQ(p->WallJumpSpeed, 30.0f);
        DestroyLiveEntities();
    }
}

TEST_F(PhysicsDefinitionTest, LaterDefinitionsAppendJumpsUnlessCleared)
{
    ZPhysicsComponent* p = Defined(R"(<Constants JumpTime="0.5"><Jump Height="48"/><Jump Height="16"/></Constants>)");
    ASSERT_NE(p, nullptr);
    // The rows run in order on the same component, each building on the heights the one before
    // left. In the second row ClearJumps stands last and yet the 4 survives: clearing drops only
    // the heights of earlier definitions, wherever it stands in the block. A Jump without a height
    // adds nothing.
    const struct
    {
        const char* constants;
        std::vector<f32> heights;
    } steps[] = {
        {R"(<P><Constants><Jump Height="8"/></Constants></P>)", {48, 16, 8}},
        {R"(<P><Constants><Jump/><Jump Height="4"/><ClearJumps Anything="1"/></Constants></P>)", {4}},
        {R"(<P><Constants FootSpeed="10"/></P>)", {4}},
    };
    for (const auto& step : steps)
    {
        p->Define(Node(step.constants), false);
        // An assertion, because the loop below indexes the component's list by the expected count.
        ASSERT_EQ(p->Definition.JumpHeights.Count(), step.heights.size()) << step.constants;
        f32 total = 0.0f;
        for (size_t i = 0; i < step.heights.size(); ++i)
        {
            EXPECT_EQ(p->Definition.JumpHeights[static_cast<u32>(i)], step.heights[i]);
            total += step.heights[i];
        }
        EXPECT_EQ(p->JumpCount, static_cast<i32>(step.heights.size()));
        // The total is recomputed over the whole list, not just the new jumps: 48 + 16 + 8 = 72
        // after the first row.
        EXPECT_FLOAT_EQ(p->TotalJumpHeight, total);
        EXPECT_FLOAT_EQ(p->FirstJumpHeight, step.heights[0]);
    }
    // Values not given again keep what the earlier definitions set.
    EXPECT_FLOAT_EQ(p->RiseTime, 0.5f);
    EXPECT_FLOAT_EQ(p->MoveSpeed, 10.0f);
}

TEST_F(PhysicsDefinitionTest, FrictionFlags)
{
    const struct
    {
        const char* constants;
        // A missing or negative friction leaves its flag off, while 0 counts as given.
        // AirFrictionIsNonZero is true when no air friction is set, and otherwise only above
        // 0.001: that value itself still counts as zero, 0.0011 does not.
        bool ground, air, airNonZero;
    } cases[] = {
        {R"(<Constants/>)", false, false, true},
        {R"(<Constants GroundFriction="-1" AirFriction="-0.5"/>)", false, false, true},
        {R"(<Constants GroundFriction="0" AirFriction="0"/>)", true, true, false},
        {R"(<Constants GroundFriction="6" AirFriction="0.001"/>)", true, true, false},
        {R"(<Constants AirFriction="0.0011"/>)", false, true, true},
    };
    for (const auto& c : cases)
    {
        ZPhysicsComponent* p = Defined(c.constants);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Definition.HasGroundFriction, c.ground) << c.constants;
        EXPECT_EQ(p->Definition.HasAirFriction, c.air) << c.constants;
        EXPECT_EQ(p->AirFrictionIsNonZero(), c.airNonZero) << c.constants;
        DestroyLiveEntities();
    }
}

TEST_F(PhysicsDefinitionTest, InertiaCurves)
{
    // After the tap of rate 0 the rates grow by a constant factor from minimum to maximum, (max /
    // min) to the power 1 / (taps - 1). For 2 to 32 in five taps that is the fourth root of 16, so
    // each rate doubles; for 1 to 100 in three it is 10. Equal bounds, a minimum of 0 or fewer
    // than two taps leave just the rate 0.
    const struct
    {
        const char* inertia;
        std::vector<f32> rates;
    } cases[] = {
        {R"(<Inertia MinFriction="2" MaxFriction="32" NumTaps="5"/>)", {0, 2, 4, 8, 16, 32}},
        {R"(<Inertia MinFriction="1" MaxFriction="100" NumTaps="3"/>)", {0, 1, 10, 100}},
        {R"(<Inertia MinFriction="3" MaxFriction="6" NumTaps="64"/>)", {}}, // 65 taps, checked below
        {R"(<Inertia MinFriction="2" MaxFriction="2" NumTaps="5"/>)", {0}},
        {R"(<Inertia MinFriction="0" MaxFriction="2" NumTaps="5"/>)", {0}},
        {R"(<Inertia MinFriction="2" MaxFriction="32" NumTaps="1"/>)", {0}},
        {R"(<Inertia MinFriction="2" MaxFriction="32" NumTaps="-3"/>)", {0}},
        // One of the three values missing: the curve is left alone.
        {R"(<Inertia MinFriction="2" MaxFriction="32"/>)", {0}},
    };
    for (const auto& c : cases)
    {
        ZPhysicsComponent* p = Defined(c.inertia);
        ASSERT_NE(p, nullptr);
        // An empty list marks the row with 64 taps, the largest count accepted, where only the
        // size and both ends of the curve are checked.
        if (c.rates.empty())
        {
            ASSERT_EQ(p->InertiaTaps.Count(), 65u);
            EXPECT_FLOAT_EQ(p->InertiaTaps[1].Rate, 3.0f);
            EXPECT_NEAR(p->InertiaTaps[64].Rate, 6.0f, 1e-4f);
        }
        else
        {
            ExpectRates(Rates(p), c.rates);
        }
        // Defining a curve leaves every tap at rest.
        for (const ZInertiaTap& tap : p->InertiaTaps)
            EXPECT_EQ(tap.Velocity.LengthSquared(), 0.0f);
        DestroyLiveEntities();
    }
}

TEST_F(PhysicsDefinitionTest, TooManyInertiaTapsAreRefusedWithALogLine)
{
    ZPhysicsComponent* p = Defined(R"(<Inertia MinFriction="2" MaxFriction="32" NumTaps="5"/>)");
    ASSERT_NE(p, nullptr);
    // The folder has to be set before the log can ask for it, and the trailing slash makes it a
    // prefix for the file name.
    logFolder = folder + "/";
    ZLog::DestroyInstance();
    ZLog::SetEnabledQuery(&LoggingOn);
    ZLog::SetFolderQuery(&LogFolder);
    // 65 is the first count over the limit. 2147483647 is the largest 32-bit signed value, where
    // adding one for the rate 0 tap would overflow.
    for (const char* count : {"65", "2147483647"})
        p->Define(Node((std::string(R"(<P><Inertia MinFriction="1" MaxFriction="4" NumTaps=")") + count +
                        "\"/></P>").c_str()),
                  false);
    // The queries are static, so they are reset here to keep later tests from logging into this
    // test's folder.
    ZLog::SetEnabledQuery(nullptr);
    ZLog::SetFolderQuery(nullptr);
    ZLog::DestroyInstance();

    // The curve of the first definition stays.
    ExpectRates(Rates(p), {0, 2, 4, 8, 16, 32});
    std::ifstream in(folder + "/Log.txt");
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("an inertia curve of 65 taps is refused (at most 64)"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("of 2147483647 taps"), std::string::npos) << log.str();
}

TEST_F(PhysicsDefinitionTest, BounceBlockAndSuppressPhysics)
{
    // Attributes left out give 0 remaining bounces, a dampening of 1 and a threshold of 0. A
    // negative count is kept as written.
    const struct
    {
        const char* inner;
        i32 remaining;
        f32 dampening, threshold;
        bool suppressed;
    } cases[] = {
        {R"(<Bounce Remaining="3" Dampening="0.25" Threshold="12"/>)", 3, 0.25f, 12, false},
        {R"(<Bounce Remaining="-1"/>)", -1, 1.0f, 0, false},
        {R"(<Bounce/>)", 0, 1.0f, 0, false},
    };
    for (const auto& c : cases)
    {
        ZPhysicsComponent* p = Defined(c.inner);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->BounceRemaining, c.remaining) << c.inner;
        EXPECT_EQ(p->BounceDampening, c.dampening) << c.inner;
        EXPECT_EQ(p->BounceThreshold, c.threshold) << c.inner;
        DestroyLiveEntities();
    }
    // The flag accepts several spellings of true, upper case included.
    for (const char* word : {"yes", "TRUE", "1"})
    {
        ZEntity* e = Place(std::string("<E><Spatial/><Physics SuppressPhysics=\"") + word + "\"/></E>", ZVector3());
        EXPECT_TRUE(Physics(e)->SuppressPhysics) << word;
    }
    // A block named Gravity yields a physics component as well.
    ZEntity* e = Place(R"(<E><Spatial/><Gravity SuppressPhysics="no"/></E>)", ZVector3());
    ASSERT_NE(Physics(e), nullptr);
    EXPECT_FALSE(Physics(e)->SuppressPhysics);
}

TEST_F(PhysicsDefinitionTest, FixtureCharacters)
{
    ZEntity* walker = Character("Walker", ZVector3());
    // The characters stand 50 apart so that they don't overlap.
    ZEntity* jumper = Character("WallJumper", ZVector3(50, 0, 0));
    ZEntity* bouncer = Character("Bouncer", ZVector3(100, 0, 0));
    ASSERT_TRUE(walker && jumper && bouncer);
    const ZPhysicsComponent* w = Physics(walker);
    // The walker jumps 40 high in 0.4 s: gravity 2 * 40 / 0.16 = 500 and launch speed 500 * 0.4 =
    // 200. With a single jump the fall cap equals the launch speed.
    EXPECT_FLOAT_EQ(w->BaseLaunchSpeed, 200.0f);
    EXPECT_FLOAT_EQ(w->Gravity, 500.0f);
    EXPECT_FLOAT_EQ(w->MaxFallSpeed, 200.0f);
    EXPECT_FLOAT_EQ(w->ShortJumpGravity, 1000.0f);
    EXPECT_FLOAT_EQ(w->HardImpactSpeed, -180.0f);
    EXPECT_TRUE(w->Definition.HasGroundFriction);
    ExpectRates(Rates(w), {0, 2, 4, 8, 16, 32});
    const ZPhysicsComponent* j = Physics(jumper);
    EXPECT_EQ(j->JumpCount, 2);
    EXPECT_FALSE(j->AirFrictionIsNonZero());
    // The two jump heights add up to 1.5 times the first, which raises the cap above the launch
    // speed of 160 to about 196.
    EXPECT_NEAR(j->MaxFallSpeed, 160.0f * std::sqrt(1.5f), 1e-3f);
    const ZPhysicsComponent* b = Physics(bouncer);
    EXPECT_EQ(b->BounceRemaining, 2);
    EXPECT_EQ(b->BounceDampening, 0.5f);
    EXPECT_FLOAT_EQ(b->Gravity, 384.0f);
}
