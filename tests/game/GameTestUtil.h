// Helpers shared by the game tests.
#pragma once

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "audio/ZAudioMgr.h"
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
        char pattern[] = "/tmp/palovex-game-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made ? made : "";
    }
    ~TempFolder()
    {
        if (!path.empty())
            std::system(("rm -rf '" + path + "'").c_str());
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

// An X display (as DISPLAY names it) that nothing answers on.
inline std::string UnansweredDisplay()
{
    for (int number = 4321;; ++number)
        if (access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) != 0)
            return ":" + std::to_string(number);
}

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
        const std::string command = "localedef -i de_DE -f UTF-8 '" + folder.path +
                                    "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) > 1) // 1: warnings only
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
