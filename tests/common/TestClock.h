// A clock the test moves by hand: while a TestClock lives, every ZTimer reads
// it, so a test of a time rule sets exactly how much time passed between two
// calls, however busy the machine is. It starts at the monotonic clock's
// reading, so the timers made before it keep counting forward.
//
//   TestClock clock;
//   voice->Play(false);
//   clock.Advance(0.03);   // 30 ms pass, and nothing else
//
// One at a time; the monotonic clock returns when it goes.
#pragma once

#include <atomic>
#include <cmath>

#include "core/ZTimer.h"

class TestClock
{
public:
    TestClock()
    {
        i64 start = 0;
        ZTimer::ReadMonotonicClock(start);
        Now().store(start);
        ZTimer::SetClock(&Read);
    }
    ~TestClock() { ZTimer::SetClock(nullptr); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    void Advance(f64 seconds) { Now() += static_cast<i64>(std::llround(seconds * 1e9)); }

private:
    static std::atomic<i64>& Now()
    {
        static std::atomic<i64> now{0};
        return now;
    }
    static bool Read(i64& nanoseconds)
    {
        nanoseconds = Now().load();
        return true;
    }
};
