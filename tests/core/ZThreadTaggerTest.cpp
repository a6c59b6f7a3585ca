/*
 * Checks the registry that names, numbers and lists running threads, then the timer that measures
 * time between updates. The thread tests start real workers that record what they see, raise a
 * flag and stay alive until released, so the test can inspect the registry while they run. Worker
 * objects live on the test's stack and the threads point at them, so a test must see a routine end
 * before it returns. The timer tests mostly move a test clock by hand; two sleep or spin threads
 * in real time.
 */
#include "core/ZThreadTagger.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestClock.h"
#include "common/WaitUntil.h"
#include "core/ZTimer.h"

namespace
{
// Builds the form the tagger gives a name: "Music Thread" with id 12 becomes "Music Thread [12]".
std::string Named(const char* name, u32 id)
{
    return std::string(name) + " [" + std::to_string(id) + "]";
}

// A worker that reports what it sees and waits until released.
struct Worker
{
    std::atomic<bool> release{false};
    // Set last in Run, after the plain fields are written. A test that has seen it true can read
    // those fields without a lock.
    std::atomic<bool> started{false};
    u32 id = 0;
    ZHashedString name;
    std::string listing;
    // Linux keeps thread names of at most 15 characters and a closing null.
    char systemName[16] = {};

    static u32 Run(void* argument)
    {
        Worker* w = static_cast<Worker*>(argument);
        w->id = ZThreadTagger::GetCurrentThreadId();
        w->name = ZThreadTagger::GetInstance()->GetCurrentThreadName();
        w->listing = ZThreadTagger::GetInstance()->ListThreads().GetText();
        pthread_getname_np(pthread_self(), w->systemName, sizeof(w->systemName));
        w->started = true;
        while (!w->release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 7;
    }
};

class ZThreadTaggerTest : public ::testing::Test
{
protected:
    // Each test starts with a tagger whose main thread is the test's thread.
    void SetUp() override
    {
        ZThreadTagger::DestroyInstance();
        tagger = ZThreadTagger::GetInstance();
        // The id is the calling thread's, so this has to run on the thread that made the tagger.
        mainName = Named("Main Thread", ZThreadTagger::GetCurrentThreadId());
    }
    void TearDown() override { ZThreadTagger::DestroyInstance(); }

