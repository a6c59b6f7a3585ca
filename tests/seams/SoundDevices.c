/* What a program started with this library preloaded (LD_PRELOAD) sees of
 * the machine's sound devices, whatever the machine has:
 *
 * - built with PALOVEX_SHOW_SOUND_CARD (fake_sound_card): a sound card, as
 *   on most desktops: /dev/snd is a folder and /proc/asound/cards lists one
 *   card (which cannot be opened: its device files are not there);
 * - built without (no_sound_device): no sound card, no sound server's
 *   socket in its usual places and no OSS device, as on a build machine.
 *
 * Only those paths are changed; every other call goes to the C library.
 * Written in C, with nothing but the C library, so that any program it is
 * preloaded into (a shell, ctest, python) runs as it would without it. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

enum Shown
{
    kAsItIs,
    kMissing,
    kFolder,
    kCardList,
};

#ifdef PALOVEX_SHOW_SOUND_CARD
/* The kernel's list with one card, laid out as the kernel lays it out. */
static const char kCards[] = " 0 [Seam           ]: Seam - Palovex test seam\n"
                             "                      A sound card shown by the tests' seam\n";
#endif

#ifndef PALOVEX_SHOW_SOUND_CARD
/* Whether the path is the folder or lies under it. */
static int Under(const char* path, const char* folder)
{
    const size_t length = strlen(folder);
    return strncmp(path, folder, length) == 0 && (path[length] == '\0' || path[length] == '/');
}
#endif

static enum Shown Look(const char* path)
{
    if (!path)
        return kAsItIs;
#ifdef PALOVEX_SHOW_SOUND_CARD
    if (strcmp(path, "/dev/snd") == 0 || strcmp(path, "/dev/snd/") == 0)
        return kFolder;
    if (strcmp(path, "/proc/asound/cards") == 0)
        return kCardList;
    return kAsItIs;
#else
    static const char* const hidden[] = {"/dev/snd",   "/proc/asound",   "/dev/dsp",
                                         "/run/pulse", "/var/run/pulse", "/tmp/sndio"};
    for (size_t i = 0; i < sizeof(hidden) / sizeof(hidden[0]); ++i)
        if (Under(path, hidden[i]))
            return kMissing;
    return kAsItIs;
#endif
}

/* The C library's function of that name, as real. */
#define REAL(name)                                                                                                   \
    static __typeof__(name)* real = NULL;                                                                            \
    if (!real)                                                                                                       \
        real = (__typeof__(name)*)dlsym(RTLD_NEXT, #name);

/* A file descriptor open for reading on the card list; -1 with errno set. */
static int OpenCardList(int flags)
{
#ifdef PALOVEX_SHOW_SOUND_CARD
    if ((flags & O_ACCMODE) != O_RDONLY)
    {
        errno = EACCES;
        return -1;
    }
    const int fd = memfd_create("asound-cards", (flags & O_CLOEXEC) ? MFD_CLOEXEC : 0);
    if (fd < 0)
        return -1;
    if (write(fd, kCards, sizeof(kCards) - 1) != (ssize_t)(sizeof(kCards) - 1) || lseek(fd, 0, SEEK_SET) != 0)
    {
        close(fd);
        errno = EIO;
        return -1;
    }
    return fd;
#else
    (void)flags;
    errno = ENOENT;
    return -1;
#endif
}

/* Fills a stat record for what is shown in place of the path; 0, or -1
 * with errno set. Only called for paths that are not as they are. */
static int ShownStat(enum Shown shown, struct stat* info)
{
    if (shown == kMissing)
    {
        errno = ENOENT;
        return -1;
    }
    memset(info, 0, sizeof(*info));
    info->st_nlink = 1;
    info->st_mode = shown == kFolder ? (S_IFDIR | 0755) : (S_IFREG | 0444);
    info->st_blksize = 4096;
    return 0;
}

int stat(const char* path, struct stat* info)
{
    const enum Shown shown = Look(path);
    if (shown != kAsItIs)
        return ShownStat(shown, info);
    REAL(stat)
    return real(path, info);
}

int lstat(const char* path, struct stat* info)
{
    const enum Shown shown = Look(path);
    if (shown != kAsItIs)
        return ShownStat(shown, info);
    REAL(lstat)
    return real(path, info);
}

int fstatat(int folder, const char* path, struct stat* info, int flags)
{
    const enum Shown shown = Look(path);
    if (shown != kAsItIs)
        return ShownStat(shown, info);
    REAL(fstatat)
    return real(folder, path, info, flags);
}

/* On 64-bit Linux the 64-bit records are the same as the plain ones. */
int stat64(const char* path, struct stat64* info)
{
    const enum Shown shown = Look(path);
    if (shown != kAsItIs)
        return ShownStat(shown, (struct stat*)info);
    REAL(stat64)
    return real(path, info);
}

int lstat64(const char* path, struct stat64* info)
{
    const enum Shown shown = Look(path);
    if (shown != kAsItIs)
        return ShownStat(shown, (struct stat*)info);
    REAL(lstat64)
    return real(path, info);
}

int fstatat64(int folder, const char* path, struct stat64* info, int flags)
{
    const enum Shown shown = Look(path);
    if (shown != kAsItIs)
        return ShownStat(shown, (struct stat*)info);
    REAL(fstatat64)
    return real(folder, path, info, flags);
}

int statx(int folder, const char* path, int flags, unsigned int mask, struct statx* info)
{
    const enum Shown shown = Look(path);
    if (shown == kMissing)
    {
        errno = ENOENT;
        return -1;
    }
    if (shown != kAsItIs)
    {
        memset(info, 0, sizeof(*info));
        info->stx_mask = STATX_TYPE | STATX_MODE | STATX_NLINK;
        info->stx_nlink = 1;
        info->stx_mode = shown == kFolder ? (S_IFDIR | 0755) : (S_IFREG | 0444);
        info->stx_blksize = 4096;
        return 0;
    }
    REAL(statx)
    return real(folder, path, flags, mask, info);
}

int access(const char* path, int mode)
{
    const enum Shown shown = Look(path);
    if (shown == kMissing)
    {
        errno = ENOENT;
        return -1;
    }
    if (shown != kAsItIs)
        return (mode & W_OK) && shown == kCardList ? (errno = EACCES, -1) : 0;
    REAL(access)
    return real(path, mode);
}

/* The opens: a mode is passed only with O_CREAT or O_TMPFILE. */
static mode_t ModeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(arguments, int) : 0;
}

