#include "platform/ZPlatform.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <locale>
#include <mutex>
#include <poll.h>
#include <sched.h>
#include <netdb.h>
#include <string>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "core/ZLog.h"
#include "core/ZString.h"
#include "platform/ZGraphicsDevice.h"
#include "platform/ZInputDevices.h"
#include "platform/ZStderrCapture.h"

namespace
{
bool gEventsRunning = false;
std::atomic<bool> gMessageBoxesEnabled{true};

bool EnvEquals(const char* name, const char* value)
{
    const char* v = std::getenv(name);
    return v && std::strcmp(v, value) == 0;
}

bool EnvSet(const char* name)
{
    const char* v = std::getenv(name);
    return v && v[0];
}

// Why this start cannot draw, for the player: the display that was tried
// (or that none is named) or the OpenGL that could not be had, and what to
// do instead.
std::string gCannotDrawLine;

// How long a display may take to answer before the start gives up on it.
constexpr int kDisplayAnswerSeconds = 5;

const char* const kElsewhere =
    ". Start it on a desktop, under xvfb-run, or with SDL_VIDEODRIVER=offscreen to run it without a window.";
const char* const kOtherDriver =
    ". Unset SDL_VIDEODRIVER to show it on the desktop, or set it to offscreen to run it without a window.";

// SDL's drivers that start without any display and show nothing.
bool ShowsNoPicture(const char* driver)
{
    return !std::strcmp(driver, "dummy") || !std::strcmp(driver, "evdev");
}

// A Wayland client finds its compositor in XDG_RUNTIME_DIR unless
// WAYLAND_DISPLAY is a full path or a socket is handed over.
bool WaylandReachable()
{
    return EnvSet("XDG_RUNTIME_DIR") || EnvSet("WAYLAND_SOCKET") ||
           (EnvSet("WAYLAND_DISPLAY") && std::getenv("WAYLAND_DISPLAY")[0] == '/');
}

std::string XDisplayName()
{
    return std::string("the X display \"") + std::getenv("DISPLAY") + "\" (DISPLAY)";
}

std::string WaylandDisplayName()
{
    return std::string("the Wayland display \"") +
           (EnvSet("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "wayland-0") + "\" (WAYLAND_DISPLAY)";
}

// The line for a video that did not start: sdlError is SDL's reason, said
// the first line the display libraries wrote (an X server's reason for
// refusing), late whether the display took too long to answer, closed
// whether the X display takes connections though it closed the game's
// without a word.
std::string DescribeNoDisplay(const std::string& sdlError, const std::string& said, bool late, bool closed = false)
{
    std::string line = "No display to show the game on: ";
    const char* named = EnvSet("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : nullptr;
    const bool wayland = named ? !std::strcmp(named, "wayland") : EnvSet("WAYLAND_DISPLAY");
    // Without a driver named, a session with a Wayland display alone is
    // not told that DISPLAY is not set.
    const bool x = named ? !std::strcmp(named, "x11") : (std::getenv("DISPLAY") || !wayland);
    if (!x && !wayland)
    {
        line += std::string("the video driver \"") + named + "\" named by SDL_VIDEODRIVER ";
        if (ShowsNoPicture(named))
            line += "shows no picture";
        else
            line += "did not start" + (sdlError.empty() ? std::string() : " (" + sdlError + ")");
        return line + kOtherDriver;
    }

    std::string xClause;
    std::string waylandClause;
    const std::string silent = " does not answer";
    bool xSilent = false;
    bool waylandSilent = false;
    if (x)
    {
        const char* display = std::getenv("DISPLAY");
        if (!display)
            xClause = "DISPLAY is not set";
        else if (!display[0])
            xClause = "DISPLAY is empty";
        else if (late)
            xClause = XDisplayName() + " did not answer within " + std::to_string(kDisplayAnswerSeconds) + " seconds";
        else if (!said.empty())
            xClause = XDisplayName() + " refused the connection (" + said + ")";
        else if (closed)
            xClause = XDisplayName() + " closed the game's connection without answering";
        else
        {
            xClause = XDisplayName() + silent;
            xSilent = true;
        }
    }
    if (wayland)
    {
        if (!WaylandReachable())
            waylandClause = WaylandDisplayName() + " cannot be reached: XDG_RUNTIME_DIR is not set";
        else if (late && !x)
            waylandClause =
                WaylandDisplayName() + " did not answer within " + std::to_string(kDisplayAnswerSeconds) + " seconds";
        else
        {
            waylandClause = WaylandDisplayName() + silent;
            waylandSilent = true;
        }
    }
    if (xSilent && waylandSilent)
        line += XDisplayName() + " and " + WaylandDisplayName() + " do not answer";
    else
        line += xClause + (!xClause.empty() && !waylandClause.empty() ? " and " : "") + waylandClause;
    return line + (named ? kOtherDriver : kElsewhere);
}

// A bare connection (no X request is sent) to where DISPLAY names an X
// display: its socket, or -1 when nothing takes it. localOnly: only a
// server of this machine's, on its local socket (not one reached over TCP,
// which may be a forwarded display whose server is elsewhere). A local
// socket is never waited on: one whose server takes no more connections
// (stopped or hung, its queue full) answers -1 at once, with errno EAGAIN.
int ConnectToXDisplay(bool localOnly)
{
    using ParseDisplay = int (*)(const char*, char**, int*, int*);
    const auto parse = reinterpret_cast<ParseDisplay>(dlsym(RTLD_DEFAULT, "xcb_parse_display"));
    char* host = nullptr;
    int number = 0;
    if (!parse || !parse(nullptr, &host, &number, nullptr))
        return -1;
    const std::string name = host ? host : "";
    std::free(host);
    const auto connectTo = [](const sockaddr* address, socklen_t size) {
        const int wait = address->sa_family == AF_UNIX ? SOCK_NONBLOCK : 0;
        const int s = socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC | wait, 0);
        if (s >= 0 && connect(s, address, size) != 0)
        {
            const int failed = errno;
            close(s);
            errno = failed;
            return -1;
        }
        return s;
    };
    if (name.empty() || name == "unix" || name[0] == '/')
    {
        const std::string path = name.empty() || name == "unix" ? "/tmp/.X11-unix/X" + std::to_string(number) : name;
        sockaddr_un local = {};
        local.sun_family = AF_UNIX;
        if (path.size() + 1 >= sizeof(local.sun_path))
            return -1;
        // Its abstract name (a zero byte, then the path), then the file.
        std::memcpy(local.sun_path + 1, path.data(), path.size());
        const int abstract = connectTo(reinterpret_cast<const sockaddr*>(&local),
                                       static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size()));
        if (abstract >= 0 || errno == EAGAIN)
            return abstract;
        std::memset(local.sun_path, 0, sizeof(local.sun_path));
        std::memcpy(local.sun_path, path.data(), path.size());
        return connectTo(reinterpret_cast<const sockaddr*>(&local), sizeof(local));
    }
    if (localOnly)
        return -1;
    addrinfo hints = {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), std::to_string(6000 + number).c_str(), &hints, &found) != 0)
        return -1;
    int taken = -1;
    for (const addrinfo* at = found; at && taken < 0; at = at->ai_next)
        taken = connectTo(at->ai_addr, at->ai_addrlen);
    freeaddrinfo(found);
    return taken;
}

