// Every test program keeps to a world of its own, whatever machine and
// environment it runs in:
// - Before any test (and before any other object of the program is made),
//   HOME and TMPDIR point at fresh folders in the temporary folder, and the
//   XDG variables that could name the player's folders elsewhere are
//   removed, so no test reads or writes the developer's own game files
//   ("My Games" under the documents folder), whatever a test does with HOME
//   meanwhile. The folders are removed when the program ends, with all that
//   the tests and their children left in them.
// - Every process a test starts (a death test's child, a forked game, a
//   server) is killed when the process that started it ends, so a run
//   interrupted by Ctrl+C or a time-out leaves nothing running. Forked
//   children get this at the fork; a death test's child that runs this
//   program again gets it at its start.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <pthread.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/TestTempFolder.h"

namespace
{
// Set in every process of a test program's run: the pid of the process
// whose children share its folders.
constexpr char kOwnerVariable[] = "PALOVEX_TEST_PROCESS";

// Kills this process when its parent ends, and at once when that happened
// already (the parent's pid is then no longer the parent's).
void EndWithParent(pid_t parent)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        raise(SIGKILL);
}

pid_t g_forkingProcess = 0;
void BeforeFork()
{
    g_forkingProcess = getpid();
}
void InForkedChild()
{
    EndWithParent(g_forkingProcess);
}

// Whether this process is a death test's child (gtest runs the program
// again with this flag).
bool IsDeathTestChild()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string line{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return line.find("--gtest_internal_run_death_test") != std::string::npos;
}

class TestProcessGuard
{
public:
    TestProcessGuard()
    {
        pthread_atfork(&BeforeFork, nullptr, &InForkedChild);

        // Run again by a test process of this run (a death test's child):
        // its folders are this one's, and it ends with its parent.
        if (const char* owner = std::getenv(kOwnerVariable))
        {
            const pid_t ownerPid = static_cast<pid_t>(std::atol(owner));
            if (ownerPid == getppid())
            {
                EndWithParent(ownerPid);
                setenv(kOwnerVariable, std::to_string(getpid()).c_str(), 1);
                return;
            }
            // A death test's child whose test process has ended already.
            if (IsDeathTestChild())
                raise(SIGKILL);
        }

        const std::string base = TestTempBase();
        std::string pattern = base + "/palovex-tests-XXXXXX";
        if (!mkdtemp(pattern.data()))
        {
            std::fprintf(stderr, "The tests cannot make their folder in the temporary folder %s (TMPDIR): %s\n",
                         base.c_str(), std::strerror(errno));
            std::_Exit(1);
        }
        root = pattern;
        owner = getpid();
        const std::string home = root + "/home";
        const std::string temp = root + "/tmp";
        // Open to every user, as the temporary folder is: a test may hand
        // a folder it makes there to another user.
        chmod(root.c_str(), 0755);
        mkdir(home.c_str(), 0700);
        mkdir(temp.c_str(), 0755);
        setenv("HOME", home.c_str(), 1);
        setenv("TMPDIR", temp.c_str(), 1);
        // The documents folder is then HOME's (XDG_CONFIG_HOME would name
        // the user-dirs.dirs that names it).
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            unsetenv(name);
        setenv(kOwnerVariable, std::to_string(owner).c_str(), 1);
    }

    ~TestProcessGuard()
    {
        // Not in a forked child that ends with exit(): the folders are its
        // parent's.
        if (root.empty() || getpid() != owner)
            return;
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    TestProcessGuard(const TestProcessGuard&) = delete;
    TestProcessGuard& operator=(const TestProcessGuard&) = delete;

private:
    std::string root;
    pid_t owner = 0;
};

// Made before every object of the program without a priority, so removed
// after all of them (the log's last lines go into the folder first).
__attribute__((init_priority(101))) TestProcessGuard g_guard;
} // namespace
