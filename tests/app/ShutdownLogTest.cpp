// A clean run's shut-down writes no warning to the log: started to the
// title (the intro played out) or quick-started into the demo campaign,
// then shut down as the program does at its end.
#include <string>

#include "GameRun.h"

namespace
{
// The log's lines that warn, after a clean run of the kind given.
std::string WarningsAfterShutDown(GameRun::Begin begin)
{
    ScopedHome home;
    OstrelGame* game = nullptr;
    {
        GameRun run(home, begin);
        EXPECT_TRUE(begin == GameRun::kFromTitle ? run.AtTitle() : run.Started());
        run.StepFor(0.5f);
        game = run.game;
    }
    game->Shutdown();
    ResetGameSingletons();
    const std::string log = game_run::ReadText(home.ProductFolder("Palovex") + "/Logs/Log.txt");
    EXPECT_NE(log.find("ZBaseGame::postinit"), std::string::npos) << "no log was written";
    std::string warnings;
    for (size_t at = 0; at < log.size();)
    {
        size_t end = log.find('\n', at);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(at, end - at);
        if (line.find("WARNING") != std::string::npos || line.find("Warning") != std::string::npos)
            warnings += line + "\n";
        at = end + 1;
    }
    return warnings;
}
}  // namespace

TEST(ShutdownLogTest, ACleanRunShutsDownWithoutWarnings)
{
    for (GameRun::Begin begin : {GameRun::kFromTitle, GameRun::kQuickStart})
    {
        SCOPED_TRACE(begin == GameRun::kFromTitle ? "to the title" : "quick start");
        RunGameInChild([begin] { EXPECT_EQ(WarningsAfterShutDown(begin), ""); });
    }
}
