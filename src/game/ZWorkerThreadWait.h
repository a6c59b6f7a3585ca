// The shut-down wait for the engine's worker threads.
//
// Polls until no HTTP request thread runs and no thread but the main one is
// registered with the thread tagger, yielding between tests. When that takes
// longer than the deadlock check time, it reports once ("Possible deadlock
// waiting for threads to shut down." with the running HTTP threads and the
// tagger's thread list). The wait is bounded: a grace time after the report
// (or, with the check disabled, after the start of the wait) it gives up and
// answers false, so that shut-down can end the process instead of hanging.
//
// The clock, the thread counts, the yield and the report are virtual so that
// tests drive the wait with their own clock.
#pragma once

#include "core/ZString.h"
#include "core/ZTypes.h"

class ZWorkerThreadWait
{
public:
    // How long the wait goes on before it gives up when there is no report.
    static constexpr f32 kGraceSeconds = 10.0f;

    virtual ~ZWorkerThreadWait() = default;

    // deadlockCheckTime: seconds before the report (0 or less: no report).
    // caption: the report's caption (null: the report is only logged).
    // graceSeconds: how long the wait goes on after the report (or from its
    // start when there is no report) before it gives up.
    // True when every worker ended; false when the wait gave up.
    bool Run(f32 deadlockCheckTime, const char* caption, f32 graceSeconds = kGraceSeconds);

    bool WasReportShown() const { return reportShown; }

    // "%s\n\nHTTP manager: Waiting for %d threads.\n\n%s", cut to 512
    // characters.
    static ZString BuildReport(i32 httpThreads, const char* threadList);

protected:
    // Running HTTP request threads.
    virtual i32 CountHttpThreads();
    // Threads registered with the tagger, or -1 when there is no tagger.
    virtual i32 CountTaggedThreads();
    // The wait's own clock: started once, then read.
    virtual void StartClock();
    virtual f64 GetElapsedSeconds();
    virtual void Yield();
    // The tagger's list text (a new text freed with std::free).
    virtual char* GetThreadListText();
    // Shows the report: a box on a desktop, a log line when headless or
    // without a caption.
    virtual void ShowReport(const char* caption, const char* text);

private:
    bool reportShown = false;
    // Own timer state of the default clock.
    i64 startNanoseconds = 0;
};
