// Waiting on real time for something another thread or process does: the
// condition is polled until it holds or a generous limit passes, so a busy
// machine only makes the wait longer, never the test fail.
#pragma once

#include <chrono>
#include <thread>

// True once done() holds; false when it still does not after the limit.
template <class Condition>
bool WaitUntil(Condition done, std::chrono::seconds limit = std::chrono::seconds(60))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
