// The platform layer: event pump and quit requests, the program's folder,
// message boxes that never block headless, number format, process end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sched.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "game/GameTestUtil.h"
#include "platform/ZDisplayCheck.h"
#include "platform/ZPlatform.h"
#include "platform/ZProcessWatch.h"
#include "platform/ZQuitWatch.h"
#include "platform/ZStderrCapture.h"

namespace
{
// Sets or removes environment variables for the scope.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : name(name)
    {
        const char* old = std::getenv(name);
        hadOld = old != nullptr;
        oldValue = old ? old : "";
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (hadOld)
            setenv(name.c_str(), oldValue.c_str(), 1);
        else
            unsetenv(name.c_str());
    }

private:
    std::string name;
    bool hadOld = false;
    std::string oldValue;
};

// The state letter of a thread of this process (R, S, D, ...; 0 when it
// cannot be read).
char ThreadStateOf(pid_t thread)
{
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/self/task/%d/stat", static_cast<int>(thread));
    const std::string stat = ReadFileBytes(path);
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}

TEST(PlatformEventsTest, PostedQuitArrivesOnceAndTheQueueEmpties)
{
    ASSERT_TRUE(ZPlatform::InitEvents());
    ZPlatformEvent e;
    while (ZPlatform::PollEvent(e))
    {
    }
    ASSERT_TRUE(ZPlatform::PostQuit());
    ASSERT_TRUE(ZPlatform::PollEvent(e));
    EXPECT_EQ(e.type, ZPlatformEventType::Quit);
    EXPECT_FALSE(ZPlatform::PollEvent(e));
    ZPlatform::ShutdownEvents();
    EXPECT_FALSE(ZPlatform::PollEvent(e));
    EXPECT_FALSE(ZPlatform::PostQuit());
}

