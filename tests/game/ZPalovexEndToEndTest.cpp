// End to end: the real program, headless, with its home in a temporary
// folder. It starts, runs frames, receives a quit request (SIGTERM, which
// the event pump turns into a quit event) and writes its files on the way
// out.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "GameTestUtil.h"

namespace
{
std::string ProgramPath()
{
    return BuildRunFolder() + "palovex";
}

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

bool MakeFolders(const std::string& path)
{
    return std::system(("mkdir -p '" + path + "'").c_str()) == 0;
}

class PalovexProcess
{
public:
    // Starts the program with HOME in the folder and output into a file.
    bool Start(const std::string& program, const std::string& home, const std::string& outputFile)
    {
        pid = fork();
        if (pid < 0)
            return false;
        if (pid == 0)
        {
            const int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0)
            {
                dup2(fd, STDOUT_FILENO);
                dup2(fd, STDERR_FILENO);
                close(fd);
            }
            setenv("HOME", home.c_str(), 1);
            unsetenv("XDG_CONFIG_HOME");
            unsetenv("XDG_DOCUMENTS_DIR");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            // Run from elsewhere: the program moves to its own folder.
            if (chdir("/") != 0)
                _exit(126);
            execl(program.c_str(), program.c_str(), "TestLoc", static_cast<char*>(nullptr));
            _exit(127);
        }
        return true;
    }

    // Polls until the predicate holds or the process ended (bounded).
    template <class Pred>
    bool WaitFor(Pred pred)
    {
        for (int i = 0; i < 6000; ++i)
        {
            if (pred())
                return true;
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
            {
                exited = true;
                exitStatus = status;
                return pred();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Sends SIGTERM and waits for the end (bounded; killed after that).
    int Terminate()
    {
        if (exited)
            return exitStatus;
        kill(pid, SIGTERM);
        for (int i = 0; i < 6000; ++i)
        {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
            {
                exited = true;
                exitStatus = status;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &exitStatus, 0);
        exited = true;
        return -1;
    }

    ~PalovexProcess()
    {
        if (pid > 0 && !exited)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    pid_t pid = -1;
    bool exited = false;
    int exitStatus = 0;
};

class PalovexEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program = ProgramPath();
        ASSERT_TRUE(Exists(program)) << "the program is not built: " << program;
        product = home.path + "/Documents/My Games/Palovex";
    }

    std::string Config() const { return product + "/Config/Config.ini"; }
    std::string History() const { return product + "/Config/ConsoleMemory.txt"; }
    std::string Log() const { return product + "/Logs/Log.txt"; }

    TempFolder home;
    std::string program;
    std::string product;
};

TEST_F(PalovexEndToEndTest, RunsFramesAndWritesItsFilesOnQuit)
{
    // A player who switched logging on and has a console history.
    ASSERT_TRUE(MakeFolders(product + "/Config"));
    ASSERT_TRUE(WriteFileBytes(Config(), "DoLogging: true\r\n\r\n[Audio]\r\nMasterVolume: 0.25\r\n"));
    ASSERT_TRUE(WriteFileBytes(History(), "MemoryLine00: listconfig\r\nMemoryLine01: set fov 90\r\n"));

    PalovexProcess palovex;
    ASSERT_TRUE(palovex.Start(program, home.path, home.File("output.txt")));

    // Frames run: start-up throttling ends once the frame rate settled.
    ASSERT_TRUE(palovex.WaitFor([&] {
        return ReadFileBytes(Log()).find("#### Startup throttling threshold reached.") != std::string::npos;
    })) << ReadFileBytes(home.File("output.txt"));

    const int status = palovex.Terminate();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string log = ReadFileBytes(Log());
    for (const char* line : {"ZBaseGame::preinit", "ZBaseGame::init", "ZBaseGame::postinit",
                             "Running command line arguments (first pass)...", "#### Initialization took ",
                             "Running command line arguments (second pass)...", "Exiting"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // Started from "/", the program still found the engine package and the
    // version file in it, next to itself.
    EXPECT_NE(log.find("Palovex (0.01."), std::string::npos);
    EXPECT_NE(log.find(") ZOLT Game Engine (1.08."), std::string::npos);
    EXPECT_EQ(log.find("No stream source was found"), std::string::npos);

    const std::string config = ReadFileBytes(Config());
    EXPECT_EQ(config.rfind("Language: \r\n", 0), 0u) << config.substr(0, 200);
    EXPECT_NE(config.find("DoLogging: true\r\n"), std::string::npos);
    EXPECT_NE(config.find("\r\n[Audio]\r\nMasterVolume: 0.250000\r\n"), std::string::npos);
    EXPECT_NE(config.find("DeadlockCheckTime: 10.000000\r\n"), std::string::npos);

    const std::string history = ReadFileBytes(History());
    EXPECT_NE(history.find("MemoryLine00: listconfig"), std::string::npos) << history;
    EXPECT_NE(history.find("MemoryLine01: set fov 90"), std::string::npos) << history;
}

TEST_F(PalovexEndToEndTest, FirstRunWritesItsConfigurationWithLoggingOff)
{
    PalovexProcess palovex;
    ASSERT_TRUE(palovex.Start(program, home.path, home.File("output.txt")));
    // The configuration file is written during start-up, after the quit
    // request can be received.
    ASSERT_TRUE(palovex.WaitFor([&] { return Exists(Config()); }));

    const int status = palovex.Terminate();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string config = ReadFileBytes(Config());
    EXPECT_NE(config.find("DoLogging: false\r\n"), std::string::npos) << config.substr(0, 400);
    EXPECT_TRUE(Exists(History()));
    // The game's own settings and its bindings file.
    EXPECT_NE(config.find("\r\n[CRT]\r\nPixelAspectRatio: "), std::string::npos);
    EXPECT_NE(config.find("FOV: 15.000000\r\n"), std::string::npos);
    EXPECT_TRUE(Exists(product + "/Config/ControlBindings.bnd"));
    EXPECT_TRUE(Exists(product + "/Saves"));
}
}  // namespace
