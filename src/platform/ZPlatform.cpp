#include "platform/ZPlatform.h"

#include <SDL.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sched.h>
#include <string>
#include <unistd.h>

#include "core/ZLog.h"
#include "platform/ZInputDevices.h"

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

// Why the video did not start, for the player: the display that was tried
// (or that none is named) and what to do instead.
std::string gNoDisplayLine;

std::string DescribeNoDisplay(const char* sdlError)
{
    const std::string error = sdlError && sdlError[0] ? std::string(" (") + sdlError + ")" : std::string();
    std::string line = "No display to show the game on: ";
    if (EnvSet("SDL_VIDEODRIVER"))
    {
        line += std::string("the video driver \"") + std::getenv("SDL_VIDEODRIVER") +
                "\" named by SDL_VIDEODRIVER did not start" + error +
                ". Unset SDL_VIDEODRIVER to show it on the desktop, or set it to offscreen to run it without a "
                "window.";
        return line;
    }
    const bool x = EnvSet("DISPLAY");
    const bool wayland = EnvSet("WAYLAND_DISPLAY");
    if (!x && !wayland)
        line += "DISPLAY is not set";
    else
    {
        if (x)
            line += std::string("the X display \"") + std::getenv("DISPLAY") + "\" (DISPLAY)";
        if (x && wayland)
            line += " and ";
        if (wayland)
            line += std::string("the Wayland display \"") + std::getenv("WAYLAND_DISPLAY") + "\" (WAYLAND_DISPLAY)";
        line += (x && wayland ? " do not answer" : " does not answer") + error;
    }
    line += ". Start it on a desktop, under xvfb-run, or with SDL_VIDEODRIVER=offscreen to run it without a window.";
    return line;
}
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
            if (!name || !std::strcmp(name, "offscreen") || !std::strcmp(name, "dummy") ||
                !std::strcmp(name, "evdev"))
                continue;
            // A Wayland client finds its compositor in XDG_RUNTIME_DIR unless
            // WAYLAND_DISPLAY is a full path or a socket is handed over;
            // without either there is none to reach, and the try would only
            // print the client library's complaint on the terminal.
            if (!std::strcmp(name, "wayland") && !EnvSet("XDG_RUNTIME_DIR") && !EnvSet("WAYLAND_SOCKET") &&
                !(EnvSet("WAYLAND_DISPLAY") && std::getenv("WAYLAND_DISPLAY")[0] == '/'))
                continue;
            if (!drivers.empty())
                drivers += ',';
            drivers += name;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        gNoDisplayLine = DescribeNoDisplay(SDL_GetError());
        return false;
    }
    gNoDisplayLine.clear();
    return true;
}

const char* ZPlatform::GetNoDisplayLine()
{
    return gNoDisplayLine.c_str();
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
    ZLog::LogLine(line);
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
