// End to end: the real program, headless, with its home in a temporary
// folder. It starts, runs frames, receives a quit request (SIGTERM, which
// the event pump turns into a quit event) and writes its files on the way
// out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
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
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return !error;
}

// Every file under the folder (by its path there) with its bytes, and
// every folder (with no bytes).
std::map<std::string, std::string> FolderContents(const std::string& folder)
{
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        const std::string path = entry.path().string().substr(folder.size());
        contents[path] = entry.is_regular_file() ? ReadFileBytes(entry.path().string()) : "(folder)";
    }
    return contents;
}

// The size lines of a Config.ini.
std::string SizeLines(const std::string& config)
{
    std::string sizes;
    for (const char* name : {"WidthWindowed: ", "HeightWindowed: ", "WidthFullscreen: ", "HeightFullscreen: "})
    {
        const size_t at = config.find(std::string("\r\n") + name);
        sizes += at == std::string::npos ? std::string(name) + "(none)\n"
                                         : config.substr(at + 2, config.find("\r\n", at + 2) - at - 2) + "\n";
    }
    return sizes;
}

// Environment a start is given beyond the test's own: a name with its
// value, or with null to remove it.
using Environment = std::vector<std::pair<const char*, const char*>>;

// A start on a display: with that DISPLAY (none for null), no video driver
// named and no Wayland compositor (it is found in the runtime folder even
// with WAYLAND_DISPLAY unset).
Environment OnDisplay(const char* display)
{
    return {{"XDG_RUNTIME_DIR", nullptr}, {"SDL_VIDEODRIVER", nullptr}, {"DISPLAY", display}};
}

