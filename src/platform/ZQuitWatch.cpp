#include "platform/ZQuitWatch.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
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
int gQuitWake[2] = {-1, -1};

// The first request is queued for the event pump and wakes the watch. The
// system often tells one request twice or by two senders (timeout(1)
// signals the program and then its process group; a desktop session's end
// brings its terminal's hang-up and the session's SIGTERM together; the
// shell and then the system tell a hang-up): a SIGTERM or SIGHUP after a
// request is the same request. Only a Ctrl+C after one (the person at the
// terminal, impatient) ends the process at once, as the signal ends any
// program. After a hang-up, the game's lines go to a terminal that may be
// gone or no longer its own: a write there fails, and never stops the
// process (SIGTTOU ignored).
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
        if (signal != SIGINT)
        {
            errno = saved;
            return;
        }
        struct sigaction plain = {};
        plain.sa_handler = SIG_DFL;
        sigemptyset(&plain.sa_mask);
        sigaction(signal, &plain, nullptr);
        // Held while this handler runs, then delivered.
        raise(signal);
        errno = saved;
        return;
    }
    gQuitPending.store(true);
    if (gQuitWake[1] >= 0)
    {
        const char wake = 'q';
        if (write(gQuitWake[1], &wake, 1) < 0)
        {
            // The watch is gone: the pump still sees the request.
        }
    }
    errno = saved;
}

// Waits for a quit request, then watches the game answer it: a game that
// has made no progress for kQuitAnswerSeconds of its running time (longer
// while it waits on a step it said takes longer) is stuck (in a buffer swap
// on a display that stopped answering, say) and ends here. What the game
// writes is written whole or not at all (each file goes to a temporary
// first), so ending at any moment tears nothing.
//
// Until a request comes it also watches the process's terminal (terminal:
// its file, -1 for none): a terminal closed (hung up) under the game is a
// hang-up, told or not. The system tells only the session's leader, and a
// leader that waits for the game (make, when `make run` is the terminal's
// own program) never passes it on.
void WatchQuitRequests(int terminal)
{
    for (;;)
    {
        pollfd ask[2] = {{gQuitWake[0], POLLIN, 0}, {terminal, 0, 0}};
        if (poll(ask, terminal >= 0 ? 2 : 1, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        if (terminal >= 0 && (ask[1].revents & (POLLHUP | POLLERR | POLLNVAL)))
        {
            // Asked once: a hung-up terminal stays so.
            close(terminal);
            terminal = -1;
            if (ask[1].revents & POLLHUP)
                OnQuitSignal(SIGHUP);
            continue;
        }
        if (!(ask[0].revents & POLLIN))
            continue;
        char wake;
        const ssize_t n = read(gQuitWake[0], &wake, 1);
        if (n == 1)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        return;
    }
    if (terminal >= 0)
        close(terminal);
    ZThreadRunningTime clock(gGameThread.load());
    unsigned seen = gProgress.load();
    long long quiet = 0;
    long long limit = 0;
    for (;;)
    {
        ZSleepOneWatchTick();
        quiet += clock.Tick();
        if (gCheckingDisplay.load())
            quiet = 0;
        const unsigned progress = gProgress.load();
        if (progress != seen)
        {
            seen = progress;
            quiet = 0;
            clock.Restart();
            continue;
        }
        limit = kQuitAnswerSeconds * 1000LL + gQuitHeldMilliseconds.load();
        if (quiet >= limit)
            break;
    }
    char line[512];
    std::snprintf(line, sizeof(line), "%s: it has been stuck for %lld seconds (its display may have stopped answering).",
                  gQuitTaken.load() ? "The game stopped while ending" : "The game did not answer the quit request",
                  limit / 1000);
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
        const auto ignored = [](int signal) {
            struct sigaction old = {};
            sigaction(signal, nullptr, &old);
            return !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN;
        };
        // The controlling terminal, if the process has one and hears
        // hang-ups (one started under nohup or setsid plays on).
        const int terminal = ignored(SIGHUP) ? -1 : open("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (pipe2(gQuitWake, O_CLOEXEC) == 0)
            std::thread(WatchQuitRequests, terminal).detach();
        else
        {
            gQuitWake[0] = gQuitWake[1] = -1;
            if (terminal >= 0)
                close(terminal);
        }
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
        {
            if (ignored(signal))
                continue;
            struct sigaction quit = {};
            quit.sa_handler = &OnQuitSignal;
            sigemptyset(&quit.sa_mask);
            quit.sa_flags = SA_RESTART;
            sigaction(signal, &quit, nullptr);
        }
    });
}
}  // namespace

void ZQuitRequests::Listen()
{
    ListenForQuitSignalsOnce();
}

bool ZQuitRequests::TakePending()
{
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

void ZIgnoreBrokenPipes()
{
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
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
