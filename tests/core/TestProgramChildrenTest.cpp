// A death test's child ends when its test process ends (here: interrupted
// by SIGINT, as Ctrl+C on a run does), whether the child is a fork of the
// test process or runs the program again; it does not run on by itself.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace
{
constexpr char kPidFdVariable[] = "PALOVEX_TEST_CHILD_PID_FD";
constexpr char kStyleVariable[] = "PALOVEX_TEST_CHILD_STYLE";

// Ended: gone, or a zombie left for its new parent to collect.
bool Ended(pid_t pid)
{
    if (kill(pid, 0) != 0)
        return errno == ESRCH;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const size_t name = line.rfind(')');
    return name == std::string::npos || name + 2 >= line.size() || line[name + 2] == 'Z' || line[name + 2] == 'X';
}
} // namespace

// Run by the test below in a program of its own: a death test (of the style
// the environment names) whose child tells its pid and sleeps for ever.
TEST(TestProgramChildrenTest, DISABLED_SleepsInADeathTestChild)
{
    const char* fd = std::getenv(kPidFdVariable);
    const char* style = std::getenv(kStyleVariable);
    ASSERT_TRUE(fd && style);
    GTEST_FLAG_SET(death_test_style, style);
    EXPECT_EXIT(
        {
            const std::string pid = std::to_string(getpid()) + "\n";
            if (write(std::atoi(fd), pid.data(), pid.size()) < 0)
                _exit(2);
            for (;;)
                pause();
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(TestProgramChildrenTest, ADeathTestsChildEndsWithItsTestProcess)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(length, 0);
    self[length] = 0;
    for (const char* style : {"fast", "threadsafe"})
    {
        SCOPED_TRACE(style);
        // Not closed at exec: the program and its death test's child write
        // into it.
        int pids[2];
        ASSERT_EQ(pipe(pids), 0);
        std::fflush(nullptr);
        const pid_t program = fork();
        ASSERT_GE(program, 0);
        if (program == 0)
        {
            close(pids[0]);
            signal(SIGINT, SIG_DFL);
            setenv(kPidFdVariable, std::to_string(pids[1]).c_str(), 1);
            setenv(kStyleVariable, style, 1);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            execl(self, self, "--gtest_filter=TestProgramChildrenTest.DISABLED_SleepsInADeathTestChild",
                  "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pids[1]);
        std::string line;
        char c;
        while (read(pids[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(pids[0]);
        const pid_t child = static_cast<pid_t>(std::atol(line.c_str()));

        kill(program, SIGINT);
        int status = 0;
        while (waitpid(program, &status, 0) < 0 && errno == EINTR)
        {
        }
        ASSERT_GT(child, 0) << "the death test's child never started";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
        // It sleeps for ever unless it is ended; a busy machine may take a
        // while to end it.
        bool ended = false;
        for (int i = 0; i < 600 && !(ended = Ended(child)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_TRUE(ended) << "the death test's child runs on after its test process ended";
        if (!ended)
            kill(child, SIGKILL);
    }
}
