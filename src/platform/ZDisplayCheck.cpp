// The start's check of its display (ZPlatform::CheckCanDraw) and the video's
// start. The check decides, before the start reads or writes anything,
// whether the game can be shown: the X display is asked by a connection of
// the check's own, the video starts, an OpenGL device as the game makes it
// is created on a hidden window, the desktop's size is read; when not, one
// line for the player says which display was tried (or that none is
// named), or which OpenGL could not be had, and what to do instead.
//
// A display may never answer: a connection that is never answered cannot
// be abandoned, so the check's own watch (DisplayAnswerWatch) ends the
// process with a line when the check has not ended in time, by the rule of
// ZDisplayCheckJudge (ZDisplayCheck.h): within 5 seconds of the checking
// thread's running time. An X server of this machine's that works on,
// slowly, is waited for while it works, within bounds (ZXServerJudge); a
// quit asked meanwhile ends the wait within seconds; no check goes on past
// two minutes of the watch's clock.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <mutex>
#include <netdb.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "core/ZString.h"
#include "platform/ZDisplayCheck.h"
#include "platform/ZDisplayLoss.h"
#include "platform/ZEndingLines.h"
#include "platform/ZGraphicsDevice.h"
#include "platform/ZPlatform.h"
#include "platform/ZPlatformCommon.h"
#include "platform/ZProcessWatch.h"
#include "platform/ZQuitWatch.h"
#include "platform/ZStderrCapture.h"

namespace
{
// Why this start cannot draw, for the player: the display that was tried
// (or that none is named) or the OpenGL that could not be had, and what to
// do instead.
std::string gCannotDrawLine;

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
    return ZEnvSet("XDG_RUNTIME_DIR") || ZEnvSet("WAYLAND_SOCKET") ||
           (ZEnvSet("WAYLAND_DISPLAY") && std::getenv("WAYLAND_DISPLAY")[0] == '/');
}

std::string XDisplayName()
{
    return std::string("the X display \"") + std::getenv("DISPLAY") + "\" (DISPLAY)";
}

