// Small helpers the platform's files share; not for the engine above.
#pragma once

#include <cstdlib>
#include <ctime>

// Whether the environment variable is set to a text that is not empty.
inline bool ZEnvSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0];
}

// The monotonic clock, in nanoseconds.
inline long long ZNowNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// A write to a socket whose other end closed (the X server's, an HTTP
// server's) is an error its writer sees, never the end of the process:
// SIGPIPE is ignored from here on.
void ZIgnoreBrokenPipes();
