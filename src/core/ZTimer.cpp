#include "core/ZTimer.h"

#include <ctime>

namespace
{
// The monotonic clock counts nanoseconds.
constexpr i64 kCountsPerSecond = 1000000000;

std::atomic<ZTimer::Clock> currentClock{&ZTimer::ReadMonotonicClock};
} // namespace

ZTimer::ZTimer() : startCount(0), lastCount(0), secondsPerCount(1.0 / kCountsPerSecond), delta(0.0)
{
    // A timer counts from its construction until Init restarts it.
    Init();
}

bool ZTimer::ReadMonotonicClock(i64& count)
{
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return false;
    count = static_cast<i64>(now.tv_sec) * kCountsPerSecond + now.tv_nsec;
    return true;
}

void ZTimer::SetClock(Clock reader)
{
    currentClock.store(reader ? reader : &ReadMonotonicClock);
}

bool ZTimer::ReadCounter(i64& count)
{
    return currentClock.load()(count);
}

bool ZTimer::Init()
{
    i64 now;
    if (!ReadCounter(now))
        return false;
    startCount.store(now);
    lastCount.store(now);
    return true;
}

void ZTimer::Update()
{
    i64 now;
    if (!ReadCounter(now))
        return;
    // Several threads may update the global timer at once: the last count
    // only moves forward, and each update's delta is measured from the count
    // it replaced.
    i64 previous = lastCount.load();
    while (now > previous)
    {
        if (lastCount.compare_exchange_weak(previous, now))
        {
            delta.store(static_cast<f64>(now - previous) * secondsPerCount);
            return;
        }
    }
    // Another thread's update got here first with a later reading.
    delta.store(0.0);
}

f64 ZTimer::GetElapsedTime() const
{
    return static_cast<f64>(lastCount.load() - startCount.load()) * secondsPerCount;
}

f64 ZTimer::GetDelta() const
{
    return delta.load();
}

ZTimer& ZTimer::GetGlobalTimer()
{
    static ZTimer timer;
    return timer;
}
