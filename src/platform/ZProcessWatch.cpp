#include "platform/ZProcessWatch.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
long long NowNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// The file's first bytes (at most size - 1), ended by a zero byte; false
// when it cannot be read.
bool ReadSmallFile(const char* path, char* out, size_t size)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ssize_t n;
    do
        n = read(fd, out, size - 1);
    while (n < 0 && errno == EINTR);
    close(fd);
    if (n <= 0)
        return false;
    out[n] = 0;
    return true;
}

// Decimal digits at text (after blanks) as a number; text moves past them.
long long ReadNumber(const char*& text)
{
    while (*text == ' ')
        ++text;
    long long value = 0;
    while (*text >= '0' && *text <= '9')
        value = value * 10 + (*text++ - '0');
    return value;
}

// The thread's state letter (its stat file): R running or waiting for a
// processor, D waiting for the disk (or another wait it cannot leave), S
// asleep and so on; 0 when it cannot be read.
char ThreadState(const char* stat)
{
    char text[512];
    if (!ReadSmallFile(stat, text, sizeof(text)))
        return 0;
    // The state follows the name, which is in brackets and may hold any.
    const char* close = std::strrchr(text, ')');
    return close && close[1] == ' ' ? close[2] : 0;
}

bool Runnable(const char* stat)
{
    return ThreadState(stat) == 'R';
}

// Calls visit with each thread's id listed in the folder (/proc/<pid>/task)
// while it answers true; false when the folder cannot be read. It builds
// nothing: the entries are read with getdents64.
template <class Visit>
bool ForEachThread(const char* folder, Visit visit)
{
    const int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    alignas(8) char entries[4096];
    long got;
    bool going = true;
    while (going && (got = syscall(SYS_getdents64, dir, entries, sizeof(entries))) > 0)
        for (long at = 0; at < got && going;)
        {
            // struct linux_dirent64: inode, offset, length, type, name.
            unsigned short length;
            std::memcpy(&length, entries + at + 16, sizeof(length));
            const char* name = entries + at + 19;
            at += length;
            const char* digits = name;
            const long long tid = ReadNumber(digits);
            if (tid > 0 && !*digits)
                going = visit(static_cast<pid_t>(tid));
        }
    close(dir);
    return true;
}
}  // namespace

void ZSleepOneWatchTick()
{
    timespec pause = {0, static_cast<long>(kWatchTickMilliseconds * 1000000)};
    nanosleep(&pause, nullptr);
}

// ---- A thread's running time -------------------------------------------------

ZThreadRunningTime::ZThreadRunningTime(pid_t thread) : watched(thread), last(NowNanoseconds())
{
    std::snprintf(schedPath, sizeof(schedPath), "/proc/self/task/%d/schedstat", static_cast<int>(thread));
    std::snprintf(statPath, sizeof(statPath), "/proc/self/task/%d/stat", static_cast<int>(thread));
    Sample(ranBefore, waitedBefore);
    OthersStarved();
}

void ZThreadRunningTime::Restart()
{
    for (int i = 0; i < threadCount; ++i)
    {
        threads[i].starvedFrom = -1;
        threads[i].hadItsTurn = false;
    }
    diskWaited = 0;
}

long long ZThreadRunningTime::Tick()
{
    const long long now = NowNanoseconds();
    long long counted = std::min(now - last, kWatchTickMilliseconds * 1500000LL);
    last = now;
    long long ran = 0;
    long long waited = 0;
    if (Sample(ran, waited))
    {
        // The kernel adds a wait once it ends: a thread still waiting for
        // its turn has run nothing since the last tick. One waiting for
        // the disk counts nothing either, within its allowance.
        const char state = ThreadState(statPath);
        if (ran == ranBefore && state == 'R')
            counted = 0;
        else if (state == 'D' && diskWaited < kDiskWaitMilliseconds * 1000000LL)
        {
            diskWaited += counted;
            counted = 0;
        }
        counted -= waited - waitedBefore;
        ranBefore = ran;
        waitedBefore = waited;
    }
    if (OthersStarved())
        counted = 0;
    return std::max(counted, 0LL) / 1000000;
}

