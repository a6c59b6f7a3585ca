#include "platform/ZDisplayLoss.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/ZEndingLines.h"
#include "platform/ZPlatform.h"
#include "platform/ZQuitWatch.h"

namespace
{
// The lines for an X display whose connection closed: while the start
// checks it, and once the game runs on it (without its end, which says
// what was written).
char gLostWhileCheckedLine[512];
char gLostLine[512];
std::atomic<bool> gDisplayChecked{false};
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
        ZWriteTerminal(gLostWhileCheckedLine);
        _exit(1);
    }
    bool answered = gQuitFilesWritten.load();
    bool (*const writer)() = gQuitFilesWriter.load();
    if (!answered && !inSignal && writer && ZQuitRequests::WasAsked() &&
        ZQuitRequests::OnGameThread())
        answered = writer();
    char line[sizeof(gLostLine) + 256];
    line[0] = 0;
    ZAppendToLine(line, sizeof(line), gLostLine);
    ZAppendWhatWasWritten(line, sizeof(line), "The game ends");
    ZWriteTerminal(line);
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
}  // namespace

void ZWatchForLostDisplay(const std::string& display, const char* instead)
{
    static bool watching = false;
    const char* named = std::getenv("DISPLAY");
    if (watching || !named || !named[0])
        return;
    watching = true;
    ZKeepTerminal();
    std::snprintf(gLostWhileCheckedLine, sizeof(gLostWhileCheckedLine),
                  "No display to show the game on: %s closed the connection%s\n", display.c_str(), instead);
    std::snprintf(gLostLine, sizeof(gLostLine), "The display the game was shown on was lost: %s closed the connection.",
                  display.c_str());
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

void ZForgetDisplay()
{
    gDisplay = nullptr;
    gDisplaySocket.store(-1);
}

void ZNoteDisplayChecked()
{
    gDisplayChecked.store(true);
}

void ZPlatform::SetQuitFilesWriter(bool (*writer)())
{
    gQuitFilesWriter.store(writer);
}

void ZPlatform::NoteQuitFilesWritten()
{
    gQuitFilesWritten.store(true);
}

void ZPlatform::WaitForDisplay()
{
    if (gDisplay && gSyncDisplay && SDL_WasInit(SDL_INIT_VIDEO))
        gSyncDisplay(gDisplay, 0);
}

// The X headers last: they define None, Bool and more as macros.
#include <SDL_syswm.h>

// SDL names its X connection only for a window: a hidden one is made for
// the asking.
void ZNoteDisplaySocket()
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