std::string WaylandDisplayName()
{
    return std::string("the Wayland display \"") +
           (ZEnvSet("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "wayland-0") + "\" (WAYLAND_DISPLAY)";
}

// The line for a video that did not start: sdlError is SDL's reason, said
// the first line the display libraries wrote (an X server's reason for
// refusing), within the seconds it was waited for when it took too long
// to answer (null otherwise), closed whether the X display takes
// connections though it closed the game's without a word.
std::string DescribeNoDisplay(const std::string& sdlError, const std::string& said, const char* within,
                              bool closed = false)
{
    std::string line = "No display to show the game on: ";
    const char* named = ZEnvSet("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : nullptr;
    const bool wayland = named ? !std::strcmp(named, "wayland") : ZEnvSet("WAYLAND_DISPLAY");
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
        else if (within)
            xClause = XDisplayName() + " did not answer within " + within + " seconds";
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
        else if (within && !x)
            waylandClause = WaylandDisplayName() + " did not answer within " + within + " seconds";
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

// Where DISPLAY names an X display, worked out on the checking thread
// before the check's watch starts: the watch looks at the server through
// it while the checking thread may be stuck anywhere (in the library
// loader, say), so what the watch does with it builds nothing. A local
// display has its socket's two names (the abstract one, then the file);
// another, its host and port over TCP.
struct XDisplayAddress
{
    bool named = false;
    bool local = false;
    sockaddr_un abstractName = {};
    socklen_t abstractSize = 0;
    sockaddr_un file = {};
    std::string host;
    int port = 0;
};

// A function of the X library's client (libxcb), loaded if SDL has not yet.
void* XcbFunction(const char* name)
{
    if (void* found = dlsym(RTLD_DEFAULT, name))
        return found;
    void* xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    return xcb ? dlsym(xcb, name) : nullptr;
}

XDisplayAddress FindXDisplayAddress()
{
    XDisplayAddress found;
    if (!ZEnvSet("DISPLAY"))
        return found;
    // The X library's own reading of DISPLAY (its protocol, host, number
    // and screen).
    using ParseDisplay = int (*)(const char*, char**, int*, int*);
    const auto parse = reinterpret_cast<ParseDisplay>(XcbFunction("xcb_parse_display"));
    char* host = nullptr;
    int number = 0;
    if (!parse || !parse(nullptr, &host, &number, nullptr))
        return found;
    const std::string name = host ? host : "";
    std::free(host);
    if (!name.empty() && name != "unix" && name[0] != '/')
    {
        found.named = true;
        found.host = name;
        found.port = 6000 + number;
        return found;
    }
    const std::string path = name.empty() || name == "unix" ? "/tmp/.X11-unix/X" + std::to_string(number) : name;
    if (path.size() + 1 >= sizeof(found.file.sun_path))
        return found;
    found.named = found.local = true;
    found.abstractName.sun_family = AF_UNIX;
    std::memcpy(found.abstractName.sun_path + 1, path.data(), path.size());
    found.abstractSize = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    found.file.sun_family = AF_UNIX;
    std::memcpy(found.file.sun_path, path.data(), path.size());
    return found;
}

// A bare connection to the address: its socket, or -1. A local socket is
// never waited on: busy is set when its server takes no more connections
// for now (stopped or hung, its queue full).
int ConnectTo(const sockaddr* address, socklen_t size, bool& busy)
{
    const bool local = address->sa_family == AF_UNIX;
    const int s = socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC | (local ? SOCK_NONBLOCK : 0), 0);
    if (s < 0)
        return -1;
    if (connect(s, address, size) == 0)
        return s;
    busy = busy || (local && errno == EAGAIN);
    close(s);
    return -1;
}

// A bare connection (no X request is sent) to the display: its socket, or
// -1 when nothing takes it (busy: see ConnectTo). localOnly: only a server
// of this machine's, on its local socket (not one reached over TCP, which
// may be a forwarded display whose server is elsewhere); only such a one
// is asked without building anything.
int ConnectToXDisplay(const XDisplayAddress& display, bool localOnly, bool& busy)
{
    busy = false;
    if (display.local)
    {
        const int abstract =
            ConnectTo(reinterpret_cast<const sockaddr*>(&display.abstractName), display.abstractSize, busy);
        if (abstract >= 0 || busy)
            return abstract;
        return ConnectTo(reinterpret_cast<const sockaddr*>(&display.file), sizeof(display.file), busy);
    }
    if (localOnly || !display.named)
        return -1;
    addrinfo hints = {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(display.host.c_str(), std::to_string(display.port).c_str(), &hints, &found) != 0)
        return -1;
    int taken = -1;
    for (const addrinfo* at = found; at && taken < 0; at = at->ai_next)
        taken = ConnectTo(at->ai_addr, at->ai_addrlen, busy);
    freeaddrinfo(found);
    return taken;
}

// Whether something takes connections where DISPLAY names an X display,
// the connection closed at once. Asked only when the video library's
// connections failed without a word from the server, to tell a server that
// closed one of them from none at all.
bool XDisplayTakesConnections()
{
    bool busy = false;
    const int s = ConnectToXDisplay(FindXDisplayAddress(), false, busy);
    if (s < 0)
        return busy;  // it takes no more for now
    close(s);
    return true;
}

// The process of the X server at the address, when it is one of this
// machine's that can be seen from here (0 otherwise: a server reached over
// TCP, in another process namespace, the process itself, or one that takes
// no more connections, which is not waited for): the one that listens on
// its socket. Builds nothing.
pid_t LocalXServer(const XDisplayAddress& display)
{
    bool busy = false;
    const int s = ConnectToXDisplay(display, true, busy);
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
    if (driver == "x11" && ZEnvSet("DISPLAY"))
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
// Where the waited seconds go in a line prepared before the watch starts.
const char* const kSecondsMark = "\x1f";

// A line the watch ends the process with, made on the checking thread with
// kSecondsMark where the seconds go; the watch writes it with write(2).
class PreparedLine
{
public:
    explicit PreparedLine(const std::string& line)
    {
        const size_t mark = line.find(kSecondsMark);
        marked = mark != std::string::npos;
        before = line.substr(0, mark);
        after = (marked ? line.substr(mark + 1) : std::string()) + '\n';
    }

    void Write(long long seconds) const
    {
        char number[24] = "";
        if (marked)
            std::snprintf(number, sizeof(number), "%lld", seconds);
        for (const char* text : {before.c_str(), static_cast<const char*>(number), after.c_str()})
            ZWriteTerminal(text);
    }

private:
    bool marked = false;
    std::string before;
    std::string after;
};

// The line for a start asked to quit while its display had not answered.
std::string DescribeQuitWhileChecked()
{
    const char* named = ZEnvSet("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : nullptr;
    std::string display = "its display";
    if (ZEnvSet("DISPLAY") && (!named || !std::strcmp(named, "x11")))
        display = XDisplayName();
    else if (named ? !std::strcmp(named, "wayland") : ZEnvSet("WAYLAND_DISPLAY"))
        display = WaylandDisplayName();
    return "The game was asked to quit while it waited for " + display + " to answer: it ends after " +
           kSecondsMark + " seconds without writing its files.";
}

// The check's own connection to the X display DISPLAY names, made before
// the video starts: whether the display answers is known apart from what
// the video's start waits for after it (a message bus, say). It is kept
// until the video has its own, so that the server does not reset between
// the two (a server resets when its last client leaves).
class XDisplayProbe
{
public:
    ~XDisplayProbe() { Close(); }

    // Asks the display (waiting for its answer; the check's watch ends a
    // display that never answers): true when it took the connection. One
    // that refuses it says why to the video's start after.
    bool Ask()
    {
        using Connect = void* (*)(const char*, int*);
        using HasError = int (*)(void*);
        const auto connect = reinterpret_cast<Connect>(XcbFunction("xcb_connect"));
        const auto hasError = reinterpret_cast<HasError>(XcbFunction("xcb_connection_has_error"));
        disconnect = reinterpret_cast<Disconnect>(XcbFunction("xcb_disconnect"));
        if (!connect || !hasError || !disconnect)
            return false;
        connection = connect(nullptr, nullptr);
        return connection && hasError(connection) == 0;
    }

    void Close()
    {
        if (connection && disconnect)
            disconnect(connection);
        connection = nullptr;
    }

private:
    using Disconnect = void (*)(void*);
    void* connection = nullptr;
    Disconnect disconnect = nullptr;
};

// Names the sockets the check's thread may wait on for its lines (see
// ZDescribeWait): the X display's, and the message buses' that the video's
// start may ask.
void NameKnownPeers(const XDisplayAddress& display)
{
    if (display.local)
    {
        const std::string name = XDisplayName();
        ZNameLocalPeer(("@" + std::string(display.abstractName.sun_path + 1)).c_str(), name.c_str());
        ZNameLocalPeer(display.file.sun_path, name.c_str());
    }
    else if (display.named)
        ZNamePortPeer(display.port, XDisplayName().c_str());
    if (ZEnvSet("DBUS_SESSION_BUS_ADDRESS"))
        ZNameBusPeers(std::getenv("DBUS_SESSION_BUS_ADDRESS"), "the session's message bus (DBUS_SESSION_BUS_ADDRESS)");
    else if (ZEnvSet("XDG_RUNTIME_DIR"))
        ZNameLocalPeer((std::string(std::getenv("XDG_RUNTIME_DIR")) + "/bus").c_str(), "the session's message bus");
    if (ZEnvSet("DBUS_SYSTEM_BUS_ADDRESS"))
        ZNameBusPeers(std::getenv("DBUS_SYSTEM_BUS_ADDRESS"), "the system's message bus (DBUS_SYSTEM_BUS_ADDRESS)");
    else
        for (const char* path : {"/run/dbus/system_bus_socket", "/var/run/dbus/system_bus_socket"})
            ZNameLocalPeer(path, "the system's message bus");
}

// The video drivers the video's start tries, in SDL's order, as a list for
// its hint: those SDL_VIDEODRIVER names, or else every driver that shows a
// window (SDL would fall back to its off-screen or dummy driver when no
// display answers; those are only for runs that ask for them), but a
// Wayland one with no compositor to reach (the try would only print the
// client library's complaint on the terminal).
std::string VideoDriversToTry()
{
    if (ZEnvSet("SDL_VIDEODRIVER"))
        return std::getenv("SDL_VIDEODRIVER");
    std::string drivers;
    for (i32 i = 0; i < SDL_GetNumVideoDrivers(); ++i)
    {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || !std::strcmp(name, "offscreen") || ShowsNoPicture(name) ||
            (!std::strcmp(name, "wayland") && !WaylandReachable()))
            continue;
        if (!drivers.empty())
            drivers += ',';
        drivers += name;
    }
    return drivers;
}

// What the check is doing, for the lines of its watch.
enum class CheckStep
{
    AskingTheDisplay,  // the X display, by the check's own connection, or any display by the video's start
    Video,             // the video's start, once the X display answered
    OpenGL,
    DesktopSize,
};

const char* StepName(CheckStep step)
{
    switch (step)
    {
    case CheckStep::Video:
        return "the video's start";
    case CheckStep::OpenGL:
        return "the making of its OpenGL device";
    case CheckStep::DesktopSize:
        return "the reading of the desktop's size";
    default:
        return "the display's answer";
    }
}

// Ends the process with status 1 and one line when the check has not
// ended in time (see ZDisplayCheckJudge): a connection that is never
// answered cannot be abandoned, and no handler of SDL's is there to let
// Ctrl+C through while it waits. Nothing was read or written by then. Each
// line says how long the user waited, from the process's start; once the X
// display answered the check's own connection, a line says which step did
// not finish and what it waits for (where ZDescribeWait tells), not that
// the display did not answer. The watch builds nothing: its lines are
// prepared here, and completed in buffers of its own.
class DisplayAnswerWatch
{
public:
    explicit DisplayAnswerWatch(const XDisplayAddress& display)
        : display(display),
          xName(ZEnvSet("DISPLAY") ? XDisplayName() : std::string()),
          late(DescribeNoDisplay(std::string(), std::string(), kSecondsMark)),
          quit(DescribeQuitWhileChecked()),
          checker(gettid()),
          startedAt(ZProcessStartTime()),
          began(ZNowNanoseconds()),
          thread([this] { Watch(); })
    {
    }
    ~DisplayAnswerWatch()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            answered = true;
        }
        wake.notify_one();
        thread.join();
    }

    // The X display answered the check's own connection: from the next
    // step on, the lines say what is waited for.
    void NoteXAnswered() { xAnswered.store(true); }
    void NoteStep(CheckStep now) { step.store(now); }

private:
    void Watch()
    {
        ZThreadRunningTime clock(checker);
        ZWatchClock watchClock;
        ZXServerProgress server;
        ZDisplayCheckJudge judge;
        long long seenMilliseconds = 0;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;)
        {
            if (wake.wait_for(lock, std::chrono::milliseconds(kWatchTickMilliseconds), [this] { return answered; }))
                return;
            const long long counted = clock.Tick();
            watchClock.Tick();
            const long long now = watchClock.Total();
            const long long tick = now / 1000000 - seenMilliseconds;
            seenMilliseconds += tick;
            // A start that answers in time never asks the server itself.
            if (judge.ShouldLookForServer() && !server.HasLooked())
                server.Find(LocalXServer(display), now);
            const long long worked = server.WorkedMilliseconds(now);
            const auto verdict = judge.Tick(counted, worked, tick, ZQuitRequests::SignalCount() > 0);
            if (verdict != ZDisplayCheckJudge::Verdict::Waiting)
                End(verdict);
        }
    }

    [[noreturn]] void End(ZDisplayCheckJudge::Verdict verdict)
    {
        using Verdict = ZDisplayCheckJudge::Verdict;
        const long long seconds = ZSecondsSinceStart(startedAt, began);
        const CheckStep now = step.load();
        char waits[256];
        const bool known = ZDescribeWait(checker, waits, sizeof(waits)) != ZThreadWait::Unknown;
        char line[1024];
        if (verdict == Verdict::Ceiling)
        {
            timespec used = {};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
            std::snprintf(line, sizeof(line),
                          "The game's start did not finish in %lld seconds: it waited for a processor most of that "
                          "time, and had %lld.%lld seconds of processor time. It ends without writing its files.\n",
                          seconds, static_cast<long long>(used.tv_sec), static_cast<long long>(used.tv_nsec / 100000000));
        }
        else if (!xAnswered.load() || now == CheckStep::AskingTheDisplay || (known && xName == waits))
        {
            // The display itself has not answered (or stopped answering).
            (verdict == Verdict::Late ? late : quit).Write(seconds);
            _exit(1);
        }
        else if (verdict == Verdict::Late)
            std::snprintf(line, sizeof(line),
                          "The game's video did not start: %s answered, but %s did not finish within %lld "
                          "seconds%s%s. It ends without writing its files.\n",
                          xName.c_str(), StepName(now), seconds, known ? "; it waits for " : "", known ? waits : "");
        else
            std::snprintf(line, sizeof(line),
                          "The game was asked to quit while %s had not finished (%s answered%s%s): it ends after "
                          "%lld seconds without writing its files.\n",
                          StepName(now), xName.c_str(), known ? "; it waits for " : "", known ? waits : "", seconds);
        ZWriteTerminal(line);
        _exit(1);
    }

    const XDisplayAddress& display;
    const std::string xName;
    const PreparedLine late;
    const PreparedLine quit;
    const pid_t checker;
    const long long startedAt;
    const long long began;
    std::atomic<bool> xAnswered{false};
    std::atomic<CheckStep> step{CheckStep::AskingTheDisplay};
    std::mutex mutex;
    std::condition_variable wake;
    bool answered = false;
    std::thread thread;
};
}  // namespace

