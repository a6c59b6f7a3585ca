/*
 * Stamps each text with the global timer and sends it to a file and to standard output. LogLine
 * asks the enabled query, refreshes the timer, then runs Print and DebugPrint in turn on the
 * shared log. Both take the log's own mutex; the echo state has a separate one, since holding and
 * releasing the echo needs no log. The folder hook matters from the first GetInstance on, because
 * construction already asks for the folder.
 */
#include "core/ZLog.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "core/ZFileUtil.h"
#include "core/ZTimer.h"

namespace
{
std::atomic<ZLog::EnabledQuery> gEnabledQuery{nullptr};
std::atomic<ZLog::FolderQuery> gFolderQuery{nullptr};
// Read without a lock on the fast path; creation and deletion go through gInstanceMutex.
std::atomic<ZLog*> gInstance{nullptr};
std::mutex gInstanceMutex;

// The held echo (HoldEcho): guarded by its own mutex, which is also taken
// around every write to standard output so that released lines come
// before any later one.
std::mutex gEchoMutex;
bool gEchoHeld = false;
std::string gHeldEcho;

const char kLogFileName[] = "Log.txt";

bool DefaultLogsFolder(char* out, u32 outSize)
{
    return ZFileUtil::GetUserFolderPath("Logs/", out, outSize, "ZOLT Core", true);
}

// stamp + text + CR LF in one buffer, so that a line reaches the file in
// one write.
char* BuildLine(const char* stamp, const char* text, size_t& length, char* small, size_t smallSize)
{
    const size_t stampLength = std::strlen(stamp);
    const size_t textLength = text ? std::strlen(text) : 0;
    // The 2 is for CR LF. There is no terminating zero, so the caller must write by length.
    length = stampLength + textLength + 2;
    // The usual stamp is 12 bytes, so with 512 bytes of small buffer a text of up to 498 bytes
    // needs no allocation. A result other than small belongs to the caller, who frees it.
    char* line = length <= smallSize ? small : static_cast<char*>(std::malloc(length));
    if (!line)
        return nullptr;
    std::memcpy(line, stamp, stampLength);
    if (textLength)
        std::memcpy(line + stampLength, text, textLength);
    line[length - 2] = '\r';
    line[length - 1] = '\n';
    return line;
}
} // namespace

void ZLog::SetEnabledQuery(EnabledQuery query)
{
    gEnabledQuery.store(query);
}

void ZLog::SetFolderQuery(FolderQuery query)
{
    gFolderQuery.store(query);
}

bool ZLog::IsLoggingEnabled()
{
    // Loaded once, so that a hook removed by another thread cannot turn null between the test and
    // the call.
    const EnabledQuery query = gEnabledQuery.load();
    return query && query();
}

ZLog* ZLog::GetInstance()
{
    ZLog* log = gInstance.load();
    if (log)
        return log;
    std::lock_guard<std::mutex> lock(gInstanceMutex);
    // Checked again under the lock: another thread may have created the log while this one waited.
    log = gInstance.load();
    if (!log)
    {
        log = new ZLog();
        gInstance.store(log);
    }
    return log;
}

void ZLog::DestroyInstance()
{
    std::lock_guard<std::mutex> lock(gInstanceMutex);
    // Pointers handed out by GetInstance dangle after this, so no thread may still be logging.
    delete gInstance.exchange(nullptr);
}

ZLog::ZLog() : firstLineWritten(false)
{
    // The folders exist before the first line.
    char folder[ZFileUtil::kMaxPath];
    GetLogFilePath(folder, sizeof(folder));
}

bool ZLog::GetLogFilePath(char* out, u32 outSize) const
{
    const FolderQuery query = gFolderQuery.load();
    const bool ok = query ? query(out, outSize) : DefaultLogsFolder(out, outSize);
    if (!ok || !out[0])
    {
        if (outSize)
            out[0] = 0;
        return false;
    }
    const size_t length = std::strlen(out);
    // The size of the name counts its terminating zero, 8 in all: with outSize 20 a folder of 12
    // characters fits and one of 13 fails.
    if (length + sizeof(kLogFileName) > outSize)
    {
        out[0] = 0;
        return false;
    }
    std::memcpy(out + length, kLogFileName, sizeof(kLogFileName));
    return true;
}

