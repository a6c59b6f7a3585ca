#include "platform/ZProcessWatch.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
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

// ---- The watch's clock -------------------------------------------------------

ZWatchClock::ZWatchClock() : last(ZNowNanoseconds())
{
}

long long ZWatchClock::Tick(long long now)
{
    const long long counted = std::clamp(now - last, 0LL, kWatchTickMilliseconds * 1500000LL);
    last = now;
    total += counted;
    return counted;
}

long long ZWatchClock::Tick()
{
    return Tick(ZNowNanoseconds());
}

// ---- A thread's running time -------------------------------------------------

void ZRunningTimeCount::Start(long long ran, long long waited)
{
    ranBefore = ran;
    waitedBefore = waited;
}

long long ZRunningTimeCount::Count(long long elapsed, bool read, long long ran, long long waited, char state,
                                   bool othersStarved)
{
    long long counted = elapsed;
    if (read)
    {
        // The kernel adds a wait once it ends: a thread still waiting for
        // its turn has run nothing since the last tick. One waiting for
        // the disk counts nothing either, within its allowance.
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
    if (othersStarved)
        counted = 0;
    return std::max(counted, 0LL);
}

ZThreadRunningTime::ZThreadRunningTime(pid_t thread) : watched(thread)
{
    std::snprintf(schedPath, sizeof(schedPath), "/proc/self/task/%d/schedstat", static_cast<int>(thread));
    std::snprintf(statPath, sizeof(statPath), "/proc/self/task/%d/stat", static_cast<int>(thread));
    long long ran = 0;
    long long waited = 0;
    Sample(ran, waited);
    count.Start(ran, waited);
    OthersStarved();
}

void ZThreadRunningTime::Restart()
{
    for (int i = 0; i < threadCount; ++i)
    {
        threads[i].starvedFrom = -1;
        threads[i].hadItsTurn = false;
    }
    count.Restart();
}

long long ZThreadRunningTime::Tick()
{
    const long long elapsed = clock.Tick();
    long long ran = 0;
    long long waited = 0;
    const bool read = Sample(ran, waited);
    const char state = read ? ThreadState(statPath) : 0;
    // Every thread's running time is kept for the next tick.
    const bool othersStarved = OthersStarved();
    return count.Count(elapsed, read, ran, waited, state, othersStarved) / 1000000;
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

void ZXServerProgress::Find(pid_t found, long long now)
{
    if (looked)
        return;
    looked = true;
    server = found;
    long long ran = 0;
    long long waited = 0;
    bool runnable = false;
    if (server > 0 && Sample(ran, waited, runnable))
        judge.Start(ran, waited, now);
    else
        server = 0;
}

long long ZXServerProgress::WorkedMilliseconds(long long now)
{
    long long ran = 0;
    long long waited = 0;
    bool runnable = false;
    if (server <= 0 || !Sample(ran, waited, runnable))
        return 0;
    return judge.Worked(ran, waited, runnable, now);
}

// The running time and time waiting for a processor, in nanoseconds, of the
// server's threads and those of the processes it started (and they in
// turn, kMaxProcesses in all: an X server sleeps while the keymap compiler
// it starts works, as it starts or resets), and whether one of them is
// running or waits for a processor now; false when the server's process
// cannot be read (gone, or out of sight). Where the kernel does not list a
// thread's children, the server alone. The game's own process is never
// walked: the server may have started it (a desktop shell that holds the
// display's sockets), and the game's threads, this watch's among them,
// would count as the server's work.
bool ZXServerProgress::Sample(long long& ran, long long& waited, bool& runnable) const
{
    const pid_t game = getpid();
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
                    if (id != game)
                        processes[count++] = static_cast<pid_t>(id);
                }
            return true;
        });
    }
    return read;
}

// ---- What a thread waits for, in words ----------------------------------------

