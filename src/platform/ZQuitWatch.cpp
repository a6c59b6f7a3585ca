#include "platform/ZQuitWatch.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <thread>
#include <unistd.h>

#include "platform/ZEndingLines.h"
#include "platform/ZPlatform.h"
#include "platform/ZProcessWatch.h"

namespace
{
// How long the game may make no progress after a quit request (SIGINT,
// SIGTERM, SIGHUP) before the process ends without it.
constexpr int kQuitAnswerSeconds = 5;

// The signals received, whether one is waiting for the pump, whether the
// game took one (a signal's or its window's), and the thread that makes
// its progress (the one that started listening).
std::atomic<int> gQuitSignals{0};
std::atomic<bool> gQuitPending{false};
std::atomic<bool> gQuitTaken{false};
std::atomic<pid_t> gGameThread{0};
// Steps the game reported (frames, steps of its start and of its ending),
// and how much longer than kQuitAnswerSeconds its latest step may take.
std::atomic<unsigned> gProgress{0};
std::atomic<long long> gQuitHeldMilliseconds{0};
// While the start checks the display, its own watch judges it.
std::atomic<bool> gCheckingDisplay{false};
// Wakes the watch for a request taken elsewhere than on its own thread.
int gQuitWake[2] = {-1, -1};
// The quit signals listened to (those not ignored when the process
// started), and the mask the process started with.
sigset_t gQuitSignalSet;
sigset_t gStartMask;
std::atomic<bool> gHeld{false};
std::atomic<bool> gListening{false};

bool StartedIgnored(int signal)
{
    struct sigaction old = {};
    sigaction(signal, nullptr, &old);
    return !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN;
}

// A child made by fork has the mask the process started with (its program
// would otherwise start with the quit signals held, deaf to Ctrl+C).
void GiveChildTheStartMask()
{
    pthread_sigmask(SIG_SETMASK, &gStartMask, nullptr);
}

void HoldOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sigemptyset(&gQuitSignalSet);
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
            if (!StartedIgnored(signal))
                sigaddset(&gQuitSignalSet, signal);
        pthread_sigmask(SIG_BLOCK, &gQuitSignalSet, &gStartMask);
        pthread_atfork(nullptr, nullptr, &GiveChildTheStartMask);
        gHeld.store(true);
    });
}

// A SIGINT after a request ends the process at once, by the signal, on
// whatever thread took it (a handler or the watch).
[[noreturn]] void EndByInterrupt()
{
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(SIGINT, &plain, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGINT);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(SIGINT);
    _exit(128 + SIGINT);
}

// The first request is queued for the event pump and wakes the watch. The
// system often tells one request twice or by two senders (timeout(1)
// signals the program and then its process group; a desktop session's end
// brings its terminal's hang-up and the session's SIGTERM together; the
// shell and then the system tell a hang-up): a SIGTERM or SIGHUP after a
// request is the same request. Only a Ctrl+C after one (the person at the
// terminal, impatient) ends the process at once, as the signal ends any
// program. After a hang-up, the game's lines go to a terminal that may be
// gone or no longer its own: a write there fails, and never stops the
// process (SIGTTOU ignored). Runs on the watch's thread, the game's (the
// pump), or in a handler: it uses atomics and system calls alone.
void OnQuitSignal(int signal)
{
    const int saved = errno;
    if (signal == SIGHUP)
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGTTOU, &ignore, nullptr);
    }
    if (gQuitSignals.fetch_add(1) > 0)
    {
        if (signal == SIGINT)
            EndByInterrupt();
        errno = saved;
        return;
    }
    gQuitPending.store(true);
    if (gQuitWake[1] >= 0)
    {
        const char wake = 'q';
        if (write(gQuitWake[1], &wake, 1) < 0)
        {
            // The watch is gone, or already awake: the pump still sees the
            // request.
        }
    }
    errno = saved;
}

// Takes every quit signal waiting for the watch's signalfd.
void TakeSignals(int signals)
{
    signalfd_siginfo info;
    while (read(signals, &info, sizeof(info)) == static_cast<ssize_t>(sizeof(info)))
        OnQuitSignal(static_cast<int>(info.ssi_signo));
}

