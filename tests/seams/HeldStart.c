/* What a program started with this library preloaded (LD_PRELOAD) sees of
 * a machine that holds it up at its very start: its first call that pins
 * the number format (setlocale for LC_NUMERIC, "C"; the game makes it
 * before anything else of its start) creates the file PALOVEX_HELD_AT names
 * and waits there until the file PALOVEX_RELEASED_AT names exists (for at
 * most about 30 seconds), so that a test can send a signal in that moment.
 *
 * Every other call goes to the C library. Written in C, with nothing but
 * the C library, so that any program it is preloaded into runs as it would
 * without it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

char* setlocale(int category, const char* locale)
{
    static int held = 0;
    const char* at = getenv("PALOVEX_HELD_AT");
    const char* released = getenv("PALOVEX_RELEASED_AT");
    if (!held && at && released && category == LC_NUMERIC && locale && !strcmp(locale, "C"))
    {
        held = 1;
        const int marker = open(at, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (marker >= 0)
            close(marker);
        for (int wakeUps = 0; wakeUps < 3000 && access(released, F_OK) != 0; ++wakeUps)
        {
            struct timespec pause = {0, 10 * 1000 * 1000};
            nanosleep(&pause, NULL);
        }
    }
    static __typeof__(setlocale)* real = NULL;
    if (!real)
        real = (__typeof__(setlocale)*)dlsym(RTLD_NEXT, "setlocale");
    return real(category, locale);
}
