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

#include <sys/types.h>

// How often a watch wakes.
constexpr long long kWatchTickMilliseconds = 10;
// How long a thread of the game found starved is waited for (see
// ZThreadRunningTime) once it runs again.
constexpr long long kStarvedThreadMilliseconds = 100;

// Sleeps for one tick of a watch.
void ZSleepOneWatchTick();

// The time a thread of this process could have run, tick by tick: a tick
// counts at most half as long again as kWatchTickMilliseconds (a process
// held stopped, its watch with it, gains nothing meanwhile), less what the
// thread spent waiting for a processor, and nothing while another thread
// of the process waits for one without having run (the watched thread may
// be waiting for it, for a lock it holds, say). That other thread is
// waited for only until it has had its turn: from the first tick it is
// found starved (since the clock started or was restarted) until it has
// had kStarvedThreadMilliseconds of running time (what a thread does while
// another waits for it, such as holding a lock, is short). So a stuck game
// with starved threads of its own still ends, once they have had theirs.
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
    long long last;
    long long ranBefore = 0;
    long long waitedBefore = 0;
};

// An X server of this machine's, judged by its process as the game's own
// threads are: one that runs, or waits for a processor, is slow (on a busy
// machine), not dead; one that is stopped, or asleep with nothing of it
// running, is not answering. Up to kServerRunningSeconds of the server's
// own running time: a server that has run that long meanwhile without
// answering (busy with other clients, say) is judged by the clock again.
class ZXServerProgress
{
public:
    static constexpr long long kServerRunningSeconds = 10;

    // Starts judging the server's process (once; nothing to judge when
    // server is 0 or its process cannot be read).
    void Find(pid_t server);
    bool HasLooked() const { return looked; }

    // Whether the server has run since the last call, or waits for a
    // processor now, within its allowance.
    bool Working();

private:
    bool Sample(long long& ran, bool& runnable) const;

    bool looked = false;
    pid_t server = 0;
    long long first = 0;
    long long last = 0;
};
