/*
 * Launches an external program on a target and wraps SDL's keyboard, window and cursor calls. Each
 * launch first collects the openers that have exited, then spawns a new one and records its pid,
 * so the list holds children not yet reaped; one mutex guards it and the program name. The SDL
 * half keeps no state here and checks that the subsystem it needs is running, otherwise answering
 * false or doing nothing.
 */
#include "platform/ZDesktop.h"

#include <csignal>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <SDL.h>

#include "platform/ZQuitWatch.h"

extern char** environ;

namespace
{
std::mutex gOpenMutex;
std::string gOpenProgram = "xdg-open";
std::vector<pid_t> gOpeners;

// Collects the exit of every opener that has finished (caller holds the
// mutex).
void ReapFinishedOpeners()
{
    for (size_t i = 0; i < gOpeners.size();)
    {
        int status = 0;
        const pid_t done = waitpid(gOpeners[i], &status, WNOHANG);
        // WNOHANG gives 0 while the child still runs, which keeps the entry; an error, such as no
        // such child, drops it. Erasing shifts the next pid into slot i, so i advances only when
        // the entry stays.
        if (done == gOpeners[i] || done < 0)
            gOpeners.erase(gOpeners.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

bool VideoRunning()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}
}  // namespace

bool ZDesktop::OpenWithSystem(const char* target)
{
    if (!target || !*target)
        return false;
    std::lock_guard<std::mutex> lock(gOpenMutex);
    ReapFinishedOpeners();
    std::string program = gOpenProgram;
    std::string argument = target;
    char* argv[] = {program.data(), argument.data(), nullptr};
    // The game ignores SIGPIPE and holds the quit signals for its watch;
    // the opener gets them as any program does (as the game was started).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t plain;
    sigemptyset(&plain);
    sigaddset(&plain, SIGPIPE);
    // An ignored signal stays ignored across exec, so SIGPIPE is reset explicitly; this set and
    // the mask take effect only through the flags below.
    posix_spawnattr_setsigdefault(&attributes, &plain);
    sigset_t started;
    ZQuitRequests::GetStartMask(started);
    posix_spawnattr_setsigmask(&attributes, &started);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    // The result is an error number, not -1 with errno; on failure there is no child to record.
    if (spawned != 0)
        return false;
    gOpeners.push_back(pid);
    return true;
}

void ZDesktop::SetOpenProgram(const char* program)
{
    std::lock_guard<std::mutex> lock(gOpenMutex);
    gOpenProgram = (program && *program) ? program : "xdg-open";
}

bool ZDesktop::IsCapsLockOn()
{
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return false;
    return (SDL_GetModState() & KMOD_CAPS) != 0;
}

void ZDesktop::ConfineCursor(void* window, bool confine)
{
    if (!window || !VideoRunning())
        return;
    SDL_SetWindowGrab(static_cast<SDL_Window*>(window), confine ? SDL_TRUE : SDL_FALSE);
}

bool ZDesktop::IsCursorConfined(void* window)
{
    if (!window || !VideoRunning())
        return false;
    return (SDL_GetWindowFlags(static_cast<SDL_Window*>(window)) & SDL_WINDOW_MOUSE_GRABBED) != 0;
}

bool ZDesktop::WindowHasFocus(void* window)
{
    if (!window || !VideoRunning())
        return false;
    return (SDL_GetWindowFlags(static_cast<SDL_Window*>(window)) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool ZDesktop::GetCursorPosition(i32& x, i32& y)
{
    // Cleared first so that a false return leaves both outputs defined.
    x = 0;
    y = 0;
    if (!VideoRunning())
        return false;
    int gx = 0;
    int gy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    x = gx;
    y = gy;
    return true;
}

void ZDesktop::SetCursorPosition(i32 x, i32 y)
{
    if (!VideoRunning())
        return;
    SDL_WarpMouseGlobal(x, y);
}
