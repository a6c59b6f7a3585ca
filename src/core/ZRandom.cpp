#include "core/ZRandom.h"

#include <ctime>

ZRandom::ZRandom()
    : state{}, index(0)
{
    Seed(static_cast<u32>(std::time(nullptr)));
}

ZRandom::~ZRandom()
{
    for (u32& word : state)
        word = 0;
    index = 0;
}

void ZRandom::Seed(u32 seed)
{
    state[0] = seed;
    for (i32 i = 1; i < kStateSize; ++i)
        state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + static_cast<u32>(i);
    index = 0;
}

void ZRandom::Regenerate()
{
    // In place and in increasing order, so near the end of the pass the
    // words i + 1 and i + 397 are already the new ones.
    for (i32 i = 0; i < kStateSize; ++i)
    {
        const u32 y = (state[i] & 0x80000000u) | (state[(i + 1) % kStateSize] & 0x7FFFFFFFu);
        u32 v = state[(i + 397) % kStateSize] ^ (y >> 1);
        if (y & 1u)
            v ^= 0x9908B0DFu;
        state[i] = v;
    }
}

u32 ZRandom::Next()
{
    if (index == 0)
        Regenerate();
    u32 y = state[index];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    index = (index + 1) % kStateSize;
    return y;
}

i32 ZRandom::DrawToInt(u32 draw, i32 n)
{
    const f64 scale = 1.0 / 4294967296.0;
    return static_cast<i32>((static_cast<f64>(draw) + 0.5) * scale * static_cast<f64>(n));
}

f32 ZRandom::DrawToFloat(u32 draw)
{
    return static_cast<f32>(static_cast<f64>(draw) / 4294967295.0);
}

i32 ZRandom::NextInt(i32 n) { return DrawToInt(Next(), n); }

f32 ZRandom::NextFloat() { return DrawToFloat(Next()); }

// ------------------------------------------------------ shared generator

namespace
{
// A linear congruential generator; 15 bits of each step are returned.
thread_local u32 gRandState = 1;
} // namespace

i32 ZRand()
{
    gRandState = gRandState * 1103515245u + 12345u;
    return static_cast<i32>((gRandState >> 16) & 0x7FFFu);
}

void ZSeedRand(u32 seed) { gRandState = seed; }
