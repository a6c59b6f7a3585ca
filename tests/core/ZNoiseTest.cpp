/*
 * Checks how a noise generator walks three cursors round a ring of 32 control points and blends
 * them into one 2D sample. Construction draws the cursors from the shared random generator and
 * lists the object for the frame phase; ticking moves the cursors, and sampling only reads them.
 * Tests that need known positions overwrite the cursors after construction, while those that
 * depend on the draws seed the shared generator first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/ZNoise.h"
#include "core/ZRandom.h"
#include "core/ZTickManager.h"

namespace
{
// Looks in both the active and the pending array, so the answer does not depend on which of them
// currently holds the object.
bool IsListed(const ZTickable* object, u32 phase)
{
    ZTickGroup* group = ZTickManager::GetInstance()->GetGroup(phase);
    for (ZTickable* p : group->objects)
        if (p == object)
            return true;
    for (ZTickable* p : group->pending)
        if (p == object)
            return true;
    return false;
}

// Writes from cursor 0 upwards without a bounds check here, so the list must not be longer than
// the octave count; the callers pass exactly three.
void Place(ZNoiseGenerator& noise, std::initializer_list<ZNoiseCursor> cursors)
{
    u32 i = 0;
    for (const ZNoiseCursor& c : cursors)
        noise.GetCursors()[i++] = c;
}

ZVector2 Sample(const ZNoiseGenerator& noise)
{
    ZVector2 v;
    noise.Sample(v.x, v.y);
    return v;
}
} // namespace

TEST(ZNoiseGenerator, DefaultsAndRegistration)
{
    ZNoiseGenerator* noise = new ZNoiseGenerator();
    EXPECT_EQ(noise->GetPointCount(), 32);
    EXPECT_EQ(noise->GetOctaveCount(), 3);
    EXPECT_EQ(noise->GetCursors().Count(), 3u);
    EXPECT_EQ(noise->GetPoints().Count(), 32u);
    EXPECT_FLOAT_EQ(noise->GetPersistence(), 0.618034f);
    EXPECT_EQ(noise->GetSpeed(), 1.0f);
    EXPECT_EQ(noise->GetTimeScale(), 1.0f);
    // Octave weights are powers of the persistence: 1 + 0.618034 + 0.381966 = 2, hence 1/2.
    EXPECT_FLOAT_EQ(noise->GetNormaliser(), 0.5f);
    EXPECT_FLOAT_EQ(noise->GetPoints()[0].y, -0.966995f);
    EXPECT_FLOAT_EQ(noise->GetPoints()[31].x, 0.63486654f);
    EXPECT_EQ(noise->GetTickPhases(), ZTickable::kPhaseFrame);
    EXPECT_TRUE(IsListed(noise, ZTickable::kPhaseFrame));
    EXPECT_FALSE(IsListed(noise, ZTickable::kPhaseFixed));
    delete noise;
    EXPECT_FALSE(IsListed(noise, ZTickable::kPhaseFrame));
}

TEST(ZNoiseGenerator, CursorsComeFromTheSharedGenerator)
{
    ZSeedRand(2024);
    ZNoiseCursor expected[3];
    for (ZNoiseCursor& c : expected)
    {
        // Separate statements fix the draw order, index before fraction; two calls inside one
        // expression could run in either order.
        const i32 r1 = ZRand();
        const i32 r2 = ZRand();
        // A draw of 32767 gives 32767.5 / 1024 = 31.99, so the index stops at 31.
        c.index = static_cast<i32>((r1 + 0.5f) * (1.0f / 32768.0f) * 32.0f);
        c.fraction = r2 * (1.0f / 32768.0f);
    }
    ZSeedRand(2024);
    ZNoiseGenerator noise;
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(noise.GetCursors()[i].index, expected[i].index);
        EXPECT_EQ(noise.GetCursors()[i].fraction, expected[i].fraction);
        EXPECT_GE(noise.GetCursors()[i].index, 0);
        EXPECT_LT(noise.GetCursors()[i].index, 32);
    }
}

TEST(ZNoiseGenerator, SampleAtControlPointsIsTheirWeightedMean)
{
    ZNoiseGenerator noise;
    Place(noise, {{3, 0.0f}, {17, 0.0f}, {30, 0.0f}});
    const auto& P = noise.GetPoints();
    const ZVector2 v = Sample(noise);
    EXPECT_NEAR(v.x, (P[3].x + 0.618034f * P[17].x + 0.381966f * P[30].x) * 0.5f, 1e-6f);
    EXPECT_NEAR(v.y, (P[3].y + 0.618034f * P[17].y + 0.381966f * P[30].y) * 0.5f, 1e-6f);
}

TEST(ZNoiseGenerator, TickAdvancesEachOctaveFaster)
{
    ZNoiseGenerator noise;
    Place(noise, {{31, 0.2f}, {0, 0.0f}, {5, 0.5f}});
    noise.Tick(2.5f, ZTickable::kPhaseFrame);
    // This reference stays bound to the live cursors, so it also shows the result of the second
    // Place and Tick below.
    const auto& c = noise.GetCursors();
    EXPECT_EQ(c[0].index, 1); // 31.2 + 2.5 wraps past point 31
    EXPECT_NEAR(c[0].fraction, 0.7f, 1e-5f);
    EXPECT_EQ(c[1].index, 4); // + 2.5 * 1.618034 = 4.045085
    EXPECT_NEAR(c[1].fraction, 0.045085f, 1e-4f);
    EXPECT_EQ(c[2].index, 12); // 5.5 + 2.5 * 2.618034 = 12.045085
    EXPECT_NEAR(c[2].fraction, 0.045085f, 1e-4f);

    noise.SetSpeed(2.0f);
    noise.SetTimeScale(0.5f);
    Place(noise, {{0, 0.0f}, {0, 0.0f}, {0, 0.0f}});
    noise.Tick(0.25f, ZTickable::kPhaseFrame);
    // 0.25 * speed 2 * time scale 0.5 = 0.25, so both factors multiply the step.
    EXPECT_NEAR(c[0].fraction, 0.25f, 1e-6f);
}

TEST(ZNoiseGenerator, RunsThroughTheTickManager)
{
    ZNoiseGenerator noise;
    Place(noise, {{0, 0.0f}, {0, 0.0f}, {0, 0.0f}});
    // The first run after construction must already tick the generator; the fixed phase that
    // follows must leave it alone.
    ZTickManager::GetInstance()->RunPhase(ZTickable::kPhaseFrame, 0.5f);
    EXPECT_NEAR(noise.GetCursors()[0].fraction, 0.5f, 1e-6f);
    ZTickManager::GetInstance()->RunPhase(ZTickable::kPhaseFixed, 0.5f);
    EXPECT_NEAR(noise.GetCursors()[0].fraction, 0.5f, 1e-6f);
}

TEST(ZNoiseGenerator, SamplingIsContinuousAcrossPoints)
{
    ZNoiseGenerator noise;
    for (i32 k = 0; k < 32; ++k)
    {
        // Fraction 1 is the far end of segment k, a value that ticking wraps to the next index but
        // sampling accepts. At k = 31 the next point is 0.
        Place(noise, {{k, 1.0f}, {7, 0.3f}, {9, 0.6f}});
        const ZVector2 end = Sample(noise);
        Place(noise, {{(k + 1) % 32, 0.0f}, {7, 0.3f}, {9, 0.6f}});
        const ZVector2 start = Sample(noise);
        EXPECT_NEAR(end.x, start.x, 1e-5f) << k;
        EXPECT_NEAR(end.y, start.y, 1e-5f) << k;
    }
}

TEST(ZNoiseGenerator, StaysRoughlyWithinRange)
{
    ZSeedRand(8);
    ZNoiseGenerator noise;
    for (int i = 0; i < 2000; ++i)
    {
        // 2000 steps of 1/30 carry the first octave about 66.7 points, a little over two rounds of
        // the ring.
        noise.Tick(1.0f / 30.0f, ZTickable::kPhaseFrame);
        const ZVector2 v = Sample(noise);
        EXPECT_LT(std::fabs(v.x), 2.0f);
        EXPECT_LT(std::fabs(v.y), 2.0f);
    }
}

TEST(ZNoiseGenerator, BrokenTimeStepsNeitherHangNorPoison)
{
    ZNoiseGenerator noise;
    Place(noise, {{3, 0.5f}, {4, 0.5f}, {5, 0.5f}});
    noise.Tick(1.0e9f, ZTickable::kPhaseFrame); // a stalled frame: no long loop
    for (const ZNoiseCursor& c : noise.GetCursors())
    {
        EXPECT_GE(c.index, 0);
        EXPECT_LT(c.index, 32);
        EXPECT_GE(c.fraction, 0.0f);
        EXPECT_LT(c.fraction, 1.0f);
    }
    // The huge step moved the cursors, so they are set again to give the next two ticks a known
    // state to preserve.
    Place(noise, {{3, 0.5f}, {4, 0.5f}, {5, 0.5f}});
    noise.Tick(std::numeric_limits<f32>::infinity(), ZTickable::kPhaseFrame);
    noise.Tick(std::numeric_limits<f32>::quiet_NaN(), ZTickable::kPhaseFrame);
    // A non-finite step is dropped whole, so the values must match exactly.
    EXPECT_EQ(noise.GetCursors()[0].index, 3);
    EXPECT_EQ(noise.GetCursors()[0].fraction, 0.5f);
    const ZVector2 v = Sample(noise);
    EXPECT_FALSE(std::isnan(v.x));
}
