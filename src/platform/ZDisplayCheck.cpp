// The start's check of its display (ZPlatform::CheckCanDraw) and the video's
// start. The check decides, before the start reads or writes anything,
// whether the game can be shown: the video starts, an OpenGL device as the
// game makes it is created on a hidden window, the desktop's size is read;
// when not, one line for the player says which display was tried (or that
// none is named), or which OpenGL could not be had, and what to do instead.
//
// A display may never answer: a connection that is never answered cannot
// be abandoned, so the check's own watch (DisplayAnswerWatch) ends the
// process with the line when the check has not ended within
// kDisplayAnswerSeconds of the checking thread's running time. An X server
// of this machine's that works on, slowly, is waited for while it works
// (ZXServerProgress).
#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <netdb.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "core/ZString.h"
#include "platform/ZDisplayLoss.h"
#include "platform/ZGraphicsDevice.h"
#include "platform/ZPlatform.h"
#include "platform/ZProcessWatch.h"
#include "platform/ZQuitWatch.h"
#include "platform/ZStderrCapture.h"

namespace
{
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


// How long the check waits before it looks at the server.
constexpr long long kServerLookMilliseconds = 1000;

// Ends the process with the one line when the display has not answered
// within kDisplayAnswerSeconds of the checking thread's running time
// (while a local X server it waits for works, nothing counts; see
// ZXServerProgress): a connection that is never answered cannot be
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
        ZThreadRunningTime clock(checker);
        ZXServerProgress server;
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
            if (waited >= kServerLookMilliseconds && !server.HasLooked())
                server.Find(LocalXServer());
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
    ZIgnoreBrokenPipes();
    if (EnvSet("DISPLAY"))
        ZWatchForLostDisplay("No display to show the game on: " + XDisplayName() + " closed the connection" + kElsewhere,
                             "The display the game was shown on was lost: " + XDisplayName() + " closed the connection.");
    ZQuitRequests::SetCheckingDisplay(true);
    ZQuitRequests::Listen();
    struct CheckEnds
    {
        ~CheckEnds() { ZQuitRequests::SetCheckingDisplay(false); }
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
            ZNoteDisplaySocket();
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
