// Shut-down: the order in which the engine's singletons go, the bounded wait
// for worker threads (driven by the test's own clock) and the end of a
// process whose worker never finishes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "GameObjectTestUtil.h"
#include "core/ZHandle.h"
#include "core/ZRegisteredInstance.h"
#include "core/ZThreadTagger.h"
#include "game/ZBaseGameShutdown.h"
#include "game/ZConsoleWindow.h"
#include "game/ZWorkerThreadWait.h"
#include "entity/ZSaveData.h"
#include "render/ZGlyphSetRegistry.h"
#include "render/ZHmd.h"
#include "render/ZTextureMgr.h"
#include "physics/ZCollisionWorld.h"
#include "platform/ZPlatform.h"

namespace
{
// The whole list is compared at once, so a step that is added, dropped, renamed or moved in the
// table fails here until the expected names follow.
TEST(ShutdownOrderTest, SingletonsGoInTheFixedOrder)
{
    // GetEngineShutdownSteps fills in the count by reference; the table carries no end mark that
    // the loop could look for.
    u32 count = 0;
    const ZShutdownStep* steps = GetEngineShutdownSteps(count);
    std::vector<std::string> names;
    for (u32 i = 0; i < count; ++i)
        names.push_back(steps[i].name);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "save data", "data-definition cache", "menu manager", "collision world",
                         "glyph-set registry", "handle table",
                         "renderer", "audio manager", "temporary-string pool", "input replay", "tick manager",
                         "hashed-string table", "control map", "input handler", "texture manager", "effect manager",
                         "stream manager", "cinematic manager", "head-mounted display", "log",
                         "localization manager", "registered-instance list", "operating-system console window",
                         "thread tagger"}));
}

