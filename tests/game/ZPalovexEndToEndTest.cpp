// End to end: the real program, headless, with its home in a temporary
// folder. It starts, runs frames, receives a quit request (SIGTERM, which
// the event pump turns into a quit event) and writes its files on the way
// out.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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
#include <cstddef>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>

#include "GameTestUtil.h"
#include "common/ProcessTree.h"
#include "platform/ZPlatform.h"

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

// The player's files under the home (every file but the log) with their
// bytes.
std::map<std::string, std::string> PlayersFiles(const std::string& home)
{
    std::map<std::string, std::string> files;
    for (const auto& [path, bytes] : FolderContents(home))
        if (bytes != "(folder)" && path.rfind("/Documents/", 0) == 0 && path.find("/Logs/") == std::string::npos)
            files[path] = bytes;
    return files;
}

// The paths of the files that differ between two lists of files.
std::string ChangedFiles(const std::map<std::string, std::string>& before,
                         const std::map<std::string, std::string>& after)
{
    std::string changed;
    for (const auto& [path, bytes] : after)
        if (!before.count(path) || before.at(path) != bytes)
            changed += " " + path;
    for (const auto& [path, bytes] : before)
        if (!after.count(path))
            changed += " " + path + " (gone)";
    return changed;
}

// Sends the signals one after another, each once the process took the one
// before (no longer pending): a signal sent while one of its kind waits is
// merged with it. Bounded.
void SendInTurn(pid_t pid, const std::vector<int>& signals)
{
    for (size_t i = 0; i < signals.size(); ++i)
    {
        if (i > 0)
            for (int tries = 0; tries < 6000; ++tries)
            {
                const std::string status = ReadFileBytes("/proc/" + std::to_string(pid) + "/status");
                const size_t at = status.find("ShdPnd:\t");
                if (at == std::string::npos ||
                    !((std::strtoull(status.c_str() + at + 8, nullptr, 16) >> (signals[i - 1] - 1)) & 1))
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        kill(pid, signals[i]);
    }
}

// The lines of a text.
size_t LineCount(const std::string& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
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

// A start with one of the tests' seams preloaded (see tests/seams), before
// any other preloaded library, found by name in its folder: LD_PRELOAD
// splits at spaces, which the build folder's path may have.
class Preloaded
{
public:
    explicit Preloaded(const char* seam)
    {
        const char* const preloaded = std::getenv("LD_PRELOAD");
        const char* const libraries = std::getenv("LD_LIBRARY_PATH");
        preload = std::string(seam) + (preloaded ? std::string(" ") + preloaded : "");
        libraryPath = std::string(PALOVEX_SEAM_DIR) + (libraries ? std::string(":") + libraries : "");
    }
    Environment With(Environment environment) const
    {
        environment.push_back({"LD_PRELOAD", preload.c_str()});
        environment.push_back({"LD_LIBRARY_PATH", libraryPath.c_str()});
        return environment;
    }

private:
    std::string preload;
    std::string libraryPath;
};

// The display numbers test X servers take: far above a desktop's own (Xvfb
// given -displayfd alone takes the lowest free one, :1 beside a desktop's
// :0) and below the forwarded displays'.
constexpr int kFirstTestDisplay = 3000;
constexpr int kTestDisplays = 1000;

// Whether a server listens on the display's (abstract) socket.
bool DisplayAnswers(int number)
{
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, path.data(), path.size());
    return Answers(reinterpret_cast<const sockaddr*>(&address),
                   static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size()));
}

// The keeper of a test's X server: starts Xvfb on a free display number,
// tells "<pid> <number>" (nothing when no server started), and ends the
// server once the test is done with it (the control pipe's end is closed,
// which also happens when the test process ends, however it ends). It
// ends the server whatever state it is in (stopped by a test included)
// with SIGTERM and SIGCONT, so that the server removes its socket; with
// SIGKILL only if it does not end then, its socket removed by the keeper.
// Its report pipe's end stays open until it ends, so the test can wait for
// that. The keeper ignores the signals a terminal or a script sends a
// whole run (Ctrl+C), and is not a process under the test process (see
// XvfbDisplay), so that it outlives the test process; the server gets
// SIGKILL if the keeper itself is killed.
[[noreturn]] void KeepXServer(int control, int report, bool openGL)
{
    prctl(PR_SET_PDEATHSIG, 0);
    const pid_t keeper = getpid();
    const int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        dup2(quiet, fd);
    pid_t server = -1;
    int number = -1;
    for (int i = 0; i < kTestDisplays && server < 0; ++i)
    {
        const int tried = kFirstTestDisplay + (keeper + i) % kTestDisplays;
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0)
            break;
        const pid_t started = fork();
        if (started == 0)
        {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != keeper)
                _exit(1);
            ResetSignalsForChild();
            // Xvfb writes the number of the display it took once it answers.
            const std::string fd = std::to_string(dup(ready[1]));
            const std::string display = ":" + std::to_string(tried);
            if (openGL)
                execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-nolisten", "tcp", "-wr",
                       "-screen", "0", "640x480x24", static_cast<char*>(nullptr));
            else
                execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-extension", "GLX", "-nolisten",
                       "tcp", "-screen", "0", "320x240x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        std::string told;
        char c;
        while (started > 0 && read(ready[0], &c, 1) == 1 && c != '\n')
            told += c;
        close(ready[0]);
        if (started < 0)
            break;
        if (told == std::to_string(tried))
        {
            server = started;
            number = tried;
            break;
        }
        // The number is taken (or Xvfb is missing: then no number will do).
        int status = 0;
        kill(started, SIGKILL);
        while (waitpid(started, &status, 0) < 0 && errno == EINTR)
        {
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
            break;
    }
    if (server > 0)
    {
        const std::string told = std::to_string(server) + " " + std::to_string(number) + "\n";
        if (write(report, told.data(), told.size()) < 0)
        {
            // The test is gone already: the server is ended below.
        }
    }
    if (server < 0)
        _exit(0);

    for (;;)
    {
        char byte;
        const ssize_t got = read(control, &byte, 1);
        if (got == 0 || (got < 0 && errno != EINTR))
            break;
    }
    kill(server, SIGTERM);
    kill(server, SIGCONT);
    int status = 0;
    pid_t ended = 0;
    // A server given SIGTERM ends at once; one that has not after a long
    // while never will.
    for (int i = 0; i < 3000 && (ended = waitpid(server, &status, WNOHANG)) == 0; ++i)
        usleep(10000);
    if (ended == 0)
    {
        kill(server, SIGKILL);
        while (waitpid(server, &status, 0) < 0 && errno == EINTR)
        {
        }
    }
    // Killed (here, or by a test as a crashed server): its socket is left,
    // unless another server took the number since.
    if (WIFSIGNALED(status) && !DisplayAnswers(number))
        unlink(("/tmp/.X11-unix/X" + std::to_string(number)).c_str());
    _exit(0);
}

