// Start-up to the title, read from the game's own log, and the process's
// peak memory there. The game is started once as the program starts it (no
// quick start: the intro, then the title on its press-start page; default
// settings, the log on, a fresh home) and its loop run in real time until
// the title menu is on top, when a line is logged. Reported from the log's
// time stamps (the timer restarts once initialisation is done, which the
// log says; the stamps after it count on from there):
//   init_s   first log line -> the end of initialisation (the intro begins)
//   title_s  first log line -> the title menu open (after the intro, which
//            the player can skip with one press)
//   intro_s  the difference
//   peak_MB  the process's peak resident memory at the title
// The iteration's time is title_s. A report, not a timed check (the target
// for the start-up is under a second).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/ZFileUtil.h"
#include "core/ZLog.h"
#include "core/ZStreamMgr.h"
#include "game/app/OstrelGame.h"
#include "game/app/menus/OstrelTitleMenu.h"
#include "game/display/DisplayRegistration.h"
#include "game/world/WorldRegistration.h"
#include "ui/ZMenuMgr.h"
#include "ui/ZUIRegistration.h"

namespace
{
constexpr const char* kTitleLine = "Start-up bench: the title menu is open.";

long PeakMemoryKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + std::strlen("VmHWM:"));
    return 0;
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

void BM_StartupToTitle(benchmark::State& state)
{
    for (auto _ : state)
    {
        char pattern[] = "/tmp/palovex-startup-XXXXXX";
        const char* home = mkdtemp(pattern);
        if (!home)
        {
            state.SkipWithError("no temporary home");
            return;
        }
        setenv("HOME", home, 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DOCUMENTS_DIR");
        const std::filesystem::path config = std::filesystem::path(home) / "Documents/My Games/Palovex/Config";
        std::filesystem::create_directories(config);
        std::ofstream(config / "Config.ini", std::ios::binary) << "DoLogging: true\r\n";
        const std::string run = std::string(PALOVEX_RUN_DIR) + "/";
        ZStreamMgr::GetInstance()->AddPackageSource((run + "Engine.zpk").c_str());
        ZStreamMgr::GetInstance()->AddPackageSource((run + "Ostrel.zpk").c_str());
        RegisterUIWithGame();
        RegisterWorldWithPhysics();
        RegisterDisplayWithWorld();
        OstrelGame* game = OstrelGame::GetInstance();
        game->preinit();
        game->init();
        game->postinit();
        bool title = false;
        for (int pass = 0; pass < 100000 && !title && game->PumpMessages(); ++pass)
        {
            game->RunLoopPass();
            title = dynamic_cast<OstrelTitleMenu*>(ZMenuMgr::GetInstance()->GetTopMenu()) != nullptr;
        }
        if (!title)
        {
            state.SkipWithError("the title did not open");
            return;
        }
        ZLog::LogLine(kTitleLine);
        const long peak = PeakMemoryKb();

        char path[ZFileUtil::kMaxPath] = {};
        char resolved[ZFileUtil::kMaxPath] = {};
        std::string text;
        if (ZLog::GetInstance()->GetLogFilePath(path, sizeof(path)) &&
            ZFileUtil::ResolvePath(path, resolved, sizeof(resolved)))
        {
            std::ifstream in(resolved, std::ios::binary);
            std::stringstream all;
            all << in.rdbuf();
            text = all.str();
        }
        const LogTimes times = ReadLogTimes(text);
        if (times.first < 0.0 || times.initEnd < 0.0 || times.title < 0.0)
        {
            state.SkipWithError("the log lacks its first line, the end of initialisation or the title's line");
            return;
        }
        state.SetIterationTime(times.title - times.first);
        state.counters["init_s"] = times.initEnd - times.first;
        state.counters["title_s"] = times.title - times.first;
        state.counters["intro_s"] = times.title - times.initEnd;
        state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
        std::filesystem::remove_all(home);
    }
}

// The game starts once per process.
BENCHMARK(BM_StartupToTitle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
} // namespace

BENCHMARK_MAIN();