TEST(PlatformEventsDeathTest, TermAndInterruptSignalsBecomeQuitEvents)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int signal : {SIGTERM, SIGINT})
    {
        EXPECT_EXIT(
            {
                // The signals as a program started from a terminal has
                // them, whatever the test program inherited: a program
                // keeps an ignored SIGINT ignored.
                ResetSignalsForChild();
                if (!ZPlatform::InitEvents())
                    std::_Exit(2);
                std::raise(signal);
                ZPlatformEvent e;
                bool quit = false;
                while (ZPlatform::PollEvent(e))
                    quit |= e.type == ZPlatformEventType::Quit;
                std::_Exit(quit ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// Starts the events with the quit signals as a process started plainly
// has them (a test may be started with them ignored or blocked); ends the
// process with status 2 when the events cannot start.
void StartEventsWithPlainQuitSignals()
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    if (!ZPlatform::InitEvents())
        std::_Exit(2);
}

// Asks this process to quit as another program does (the signal to the
// process, which any of its threads may take), and waits until the quit
// watch took it (for at most about 30 seconds of wake-ups). A Ctrl+C after
// a request ends the process here.
void AskToQuit(int signal)
{
    const int before = ZQuitRequests::SignalCount();
    kill(getpid(), signal);
    for (int wakeUps = 0; wakeUps < 30000 && ZQuitRequests::SignalCount() == before; ++wakeUps)
        usleep(1000);
}

// One request is often told twice, or by two senders (timeout(1) signals
// the program and then its process group; a desktop session's end brings
// the terminal's hang-up and the session's SIGTERM): a SIGTERM or SIGHUP
// after a request is the same request. A Ctrl+C after one (the person at
// the terminal, impatient) ends the process at once.
TEST(PlatformEventsDeathTest, ASecondSignalIsTheSameQuitRequestButACtrlCAfterOneEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct
    {
        const char* what;
        std::vector<int> signals;
        bool endsAtOnce;
    } cases[] = {
        {"SIGTERM twice (timeout)", {SIGTERM, SIGTERM}, false},
        {"a hang-up, then SIGTERM (a session's end)", {SIGHUP, SIGTERM}, false},
        {"SIGTERM, then a hang-up", {SIGTERM, SIGHUP, SIGHUP}, false},
        {"Ctrl+C, then SIGTERM", {SIGINT, SIGTERM}, false},
        {"SIGTERM, then Ctrl+C", {SIGTERM, SIGINT}, true},
        {"a hang-up, then Ctrl+C", {SIGHUP, SIGINT}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto ask = [&c] {
            StartEventsWithPlainQuitSignals();
            // Each taken before the next is sent.
            for (const int signal : c.signals)
                AskToQuit(signal);
            int quits = 0;
            ZPlatformEvent e;
            while (ZPlatform::PollEvent(e))
                quits += e.type == ZPlatformEventType::Quit;
            std::_Exit(quits == 1 ? 0 : 1);
        };
        if (c.endsAtOnce)
            EXPECT_EXIT(ask(), ::testing::KilledBySignal(SIGINT), "");
        else
            EXPECT_EXIT(ask(), ::testing::ExitedWithCode(0), "^$");
    }
}

// Waits in a child whose quit watch should end it: for at most about 30
// seconds of this process's own wake-ups (a child held stopped or starved
// gets as long), then ends with status 3, so that a missing watch fails the
// test rather than hanging it. Progress is noted on each wake-up while
// noting.
[[noreturn]] void WaitForTheWatch(bool noting)
{
    for (int wakeUps = 0; wakeUps < 3000; ++wakeUps)
    {
        if (noting)
            ZPlatform::NoteProgress();
        usleep(10000);
    }
    std::_Exit(3);
}

// A quit request the game stops answering (its main thread stuck, in a
// buffer swap on a display that stopped answering, say) ends the process
// with one line saying whether the game had taken the request and which
// files its ending wrote; a game that keeps making progress is never ended
// by it; a second request ends the process at once, as the signal ends any
// program.
TEST(PlatformEventsDeathTest, AQuitRequestEndsTheProcessEvenWhenTheGameCannotAnswerIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct
    {
        const char* what;
        bool taken;               // the pump handed the request to the game
        std::vector<const char*> written; // the files its ending wrote
        const char* said;
    } cases[] = {
        {"unanswered", false, {},
         "^The game did not answer the quit request: it has made no progress for ([5-9]|[1-9][0-9]+) seconds\\. It "
         "ends without writing its files\\.\n$"},
        {"stuck while ending", true, {"Config.ini", "ControlBindings.bnd", "ConsoleMemory.txt"},
         "^The game stopped while ending: it has made no progress for ([5-9]|[1-9][0-9]+) seconds\\. It ends after "
         "writing Config\\.ini, ControlBindings\\.bnd and ConsoleMemory\\.txt\\.\n$"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                StartEventsWithPlainQuitSignals();
                AskToQuit(SIGTERM);
                ZPlatformEvent e;
                while (c.taken && ZPlatform::PollEvent(e) && e.type != ZPlatformEventType::Quit)
                {
                }
                for (const char* name : c.written)
                    ZPlatform::NoteFileWritten(name);
                WaitForTheWatch(false);
            },
            ::testing::ExitedWithCode(1), c.said);
    }
    // Making progress for far longer than the watch waits for none.
    EXPECT_EXIT(
        {
            StartEventsWithPlainQuitSignals();
            AskToQuit(SIGTERM);
            for (int step = 0; step < 800; ++step)
            {
                ZPlatform::NoteProgress();
                usleep(10000);
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "^$");
    EXPECT_EXIT(
        {
            StartEventsWithPlainQuitSignals();
            AskToQuit(SIGINT);
            AskToQuit(SIGINT);
            WaitForTheWatch(true);
        },
        ::testing::KilledBySignal(SIGINT), "");
}

// This thread, and the threads it starts from now on, on the first core it
// may use, with busy processes there (the machine's, not the game's: the
// game's own threads are judged apart); the quit watch, started before,
// where it was. The processes end with this one. Ends the process with
// status 2 when it cannot.
void CrowdOneCore(int processes)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        std::_Exit(2);
    int core = 0;
    while (core < CPU_SETSIZE && !CPU_ISSET(core, &allowed))
        ++core;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    if (sched_setaffinity(0, sizeof(one), &one) != 0)
        std::_Exit(2);
    const pid_t parent = getpid();
    for (int i = 0; i < processes; ++i)
    {
        const pid_t busy = fork();
        if (busy < 0)
            std::_Exit(2);
        if (busy == 0)
        {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(0);
            std::atomic<unsigned> spin{0};
            for (;;)
                spin.fetch_add(1, std::memory_order_relaxed);
        }
    }
}

// Runs until the calling thread has had the milliseconds of running time.
void RunFor(double milliseconds)
{
    timespec start;
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    do
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    while ((now.tv_sec - start.tv_sec) * 1000.0 + (now.tv_nsec - start.tv_nsec) / 1000000.0 < milliseconds);
}

// What a local X server (see StartLocalXServer) does with the connections
// it takes.
enum class XServerWay
{
    WorksThenRefuses, // runs on in short bursts for 6 seconds, then refuses them
    WorksALittle,     // holds them, waking every 5 ms for 0.2 ms of work (as an idle server's timers do)
    WaitsForItsChild, // asleep while a child of its own works on for 6 seconds (as an X server waits for its
                      // keymap compiler when it starts or resets), then refuses them
    Sleeps,           // holds them, asleep
    Stopped,          // is held stopped from the start
    StoppedQueueFull, // is held stopped, its queue of connections full
};

const char* const kXRefusal = "Authorization required, but no authorization protocol specified\n";

// An X server of this machine's, a process of its own listening on a
// display's local socket (by its abstract name, so no file is left
// behind), which ends with the calling process. Answers the display's
// name as DISPLAY names it; ends the process with status 2 when it cannot.
std::string StartLocalXServer(XServerWay way)
{
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0)
        std::_Exit(2);
    const pid_t parent = getpid();
    const pid_t server = fork();
    if (server < 0)
        std::_Exit(2);
    if (server == 0)
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(0);
        // Nothing of the test's held open (a death test's parent reads its
        // child's pipe to its end).
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != ready[1])
                close(fd);
        // A client gone before its refusal is no matter.
        std::signal(SIGPIPE, SIG_IGN);
        // The server listens itself: its socket names it. Its numbers lie
        // apart from the one other tests take for a display nobody answers
        // (UnansweredDisplay), which one of these would otherwise answer
        // while they run side by side.
        int number = 7000;
        int listener = -1;
        for (;; ++number)
        {
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            std::copy(path.begin(), path.end(), address.sun_path + 1);
            listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (listener < 0 || number > 9900)
                _exit(0);
            if (access(path.c_str(), F_OK) != 0 &&
                bind(listener, reinterpret_cast<const sockaddr*>(&address),
                     static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size())) == 0 &&
                listen(listener, 8) == 0)
                break;
            close(listener);
        }
        if (write(ready[1], &number, sizeof(number)) != sizeof(number))
            _exit(0);
        close(ready[1]);
        std::vector<int> clients;
        if (way == XServerWay::WaitsForItsChild)
        {
            const pid_t compiler = fork();
            if (compiler == 0)
            {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                setpriority(PRIO_PROCESS, 0, 19);
                timespec start;
                timespec now;
                clock_gettime(CLOCK_MONOTONIC, &start);
                do
                {
                    RunFor(1);
                    clock_gettime(CLOCK_MONOTONIC, &now);
                } while (now.tv_sec - start.tv_sec < 6);
                _exit(0);
            }
            int status = 0;
            if (compiler > 0)
                waitpid(compiler, &status, 0);
            for (;;)
            {
                const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0)
                {
                    RefuseXClient(client, kXRefusal);
                    close(client);
                }
            }
        }
        if (way == XServerWay::WorksALittle)
            for (;;)
            {
                pollfd ask = {listener, POLLIN, 0};
                while (poll(&ask, 1, 0) == 1)
                    clients.push_back(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
                RunFor(0.2);
                usleep(5000);
            }
        if (way != XServerWay::WorksThenRefuses)
            for (;;)
            {
                const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0)
                    clients.push_back(client);
            }
        timespec start;
        clock_gettime(CLOCK_MONOTONIC, &start);
        for (;;)
        {
            timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            if (now.tv_sec - start.tv_sec < 6)
            {
                pollfd ask = {listener, POLLIN, 0};
                while (poll(&ask, 1, 0) == 1)
                    clients.push_back(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
                RunFor(1);
                usleep(3000);
                continue;
            }
            for (const int client : clients)
                if (client >= 0)
                {
                    RefuseXClient(client, kXRefusal);
                    close(client);
                }
            clients.clear();
            clients.push_back(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
        }
    }
    close(ready[1]);
    int number = -1;
    if (read(ready[0], &number, sizeof(number)) != sizeof(number))
        std::_Exit(2);
    close(ready[0]);
    if (way == XServerWay::Stopped || way == XServerWay::StoppedQueueFull)
    {
        int status = 0;
        if (kill(server, SIGSTOP) != 0 || waitpid(server, &status, WUNTRACED) != server)
            std::_Exit(2);
    }
    // Other clients (kept open till the process ends) wait in its queue
    // until it takes no more.
    for (int waiting = 0; way == XServerWay::StoppedQueueFull; ++waiting)
    {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::copy(path.begin(), path.end(), address.sun_path + 1);
        const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (client < 0 || waiting > 1000)
            std::_Exit(2);
        if (connect(client, reinterpret_cast<const sockaddr*>(&address),
                    static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size())) != 0)
        {
            close(client);
            if (errno != EAGAIN)
                std::_Exit(2);
            break;
        }
    }
    return ":" + std::to_string(number);
}