// An Xvfb display of 640 x 480 pixels, its bare desktop white (without
// the GLX extension when asked: an X display on which no OpenGL can be
// had, as on some remote and virtual desktops). Ended with the scope, or
// with the test process, by a keeper of its own (KeepXServer). The keeper
// is a grandchild, left to the machine once the child between has ended,
// as the test program's cleaner is: ctest ends a test that ran out of time
// by killing every process under it (found by their parents), which the
// keeper must outlive to end the server so that its socket goes.
class XvfbDisplay
{
public:
    explicit XvfbDisplay(bool openGL = true)
    {
        int control[2];
        int report[2];
        if (pipe2(control, O_CLOEXEC) != 0)
            return;
        if (pipe2(report, O_CLOEXEC) != 0)
        {
            close(control[0]);
            close(control[1]);
            return;
        }
        // Blocked until the keeper ignores them: a Ctrl+C may come before
        // the keeper first runs.
        sigset_t ignored;
        sigset_t mask;
        sigemptyset(&ignored);
        for (int signal : kKeeperIgnores)
            sigaddset(&ignored, signal);
        pthread_sigmask(SIG_BLOCK, &ignored, &mask);
        std::fflush(nullptr);
        const pid_t between = fork();
        if (between == 0)
        {
            for (int signal : kKeeperIgnores)
                std::signal(signal, SIG_IGN);
            sigprocmask(SIG_UNBLOCK, &ignored, nullptr);
            // Its pipes only: another test's keeper must not hold this one's.
            const int from = fcntl(control[0], F_DUPFD_CLOEXEC, 10);
            const int to = fcntl(report[1], F_DUPFD_CLOEXEC, from + 1);
            close_range(3, from - 1, 0);
            close_range(from + 1, to - 1, 0);
            close_range(to + 1, ~0U, 0);
            // Without the fork handlers, which would have the keeper end
            // with this process.
            if (_Fork() != 0)
                _exit(0);
            KeepXServer(from, to, openGL);
        }
        pthread_sigmask(SIG_SETMASK, &mask, nullptr);
        close(control[0]);
        close(report[1]);
        if (between < 0)
        {
            close(control[1]);
            close(report[0]);
            return;
        }
        while (waitpid(between, nullptr, 0) < 0 && errno == EINTR)
        {
        }
        this->control = control[1];
        this->report = report[0];
        std::string told;
        char c;
        while (read(report[0], &c, 1) == 1 && c != '\n')
            told += c;
        const size_t space = told.find(' ');
        if (space != std::string::npos)
        {
            pid = static_cast<pid_t>(std::atol(told.c_str()));
            number = std::atoi(told.c_str() + space + 1);
            name = ":" + std::to_string(number);
        }
    }
    // Waits until the keeper has ended the server and itself.
    ~XvfbDisplay()
    {
        if (control >= 0)
            close(control);
        char byte;
        ssize_t got;
        while (report >= 0 && ((got = read(report, &byte, 1)) > 0 || (got < 0 && errno == EINTR)))
        {
        }
        if (report >= 0)
            close(report);
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // The server gone at once, as a crashed or closed X server.
    void Kill() const
    {
        if (pid > 0)
            kill(pid, SIGKILL);
    }
    // The server still there, answering nothing (a hung X server, a
    // forwarded display whose link is stuck).
    void Stop() const
    {
        if (pid > 0)
            kill(pid, SIGSTOP);
    }
    // A stopped server answering again.
    void Continue() const
    {
        if (pid > 0)
            kill(pid, SIGCONT);
    }

    // As DISPLAY names it; empty when Xvfb did not start.
    std::string name;
    int number = -1;
    pid_t pid = -1;

private:
    static constexpr int kKeeperIgnores[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU};
    int control = -1;
    int report = -1;
};

// The picture the display shows (its root window, read back with xwd) as
// 0xRRGGBB values, row by row; empty when it cannot be read.
std::vector<uint32_t> ShownPicture(const std::string& display)
{
    std::vector<uint32_t> picture;
    const ProgramRun dump = RunProgram({"xwd", "-root", "-silent", "-display", display});
    const std::string& bytes = dump.output;
    if (bytes.size() < 100)
        return picture;
    const auto field = [&](size_t index) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<unsigned char>(bytes[index * 4 + i]);
        return v;
    };
    const uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
    const uint32_t bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    const size_t start = headerSize + static_cast<size_t>(colours) * 12;
    if (field(2) != 2 || bitsPerPixel != 32 || start + static_cast<size_t>(bytesPerLine) * height > bytes.size())
        return picture;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + start +
                                     static_cast<size_t>(y) * bytesPerLine + x * 4;
            const uint32_t v = byteOrder == 0 ? (p[0] | p[1] << 8 | p[2] << 16) : (p[3] | p[2] << 8 | p[1] << 16);
            picture.push_back(v & 0xFFFFFF);
        }
    return picture;
}

// An X display that forwards its connections to an Xvfb, the first ones
// only: any later connection is closed as soon as its client speaks, as by
// a server that went away (or resets) meanwhile. Only a connection whose
// client speaks counts (a bare one, made to find who listens, says
// nothing). Given a text, it stops answering (forwards
// nothing more, holding every connection open) once a client sends it, as
// a server that hangs at that request: that one is reached over TCP on the
// loopback, as a display forwarded from another machine is (the game can
// judge it by its answers alone; a server of its own machine's, judged by
// its process, would be this test's, which runs on). Otherwise it listens
// on the abstract socket of a display number no server holds. Ended with
// the scope.
class ForwardedDisplay
{
public:
    // forwarded < 0: every connection is forwarded.
    ForwardedDisplay(const std::string& target, int forwarded, const std::string& hangAt = std::string())
        : target(target.substr(1)), forwarded(forwarded), hangAt(hangAt)
    {
        listener = socket(hangAt.empty() ? AF_UNIX : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        for (number = 4400; number < 4800; ++number)
        {
            if (!hangAt.empty())
            {
                sockaddr_in tcp = {};
                tcp.sin_family = AF_INET;
                tcp.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                tcp.sin_port = htons(static_cast<uint16_t>(6000 + number));
                if (bind(listener, reinterpret_cast<const sockaddr*>(&tcp), sizeof(tcp)) == 0)
                    break;
                continue;
            }
            if (access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0)
                continue;
            const sockaddr_un address = Address(std::to_string(number));
            if (bind(listener, reinterpret_cast<const sockaddr*>(&address), Length(std::to_string(number))) == 0)
                break;
        }
        if (number == 4800 || listen(listener, 8) != 0 || pipe2(stop, O_CLOEXEC) != 0)
            number = -1;
        else
            server = std::thread([this] { Serve(); });
    }
    ~ForwardedDisplay()
    {
        if (server.joinable())
        {
            if (write(stop[1], "x", 1) != 1)
            {
                // The server thread ends with the pipe anyway.
            }
            server.join();
        }
        close(listener);
        close(stop[0]);
        close(stop[1]);
    }
    ForwardedDisplay(const ForwardedDisplay&) = delete;
    ForwardedDisplay& operator=(const ForwardedDisplay&) = delete;

    bool Listening() const { return number >= 0; }
    std::string Name() const { return (hangAt.empty() ? ":" : "127.0.0.1:") + std::to_string(number); }
    // How many connections were made to it whose client spoke, and how
    // many in all.
    int Connections() const { return connections.load(); }
    int Accepted() const { return accepted.load(); }
    // Whether it stopped answering at the text it was given.
    bool Hung() const { return hung.load(); }
    // From now on its clients' writes fail (their connections are shut for
    // reading here, once what they sent before is passed on), while what
    // the display says still reaches them and nothing they read ends: a
    // display whose connection closed, seen first by a write.
    void RefuseWrites()
    {
        if (write(stop[1], "w", 1) != 1)
        {
            // The server thread is gone: nothing to refuse.
        }
    }

private:
    static sockaddr_un Address(const std::string& display)
    {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const std::string path = "/tmp/.X11-unix/X" + display;
        // Abstract: a leading zero byte, then the path.
        std::memcpy(address.sun_path + 1, path.data(), path.size());
        return address;
    }

    // An abstract name is as long as the length given says.
    static socklen_t Length(const std::string& display)
    {
        return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + ("/tmp/.X11-unix/X" + display).size());
    }

