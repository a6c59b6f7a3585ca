// The rule by which the start's check of its display (ZPlatform::
// CheckCanDraw) gives up, tick by tick, apart from what it reads of the
// machine, so that its bounds can be tried on any sequence of ticks.
#pragma once

class ZDisplayCheckJudge
{
public:
    // The check has not ended within this much of its waiting: the time
    // the checking thread could have run (ZThreadRunningTime), less the
    // time a local X server it waits for worked (ZXServerProgress).
    static constexpr long long kAnswerMilliseconds = 5000;
    // After this much waiting the check looks for a local X server to judge.
    static constexpr long long kServerLookMilliseconds = 1000;
    // A check asked to quit goes on for this much waiting counted after the
    // quit, the watch's clock's time counting as waiting from
    // kQuitWaitSeconds after the quit on (a server that works, a disk busy
    // with others' writes, are waited for only that long).
    static constexpr long long kQuitMilliseconds = 2000;
    static constexpr long long kQuitWaitSeconds = 10;
    // However its waiting counts (a checking thread that never gets a
    // processor, say), no check goes on longer than this of the watch's
    // clock (ZWatchClock: a process held stopped gains nothing).
    static constexpr long long kCeilingSeconds = 120;

    enum class Verdict
    {
        Waiting,
        Late,     // kAnswerMilliseconds waited
        Quit,     // asked to quit, and kQuitMilliseconds waited since
        Ceiling,  // kCeilingSeconds of the watch's clock
    };

    // One tick, in milliseconds: the checking thread's time, the server's
    // work, the watch's clock; and whether a quit was asked by now.
    Verdict Tick(long long counted, long long worked, long long clock, bool quit);

    // Whether it is time to look for a local X server.
    bool ShouldLookForServer() const { return waited >= kServerLookMilliseconds; }

private:
    long long waited = 0;
    long long total = 0;
    long long quitAt = -1;
    long long waitedSinceQuit = 0;
};
