// A smooth, endlessly wandering two-dimensional value, roughly within -1..1:
// the sum of a few octaves, each gliding along a closed loop of control
// points through cubic curves, faster octaves weighing less. The tick
// manager advances it once per frame (phase 1); its owner samples it
// whenever it needs the current value. Main thread only.
#pragma once

#include "core/ZArray.h"
#include "core/ZMath.h"
#include "core/ZTickManager.h"
#include "core/ZTypes.h"

// Where one octave is: the control point it is leaving and how far (0 to 1)
// it has moved towards the next.
struct ZNoiseCursor
{
    i32 index = 0;
    f32 fraction = 0.0f;
};

class ZNoiseGenerator : public ZTickable
{
public:
    static constexpr i32 kDefaultPointCount = 32;
    static constexpr i32 kDefaultOctaveCount = 3;
    static constexpr f32 kDefaultPersistence = 0.618034f;

    // Registers for the per-frame phase and runs Init.
    ZNoiseGenerator();
    ~ZNoiseGenerator() override;

    // Time scale and speed 1, three octaves, the 32 built-in control points,
    // every cursor placed at random from the shared generator (ZRand).
    void Init();

    // Each cursor at a random control point and fraction.
    void RandomizeCursors();

    // Octave i moves (1 / persistence)^i * speed * dt * time scale points.
    void Tick(f32 dt, u8 phase) override;
    void PostTick(f32 dt, u8 phase) override {}

    // The current value.
    void Sample(f32& x, f32& y) const;

    f32 GetTimeScale() const { return timeScale; }
    void SetTimeScale(f32 scale) { timeScale = scale; }
    f32 GetSpeed() const { return speed; }
    void SetSpeed(f32 value) { speed = value; }
    f32 GetPersistence() const { return persistence; }
    f32 GetNormaliser() const { return normaliser; }
    i32 GetPointCount() const { return pointCount; }
    i32 GetOctaveCount() const { return octaveCount; }
    const ZArray<ZVector2>& GetPoints() const { return points; }
    ZArray<ZNoiseCursor>& GetCursors() { return cursors; }

private:
    f32 timeScale = 1.0f;
    i32 pointCount = kDefaultPointCount;
    i32 octaveCount = kDefaultOctaveCount;
    f32 persistence = kDefaultPersistence;
    f32 speed = 1.0f;
    f32 normaliser = 0.5f;
    ZArray<ZVector2> points;
    ZArray<ZNoiseCursor> cursors;
};
