// Start-up to the title, read from the game's own log, and the process's
// peak memory there. The game is started in a child process as the program
// starts it (no quick start: the intro, then the title on its press-start
// page; default settings, the log on, a fresh home) and its loop run in
// real time until the title menu is on top, when a line is logged; once
// with the intro played out, once with Enter pressed from the first frame
// on, which skips it. Reported from the log's time stamps (the timer
// restarts once initialisation is done, which the log says; the stamps
// after it count on from there):
//   init_s   first log line -> the end of initialisation (the intro begins)
//   title_s  first log line -> the title menu open
//   intro_s  the difference
//   peak_MB  the child's peak resident memory
// The iteration's time is title_s. A report, not a timed check (the target
// for the start-up is under a second).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/ZLog.h"
#include "DemoGameBench.h"
#include "core/ZStreamMgr.h"
#include "game/app/OstrelGame.h"
#include "game/app/menus/OstrelTitleMenu.h"
#include "game/display/DisplayRegistration.h"
#include "game/world/WorldRegistration.h"
#include "platform/ZInputDevices.h"
#include "ui/ZMenuMgr.h"
#include "ui/ZUIRegistration.h"

namespace
{
constexpr const char* kTitleLine = "Start-up bench: the title menu is open.";

constexpr u8 kEnterKey = 0x1C;

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The stamps of a log as seconds since its first line: a stamp smaller than
// the one before follows the timer's restart and counts on from there.
struct LogTimes
{
    double first = -1.0;
    double initEnd = -1.0;
    double title = -1.0;
};

LogTimes ReadLogTimes(const std::string& text)
{
    LogTimes times;
    std::istringstream lines(text);
    std::string line;
    double offset = 0.0;
    double last = 0.0;
    while (std::getline(lines, line))
    {
        double stamp = 0.0;
        int used = 0;
        if (std::sscanf(line.c_str(), "%lf: %n", &stamp, &used) != 1 || used == 0)
            continue;  // a continued line of the one before
        if (stamp < last)
            offset += last;
        last = stamp;
        const double at = offset + stamp;
        if (times.first < 0.0)
            times.first = at;
        if (times.initEnd < 0.0 && line.find("Initialization took") != std::string::npos)
            times.initEnd = at;
        if (times.title < 0.0 && line.find(kTitleLine) != std::string::npos)
            times.title = at;
    }
    return times;
}

// In a child process (the game starts once per process): starts the game
// in the home and runs its loop in real time until the title is on top,
// pressing Enter every frame when asked to skip the intro; logs the title's
// line and ends.
[[noreturn]] void RunGameToTitle(const char* home, bool skipIntro)
{
    OstrelGame* game = StartGameInHome(home, "DoLogging: true\r\n", true);
    const i32 enter = ZInputDevices::ScancodeFromKeyCode(kEnterKey);
    bool title = false;
    for (int pass = 0; pass < 100000 && !title && game->PumpMessages(); ++pass)
    {
        if (skipIntro)
            for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP})
            {
                SDL_Event e;
                SDL_zero(e);
                e.type = type;
                e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
                e.key.keysym.scancode = static_cast<SDL_Scancode>(enter);
                SDL_PushEvent(&e);
                game->PumpMessages();
                game->RunLoopPass();
            }
        else
            game->RunLoopPass();
        title = dynamic_cast<OstrelTitleMenu*>(ZMenuMgr::GetInstance()->GetTopMenu()) != nullptr;
    }
    if (title)
        ZLog::LogLine(kTitleLine);
    std::fflush(nullptr);
    _exit(title ? 0 : 1);
}

// Arg 0: the intro plays out; arg 1: Enter skips it.
void BM_StartupToTitle(benchmark::State& state)
{
    const bool skipIntro = state.range(0) != 0;
    for (auto _ : state)
    {
        char pattern[] = "/tmp/palovex-startup-XXXXXX";
        const char* home = mkdtemp(pattern);
        if (!home)
        {
            state.SkipWithError("no temporary home");
            return;
        }
        const pid_t child = fork();
        if (child == 0)
            RunGameToTitle(home, skipIntro);
        int status = 0;
        rusage usage = {};
        if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
        {
            state.SkipWithError("the game did not reach the title");
            return;
        }
        const LogTimes times =
            ReadLogTimes(ReadFile(std::filesystem::path(home) / "Documents/My Games/Palovex/Logs/Log.txt"));
        std::filesystem::remove_all(home);
        if (times.first < 0.0 || times.initEnd < 0.0 || times.title < 0.0)
        {
            state.SkipWithError("the log lacks its first line, the end of initialisation or the title's line");
            return;
        }
        state.SetIterationTime(times.title - times.first);
        state.counters["init_s"] = times.initEnd - times.first;
        state.counters["title_s"] = times.title - times.first;
        state.counters["intro_s"] = times.title - times.initEnd;
        state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
}

BENCHMARK(BM_StartupToTitle)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
} // namespace

BENCHMARK_MAIN();