ZDisplayCheckJudge::Verdict ZDisplayCheckJudge::Tick(long long counted, long long worked, long long clock, bool quit)
{
    const long long mine = std::max(counted - worked, 0LL);
    waited += mine;
    total += clock;
    if (quit && quitAt < 0)
        quitAt = total;
    else if (quitAt >= 0)
        waitedSinceQuit += total - quitAt < kQuitWaitSeconds * 1000 ? mine : clock;
    if (waitedSinceQuit >= kQuitMilliseconds)
        return Verdict::Quit;
    if (waited >= kAnswerMilliseconds)
        return Verdict::Late;
    if (total >= kCeilingSeconds * 1000)
        return Verdict::Ceiling;
    return Verdict::Waiting;
}

bool ZPlatform::StartVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    if (!ZEnvSet("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, VideoDriversToTry().c_str());
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool ZPlatform::CheckCanDraw()
{
    gCannotDrawLine.clear();
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    const char* named = ZEnvSet("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : nullptr;
    // Nothing to try: a driver that shows nothing, or a Wayland client with
    // no compositor to find (its library would only complain).
    if (named && (ShowsNoPicture(named) || (!std::strcmp(named, "wayland") && !WaylandReachable())))
    {
        gCannotDrawLine = DescribeNoDisplay(std::string(), std::string(), nullptr);
        return false;
    }

    // A quit asked while the display is asked is kept for the game (its
    // first frame answers it), and what the libraries write is held back.
    // The quit signals stay the platform's for the run (SDL's handlers
    // never start); the check's own watch judges a display that does not
    // answer.
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    ZIgnoreBrokenPipes();
    if (ZEnvSet("DISPLAY"))
        ZWatchForLostDisplay(XDisplayName(), kElsewhere);
    ZQuitRequests::SetCheckingDisplay(true);
    ZQuitRequests::Listen();
    struct CheckEnds
    {
        ~CheckEnds() { ZQuitRequests::SetCheckingDisplay(false); }
    } checkEnds;
    const XDisplayAddress display = FindXDisplayAddress();
    NameKnownPeers(display);
    const std::string drivers = VideoDriversToTry();
    const bool asksX = ZEnvSet("DISPLAY") && drivers.substr(0, drivers.find(',')) == "x11";
    ZStderrCapture held;
    std::string driver;
    ZString error;
    bool drawn = false;
    bool sized = false;
    {
        // The whole check answers in time, the OpenGL device's making on
        // the display included.
        DisplayAnswerWatch watch(display);
        XDisplayProbe probe;
        if (asksX && probe.Ask())
        {
            watch.NoteXAnswered();
            watch.NoteStep(CheckStep::Video);
        }
        const bool started = StartVideo();
        probe.Close();
        if (!started)
        {
            const std::string sdlError = SDL_GetError();
            const std::string said = ZStderrCapture::FirstLine(held.Finish());
            const bool x = ZEnvSet("DISPLAY") && (!named || !std::strcmp(named, "x11"));
            gCannotDrawLine = DescribeNoDisplay(sdlError, said, nullptr, x && said.empty() && XDisplayTakesConnections());
            return false;
        }
        const char* current = SDL_GetCurrentVideoDriver();
        driver = current ? current : "";
        if (driver == "x11")
            ZNoteDisplaySocket();
        // The video started here is the one the game plays with, to the
        // end of the run: no further connection to a display that may have
        // changed (an X server resets when its last client leaves). The
        // probe's device ends its own hold on the video, so one more is
        // taken for it.
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        watch.NoteStep(CheckStep::OpenGL);
        drawn = ZGraphicsDevice::CanCreate(&error);
        i32 width = 0;
        i32 height = 0;
        watch.NoteStep(CheckStep::DesktopSize);
        sized = drawn && SDL_WasInit(SDL_INIT_VIDEO) && ReadDesktopSize(width, height);
    }
    held.Finish();
    if (!drawn)
        gCannotDrawLine = DescribeNoOpenGL(driver, error.GetText());
    else if (!sized)
        gCannotDrawLine = "No display to show the game on: the size of " + DriverDisplayName(driver) +
                          " could not be read (" + SDL_GetError() + ")" + (ZEnvSet("SDL_VIDEODRIVER") ? kOtherDriver : kElsewhere);
    if (!sized)
    {
        ZForgetDisplay();
        while (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    ZNoteDisplayChecked();
    return true;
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