// An X server of this machine's that works on, slowly (a busy machine's,
// starved of processor time), or waits for a process of its own that does,
// is slow, not dead: the start waits for its answer. One that is stopped, asleep, or only wakes now and then for a
// little work (never answering) does not answer: the start ends with its
// line after 5 seconds of waiting, as for a display on another machine,
// saying how long it really waited; so does one that is stopped with its
// queue of waiting clients full (the start's own connection waits for good
// then, and nothing else may). A quit asked while the display has not
// answered ends the start sooner, with a line of its own.
TEST(PlatformVideoDeathTest, ALocalXServerThatWorksOnIsWaitedForAndOneThatDoesNotIsNot)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string refused =
        "^No display to show the game on: the X display \":[0-9]+\" \\(DISPLAY\\) refused the connection "
        "\\(Authorization required, but no authorization protocol specified\\)\\. [^\n]*\n$";
    const std::string late =
        "^No display to show the game on: the X display \":[0-9]+\" \\(DISPLAY\\) did not answer within ([5-9]|[1-9][0-9]+) "
        "seconds\\. [^\n]*\n$";
    // The seconds the user waited, from the process's start.
    const std::string lateAfterASleep =
        "^No display to show the game on: the X display \":[0-9]+\" \\(DISPLAY\\) did not answer within ([8-9]|[1-9][0-9]+) "
        "seconds\\. [^\n]*\n$";
    const struct
    {
        const char* what;
        XServerWay way;
        bool quit;
        int status;
        std::string said;
        bool sleepsFirst = false; // 3 seconds before the check
    } cases[] = {
        {"working on, then refusing", XServerWay::WorksThenRefuses, false, 0, refused},
        {"waiting for a child of its own that works on, then refusing", XServerWay::WaitsForItsChild, false, 0,
         refused},
        {"working a little", XServerWay::WorksALittle, false, 1, late},
        {"asleep", XServerWay::Sleeps, false, 1, late},
        {"asleep, the check begun 3 seconds after the start", XServerWay::Sleeps, false, 1, lateAfterASleep, true},
        {"stopped", XServerWay::Stopped, false, 1, late},
        {"stopped, its queue full", XServerWay::StoppedQueueFull, false, 1, late},
        {"working a little, a quit asked", XServerWay::WorksALittle, true, 1,
         "^The game was asked to quit while it waited for the X display \":[0-9]+\" \\(DISPLAY\\) to answer: it "
         "ends after [0-9]+ seconds without writing its files\\.\n$"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                const std::string display = StartLocalXServer(c.way);
                setenv("DISPLAY", display.c_str(), 1);
                for (const char* name : {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"})
                    unsetenv(name);
                if (c.quit)
                {
                    StartEventsWithPlainQuitSignals();
                    AskToQuit(SIGTERM);
                }
                if (c.sleepsFirst)
                    sleep(3);
                const bool drawn = ZPlatform::CheckCanDraw();
                std::fprintf(stderr, "%s\n", ZPlatform::GetCannotDrawLine());
                std::_Exit(drawn ? 3 : 0);
            },
            ::testing::ExitedWithCode(c.status), c.said);
    }
}

