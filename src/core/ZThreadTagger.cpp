#include "core/ZThreadTagger.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <unistd.h>

namespace
{
// Guards the registry and the instance pointer; outlives the tagger.
std::mutex gMutex;
ZThreadTagger* gInstance = nullptr;
// Tells taggers apart, so that a worker that outlives one tagger never
// touches the registry of the next.
u64 gGeneration = 0;

void AppendText(char* buffer, size_t size, size_t& length, const char* text)
{
    const size_t n = std::strlen(text);
    if (length + n < size)
    {
        std::memcpy(buffer + length, text, n + 1);
        length += n;
    }
}
} // namespace

ZThreadHandle::~ZThreadHandle()
{
    if (thread.joinable())
        thread.detach();
}

void ZThreadHandle::Wait()
{
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
}

u32 ZThreadTagger::GetCurrentThreadId()
{
    return static_cast<u32>(gettid());
}

void ZThreadTagger::FormatName(char (&out)[64], const char* name, u32 id)
{
    char suffix[24];
    std::snprintf(suffix, sizeof(suffix), " [%d]", static_cast<i32>(id));
    const size_t suffixLength = std::strlen(suffix);
    // A long name is shortened so that the id always shows; the cut never
    // falls inside a UTF-8 sequence.
    size_t n = std::strlen(name);
    const size_t room = sizeof(out) - 1 - suffixLength;
    if (n > room)
    {
        n = room;
        while (n > 0 && (static_cast<u8>(name[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(out, name, n);
    std::memcpy(out + n, suffix, suffixLength + 1);
}

ZThreadTagger* ZThreadTagger::GetInstance()
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (!gInstance)
        gInstance = new ZThreadTagger();
    return gInstance;
}

void ZThreadTagger::DestroyInstance()
{
    ZThreadTagger* tagger;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        tagger = gInstance;
        gInstance = nullptr;
    }
    delete tagger;
}

bool ZThreadTagger::Exists()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gInstance != nullptr;
}

// Runs with gMutex held (from GetInstance).
ZThreadTagger::ZThreadTagger()
{
    generation = ++gGeneration;
    Record* record = new Record();
    const u32 id = GetCurrentThreadId();
    record->id.store(id);
    record->thread = pthread_self();
    FormatName(record->name, "Main Thread", id);
    mainRecord = record;
    threads.Insert(id, record);
}

ZThreadTagger::~ZThreadTagger()
{
    std::lock_guard<std::mutex> lock(gMutex);
    threads.DeleteAll();
    mainRecord = nullptr;
}

ZThreadHandle* ZThreadTagger::CreateNamedThread(const char* name, ZThreadRoutine routine, void* argument)
{
    if (!name)
        name = "Unnamed Thread";
    std::lock_guard<std::mutex> lock(gMutex);

    Record* record = new Record();
    record->routine = routine;
    record->argument = argument;
    std::strncpy(record->systemName, name, sizeof(record->systemName) - 1);

    ZThreadHandle* handle = new ZThreadHandle();
    try
    {
        handle->thread = std::thread(StartRoutine, record, generation);
    }
    catch (const std::system_error&)
    {
        // Nothing was registered yet, so nothing stays behind to keep the
        // shut-down wait counting a thread that never ran.
        delete handle;
        delete record;
        return nullptr;
    }

    // The new thread reports its id first, before it waits for the mutex
    // that this thread holds until the record is complete.
    record->id.wait(0);
    const u32 id = record->id.load();
    record->thread = handle->thread.native_handle();
    FormatName(record->name, name, id);
    threads.Insert(id, record);
    return handle;
}

void ZThreadTagger::StartRoutine(Record* record, u64 generation)
{
    record->id.store(GetCurrentThreadId());
    record->id.notify_one();

    ZThreadRoutine routine;
    void* argument;
    u32 id;
    char systemName[sizeof(record->systemName)];
    {
        // The creator holds the mutex until the record is complete.
        std::lock_guard<std::mutex> lock(gMutex);
        routine = record->routine;
        argument = record->argument;
        id = record->id.load();
        std::memcpy(systemName, record->systemName, sizeof(systemName));
    }
    pthread_setname_np(pthread_self(), systemName);

    if (routine)
        routine(argument);

    std::lock_guard<std::mutex> lock(gMutex);
    // The record belongs to the tagger that created the thread; when that
    // tagger is gone, it freed the record already.
    if (gInstance && gInstance->generation == generation)
    {
        if (ZMap<u32, Record*>::Node* node = gInstance->threads.FindNode(id))
        {
            delete node->value;
            gInstance->threads.Erase(id);
        }
    }
}

ZHashedString ZThreadTagger::GetCurrentThreadName()
{
    char name[sizeof(Record::name)];
    {
        std::lock_guard<std::mutex> lock(gMutex);
        ZMap<u32, Record*>::Node* node = threads.FindNode(GetCurrentThreadId());
        if (!node)
            return ZHashedString();
        std::memcpy(name, node->value->name, sizeof(name));
    }
    // Interned outside the tagger's mutex: no other lock is taken under it.
    return ZHashedString(name);
}

ZString ZThreadTagger::ListThreads()
{
    const u32 current = GetCurrentThreadId();
    ZString text;
    std::lock_guard<std::mutex> lock(gMutex);
    for (const auto& node : threads)
    {
        text += node.value->name;
        if (node.value == mainRecord)
            text += " (MAIN)";
        if (node.key == current)
            text += " (CURRENT)";
        text += "\n";
    }
    return text;
}

char* ZThreadTagger::GetThreadListText()
{
    static const char kHeader[] = "Thread tagger:";
    std::lock_guard<std::mutex> lock(gMutex);
    size_t size = 512;
    if (gInstance)
    {
        size_t needed = sizeof(kHeader);
        for (const auto& node : gInstance->threads)
            needed += 1 + std::strlen(node.value->name);
        if (needed > size)
            size = needed;
    }
    char* text = static_cast<char*>(std::malloc(size));
    if (!text)
        return nullptr;
    size_t length = 0;
    text[0] = 0;
    AppendText(text, size, length, kHeader);
    if (!gInstance)
    {
        AppendText(text, size, length, " Shut down.");
        return text;
    }
    for (const auto& node : gInstance->threads)
    {
        AppendText(text, size, length, "\n");
        AppendText(text, size, length, node.value->name);
    }
    return text;
}

u32 ZThreadTagger::GetThreadCount()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return threads.Count();
}
