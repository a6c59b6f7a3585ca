// Every number setting the game registers, at the far values a player can
// write by hand into Config.ini: the real game starts with it, its loop runs
// frames and shows a picture, it quits when asked, and the file it writes
// back reads back to the value it ran with.
//
// Each case is a start of the game of its own in a child process (the
// shut-down frees process-wide tables), a few at a time; the list of
// settings comes from the registry of a game started for that.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "GameStartTestUtil.h"
#include "core/ZHashedString.h"
#include "game/ZConfigVars.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZRenderer.h"

namespace
{
const char* const kValues[] = {"0", "-1", "1e9", "-1e9", "1e40", "-1e40", "1e-40"};

// A small window: the picture is checked, not its detail.
constexpr int kWindowWidth = 160;
constexpr int kWindowHeight = 120;
// Children that run at the same time.
constexpr int kAtOnce = 3;

struct Setting
{
    std::string section; // empty at the top level
    std::string name;
};

std::string IdText(u32 id)
{
    const char* text = ZHashedString::FromValue(id).GetString();
    return text ? text : "";
}

// Writes each registered int, float and colour setting as "section.name"
// lines into the file, from a game whose start-up registered them.
void ListNumericSettings(const std::string& file)
{
    ScopedHome home;
    OstrelGame* game = StartGameInHome(home, "", false);
    std::string text;
    for (u32 i = 0; i < ZConfigVars::GetSectionCount(); ++i)
    {
        const ZConfigSection* section = ZConfigVars::GetSection(i);
        const std::string sectionName =
            section->sectionId == ZHashedString().GetValue() ? "" : IdText(section->sectionId);
        for (const ZConfigVar& var : section->vars)
            if (var.type == kConfigVarInt || var.type == kConfigVarFloat || var.type == kConfigVarColor)
                text += sectionName + "." + IdText(var.nameId) + "\n";
    }
    WriteFileBytes(file, text);
    game->Shutdown();
}

std::vector<Setting> ReadSettingList(const std::string& file)
{
    std::vector<Setting> settings;
    const std::string text = ReadFileBytes(file);
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start))
    {
        const std::string line = text.substr(start, end - start);
        const size_t dot = line.find('.');
        settings.push_back({line.substr(0, dot), line.substr(dot + 1)});
    }
    return settings;
}

// Config.ini with the setting at the value: logging on, a quick start into
// play, a small window, and the setting last in its section (after the
// window's own lines when it is one of them).
std::string ConfigWith(const Setting& setting, const char* value)
{
    const std::string line = setting.name + ": " + value + "\r\n";
    std::string text = "DoLogging: true\r\nQuickStart: true\r\n";
    if (setting.section.empty())
        text += line;
    text += "\r\n[Video]\r\nFullscreen: false\r\nWidthWindowed: " + std::to_string(kWindowWidth) +
            "\r\nHeightWindowed: " + std::to_string(kWindowHeight) + "\r\n";
    if (setting.section == "Video")
        text += line;
    else if (!setting.section.empty())
        text += "\r\n[" + setting.section + "]\r\n" + line;
    return text;
}

