// Watching threads and processes of this machine from inside the game, for
// the watches that judge whether the game, or the X server it waits for,
// makes progress: a watch ends a process that is stuck, never one that is
// only slow. A process held stopped or starved of processor time is not
// stuck; a thread waiting on a display that stopped answering is.
//
// What these classes run once made builds nothing (the thread they watch
// may be stuck anywhere, the allocator's lock held, say): they read /proc
// with read(2) and getdents64 into buffers of their own. A watch calls them
// on its own thread, once a tick (kWatchTickMilliseconds).
#pragma once

#include <cstddef>
#include <sys/types.h>

#include "platform/ZPlatformCommon.h"

// How often a watch wakes.
constexpr long long kWatchTickMilliseconds = 10;
// How long a thread of the game found starved is waited for (see
// ZThreadRunningTime) once it runs again.
constexpr long long kStarvedThreadMilliseconds = 100;
// How long the watched thread's waits for the disk are waited for (see
// ZThreadRunningTime).
constexpr long long kDiskWaitMilliseconds = 30000;

// The time a watch was awake to see, tick by tick: a tick counts at most
// half as long again as kWatchTickMilliseconds, so a process held stopped
// (a Ctrl+Z, a debugger), its watch with it, gains nothing meanwhile.
// Every bound of a watch counts this time, or a thread's (see
// ZThreadRunningTime), never the raw clock.
class ZWatchClock
{
public:
    ZWatchClock();
    // The nanoseconds counted since the last tick (or the start), given the
    // monotonic clock's reading now (ZNowNanoseconds; a test gives its own).
    long long Tick(long long now);
    long long Tick();
    // The nanoseconds counted in all.
    long long Total() const { return total; }

private:
    long long last;
    long long total = 0;
};

// How the time a thread could have run is counted (see ZThreadRunningTime),
// given what is read of it at each tick.
class ZRunningTimeCount
{
public:
    // The first reading: the thread's time on a processor and waiting for
    // one, in nanoseconds.
    void Start(long long ran, long long waited);
    // The game made progress: its disk waits are allowed afresh.
    void Restart() { diskWaited = 0; }
    // The nanoseconds counted for a tick of the given length (a ZWatchClock
    // tick), given the reading now (read: false when the thread could not
    // be read), its state letter (R, S, D, ...), and whether another thread
    // of the process it may wait for is starved.
    long long Count(long long elapsed, bool read, long long ran, long long waited, char state, bool othersStarved);

private:
    long long ranBefore = 0;
    long long waitedBefore = 0;
    long long diskWaited = 0;
};

// The time a thread of this process could have run, tick by tick: a tick
// counts at most half as long again as kWatchTickMilliseconds (a process
// held stopped, its watch with it, gains nothing meanwhile), less what the
// thread spent waiting for a processor, nothing while it waits for the
// disk (on a machine whose disk is busy with others' writes, a write of
// the player's files or a read of a cache may take seconds), up to
// kDiskWaitMilliseconds of such waits since the clock started or was
// restarted (a disk that never answers is stuck), and nothing while
// another thread of the process waits for a processor without having run
// (the watched thread may be waiting for it, for a lock it holds, say).
// That other thread is waited for only until it has had its turn: from
// the first tick it is found starved (since the clock started or was
// restarted) until it has had kStarvedThreadMilliseconds of running time
// (what a thread does while another waits for it, such as holding a lock,
// is short). So a stuck game with starved threads of its own still ends,
// once they have had theirs.
class ZThreadRunningTime
{
public:
    // Made on the watch's own thread; thread is the watched one.
    explicit ZThreadRunningTime(pid_t thread);

    // The game made progress: the threads it may wait for from now on are
    // judged afresh.
    void Restart();

    // The milliseconds counted since the last call (or the start).
    long long Tick();

private:
    bool OthersStarved();
    bool Sample(long long& ran, long long& waited) const;

    ZWatchClock clock;
    ZRunningTimeCount count;

    struct Thread
    {
        pid_t id;
        long long ran;
        // Since the clock's last restart: its running time when it was
        // first found starved (-1: not yet), and whether it has had its
        // turn since.
        long long starvedFrom = -1;
        bool hadItsTurn = false;
    };
    static constexpr int kMaxThreads = 256;

    pid_t watched;
    Thread threads[kMaxThreads];
    int threadCount = 0;
    char schedPath[64];
    char statPath[64];
};

