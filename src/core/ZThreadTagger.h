// Named worker threads.
//
// The thread tagger starts every worker thread of the engine under a
// readable name that carries the thread's id ("Music Thread [1234]"), keeps
// a record of each while its routine runs, and lists them for the console
// and the shut-down report. The thread that creates the tagger is registered
// as "Main Thread [<id>]".
//
// One process-wide mutex, kept outside the object, guards the registry, so
// that GetThreadListText can tell whether the tagger exists without it.
#pragma once

#include <atomic>
#include <pthread.h>
#include <thread>

#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

// A thread body: one pointer argument, a 32-bit exit code.
typedef u32 (*ZThreadRoutine)(void* argument);

// The creator's handle to a started thread. Deleting a handle whose thread
// was not waited for leaves the thread running on its own.
class ZThreadHandle
{
public:
    ~ZThreadHandle();
    ZThreadHandle(const ZThreadHandle&) = delete;
    ZThreadHandle& operator=(const ZThreadHandle&) = delete;

    // Blocks until the thread has ended. Does nothing when called a second
    // time or on the thread itself.
    void Wait();

private:
    friend class ZThreadTagger;
    ZThreadHandle() = default;

    std::thread thread;
};

class ZThreadTagger
{
public:
    // The tagger, created on first call; creation registers the calling
    // thread as the main thread.
    static ZThreadTagger* GetInstance();
    // Deletes the tagger at shut-down, after every worker has ended.
    static void DestroyInstance();
    // Whether the tagger exists (read under its mutex).
    static bool Exists();

    // Starts a thread running routine(argument) under the name (null gives
    // "Unnamed Thread"); it is listed from now until its routine returns.
    // Returns the handle, which the caller owns (waits on and deletes), or
    // null when the thread cannot be started; then nothing is registered.
    ZThreadHandle* CreateNamedThread(const char* name, ZThreadRoutine routine, void* argument);

    // The hashed full name of the calling thread's record, or the null
    // identifier when the calling thread is not registered.
    ZHashedString GetCurrentThreadName();

    // One line per registered thread, ascending by id: the name, " (MAIN)"
    // for the main thread, " (CURRENT)" for the calling thread, a line feed.
    ZString ListThreads();

    // "Thread tagger:" followed by a line feed and the name of each
    // registered thread in ascending id order, or "Thread tagger: Shut
    // down." when the tagger does not exist. A new text of at least 512
    // bytes that the caller frees with std::free.
    static char* GetThreadListText();

    // The number of registered threads, the main thread included.
    u32 GetThreadCount();

    // The id of the calling thread as the threads are registered under.
    static u32 GetCurrentThreadId();

    ~ZThreadTagger();

private:
    ZThreadTagger();

    struct Record
    {
        std::atomic<u32> id{0};     // the thread's id; set by the thread itself
        pthread_t thread{};         // the system's handle (none for the main thread)
        ZThreadRoutine routine = nullptr;
        void* argument = nullptr;
        char name[64] = {};         // "%s [%d]" of the given name and the id
        char systemName[16] = {};   // the given name as far as the system keeps it
    };

    static void StartRoutine(Record* record, u64 generation);
    static void FormatName(char (&out)[64], const char* name, u32 id);

    ZMap<u32, Record*> threads;
    Record* mainRecord = nullptr;
    u64 generation = 0;
};
