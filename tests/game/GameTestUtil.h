// Helpers shared by the game tests.
#pragma once

#include <clocale>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "audio/ZAudioMgr.h"
#include "common/ChildProcess.h"
#include "core/ZFileUtil.h"
#include "core/ZLog.h"
#include "core/ZTempHome.h"
#include "game/ZBaseGame.h"
#include "game/ZConfigVars.h"
#include "input/ZInputHandler.h"
#include "input/ZInputReplay.h"
#include "platform/ZDisplayModes.h"
#include "render/ZGlyphSetRegistry.h"
#include "ui/ZLocMgr.h"

// A fresh folder under the system's temporary folder, removed with its
// contents at the end of the scope.
class TempFolder
{
public:
    TempFolder()
    {
        path = MakeTestTempFolder("palovex-game");
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string File(const std::string& name) const { return path + "/" + name; }

    std::string path;
};

// A mode source of a display whose modes are 1280 x 720, 1024 x 576 and
// 800 x 600.
inline bool SmallDisplay(u32 index, ZDisplayMode& out)
{
    static const ZDisplayMode modes[] = {{1280, 720, 32, 60}, {1024, 576, 32, 60}, {800, 600, 32, 60}};
    if (index >= 3)
        return false;
    out = modes[index];
    return true;
}

// The build's "run" folder (the program and its engine package), beside
// the tests' "bin" folder; ends in a separator. Empty when unknown.
inline std::string BuildRunFolder()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0)
        return "";
    self[n] = 0;
    std::string path(self);
    path = path.substr(0, path.rfind('/'));
    return path.substr(0, path.rfind('/')) + "/run/";
}

// Whether something takes connections at the address. A local socket is
// never waited on: one that takes no more for now (a stand-in server of
// another test, stopped with its queue full) is taken.
inline bool Answers(const sockaddr* address, socklen_t size)
{
    const int wait = address->sa_family == AF_UNIX ? SOCK_NONBLOCK : 0;
    const int s = socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC | wait, 0);
    if (s < 0)
        return false;
    const bool answered = connect(s, address, size) == 0 || errno == EAGAIN;
    close(s);
    return answered;
}

// An X display (as DISPLAY names it) that nothing answers on: no socket
// file, no abstract socket (which a server in another container or
// sandbox may hold while its file is out of sight) and no TCP port of that
// number on the loopback.
inline std::string UnansweredDisplay()
{
    for (int number = 4321;; ++number)
    {
        const std::string file = "/tmp/.X11-unix/X" + std::to_string(number);
        if (access(file.c_str(), F_OK) == 0)
            continue;
        sockaddr_un local = {};
        local.sun_family = AF_UNIX;
        // The abstract name: a zero byte, then the file's path.
        std::copy(file.begin(), file.end(), local.sun_path + 1);
        if (Answers(reinterpret_cast<const sockaddr*>(&local),
                    static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + file.size())))
            continue;
        sockaddr_in tcp = {};
        tcp.sin_family = AF_INET;
        tcp.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        tcp.sin_port = htons(static_cast<uint16_t>(6000 + number));
        if (Answers(reinterpret_cast<const sockaddr*>(&tcp), sizeof(tcp)))
            continue;
        return ":" + std::to_string(number);
    }
}

// Refuses a client's connection to an X display with the reason, in the X
// protocol's words, as a server does to a client without its
// authorization (the client's set-up request is read first).
inline void RefuseXClient(int client, const std::string& reason)
{
    // The client's set-up request begins with its byte order.
    unsigned char order = 'l';
    if (read(client, &order, 1) != 1)
        order = 'l';
    const size_t length = reason.size();
    const size_t padded = (length + 3) / 4 * 4;
    std::string reply(8 + padded, '\0');
    const auto put16 = [&](size_t at, unsigned value) {
        reply[at + (order == 'B' ? 1 : 0)] = static_cast<char>(value & 0xff);
        reply[at + (order == 'B' ? 0 : 1)] = static_cast<char>(value >> 8);
    };
    reply[0] = 0;  // failed
    reply[1] = static_cast<char>(length);
    put16(2, 11);  // protocol 11.0
    put16(4, 0);
    put16(6, static_cast<unsigned>(padded / 4));
    reply.replace(8, length, reason);
    if (write(client, reply.data(), reply.size()) < 0)
    {
        // The client went away: nothing more to say.
    }
}

// An X display on the loopback (TCP port 6000 + its number) that takes each
// connection and, given a reason, refuses it with that reason in the X
// protocol's words, as a server does to a client without its
// authorization; given none, it never answers, as a hung server.
class FakeXDisplay
{
public:
    explicit FakeXDisplay(const char* refusal = nullptr) : refusal(refusal ? refusal : "")
    {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A number no other copy of the tests holds.
        for (number = 160; number < 560; ++number)
        {
            address.sin_port = htons(static_cast<uint16_t>(6000 + number));
            if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
                break;
        }
        if (number == 560 || listen(listener, 8) != 0)
            number = -1;
        else
            server = std::thread([this] { Serve(); });
    }
    ~FakeXDisplay()
    {
        // Wakes the accept.
        shutdown(listener, SHUT_RDWR);
        if (server.joinable())
            server.join();
        close(listener);
        for (int client : clients)
            close(client);
    }
    FakeXDisplay(const FakeXDisplay&) = delete;
    FakeXDisplay& operator=(const FakeXDisplay&) = delete;