// The whole teardown runs in a child process: it frees the hashed-string
// table and the log, which the rest of this test program still uses.
TEST(ShutdownOrderDeathTest, EveryExistingSingletonIsDestroyed)
{
    // The "threadsafe" style starts the test program afresh for the child, so it does not inherit
    // singletons or threads left by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The parent sees only the exit status, so the child folds its checks into 0 or 1. It first
    // creates the singletons, since a step whose object never existed would pass without proving
    // anything. std::_Exit skips the static destructors, which could otherwise touch what the
    // teardown has freed.
    EXPECT_EXIT(
        {
            ZPlatform::SetMessageBoxesEnabled(false);
            ZSaveData::GetInstance();
            ZMenuMgr::GetInstance();
            ZCollisionWorld::GetInstance();
            ZGlyphSetRegistry::GetInstance();
            ZHandleTable::GetInstance();
            ZRenderer::GetInstance();
            ZAudioMgr::GetInstance();
            ZInputReplay::GetInstance();
            ZTickManager::GetInstance();
            ZControlMap::GetInstance();
            ZInputHandler::GetInstance();
            ZTextureMgr::GetInstance();
            ZShaderMgr::GetInstance();
            ZCinematicMgr::GetInstance();
            ZHmd::GetInstance();
            ZLocMgr::GetInstance()->AddStringFile("Menus.txt");
            ZRegisteredInstance::GetInstanceList();
            ZConsoleWindow::GetInstance();
            ZThreadTagger::GetInstance();

            ZBaseGame* game = ZCore::GetGameInstance<ZBaseGame>();
            game->ShutDownEngineSubsystems();

            u32 count = 0;
            const ZShutdownStep* steps = GetEngineShutdownSteps(count);
            int left = 0;
            for (u32 i = 0; i < count; ++i)
            {
                // A few steps free shared state that has no existence test.
                const char* n = steps[i].name;
                // These steps are recognised by the text of their names; after a rename in the
                // table the text here must change too, or the step is no longer skipped.
                if (!std::strcmp(n, "data-definition cache") || !std::strcmp(n, "temporary-string pool") ||
                    !std::strcmp(n, "hashed-string table") || !std::strcmp(n, "stream manager") ||
                    !std::strcmp(n, "log"))
                    continue;
                left += steps[i].exists() ? 1 : 0;
            }
            const bool gone = left == 0 && ZHandleTable::IsShutDown() && ZConsoleWindow::GetExisting() == nullptr;
            std::_Exit(gone ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A wait whose clock moves by a fixed amount at every yield, with threads
// that end when the test says.
class ScriptedWait : public ZWorkerThreadWait
{
public:
    // Simulated seconds. Only Yield moves them on and only StartClock sets them back.
    f64 now = 0.0;
    // Halves add up exactly in binary, so the tests can reason about exact times: a limit of 10 is
    // first exceeded at 10.5.
    f64 tick = 0.5;
    f64 workersEndAt = 1e9; // never
    i32 httpThreads = 0;
    i32 taggedWorkers = 1;
    std::vector<std::string> reports;
    std::vector<std::string> captions;
    // Stays negative until a report is shown, then holds the simulated time of the latest one.
    f64 reportTime = -1.0;

protected:
    // The end time itself counts as ended: with 14.0 the workers still run at 13.5 and are gone at
    // 14.0.
    bool Running() const { return now < workersEndAt; }
    i32 CountHttpThreads() override { return Running() ? httpThreads : 0; }
    // The 1 is the main thread, which is tagged as well. The wait must therefore take a count of
    // 1, not 0, as "no workers left".
    i32 CountTaggedThreads() override { return 1 + (Running() ? taggedWorkers : 0); }
    // The tests compare now with reportTime on one time line, so a second start of the clock after
    // the report would break them.
    void StartClock() override { now = 0.0; }
    f64 GetElapsedSeconds() override { return now; }
    // No real time passes, so a wait of many seconds ends at once. A loop that failed to yield
    // would see the clock stand still.
    void Yield() override { now += tick; }
    // Each call hands out a new malloc block and keeps no pointer to it, so freeing it is up to
    // the caller.
    char* GetThreadListText() override { return strdup("Thread tagger:\nMain Thread [1]\nHTTP Thread [2]"); }
    void ShowReport(const char* caption, const char* text) override
    {
        // A std::string must not be built from a null pointer, so a missing caption is recorded as
        // a visible word.
        captions.push_back(caption ? caption : "(none)");
        reports.push_back(text);
        reportTime = now;
    }
};

// The clock still at 0.0 shows that the threads are counted before the first yield.
TEST(WorkerThreadWaitTest, NothingRunningEndsAtTheFirstTest)
{
    ScriptedWait wait;
    wait.taggedWorkers = 0;
    EXPECT_TRUE(wait.Run(10.0f, "Game"));
    EXPECT_EQ(wait.now, 0.0);
    EXPECT_TRUE(wait.reports.empty());
}

// At 10.0 the limit is reached but not exceeded, so the report comes at 10.5. The workers end at
// 14.0, 3.5 seconds into the 10 seconds of grace, and Run returns true.
TEST(WorkerThreadWaitTest, SlowRequestIsReportedOnceThenAwaited)
{
    ScriptedWait wait;
    wait.httpThreads = 1;
    wait.workersEndAt = 14.0;
    EXPECT_TRUE(wait.Run(10.0f, "ZOLT Base Game", 10.0f));
    ASSERT_EQ(wait.reports.size(), 1u);
    EXPECT_EQ(wait.captions[0], "ZOLT Base Game");
    // The number is that of the HTTP threads alone; the tagged worker appears only through the
    // thread list.
    EXPECT_EQ(wait.reports[0], "Possible deadlock waiting for threads to shut down.\n\n"
                               "HTTP manager: Waiting for 1 threads.\n\n"
                               "Thread tagger:\nMain Thread [1]\nHTTP Thread [2]");
    EXPECT_GT(wait.reportTime, 10.0);
    EXPECT_LE(wait.reportTime, 10.5);
    EXPECT_TRUE(wait.WasReportShown());
}

// The report comes at 10.5 and the grace time is exceeded once the clock passes 15.5, which is at
// 16.0. The upper bound of 16.5 leaves one tick to spare.
TEST(WorkerThreadWaitTest, StuckWorkerIsGivenUpAfterTheGraceTime)
{
    ScriptedWait wait;
    EXPECT_FALSE(wait.Run(10.0f, "Game", 5.0f));
    EXPECT_EQ(wait.reports.size(), 1u);
    EXPECT_GT(wait.now, wait.reportTime + 5.0);
    EXPECT_LE(wait.now, wait.reportTime + 6.0);
}

// A limit of zero or less switches the report off. The last argument then bounds the wait from its
// start: a stuck worker is given up just after 10 seconds, while one that ends at 8.0 still gives
// true.
TEST(WorkerThreadWaitTest, DisabledCheckNeverReportsButStillGivesUp)
{
    ScriptedWait wait;
    EXPECT_FALSE(wait.Run(0.0f, "Game", 10.0f));
    EXPECT_TRUE(wait.reports.empty());
    EXPECT_GT(wait.now, 10.0);
    EXPECT_LE(wait.now, 11.0);

    ScriptedWait finishing;
    finishing.workersEndAt = 8.0;
    EXPECT_TRUE(finishing.Run(-1.0f, "Game", 10.0f));
    EXPECT_TRUE(finishing.reports.empty());
}

TEST(WorkerThreadWaitTest, ReportIsCutTo512Characters)
{
    const std::string list(2000, 'x');
    const ZString report = ZWorkerThreadWait::BuildReport(3, list.c_str());
    // 511 characters and the terminator fill 512 bytes. The two opening lines take 91 characters,
    // so 420 of the 2000 list characters remain; the cut falls on the list, not on the opening.
    EXPECT_EQ(report.Length(), 511);
    EXPECT_EQ(std::string(report.GetText()).rfind("Possible deadlock waiting for threads to shut down.\n\n"
                                                  "HTTP manager: Waiting for 3 threads.\n\n",
                                                  0),
              0u);
}

// No test sets this to true, which is what keeps StuckWorker running. Being atomic, it is really
// read again on each pass of the loop.
std::atomic<bool> gReleaseWorker{false};

u32 StuckWorker(void*)
{
    // Yielding lets the main thread, which is waiting for this one, get processor time.
    while (!gReleaseWorker.load())
        ZPlatform::YieldThread();
    return 0;
}

// A worker that never ends: shut-down writes the player's files, reports,
// waits a bounded while and ends the process without tearing anything down
// (the worker still runs under the thread tagger when the process ends).
TEST(ShutdownDeathTest, StuckWorkerEndsTheProcessAfterWritingTheFiles)
{
    // "fast": the child is a fork of this process, so it writes into the
    // temporary home folder made here.
    GTEST_FLAG_SET(death_test_style, "fast");
    // Must stay alive until the end of the test, because the checks after the child's exit read
    // its files through this object.
    ScopedHome home;
    EXPECT_EXIT(
        {
            ZPlatform::SetMessageBoxesEnabled(false);
            ZBaseGame* game = ZCore::GetGameInstance<ZBaseGame>();
            game->registerConfigVars();
            game->DoLogging = true;
            game->DeadlockCheckTime = 0.05f;
            game->Console.AddLine("kept");
            ZThreadTagger::GetInstance()->CreateNamedThread("Stuck Worker", &StuckWorker, nullptr);
            game->Shutdown();
            std::_Exit(0); // not reached
        },
        ::testing::ExitedWithCode(kStuckWorkerExitCode), "");

    struct stat info;
    // The child's memory is gone, so its files are the only evidence of what it did before it
    // ended.
    EXPECT_EQ(stat((home.ProductFolder() + "/Config/Config.ini").c_str(), &info), 0);
    const std::string log = ReadFileBytes(home.ProductFolder() + "/Logs/Log.txt");
    EXPECT_NE(log.find("Possible deadlock waiting for threads to shut down."), std::string::npos);
    // This is the name given to CreateNamedThread, so finding it shows that the thread list
    // reached the log.
    EXPECT_NE(log.find("Stuck Worker"), std::string::npos);
    EXPECT_NE(log.find("Worker threads are still running; ending the process without tearing down."),
              std::string::npos);
}
}  // namespace
