#include "game/ZConsoleWindow.h"

#include <cstdio>
#include <unistd.h>

#include "core/ZThreadTagger.h"
#include "platform/ZPlatform.h"

ZConsoleWindow* ZConsoleWindow::instance = nullptr;

namespace
{
void SaveStream(i32 fd, i32& saved, bool& wasTerminal)
{
    saved = dup(fd);
    wasTerminal = isatty(fd) == 1;
}

void RestoreStream(FILE* stream, i32 fd, i32& saved, bool wasTerminal, bool output)
{
    std::fflush(stream);
    if (saved >= 0)
    {
        dup2(saved, fd);
        close(saved);
        saved = -1;
    }
    if (output)
        std::setvbuf(stream, nullptr, wasTerminal ? _IOLBF : _IOFBF, BUFSIZ);
}
}  // namespace

ZConsoleWindow::ZConsoleWindow()
{
    SaveStream(STDIN_FILENO, savedInput.fd, savedInput.wasTerminal);
    SaveStream(STDOUT_FILENO, savedOutput.fd, savedOutput.wasTerminal);
    SaveStream(STDERR_FILENO, savedError.fd, savedError.wasTerminal);

    // The streams already stand on the process's own handles; make the two
    // output streams unbuffered so each line shows at once. A stream whose
    // handle is missing is left as it is.
    std::fflush(stdout);
    std::fflush(stderr);
    if (savedOutput.fd >= 0)
        std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (savedError.fd >= 0)
        std::setvbuf(stderr, nullptr, _IONBF, 0);

    thread = ZThreadTagger::GetInstance()->CreateNamedThread("Console Thread", &ThreadProc, this);
    if (!thread)
        threadStopped.store(true);
}

ZConsoleWindow::~ZConsoleWindow()
{
    Close();
    delete thread;
}

ZConsoleWindow* ZConsoleWindow::GetInstance()
{
    if (!instance)
        instance = new ZConsoleWindow();
    return instance;
}

u32 ZConsoleWindow::ThreadProc(void* argument)
{
    ZConsoleWindow* window = static_cast<ZConsoleWindow*>(argument);
    while (!window->stopRequested.load(std::memory_order_acquire))
        ZPlatform::YieldThread();
    window->threadStopped.store(true, std::memory_order_release);
    return 0;
}

void ZConsoleWindow::Stop()
{
    ZConsoleWindow* window = instance;
    if (!window)
        return;
    window->stopRequested.store(true, std::memory_order_release);
    std::fputs("Exiting...\n", stdout);
    while (!window->threadStopped.load(std::memory_order_acquire))
        ZPlatform::YieldThread();
    // The thread has left its loop; let it finish leaving the tagger too.
    if (window->thread)
        window->thread->Wait();
    window->Close();
    instance = nullptr;
    delete window;
}

void ZConsoleWindow::Close()
{
    if (closed)
        return;
    closed = true;
    RestoreStream(stdin, STDIN_FILENO, savedInput.fd, savedInput.wasTerminal, false);
    RestoreStream(stdout, STDOUT_FILENO, savedOutput.fd, savedOutput.wasTerminal, true);
    RestoreStream(stderr, STDERR_FILENO, savedError.fd, savedError.wasTerminal, true);
    // Standard error is unbuffered by default.
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}
