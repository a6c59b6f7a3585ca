#include "platform/ZPlatform.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <mutex>
#include <sched.h>
#include <string>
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
// refusing), late whether the display took too long to answer.
std::string DescribeNoDisplay(const std::string& sdlError, const std::string& said, bool late)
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

// The line for a video that started where no OpenGL device as the game
// needs it could be made; driver is the video driver that started.
std::string DescribeNoOpenGL(const std::string& driver, const char* error)
{
    std::string where;
    if (driver == "x11" && EnvSet("DISPLAY"))
        where = XDisplayName();
    else if (driver == "wayland")
        where = WaylandDisplayName();
    else if (driver == "offscreen")
        where = "the off-screen driver";
    else
        where = "the video driver \"" + driver + "\"";
    return "No graphics device to show the game on: OpenGL 3.3 could not be had on " + where +
           (error && error[0] ? std::string(" (") + error + ")" : std::string()) +
           ". The game needs a graphics driver that gives OpenGL 3.3 (Mesa's gives it under xvfb-run, or with "
           "SDL_VIDEODRIVER=offscreen to run it without a window).";
}

// Ends the process with the one line when the display has not answered in
// time: a connection that is never answered cannot be abandoned, and no
// handler of SDL's is there to let Ctrl+C through while it waits.
class DisplayAnswerWatch
{
public:
    explicit DisplayAnswerWatch(ZStderrCapture& held) : held(held), thread([this] { Watch(); }) {}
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
        std::unique_lock<std::mutex> lock(mutex);
        if (wake.wait_for(lock, std::chrono::seconds(kDisplayAnswerSeconds), [this] { return answered; }))
            return;
        held.Restore();
        std::fprintf(stderr, "%s\n", DescribeNoDisplay(std::string(), std::string(), true).c_str());
        ZPlatform::TerminateProcess(1);
    }

    ZStderrCapture& held;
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
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        return false;
    gEventsRunning = true;
    return true;
}

void ZPlatform::ShutdownEvents()
{
    if (!gEventsRunning)
        return;
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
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
    SDL_Event e;
    if (!SDL_PollEvent(&e))
        return false;
    // The input devices see every event (keys, mouse, focus, plugging).
    const bool deviceChange = ZInputDevices::HandleEvent(&e);
    if (e.type == SDL_QUIT)
        out.type = ZPlatformEventType::Quit;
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

    // While the display is asked, SIGINT and SIGTERM end the process as
    // they would any other (SDL's handlers would only queue a quit that
    // nobody reads), and what the libraries write is held back.
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    ZStderrCapture held;
    bool started = false;
    {
        const DisplayAnswerWatch watch(held);
        started = StartVideo();
    }
    if (!started)
    {
        const std::string sdlError = SDL_GetError();
        gCannotDrawLine = DescribeNoDisplay(sdlError, ZStderrCapture::FirstLine(held.Finish()), false);
        SDL_ResetHint(SDL_HINT_NO_SIGNAL_HANDLERS);
        return false;
    }
    const char* current = SDL_GetCurrentVideoDriver();
    const std::string driver = current ? current : "";
    ZString error;
    const bool drawn = ZGraphicsDevice::CanCreate(&error);
    // The video starts again for the game, with SDL's quit-signal handling.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    held.Finish();
    SDL_ResetHint(SDL_HINT_NO_SIGNAL_HANDLERS);
    if (!drawn)
        gCannotDrawLine = DescribeNoOpenGL(driver, error.GetText());
    return drawn;
}

const char* ZPlatform::GetCannotDrawLine()
{
    return gCannotDrawLine.c_str();
}

bool ZPlatform::GetPrimaryDisplaySize(i32& width, i32& height)
{
    // The video subsystem starts here (the window needs it later anyway).
    if (!StartVideo())
        return false;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return false;
    width = mode.w;
    height = mode.h;
    return true;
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
