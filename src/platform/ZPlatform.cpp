/*
 * Runs the SDL event queue for the program and wraps process-level services: folders, host name,
 * number locale, message boxes and immediate exit. InitEvents has to succeed before PollEvent or
 * PostQuit do anything, and ShutdownEvents ends that span; one flag records which side of it the
 * program is on. PollEvent merges quit requests held by ZQuitRequests with SDL's queue and offers
 * each SDL event to the input devices before sorting it into a type. The folder and name calls
 * answer false on failure.
 */
#include "platform/ZPlatform.h"

#include <SDL.h>

#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <mutex>
#include <sched.h>
#include <unistd.h>

#include "core/ZLog.h"
#include "platform/ZDisplayLoss.h"
#include "platform/ZInputDevices.h"
#include "platform/ZPlatformCommon.h"
#include "platform/ZQuitWatch.h"

namespace
{
// A plain bool without locking, so starting, polling and stopping belong on one thread.
bool gEventsRunning = false;
std::atomic<bool> gMessageBoxesEnabled{true};

bool EnvEquals(const char* name, const char* value)
{
    const char* v = std::getenv(name);
    return v && std::strcmp(v, value) == 0;
}

}  // namespace

void ZIgnoreBrokenPipes()
{
    static std::once_flag once;
    // With SIGPIPE ignored, a write to a closed pipe fails with EPIPE instead of ending the
    // process. Running once means later calls don't replace a handler installed since.
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

bool ZPlatform::InitEvents()
{
    if (gEventsRunning)
        return true;
    // The quit signals are the platform's own (see ZQuitWatch.h).
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    // The hint has to be set before this, because SDL reads it while starting. On failure the flag
    // stays false, so a later call tries again.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        return false;
    ZIgnoreBrokenPipes();
    ZQuitRequests::Listen();
    gEventsRunning = true;
    return true;
}

void ZPlatform::ShutdownEvents()
{
    if (!gEventsRunning)
        return;
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    // The video, and with it the X connection, ends here.
    ZForgetDisplay();
    // Ends every SDL subsystem whatever its reference count, so joysticks and video opened
    // elsewhere stop here too.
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
    // Answers before SDL's queue is touched, so events waiting there stay for later calls.
    if (ZQuitRequests::TakePending())
    {
        out.type = ZPlatformEventType::Quit;
        return true;
    }
    SDL_Event e;
    if (!SDL_PollEvent(&e))
        return false;
    // The input devices see every event (keys, mouse, focus, plugging).
    const bool deviceChange = ZInputDevices::HandleEvent(&e);
    // Quit and window events win over a device change; deviceChange shows in the type only when
    // the event is neither.
    if (e.type == SDL_QUIT)
    {
        ZQuitRequests::NoteTaken();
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
    // SDL answers 1 when queued, 0 when an event filter dropped it and a negative value on error.
    // A queued quit comes back through PollEvent's SDL_QUIT branch.
    return SDL_PushEvent(&e) == 1;
}

bool ZPlatform::IsWindowMinimized(void* window)
{
    if (!window)
        return false;
    return (SDL_GetWindowFlags(static_cast<SDL_Window*>(window)) & SDL_WINDOW_MINIMIZED) != 0;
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
    // A host name cut to fit may arrive without its ending zero.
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
    // readlink adds no zero and cuts silently, so a result that fills the buffer counts as
    // failure: with size 8, at most 7 characters pass.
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
    // "/usr/bin/game" becomes "/usr/bin", while "/game" keeps its slash and becomes "/" rather
    // than an empty text.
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
    // Covers C++ streams created from now on; existing ones keep the locale they have.
    std::locale::global(std::locale::classic());
}

bool ZPlatform::IsHeadless()
{
    if (!gMessageBoxesEnabled.load())
        return true;
    // Checked ahead of the display variables, so these drivers count as headless even with DISPLAY
    // set.
    if (EnvEquals("SDL_VIDEODRIVER", "offscreen") || EnvEquals("SDL_VIDEODRIVER", "dummy"))
        return true;
    return !ZEnvSet("DISPLAY") && !ZEnvSet("WAYLAND_DISPLAY");
}

void ZPlatform::SetMessageBoxesEnabled(bool enabled)
{
    gMessageBoxesEnabled.store(enabled);
}

// True only when a box was really shown; false also covers text that went to the log and stderr
// instead.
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

    // The 3 is for ": " and the ending zero: "Error" and "No disk" need 5 + 7 + 3 = 15 bytes.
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
    // _exit skips atexit handlers, static destructors and stdio flushing, so buffered output would
    // be lost without these two calls.
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(exitCode);
}