// The judge of a local X server's work, tick by tick (10 ms each): a
// server that runs or waits for a processor all along works (its time is
// waited for); one that only wakes for a little work now and then, or
// sleeps, works only for that little; none is waited for past 10 seconds
// of its own running time or 60 seconds of the clock.
TEST(PlatformXServerJudgeTest, AServerIsWaitedForOnlyWhileItWorksAndWithinItsAllowances)
{
    constexpr long long ms = 1000000;
    const struct
    {
        const char* what;
        long long ranEachTick;     // ns
        long long waitedEachTick;  // ns, for a processor
        bool runnable;
        long long ticks;
        long long workedAtLeast;   // ms in all
        long long workedAtMost;
    } cases[] = {
        {"running all along, 20 seconds", 10 * ms, 0, true, 2000, 9990, 10010},
        {"starved all along, 90 seconds", 0, 0, true, 9000, 59990, 60010},
        {"starved, running in rare slices, 90 seconds", ms / 10, 9 * ms, false, 9000, 53990, 54010},
        {"waking for a little work", ms / 2, 0, false, 1000, 0, 0},
        {"asleep", 0, 0, false, 1000, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZXServerJudge judge;
        long long ran = 0;
        long long waited = 0;
        long long now = 5000 * ms;
        judge.Start(ran, waited, now);
        long long worked = 0;
        for (long long i = 0; i < c.ticks; ++i)
        {
            ran += c.ranEachTick;
            waited += c.waitedEachTick;
            now += 10 * ms;
            worked += judge.Worked(ran, waited, c.runnable, now);
        }
        EXPECT_GE(worked, c.workedAtLeast);
        EXPECT_LE(worked, c.workedAtMost);
    }
}

// The watch's clock gains at most half a tick again for each tick: a
// process held stopped (a Ctrl+Z, a debugger) gains nothing, nor a clock
// that went back. A thread's time counts what it could have run: nothing
// while it waits for a processor, or while another thread of the game it
// may wait for is starved, nor while it waits for the disk, up to 30
// seconds of such waits between two steps of progress (a disk that never
// answers is stuck).
TEST(PlatformWatchClockTest, StoppedTimeAndWaitsForAProcessorOrTheDiskWithinItsAllowanceCountNothing)
{
    constexpr long long ms = 1000000;
    ZWatchClock clock;
    const long long start = 1000000 * ms;
    clock.Tick(start);
    const long long before = clock.Total();
    EXPECT_EQ(clock.Tick(start + 10 * ms), 10 * ms);
    EXPECT_EQ(clock.Tick(start + 10 * ms + 125000 * ms), 15 * ms) << "held stopped for 125 seconds";
    EXPECT_EQ(clock.Tick(start), 0) << "a clock that went back";
    EXPECT_EQ(clock.Total() - before, 25 * ms);

    const struct
    {
        const char* what;
        char state;
        long long ranEachTick;    // ns
        long long waitedEachTick; // ns, for a processor
        bool othersStarved;
        long long ticks;          // of 10 ms
        long long progressAt;     // the tick at which the game made progress (-1: never)
        long long counted;        // ms in all
    } cases[] = {
        {"asleep (waiting on a display)", 'S', 0, 0, false, 1000, -1, 10000},
        {"running", 'R', 10 * ms, 0, false, 1000, -1, 10000},
        {"waiting for a processor", 'R', 0, 0, false, 1000, -1, 0},
        {"running in slices, waiting for a processor the rest", 'R', 2 * ms, 8 * ms, false, 1000, -1, 2000},
        {"another thread of its own starved", 'S', 0, 0, true, 1000, -1, 0},
        {"waiting for the disk for 40 seconds", 'D', 0, 0, false, 4000, -1, 10000},
        {"waiting for the disk, with progress after 20 seconds", 'D', 0, 0, false, 4000, 2000, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZRunningTimeCount count;
        long long ran = 0;
        long long waited = 0;
        count.Start(ran, waited);
        long long counted = 0;
        for (long long tick = 0; tick < c.ticks; ++tick)
        {
            if (tick == c.progressAt)
                count.Restart();
            ran += c.ranEachTick;
            waited += c.waitedEachTick;
            counted += count.Count(10 * ms, true, ran, waited, c.state, c.othersStarved);
        }
        EXPECT_EQ(counted / ms, c.counted);
    }
}

// The start's check gives up by its rule, tick by tick (10 ms each): after
// 5 seconds of waiting that count (the checking thread's time, less what
// a local X server worked meanwhile); after 2 seconds so counted once a
// quit was asked, the clock's time counting from 10 seconds after the quit
// on; and after two minutes of the watch's clock however the rest counts
// (a checking thread that never gets a processor).
TEST(PlatformDisplayCheckJudgeTest, TheCheckEndsWithinItsBounds)
{
    using Verdict = ZDisplayCheckJudge::Verdict;
    const struct
    {
        const char* what;
        long long counted;   // ms each tick: the checking thread's
        long long worked;    // ms each tick: the server's
        long long quitAt;    // the tick a quit is asked at (-1: none)
        Verdict verdict;
        long long endsAt;    // the tick it ends at
    } cases[] = {
        {"a display that does not answer", 10, 0, -1, Verdict::Late, 500},
        {"a server that works on", 10, 10, -1, Verdict::Ceiling, 12000},
        {"a starved checking thread", 0, 0, -1, Verdict::Ceiling, 12000},
        {"a quit, the display silent", 10, 0, 100, Verdict::Quit, 301},
        {"a quit, the server working on", 10, 10, 100, Verdict::Quit, 1300},
        {"a quit, the checking thread starved", 0, 0, 100, Verdict::Quit, 1300},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZDisplayCheckJudge judge;
        Verdict verdict = Verdict::Waiting;
        long long tick = 0;
        while (verdict == Verdict::Waiting && tick < 100000)
        {
            verdict = judge.Tick(c.counted, c.worked, 10, c.quitAt >= 0 && tick >= c.quitAt);
            ++tick;
        }
        EXPECT_EQ(verdict, c.verdict);
        EXPECT_EQ(tick, c.endsAt);
    }
}

// A server that started the game (a desktop shell that holds the display's
// sockets and starts programs; a test's own forwarded display) is judged
// without the game: the game's threads, this watch's among them, are not
// the server's work. Here the server is this test's process, asleep while
// it waits for the game, whose own thread runs on.
TEST(PlatformXServerJudgeDeathTest, TheGamesOwnThreadsAreNotItsServersWork)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atomic<bool> done{false};
            std::thread busy([&done] {
                while (!done.load())
                    RunFor(1);
            });
            ZWatchClock clock;
            ZXServerProgress server;
            server.Find(getppid(), clock.Total());
            long long worked = 0;
            for (int tick = 0; tick < 100; ++tick)
            {
                usleep(10000);
                clock.Tick();
                worked += server.WorkedMilliseconds(clock.Total());
            }
            done.store(true);
            busy.join();
            std::fprintf(stderr, "worked %lld ms\n", worked);
            // The parent woke now and then at most.
            std::_Exit(worked < 250 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// What a thread of the game waits for is told where it is known: the disk
// (a wait the system does not break off; here a vfork), or the other end
// of the socket it reads or polls, by the name given to it (a local
// socket, a D-Bus address naming one, a TCP port) or by its address; a
// thread that sleeps for its own reasons waits for nothing told.
TEST(PlatformWaitTest, WhatAThreadWaitsForIsToldWhereItIsKnown)
{
    const std::string tag = std::to_string(getpid());
    const std::string named = "@/palovex-test-named-" + tag;
    const std::string unnamed = "@/palovex-test-unnamed-" + tag;
    const std::string bus = "@/palovex-test-bus-" + tag;
    ZNameLocalPeer(named.c_str(), "the test's named server");
    ZNameBusPeers(("unix:path=/nowhere,guid=1;unix:abstract=" + bus.substr(1) + ",guid=2").c_str(),
                  "the test's bus");
    // A local server at the abstract name, or a TCP one on the loopback
    // (port: its port); the connections it takes are never answered.
    const auto listenAt = [](const std::string& name, int& port) {
        const bool local = !name.empty();
        const int listener = socket(local ? AF_UNIX : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (local)
        {
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            std::copy(name.begin() + 1, name.end(), address.sun_path + 1);
            EXPECT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address),
                           static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size())),
                      0);
        }
        else
        {
            sockaddr_in address = {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            EXPECT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
            socklen_t size = sizeof(address);
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
            port = ntohs(address.sin_port);
        }
        EXPECT_EQ(listen(listener, 8), 0);
        return listener;
    };
    const auto connectTo = [](int listener) {
        sockaddr_storage address = {};
        socklen_t size = sizeof(address);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        const int s = socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(connect(s, reinterpret_cast<const sockaddr*>(&address), size), 0);
        return s;
    };
    int port = 0;
    int namedPort = 0;
    const int listeners[] = {listenAt(named, port), listenAt(unnamed, port), listenAt(bus, port),
                             listenAt("", port), listenAt("", namedPort)};
    ZNamePortPeer(namedPort, "the test's TCP server");
    enum class How
    {
        Read,
        Poll,
        Vfork,
        Sleep,
    };
    const struct
    {
        const char* what;
        How how;
        int listener;  // -1: none
        ZThreadWait wait;
        std::string said;
    } cases[] = {
        {"a read on a named local socket", How::Read, listeners[0], ZThreadWait::Told, "the test's named server"},
        {"a poll on a local socket of no name", How::Poll, listeners[1], ZThreadWait::Told,
         "the socket \"" + unnamed + "\""},
        {"a read on a bus's socket", How::Read, listeners[2], ZThreadWait::Told, "the test's bus"},
        {"a poll on a TCP connection", How::Poll, listeners[3], ZThreadWait::Told,
         "127.0.0.1 port " + std::to_string(port)},
        {"a read on a named TCP port", How::Read, listeners[4], ZThreadWait::Told, "the test's TCP server"},
        {"the disk", How::Vfork, -1, ZThreadWait::Disk, "the disk or a file system"},
        {"a sleep", How::Sleep, -1, ZThreadWait::Unknown, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int s = c.listener >= 0 ? connectTo(c.listener) : -1;
        std::atomic<pid_t> waiter{0};
        std::thread thread([&] {
            waiter.store(gettid());
            char byte;
            pollfd ask = {s, POLLIN, 0};
            switch (c.how)
            {
            case How::Read:
                if (read(s, &byte, 1) < 0)
                {
                    // Shut down by the test.
                }
                break;
            case How::Poll:
                poll(&ask, 1, 30000);
                break;
            case How::Vfork:
                if (vfork() == 0)
                {
                    const timespec pause = {1, 0};
                    syscall(SYS_nanosleep, &pause, nullptr);
                    syscall(SYS_exit, 0);
                }
                break;
            case How::Sleep:
                usleep(1000000);
                break;
            }
        });
        while (waiter.load() == 0)
            sched_yield();
        char said[256] = "";
        ZThreadWait wait = ZThreadWait::Unknown;
        // Until it waits (at most about 10 seconds).
        for (int wakeUps = 0; wakeUps < 10000; ++wakeUps)
        {
            const char state = ThreadStateOf(waiter.load());
            if (state == (c.how == How::Vfork ? 'D' : 'S'))
            {
                wait = ZDescribeWait(waiter.load(), said, sizeof(said));
                if (wait == c.wait)
                    break;
            }
            usleep(1000);
        }
        EXPECT_EQ(wait, c.wait);
        EXPECT_EQ(said, c.said);
        if (s >= 0)
            shutdown(s, SHUT_RDWR);
        thread.join();
        if (s >= 0)
            close(s);
    }
    for (const int listener : listeners)
        close(listener);
}

// A game starved of processor time (its threads on one core with three or
// seven busy processes) is slow, not stuck: a step that takes it far
// longer than the quit watch waits for a stuck game, though only a little
// of its own running time, is waited for; so is a step that waits for a
// lock another of its threads holds, that thread starved (of lower
// priority, as the music's may be).
TEST(PlatformEventsDeathTest, AGameStarvedOfProcessorTimeIsNotTakenForAStuckOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StartEventsWithPlainQuitSignals();
            CrowdOneCore(3);
            AskToQuit(SIGTERM);
            // One step of 2 seconds of this thread's running time.
            RunFor(2000);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "^$");
    EXPECT_EXIT(
        {
            StartEventsWithPlainQuitSignals();
            CrowdOneCore(7);
            static std::mutex held;
            static std::atomic<bool> taken{false};
            std::thread holder([] {
                // The least of the busy threads' share.
                if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19) != 0)
                    std::_Exit(2);
                const std::lock_guard<std::mutex> lock(held);
                taken.store(true);
                RunFor(20);
            });
            while (!taken.load())
                sched_yield();
            AskToQuit(SIGTERM);
            held.lock();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "^$");
}

