/*
 * Polls the worker thread counts until they fall to rest or a time limit passes. Run owns the loop
 * and the limits, and the small methods below supply its counts, clock, pause and report. Times
 * are seconds since StartClock on a steady clock, so changing the system time does not disturb
 * them.
 */
#include "game/ZWorkerThreadWait.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/ZHTTP.h"
#include "core/ZLog.h"
#include "core/ZThreadTagger.h"
#include "platform/ZPlatform.h"

bool ZWorkerThreadWait::Run(f32 deadlockCheckTime, const char* caption, f32 graceSeconds)
{
    reportShown = false;
    StartClock();
    // Negative means no limit yet: with the check on, the limit is set only after the report. With
    // a check time of 5 and a grace of 10, a report closed at second 8 ends the wait after second
    // 18.
    f64 giveUpAt = deadlockCheckTime > 0.0f ? -1.0 : static_cast<f64>(graceSeconds);
    for (;;)
    {
        if (CountHttpThreads() <= 0)
        {
            const i32 tagged = CountTaggedThreads();
            // One tagged thread is the main one; -1, for no tagger, passes too.
            if (tagged <= 1)
                return true;
        }

        const f64 elapsed = GetElapsedSeconds();
        if (!reportShown && deadlockCheckTime > 0.0f && elapsed > static_cast<f64>(deadlockCheckTime))
        {
            char* list = GetThreadListText();
            ZString report = BuildReport(CountHttpThreads(), list);
            // BuildReport has already copied the list into its own text.
            std::free(list);
            ShowReport(caption, report.GetText());
            reportShown = true;
            // The grace time counts from the moment the report is closed.
            giveUpAt = GetElapsedSeconds() + static_cast<f64>(graceSeconds);
        }
        else if (giveUpAt >= 0.0 && elapsed > giveUpAt)
        {
            return false;
        }
        Yield();
    }
}

ZString ZWorkerThreadWait::BuildReport(i32 httpThreads, const char* threadList)
{
    char text[512];
    // The terminator takes one byte, so at most 511 bytes remain and a long thread list loses its
    // end.
    std::snprintf(text, sizeof(text), "%s\n\nHTTP manager: Waiting for %d threads.\n\n%s",
                  "Possible deadlock waiting for threads to shut down.", httpThreads,
                  threadList ? threadList : "");
    return ZString(text);
}

i32 ZWorkerThreadWait::CountHttpThreads()
{
    return ZHTTPManager::GetThreadCount();
}

i32 ZWorkerThreadWait::CountTaggedThreads()
{
    if (!ZThreadTagger::Exists())
        return -1;
    return static_cast<i32>(ZThreadTagger::GetInstance()->GetThreadCount());
}

void ZWorkerThreadWait::StartClock()
{
    startNanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
}

f64 ZWorkerThreadWait::GetElapsedSeconds()
{
    const i64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    // Subtracting as integers first keeps precision: a nanosecond count above 2^53, about 104
    // days, no longer fits f64 exactly.
    return static_cast<f64>(now - startNanoseconds) * 1e-9;
}

void ZWorkerThreadWait::Yield()
{
    ZPlatform::YieldThread();
}

char* ZWorkerThreadWait::GetThreadListText()
{
    return ZThreadTagger::GetThreadListText();
}

void ZWorkerThreadWait::ShowReport(const char* caption, const char* text)
{
    if (caption)
        ZPlatform::ShowMessageBox(caption, text, ZMessageBoxIcon::Warning);
    else
        ZLog::LogLine(text);
}
