#include "core/ZTempString.h"

#include <cstdarg>
#include <cstdio>

// The pool pointer is trivially destructible, so it stays readable during
// thread shut-down; the reaper frees the pool when its thread ends.
static thread_local ZTempString::Pool* t_pool = nullptr;

static void FreeTexts(ZTempString::Pool* pool)
{
    ZArray<char*>& buffers = pool->buffers;
    for (char* text : buffers)
        delete[] text;
    // Emptied entry by entry, so the capacity shrinks by the array's rules.
    while (buffers.Count() > 0)
        buffers.RemoveAt(buffers.Count() - 1);
}

struct ZTempStringReaper
{
    bool armed = false;
    ~ZTempStringReaper()
    {
        if (t_pool)
        {
            FreeTexts(t_pool);
            delete t_pool;
            t_pool = nullptr;
        }
    }
};

static thread_local ZTempStringReaper t_reaper;

ZTempString::Pool* ZTempString::GetPool()
{
    if (!t_pool)
    {
        t_pool = new Pool();
        t_reaper.armed = true; // first use registers the reaper for this thread
    }
    return t_pool;
}

char* ZTempString::Format(const char* format, ...)
{
    if (!format)
        return nullptr;
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
    {
        va_end(args);
        return nullptr;
    }
    char* text = new char[static_cast<size_t>(length) + 1];
    vsnprintf(text, static_cast<size_t>(length) + 1, format, args);
    va_end(args);
    GetPool()->buffers.Add(text);
    return text;
}

void ZTempString::FreeAll()
{
    if (t_pool)
        FreeTexts(t_pool);
}

void ZTempString::DestroyPool()
{
    if (!t_pool)
        return;
    FreeTexts(t_pool);
    delete t_pool;
    t_pool = nullptr;
}