// A game waiting for the disk (a write of the player's files, a read of a
// cache, on a machine whose disk is busy with others' writes) is slow, not
// stuck: a step that waits so far longer than the quit watch waits for a
// stuck game is waited for. (A thread whose child made by vfork has not
// yet gone waits in the state of a wait for the disk.)
TEST(PlatformEventsDeathTest, AGameWaitingForTheDiskIsNotTakenForAStuckOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StartEventsWithPlainQuitSignals();
            AskToQuit(SIGTERM);
            if (vfork() == 0)
            {
                timespec pause;
                pause.tv_sec = 8;
                pause.tv_nsec = 0;
                syscall(SYS_nanosleep, &pause, nullptr);
                syscall(SYS_exit, 0);
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "^$");
}

// A quit is heard whatever the game's thread waits on: the watch's own
// thread takes it while the game's waits for the disk (here in a vfork,
// whose child shares its memory and sees what the watch counted), where no
// handler of the game's thread would run. A Ctrl+C after a first request
// ends the process at once, the game's thread still waiting.
TEST(PlatformEventsDeathTest, AQuitIsHeardWhileTheGamesThreadWaitsForTheDisk)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto waitAndAsk = [](std::vector<int> signals) {
        StartEventsWithPlainQuitSignals();
        const pid_t game = gettid();
        std::thread([game, signals] {
            for (int wakeUps = 0; wakeUps < 30000 && ThreadStateOf(game) != 'D'; ++wakeUps)
                usleep(1000);
            for (const int signal : signals)
                AskToQuit(signal);
        }).detach();
        const int heard = static_cast<int>(signals.size());
        const pid_t child = vfork();
        if (child == 0)
        {
            // Ends with the game's thread (a Ctrl+C ends the process).
            syscall(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL);
            // At most about 30 seconds.
            for (int wakeUps = 0; wakeUps < 3000; ++wakeUps)
            {
                if (ZQuitRequests::SignalCount() >= heard && heard == 1)
                    syscall(SYS_exit, 0);
                const timespec pause = {0, 10000000};
                syscall(SYS_nanosleep, &pause, nullptr);
            }
            syscall(SYS_exit, 3);
        }
        int status = 0;
        waitpid(child, &status, 0);
        std::_Exit(WIFEXITED(status) ? WEXITSTATUS(status) : 4);
    };
    EXPECT_EXIT(waitAndAsk({SIGTERM}), ::testing::ExitedWithCode(0), "^$");
    EXPECT_EXIT(waitAndAsk({SIGTERM, SIGINT}), ::testing::KilledBySignal(SIGINT), "");
}

