// A test program keeps out of the home, the cache folder and the temporary
// folder it is started with: what its tests write goes into folders of its
// own in the temporary folder, which are gone once it ended, however it
// ended (its end, Ctrl+C, SIGTERM, SIGHUP, a time-out's SIGKILL), together
// with the file gtest captured a test's output in (made in /tmp).
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/ChildProcess.h"
#include "common/ProcessTree.h"
#include "common/TestTempFolder.h"

namespace
{
constexpr char kFoldersReportVariable[] = "PALOVEX_TEST_FOLDERS_REPORT_FD";
constexpr char kFoldersHoldVariable[] = "PALOVEX_TEST_FOLDERS_HOLD";

bool WriteSmallFile(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::ofstream out(path, std::ios::binary);
    out << "written by a test\n";
    return static_cast<bool>(out);
}

// The paths under a folder, one a line; empty when it holds nothing.
std::string Contents(const std::string& folder)
{
    std::string listed;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        listed += it->path().string() + "\n";
    return listed;
}

bool Gone(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}
} // namespace

// Run by the test below in a program of its own: writes into the documents
// folder under HOME (where the game keeps a player's files), into the cache
// folder (as the GL library does its shader cache), into TMPDIR and into a
// test folder made there, starts capturing its standard output, tells the
// capture file's path and then ends with the capture running, or sleeps
// until it is ended when asked to.
TEST(TestProgramFoldersTest, DISABLED_WritesItsFoldersAndCapturesItsOutput)
{
    const char* fd = std::getenv(kFoldersReportVariable);
    ASSERT_TRUE(fd);
    const std::string home = std::getenv("HOME");
    ASSERT_TRUE(WriteSmallFile(home + "/Documents/My Games/Palovex/Config/Config.ini"));
    const char* cache = std::getenv("XDG_CACHE_HOME");
    ASSERT_TRUE(WriteSmallFile((cache ? std::string(cache) : home + "/.cache") + "/mesa_shader_cache/00/cached"));
    ASSERT_TRUE(WriteSmallFile(TestTempBase() + "/written.txt"));
    const std::string folder = MakeTestTempFolder("zolt-test");
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(WriteSmallFile(folder + "/written.txt"));
    testing::internal::CaptureStdout();
    char capture[4096];
    const ssize_t length = readlink("/proc/self/fd/1", capture, sizeof(capture) - 1);
    ASSERT_GT(length, 0);
    const std::string line = std::string(capture, static_cast<size_t>(length)) + "\n";
    ASSERT_EQ(write(std::atoi(fd), line.data(), line.size()), static_cast<ssize_t>(line.size()));
    if (std::getenv(kFoldersHoldVariable))
        for (;;)
            pause();
}

TEST(TestProgramFoldersTest, LeavesTheHomeAndTemporaryFolderItIsGivenAsTheyWereHoweverItEnds)
{
    // A signal but SIGKILL goes to the program's process group, as Ctrl+C
    // on a terminal does; SIGKILL to the program alone, as from a time-out.
    const struct
    {
        const char* how;
        int signal; // 0: it ends by itself
    } cases[] = {{"its end", 0}, {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGKILL", SIGKILL}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.how);
        const std::string home = MakeTestTempFolder("a player's home");
        const std::string temp = MakeTestTempFolder("a developer's tmp");
        ASSERT_FALSE(home.empty() || temp.empty());
        ProcessTree run;
        const std::string capture = run.StartThisTest(
            "TestProgramFoldersTest.DISABLED_WritesItsFoldersAndCapturesItsOutput", kFoldersReportVariable, [&] {
                setenv("HOME", home.c_str(), 1);
                setenv("TMPDIR", temp.c_str(), 1);
                setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
                setenv("XDG_DOCUMENTS_DIR", (home + "/Documents").c_str(), 1);
                setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
                if (c.signal)
                    setenv(kFoldersHoldVariable, "1", 1);
            });
        run.Signal(c.signal);
        // The program and all it started have ended.
        const ProcessTree::End end = run.WaitForAll();
        EXPECT_EQ(end.stuck, "");
        ASSERT_FALSE(capture.empty()) << "the program did not get as far as its capture, status " << end.status;
        if (c.signal)
            EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == c.signal) << "status " << end.status;
        else
            EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << "status " << end.status;

        EXPECT_EQ(Contents(home), "") << "the program wrote into the home it was given";
        EXPECT_EQ(Contents(temp), "") << "left in the temporary folder it was given";
        EXPECT_EQ(capture.rfind("/tmp/gtest_captured_stream.", 0), 0u) << capture;
        EXPECT_TRUE(Gone(capture)) << "left " << capture;
        std::error_code error;
        std::filesystem::remove_all(home, error);
        std::filesystem::remove_all(temp, error);
    }
}