static int OpenShown(enum Shown shown, int flags)
{
    if (shown == kCardList)
        return OpenCardList(flags);
    errno = shown == kMissing ? ENOENT : EISDIR;
    return -1;
}

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    const enum Shown shown = Look(path);
    if (shown != kAsItIs && shown != kFolder)
        return OpenShown(shown, flags);
    REAL(open)
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    const enum Shown shown = Look(path);
    if (shown != kAsItIs && shown != kFolder)
        return OpenShown(shown, flags);
    REAL(open64)
    return real(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    const enum Shown shown = Look(path);
    if (shown != kAsItIs && shown != kFolder)
        return OpenShown(shown, flags);
    REAL(openat)
    return real(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    const enum Shown shown = Look(path);
    if (shown != kAsItIs && shown != kFolder)
        return OpenShown(shown, flags);
    REAL(openat64)
    return real(folder, path, flags, mode);
}

/* The checked opens that _FORTIFY_SOURCE builds call. */
int __open_2(const char* path, int flags)
{
    return open(path, flags);
}

int __open64_2(const char* path, int flags)
{
    return open64(path, flags);
}

typedef FILE* (*OpenStreamFunction)(const char*, const char*);

static FILE* OpenStream(const char* path, const char* mode, OpenStreamFunction real)
{
    const enum Shown shown = Look(path);
    if (shown == kMissing)
    {
        errno = ENOENT;
        return NULL;
    }
    if (shown == kCardList)
    {
        if (strchr(mode, 'w') || strchr(mode, 'a') || strchr(mode, '+'))
        {
            errno = EACCES;
            return NULL;
        }
        const int fd = OpenCardList(strchr(mode, 'e') ? O_RDONLY | O_CLOEXEC : O_RDONLY);
        FILE* file = fd < 0 ? NULL : fdopen(fd, "r");
        if (fd >= 0 && !file)
            close(fd);
        return file;
    }
    return real(path, mode);
}

FILE* fopen(const char* path, const char* mode)
{
    REAL(fopen)
    return OpenStream(path, mode, real);
}

FILE* fopen64(const char* path, const char* mode)
{
    REAL(fopen64)
    return OpenStream(path, mode, real);
}

DIR* opendir(const char* path)
{
    if (Look(path) == kMissing)
    {
        errno = ENOENT;
        return NULL;
    }
    REAL(opendir)
    return real(path);
}