void ZLog::FormatStamp(char (&stamp)[32])
{
    // From 4096 seconds on, neighbouring single-precision values are about 0.0005 apart, so the
    // last printed decimal moves in jumps.
    const f32 seconds = static_cast<f32>(ZTimer::GetGlobalTimer().GetElapsedTime());
    std::snprintf(stamp, sizeof(stamp), "%010.4f: ", static_cast<f64>(seconds));
}

bool ZLog::Print(const char* text)
{
    std::lock_guard<std::mutex> lock(mutex);

    char path[ZFileUtil::kMaxPath];
    char resolved[ZFileUtil::kMaxPath];
    // Without a path the first line is still taken as written, like a first
    // open that failed: later lines append.
    const bool havePath = GetLogFilePath(path, sizeof(path)) && ZFileUtil::ResolvePath(path, resolved, sizeof(resolved));
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (firstLineWritten ? O_APPEND : O_TRUNC);
    firstLineWritten = true;
    if (!havePath)
        return true;
    const int fd = open(resolved, flags, 0666);
    if (fd < 0)
        return true;

    char stamp[32];
    FormatStamp(stamp);
    char small[512];
    size_t length = 0;
    char* line = BuildLine(stamp, text, length, small, sizeof(small));
    if (line)
    {
        ZFileUtil::WriteAll(fd, line, length);
        if (line != small)
            std::free(line);
    }
    close(fd);
    return true;
}

bool ZLog::DebugPrint(const char* text)
{
    std::lock_guard<std::mutex> lock(mutex);
    char stamp[32];
    FormatStamp(stamp);
    // Taken after the log's mutex. HoldEcho and ReleaseEcho take only this one, so the two cannot
    // deadlock.
    std::lock_guard<std::mutex> echoLock(gEchoMutex);
    if (gEchoHeld)
    {
        const size_t length = std::strlen(stamp) + (text ? std::strlen(text) : 0) + 2;
        // A line is kept whole or not at all. With 65500 bytes held, a 40-byte line is dropped,
        // yet a later one of 20 bytes still goes in.
        if (gHeldEcho.size() + length <= kHeldEchoLimit)
        {
            gHeldEcho += stamp;
            if (text)
                gHeldEcho += text;
            gHeldEcho += "\r\n";
        }
        return true;
    }
    std::fputs(stamp, stdout);
    if (text)
        std::fputs(text, stdout);
    std::fputs("\r\n", stdout);
    std::fflush(stdout);
    return true;
}

void ZLog::HoldEcho()
{
    std::lock_guard<std::mutex> lock(gEchoMutex);
    gEchoHeld = true;
}

void ZLog::ReleaseEcho(bool echo)
{
    std::lock_guard<std::mutex> lock(gEchoMutex);
    if (!gEchoHeld)
        return;
    gEchoHeld = false;
    if (echo && !gHeldEcho.empty())
    {
        std::fwrite(gHeldEcho.data(), 1, gHeldEcho.size(), stdout);
        std::fflush(stdout);
    }
    // Swapping with an empty temporary gives the buffer's memory back, which clear() need not do.
    std::string().swap(gHeldEcho);
}

void ZLog::LogLine(const char* text)
{
    if (!IsLoggingEnabled())
        return;
    ZTimer::GetGlobalTimer().Update();
    ZLog* log = GetInstance();
    // Asked again because GetInstance may have built the log and run the folder query since the
    // first answer.
    if (!IsLoggingEnabled())
        return;
    log->Print(text);
    log->DebugPrint(text);
}

void ZLog::LogToFile(const char* text)
{
    if (!IsLoggingEnabled())
        return;
    GetInstance()->Print(text);
}