// An X server of this machine's, judged by its process as the game's own
// threads are (with the processes it started: it sleeps while its keymap
// compiler works, as it starts or resets; but never the game's own process,
// which such a server, a desktop shell that holds the display's sockets,
// may have started, nor what the game started): while it runs, or waits for a
// processor, it is working (on a busy machine, slowly), not dead; while it
// is stopped, or asleep, it is not answering. So the time since the last
// sample counts as the server's work as far as its threads ran or waited for a processor meanwhile (all
// of it while one of them waits for one now): a server that only wakes
// now and then for a little work (its input thread, a compositor's
// timers) and never answers is not waited for. Its work is waited for up
// to kServerRunningSeconds of the server's own running time (a server busy
// that long without answering, with other clients say, is not working for
// the game) and kServerWaitSeconds of the watch's clock (ZWatchClock) from
// the first sample, whatever it does; none after either.
class ZXServerJudge
{
public:
    static constexpr long long kServerRunningSeconds = 10;
    static constexpr long long kServerWaitSeconds = 60;

    // The first sample: the server's running time and its time waiting
    // for a processor, and the watch's clock, all in nanoseconds.
    void Start(long long ran, long long waited, long long now);

    // The milliseconds since the last sample in which the server worked,
    // within its allowances; given a sample as for Start, and whether one
    // of its threads waits for a processor (or runs) now.
    long long Worked(long long ran, long long waited, bool runnable, long long now);

private:
    long long firstRan = 0;
    long long firstNow = 0;
    long long lastBusy = 0;
    long long lastNow = 0;
};

// The judge of a server found by its process: its threads, and those of
// the processes it started, read from /proc.
class ZXServerProgress
{
public:
    // Starts judging the server's process (once; nothing to judge when
    // server is 0 or its process cannot be read), at the watch's clock now
    // (ZWatchClock::Total).
    void Find(pid_t server, long long now);
    bool HasLooked() const { return looked; }

    // The milliseconds since the last call in which the server worked (see
    // ZXServerJudge), at the watch's clock now; none when there is no
    // server to judge.
    long long WorkedMilliseconds(long long now);

private:
    bool Sample(long long& ran, long long& waited, bool& runnable) const;

    static constexpr int kMaxProcesses = 16;
    bool looked = false;
    pid_t server = 0;
    ZXServerJudge judge;
};

// ---- What a thread waits for, in words ----------------------------------------

// What a thread of this process waits for, for a line that ends the
// process: a wait the system does not break off (for the disk, or a file
// system that does not answer), or the other end of the socket it waits on
// (in a read, a write or a poll), named as ZNameWaitPeer named it or else
// by its address, or the reader of its standard output or error. The text
// (at most size - 1 bytes) reads after "waits for", e.g. "the disk or a
// file system", "the X display ":0" (DISPLAY)", "the socket "/run/x"".
// Found from /proc/self/task/<thread>/syscall and the thread's memory, read
// with process_vm_readv (never a fault); builds nothing.
enum class ZThreadWait
{
    Unknown,  // running, stopped, or waiting for something not told here
    Disk,
    Told,
};
ZThreadWait ZDescribeWait(pid_t thread, char* out, size_t size);

// Names, for ZDescribeWait, the peer at a local socket's path ('@' before
// an abstract name's), or every TCP peer at the port, or the local sockets
// a D-Bus address list names (as DBUS_SESSION_BUS_ADDRESS holds it); each
// on the game's thread, before a watch may ask. At most a few are kept.
void ZNameLocalPeer(const char* path, const char* name);
void ZNamePortPeer(int port, const char* name);
void ZNameBusPeers(const char* addresses, const char* name);
// Whether a D-Bus address list (as DBUS_SESSION_BUS_ADDRESS holds it) names
// the local socket at the path ('@' before an abstract name's): one of its
// addresses says "path=<path>" or "abstract=<name>".
bool ZBusAddressNamesSocket(const char* addresses, const char* path);

// When this process started, on the clock CLOCK_BOOTTIME reads, in
// nanoseconds (from /proc/self/stat; 0 when unknown): read once by the
// caller, so that a watch's line can say how long the user has waited.
long long ZProcessStartTime();
// The whole seconds since the process started (startTime from
// ZProcessStartTime), or since fallback (a ZNowNanoseconds reading) when
// that is unknown.
long long ZSecondsSinceStart(long long startTime, long long fallback);