    void Serve()
    {
        struct Link
        {
            int client;
            int display;
            bool refused; // the client's writes fail; what the display says still reaches it
            bool spoke = false;
        };
        std::vector<Link> links;
        std::vector<Link> held; // open, forwarding nothing
        std::string sent;       // the end of what clients sent, for hangAt
        for (;;)
        {
            std::vector<pollfd> wait = {{stop[0], POLLIN, 0}, {listener, POLLIN, 0}};
            for (const Link& link : links)
            {
                wait.push_back({link.client, static_cast<short>(link.refused ? 0 : POLLIN), 0});
                wait.push_back({link.display, POLLIN, 0});
            }
            if (poll(wait.data(), wait.size(), -1) < 0)
                continue;
            if (wait[0].revents)
            {
                char asked = 0;
                if (read(stop[0], &asked, 1) != 1 || asked != 'w')
                    break;
                // What a client sent before still reaches the display (a
                // shut socket is read to its end).
                for (Link& link : links)
                {
                    shutdown(link.client, SHUT_RD);
                    char bytes[65536];
                    ssize_t n;
                    while ((n = read(link.client, bytes, sizeof(bytes))) > 0 &&
                           write(link.display, bytes, static_cast<size_t>(n)) == n)
                    {
                    }
                    link.refused = true;
                }
                continue;
            }
            // The links polled; a link made now is polled next time.
            std::vector<Link> kept;
            for (size_t i = 0; i < links.size(); ++i)
            {
                bool open = true;
                for (int side = 0; side < 2 && open; ++side)
                {
                    if (!wait[2 + i * 2 + side].revents)
                        continue;
                    const int from = side == 0 ? links[i].client : links[i].display;
                    const int to = side == 0 ? links[i].display : links[i].client;
                    char bytes[65536];
                    const ssize_t n = read(from, bytes, sizeof(bytes));
                    if (n > 0 && side == 0 && !links[i].spoke)
                    {
                        links[i].spoke = true;
                        const int made = connections.fetch_add(1);
                        if (forwarded >= 0 && made >= forwarded)
                        {
                            open = false;
                            continue;
                        }
                    }
                    if (n > 0 && side == 0 && !hangAt.empty())
                    {
                        sent = sent.substr(sent.size() - std::min(sent.size(), hangAt.size())) +
                               std::string(bytes, static_cast<size_t>(n));
                        if (sent.find(hangAt) != std::string::npos)
                            hung.store(true);
                    }
                    open = n > 0 && (hung.load() || write(to, bytes, static_cast<size_t>(n)) == n);
                }
                if (open)
                    kept.push_back(links[i]);
                else
                {
                    close(links[i].client);
                    close(links[i].display);
                }
            }
            links = kept;
            if (hung.load())
            {
                held.insert(held.end(), links.begin(), links.end());
                links.clear();
            }
            if (wait[1].revents & POLLIN)
            {
                const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0)
                {
                    accepted.fetch_add(1);
                    int display = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    const sockaddr_un address = Address(target);
                    if (connect(display, reinterpret_cast<const sockaddr*>(&address), Length(target)) != 0)
                    {
                        close(display);
                        display = -1;
                    }
                    if (display < 0)
                        close(client);
                    else
                        links.push_back({client, display, false});
                }
            }
        }
        for (const std::vector<Link>* list : {&links, &held})
            for (const Link& link : *list)
            {
                close(link.client);
                close(link.display);
            }
    }

    std::string target; // the Xvfb's number
    int forwarded = -1;
    std::string hangAt;
    std::atomic<bool> hung{false};
    int listener = -1;
    int number = -1;
    int stop[2] = {-1, -1};
    std::atomic<int> connections{0};
    std::atomic<int> accepted{0};
    std::thread server;
};

