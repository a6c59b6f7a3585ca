// A high-resolution timer over the monotonic clock: seconds since Init and
// seconds between its two latest updates.
//
// A timer normally belongs to the thread that updates it. The one exception
// is the global timer (GetGlobalTimer), which frame timing updates on the
// main thread and every thread that logs updates as well; its counts are
// therefore atomic, and an update never moves the timer backwards.
//
// Every timer reads one clock, the monotonic clock unless SetClock names
// another: a test drives the timers with a clock it moves itself.
#pragma once

#include <atomic>

#include "core/ZTypes.h"

class ZTimer
{
public:
    // Starts counting at once (as Init).
    ZTimer();

    // Reads the clock: start count = last count = now. False (and the timer
    // left as it was) when the clock cannot be read. The delta is kept.
    bool Init();

    // Reads the clock; delta = seconds since the previous update (or Init),
    // last count = now. Nothing changes when the clock cannot be read.
    void Update();

    // Seconds from Init to the latest update.
    f64 GetElapsedTime() const;

    // Seconds between the two latest updates.
    f64 GetDelta() const;

    // The engine-wide timer behind frame timing and the log's stamps.
    static ZTimer& GetGlobalTimer();

    // A clock: its current count in nanoseconds, or false when it cannot be
    // read. Counts never go down.
    using Clock = bool (*)(i64& nanoseconds);

    // The clock every timer reads from now on; nullptr: the monotonic clock.
    static void SetClock(Clock clock);

    // The monotonic clock's count (what every timer reads by default).
    static bool ReadMonotonicClock(i64& nanoseconds);

private:
    // The clock's current count, or false when it cannot be read.
    static bool ReadCounter(i64& count);

    std::atomic<i64> startCount;
    std::atomic<i64> lastCount;
    f64 secondsPerCount;
    std::atomic<f64> delta;
};