// Whether something takes connections where DISPLAY names an X display,
// the connection closed at once. Asked only when the video library's
// connections failed without a word from the server, to tell a server that
// closed one of them from none at all.
bool XDisplayTakesConnections()
{
    const int s = ConnectToXDisplay(false);
    if (s < 0)
        return errno == EAGAIN;  // it takes no more for now
    close(s);
    return true;
}

// The process of the X server DISPLAY names, when it is one of this
// machine's that can be seen from here (0 otherwise: a server reached over
// TCP, in another process namespace, the process itself, or one that takes
// no more connections, which is not waited for): the one that listens on
// its socket.
pid_t LocalXServer()
{
    const int s = ConnectToXDisplay(true);
    if (s < 0)
        return 0;
    ucred peer = {};
    socklen_t size = sizeof(peer);
    const bool known = getsockopt(s, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
    close(s);
    return known && peer.pid > 0 && peer.pid != getpid() ? peer.pid : 0;
}

// The display a started video driver shows on, as the player's lines name it.
std::string DriverDisplayName(const std::string& driver)
{
    if (driver == "x11" && EnvSet("DISPLAY"))
        return XDisplayName();
    if (driver == "wayland")
        return WaylandDisplayName();
    if (driver == "offscreen")
        return "the off-screen driver";
    return "the video driver \"" + driver + "\"";
}

// The line for a video that started where no OpenGL device as the game
// needs it could be made; driver is the video driver that started.
std::string DescribeNoOpenGL(const std::string& driver, const char* error)
{
    return "No graphics device to show the game on: OpenGL 3.3 could not be had on " + DriverDisplayName(driver) +
           (error && error[0] ? std::string(" (") + error + ")" : std::string()) +
           ". The game needs a graphics driver that gives OpenGL 3.3 (Mesa's gives it under xvfb-run, or with "
           "SDL_VIDEODRIVER=offscreen to run it without a window).";
}

// The desktop's size on the running video, asked twice (its mode, then its
// bounds) before it counts as unknown; never a size of zero.
bool ReadDesktopSize(i32& width, i32& height)
{
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0)
    {
        width = mode.w;
        height = mode.h;
        return true;
    }
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0)
    {
        width = bounds.w;
        height = bounds.h;
        return true;
    }
    return false;
}

