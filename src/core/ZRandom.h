// Random numbers.
//
// ZRandom is the seeded MT19937 generator that an object owns for its own
// sequence. ZRand is the engine's shared quick generator (values 0 to 32767)
// used for sort pivots and incidental variation; each thread has its own
// state, starting from seed 1, and ZSeedRand restarts the calling thread's
// sequence.
#pragma once

#include "core/ZTypes.h"

class ZRandom
{
public:
    static constexpr i32 kStateSize = 624;

    // Seeded with the current calendar time in seconds.
    ZRandom();
    virtual ~ZRandom();

    void Seed(u32 seed);

    // The next 32-bit value of the sequence.
    u32 Next();

    // trunc((Next() + 0.5) * 2^-32 * n) in double precision: 0..n-1 for n
    // above 0, 0 for n = 0.
    i32 NextInt(i32 n);

    // Next() / (2^32 - 1) rounded to single precision: 0..1, both ends
    // reachable.
    f32 NextFloat();

    // The float and integer mappings of a given draw.
    static f32 DrawToFloat(u32 draw);
    static i32 DrawToInt(u32 draw, i32 n);

private:
    void Regenerate();

    u32 state[kStateSize];
    i32 index;
};

// Largest value of ZRand.
constexpr i32 kZRandMax = 32767;

// Next value, 0 to 32767, of the calling thread's shared generator.
i32 ZRand();

// Restarts the calling thread's shared generator from seed.
void ZSeedRand(u32 seed);
