#include "platform/ZEndingLines.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/ZPlatform.h"

namespace
{
// Standard error as the start found it.
int gTerminal = -1;

// The files of the player's that the game has written in this run (at its
// start, in play or in its ending), by name: set by the main thread, each
// name whole before the count takes it in.
constexpr int kMaxWrittenFiles = 8;
char gWrittenFiles[kMaxWrittenFiles][64];
std::atomic<int> gWrittenFileCount{0};
}  // namespace

void ZKeepTerminal()
{
    if (gTerminal < 0)
        gTerminal = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
}

void ZWriteTerminal(const char* text)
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