namespace
{
// A peer's name for ZDescribeWait: a local socket's path, every TCP peer at
// a port, or the local sockets in a D-Bus address list.
struct PeerName
{
    enum Kind
    {
        Local,
        Port,
        Bus,
    } kind;
    char key[512];
    int port;
    char name[192];
};
constexpr int kMaxPeerNames = 8;
PeerName gPeerNames[kMaxPeerNames];
std::atomic<int> gPeerNameCount{0};

void AddPeerName(PeerName::Kind kind, const char* key, int port, const char* name)
{
    const int count = gPeerNameCount.load();
    if (count >= kMaxPeerNames || !key || !name)
        return;
    for (int i = 0; i < count; ++i)
        if (gPeerNames[i].kind == kind && gPeerNames[i].port == port && !std::strcmp(gPeerNames[i].key, key))
            return;
    PeerName& entry = gPeerNames[count];
    entry.kind = kind;
    entry.port = port;
    std::snprintf(entry.key, sizeof(entry.key), "%s", key);
    std::snprintf(entry.name, sizeof(entry.name), "%s", name);
    gPeerNameCount.store(count + 1, std::memory_order_release);
}

// Hexadecimal digits at text ("0x..." after blanks) as a number; text moves
// past them.
unsigned long long ReadHex(const char*& text)
{
    while (*text == ' ')
        ++text;
    if (text[0] == '0' && text[1] == 'x')
        text += 2;
    unsigned long long value = 0;
    for (;; ++text)
    {
        const char c = *text;
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return value;
        value = value * 16 + static_cast<unsigned>(digit);
    }
}

// The other end of the socket fd in words; false when fd is no connected
// socket.
bool DescribePeer(int fd, char* out, size_t size)
{
    sockaddr_storage peer = {};
    socklen_t length = sizeof(peer);
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return false;
    const int count = gPeerNameCount.load(std::memory_order_acquire);
    if (peer.ss_family == AF_UNIX)
    {
        const sockaddr_un& local = reinterpret_cast<const sockaddr_un&>(peer);
        const size_t pathLength = length > offsetof(sockaddr_un, sun_path) ? length - offsetof(sockaddr_un, sun_path) : 0;
        if (pathLength == 0)
            return false;  // an unnamed socket's peer (a socketpair)
        char path[sizeof(local.sun_path) + 2] = "";
        if (local.sun_path[0] == 0)
        {
            path[0] = '@';
            std::memcpy(path + 1, local.sun_path + 1, pathLength - 1);
            path[pathLength] = 0;
        }
        else
        {
            std::memcpy(path, local.sun_path, pathLength);
            path[pathLength] = 0;
        }
        for (int i = 0; i < count; ++i)
            if ((gPeerNames[i].kind == PeerName::Local && !std::strcmp(gPeerNames[i].key, path)) ||
                (gPeerNames[i].kind == PeerName::Bus && ZBusAddressNamesSocket(gPeerNames[i].key, path)))
            {
                std::snprintf(out, size, "%s", gPeerNames[i].name);
                return true;
            }
        std::snprintf(out, size, "the socket \"%s\"", path);
        return true;
    }
    if (peer.ss_family != AF_INET && peer.ss_family != AF_INET6)
        return false;
    const bool four = peer.ss_family == AF_INET;
    const sockaddr_in& v4 = reinterpret_cast<const sockaddr_in&>(peer);
    const sockaddr_in6& v6 = reinterpret_cast<const sockaddr_in6&>(peer);
    const int port = ntohs(four ? v4.sin_port : v6.sin6_port);
    for (int i = 0; i < count; ++i)
        if (gPeerNames[i].kind == PeerName::Port && gPeerNames[i].port == port)
        {
            std::snprintf(out, size, "%s", gPeerNames[i].name);
            return true;
        }
    char host[INET6_ADDRSTRLEN] = "";
    if (!inet_ntop(peer.ss_family, four ? static_cast<const void*>(&v4.sin_addr) : &v6.sin6_addr, host, sizeof(host)))
        return false;
    std::snprintf(out, size, "%s port %d", host, port);
    return true;
}
}  // namespace

// Whether the D-Bus address list names the local socket: "path=<path>" or
// "abstract=<name>" (the path after its '@'), ended by ',' or ';' or the
// list's end.
bool ZBusAddressNamesSocket(const char* addresses, const char* path)
{
    const bool abstract = path[0] == '@';
    const char* key = abstract ? "abstract=" : "path=";
    const char* wanted = abstract ? path + 1 : path;
    const size_t keyLength = std::strlen(key);
    const size_t length = std::strlen(wanted);
    for (const char* at = std::strstr(addresses, key); at; at = std::strstr(at + 1, key))
    {
        // The key begins the address's options (after ':') or follows ','.
        if (at == addresses || (at[-1] != ':' && at[-1] != ','))
            continue;
        const char* value = at + keyLength;
        if (!std::strncmp(value, wanted, length) && (!value[length] || value[length] == ',' || value[length] == ';'))
            return true;
    }
    return false;
}