// ---- A display lost, and quit requests the game does not answer ----------
// What runs here runs in signal handlers, in the X library's error hook or
// on a watching thread while the main thread may be stuck: it writes with
// write(2) and ends with _exit, building nothing.

// Standard error as the start found it, for those lines.
int gTerminal = -1;

void KeepTerminal()
{
    if (gTerminal < 0)
        gTerminal = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
}

void WriteTerminal(const char* text)
{
    const int fd = gTerminal >= 0 ? gTerminal : STDERR_FILENO;
    size_t left = std::strlen(text);
    while (left > 0)
    {
        const ssize_t n = write(fd, text, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

// The files of the player's that the game has written in this run (at its
// start, in play or in its ending), by name, for the lines that end the
// process: set by the main thread, each name whole before the count takes
// it in.
constexpr int kMaxWrittenFiles = 8;
char gWrittenFiles[kMaxWrittenFiles][64];
std::atomic<int> gWrittenFileCount{0};

// Appends text to the line in out (of size bytes), cut where it does not
// fit; out stays ended by a zero byte.
void Append(char* out, size_t size, const char* text)
{
    size_t at = std::strlen(out);
    while (*text && at + 1 < size)
        out[at++] = *text++;
    out[at] = 0;
}

// The end of a line that ends the process: " <subject> without writing
// its files." or " <subject> after writing Config.ini, ... and ...".
void AppendWhatWasWritten(char* out, size_t size, const char* subject)
{
    const int count = gWrittenFileCount.load(std::memory_order_acquire);
    Append(out, size, " ");
    Append(out, size, subject);
    if (count == 0)
    {
        Append(out, size, " without writing its files.\n");
        return;
    }
    Append(out, size, " after writing ");
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            Append(out, size, i + 1 == count ? " and " : ", ");
        Append(out, size, gWrittenFiles[i]);
    }
    Append(out, size, ".\n");
}

// The lines for an X display whose connection closed: while the start
// checks it, and once the game runs on it (without its end, which says
// what was written).
char gLostWhileCheckedLine[512];
char gLostLine[512];
std::atomic<bool> gDisplayChecked{false};
// Quit requests: the signals received, whether one is waiting for the pump,
// whether the game took one (a signal's or its window's), and the thread
// that makes its progress (the one that started listening).
std::atomic<int> gQuitSignals{0};
std::atomic<bool> gQuitPending{false};
std::atomic<bool> gQuitTaken{false};
std::atomic<pid_t> gGameThread{0};
// The game's writing of the player's files for a quit, and whether they
// were written for one.
std::atomic<bool (*)()> gQuitFilesWriter{nullptr};
std::atomic<bool> gQuitFilesWritten{false};
// The socket of the X connection the game plays on (-1: none known), and
// the connection (an X Display).
std::atomic<int> gDisplaySocket{-1};
void* gDisplay = nullptr;
// The X library's round trip (XSync), once it is loaded.
using SyncDisplay = int (*)(void*, int);
SyncDisplay gSyncDisplay = nullptr;
struct sigaction gCrashHandlers[2]; // SIGSEGV's and SIGBUS's before

// The player's files do not need the display: once a quit was asked (and
// the game is in play: it installs its writer then), they are written
// before the process ends, by the game's own writer on its own thread, in
// the X library's hook (never in a signal handler: a crash handler passes
// inSignal). A quit whose files were written ends with status 0.
[[noreturn]] void EndForLostDisplay(bool inSignal)
{
    if (!gDisplayChecked.load())
    {
        WriteTerminal(gLostWhileCheckedLine);
        _exit(1);
    }
    bool answered = gQuitFilesWritten.load();
    bool (*const writer)() = gQuitFilesWriter.load();
    if (!answered && !inSignal && writer && (gQuitSignals.load() > 0 || gQuitTaken.load()) &&
        gettid() == gGameThread.load())
        answered = writer();
    char line[sizeof(gLostLine) + 256];
    line[0] = 0;
    Append(line, sizeof(line), gLostLine);
    AppendWhatWasWritten(line, sizeof(line), "The game ends");
    WriteTerminal(line);
    _exit(answered ? 0 : 1);
}

// The X library calls this once the server's connection is gone, on the
// thread whose call found it gone. It never returns: the library would end
// the process with its own lines.
int OnDisplayConnectionLost(void*)
{
    EndForLostDisplay(false);
}

// Whether the server closed the X connection (a read would find its end).
bool DisplaySocketClosed()
{
    const int fd = gDisplaySocket.load();
    if (fd < 0)
        return false;
    pollfd ask = {fd, POLLIN | POLLRDHUP, 0};
    if (poll(&ask, 1, 0) <= 0)
        return false;
    if (ask.revents & POLLNVAL)
        return false; // closed by the game itself (its video stopped)
    if (ask.revents & (POLLHUP | POLLRDHUP | POLLERR))
        return true;
    char c;
    return recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

// A crash once the X connection is closed is the OpenGL or X library
// tripping over the lost display (they do not all check their replies): it
// ends as a lost display. Any other crash goes on to the handler that was
// there before, as the fault repeats once this returns.
void OnCrash(int signal, siginfo_t*, void*)
{
    if (DisplaySocketClosed())
        EndForLostDisplay(true);
    sigaction(signal, &gCrashHandlers[signal == SIGSEGV ? 0 : 1], nullptr);
}

// Before the X library is first used: its hook for a lost connection (a
// process-wide one, on the library SDL loads) and the crash handler.
void WatchForLostDisplay()
{
    static bool watching = false;
    if (watching || !EnvSet("DISPLAY"))
        return;
    watching = true;
    KeepTerminal();
    std::snprintf(gLostWhileCheckedLine, sizeof(gLostWhileCheckedLine), "No display to show the game on: %s closed the connection%s\n",
                  XDisplayName().c_str(), kElsewhere);
    std::snprintf(gLostLine, sizeof(gLostLine), "The display the game was shown on was lost: %s closed the connection.",
                  XDisplayName().c_str());
    if (void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
    {
        using Hook = int (*)(void*);
        using SetHook = Hook (*)(Hook);
        if (auto setHook = reinterpret_cast<SetHook>(dlsym(x11, "XSetIOErrorHandler")))
            setHook(&OnDisplayConnectionLost);
        gSyncDisplay = reinterpret_cast<SyncDisplay>(dlsym(x11, "XSync"));
    }
    struct sigaction crash = {};
    crash.sa_sigaction = &OnCrash;
    crash.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&crash.sa_mask);
    sigaction(SIGSEGV, &crash, &gCrashHandlers[0]);
    sigaction(SIGBUS, &crash, &gCrashHandlers[1]);
}

// Finds the X connection's socket (at the end of this file: the X headers
// it needs take common names as macros).
void NoteDisplaySocket();

// ---- Watches judged by the game's progress ---------------------------------
// A watch wakes every kWatchTickMilliseconds and counts the time the
// watched thread could have run since: a tick counts at most half as long
// again (a process held stopped, its watch with it, gains nothing
// meanwhile), less what the thread spent waiting for a processor, and
// nothing while another thread of the process waits for one without having
// run (the watched thread may be waiting for it, for a lock it holds, say):
// a starved process is not a stuck one. That other thread is waited for
// only until it has had its turn: from the first tick it is found starved
// (since the watch started or the game last made progress) until it has
// had kStarvedThreadMilliseconds of running time (what a thread does while
// another waits for it, such as holding a lock, is short). So a stuck game
// with starved threads of its own still ends, once they have had theirs.
// What the watch runs builds nothing (the thread it watches may be stuck
// anywhere): it reads with read(2).
constexpr long long kWatchTickMilliseconds = 10;
constexpr long long kStarvedThreadMilliseconds = 100;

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

// Whether the thread (its stat file) is running or waiting for a
// processor.
bool Runnable(const char* stat)
{
    char text[512];
    if (!ReadSmallFile(stat, text, sizeof(text)))
        return false;
    // The state follows the name, which is in brackets and may hold any.
    const char* close = std::strrchr(text, ')');
    return close && close[1] == ' ' && close[2] == 'R';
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

class RunningTime
{
public:
    explicit RunningTime(pid_t thread) : watched(thread), last(NowNanoseconds())
    {
        std::snprintf(schedPath, sizeof(schedPath), "/proc/self/task/%d/schedstat", static_cast<int>(thread));
        std::snprintf(statPath, sizeof(statPath), "/proc/self/task/%d/stat", static_cast<int>(thread));
        Sample(ranBefore, waitedBefore);
        OthersStarved();
    }

    // The game made progress: the threads it may wait for from now on are
    // judged afresh.
    void Restart()
    {
        for (int i = 0; i < threadCount; ++i)
        {
            threads[i].starvedFrom = -1;
            threads[i].hadItsTurn = false;
        }
    }

    // The milliseconds counted since the last call (or the start).
    long long Tick()
    {
        const long long now = NowNanoseconds();
        long long counted = std::min(now - last, kWatchTickMilliseconds * 1500000LL);
        last = now;
        long long ran = 0;
        long long waited = 0;
        if (Sample(ran, waited))
        {
            // The kernel adds a wait once it ends: a thread still waiting
            // for its turn has run nothing since the last tick.
            if (ran == ranBefore && Runnable(statPath))
                counted = 0;
            counted -= waited - waitedBefore;
            ranBefore = ran;
            waitedBefore = waited;
        }
        if (OthersStarved())
            counted = 0;
        return std::max(counted, 0LL) / 1000000;
    }

private:
    // Whether a thread of the process other than the watched one and the
    // watch's own is waiting for a processor, has run nothing since the
    // last tick, and may still be what the watched one waits for (see
    // above). Each thread's running time is kept for the next tick.
    bool OthersStarved()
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

    // The thread's time on a processor and waiting for one, in
    // nanoseconds; false where the kernel does not say.
    bool Sample(long long& ran, long long& waited) const
    {
        char text[96];
        if (!ReadSmallFile(schedPath, text, sizeof(text)))
            return false;
        const char* at = text;
        ran = ReadNumber(at);
        waited = ReadNumber(at);
        return true;
    }

    struct Thread
    {
        pid_t id;
        long long ran;
        // Since the game's last progress: its running time when it was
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

void SleepOneTick()
{
    timespec pause = {0, static_cast<long>(kWatchTickMilliseconds * 1000000)};
    nanosleep(&pause, nullptr);
}

// How long the game may make no progress after a quit request (SIGINT,
// SIGTERM, SIGHUP) before the process ends without it.
constexpr int kQuitAnswerSeconds = 5;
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
    RunningTime clock(gGameThread.load());
    unsigned seen = gProgress.load();
    long long quiet = 0;
    long long limit = 0;
    for (;;)
    {
        SleepOneTick();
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
    AppendWhatWasWritten(line, sizeof(line), "It ends");
    WriteTerminal(line);
    _exit(1);
}

// SIGINT, SIGTERM and SIGHUP become the game's quit requests, watched; a
// signal the process was started to ignore stays ignored.
void ListenForQuitSignals()
{
    static std::once_flag once;
    std::call_once(once, [] {
        KeepTerminal();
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

// A write to a socket whose other end closed (the X server's, an HTTP
// server's) is an error its writer sees, never the end of the process.
void IgnoreBrokenPipes()
{
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

// An X server of this machine's, judged by its process as the game's own
// threads are: one that runs, or waits for a processor, is slow (on a busy
// machine), not dead; one that is stopped, or asleep with nothing of it
// running, is not answering. Up to kServerRunningSeconds of the server's
// own running time: a server that has run that long meanwhile without
// answering (busy with other clients, say) is judged by the clock again.
constexpr long long kServerRunningSeconds = 10;
// How long the check waits before it looks at the server.
constexpr long long kServerLookMilliseconds = 1000;

class XServerProgress
{
public:
    // Finds the server (once; nothing to judge when it is not one of this
    // machine's, see LocalXServer).
    void Find()
    {
        if (looked)
            return;
        looked = true;
        server = LocalXServer();
        bool runnable = false;
        if (server > 0 && Sample(first, runnable))
            last = first;
        else
            server = 0;
    }

    // Whether the server has run since the last call, or waits for a
    // processor now, within its allowance.
    bool Working()
    {
        long long ran = 0;
        bool runnable = false;
        if (server <= 0 || !Sample(ran, runnable))
            return false;
        const bool progressed = ran != last || runnable;
        last = ran;
        return progressed && ran - first < kServerRunningSeconds * 1000000000LL;
    }

private:
    // The server's threads' running time, in nanoseconds, and whether one
    // of them is running or waits for a processor; false when its process
    // cannot be read (gone, or out of sight).
    bool Sample(long long& ran, bool& runnable) const
    {
        char folder[64];
        std::snprintf(folder, sizeof(folder), "/proc/%d/task", static_cast<int>(server));
        ran = 0;
        runnable = false;
        bool read = false;
        ForEachThread(folder, [&](pid_t tid) {
            char file[96];
            char text[96];
            std::snprintf(file, sizeof(file), "%s/%d/schedstat", folder, static_cast<int>(tid));
            if (!ReadSmallFile(file, text, sizeof(text)))
                return true;
            const char* number = text;
            ran += ReadNumber(number);
            read = true;
            std::snprintf(file, sizeof(file), "%s/%d/stat", folder, static_cast<int>(tid));
            runnable = runnable || Runnable(file);
            return true;
        });
        return read;
    }

    bool looked = false;
    pid_t server = 0;
    long long first = 0;
    long long last = 0;
};

// Ends the process with the one line when the display has not answered
// within kDisplayAnswerSeconds of the checking thread's running time
// (while a local X server it waits for works, nothing counts; see
// XServerProgress): a connection that is never answered cannot be
// abandoned, and no handler of SDL's is there to let Ctrl+C through while
// it waits.
class DisplayAnswerWatch
{
public:
    explicit DisplayAnswerWatch(ZStderrCapture& held) : held(held), checker(gettid()), thread([this] { Watch(); }) {}
    ~DisplayAnswerWatch()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            answered = true;
        }
        wake.notify_one();
        thread.join();
    }

private:
    void Watch()
    {
        RunningTime clock(checker);
        XServerProgress server;
        long long waited = 0;
        std::unique_lock<std::mutex> lock(mutex);
        while (waited < kDisplayAnswerSeconds * 1000LL)
        {
            if (wake.wait_for(lock, std::chrono::milliseconds(kWatchTickMilliseconds), [this] { return answered; }))
                return;
            const long long tick = clock.Tick();
            // A start that answers in time never asks the server itself:
            // the check's own connection keeps it from resetting, should
            // the bare one be its last client.
            if (waited >= kServerLookMilliseconds)
                server.Find();
            if (!server.Working())
                waited += tick;
        }
        held.Restore();
        std::fprintf(stderr, "%s\n", DescribeNoDisplay(std::string(), std::string(), true).c_str());
        ZPlatform::TerminateProcess(1);
    }

    ZStderrCapture& held;
    pid_t checker;
    std::mutex mutex;
    std::condition_variable wake;
    bool answered = false;
    std::thread thread;
};
}  // namespace

bool ZPlatform::InitEvents()
{
    if (gEventsRunning)
        return true;
    // The quit signals are the platform's own (see ListenForQuitSignals).
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        return false;
    IgnoreBrokenPipes();
    ListenForQuitSignals();
    gEventsRunning = true;
    return true;
}

void ZPlatform::ShutdownEvents()
{
    if (!gEventsRunning)
        return;
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    // The video, and with it the X connection, ends here.
    gDisplay = nullptr;
    gDisplaySocket.store(-1);
    SDL_Quit();
    gEventsRunning = false;
}

bool ZPlatform::AreEventsRunning()
{
    return gEventsRunning;
}

bool ZPlatform::PollEvent(ZPlatformEvent& out)
{
    out.type = ZPlatformEventType::None;
    if (!gEventsRunning)
        return false;
    if (gQuitPending.exchange(false))
    {
        gQuitTaken.store(true);
        out.type = ZPlatformEventType::Quit;
        return true;
    }
    SDL_Event e;
    if (!SDL_PollEvent(&e))
        return false;
    // The input devices see every event (keys, mouse, focus, plugging).
    const bool deviceChange = ZInputDevices::HandleEvent(&e);
    if (e.type == SDL_QUIT)
    {
        gQuitTaken.store(true);
        out.type = ZPlatformEventType::Quit;
    }
    else if (ZWindow::TranslateEvent(&e, out.window))
        out.type = ZPlatformEventType::Window;
    else
        out.type = deviceChange ? ZPlatformEventType::DeviceChange : ZPlatformEventType::Other;
    return true;
}

bool ZPlatform::PostQuit()
{
    if (!gEventsRunning)
        return false;
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = SDL_QUIT;
    e.quit.timestamp = SDL_GetTicks();
    return SDL_PushEvent(&e) == 1;
}

bool ZPlatform::IsWindowMinimized(void* window)
{
    if (!window)
        return false;
    return (SDL_GetWindowFlags(static_cast<SDL_Window*>(window)) & SDL_WINDOW_MINIMIZED) != 0;
}

bool ZPlatform::StartVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    if (!EnvSet("SDL_VIDEODRIVER"))
    {
        // SDL would fall back to its off-screen or dummy driver when no
        // display answers; those are only for runs that ask for them.
        std::string drivers;
        for (i32 i = 0; i < SDL_GetNumVideoDrivers(); ++i)
        {
            const char* name = SDL_GetVideoDriver(i);
            if (!name || !std::strcmp(name, "offscreen") || ShowsNoPicture(name))
                continue;
            // With no compositor to reach the try would only print the
            // client library's complaint on the terminal.
            if (!std::strcmp(name, "wayland") && !WaylandReachable())
                continue;
            if (!drivers.empty())
                drivers += ',';
            drivers += name;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool ZPlatform::CheckCanDraw()
{
    gCannotDrawLine.clear();
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    const char* named = EnvSet("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : nullptr;
    // Nothing to try: a driver that shows nothing, or a Wayland client with
    // no compositor to find (its library would only complain).
    if (named && (ShowsNoPicture(named) || (!std::strcmp(named, "wayland") && !WaylandReachable())))
    {
        gCannotDrawLine = DescribeNoDisplay(std::string(), std::string(), false);
        return false;
    }

    // A quit asked while the display is asked is kept for the game (its
    // first frame answers it), and what the libraries write is held back.
    // The quit signals stay the platform's for the run (SDL's handlers
    // never start); the check's own watch judges a display that does not
    // answer.
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    IgnoreBrokenPipes();
    WatchForLostDisplay();
    gCheckingDisplay.store(true);
    ListenForQuitSignals();
    struct CheckEnds
    {
        ~CheckEnds() { gCheckingDisplay.store(false); }
    } checkEnds;
    ZStderrCapture held;
    std::string driver;
    ZString error;
    bool drawn = false;
    bool sized = false;
    {
        // The whole check answers in time, the OpenGL device's making on
        // the display included.
        const DisplayAnswerWatch watch(held);
        if (!StartVideo())
        {
            const std::string sdlError = SDL_GetError();
            const std::string said = ZStderrCapture::FirstLine(held.Finish());
            const bool x = EnvSet("DISPLAY") && (!named || !std::strcmp(named, "x11"));
            gCannotDrawLine = DescribeNoDisplay(sdlError, said, false, x && said.empty() && XDisplayTakesConnections());
            return false;
        }
        const char* current = SDL_GetCurrentVideoDriver();
        driver = current ? current : "";
        if (driver == "x11")
            NoteDisplaySocket();
        // The video started here is the one the game plays with, to the
        // end of the run: no further connection to a display that may have
        // changed (an X server resets when its last client leaves). The
        // probe's device ends its own hold on the video, so one more is
        // taken for it.
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        drawn = ZGraphicsDevice::CanCreate(&error);
        i32 width = 0;
        i32 height = 0;
        sized = drawn && SDL_WasInit(SDL_INIT_VIDEO) && ReadDesktopSize(width, height);
    }
    held.Finish();
    if (!drawn)
        gCannotDrawLine = DescribeNoOpenGL(driver, error.GetText());
    else if (!sized)
        gCannotDrawLine = "No display to show the game on: the size of " + DriverDisplayName(driver) +
                          " could not be read (" + SDL_GetError() + ")" + (EnvSet("SDL_VIDEODRIVER") ? kOtherDriver : kElsewhere);
    if (!sized)
    {
        gDisplaySocket.store(-1);
        gDisplay = nullptr;
        while (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    gDisplayChecked.store(true);
    return true;
}

void ZPlatform::WaitForDisplay()
{
    if (gDisplay && gSyncDisplay && SDL_WasInit(SDL_INIT_VIDEO))
        gSyncDisplay(gDisplay, 0);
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

void ZPlatform::SetQuitFilesWriter(bool (*writer)())
{
    gQuitFilesWriter.store(writer);
}

void ZPlatform::NoteQuitFilesWritten()
{
    gQuitFilesWritten.store(true);
}

void ZPlatform::NoteFileWritten(const char* path)
{
    const int count = gWrittenFileCount.load();
    if (!path || count >= kMaxWrittenFiles)
        return;
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    if (!name[0])
        return;
    for (int i = 0; i < count; ++i)
        if (!std::strcmp(gWrittenFiles[i], name))
            return;
    std::snprintf(gWrittenFiles[count], sizeof(gWrittenFiles[count]), "%s", name);
    gWrittenFileCount.store(count + 1, std::memory_order_release);
}

const char* ZPlatform::GetCannotDrawLine()
{
    return gCannotDrawLine.c_str();
}

bool ZPlatform::GetPrimaryDisplaySize(i32& width, i32& height)
{
    // The video subsystem starts here unless the start's check left it
    // running (the window needs it later anyway).
    if (!StartVideo())
        return false;
    return ReadDesktopSize(width, height);
}

bool ZPlatform::GetMachineName(char* out, u32 size)
{
    if (!out || size == 0)
        return false;
    char name[256];
    if (gethostname(name, sizeof(name)) != 0)
    {
        out[0] = 0;
        return false;
    }
    name[sizeof(name) - 1] = 0;
    std::snprintf(out, size, "%s", name);
    return true;
}

void ZPlatform::YieldThread()
{
    sched_yield();
}

bool ZPlatform::GetProgramFolder(char* out, u32 size)
{
    if (!out || size == 0)
        return false;
    out[0] = 0;
    ssize_t n = readlink("/proc/self/exe", out, size);
    if (n <= 0 || static_cast<u32>(n) >= size)
    {
        out[0] = 0;
        return false;
    }
    out[n] = 0;
    char* slash = std::strrchr(out, '/');
    if (!slash)
    {
        out[0] = 0;
        return false;
    }
    if (slash == out)
        slash[1] = 0;  // the program lies in "/"
    else
        *slash = 0;
    return true;
}

bool ZPlatform::SetCurrentFolder(const char* path)
{
    return path && path[0] && chdir(path) == 0;
}

bool ZPlatform::GetCurrentFolder(char* out, u32 size)
{
    if (!out || size == 0)
        return false;
    if (!getcwd(out, size))
    {
        out[0] = 0;
        return false;
    }
    return true;
}

void ZPlatform::UseClassicNumberFormat()
{
    std::setlocale(LC_NUMERIC, "C");
    std::locale::global(std::locale::classic());
}

bool ZPlatform::IsHeadless()
{
    if (!gMessageBoxesEnabled.load())
        return true;
    if (EnvEquals("SDL_VIDEODRIVER", "offscreen") || EnvEquals("SDL_VIDEODRIVER", "dummy"))
        return true;
    return !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY");
}

void ZPlatform::SetMessageBoxesEnabled(bool enabled)
{
    gMessageBoxesEnabled.store(enabled);
}

bool ZPlatform::ShowMessageBox(const char* caption, const char* text, ZMessageBoxIcon icon)
{
    if (!caption)
        caption = "";
    if (!text)
        text = "";
    if (!IsHeadless())
    {
        Uint32 flags = SDL_MESSAGEBOX_ERROR;
        if (icon == ZMessageBoxIcon::Warning)
            flags = SDL_MESSAGEBOX_WARNING;
        else if (icon == ZMessageBoxIcon::Information)
            flags = SDL_MESSAGEBOX_INFORMATION;
        if (SDL_ShowSimpleMessageBox(flags, caption, text, nullptr) == 0)
            return true;
        // No box could be shown after all: fall through and log it.
    }

    const size_t len = std::strlen(caption) + std::strlen(text) + 3;
    char* line = static_cast<char*>(std::malloc(len));
    if (!line)
        return false;
    std::snprintf(line, len, "%s: %s", caption, text);
    // The log alone: LogLine would print it on the terminal a second time.
    ZLog::LogToFile(line);
    std::fprintf(stderr, "%s\n", line);
    std::free(line);
    return false;
}

void ZPlatform::TerminateProcess(i32 exitCode)
{
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(exitCode);
}

// The X headers last: they define None, Bool and more as macros.
#include <SDL_syswm.h>

namespace
{
// SDL names its X connection only for a window: a hidden one is made for
// the asking.
void NoteDisplaySocket()
{
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    if (!window)
        return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
#if defined(SDL_VIDEO_DRIVER_X11)
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
    {
        gDisplay = info.info.x11.display;
        gDisplaySocket.store(ConnectionNumber(info.info.x11.display));
    }
#endif
    SDL_DestroyWindow(window);
}
}  // namespace