// Nothing a watch writes can hold it: with standard error a pipe nobody
// reads (the game's log into a pager that waits for its user), the quit
// watch ends a game stuck writing to it, and the start's check one whose
// display does not answer, with status 1, their lines unwritten.
TEST(PlatformEventsDeathTest, AWatchEndsTheGameThoughNobodyReadsItsLine)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Standard error into a pipe that is full and never read (its reading
    // end kept open). A watch that waits for it fails the test with status
    // 3 after about 60 seconds of wake-ups rather than hanging it.
    const auto fillStandardError = [] {
        int unread[2];
        if (pipe2(unread, O_CLOEXEC) != 0 || dup2(unread[1], STDERR_FILENO) < 0)
            std::_Exit(2);
        fcntl(STDERR_FILENO, F_SETFL, O_NONBLOCK);
        const std::string block(4096, 'x');
        while (write(STDERR_FILENO, block.data(), block.size()) > 0)
        {
        }
        fcntl(STDERR_FILENO, F_SETFL, 0);
        std::thread([] {
            for (int wakeUps = 0; wakeUps < 6000; ++wakeUps)
                usleep(10000);
            std::_Exit(3);
        }).detach();
    };
    EXPECT_EXIT(
        {
            fillStandardError();
            StartEventsWithPlainQuitSignals();
            AskToQuit(SIGTERM);
            // A log line, waiting for room for good.
            if (write(STDERR_FILENO, "x", 1) < 0)
                std::_Exit(4);
            std::_Exit(5);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(
        {
            const std::string display = StartLocalXServer(XServerWay::Sleeps);
            setenv("DISPLAY", display.c_str(), 1);
            for (const char* name : {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"})
                unsetenv(name);
            fillStandardError();
            ZPlatform::CheckCanDraw();
            std::_Exit(5);
        },
        ::testing::ExitedWithCode(1), "");
}

// A game stuck for good (its main thread waits for what never comes) ends
// though threads of its own are starved, once they have had their turn:
// on a core crowded by the machine's busy processes, threads of its own
// that run on and on each wait for it in turn, one or another at any time.
TEST(PlatformEventsDeathTest, AStuckGameWithStarvedThreadsOfItsOwnStillEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StartEventsWithPlainQuitSignals();
            CrowdOneCore(3);
            for (int i = 0; i < 16; ++i)
                std::thread([] {
                    for (;;)
                        RunFor(1000);
                }).detach();
            AskToQuit(SIGTERM);
            WaitForTheWatch(false);
        },
        ::testing::ExitedWithCode(1),
        "^The game did not answer the quit request: it has made no progress for [0-9]+ seconds\\. It ends without "
        "writing its files\\.\n$");
}

TEST(PlatformVideoDeathTest, WithNoDisplayTheVideoStartsOnlyWhereItIsAskedToDrawUnseen)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each case in a fresh process: SDL's video starts once a process. No
    // display at all: neither an X nor a Wayland display named, nor a
    // runtime folder where a compositor's socket would be found.
    const auto startsWith = [](const char* driver) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("WAYLAND_SOCKET");
        unsetenv("XDG_RUNTIME_DIR");
        if (driver)
            setenv("SDL_VIDEODRIVER", driver, 1);
        else
            unsetenv("SDL_VIDEODRIVER");
        std::_Exit(ZPlatform::StartVideo() ? 0 : 1);
    };
    EXPECT_EXIT(startsWith(nullptr), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(startsWith("offscreen"), ::testing::ExitedWithCode(0), "");
}

// A start that cannot draw leaves one line for the player, and nothing
// else on the terminal: the display it tried, or that none is named, and
// what to do instead.
TEST(PlatformVideoDeathTest, AFailedVideoStartNamesTheDisplayItTried)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string x = UnansweredDisplay();
    const char* const refusal = "Authorization required, but no authorization protocol specified\n";
    // A runtime folder without a compositor's socket in it.
    const char* const noCompositor = "/nonexistent/palovex-runtime";
    const struct
    {
        const char* what;
        const char* display; // "refusing": a display that refuses the connection
        const char* wayland;
        const char* runtime;
        const char* driver;
        std::string said; // empty: the start can draw
    } cases[] = {
        {"no display named", nullptr, nullptr, nullptr, nullptr, "DISPLAY is not set. "},
        {"an empty DISPLAY", "", nullptr, nullptr, nullptr, "DISPLAY is empty. "},
        {"an X display that does not answer", x.c_str(), nullptr, nullptr, nullptr,
         "the X display \"" + x + "\" (DISPLAY) does not answer. "},
        {"an X display that refuses the connection", "refusing", nullptr, nullptr, nullptr,
         "the X display \"(refusing)\" (DISPLAY) refused the connection (Authorization required, but no "
         "authorization protocol specified). "},
        {"a Wayland display that does not answer", nullptr, "palovex-none", noCompositor, nullptr,
         "the Wayland display \"palovex-none\" (WAYLAND_DISPLAY) does not answer. "},
        {"a Wayland display with no runtime folder", nullptr, "palovex-none", nullptr, nullptr,
         "the Wayland display \"palovex-none\" (WAYLAND_DISPLAY) cannot be reached: XDG_RUNTIME_DIR is not set. "},
        {"the Wayland driver with no runtime folder", nullptr, nullptr, nullptr, "wayland",
         "the Wayland display \"wayland-0\" (WAYLAND_DISPLAY) cannot be reached: XDG_RUNTIME_DIR is not set. "},
        {"both", x.c_str(), "palovex-none", noCompositor, nullptr,
         "the X display \"" + x + "\" (DISPLAY) and the Wayland display \"palovex-none\" (WAYLAND_DISPLAY) do not "
                                  "answer. "},
        {"a video driver SDL does not have", x.c_str(), nullptr, nullptr, "palovex-none",
         "the video driver \"palovex-none\" named by SDL_VIDEODRIVER did not start"},
        {"the dummy driver", x.c_str(), nullptr, nullptr, "dummy",
         "the video driver \"dummy\" named by SDL_VIDEODRIVER shows no picture. "},
        {"the off-screen driver", nullptr, nullptr, nullptr, "offscreen", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case in a fresh process: SDL's video starts once a process.
        // Its whole output is the one line (or nothing).
        EXPECT_EXIT(
            {
                std::string said = c.said;
                const char* display = c.display;
                std::unique_ptr<FakeXDisplay> refusing;
                std::string refusingName;
                if (display && std::string(display) == "refusing")
                {
                    refusing = std::make_unique<FakeXDisplay>(refusal);
                    refusingName = refusing->Name();
                    display = refusingName.c_str();
                    said.replace(said.find("(refusing)"), 10, refusingName);
                }
                for (auto [name, value] : {std::pair{"DISPLAY", display}, std::pair{"WAYLAND_DISPLAY", c.wayland},
                                           std::pair{"XDG_RUNTIME_DIR", c.runtime},
                                           std::pair{"SDL_VIDEODRIVER", c.driver},
                                           std::pair{"WAYLAND_SOCKET", static_cast<const char*>(nullptr)}})
                    value ? setenv(name, value, 1) : unsetenv(name);
                const bool drawn = ZPlatform::CheckCanDraw();
                const std::string line = ZPlatform::GetCannotDrawLine();
                if (!line.empty())
                    std::fprintf(stderr, "%s\n", line.c_str());
                const bool told = line.rfind("No display to show the game on: " + said, 0) == 0 &&
                                  line.find("offscreen") != std::string::npos && line.back() == '.';
                std::_Exit(said.empty() ? (drawn && line.empty() ? 0 : 1) : (!drawn && told ? 0 : 1));
            },
            ::testing::ExitedWithCode(0), c.said.empty() ? "^$" : "^[^\n]*\n$");
    }
}

// What libraries write while a device is asked for is held back from the
// terminal; its first line with text reaches the player as plain text of a
// bounded length.
TEST(PlatformStderrTest, WhatALibraryWroteIsHeldBackAndItsFirstLineMadePlain)
{
    ::testing::internal::CaptureStderr();
    {
        ZStderrCapture held;
        std::fprintf(stderr, "ALSA lib conf.c:4555:(snd_config_update_r) Cannot access file\n");
        EXPECT_EQ(write(STDERR_FILENO, "again\n", 6), 6);
        EXPECT_EQ(held.Finish(), "ALSA lib conf.c:4555:(snd_config_update_r) Cannot access file\nagain\n");
    }
    std::fprintf(stderr, "after\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "after\n");

    const struct
    {
        std::string text;
        std::string line;
    } cases[] = {
        {"Authorization required, but no authorization protocol specified\n\n",
         "Authorization required, but no authorization protocol specified"},
        {"\n \t\r\n  Invalid MIT-MAGIC-COOKIE-1 key\r\nmore\n", "Invalid MIT-MAGIC-COOKIE-1 key"},
        {"\x1b[2Jgone\a", "?[2Jgone?"},
        {std::string(300, 'x'), std::string(ZStderrCapture::kMaxLine, 'x')},
        {std::string(ZStderrCapture::kMaxLine - 1, 'x') + "\xc3\xa9", std::string(ZStderrCapture::kMaxLine - 1, 'x')},
        {"\n  \n", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZStderrCapture::FirstLine(c.text), c.line) << c.text;
}

TEST(PlatformWindowTest, NoWindowIsNeverMinimised)
{
    EXPECT_FALSE(ZPlatform::IsWindowMinimized(nullptr));
}

TEST(PlatformWindowTest, OffscreenDriverHasADisplayToMeasure)
{
    // Headless runs size their default full screen on the off-screen
    // driver's display, as on a desktop.
    ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    i32 width = -1;
    i32 height = -1;
    ASSERT_TRUE(ZPlatform::GetPrimaryDisplaySize(width, height));
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
}

TEST(PlatformFolderTest, ProgramFolderHoldsTheProgram)
{
    char folder[4096];
    ASSERT_TRUE(ZPlatform::GetProgramFolder(folder, sizeof(folder)));
    struct stat info;
    EXPECT_EQ(stat((std::string(folder) + "/platform_tests").c_str(), &info), 0) << folder;

    char tiny[4];
    EXPECT_FALSE(ZPlatform::GetProgramFolder(tiny, sizeof(tiny)));
    EXPECT_STREQ(tiny, "");
}

TEST(PlatformFolderTest, CurrentFolderCanBeChangedAndRead)
{
    char before[4096];
    ASSERT_TRUE(ZPlatform::GetCurrentFolder(before, sizeof(before)));
    TempFolder temp;
    ASSERT_TRUE(ZPlatform::SetCurrentFolder(temp.path.c_str()));
    char now[4096];
    ASSERT_TRUE(ZPlatform::GetCurrentFolder(now, sizeof(now)));
    EXPECT_EQ(std::string(now), temp.path);
    EXPECT_FALSE(ZPlatform::SetCurrentFolder((temp.path + "/missing").c_str()));
    EXPECT_FALSE(ZPlatform::SetCurrentFolder(""));
    ASSERT_TRUE(ZPlatform::SetCurrentFolder(before));
}

TEST(PlatformMessageBoxTest, HeadlessDetection)
{
    struct Case
    {
        const char* display;
        const char* wayland;
        const char* driver;
        bool enabled;
        bool headless;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, true, true},   // no display server
        {":0", nullptr, nullptr, true, false},     // X11 desktop
        {nullptr, "wayland-0", "", true, false},   // Wayland desktop
        {":0", nullptr, "offscreen", true, true},  // offscreen rendering
        {":0", nullptr, "dummy", true, true},
        {":0", nullptr, nullptr, false, true},     // boxes switched off
    };
    for (const Case& c : cases)
    {
        ScopedEnv display("DISPLAY", c.display);
        ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        ScopedEnv driver("SDL_VIDEODRIVER", c.driver);
        ZPlatform::SetMessageBoxesEnabled(c.enabled);
        EXPECT_EQ(ZPlatform::IsHeadless(), c.headless)
            << (c.display ? c.display : "-") << " " << (c.driver ? c.driver : "-") << " " << c.enabled;
    }
    ZPlatform::SetMessageBoxesEnabled(true);
}

TEST(PlatformMessageBoxTest, HeadlessBoxOnlyReportsTheText)
{
    ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(ZPlatform::ShowMessageBox("Warning", "Header\n\n100% done", ZMessageBoxIcon::Warning));
    EXPECT_FALSE(ZPlatform::ShowMessageBox(nullptr, nullptr, ZMessageBoxIcon::Error));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Warning: Header\n\n100% done\n"), std::string::npos);
}

TEST(PlatformNumberTest, NumbersUseAFullStopWhateverTheLocale)
{
    CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no locale with a decimal comma available";
    ZPlatform::UseClassicNumberFormat();
    char text[16];
    std::snprintf(text, sizeof(text), "%.2f", 2.5);
    EXPECT_STREQ(text, "2.50");
    EXPECT_EQ(std::strtod("2.5", nullptr), 2.5);
}

TEST(PlatformProcessDeathTest, TerminateEndsAtOnceWithTheCode)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ZPlatform::TerminateProcess(7), ::testing::ExitedWithCode(7), "");
}
}  // namespace