    // Has to return before a test reads the worker's id, name or listing, which are plain fields
    // the thread is still writing until then.
    static void WaitStarted(Worker& w)
    {
        while (!w.started)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ZThreadTagger* tagger = nullptr;
    std::string mainName;
};
} // namespace

TEST_F(ZThreadTaggerTest, MainThreadAloneIsListed)
{
    EXPECT_STREQ(tagger->ListThreads().GetText(), (mainName + " (MAIN) (CURRENT)\n").c_str());
    EXPECT_EQ(tagger->GetThreadCount(), 1u);
    EXPECT_EQ(tagger->GetCurrentThreadName(), ZHashedString(mainName.c_str()));

    // Asked from a thread the tagger did not start: not current, not known.
    std::string listing;
    ZHashedString name("something");
    std::thread outside([&] {
        listing = tagger->ListThreads().GetText();
        name = tagger->GetCurrentThreadName();
    });
    outside.join();
    EXPECT_EQ(listing, mainName + " (MAIN)\n");
    EXPECT_TRUE(name.IsNull());
}

TEST_F(ZThreadTaggerTest, WorkersAreListedUnderTheirNamesWhileTheyRun)
{
    Worker music, unnamed;
    ZThreadHandle* a = tagger->CreateNamedThread("Music Thread", Worker::Run, &music);
    ZThreadHandle* b = tagger->CreateNamedThread(nullptr, Worker::Run, &unnamed);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    WaitStarted(music);
    WaitStarted(unnamed);

    EXPECT_EQ(tagger->GetThreadCount(), 3u);
    EXPECT_EQ(music.name, ZHashedString(Named("Music Thread", music.id).c_str()));
    EXPECT_EQ(unnamed.name, ZHashedString(Named("Unnamed Thread", unnamed.id).c_str()));
    // The name given to the system carries no id, unlike the tagger's own. Both names here fit its
    // 15 characters.
    EXPECT_STREQ(music.systemName, "Music Thread");
    EXPECT_STREQ(unnamed.systemName, "Unnamed Thread");
    // The marks depend on who asks: in the worker's own listing the worker is current and the main
    // thread is only main. The text is searched, not compared whole, because the second worker may
    // or may not have been registered when this listing was taken.
    EXPECT_NE(music.listing.find(Named("Music Thread", music.id) + " (CURRENT)\n"), std::string::npos);
    EXPECT_NE(music.listing.find(mainName + " (MAIN)\n"), std::string::npos);

    // Ascending by id.
    std::vector<std::pair<u32, std::string>> expected = {
        {ZThreadTagger::GetCurrentThreadId(), mainName + " (MAIN) (CURRENT)\n"},
        {music.id, Named("Music Thread", music.id) + "\n"},
        {unnamed.id, Named("Unnamed Thread", unnamed.id) + "\n"}};
    // Pairs sort by their first member, the id, so the expected text does not rely on ids rising
    // in the order of creation.
    std::sort(expected.begin(), expected.end());
    std::string listing;
    for (const auto& e : expected)
        listing += e.second;
    EXPECT_STREQ(tagger->ListThreads().GetText(), listing.c_str());

    // A finished routine takes its record with it.
    music.release = true;
    // The record is already gone when Wait returns, so the count can be checked at once. Deleting
    // the handle is a separate step that stays with the caller.
    a->Wait();
    delete a;
    EXPECT_EQ(tagger->GetThreadCount(), 2u);
    EXPECT_EQ(std::string(tagger->ListThreads().GetText()).find("Music Thread"), std::string::npos);

    // A handle deleted without waiting leaves the thread running to its end.
    delete b;
    unnamed.release = true;
    // With its handle deleted the thread cannot be waited for. The falling count is the sign that
    // the routine has finished with the worker on this stack.
    EXPECT_TRUE(WaitUntil([&] { return tagger->GetThreadCount() == 1; }));
}

TEST_F(ZThreadTaggerTest, ListTextForTheShutDownReport)
{
    Worker w;
    ZThreadHandle* h = tagger->CreateNamedThread("HTTP Thread", Worker::Run, &w);
    ASSERT_NE(h, nullptr);
    WaitStarted(w);
    // The text is allocated for the caller, who frees it with free(), so it is copied first and
    // released before any check.
    char* text = ZThreadTagger::GetThreadListText();
    const std::string s = text;
    std::free(text);
    const std::string mainLine = "\n" + mainName;
    const std::string httpLine = "\n" + Named("HTTP Thread", w.id);
    // Here each name follows a line break, without the marks of ListThreads, and lower ids come
    // first. With main as 10 and the worker as 12 the text is "Thread tagger:", then "Main Thread
    // [10]", then "HTTP Thread [12]".
    EXPECT_EQ(s, ZThreadTagger::GetCurrentThreadId() < w.id ? "Thread tagger:" + mainLine + httpLine
                                                             : "Thread tagger:" + httpLine + mainLine);
    w.release = true;
    h->Wait();
    delete h;

    ZThreadTagger::DestroyInstance();
    EXPECT_FALSE(ZThreadTagger::Exists());
    // Works without a tagger, and this fixed text has to be freed like the list.
    text = ZThreadTagger::GetThreadListText();
    EXPECT_STREQ(text, "Thread tagger: Shut down.");
    std::free(text);
}

TEST_F(ZThreadTaggerTest, LongNamesKeepTheirId)
{
    Worker w;
    const std::string longName(100, 'n');
    ZThreadHandle* h = tagger->CreateNamedThread(longName.c_str(), Worker::Run, &w);
    ASSERT_NE(h, nullptr);
    WaitStarted(w);
    const std::string name = w.name.GetString();
    const std::string suffix = " [" + std::to_string(w.id) + "]";
    // The whole name is cut to 63 characters, and the cut falls on the given part, never on the
    // id. With id 12345 the suffix takes 8 characters, which leaves 55 of the 100 n's.
    EXPECT_EQ(name.size(), 63u);
    EXPECT_EQ(name.substr(name.size() - suffix.size()), suffix);
    w.release = true;
    h->Wait();
    delete h;
}

TEST_F(ZThreadTaggerTest, FailedCreationLeavesNoRecord)
{
    // Threads whose stack cannot be reserved cannot be created.
    pthread_attr_t saved, huge;
    ASSERT_EQ(pthread_getattr_default_np(&saved), 0);
    pthread_attr_init(&huge);
    ASSERT_EQ(pthread_attr_setstacksize(&huge, static_cast<size_t>(1) << 62), 0);
    ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
    Worker w;
    ZThreadHandle* h = tagger->CreateNamedThread("Doomed", Worker::Run, &w);
    // The default attributes apply to every thread the process creates later, so they are put back
    // right after the one call that is meant to fail.
    pthread_setattr_default_np(&saved);
    pthread_attr_destroy(&huge);
    pthread_attr_destroy(&saved);

    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(tagger->GetThreadCount(), 1u);
    EXPECT_STREQ(tagger->ListThreads().GetText(), (mainName + " (MAIN) (CURRENT)\n").c_str());
}

TEST(ZTimer, DeltaAndElapsedMoveOnlyAtUpdates)
{
    // Time stands still for the timer until Advance is called, which makes exact comparisons
    // possible.
    TestClock clock;
    ZTimer timer;
    ASSERT_TRUE(timer.Init());
    EXPECT_EQ(timer.GetElapsedTime(), 0.0);

    clock.Advance(0.002);
    EXPECT_EQ(timer.GetElapsedTime(), 0.0);
    timer.Update();
    EXPECT_DOUBLE_EQ(timer.GetDelta(), 0.002);
    timer.Update();
    // No time passed between the two updates, so the delta falls to 0 while the elapsed time keeps
    // its 0.002.
    EXPECT_EQ(timer.GetDelta(), 0.0);
    EXPECT_DOUBLE_EQ(timer.GetElapsedTime(), 0.002);

    clock.Advance(0.25);
    EXPECT_DOUBLE_EQ(timer.GetElapsedTime(), 0.002);
    timer.Update();
    EXPECT_DOUBLE_EQ(timer.GetDelta(), 0.25);
    EXPECT_DOUBLE_EQ(timer.GetElapsedTime(), 0.252);

    // Init restarts the count and keeps the delta.
    clock.Advance(1.0);
    ASSERT_TRUE(timer.Init());
    EXPECT_EQ(timer.GetElapsedTime(), 0.0);
    // The second advanced just before Init shows up nowhere: the delta is still the one from the
    // last Update, not 1.0.
    EXPECT_DOUBLE_EQ(timer.GetDelta(), 0.25);
}

// Without a clock set, timers count the monotonic clock's time.
TEST(ZTimer, TheMonotonicClockIsReadUnlessAnotherIsSet)
{
    {
        // While this clock lives, the real sleep below does not count. The inner scope ends it
        // before the second timer is made.
        TestClock clock;
        ZTimer still;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        still.Update();
        EXPECT_EQ(still.GetElapsedTime(), 0.0);
    }
    ZTimer timer;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    timer.Update();
    // Only lower bounds can be checked, since a sleep may last longer than asked.
    EXPECT_GE(timer.GetDelta(), 0.002);
    EXPECT_GE(timer.GetElapsedTime(), 0.002);
}

TEST(ZTimer, ConcurrentUpdatesNeverMoveTheTimerBack)
{
    ZTimer timer;
    std::atomic<bool> backwards{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            f64 seen = 0.0;
            for (int i = 0; i < 20000; ++i)
            {
                timer.Update();
                const f64 now = timer.GetElapsedTime();
                // Each thread compares with the last value it saw itself. The delta may stem from
                // another thread's update, but must not be negative either.
                if (now < seen || timer.GetDelta() < 0.0)
                    backwards = true;
                seen = now;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_FALSE(backwards);
}
