/* What a program started with this library preloaded (LD_PRELOAD) sees of a
 * slow disk: each opening of a file named Log.txt in a folder named Logs
 * (the game's log, opened again for every line it logs) takes 40 ms more,
 * so that each step of the game's start, which logs a line or more, is
 * held back. It sleeps: the process is slow, never stuck.
 *
 * Only those opens are changed; every other call goes to the C library.
 * Written in C, with nothing but the C library, so that any program it is
 * preloaded into runs as it would without it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <string.h>
#include <time.h>

#define REAL(name)                                                                                                   \
    static __typeof__(name)* real = NULL;                                                                            \
    if (!real)                                                                                                       \
        real = (__typeof__(name)*)dlsym(RTLD_NEXT, #name);

static void HoldBackTheLog(const char* path)
{
    static const char log[] = "/Logs/Log.txt";
    const size_t length = path ? strlen(path) : 0;
    if (length < sizeof(log) - 1 || strcmp(path + length - (sizeof(log) - 1), log) != 0)
        return;
    struct timespec pause = {0, 40 * 1000 * 1000};
    while (nanosleep(&pause, &pause) != 0)
    {
    }
}

/* A mode is passed only with O_CREAT or O_TMPFILE. */
static mode_t ModeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(arguments, int) : 0;
}

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    HoldBackTheLog(path);
    REAL(open)
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    HoldBackTheLog(path);
    REAL(open64)
    return real(path, flags, mode);
}
