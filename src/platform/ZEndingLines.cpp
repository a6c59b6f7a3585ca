#include "platform/ZEndingLines.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ZPlatform.h"

namespace
{
// Standard error as the start found it: a description of its own,
// non-blocking, where the kind of file lets it be opened again (a pipe, a
// terminal); a socket is written without waiting by each call; anything
// else (a file) as it is.
int gTerminal = -1;
bool gTerminalIsSocket = false;
// A pipe or terminal that could not be opened again: written only once it
// takes more, and a line at a time (it may still wait, rarely, for room a
// writer of the game's took first).
bool gTerminalMayWait = false;

// How long a line waits for its reader to take more of it (a pager that
// waits for its user, a terminal held by Ctrl+S): at most kIdleWaits waits
// of kIdleWaitMilliseconds in a row without progress, kMostWaits in all.
constexpr int kIdleWaitMilliseconds = 100;
constexpr int kIdleWaits = 10;
constexpr int kMostWaits = 50;

// The files of the player's that the game has written in this run (at its
// start, in play or in its ending), by name: set by the main thread, each
// name whole before the count takes it in.
constexpr int kMaxWrittenFiles = 8;
char gWrittenFiles[kMaxWrittenFiles][64];
std::atomic<int> gWrittenFileCount{0};
}  // namespace

void ZKeepTerminal()
{
    if (gTerminal >= 0)
        return;
    struct stat kind;
    if (fstat(STDERR_FILENO, &kind) != 0)
        return;
    // Its own description: the game's writes to standard error stay as
    // they are (blocking), the endings' never wait. (A FIFO nobody reads
    // does not open so: it fails every write anyway.)
    if (S_ISFIFO(kind.st_mode) || S_ISCHR(kind.st_mode))
    {
        const int reopened = open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (reopened >= 0)
        {
            gTerminal = fcntl(reopened, F_DUPFD_CLOEXEC, 3);
            close(reopened);
        }
    }
    if (gTerminal < 0)
    {
        gTerminal = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        gTerminalIsSocket = S_ISSOCK(kind.st_mode);
        gTerminalMayWait = S_ISFIFO(kind.st_mode) || S_ISCHR(kind.st_mode);
    }
}

void ZWriteTerminal(const char* text)
{
    const int fd = gTerminal >= 0 ? gTerminal : STDERR_FILENO;
    size_t left = std::strlen(text);
    int idle = 0;
    int waits = 0;
    while (left > 0)
    {
        pollfd room = {fd, POLLOUT, 0};
        ssize_t n = -1;
        errno = EAGAIN;
        if (!gTerminalMayWait || poll(&room, 1, 0) > 0)
        {
            const size_t chunk = gTerminalMayWait ? std::min<size_t>(left, PIPE_BUF) : left;
            n = gTerminalIsSocket ? send(fd, text, chunk, MSG_DONTWAIT | MSG_NOSIGNAL) : write(fd, text, chunk);
        }
        if (n > 0)
        {
            text += n;
            left -= static_cast<size_t>(n);
            idle = 0;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && idle < kIdleWaits && waits < kMostWaits)
        {
            poll(&room, 1, kIdleWaitMilliseconds);
            ++idle;
            ++waits;
            continue;
        }
        return;
    }
}

void ZAppendToLine(char* out, size_t size, const char* text)
{
    size_t at = std::strlen(out);
    while (*text && at + 1 < size)
        out[at++] = *text++;
    out[at] = 0;
}

void ZAppendWhatWasWritten(char* out, size_t size, const char* subject)
{
    const int count = gWrittenFileCount.load(std::memory_order_acquire);
    ZAppendToLine(out, size, " ");
    ZAppendToLine(out, size, subject);
    if (count == 0)
    {
        ZAppendToLine(out, size, " without writing its files.\n");
        return;
    }
    ZAppendToLine(out, size, " after writing ");
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            ZAppendToLine(out, size, i + 1 == count ? " and " : ", ");
        ZAppendToLine(out, size, gWrittenFiles[i]);
    }
    ZAppendToLine(out, size, ".\n");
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
