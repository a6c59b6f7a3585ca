// The operating-system console window: opening and closing leaves the
// standard streams as they were, its thread is listed while it is open, and
// stopping without a window does nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/ZThreadTagger.h"
#include "game/ZConsoleWindow.h"

namespace
{
// Device and inode together name the file behind a descriptor, so a stream that came back under
// the same number but on another file is noticed.
struct StreamIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const StreamIdentity& o) const { return device == o.device && inode == o.inode; }
};

StreamIdentity Identify(int fd)
{
    struct stat info;
    StreamIdentity id;
    // A descriptor that cannot be queried keeps 0 and 0.
    if (fstat(fd, &info) == 0)
    {
        id.device = info.st_dev;
        id.inode = info.st_ino;
    }
    return id;
}

TEST(ConsoleWindowTest, OpeningAndClosingTwiceLeavesTheStreamsAsTheyWere)
{
    const StreamIdentity in = Identify(STDIN_FILENO);
    const StreamIdentity out = Identify(STDOUT_FILENO);
    const StreamIdentity err = Identify(STDERR_FILENO);
    const u32 threadsBefore = ZThreadTagger::GetInstance()->GetThreadCount();

    // The second round shows that a stopped window can be opened again.
    for (int round = 0; round < 2; ++round)
    {
        ZConsoleWindow* window = ZConsoleWindow::GetInstance();
        ASSERT_NE(window, nullptr);
        // A repeated call hands back the open window instead of making another.
        EXPECT_EQ(ZConsoleWindow::GetInstance(), window);
        const std::string threads(ZThreadTagger::GetInstance()->ListThreads().GetText());
        EXPECT_NE(threads.find("Console Thread ["), std::string::npos) << threads;

        ::testing::internal::CaptureStdout();
        // Capturing began after the window opened, so the text compared is what was written while
        // stopping.
        ZConsoleWindow::Stop();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Exiting...\n");
        EXPECT_EQ(ZConsoleWindow::GetExisting(), nullptr);
        EXPECT_EQ(ZThreadTagger::GetInstance()->GetThreadCount(), threadsBefore);
    }

    EXPECT_TRUE(Identify(STDIN_FILENO) == in);
    EXPECT_TRUE(Identify(STDOUT_FILENO) == out);
    EXPECT_TRUE(Identify(STDERR_FILENO) == err);
    // Nothing leaked: the next descriptor is the lowest free one as before.
    const int probe = dup(STDOUT_FILENO);
    // Descriptors 0 to 2 are the standard streams, and dup takes the lowest free number, so a
    // result below 3 would mean that one of them had been left closed.
    EXPECT_GE(probe, 3);
    close(probe);
}

TEST(ConsoleWindowTest, StoppingWithoutAWindowDoesNothing)
{
    ::testing::internal::CaptureStdout();
    // Stop must neither print its farewell nor create a window just to close it.
    ZConsoleWindow::Stop();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(ZConsoleWindow::GetExisting(), nullptr);
}

TEST(ConsoleWindowTest, LinesWrittenWhileOpenReachStandardOutput)
{
    ZConsoleWindow::GetInstance();
    ::testing::internal::CaptureStdout();
    // Written through the ordinary C stream while the window is open, the line must come out once
    // and ahead of the farewell.
    std::fputs("a log line\n", stdout);
    ZConsoleWindow::Stop();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "a log line\nExiting...\n");
}
}  // namespace
