// Every test program keeps to a world of its own, whatever machine and
// environment it runs in:
// - Before any test (and before any other object of the program is made),
//   HOME and TMPDIR point at fresh folders in the temporary folder, and the
//   XDG variables that could name the player's folders elsewhere are
//   removed, so no test reads or writes the developer's own game files
//   ("My Games" under the documents folder), whatever a test does with HOME
//   meanwhile. XDG_CACHE_HOME names a fresh folder there too, so that the
//   GL library's shader cache (and any other library's cache) of the tests
//   and of the programs they start stays out of the developer's.
// - Those folders are removed when the program ends, with all that the tests
//   and their children left in them, however it ends: at a normal end by the
//   program itself, otherwise (Ctrl+C, SIGTERM, SIGHUP, a time-out's
//   SIGKILL, a crash) by a cleaner process started with it, which waits for
//   the program's end. The files gtest captures a test's output in (made in
//   /tmp whatever TMPDIR says) that are still there then go too.
// - Every process a test starts (a death test's child, a forked game, a
//   server) is killed when the process that started it ends, so a run
//   interrupted by Ctrl+C or a time-out leaves nothing running. Forked
//   children get this at the fork; a death test's child that runs this
//   program again gets it at its start.
// - A child's end is told to the process that waits for it: a program
//   started with SIGCHLD ignored (by a service or a script that set it so)
//   puts it back to its default first, since the system would otherwise
//   reap the children itself and every wait for one (a death test's, say)
//   fail.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/TestTempFolder.h"

namespace
{
// Set in every process of a test program's run: the pid of the process
// whose children share its folders.
constexpr char kOwnerVariable[] = "PALOVEX_TEST_PROCESS";

// The files gtest captures a test's standard output or error in.
constexpr char kCaptureFilePrefix[] = "/tmp/gtest_captured_stream.";

// The writing end of the pipe to this process's cleaner (-1: none). Closed
// at exec; forked children keep it, so the cleaner waits for them too.
int g_cleaner = -1;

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

// The cleaner: reads the capture files made (a line "inode path" each)
// until every process that holds the pipe's other end has ended, then
// removes the folder (when given) and those of the files still there.
[[noreturn]] void Clean(int from, const std::string& folder)
{
    std::vector<std::pair<ino_t, std::string>> captures;
    std::string pending;
    for (;;)
    {
        char bytes[4096];
        const ssize_t got = read(from, bytes, sizeof(bytes));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        pending.append(bytes, static_cast<size_t>(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
        {
            const size_t space = pending.find(' ');
            if (space < end)
                captures.emplace_back(static_cast<ino_t>(std::strtoull(pending.c_str(), nullptr, 10)),
                                      pending.substr(space + 1, end - space - 1));
        }
    }
    // A child killed with the program may still be writing into the folder
    // for a moment: removed again until it is gone.
    for (int attempt = 0; !folder.empty() && attempt < 200; ++attempt)
    {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        if (!std::filesystem::exists(folder, error) && !error)
            break;
        usleep(10000);
    }
    for (const auto& [inode, path] : captures)
    {
        struct stat info;
        if (lstat(path.c_str(), &info) == 0 && info.st_ino == inode)
            unlink(path.c_str());
    }
    _exit(0);
}

// Starts this process's cleaner (a grandchild, not a child a test could
// wait for). It ignores the signals a terminal or a script sends a whole
// run (Ctrl+C), so that it outlives the program, and holds none of the
// program's files but its pipe, so that no reader of the program's output
// waits for it.
void StartCleaner(const std::string& folder)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    // Blocked until the cleaner ignores them: a signal to the whole run may
    // come before the cleaner first runs.
    constexpr int kIgnored[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU};
    sigset_t ignored;
    sigset_t mask;
    sigemptyset(&ignored);
    for (int signal : kIgnored)
        sigaddset(&ignored, signal);
    sigprocmask(SIG_BLOCK, &ignored, &mask);
    const pid_t between = fork();
    if (between == 0)
    {
        if (fork() != 0)
            _exit(0);
        for (int signal : kIgnored)
            std::signal(signal, SIG_IGN);
        sigprocmask(SIG_UNBLOCK, &ignored, nullptr);
        const int from = dup2(ends[0], 3);
        const int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            dup2(quiet, fd);
        close_range(static_cast<unsigned>(from) + 1, ~0U, 0);
        Clean(from, folder);
    }
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    close(ends[0]);
    if (between < 0)
    {
        close(ends[1]);
        return;
    }
    while (waitpid(between, nullptr, 0) < 0 && errno == EINTR)
    {
    }
    g_cleaner = ends[1];
}

class TestProcessGuard
{
public:
    TestProcessGuard()
    {
        std::signal(SIGCHLD, SIG_DFL);
        // Run again by a test process of this run (a death test's child):
        // its folders are this one's, and it ends with its parent.
        if (const char* owner = std::getenv(kOwnerVariable))
        {
            const pid_t ownerPid = static_cast<pid_t>(std::atol(owner));
            if (ownerPid == getppid())
            {
                EndWithParent(ownerPid);
                setenv(kOwnerVariable, std::to_string(getpid()).c_str(), 1);
                StartCleaner(std::string());
                pthread_atfork(&BeforeFork, nullptr, &InForkedChild);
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
        // The cache folder is one of the program's own too: the GL library
        // keeps the shaders it compiled in XDG_CACHE_HOME, else in the
        // .cache folder of the home the user database names, whatever HOME
        // says (Mesa: mesa_shader_cache), unless its own variables name
        // another folder.
        const std::string cache = root + "/cache";
        mkdir(cache.c_str(), 0700);
        setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        for (const char* name : {"MESA_SHADER_CACHE_DIR", "MESA_GLSL_CACHE_DIR"})
            unsetenv(name);
        // A Python tool a test runs leaves no bytecode beside it in the
        // source tree.
        setenv("PYTHONDONTWRITEBYTECODE", "1", 1);
        setenv(kOwnerVariable, std::to_string(owner).c_str(), 1);
        // Before the fork handlers: the cleaner does not end with this
        // process.
        StartCleaner(root);
        pthread_atfork(&BeforeFork, nullptr, &InForkedChild);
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

// gtest makes the file it captures a test's output in with mkstemp, in /tmp
// whatever TMPDIR says (and leaves it there when the process ends while it
// captures): each one made is told to the cleaner. Every other caller gets
// mkstemp as it is.
extern "C" int mkstemp(char* name)
{
    const int fd = mkostemp(name, 0);
    if (fd >= 0 && g_cleaner >= 0 && std::strncmp(name, kCaptureFilePrefix, sizeof(kCaptureFilePrefix) - 1) == 0)
    {
        struct stat info;
        char line[256];
        const int length = fstat(fd, &info) == 0
                               ? std::snprintf(line, sizeof(line), "%llu %s\n",
                                               static_cast<unsigned long long>(info.st_ino), name)
                               : -1;
        // One write, whole: writes of a pipe's first 4 KiB do not mix.
        if (length > 0 && static_cast<size_t>(length) < sizeof(line) && write(g_cleaner, line, length) != length)
        {
            // The cleaner is gone: nothing to tell.
        }
    }
    return fd;
}
