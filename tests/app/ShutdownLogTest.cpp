// A clean run's end writes no warning to the log: started to the title (the
// intro played out) or quick-started into the demo campaign's entry room,
// frames drawn (the player's and the title's sprites on screen), then ended
// as a player ends it: by SIGTERM, by SIGINT or by closing the window. The
// loop then runs on as the program's does until the pump answers that the
// game ends, and the game shuts down.
#include <csignal>
#include <string>

#include "GameRun.h"
#include "render/ZEffect.h"

namespace
{
enum class End
{
    kTerminate,
    kInterrupt,
    kCloseWindow,
};

const char* Name(End end)
{
    switch (end)
    {
    case End::kTerminate: return "SIGTERM";
    case End::kInterrupt: return "SIGINT";
    case End::kCloseWindow: return "the window closed";
    }
    return "";
}

void EndTheRun(OstrelGame* game, End end)
{
    if (end == End::kTerminate || end == End::kInterrupt)
    {
        std::raise(end == End::kTerminate ? SIGTERM : SIGINT);
        return;
    }
    // What the window manager sends when the player closes the window.
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(game->GetWindowHandle()));
    SDL_PushEvent(&e);
}

// The log's lines that warn, after a run of the kind given has been ended
// the way given.
std::string WarningsAfterTheEnd(GameRun::Begin begin, End end)
{
    ScopedHome home;
    OstrelGame* game = nullptr;
    bool ended = false;
    {
        GameRun run(home, begin);
        EXPECT_TRUE(begin == GameRun::kFromTitle ? run.AtTitle() : run.Started());
        for (int frame = 0; frame < 30; ++frame)
            run.Step(true);
        EXPECT_GT(ZShaderMgr::GetInstance()->GetRefCount(ZHashedString("Sprites Shader")), 0)
            << "no sprite is drawn";
        game = run.game;
        EndTheRun(game, end);
        // The program's loop (ZBaseGame::run) until the pump answers that
        // the game ends.
        for (int pass = 0; pass < 300 && !ended; ++pass)
        {
            if (game->PumpMessages())
                game->RunLoopPass();
            else
                ended = true;
        }
    }
    EXPECT_TRUE(ended) << "the game runs on";
    game->Shutdown();
    ResetGameSingletons();
    const std::string log = game_run::ReadText(home.ProductFolder("Palovex") + "/Logs/Log.txt");
    EXPECT_NE(log.find("ZBaseGame::postinit"), std::string::npos) << "no log was written";
    EXPECT_NE(log.find("Exiting"), std::string::npos) << "the game did not exit";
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
    const struct
    {
        GameRun::Begin begin;
        End end;
    } cases[] = {
        {GameRun::kQuickStart, End::kTerminate},   {GameRun::kQuickStart, End::kInterrupt},
        {GameRun::kQuickStart, End::kCloseWindow}, {GameRun::kFromTitle, End::kTerminate},
        {GameRun::kFromTitle, End::kInterrupt},    {GameRun::kFromTitle, End::kCloseWindow},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.begin == GameRun::kFromTitle ? "to the title, " : "quick start, ") + Name(c.end));
        RunGameInChild([c] { EXPECT_EQ(WarningsAfterTheEnd(c.begin, c.end), ""); });
    }
}