// An Xvfb display without the GLX extension: an X display on which no
// OpenGL can be had, as on some remote and virtual desktops. Ended with the
// scope.
class DisplayWithoutOpenGL
{
public:
    DisplayWithoutOpenGL()
    {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0)
            return;
        pid = fork();
        if (pid == 0)
        {
            // Ends with the test, however that ends.
            ResetSignalsForChild();
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            // Xvfb writes the number of the display it took once it answers.
            const std::string fd = std::to_string(dup(ready[1]));
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-extension", "GLX", "-nolisten", "tcp", "-screen",
                   "0", "320x240x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        std::string number;
        char c;
        while (pid > 0 && read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (!number.empty())
            name = ":" + number;
    }
    ~DisplayWithoutOpenGL()
    {
        if (pid > 0)
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }

    // As DISPLAY names it; empty when Xvfb did not start.
    std::string name;

private:
    pid_t pid = -1;
};

class PalovexProcess
{
public:
    // Starts the program with HOME in the folder, standard output and
    // error into the file (error into its own file when one is given), on
    // the off-screen driver and the dummy sound driver unless the
    // environment given says otherwise.
    bool Start(const std::string& program, const std::string& home, const std::string& outputFile,
               const Environment& environment = {}, const std::string& errorFile = std::string())
    {
        pid = fork();
        if (pid < 0)
            return false;
        if (pid == 0)
        {
            // Started as from a terminal: SIGINT and SIGQUIT end it even
            // where the test was started with them ignored.
            ResetSignalsForChild();
            const int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0)
            {
                dup2(fd, STDOUT_FILENO);
                dup2(fd, STDERR_FILENO);
                close(fd);
            }
            if (!errorFile.empty())
            {
                const int errorFd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (errorFd >= 0)
                {
                    dup2(errorFd, STDERR_FILENO);
                    close(errorFd);
                }
            }
            setenv("HOME", home.c_str(), 1);
            unsetenv("XDG_CONFIG_HOME");
            unsetenv("XDG_DOCUMENTS_DIR");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("WAYLAND_SOCKET");
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            for (const auto& [name, value] : environment)
                value ? setenv(name, value, 1) : unsetenv(name);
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

// With logging off a start prints nothing on its terminal (the log's
// first lines, written before Config.ini is read, go to the file alone);
// with logging on the terminal shows the log's lines from the first (all
// but those the log keeps for the file, as the window's messages).
TEST_F(PalovexEndToEndTest, TheTerminalShowsTheLogOnlyWhenLoggingIsOn)
{
    struct Case
    {
        const char* config;  // null: no Config.ini (a first start)
        bool logging;
    };
    for (const Case& c : {Case{nullptr, false}, Case{"DoLogging: false\r\n", false},
                          Case{"DoLogging: true\r\n", true}})
    {
        SCOPED_TRACE(c.config ? c.config : "(no Config.ini)");
        TempFolder caseHome;
        const std::string caseProduct = caseHome.path + "/Documents/My Games/Palovex";
        const std::string config = caseProduct + "/Config/Config.ini";
        if (c.config)
        {
            ASSERT_TRUE(MakeFolders(caseProduct + "/Config"));
            ASSERT_TRUE(WriteFileBytes(config, c.config));
        }
        const std::string output = home.File("output.txt");
        const std::string errors = home.File("errors.txt");
        PalovexProcess palovex;
        ASSERT_TRUE(palovex.Start(program, caseHome.path, output, {}, errors));
        // Past the reading of Config.ini (a first start writes it there),
        // then frames for a while.
        const std::string log = caseProduct + "/Logs/Log.txt";
        ASSERT_TRUE(palovex.WaitFor([&] {
            return Exists(config) && ReadFileBytes(log).find("Loading config vars from file...") != std::string::npos;
        }));
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const int status = palovex.Terminate();
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);

        EXPECT_EQ(ReadFileBytes(errors), "");
        const std::string shown = ReadFileBytes(output);
        if (!c.logging)
        {
            EXPECT_EQ(shown, "");
            // The file still has the start-up's first lines.
            EXPECT_EQ(ReadFileBytes(log).find("ZBaseGame::preinit"), 12u);
            continue;
        }
        EXPECT_EQ(shown.find("ZBaseGame::preinit\r\n"), 12u) << shown.substr(0, 400);
        for (const char* line : {"Loading config vars from file...\r\n", "ZBaseGame::init\r\n", "#### Initialization took "})
            EXPECT_NE(shown.find(line), std::string::npos) << line;
    }
}

// A start that cannot draw (no display named, one that does not answer or
// never answers, a video driver that shows nothing, a display without
// OpenGL) says so in one line and ends with status 1 before its start-up:
// the player's folder stays as it was, with no Config.ini measured without
// a display, and the next start with a display writes the sizes a first
// start writes.
TEST_F(PalovexEndToEndTest, AStartThatCannotDrawEndsWithOneLineAndLeavesThePlayersFolderAsItWas)
{
    const std::string unanswered = UnansweredDisplay();
    const FakeXDisplay silent;
    ASSERT_TRUE(silent.Listening());
    const std::string hung = silent.Name();
    const DisplayWithoutOpenGL withoutOpenGL;
    ASSERT_FALSE(withoutOpenGL.name.empty()) << "Xvfb did not start";
    const std::string noDisplay = "No display to show the game on: ";
    const struct
    {
        const char* what;
        Environment environment;
        std::string said;
        const char* config; // the player's Config.ini before, if any
    } cases[] = {
        {"no DISPLAY, a fresh home", OnDisplay(nullptr), noDisplay + "DISPLAY is not set", nullptr},
        {"no DISPLAY, a hand-written Config.ini", OnDisplay(nullptr), noDisplay + "DISPLAY is not set",
         "; mine\n[Video]\nWidthFullscreen: 1e40\nHeightFullscreen: 720"},
        {"a DISPLAY that does not answer, a fresh home", OnDisplay(unanswered.c_str()),
         noDisplay + "the X display \"" + unanswered + "\" (DISPLAY) does not answer", nullptr},
        {"a DISPLAY that does not answer, a hand-written Config.ini", OnDisplay(unanswered.c_str()),
         noDisplay + "the X display \"" + unanswered + "\" (DISPLAY) does not answer",
         "DoLogging: true\r\n[Video]\r\nFullscreen: false\r\nWidthWindowed: 800\r\nHeightWindowed: 600\r\n"},
        {"the dummy video driver, a hand-written Config.ini", {{"SDL_VIDEODRIVER", "dummy"}},
         noDisplay + "the video driver \"dummy\" named by SDL_VIDEODRIVER shows no picture",
         "; mine\n[Video]\nWidthFullscreen: 1920\nHeightFullscreen: 1080\n"},
        {"an X display without OpenGL, a hand-written Config.ini", OnDisplay(withoutOpenGL.name.c_str()),
         "No graphics device to show the game on: OpenGL 3.3 could not be had on the X display \"" +
             withoutOpenGL.name + "\" (DISPLAY)",
         "; mine\n[Video]\nWidthFullscreen: 1920\nHeightFullscreen: 1080\n"},
        {"a DISPLAY that never answers, a fresh home", OnDisplay(hung.c_str()),
         noDisplay + "the X display \"" + hung + "\" (DISPLAY) did not answer within 5 seconds", nullptr},
    };
    int number = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder caseHome;
        const std::string caseProduct = caseHome.path + "/Documents/My Games/Palovex";
        if (c.config)
        {
            ASSERT_TRUE(MakeFolders(caseProduct + "/Config"));
            ASSERT_TRUE(WriteFileBytes(caseProduct + "/Config/Config.ini", c.config));
        }
        const std::string output = home.File("case" + std::to_string(++number) + ".txt");
        const auto before = FolderContents(caseHome.path);

        PalovexProcess palovex;
        ASSERT_TRUE(palovex.Start(program, caseHome.path, output, c.environment));
        ASSERT_TRUE(palovex.WaitFor([&] { return palovex.exited; })) << "it did not end";
        ASSERT_TRUE(WIFEXITED(palovex.exitStatus)) << "status " << palovex.exitStatus;
        EXPECT_EQ(WEXITSTATUS(palovex.exitStatus), 1);

        const std::string said = ReadFileBytes(output);
        EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
        EXPECT_NE(said.find("SDL_VIDEODRIVER"), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line:\n" << said;
        EXPECT_EQ(said.find("Error"), std::string::npos) << said;
        EXPECT_TRUE(FolderContents(caseHome.path) == before) << "the home changed";
    }

    // A start with the off-screen driver after one without a display writes
    // what a first start in an untouched home writes.
    const auto sizesOfAStart = [&](const std::string& startHome, const char* what) {
        const std::string config = startHome + "/Documents/My Games/Palovex/Config/Config.ini";
        PalovexProcess palovex;
        EXPECT_TRUE(palovex.Start(program, startHome, startHome + "/output.txt"));
        EXPECT_TRUE(palovex.WaitFor([&] { return Exists(config); })) << what;
        palovex.Terminate();
        return SizeLines(ReadFileBytes(config));
    };
    TempFolder afterNoDisplay;
    {
        PalovexProcess palovex;
        ASSERT_TRUE(palovex.Start(program, afterNoDisplay.path, home.File("no-display.txt"), OnDisplay(nullptr)));
        ASSERT_TRUE(palovex.WaitFor([&] { return palovex.exited; }));
    }
    const std::string normal = sizesOfAStart(home.path, "a first start");
    EXPECT_EQ(normal.find("(none)"), std::string::npos) << normal;
    EXPECT_EQ(sizesOfAStart(afterNoDisplay.path, "a start after one without a display"), normal);
}

// While a start waits for a display that never answers, Ctrl+C (SIGINT)
// and SIGTERM end it at once, as they end any program that waits, with
// nothing on its terminal and the player's folder as it was.
TEST_F(PalovexEndToEndTest, AStartWaitingForADisplayEndsAtInterruptOrTerminate)
{
    for (int signal : {SIGINT, SIGTERM})
    {
        SCOPED_TRACE(signal);
        const FakeXDisplay silent;
        ASSERT_TRUE(silent.Listening());
        const std::string display = silent.Name();
        TempFolder caseHome;
        const auto before = FolderContents(caseHome.path);
        const std::string output = home.File("signal" + std::to_string(signal) + ".txt");

        PalovexProcess palovex;
        ASSERT_TRUE(palovex.Start(program, caseHome.path, output, OnDisplay(display.c_str())));
        ASSERT_TRUE(palovex.WaitFor([&] { return silent.Connected(); })) << "it did not ask the display";
        ASSERT_FALSE(palovex.exited);
        kill(palovex.pid, signal);
        ASSERT_TRUE(palovex.WaitFor([&] { return palovex.exited; })) << "the signal did not end it";
        EXPECT_TRUE(WIFSIGNALED(palovex.exitStatus) && WTERMSIG(palovex.exitStatus) == signal)
            << "status " << palovex.exitStatus;
        EXPECT_EQ(ReadFileBytes(output), "");
        EXPECT_TRUE(FolderContents(caseHome.path) == before) << "the home changed";
    }
}

// On a machine without a sound device (no sound card, no sound server;
// ALSA's configuration missing too, so that a card there would not open
// either) the start says so in one line on its terminal and one in its
// log, prints nothing else about sound, and the game plays on. The machine
// is made so for the game, whatever this one has: a seam preloaded into it
// hides the sound cards, the sound servers' sockets and the OSS device,
// and the variables naming a server or device are removed.
TEST_F(PalovexEndToEndTest, AStartWithNoSoundDeviceSaysSoInOneLineAndPlaysOn)
{
    ASSERT_TRUE(MakeFolders(product + "/Config"));
    ASSERT_TRUE(WriteFileBytes(Config(), "DoLogging: true\r\n"));
    // Before any other preloaded library, found by name in its folder:
    // LD_PRELOAD splits at spaces, which the build folder's path may have.
    const char* const preloaded = std::getenv("LD_PRELOAD");
    const char* const libraries = std::getenv("LD_LIBRARY_PATH");
    const std::string preload = std::string("no_sound_device.so") + (preloaded ? std::string(" ") + preloaded : "");
    const std::string libraryPath = std::string(PALOVEX_SEAM_DIR) + (libraries ? std::string(":") + libraries : "");
    PalovexProcess palovex;
    const std::string output = home.File("output.txt");
    const std::string errors = home.File("errors.txt");
    ASSERT_TRUE(palovex.Start(program, home.path, output,
                              {{"SDL_AUDIODRIVER", nullptr},
                               {"LD_PRELOAD", preload.c_str()},
                               {"LD_LIBRARY_PATH", libraryPath.c_str()},
                               {"XDG_RUNTIME_DIR", nullptr},
                               {"PULSE_SERVER", nullptr},
                               {"PIPEWIRE_REMOTE", nullptr},
                               {"PIPEWIRE_RUNTIME_DIR", nullptr},
                               {"AUDIODEV", nullptr},
                               {"AUDIODEVICE", nullptr},
                               {"ALSA_CONFIG_PATH", "/nonexistent/palovex-alsa.conf"}},
                              errors));
    ASSERT_TRUE(palovex.WaitFor([&] { return ReadFileBytes(Log()).find("#### Initialization took ") != std::string::npos; }))
        << ReadFileBytes(errors);
    const int status = palovex.Terminate();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // Lines that hold any of the words, compared without case.
    const auto linesWith = [](const std::string& text, std::initializer_list<const char*> words) {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size())
        {
            const size_t end = std::min(text.find('\n', start), text.size());
            const std::string piece = text.substr(start, end - start);
            std::string lower = piece;
            for (char& ch : lower)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            for (const char* word : words)
                if (lower.find(word) != std::string::npos)
                {
                    lines.push_back(piece);
                    break;
                }
            start = end + 1;
        }
        return lines;
    };
    EXPECT_EQ(linesWith(ReadFileBytes(errors), {"sound", "alsa"}),
              std::vector<std::string>{"No sound device was found: the game plays without sound."});
    // Standard output is the log's echo; neither says more about the
    // device than the one line in the log.
    const std::string log = ReadFileBytes(Log());
    for (const std::string& text : {ReadFileBytes(output), log})
        EXPECT_EQ(linesWith(text, {"alsa", "directsound", "sounderr", "sound buffer"}), std::vector<std::string>{})
            << text;
    const std::vector<std::string> logged = linesWith(log, {"no sound device"});
    ASSERT_EQ(logged.size(), 1u) << log;
    EXPECT_NE(logged[0].find(": No sound device was found ("), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("): the game plays without sound.\r"), std::string::npos) << logged[0];
}
// A sound driver the run names that gives no device: the line names it and
// what named it.
TEST_F(PalovexEndToEndTest, AStartWhoseNamedSoundDriverFailsSaysWhichInItsLine)
{
    PalovexProcess palovex;
    const std::string output = home.File("output.txt");
    const std::string errors = home.File("errors.txt");
    ASSERT_TRUE(palovex.Start(program, home.path, output, {{"SDL_AUDIODRIVER", "palovex-no-such-driver"}}, errors));
    ASSERT_TRUE(palovex.WaitFor([&] { return ReadFileBytes(errors).find('\n') != std::string::npos; }));
    const int status = palovex.Terminate();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFileBytes(errors), "No sound device was found with the sound driver \"palovex-no-such-driver\" "
                                     "named by SDL_AUDIODRIVER: the game plays without sound.\n");
    EXPECT_EQ(ReadFileBytes(output), "");
}
}  // namespace
