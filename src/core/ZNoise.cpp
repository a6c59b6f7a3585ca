/*
 * Sums several octaves of motion around one closed loop of control points into a smooth 2D value.
 * Init places the cursors and works out the factor that brings the weighted sum back to the range
 * of a single octave. Tick then only moves the cursors and Sample only reads them, so two samples
 * between ticks agree.
 */
#include "core/ZNoise.h"

#include <cmath>

#include "core/ZRandom.h"

namespace
{
// The closed loop of control points, in loop order.
const ZVector2 kControlPoints[ZNoiseGenerator::kDefaultPointCount] = {
    {0.03283181f, -0.966995f},     {-0.59808433f, 0.7385339f},   {0.15872717f, 0.85343176f},
    {0.4410353f, 0.85566f},        {0.79437256f, -0.5015382f},   {0.03748529f, -0.7541786f},
    {0.16550285f, -0.16242161f},   {0.035394177f, -0.93653846f}, {-0.9294351f, -0.18098857f},
    {0.280416f, 0.69654804f},      {0.4317181f, -0.26260254f},   {0.2209184f, 0.22955722f},
    {0.52433544f, 0.11668783f},    {0.9250034f, 0.12761812f},    {0.077406496f, 0.038536232f},
    {-0.13913119f, -0.48994076f},  {-0.18734655f, -0.6129424f},  {-0.23665613f, -0.23565996f},
    {-0.49572212f, 0.7905226f},    {-0.19716266f, 0.6540189f},   {-0.8284774f, -0.49097285f},
    {-0.9165524f, -0.33809432f},   {-0.22349007f, -0.31412226f}, {-0.7068394f, -0.5269642f},
    {0.4431129f, 0.11090372f},     {-0.6060886f, 0.55720955f},   {-0.062364586f, 0.9173544f},
    {-0.51663226f, 0.7290977f},    {0.7027498f, -0.5970888f},    {0.6917241f, 0.60179317f},
    {-0.27938586f, -0.8182311f},   {0.63486654f, 0.1590258f},
};

ZVector3 At(const ZArray<ZVector2>& points, i32 i)
{
    const ZVector2& p = points[static_cast<u32>(i)];
    return ZVector3(p.x, p.y, 0.0f);
}
} // namespace

ZNoiseGenerator::ZNoiseGenerator() : ZTickable(kPhaseFrame)
{
    Init();
}

ZNoiseGenerator::~ZNoiseGenerator()
{
    points.Clear();
    cursors.Clear();
}

void ZNoiseGenerator::Init()
{
    timeScale = 1.0f;
    speed = 1.0f;
    octaveCount = kDefaultOctaveCount;
    pointCount = kDefaultPointCount;
    cursors.Resize(static_cast<u32>(octaveCount));
    points.Resize(static_cast<u32>(pointCount));
    // The cursors must exist and pointCount must be set by now: the call fills only existing
    // cursors and scales by that count.
    RandomizeCursors();

    f32 sum = 0.0f;
    for (i32 i = 0; i < octaveCount; ++i)
        sum += ZMath::Pow(persistence, static_cast<f32>(i));
    // With persistence 0.618034 and three octaves the weights are 1 + 0.618 + 0.382 = 2, so this
    // comes out at about 0.5.
    normaliser = 1.0f / sum;

    for (i32 i = 0; i < pointCount; ++i)
        points[static_cast<u32>(i)] = kControlPoints[i];
}

void ZNoiseGenerator::RandomizeCursors()
{
    const f32 k = 1.0f / 32768.0f;
    for (ZNoiseCursor& c : cursors)
    {
        const i32 r1 = ZRand();
        const i32 r2 = ZRand();
        // A draw of 32767 gives 32767.5 / 32768 * 32 = 31.9995, cut to 31, which is still inside
        // the loop.
        c.index = static_cast<i32>((static_cast<f32>(r1) + 0.5f) * k * static_cast<f32>(pointCount));
        c.fraction = static_cast<f32>(r2) * k;
    }
}

void ZNoiseGenerator::Tick(f32 dt, u8 phase)
{
    if (pointCount <= 0)
        return;
    const f32 step = 1.0f / persistence;
    for (u32 i = 0; i < cursors.Count(); ++i)
    {
        ZNoiseCursor& c = cursors[i];
        const f32 fraction = c.fraction + ZMath::Pow(step, static_cast<f32>(i)) * speed * dt * timeScale;
        // A non-finite advance (a broken time step) leaves the cursor where
        // it is rather than spinning or poisoning the value.
        if (!std::isfinite(fraction))
            continue;
        // Whole points passed, taken in one step so that a long frame
        // cannot make this loop for ages.
        const f64 whole = fraction >= 1.0f ? std::floor(static_cast<f64>(fraction)) : 0.0;
        c.fraction = static_cast<f32>(static_cast<f64>(fraction) - whole);
        // Taking the remainder before the cast keeps a huge advance within integer range. With 32
        // points, index 31 and a sum of 3.25, the fraction becomes 0.25 and the index (31 + 3) %
        // 32 = 2.
        const i64 advance = static_cast<i64>(std::fmod(whole, static_cast<f64>(pointCount)));
        c.index = static_cast<i32>((static_cast<i64>(c.index) + advance) % pointCount);
    }
}

void ZNoiseGenerator::Sample(f32& x, f32& y) const
{
    ZVector3 result;
    const i32 n = pointCount;
    if (n > 0)
    {
        for (u32 i = 0; i < cursors.Count(); ++i)
        {
            const ZNoiseCursor& c = cursors[i];
            // The second remainder brings a negative index into the loop too: with n = 32, -1
            // gives 31.
            const i32 k = ((c.index % n) + n) % n;
            const i32 prev = (k + n - 1) % n;
            const i32 next = (k + 1) % n;
            const i32 after = (k + 2) % n;
            const ZVector3 pk = At(points, k), pPrev = At(points, prev);
            const ZVector3 pNext = At(points, next), pAfter = At(points, after);
            // The tangent at a point is the mean of the segments on either side, here (pNext -
            // pPrev) / 2. The following segment computes the same tangent at the point they share,
            // so the path turns there without a kink.
            const ZVector3 t0 = (pk - pPrev) + ((pNext - pk) - (pk - pPrev)) * 0.5f;
            const ZVector3 t1 = (pNext - pk) + ((pAfter - pNext) - (pNext - pk)) * 0.5f;
            const ZCubicCurve curve(pk, pk + t0, pNext - t1, pNext);
            result = result + curve.Evaluate(c.fraction) * ZMath::Pow(persistence, static_cast<f32>(i));
        }
    }
    result.Scale(normaliser);
    x = result.x;
    y = result.y;
}