// The text after "name: " in the file's section, empty when missing.
std::string WrittenValue(const std::string& file, const Setting& setting)
{
    const std::string header = setting.section.empty() ? "" : "\r\n[" + setting.section + "]\r\n";
    size_t at = header.empty() ? 0 : file.find(header);
    if (at == std::string::npos)
        return "";
    const std::string key = "\n" + setting.name + ": ";
    at = ("\n" + file).find(key, at); // the first line has no line break before it
    if (at == std::string::npos)
        return "";
    at += key.size() - 1;
    const size_t end = file.find("\r\n", at);
    return file.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The shown picture (the back buffer the window presents) is not blank:
// some of it is lit, in more than one colour (a far but kept aspect ratio
// shows the picture as a band).
void ExpectAPicture(OstrelGame* game)
{
    ZGraphicsDevice* device = ZRenderer::GetInstance()->GetDevice();
    ASSERT_TRUE(device);
    const int width = game->BackBufferWidth;
    const int height = game->BackBufferHeight;
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    std::vector<u32> argb(static_cast<size_t>(width) * height, 0);
    ASSERT_TRUE(device->ReadPixels(device->GetBackBuffer(), argb.data(), u32(argb.size() * 4)));
    size_t lit = 0;
    u32 first = argb[0] & 0xFFFFFFu;
    bool colours = false;
    for (u32 p : argb)
    {
        const u32 r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (r + g + b > 48)
            ++lit;
        colours = colours || (p & 0xFFFFFFu) != first;
    }
    EXPECT_GT(lit, argb.size() / 50) << "lit pixels of " << width << " x " << height;
    EXPECT_TRUE(colours);
}

// Two values of a setting are the same to the six decimals the file keeps
// (ints exactly).
bool SameToTheFile(const ZConfigValue& a, const ZConfigValue& b, i32 type)
{
    if (type == kConfigVarInt)
        return a.GetInt() == b.GetInt();
    for (u32 i = 0; i < (type == kConfigVarColor ? 4u : 1u); ++i)
    {
        const f32 x = type == kConfigVarColor ? a.GetColor(i) : a.GetFloat();
        const f32 y = type == kConfigVarColor ? b.GetColor(i) : b.GetFloat();
        if (!(std::fabs(x - y) <= 0.0000005f + std::fabs(x) * FLT_EPSILON))
            return false;
    }
    return true;
}

// One case, in the child: start, play, look, quit, read back.
void RunCase(const Setting& setting, const char* value)
{
    ScopedHome home;
    OstrelGame* game = StartGameInHome(home, ConfigWith(setting, value));
    // The real loop, as the program runs it, into play and some frames on.
    for (int pass = 0; pass < 600 && !game->DemoRunning && game->PumpMessages(); ++pass)
        game->RunLoopPass();
    EXPECT_TRUE(game->DemoRunning) << "the quick start never reached play";
    for (int pass = 0; pass < 10 && game->PumpMessages(); ++pass)
        game->RunLoopPass();
    ExpectAPicture(game);

    // Asked to quit, the loop ends within a few passes.
    game->RequestQuit();
    bool running = true;
    for (int pass = 0; pass < 30 && (running = game->PumpMessages()); ++pass)
        game->RunLoopPass();
    EXPECT_FALSE(running) << "the game does not quit when asked";

    // What the game ran with is what it writes, and that text reads back
    // to the same value (to the six decimals the file keeps), which is
    // written the same again.
    const ZHashedString section = setting.section.empty() ? ZHashedString() : ZHashedString(setting.section.c_str());
    const ZHashedString name(setting.name.c_str());
    const ZConfigVar* var = ZConfigVars::FindOrAddVar(section, name);
    const i32 type = var->type;
    const ZConfigValue ran = var->GetCurrent();
    ASSERT_TRUE(game->SaveConfig());
    const std::string path = home.ProductFolder("Palovex") + "/Config/Config.ini";
    const std::string written = WrittenValue(ReadFileBytes(path), setting);
    ASSERT_FALSE(written.empty());
    ASSERT_TRUE(ZConfigVars::SetFromText(written.c_str(), section, name));
    const ZConfigValue read = ZConfigVars::FindOrAddVar(section, name)->GetCurrent();
    EXPECT_TRUE(SameToTheFile(ran, read, type)) << "written as \"" << written << "\"";
    ASSERT_TRUE(game->SaveConfig());
    EXPECT_EQ(WrittenValue(ReadFileBytes(path), setting), written);

    game->Shutdown();
    EXPECT_EQ(WrittenValue(ReadFileBytes(path), setting), written);
}

struct Child
{
    pid_t pid = -1;
    std::string what;
    std::string output;
};

// Starts a child that runs the checks with their failures written to the
// output file and ends with status 0 only when all passed.
template <class Checks>
pid_t StartChild(const std::string& output, Checks checks)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (!std::freopen(output.c_str(), "w", stderr))
        _exit(125);
    RunChecksAndExit([&] {
        ResetGameSingletons();
        checks();
        ResetGameSingletons();
        ZConfigVars::Clear();
    });
}

// The child's failures: its output from the first one on, a check's or a
// sanitizer's (the game's log lines before it are left out).
std::string Failures(const std::string& output)
{
    const std::string text = ReadFileBytes(output);
    const size_t first = std::min(text.find(__FILE__), text.find("ERROR: "));
    return first == std::string::npos ? text.substr(text.size() > 2000 ? text.size() - 2000 : 0)
                                      : text.substr(first, 2000);
}

// Whether the child ended with status 0; its output otherwise. A child
// that has not ended after many minutes is stopped: it hangs.
bool Ended(const Child& child, std::string& why)
{
    int status = 0;
    pid_t ended = 0;
    for (int wait = 0; wait < 60000 && ended == 0; ++wait)
    {
        ended = waitpid(child.pid, &status, WNOHANG);
        if (ended == 0)
            usleep(10000);
    }
    if (ended != child.pid)
    {
        kill(child.pid, SIGKILL);
        waitpid(child.pid, &status, 0);
        why = "it hangs";
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    why = "status " + std::to_string(status) + ":\n" + Failures(child.output);
    return false;
}

class SettingExtremesTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(SettingExtremesTest, EveryNumberSettingStartsShowsQuitsAndReadsBack)
{
    TempFolder folder;
    const std::string listFile = folder.File("settings.txt");
    {
        Child lister{StartChild(folder.File("list.txt"), [&] { ListNumericSettings(listFile); }), "list", ""};
        lister.output = folder.File("list.txt");
        std::string why;
        ASSERT_TRUE(Ended(lister, why)) << why;
    }
    const std::vector<Setting> settings = ReadSettingList(listFile);
    // The engine's and the game's number settings, not a few of them.
    ASSERT_GT(settings.size(), 60u);

    const char* value = GetParam();
    std::vector<Child> running;
    const auto finishOne = [&] {
        std::string why;
        if (!Ended(running.front(), why))
            ADD_FAILURE() << running.front().what << ": " << value << ": " << why;
        running.erase(running.begin());
    };
    for (size_t i = 0; i < settings.size(); ++i)
    {
        if (running.size() >= static_cast<size_t>(kAtOnce))
            finishOne();
        const Setting setting = settings[i];
        Child child;
        child.what = (setting.section.empty() ? "" : setting.section + ".") + setting.name;
        child.output = folder.File("case" + std::to_string(i) + ".txt");
        child.pid = StartChild(child.output, [&] { RunCase(setting, value); });
        running.push_back(child);
    }
    while (!running.empty())
        finishOne();
}

std::string ValueName(const ::testing::TestParamInfo<const char*>& info)
{
    std::string name;
    for (const char* c = info.param; *c; ++c)
        name += *c == '-' ? 'm' : (*c == '.' ? 'p' : *c);
    return name;
}

INSTANTIATE_TEST_SUITE_P(Values, SettingExtremesTest, ::testing::ValuesIn(kValues), ValueName);
} // namespace
