/*
 * Tests the log by reading back the file it leaves in a temporary home folder and by capturing
 * standard output. The fixture drops the log object before and after a test, so a test starts as a
 * new run with the enabled query installed and the global timer initialised. The tests write
 * lines, then read the file whole, cutting it at CR LF or skipping the fixed-width stamp to reach
 * the text. The enabled and folder queries are process-wide hooks, which is why the fixture also
 * clears them.
 */
#include "core/ZLog.h"

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/ZFileUtil.h"
#include "core/ZTempHome.h"
#include "core/ZTimer.h"

namespace
{
bool gLoggingOn = true;
bool LoggingOn()
{
    return gLoggingOn;
}

class ZLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A log object left by earlier code would not start the file again, so it is dropped
        // before anything is logged.
        ZLog::DestroyInstance();
        // One test switches this flag off, and a global outlives the fixture object.
        gLoggingOn = true;
        ZLog::SetEnabledQuery(LoggingOn);
        ZTimer::GetGlobalTimer().Init();
    }

    void TearDown() override
    {
        ZLog::SetEnabledQuery(nullptr);
        ZLog::SetFolderQuery(nullptr);
        ZLog::DestroyInstance();
    }

    std::string LogPath() const { return home.Path() + "/Documents/My Games/ZOLT Core/Logs/Log.txt"; }
    std::string LogText() const { return ZTempHome::ReadFile(LogPath()); }

    // Cuts only at CR LF, so a lone LF stays inside its line. "a\r\nb\r\n" gives a and b with
    // start at 6, the full size; "a\r\nb" stops with start at 3 of 4 and fails the check.
    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
            lines.push_back(text.substr(start, at - start));
        EXPECT_EQ(start, text.size()) << "text after the last CR LF";
        return lines;
    }

    ZTempHome home;
};

// The stamp is 5 digits, a point, 4 digits, a colon and a space: 12 characters, the offset that
// the substr(12) calls rely on.
const std::regex kStamped(R"(\d{5}\.\d{4}: (.*))");
} // namespace

TEST_F(ZLogTest, LinesAreStampedAndTheFirstLineOfARunRewritesTheFile)
{
    // If the log appended, the split below would find three lines instead of two.
    home.WriteFile("Documents/My Games/ZOLT Core/Logs/Log.txt", "previous run\r\n");
    ZLog::LogLine("first");
    ZLog::LogLine("second");
    std::vector<std::string> lines = Lines(LogText());
    ASSERT_EQ(lines.size(), 2u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[0], m, kStamped)) << lines[0];
    EXPECT_EQ(m[1], "first");
    ASSERT_TRUE(std::regex_match(lines[1], m, kStamped)) << lines[1];
    EXPECT_EQ(m[1], "second");

    // A new run (a new log object) starts the file again.
    ZLog::DestroyInstance();
    ZLog::LogLine("next run");
    lines = Lines(LogText());
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_TRUE(std::regex_match(lines[0], m, kStamped));
    EXPECT_EQ(m[1], "next run");
}

TEST_F(ZLogTest, TextIsWrittenUnchangedToFileAndStandardOutput)
{
    // The percent signs would change if the text were used as a format string, and the inner LF
    // must not become CR LF.
    const char* text = "100% done %s %d\nsecond line";
    testing::internal::CaptureStdout();
    ZLog::LogLine(text);
    const std::string echoed = testing::internal::GetCapturedStdout();

    const std::string file = LogText();
    ASSERT_EQ(file.size(), 12 + std::strlen(text) + 2);
    EXPECT_EQ(file.substr(12), std::string(text) + "\r\n");
    EXPECT_EQ(echoed, file);
}

TEST_F(ZLogTest, StampIsTheGlobalTimersTime)
{
    ZLog* log = ZLog::GetInstance();
    log->Print("at start");
    EXPECT_EQ(LogText().substr(0, 12), "00000.0000: ");
}

TEST_F(ZLogTest, NothingIsLoggedWithoutTheGameObjectOrWithLoggingOff)
{
    ZLog::SetEnabledQuery(nullptr);
    ZLog::LogLine("no game object");
    ZLog::LogToFile("no game object");
    gLoggingOn = false;
    ZLog::SetEnabledQuery(LoggingOn);
    testing::internal::CaptureStdout();
    ZLog::LogLine("logging off");
    ZLog::LogToFile("logging off");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // One check covers both halves of the test: a suppressed line must not even create the file.
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
}

TEST_F(ZLogTest, LogToFileWritesOnlyTheFile)
{
    testing::internal::CaptureStdout();
    ZLog::LogToFile("file only");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(LogText().substr(12), "file only\r\n");
}

TEST_F(ZLogTest, FolderComesFromTheGameObjectsHook)
{
    ZLog::SetFolderQuery([](char* out, u32 size) {
        return ZFileUtil::GetUserFolderPath("Logs/", out, size, "Other Product", true);
    });
    ZLog::LogLine("here");
    EXPECT_EQ(ZTempHome::ReadFile(home.Path() + "/Documents/My Games/Other Product/Logs/Log.txt").substr(12),
              "here\r\n");
}

TEST_F(ZLogTest, LinesOfConcurrentWritersNeverMix)
{
    const int kThreads = 8;
    const int kLines = 200;
    testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Each thread has its own letter and length, from 200 times a for thread 0 to 550
            // times h for thread 7, so a line mixed from two threads fails the pattern or the
            // comparison of the body.
            const std::string body = "thread " + std::to_string(t) + " " + std::string(200 + t * 50, 'a' + t);
            for (int i = 0; i < kLines; ++i)
                ZLog::LogLine((body + " #" + std::to_string(i)).c_str());
        });
    for (std::thread& t : threads)
        t.join();
    // The text is dropped; the call only ends the capture, after the joins so that no thread is
    // still printing.
    testing::internal::GetCapturedStdout();

    const std::vector<std::string> lines = Lines(LogText());
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    // Holds the line number expected next from each thread, so the threads may interleave in any
    // way.
    std::vector<int> next(kThreads, 0);
    for (const std::string& line : lines)
    {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, kStamped)) << line;
        std::istringstream words(m[1]);
        std::string word, body, number;
        int t = -1;
        words >> word >> t >> body >> number;
        // These bounds must hold before t is used as an index into next.
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(body, std::string(200 + t * 50, 'a' + t));
        // Each thread's lines keep their order.
        EXPECT_EQ(number, "#" + std::to_string(next[t]++));
    }
}