// Waits for a quit request, then watches the game answer it: a game that
// has made no progress for kQuitAnswerSeconds of its running time (longer
// while it waits on a step it said takes longer) is stuck (in a buffer swap
// on a display that stopped answering, say) and ends here. What the game
// writes is written whole or not at all (each file goes to a temporary
// first), so ending at any moment tears nothing.
//
// The quit signals come through signals (a signalfd; -1 when none could be
// made: the handlers take them then). Until a request comes it also watches
// the process's terminal (terminal: its file, -1 for none): a terminal
// closed (hung up) under the game is a hang-up, told or not. The system
// tells only the session's leader, and a leader that waits for the game
// (make, when `make run` is the terminal's own program) never passes it on.
void WatchQuitRequests(int signals, int terminal)
{
    while (gQuitSignals.load() == 0)
    {
        pollfd ask[3] = {{gQuitWake[0], POLLIN, 0}, {signals, POLLIN, 0}, {terminal, 0, 0}};
        if (poll(ask, terminal >= 0 ? 3 : 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        if (ask[1].revents & POLLIN)
            TakeSignals(signals);
        if (terminal >= 0 && (ask[2].revents & (POLLHUP | POLLERR | POLLNVAL)))
        {
            // Asked once: a hung-up terminal stays so.
            close(terminal);
            terminal = -1;
            if (ask[2].revents & POLLHUP)
                OnQuitSignal(SIGHUP);
        }
        if (ask[0].revents & POLLIN)
        {
            char wake[16];
            if (read(gQuitWake[0], wake, sizeof(wake)) == 0)
                return;
        }
    }
    if (terminal >= 0)
        close(terminal);
    const pid_t game = gGameThread.load();
    ZThreadRunningTime clock(game);
    unsigned seen = gProgress.load();
    long long quiet = 0;
    long long limit = 0;
    long long lastProgress = ZNowNanoseconds();
    for (;;)
    {
        // A tick, hearing the signals meanwhile (a Ctrl+C ends it at once).
        pollfd ask = {signals, POLLIN, 0};
        if (poll(&ask, signals >= 0 ? 1 : 0, static_cast<int>(kWatchTickMilliseconds)) > 0 && (ask.revents & POLLIN))
            TakeSignals(signals);
        quiet += clock.Tick();
        if (gCheckingDisplay.load())
            quiet = 0;
        const unsigned progress = gProgress.load();
        if (progress != seen)
        {
            seen = progress;
            quiet = 0;
            lastProgress = ZNowNanoseconds();
            clock.Restart();
            continue;
        }
        limit = kQuitAnswerSeconds * 1000LL + gQuitHeldMilliseconds.load();
        if (quiet >= limit)
            break;
    }
    char waits[256];
    const ZThreadWait wait = ZDescribeWait(game, waits, sizeof(waits));
    char line[768];
    std::snprintf(line, sizeof(line), "%s: it has made no progress for %lld seconds%s%s.",
                  gQuitTaken.load() ? "The game stopped while ending" : "The game did not answer the quit request",
                  (ZNowNanoseconds() - lastProgress) / 1000000000LL, wait == ZThreadWait::Unknown ? "" : "; it waits for ",
                  wait == ZThreadWait::Unknown ? "" : waits);
    ZAppendWhatWasWritten(line, sizeof(line), "It ends");
    ZWriteTerminal(line);
    _exit(1);
}

// SIGINT, SIGTERM and SIGHUP become the game's quit requests, watched; a
// signal the process was started to ignore stays ignored.
void ListenForQuitSignalsOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ZKeepTerminal();
        gGameThread.store(gettid());
        // Held here too, where main did not hold them first (a test).
        HoldOnce();
        pthread_sigmask(SIG_BLOCK, &gQuitSignalSet, nullptr);
        // The controlling terminal, if the process has one and hears
        // hang-ups (one started under nohup or setsid plays on).
        const int terminal = sigismember(&gQuitSignalSet, SIGHUP)
                                 ? open("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)
                                 : -1;
        const int signals = signalfd(-1, &gQuitSignalSet, SFD_NONBLOCK | SFD_CLOEXEC);
        // A thread that does not hold them takes them in a handler.
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
        {
            if (!sigismember(&gQuitSignalSet, signal))
                continue;
            struct sigaction quit = {};
            quit.sa_handler = &OnQuitSignal;
            quit.sa_mask = gQuitSignalSet;
            quit.sa_flags = SA_RESTART;
            sigaction(signal, &quit, nullptr);
        }
        if (pipe2(gQuitWake, O_CLOEXEC | O_NONBLOCK) == 0)
            std::thread(WatchQuitRequests, signals, terminal).detach();
        else
        {
            gQuitWake[0] = gQuitWake[1] = -1;
            if (terminal >= 0)
                close(terminal);
        }
        if (signals < 0 || gQuitWake[0] < 0)
        {
            // Nothing takes them but the handlers: the game's thread
            // hears them again.
            pthread_sigmask(SIG_UNBLOCK, &gQuitSignalSet, nullptr);
            if (signals >= 0)
                close(signals);
        }
        gListening.store(true);
    });
}
}  // namespace

void ZQuitRequests::Hold()
{
    HoldOnce();
}

void ZQuitRequests::Listen()
{
    ListenForQuitSignalsOnce();
}

bool ZQuitRequests::TakePending()
{
    if (gListening.load())
    {
        const timespec now = {0, 0};
        siginfo_t info;
        while (sigtimedwait(&gQuitSignalSet, &info, &now) > 0)
            OnQuitSignal(info.si_signo);
    }
    if (!gQuitPending.exchange(false))
        return false;
    gQuitTaken.store(true);
    return true;
}

void ZQuitRequests::NoteTaken()
{
    gQuitTaken.store(true);
}

bool ZQuitRequests::WasAsked()
{
    return gQuitSignals.load() > 0 || gQuitTaken.load();
}

int ZQuitRequests::SignalCount()
{
    return gQuitSignals.load();
}

bool ZQuitRequests::OnGameThread()
{
    return gettid() == gGameThread.load();
}

void ZQuitRequests::SetCheckingDisplay(bool checking)
{
    gCheckingDisplay.store(checking);
}

void ZQuitRequests::GetStartMask(sigset_t& mask)
{
    if (gHeld.load())
        mask = gStartMask;
    else
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
}

void ZPlatform::HoldQuitSignals()
{
    ZQuitRequests::Hold();
}

void ZPlatform::NoteProgress()
{
    gQuitHeldMilliseconds.store(0);
    gProgress.fetch_add(1);
}

void ZPlatform::HoldQuitWatch(f32 seconds)
{
    gQuitHeldMilliseconds.store(seconds > 0.0f ? static_cast<long long>(seconds * 1000.0f) : 0);
    gProgress.fetch_add(1);
}