    bool Listening() const { return number >= 0; }
    // As DISPLAY names it.
    std::string Name() const { return "127.0.0.1:" + std::to_string(number); }
    // Whether a client has connected.
    bool Connected() const { return connected.load(); }

private:
    void Serve()
    {
        for (;;)
        {
            const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                return;
            connected.store(true);
            if (refusal.empty())
            {
                // Held open, never answered.
                clients.push_back(client);
                continue;
            }
            RefuseXClient(client, refusal);
            close(client);
        }
    }

    std::string refusal;
    int listener = -1;
    int number = -1;
    std::atomic<bool> connected{false};
    std::vector<int> clients;
    std::thread server;
};

// Texts of a string file's default table (section null for the keys before
// any section), as if the file held them.
struct DefaultString
{
    const char* section;
    const char* key;
    const char* text;
};

inline void SetDefaultStrings(const char* file, std::initializer_list<DefaultString> strings)
{
    ZINIFile*& table = ZLocMgr::GetInstance()->defaultTables.FindOrInsert(ZHashedString(file));
    if (!table)
        table = new ZINIFile();
    for (const DefaultString& s : strings)
        table->SetValue(s.section ? ZHashedString(s.section) : ZHashedString(), ZHashedString(s.key), s.text);
}

inline std::string ReadFileBytes(const std::string& path)
{
    std::string bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

inline bool WriteFileBytes(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    return ok;
}

// The game's log file as written so far ("" without one).
inline std::string LogFileText()
{
    char path[ZFileUtil::kMaxPath];
    char resolved[ZFileUtil::kMaxPath];
    if (!ZLog::GetInstance()->GetLogFilePath(path, sizeof(path)) ||
        !ZFileUtil::ResolvePath(path, resolved, sizeof(resolved)))
        return "";
    return ReadFileBytes(resolved);
}

// How often the game's log file holds the text.
inline size_t CountInLog(const std::string& text)
{
    const std::string log = LogFileText();
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

// Switches the process to a locale whose decimal separator is a comma, for
// the lifetime of the object; Active() is false when no such locale can be
// had (then the test skips). A locale that is not installed is compiled
// into a temporary folder from the system's locale sources.
class CommaLocale
{
public:
    CommaLocale()
    {
        const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
        for (const char* name : names)
            if (TrySet(name))
                return;
        if (folder.path.empty())
            return;
        const int made = RunProgram({"localedef", "-i", "de_DE", "-f", "UTF-8", folder.path + "/de_DE.UTF-8"}).ExitCode();
        if (made < 0 || made > 1) // 1: warnings only
            return;
        setenv("LOCPATH", folder.path.c_str(), 1);
        TrySet("de_DE.UTF-8");
    }
    ~CommaLocale()
    {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
    }
    bool Active() const { return active; }

private:
    bool TrySet(const char* name)
    {
        if (!std::setlocale(LC_ALL, name))
            return false;
        char buffer[16];
        std::snprintf(buffer, sizeof(buffer), "%.1f", 1.5);
        active = std::string(buffer) == "1,5";
        if (!active)
            std::setlocale(LC_ALL, "C");
        return active;
    }

    TempFolder folder;
    bool active = false;
};

// A plain game object with the user folder in a temporary home, and every
// process-wide registry and stand-in emptied again afterwards.
class GameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZConfigVars::Clear();
        game = ZBaseGame::GetInstance();
        game->DoLogging = false;
    }

    void TearDown() override
    {
        ZCore::DestroyInstance();
        ZConfigVars::Clear();
        ZLocMgr::DestroyInstance();
        ZAudioMgr::DestroyInstance();
        ZInputReplay::DestroyInstance();
        ZInputHandler::DestroyInstance();
        ZGlyphSetRegistry::DestroyInstance();
    }

    // The engine's variables, as registered on a desktop of that size, with
    // logging kept off.
    void RegisterEngineVars(i32 desktopWidth = 1920, i32 desktopHeight = 1080)
    {
        game->PrimaryMonitorWidth = desktopWidth;
        game->PrimaryMonitorHeight = desktopHeight;
        game->registerConfigVars();
        game->DoLogging = false;
    }

    std::string UserConfigFile(const char* name)
    {
        char path[ZFileUtil::kMaxPath];
        EXPECT_TRUE(game->GetConfigFilePath(name, path, sizeof(path)));
        char resolved[ZFileUtil::kMaxPath];
        ZFileUtil::ResolvePath(path, resolved, sizeof(resolved));
        return resolved;
    }

    std::string Newest(int back = 0)
    {
        return game->Console.GetLine(ZConsole::kLineCount - 1 - back).GetText();
    }

    ZTempHome home; // the user's folders, for the test's life
    ZBaseGame* game = nullptr;
};