void ZNameLocalPeer(const char* path, const char* name)
{
    AddPeerName(PeerName::Local, path, 0, name);
}

void ZNamePortPeer(int port, const char* name)
{
    AddPeerName(PeerName::Port, "", port, name);
}

void ZNameBusPeers(const char* addresses, const char* name)
{
    if (addresses && addresses[0])
        AddPeerName(PeerName::Bus, addresses, 0, name);
}

ZThreadWait ZDescribeWait(pid_t thread, char* out, size_t size)
{
    if (size == 0)
        return ZThreadWait::Unknown;
    out[0] = 0;
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/self/task/%d/stat", static_cast<int>(thread));
    const char state = ThreadState(path);
    if (state == 'D')
    {
        std::snprintf(out, size, "the disk or a file system");
        return ZThreadWait::Disk;
    }
    if (state != 'S')
        return ZThreadWait::Unknown;
    // The system call it waits in: its number, then its arguments.
    std::snprintf(path, sizeof(path), "/proc/self/task/%d/syscall", static_cast<int>(thread));
    char text[256];
    if (!ReadSmallFile(path, text, sizeof(text)) || text[0] < '0' || text[0] > '9')
        return ZThreadWait::Unknown;
    const char* at = text;
    const long long call = ReadNumber(at);
    unsigned long long argument[3];
    for (unsigned long long& value : argument)
        value = ReadHex(at);
    int fds[4];
    int fdCount = 0;
    bool writing = false;
    switch (call)
    {
#ifdef SYS_poll
    case SYS_poll:
#endif
    case SYS_ppoll:
    {
        // The poll list is in the thread's memory, which may change under
        // this read: read without trusting it to be mapped.
        pollfd asked[4];
        const size_t count = std::min<unsigned long long>(argument[1], 4);
        iovec local = {asked, count * sizeof(pollfd)};
        iovec remote = {reinterpret_cast<void*>(argument[0]), count * sizeof(pollfd)};
        if (count == 0 || process_vm_readv(getpid(), &local, 1, &remote, 1, 0) != static_cast<ssize_t>(local.iov_len))
            return ZThreadWait::Unknown;
        for (size_t i = 0; i < count; ++i)
            if (asked[i].fd >= 0)
            {
                fds[fdCount++] = asked[i].fd;
                writing = writing || (asked[i].events & POLLOUT);
            }
        break;
    }
    case SYS_read:
    case SYS_readv:
    case SYS_recvfrom:
    case SYS_recvmsg:
    case SYS_connect:
        fds[fdCount++] = static_cast<int>(argument[0]);
        break;
    case SYS_write:
    case SYS_writev:
    case SYS_sendto:
    case SYS_sendmsg:
        fds[fdCount++] = static_cast<int>(argument[0]);
        writing = true;
        break;
    default:
        return ZThreadWait::Unknown;
    }
    for (int i = 0; i < fdCount; ++i)
        if (DescribePeer(fds[i], out, size))
            return ZThreadWait::Told;
    for (int i = 0; i < fdCount; ++i)
        if (writing && (fds[i] == STDOUT_FILENO || fds[i] == STDERR_FILENO))
        {
            std::snprintf(out, size, "its standard %s to be read", fds[i] == STDOUT_FILENO ? "output" : "error");
            return ZThreadWait::Told;
        }
    return ZThreadWait::Unknown;
}

long long ZProcessStartTime()
{
    // The start is the 22nd field, in clock ticks since the machine
    // started; the name (the second) is in brackets and may hold any.
    char text[1024];
    if (!ReadSmallFile("/proc/self/stat", text, sizeof(text)))
        return 0;
    const char* at = std::strrchr(text, ')');
    for (int field = 2; at && field < 22; ++field)
        at = std::strchr(at + 1, ' ');
    const long ticks = sysconf(_SC_CLK_TCK);
    if (!at || ticks <= 0)
        return 0;
    ++at;
    const long long start = ReadNumber(at);
    return start * (1000000000LL / ticks);
}

long long ZSecondsSinceStart(long long startTime, long long fallback)
{
    timespec now;
    if (startTime > 0 && clock_gettime(CLOCK_BOOTTIME, &now) == 0)
        return std::max(now.tv_sec * 1000000000LL + now.tv_nsec - startTime, 0LL) / 1000000000LL;
    return std::max(ZNowNanoseconds() - fallback, 0LL) / 1000000000LL;
}
