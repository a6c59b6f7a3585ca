// A clean run's end writes no warning to the log: started to the title (the
// intro played out) or quick-started into the demo campaign's entry room,
// frames drawn (the player's and the title's sprites on screen), then ended
// as a player ends it: by SIGTERM, by SIGINT or by closing the window. The
// loop then runs on as the program's does until the pump answers that the
// game ends, and the game shuts down. A played session logs none either:
// from the title with the intro drawn, a save made and the campaign started
// again with it, the sword swung, the pause menu, a television tuner page
// and the console opened, ended by SIGTERM.
#include <csignal>
#include <functional>
#include <string>

#include "GameRun.h"
#include "entity/ZSaveData.h"
#include "game/app/menus/CRTTunerPages.h"
#include "input/InputTestUtil.h"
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

// Taps a key between two frames, then runs the frame.
void TapAndDraw(GameRun& run, SDL_Scancode key)
{
    InjectKey(key, true);
    InjectKey(key, false);
    run.Step(true);
}

void DrawnFrames(GameRun& run, int count)
{
    for (int frame = 0; frame < count; ++frame)
        run.Step(true);
}

// What a player does in a session, every frame drawn: on the title to
// Options and back, New Game, a save among the walkers of the meadow's
// second room, the campaign started again with the save present (its
// states loaded), the sword swung (its blade comes and goes), the pause
// menu opened, on through Options and the television menu to its shape
// page and back out, the console opened and closed.
void PlayASession(GameRun& run)
{
    OstrelTitleMenu* title = GameRun::TopMenuAs<OstrelTitleMenu>();
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(title->pressStartShown);
    ASSERT_TRUE(run.PressMenu("Accept"));
    ASSERT_TRUE(run.AcceptMenuEntry("Options"));
    DrawnFrames(run, 30);
    ASSERT_TRUE(run.PressMenu("Cancel"));
    ASSERT_EQ(GameRun::TopMenu(), title);
    DrawnFrames(run, 30);
    ASSERT_TRUE(run.NewGameFromTitle());
    ASSERT_TRUE(run.StartAt("Ostrel_Start", 0, 0));
    ASSERT_TRUE(run.EnterRoom(1, 0));
    ASSERT_NE(GameRun::FindByGuid(0x22), nullptr) << "a walker";
    DrawnFrames(run, 30);
    run.game->PrepareForceSave();
    ASSERT_TRUE(ZSaveData::GetInstance()->SaveSlot(0));
    ASSERT_TRUE(run.StartAt("Ostrel_Start", 0, 0));
    DrawnFrames(run, 30);

    ASSERT_TRUE(run.Play("group Gameplay\npress Interact 0.2\n"));
    run.StepToEnd();
    DrawnFrames(run, 90);
    EXPECT_EQ(GameRun::FindEntity("Ostrel_Sword.zdd"), nullptr) << "the blade is put away";

    ASSERT_TRUE(run.PressMenu("Pause", "General"));
    ASSERT_TRUE(run.AcceptMenuEntry("Options"));
    ASSERT_TRUE(run.AcceptMenuEntry("CRT"));
    ASSERT_TRUE(run.AcceptMenuEntry("TunerButton_Shape"));
    ASSERT_NE(GameRun::TopMenuAs<CRTShapeMenu>(), nullptr);
    DrawnFrames(run, 30);
    for (int page = 0; page < 4 && GameRun::TopMenu(); ++page)
        ASSERT_TRUE(run.PressMenu("Cancel"));
    ASSERT_EQ(GameRun::TopMenu(), nullptr);
    EXPECT_FALSE(run.game->IsPaused());

    TapAndDraw(run, SDL_SCANCODE_GRAVE);
    ASSERT_TRUE(run.game->Console.IsOpen());
    DrawnFrames(run, 30);
    TapAndDraw(run, SDL_SCANCODE_GRAVE);
    EXPECT_FALSE(run.game->Console.IsOpen());
    DrawnFrames(run, 30);
}

// The log's lines that warn, after a run of the kind given (its start
// drawn or not), played as given, has been ended the way given.
std::string WarningsAfterTheEnd(GameRun::Begin begin, End end, bool drawn = false,
                                const std::function<void(GameRun&)>& play = {})
{
    ScopedHome home;
    OstrelGame* game = nullptr;
    bool ended = false;
    {
        GameRun run(home, begin, GameRun::kVideo, drawn);
        EXPECT_TRUE(begin == GameRun::kFromTitle ? run.AtTitle() : run.Started());
        DrawnFrames(run, 30);
        EXPECT_GT(ZShaderMgr::GetInstance()->GetRefCount(ZHashedString("Sprites Shader")), 0)
            << "no sprite is drawn";
        if (play)
            play(run);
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

TEST(ShutdownLogTest, APlayedSessionLogsNoWarning)
{
    RunGameInChild(
        [] { EXPECT_EQ(WarningsAfterTheEnd(GameRun::kFromTitle, End::kTerminate, true, &PlayASession), ""); });
}
