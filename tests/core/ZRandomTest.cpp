/*
 * Compares the generator with std::mt19937 draw by draw, then checks how raw 32-bit draws are
 * mapped to integers and floats. The mapping functions are static, so extreme draws can be passed
 * in directly instead of waiting for them. The last test covers the separate shared generator,
 * which is reached through free functions and has its own seed.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/ZRandom.h"

TEST(ZRandom, FirstValueOfTheReferenceSequence)
{
    ZRandom r;
    r.Seed(5489);
    EXPECT_EQ(r.Next(), 3499211612u);
    EXPECT_EQ(r.Next(), 581869302u);
}

TEST(ZRandom, MatchesTheReferenceGeneratorAcrossRegenerations)
{
    for (u32 seed : {0u, 1u, 5489u, 19650218u, 0xFFFFFFFFu})
    {
        ZRandom r;
        r.Seed(seed);
        std::mt19937 reference(seed);
        for (int i = 0; i < 2000; ++i) // three regenerations of 624 words
            ASSERT_EQ(r.Next(), reference()) << "seed " << seed << " draw " << i;
    }
}

TEST(ZRandom, ReseedingRestartsTheSequence)
{
    ZRandom r;
    r.Seed(42);
    const u32 first = r.Next();
    // 700 draws go past the 624-word state, so reseeding has to reset a state that was already
    // regenerated.
    for (int i = 0; i < 700; ++i)
        r.Next();
    r.Seed(42);
    EXPECT_EQ(r.Next(), first);
}

TEST(ZRandom, NextIntRange)
{
    ZRandom r;
    r.Seed(7);
    for (int i = 0; i < 1000; ++i)
    {
        EXPECT_EQ(r.NextInt(1), 0);
        EXPECT_EQ(r.NextInt(0), 0);
        const i32 v = r.NextInt(6);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 6);
    }
    // The extreme draws stay inside 0..n-1.
    EXPECT_EQ(ZRandom::DrawToInt(0u, 10), 0);
    EXPECT_EQ(ZRandom::DrawToInt(0xFFFFFFFFu, 10), 9);
    EXPECT_EQ(ZRandom::DrawToInt(0xFFFFFFFFu, 0x7FFFFFFF), 0x7FFFFFFE);
    // The draw is scaled, not reduced by modulo: half of the 32-bit range gives 5, where
    // 2147483648 % 10 would be 8.
    EXPECT_EQ(ZRandom::DrawToInt(0x80000000u, 10), 5);
}

TEST(ZRandom, NextFloatReachesBothEnds)
{
    EXPECT_EQ(ZRandom::DrawToFloat(0u), 0.0f);
    EXPECT_EQ(ZRandom::DrawToFloat(0xFFFFFFFFu), 1.0f);
    EXPECT_EQ(ZRandom::DrawToFloat(0xFFFFFFC0u), 1.0f); // rounds up in single precision
    // Floats just below 1 lie 256 draws apart, so 0xFFFFFF00 is the largest draw that stays under
    // 1.
    EXPECT_LT(ZRandom::DrawToFloat(0xFFFFFF00u), 1.0f);
    ZRandom r;
    r.Seed(3);
    std::mt19937 reference(3);
    for (int i = 0; i < 100; ++i)
    {
        const f32 v = r.NextFloat();
        EXPECT_EQ(v, static_cast<f32>(reference() / 4294967295.0));
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
}

TEST(ZRand, SeededSequencesRepeatAndStayInRange)
{
    ZSeedRand(1234);
    i32 first[50];
    for (i32& v : first)
    {
        v = ZRand();
        EXPECT_GE(v, 0);
        EXPECT_LE(v, kZRandMax);
    }
    ZSeedRand(1234);
    for (i32 v : first)
        EXPECT_EQ(ZRand(), v);
    ZSeedRand(1235);
    bool differs = false;
    // Single values may coincide by chance, so one difference in 50 is enough.
    for (i32 v : first)
        differs |= ZRand() != v;
    EXPECT_TRUE(differs);
}
