// Temporary formatted texts.
//
// ZTempString::Format formats into a fresh heap buffer owned by the calling
// thread's pool and hands out the bare pointer. Each thread has a pool of its
// own: a text stays valid until the same thread calls FreeAll (the main loop
// does so once per frame) or DestroyPool, or until the thread ends. So a
// worker thread's text is never freed under it by another thread.
#pragma once

#include "core/ZArray.h"
#include "core/ZTypes.h"

class ZTempString
{
public:
    struct Pool
    {
        // Every text formatted since the last release, in order of making.
        ZArray<char*> buffers;
    };

    // The calling thread's pool, created on first use.
    static Pool* GetPool();

    // printf-style formatting into a buffer of exactly the formatted length
    // + 1 bytes; null when the text cannot be formatted.
    static char* Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Frees every text of the calling thread's pool; the array gives its
    // capacity back one halving per removed entry.
    static void FreeAll();

    // FreeAll, then frees the calling thread's pool itself; a later Format
    // makes a new one.
    static void DestroyPool();
};