// Whether a thread of the process other than the watched one and the
// watch's own is waiting for a processor, has run nothing since the last
// tick, and may still be what the watched one waits for (see the header).
// Each thread's running time is kept for the next tick.
bool ZThreadRunningTime::OthersStarved()
{
    const pid_t self = gettid();
    Thread seen[kMaxThreads];
    int seenCount = 0;
    bool starved = false;
    ForEachThread("/proc/self/task", [&](pid_t tid) {
        if (tid == self || tid == watched)
            return true;
        if (seenCount == kMaxThreads)
            return false;
        char path[64];
        std::snprintf(path, sizeof(path), "/proc/self/task/%d/schedstat", static_cast<int>(tid));
        char text[96];
        if (!ReadSmallFile(path, text, sizeof(text)))
            return true;
        const char* number = text;
        Thread& thread = seen[seenCount++];
        thread = {tid, ReadNumber(number)};
        const Thread* before = nullptr;
        for (int i = 0; i < threadCount && !before; ++i)
            if (threads[i].id == tid)
                before = &threads[i];
        if (!before)
            return true;
        thread.starvedFrom = before->starvedFrom;
        thread.hadItsTurn = before->hadItsTurn;
        if (starved || thread.hadItsTurn || before->ran != thread.ran)
            return true;
        std::snprintf(path, sizeof(path), "/proc/self/task/%d/stat", static_cast<int>(tid));
        if (!Runnable(path))
            return true;
        if (thread.starvedFrom < 0)
            thread.starvedFrom = thread.ran;
        thread.hadItsTurn = thread.ran - thread.starvedFrom >= kStarvedThreadMilliseconds * 1000000LL;
        starved = !thread.hadItsTurn;
        return true;
    });
    std::copy(seen, seen + seenCount, threads);
    threadCount = seenCount;
    return starved;
}

// The thread's time on a processor and waiting for one, in nanoseconds;
// false where the kernel does not say.
bool ZThreadRunningTime::Sample(long long& ran, long long& waited) const
{
    char text[96];
    if (!ReadSmallFile(schedPath, text, sizeof(text)))
        return false;
    const char* at = text;
    ran = ReadNumber(at);
    waited = ReadNumber(at);
    return true;
}

// ---- An X server's progress --------------------------------------------------

void ZXServerJudge::Start(long long ran, long long waited, long long now)
{
    firstRan = ran;
    firstNow = lastNow = now;
    lastBusy = ran + waited;
}

long long ZXServerJudge::Worked(long long ran, long long waited, bool runnable, long long now)
{
    const long long elapsed = std::max(now - lastNow, 0LL);
    const long long busy = runnable ? elapsed : std::min(std::max(ran + waited - lastBusy, 0LL), elapsed);
    lastNow = now;
    lastBusy = ran + waited;
    if (ran - firstRan >= kServerRunningSeconds * 1000000000LL || now - firstNow >= kServerWaitSeconds * 1000000000LL)
        return 0;
    return busy / 1000000;
}

void ZXServerProgress::Find(pid_t found)
{
    if (looked)
        return;
    looked = true;
    server = found;
    long long ran = 0;
    long long waited = 0;
    bool runnable = false;
    if (server > 0 && Sample(ran, waited, runnable))
        judge.Start(ran, waited, NowNanoseconds());
    else
        server = 0;
}

long long ZXServerProgress::WorkedMilliseconds()
{
    long long ran = 0;
    long long waited = 0;
    bool runnable = false;
    if (server <= 0 || !Sample(ran, waited, runnable))
        return 0;
    return judge.Worked(ran, waited, runnable, NowNanoseconds());
}

// The running time and time waiting for a processor, in nanoseconds, of the
// server's threads and those of the processes it started (and they in
// turn, kMaxProcesses in all: an X server sleeps while the keymap compiler
// it starts works, as it starts or resets), and whether one of them is
// running or waits for a processor now; false when the server's process
// cannot be read (gone, or out of sight). Where the kernel does not list a
// thread's children, the server alone.
bool ZXServerProgress::Sample(long long& ran, long long& waited, bool& runnable) const
{
    pid_t processes[kMaxProcesses] = {server};
    int count = 1;
    ran = 0;
    waited = 0;
    runnable = false;
    bool read = false;
    for (int at = 0; at < count; ++at)
    {
        char folder[64];
        std::snprintf(folder, sizeof(folder), "/proc/%d/task", static_cast<int>(processes[at]));
        ForEachThread(folder, [&](pid_t tid) {
            char file[96];
            char text[256];
            std::snprintf(file, sizeof(file), "%s/%d/schedstat", folder, static_cast<int>(tid));
            if (!ReadSmallFile(file, text, sizeof(text)))
                return true;
            const char* number = text;
            ran += ReadNumber(number);
            waited += ReadNumber(number);
            read = read || at == 0;
            std::snprintf(file, sizeof(file), "%s/%d/stat", folder, static_cast<int>(tid));
            runnable = runnable || Runnable(file);
            // Each child's id is followed by a blank: one cut short at the
            // buffer's end is left out.
            std::snprintf(file, sizeof(file), "%s/%d/children", folder, static_cast<int>(tid));
            if (ReadSmallFile(file, text, sizeof(text)))
                for (const char* child = text; count < kMaxProcesses;)
                {
                    const long long id = ReadNumber(child);
                    if (id <= 0 || *child != ' ')
                        break;
                    processes[count++] = static_cast<pid_t>(id);
                }
            return true;
        });
    }
    return read;
}