class PalovexProcess
{
public:
    // Starts the program with HOME in the folder, standard output and
    // error into the file (error into its own file when one is given), on
    // the off-screen driver and the dummy sound driver unless the
    // environment given says otherwise. Given a terminal (a pseudo-
    // terminal's path) instead of a file, it runs in a session of its own
    // with that terminal as its controlling one, as a program started from
    // a terminal window. Given a command, that runs instead, in the same
    // way (the program started by it, say, as by make).
    bool Start(const std::string& program, const std::string& home, const std::string& outputFile,
               const Environment& environment = {}, const std::string& errorFile = std::string(),
               const std::string& terminal = std::string(), const std::vector<std::string>& command = {})
    {
        pid = fork();
        if (pid < 0)
            return false;
        if (pid == 0)
        {
            // Started as from a terminal: SIGINT and SIGQUIT end it even
            // where the test was started with them ignored.
            ResetSignalsForChild();
            if (!terminal.empty())
            {
                setsid();
                const int tty = open(terminal.c_str(), O_RDWR);
                if (tty < 0)
                    _exit(126);
                for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
                    dup2(tty, fd);
                close(tty);
            }
            const int fd = terminal.empty() ? open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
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
            // The dispositions and mask this test was started with are not
            // the program's.
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            for (int signal : {SIGINT, SIGTERM, SIGPIPE})
                std::signal(signal, SIG_DFL);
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
            if (!command.empty())
            {
                std::vector<char*> words;
                for (const std::string& word : command)
                    words.push_back(const_cast<char*>(word.c_str()));
                words.push_back(nullptr);
                execvp(words[0], words.data());
                _exit(127);
            }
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

// A quit asked while the start is slow (each line it logs held back, as
// on a slow disk: its whole start takes longer than the quit watch waits
// for a stuck game) is answered once the start is done, as a normal quit:
// status 0, nothing on the terminal, and the player's files written (a
// console history of commands written by hand, which the game cannot read
// as its own, kept beside as ConsoleMemory.txt.damaged).
TEST_F(PalovexEndToEndTest, AQuitAskedDuringASlowStartEndsItAsANormalQuit)
{
    ASSERT_TRUE(MakeFolders(product + "/Config"));
    ASSERT_TRUE(WriteFileBytes(Config(), "DoLogging: true\r\n"));
    const std::string byHand = "room\nset Video Brightness 0.25\r\nforcesave";
    ASSERT_TRUE(WriteFileBytes(History(), byHand));
    const Preloaded slowLog("slow_log.so");
    PalovexProcess palovex;
    const std::string errors = home.File("errors.txt");
    ASSERT_TRUE(palovex.Start(program, home.path, home.File("output.txt"), slowLog.With({}), errors));
    // Asked as soon as a quit request is heard (the line after the event
    // queue starts).
    ASSERT_TRUE(palovex.WaitFor([&] {
        return ReadFileBytes(Log()).find("Caching primary monitor dimensions...") != std::string::npos;
    }));
    kill(palovex.pid, SIGTERM);
    // Waited for as long as the game goes on logging.
    std::string log;
    while (!palovex.WaitFor([&] { return palovex.exited; }))
    {
        const std::string now = ReadFileBytes(Log());
        ASSERT_NE(now, log) << "the game makes no progress";
        log = now;
    }
    ASSERT_TRUE(WIFEXITED(palovex.exitStatus)) << "status " << palovex.exitStatus;
    EXPECT_EQ(WEXITSTATUS(palovex.exitStatus), 0) << ReadFileBytes(errors);
    EXPECT_EQ(ReadFileBytes(errors), "");

    // The start was held back for longer than the watch waits for a stuck
    // game.
    const std::string took = "#### Initialization took ";
    const std::string finalLog = ReadFileBytes(Log());
    const size_t at = finalLog.find(took);
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(std::atof(finalLog.c_str() + at + took.size()), 5.0) << "the start was not held back";
    EXPECT_NE(ReadFileBytes(Config()).find("DoLogging: true\r\n"), std::string::npos);
    EXPECT_TRUE(Exists(product + "/Config/ControlBindings.bnd"));
    EXPECT_EQ(ReadFileBytes(History() + ".damaged"), byHand);
    EXPECT_TRUE(Exists(History()));
    EXPECT_NE(ReadFileBytes(Log()).find(" is not one the game wrote (none of its lines is a history entry)"),
              std::string::npos);
}

// A quit asked in the game's very first moments (before its start has
// done anything: here held at its first step, as a starved machine may
// hold it for seconds) is kept for its first frame, as any quit of the
// start: status 0, nothing on the terminal, the player's files written;
// never an end by the signal's default action.
TEST_F(PalovexEndToEndTest, AQuitAskedInTheStartsFirstMomentIsKeptForItsFirstFrame)
{
    const Preloaded heldStart("held_start.so");
    const std::string held = home.File("held");
    const std::string released = home.File("released");
    PalovexProcess palovex;
    const std::string errors = home.File("errors.txt");
    ASSERT_TRUE(palovex.Start(program, home.path, home.File("output.txt"),
                              heldStart.With({{"PALOVEX_HELD_AT", held.c_str()},
                                              {"PALOVEX_RELEASED_AT", released.c_str()}}),
                              errors));
    ASSERT_TRUE(palovex.WaitFor([&] { return Exists(held); }) && !palovex.exited) << "it was not held";
    SendInTurn(palovex.pid, {SIGTERM});
    ASSERT_TRUE(WriteFileBytes(released, ""));
    ASSERT_TRUE(palovex.WaitFor([&] { return palovex.exited; })) << "it did not end";
    EXPECT_TRUE(WIFEXITED(palovex.exitStatus) && WEXITSTATUS(palovex.exitStatus) == 0)
        << "status " << palovex.exitStatus;
    EXPECT_EQ(ReadFileBytes(errors), "");
    for (const char* file : {"Config.ini", "ControlBindings.bnd", "ConsoleMemory.txt"})
        EXPECT_TRUE(Exists(product + "/Config/" + file)) << file;
}

// A hang-up (its terminal window closed, a remote session dropped) is a
// quit request as Ctrl+C is: the game writes its files and exits with
// status 0. So is every way the system asks it to end, however often and
// by however many senders it tells it: a hang-up told twice (by the shell,
// then by the system as the shell ends), a hang-up and then SIGTERM (a
// desktop session's end), SIGTERM twice (timeout(1), to the program and
// then to its process group). Its terminal closed under it ends it too,
// also where the system tells only a program that waits for it, the
// terminal's own (`make run` as a terminal window's command); what the
// game writes to a terminal that is gone from then on fails.
TEST_F(PalovexEndToEndTest, EveryWayTheSystemAsksTheGameToEndIsOneQuitRequest)
{
    enum class Terminal
    {
        None,
        TheGames,      // the game is its session's leader
        MakeRunsOnIt,  // make is, and runs the game
    };
    const struct
    {
        const char* what;
        std::vector<int> signals;
        Terminal terminal;
    } cases[] = {
        {"a hang-up", {SIGHUP}, Terminal::None},
        {"a hang-up told twice", {SIGHUP, SIGHUP}, Terminal::None},
        {"a hang-up, then SIGTERM", {SIGHUP, SIGTERM}, Terminal::None},
        {"SIGTERM twice", {SIGTERM, SIGTERM}, Terminal::None},
        {"its terminal closed", {}, Terminal::TheGames},
        {"the terminal of make run closed", {}, Terminal::MakeRunsOnIt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder caseHome;
        const std::string caseProduct = caseHome.path + "/Documents/My Games/Palovex";
        ASSERT_TRUE(MakeFolders(caseProduct + "/Config"));
        // Logged: the terminal is written to up to the end.
        ASSERT_TRUE(WriteFileBytes(caseProduct + "/Config/Config.ini", "DoLogging: true\r\n"));
        std::string terminal;
        int master = -1;
        if (c.terminal != Terminal::None)
        {
            master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
            if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || !ptsname(master))
                GTEST_SKIP() << "no pseudo-terminal to be had";
            terminal = ptsname(master);
        }
        // make runs the game as `make run` does, and keeps its status.
        const std::string status = caseHome.File("status");
        std::vector<std::string> command;
        Environment environment;
        if (c.terminal == Terminal::MakeRunsOnIt)
        {
            ASSERT_TRUE(WriteFileBytes(caseHome.File("Makefile"),
                                       ".PHONY: run\nrun:\n\t\"$$PALOVEX\" TestLoc; echo $$? > \"$$PALOVEX_STATUS\"\n"));
            command = {"make", "-s", "-f", caseHome.File("Makefile"), "run"};
            environment = {{"PALOVEX", program.c_str()}, {"PALOVEX_STATUS", status.c_str()}};
        }
        // What the game shows on its terminal is read as it comes: a full
        // terminal would hold it up.
        const auto drain = [&master] {
            char bytes[4096];
            while (master >= 0 && read(master, bytes, sizeof(bytes)) > 0)
            {
            }
        };
        PalovexProcess palovex;
        ASSERT_TRUE(palovex.Start(program, caseHome.path, home.File("output.txt"), environment, std::string(),
                                  terminal, command));
        const std::string log = caseProduct + "/Logs/Log.txt";
        ASSERT_TRUE(palovex.WaitFor([&] {
            drain();
            return ReadFileBytes(log).find("#### Startup throttling threshold reached.") != std::string::npos;
        }) && !palovex.exited);
        if (c.terminal != Terminal::None)
        {
            close(master);
            master = -1;
        }
        SendInTurn(palovex.pid, c.signals);
        ASSERT_TRUE(palovex.WaitFor([&] { return palovex.exited; })) << "it did not end";
        if (c.terminal == Terminal::MakeRunsOnIt)
        {
            // make ends (as the hang-up ends it) once the game has.
            EXPECT_EQ(ReadFileBytes(status), "0\n");
        }
        else
        {
            EXPECT_TRUE(WIFEXITED(palovex.exitStatus) && WEXITSTATUS(palovex.exitStatus) == 0)
                << "status " << palovex.exitStatus;
        }
        // Written by its ending alone.
        EXPECT_TRUE(Exists(caseProduct + "/Config/ConsoleMemory.txt"));
    }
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
    const XvfbDisplay withoutOpenGL(false);
    ASSERT_FALSE(withoutOpenGL.name.empty()) << "Xvfb did not start";
    // A display that stops answering once the game asks it for OpenGL
    // (GLX), while the start makes its OpenGL device.
    const XvfbDisplay xvfb;
    ASSERT_FALSE(xvfb.name.empty()) << "Xvfb did not start";
    const ForwardedDisplay hangsAtOpenGL(xvfb.name, -1, "GLX");
    ASSERT_TRUE(hangsAtOpenGL.Listening());
    const std::string atOpenGL = hangsAtOpenGL.Name();
    // One that takes the game's first connection and closes its second.
    const ForwardedDisplay takesOne(xvfb.name, 1);
    ASSERT_TRUE(takesOne.Listening());
    const std::string one = takesOne.Name();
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
         noDisplay + "the X display \"" + hung + "\" (DISPLAY) did not answer within ", nullptr},
        {"a DISPLAY that closes the second connection, a fresh home", OnDisplay(one.c_str()),
         noDisplay + "the X display \"" + one + "\" (DISPLAY) closed the game's connection without answering", nullptr},
        {"a DISPLAY that stops answering when asked for OpenGL, a hand-written Config.ini",
         OnDisplay(atOpenGL.c_str()),
         noDisplay + "the X display \"" + atOpenGL + "\" (DISPLAY) did not answer within ",
         "; mine\n[Video]\nWidthFullscreen: 1920\nHeightFullscreen: 1080\n"},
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
    EXPECT_TRUE(hangsAtOpenGL.Hung()) << "the game never asked for OpenGL there";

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

// A quit asked while the start checks its display is kept for the game: a
// display that answers late (its X server held up meanwhile) is answered
// as any quit of the start is, at the first frame (status 0, the player's
// files written, nothing on the terminal); while one that never answers
// has not, the start ends within seconds with a line that says so (status
// 1, the player's folder as it was: nothing was read or written yet); a
// second Ctrl+C ends it at once, as it ends any program.
TEST_F(PalovexEndToEndTest, AQuitAskedWhileTheStartChecksItsDisplayIsKeptForTheGame)
{
    const struct
    {
        const char* what;
        bool answers;
        std::vector<int> signals;
    } cases[] = {
        {"a display that answers late, SIGTERM", true, {SIGTERM}},
        {"a display that never answers, SIGTERM", false, {SIGTERM}},
        {"a display that never answers, Ctrl+C twice", false, {SIGINT, SIGINT}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const FakeXDisplay silent;
        ASSERT_TRUE(silent.Listening());
        const XvfbDisplay xvfb;
        ASSERT_FALSE(xvfb.name.empty()) << "Xvfb did not start";
        xvfb.Stop();
        const ForwardedDisplay late(xvfb.name, -1);
        ASSERT_TRUE(late.Listening());
        const std::string display = c.answers ? late.Name() : silent.Name();
        TempFolder caseHome;
        const std::string caseProduct = caseHome.path + "/Documents/My Games/Palovex";
        const auto before = FolderContents(caseHome.path);
        const std::string errors = home.File("errors.txt");

        PalovexProcess palovex;
        ASSERT_TRUE(palovex.Start(program, caseHome.path, home.File("output.txt"), OnDisplay(display.c_str()), errors));
        ASSERT_TRUE(palovex.WaitFor([&] { return c.answers ? late.Connections() > 0 : silent.Connected(); }) &&
                    !palovex.exited)
            << "it did not ask the display";
        SendInTurn(palovex.pid, c.signals);
        xvfb.Continue();
        ASSERT_TRUE(palovex.WaitFor([&] { return palovex.exited; })) << "it did not end";
        const std::string said = ReadFileBytes(errors);
        if (c.answers)
        {
            EXPECT_TRUE(WIFEXITED(palovex.exitStatus) && WEXITSTATUS(palovex.exitStatus) == 0)
                << "status " << palovex.exitStatus;
            EXPECT_EQ(said, "");
            for (const char* file : {"Config.ini", "ControlBindings.bnd", "ConsoleMemory.txt"})
                EXPECT_TRUE(Exists(caseProduct + "/Config/" + file)) << file;
            continue;
        }
        if (c.signals.size() > 1)
        {
            EXPECT_TRUE(WIFSIGNALED(palovex.exitStatus) && WTERMSIG(palovex.exitStatus) == SIGINT)
                << "status " << palovex.exitStatus;
            EXPECT_EQ(said, "");
        }
        else
        {
            EXPECT_TRUE(WIFEXITED(palovex.exitStatus) && WEXITSTATUS(palovex.exitStatus) == 1)
                << "status " << palovex.exitStatus;
            EXPECT_EQ(said.rfind("The game was asked to quit while it waited for the X display \"" + display +
                                     "\" (DISPLAY) to answer: it ends after ",
                                 0),
                      0u)
                << said;
            EXPECT_NE(said.find(" seconds without writing its files.\n"), std::string::npos) << said;
        }
        EXPECT_TRUE(FolderContents(caseHome.path) == before) << "the home changed";
    }
}

// A message bus that takes connections and never answers (a stopped bus
// daemon, a hung bus), on an abstract local socket of its own; ended with
// the scope.
class MuteBus
{
public:
    MuteBus()
    {
        static std::atomic<int> made{0};
        name = "/palovex-test-bus-" + std::to_string(getpid()) + "-" + std::to_string(made.fetch_add(1));
        listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        if (bind(listener, reinterpret_cast<const sockaddr*>(&address),
                 static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())) == 0 &&
            listen(listener, 8) == 0)
            server = std::thread([this] {
                for (;;)
                {
                    const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                    if (client < 0)
                        return;
                    clients.push_back(client);
                    connected.store(true);
                }
            });
    }
    ~MuteBus()
    {
        shutdown(listener, SHUT_RDWR);
        if (server.joinable())
            server.join();
        close(listener);
        for (const int client : clients)
            close(client);
    }
    MuteBus(const MuteBus&) = delete;
    MuteBus& operator=(const MuteBus&) = delete;

    bool Listening() const { return server.joinable(); }
    // As DBUS_SESSION_BUS_ADDRESS names it.
    std::string Address() const { return "unix:abstract=" + name + ",guid=0123456789abcdef0123456789abcdef"; }
    bool Connected() const { return connected.load(); }

private:
    std::string name;
    int listener = -1;
    std::vector<int> clients;
    std::atomic<bool> connected{false};
    std::thread server;
};

// A session message bus that takes connections and never answers (a
// stopped bus daemon, a hung bus), which the video's start asks once the X
// display answered, holds the start: its line says so (the display
// answered, the video's start did not finish, what it waits for), and so
// does the line of a quit asked meanwhile; status 1, the player's folder as
// it was.
TEST_F(PalovexEndToEndTest, AStartBesideAHungMessageBusSaysWhatItWaitsFor)
{
    const XvfbDisplay xvfb;
    ASSERT_FALSE(xvfb.name.empty()) << "Xvfb did not start";
    const std::string display = "the X display \"" + xvfb.name + "\" (DISPLAY)";
    const std::string bus = "the session's message bus (DBUS_SESSION_BUS_ADDRESS)";
    for (const bool quit : {false, true})
    {
        SCOPED_TRACE(quit ? "a quit asked" : "no quit");
        const MuteBus mute;
        ASSERT_TRUE(mute.Listening());
        const std::string address = mute.Address();
        Environment environment = OnDisplay(xvfb.name.c_str());
        environment.push_back({"DBUS_SESSION_BUS_ADDRESS", address.c_str()});
        TempFolder caseHome;
        const auto before = FolderContents(caseHome.path);
        const std::string errors = home.File("errors.txt");
        PalovexProcess palovex;
        ASSERT_TRUE(palovex.Start(program, caseHome.path, home.File("output.txt"), environment, errors));
        if (quit)
        {
            ASSERT_TRUE(palovex.WaitFor([&] { return mute.Connected(); }) && !palovex.exited)
                << "it did not ask the bus";
            SendInTurn(palovex.pid, {SIGTERM});
        }
        ASSERT_TRUE(palovex.WaitFor([&] { return palovex.exited; })) << "it did not end";
        EXPECT_TRUE(WIFEXITED(palovex.exitStatus) && WEXITSTATUS(palovex.exitStatus) == 1)
            << "status " << palovex.exitStatus;
        const std::string said = ReadFileBytes(errors);
        const std::string expected =
            quit ? "The game was asked to quit while the video's start had not finished (" + display +
                       " answered; it waits for " + bus + "): it ends after "
                 : "The game's video did not start: " + display +
                       " answered, but the video's start did not finish within ";
        const std::string end =
            quit ? " seconds without writing its files.\n"
                 : " seconds; it waits for " + bus + ". It ends without writing its files.\n";
        EXPECT_EQ(said.rfind(expected, 0), 0u) << said;
        EXPECT_TRUE(said.size() > end.size() && said.compare(said.size() - end.size(), end.size(), end) == 0)
            << said;
        EXPECT_EQ(LineCount(said), 1u) << said;
        EXPECT_TRUE(FolderContents(caseHome.path) == before) << "the home changed";
    }
}

// The home of a player who played once on a display (the files a first
// start writes), whose Config.ini has a line of the player's own added.
void MakePlayersHome(const std::string& program, const std::string& home, const char* added)
{
    const XvfbDisplay xvfb;
    ASSERT_FALSE(xvfb.name.empty()) << "Xvfb did not start";
    const std::string config = home + "/Documents/My Games/Palovex/Config/Config.ini";
    PalovexProcess palovex;
    ASSERT_TRUE(palovex.Start(program, home, home + "/first.txt", OnDisplay(xvfb.name.c_str())));
    ASSERT_TRUE(palovex.WaitFor([&] { return Exists(config); }));
    const int status = palovex.Terminate();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    std::remove((home + "/first.txt").c_str());
    ASSERT_TRUE(WriteFileBytes(config, std::string(added) + ReadFileBytes(config)));
}

// The game plays on the X connections its start's check made: on a display
// that takes no connection after those (a server that reset once the check
// was done, a forwarded display gone), its window still covers the
// desktop, and the full-screen size stored is the desktop's.
TEST_F(PalovexEndToEndTest, TheGamePlaysOnTheConnectionsItsDisplayCheckMade)
{
    const XvfbDisplay xvfb;
    ASSERT_FALSE(xvfb.name.empty()) << "Xvfb did not start";
    // How many connections the check makes, in a process of its own: this
    // program started afresh to run only the check. (Not a fork of this
    // process: the forwarder's thread may hold the allocator's lock at that
    // moment, and the child would wait for it for ever.)
    // The display held up meanwhile, so that the check, after a second of
    // waiting, also makes the bare connection with which it finds the
    // server's process (on a loaded machine it may do so any time); that
    // one is not the game's to play on, and is not counted.
    int checked = 0;
    {
        const ForwardedDisplay all(xvfb.name, -1);
        ASSERT_TRUE(all.Listening());
        const std::string name = all.Name();
        const std::vector<std::string> check = {std::filesystem::read_symlink("/proc/self/exe").string(),
                                                "--gtest_filter=PalovexDisplayCheck.DISABLED_ChecksTheDisplayItIsGiven",
                                                "--gtest_also_run_disabled_tests"};
        xvfb.Stop();
        PalovexProcess checking;
        const std::string output = home.File("check.txt");
        ASSERT_TRUE(checking.Start(program, home.path, output, OnDisplay(name.c_str()), std::string(), std::string(),
                                   check));
        // Its first connection waits for the display; the next is the bare one.
        const bool bare = checking.WaitFor([&] { return all.Accepted() >= 2; });
        xvfb.Continue();
        ASSERT_TRUE(bare) << "the check made no bare connection: " << ReadFileBytes(output);
        ASSERT_TRUE(checking.WaitFor([&] { return checking.exited; }));
        ASSERT_TRUE(WIFEXITED(checking.exitStatus) && WEXITSTATUS(checking.exitStatus) == 0)
            << "the check failed: status " << checking.exitStatus << "\n" << ReadFileBytes(output);
        checked = all.Connections();
    }
    ASSERT_GT(checked, 0);

    const ForwardedDisplay display(xvfb.name, checked);
    ASSERT_TRUE(display.Listening());
    const std::vector<uint32_t> bare = ShownPicture(xvfb.name);
    ASSERT_EQ(bare.size(), 640u * 480u) << "xwd could not read the display back";
    ASSERT_EQ(static_cast<size_t>(std::count(bare.begin(), bare.end(), 0xFFFFFFu)), bare.size())
        << "the bare desktop is not white";

    PalovexProcess palovex;
    const std::string errors = home.File("errors.txt");
    ASSERT_TRUE(palovex.Start(program, home.path, home.File("output.txt"), OnDisplay(display.Name().c_str()), errors));
    // Hardly a pixel of the bare desktop is left to be seen.
    ASSERT_TRUE(palovex.WaitFor([&] {
        const std::vector<uint32_t> shown = ShownPicture(xvfb.name);
        return shown.size() == bare.size() &&
               static_cast<size_t>(std::count(shown.begin(), shown.end(), 0xFFFFFFu)) < bare.size() / 100;
    }) && !palovex.exited)
        << "the game's window does not cover the desktop: " << ReadFileBytes(errors);
    ASSERT_TRUE(palovex.WaitFor([&] { return Exists(Config()); }));
    const int status = palovex.Terminate();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string sizes = SizeLines(ReadFileBytes(Config()));
    EXPECT_NE(sizes.find("WidthFullscreen: 640\n"), std::string::npos) << sizes;
    EXPECT_NE(sizes.find("HeightFullscreen: 480\n"), std::string::npos) << sizes;
    EXPECT_EQ(display.Connections(), checked) << "the game opened connections of its own";
}

// Run only by the test above, in a process of its own: the start's check
// on the display DISPLAY names.
TEST(PalovexDisplayCheck, DISABLED_ChecksTheDisplayItIsGiven)
{
    EXPECT_TRUE(ZPlatform::CheckCanDraw()) << ZPlatform::GetCannotDrawLine();
}

// An X display lost at any moment after the start's check (while the start
// readies its window and device, or in play) ends the run with one line
// naming the display and status 1; the player's files stay as they were
// (a hand-written Config.ini with them).
TEST_F(PalovexEndToEndTest, ADisplayLostAfterTheCheckEndsTheRunWithOneLineAndThePlayersFilesAsTheyWere)
{
    MakePlayersHome(program, home.path, "; my own line\r\n");
    const auto before = PlayersFiles(home.path);
    ASSERT_EQ(before.count("/Documents/My Games/Palovex/Config/Config.ini"), 1u);
    for (const int milliseconds : {150, 400, 800, 1500, 3000})
    {
        SCOPED_TRACE(milliseconds);
        const XvfbDisplay xvfb;
        ASSERT_FALSE(xvfb.name.empty()) << "Xvfb did not start";
        const std::string errors = home.File("errors" + std::to_string(milliseconds) + ".txt");
        PalovexProcess palovex;
        ASSERT_TRUE(palovex.Start(program, home.path, home.File("output.txt"), OnDisplay(xvfb.name.c_str()), errors));
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        xvfb.Kill();
        ASSERT_TRUE(palovex.WaitFor([&] { return palovex.exited; })) << "it did not end";
        ASSERT_TRUE(WIFEXITED(palovex.exitStatus)) << "status " << palovex.exitStatus;
        EXPECT_EQ(WEXITSTATUS(palovex.exitStatus), 1);
        const std::string said = ReadFileBytes(errors);
        EXPECT_EQ(LineCount(said), 1u) << said;
        EXPECT_NE(said.find("the X display \"" + xvfb.name + "\" (DISPLAY)"), std::string::npos) << said;
        std::remove(errors.c_str());
        EXPECT_EQ(ChangedFiles(before, PlayersFiles(home.path)), "");
    }
}

// A display whose connection closed, seen first by a write to it (the
// game's next request fails; nothing it reads has ended yet): one line,
// the lost display's, and status 1, never an end by SIGPIPE; the player's
// files as they were.
TEST_F(PalovexEndToEndTest, ADisplayThatTakesNoMoreWritesEndsTheRunWithTheLostDisplaysLine)
{
    ASSERT_TRUE(MakeFolders(product + "/Config"));
    ASSERT_TRUE(WriteFileBytes(Config(), "DoLogging: true\r\n"));
    const XvfbDisplay xvfb;
    ASSERT_FALSE(xvfb.name.empty()) << "Xvfb did not start";
    ForwardedDisplay display(xvfb.name, -1);
    ASSERT_TRUE(display.Listening());
    const std::string name = display.Name();
    const std::string errors = home.File("errors.txt");
    PalovexProcess palovex;
    ASSERT_TRUE(palovex.Start(program, home.path, home.File("output.txt"), OnDisplay(name.c_str()), errors));
    ASSERT_TRUE(palovex.WaitFor([&] {
        return ReadFileBytes(Log()).find("#### Startup throttling threshold reached.") != std::string::npos;
    }) && !palovex.exited) << ReadFileBytes(errors);
    const auto before = PlayersFiles(home.path);
    display.RefuseWrites();
    ASSERT_TRUE(palovex.WaitFor([&] { return palovex.exited; })) << "it did not end";
    ASSERT_TRUE(WIFEXITED(palovex.exitStatus)) << "status " << palovex.exitStatus;
    EXPECT_EQ(WEXITSTATUS(palovex.exitStatus), 1);
    // The start wrote the bindings file the home lacked.
    EXPECT_EQ(ReadFileBytes(errors), "The display the game was shown on was lost: the X display \"" + name +
                                         "\" (DISPLAY) closed the connection. The game ends after writing "
                                         "ControlBindings.bnd.\n");
    EXPECT_EQ(ChangedFiles(before, PlayersFiles(home.path)), "");
}

// Run in a process of its own by the test below: the start's check on an
// Xvfb, a quit request taken, the files named (as the game's ending writes
// them), then the X server gone and a round trip asked.
void LoseTheDisplayAfterWriting(const std::vector<const char*>& written)
{
    ResetSignalsForChild();
    const XvfbDisplay xvfb;
    if (xvfb.name.empty())
        std::_Exit(2);
    for (const auto& [name, value] : OnDisplay(xvfb.name.c_str()))
        value ? setenv(name, value, 1) : unsetenv(name);
    if (!ZPlatform::CheckCanDraw() || !ZPlatform::InitEvents())
        std::_Exit(2);
    std::raise(SIGTERM);
    ZPlatformEvent event;
    while (ZPlatform::PollEvent(event) && event.type != ZPlatformEventType::Quit)
    {
    }
    for (const char* name : written)
        ZPlatform::NoteFileWritten(name);
    xvfb.Kill();
    for (int asked = 0; asked < 1000; ++asked)
        ZPlatform::WaitForDisplay();
    std::_Exit(3);
}

// A display lost while the game ends (a quit answered, the X server gone a
// moment later): the lost display's line says which files the ending had
// written, or that it wrote none.
TEST(PalovexDisplayLossDeathTest, TheLostDisplaysLineSaysWhatTheEndingWrote)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string lost = "^The display the game was shown on was lost: the X display \":[0-9]+\" \\(DISPLAY\\) "
                             "closed the connection\\. ";
    EXPECT_EXIT(LoseTheDisplayAfterWriting({}), ::testing::ExitedWithCode(1),
                lost + "The game ends without writing its files\\.\n$");
    EXPECT_EXIT(LoseTheDisplayAfterWriting({"Config.ini", "ControlBindings.bnd", "ConsoleMemory.txt"}),
                ::testing::ExitedWithCode(1),
                lost + "The game ends after writing Config\\.ini, ControlBindings\\.bnd and ConsoleMemory\\.txt\\.\n$");
}

// The lost display's line says what the game wrote in its run: a first
// start's Config.ini and bindings, its files as they were since. A display
// lost as a quit is asked (a Ctrl+C that reaches the X server too, a
// desktop session that ends: the server held up, then gone) lets the game
// write the player's files first: status 0, and the line names them.
TEST_F(PalovexEndToEndTest, ALostDisplaysLineSaysWhatTheGameWroteAndAQuitStillWritesThePlayersFiles)
{
    const struct
    {
        const char* what;
        bool quit;
        int exitCode;
        const char* ends;
    } cases[] = {
        {"a first start, no quit", false, 1, "The game ends after writing Config.ini and ControlBindings.bnd.\n"},
        {"a player's start, a quit", true, 0,
         "The game ends after writing Config.ini, ControlBindings.bnd and ConsoleMemory.txt.\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder caseHome;
        const std::string config = caseHome.path + "/Documents/My Games/Palovex/Config/Config.ini";
        const std::string log = caseHome.path + "/Documents/My Games/Palovex/Logs/Log.txt";
        if (c.quit)
        {
            MakePlayersHome(program, caseHome.path, "; my own line\r\n");
            // Logged, to see the frames run.
            std::string text = ReadFileBytes(config);
            const size_t off = text.find("DoLogging: false");
            ASSERT_NE(off, std::string::npos);
            ASSERT_TRUE(WriteFileBytes(config, text.replace(off, 16, "DoLogging: true")));
            std::remove(log.c_str());
        }
        const XvfbDisplay xvfb;
        ASSERT_FALSE(xvfb.name.empty()) << "Xvfb did not start";
        const std::string errors = home.File("errors.txt");
        PalovexProcess palovex;
        ASSERT_TRUE(palovex.Start(program, caseHome.path, home.File("output.txt"), OnDisplay(xvfb.name.c_str()), errors));
        ASSERT_TRUE(palovex.WaitFor([&] {
            return c.quit ? ReadFileBytes(log).find("#### Startup throttling threshold reached.") != std::string::npos
                          : Exists(config) && Exists(caseHome.path + "/Documents/My Games/Palovex/Config/ControlBindings.bnd");
        }) && !palovex.exited) << ReadFileBytes(errors);
        const auto before = PlayersFiles(caseHome.path);
        if (c.quit)
        {
            xvfb.Stop();
            kill(palovex.pid, SIGTERM);
        }
        xvfb.Kill();
        ASSERT_TRUE(palovex.WaitFor([&] { return palovex.exited; })) << "it did not end";
        EXPECT_TRUE(WIFEXITED(palovex.exitStatus) && WEXITSTATUS(palovex.exitStatus) == c.exitCode)
            << "status " << palovex.exitStatus;
        EXPECT_EQ(ReadFileBytes(errors), "The display the game was shown on was lost: the X display \"" + xvfb.name +
                                             "\" (DISPLAY) closed the connection. " + c.ends);
        if (!c.quit)
        {
            EXPECT_EQ(ChangedFiles(before, PlayersFiles(caseHome.path)), "");
            continue;
        }
        // Written again, by the game: without the player's own line.
        const std::string written = ReadFileBytes(config);
        EXPECT_EQ(written.find("; my own line"), std::string::npos);
        EXPECT_NE(written.find("DoLogging: true\r\n"), std::string::npos);
        EXPECT_TRUE(Exists(caseHome.path + "/Documents/My Games/Palovex/Config/ConsoleMemory.txt"));
    }
}

// A display that stops answering in play (a hung X server) leaves the game
// stuck where it waits for it, but a quit request still ends it: SIGTERM
// within a few seconds, with one line and status 1 when the game could not
// answer (saying what it wrote), and a second Ctrl+C at once. What the game
// wrote is whole: each of the player's files is as it was, or written
// whole.
TEST_F(PalovexEndToEndTest, ADisplayThatStopsAnsweringStillLetsAQuitRequestEndTheGame)
{
    MakePlayersHome(program, home.path, "; my own line\r\n");
    // Logged, to see the frames run.
    std::string config = ReadFileBytes(Config());
    const size_t off = config.find("DoLogging: false");
    ASSERT_NE(off, std::string::npos);
    ASSERT_TRUE(WriteFileBytes(Config(), config.replace(off, 16, "DoLogging: true")));
    const auto before = PlayersFiles(home.path);
    const struct
    {
        const char* what;
        std::vector<int> signals;
    } cases[] = {{"SIGTERM", {SIGTERM}}, {"Ctrl+C twice", {SIGINT, SIGINT}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFileBytes(Config(), config));
        const XvfbDisplay xvfb;
        ASSERT_FALSE(xvfb.name.empty()) << "Xvfb did not start";
        const std::string errors = home.File("errors.txt");
        std::remove(Log().c_str());
        PalovexProcess palovex;
        ASSERT_TRUE(palovex.Start(program, home.path, home.File("output.txt"), OnDisplay(xvfb.name.c_str()), errors));
        ASSERT_TRUE(palovex.WaitFor([&] {
            return ReadFileBytes(Log()).find("#### Startup throttling threshold reached.") != std::string::npos;
        }) && !palovex.exited) << ReadFileBytes(errors);
        xvfb.Stop();
        // The game runs on until it waits for the display.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (const int signal : c.signals)
        {
            kill(palovex.pid, signal);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(palovex.WaitFor([&] { return palovex.exited; })) << "the quit request did not end it";
        const std::string said = ReadFileBytes(errors);
        if (c.signals.size() > 1)
        {
            EXPECT_TRUE(WIFSIGNALED(palovex.exitStatus) && WTERMSIG(palovex.exitStatus) == SIGINT)
                << "status " << palovex.exitStatus;
        }
        else if (WIFEXITED(palovex.exitStatus) && WEXITSTATUS(palovex.exitStatus) == 1)
        {
            EXPECT_EQ(LineCount(said), 1u) << said;
            EXPECT_TRUE(said.rfind("The game did not answer the quit request: it has made no progress for ", 0) == 0 ||
                        said.rfind("The game stopped while ending: it has made no progress for ", 0) == 0)
                << said;
            // What it waits for, where the line tells it, is the display.
            const size_t waits = said.find("; it waits for ");
            if (waits != std::string::npos)
            {
                EXPECT_EQ(said.find("; it waits for the X display \"" + xvfb.name + "\" (DISPLAY). It ends"), waits)
                    << said;
            }
            // It says the truth about Config.ini: written again (without
            // the player's own line), or as it was.
            const bool rewritten = ReadFileBytes(Config()).find("; my own line") == std::string::npos;
            if (rewritten)
            {
                EXPECT_NE(said.find(" It ends after writing Config.ini"), std::string::npos) << said;
            }
            else
            {
                EXPECT_NE(said.find(" It ends without writing its files.\n"), std::string::npos) << said;
            }
        }
        else
        {
            EXPECT_TRUE(WIFEXITED(palovex.exitStatus) && WEXITSTATUS(palovex.exitStatus) == 0)
                << "status " << palovex.exitStatus;
        }
        for (const auto& [path, bytes] : PlayersFiles(home.path))
        {
            SCOPED_TRACE(path);
            const auto was = before.find(path);
            if (was != before.end() && was->second == bytes)
                continue;
            // Written again: whole, up to its last line.
            ASSERT_FALSE(bytes.empty());
            EXPECT_EQ(bytes.back(), '\n');
            if (path.find("Config.ini") != std::string::npos)
            {
                EXPECT_NE(bytes.find("DoLogging: true\r\n"), std::string::npos) << bytes;
            }
        }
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
    const Preloaded noSoundDevice("no_sound_device.so");
    PalovexProcess palovex;
    const std::string output = home.File("output.txt");
    const std::string errors = home.File("errors.txt");
    ASSERT_TRUE(palovex.Start(program, home.path, output,
                              noSoundDevice.With({{"SDL_AUDIODRIVER", nullptr},
                               {"XDG_RUNTIME_DIR", nullptr},
                               {"PULSE_SERVER", nullptr},
                               {"PIPEWIRE_REMOTE", nullptr},
                               {"PIPEWIRE_RUNTIME_DIR", nullptr},
                               {"AUDIODEV", nullptr},
                               {"AUDIODEVICE", nullptr},
                               {"ALSA_CONFIG_PATH", "/nonexistent/palovex-alsa.conf"}}),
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

constexpr char kXServerReportVariable[] = "PALOVEX_TEST_X_SERVER_REPORT_FD";

// Run by the test below in a program of its own: a test's X server, held
// stopped as a test of a hung server does, its pid and number told.
TEST(TestXServerTest, DISABLED_HoldsItsServerStopped)
{
    const char* fd = std::getenv(kXServerReportVariable);
    ASSERT_TRUE(fd);
    const XvfbDisplay xvfb;
    ASSERT_FALSE(xvfb.name.empty()) << "Xvfb did not start";
    xvfb.Stop();
    const std::string told = std::to_string(xvfb.pid) + " " + std::to_string(xvfb.number) + "\n";
    ASSERT_EQ(write(std::atoi(fd), told.data(), told.size()), static_cast<ssize_t>(told.size()));
    for (;;)
        pause();
}

// A test's X server ends with its test program however the program is
// ended (Ctrl+C and the like to its process group, SIGKILL to it alone, a
// ctest time-out's SIGKILL to it and every process under it), even while
// the test holds it stopped, and so that it removes its socket; it runs on
// a display number far from a desktop's own.
TEST(TestXServerTest, EndsWithItsTestProgramEvenStoppedAndRemovesItsSocket)
{
    struct Ending
    {
        const char* name;
        int signal; // 0: the whole tree, as ctest's time-out
    };
    for (const Ending& ending : {Ending{"SIGINT to its group", SIGINT}, Ending{"SIGTERM to its group", SIGTERM},
                                 Ending{"SIGHUP to its group", SIGHUP}, Ending{"SIGKILL to it", SIGKILL},
                                 Ending{"ctest's time-out", 0}})
    {
        SCOPED_TRACE(ending.name);
        ProcessTree run;
        const std::string told =
            run.StartThisTest("TestXServerTest.DISABLED_HoldsItsServerStopped", kXServerReportVariable, [] {});
        if (ending.signal)
            run.Signal(ending.signal);
        else
            run.KillTree();
        const ProcessTree::End end = run.WaitForAll();
        ASSERT_NE(told.find(' '), std::string::npos) << "no server started, status " << end.status;
        EXPECT_EQ(end.stuck, "") << "left stopped";
        const int number = std::atoi(told.c_str() + told.find(' ') + 1);
        EXPECT_GE(number, 1000) << "a display number a desktop's own may have";
        // Gone, unless another server took the number since.
        const std::string socketPath = "/tmp/.X11-unix/X" + std::to_string(number);
        EXPECT_TRUE(!Exists(socketPath) || DisplayAnswers(number)) << socketPath << " is left";
    }
}
}  // namespace
