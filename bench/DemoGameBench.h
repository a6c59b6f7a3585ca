// The game started headless for a benchmark, as the program starts it (the
// built packages, its registrations, a fresh home). StartDemoGame: settings
// that quick-start into the demo campaign's entry room in a window of the
// given size, started once for the run; null when the demo did not start.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/ZStreamMgr.h"
#include "game/app/OstrelGame.h"
#include "game/display/DisplayRegistration.h"
#include "game/world/WorldRegistration.h"
#include "ui/ZUIRegistration.h"

// Starts the game in the home with the settings given (Config.ini's text),
// as the program starts it: the built packages, its registrations, then
// preinit, init and postinit; with the log on or off.
inline OstrelGame* StartGameInHome(const char* home, const std::string& settings, bool logging)
{
    setenv("HOME", home, 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");
    const std::filesystem::path config = std::filesystem::path(home) / "Documents/My Games/Palovex/Config";
    std::filesystem::create_directories(config);
    std::ofstream(config / "Config.ini", std::ios::binary) << settings;
    const std::string run = std::string(PALOVEX_RUN_DIR) + "/";
    ZStreamMgr::GetInstance()->AddPackageSource((run + "Engine.zpk").c_str());
    ZStreamMgr::GetInstance()->AddPackageSource((run + "Ostrel.zpk").c_str());
    RegisterUIWithGame();
    RegisterWorldWithPhysics();
    RegisterDisplayWithWorld();
    OstrelGame* game = OstrelGame::GetInstance();
    game->DoLogging = logging;
    game->preinit();
    game->init();
    game->postinit();
    return game;
}

inline OstrelGame* StartDemoGame(int width, int height)
{
    static OstrelGame* game = nullptr;
    static bool tried = false;
    if (tried)
        return game;
    tried = true;
    char pattern[] = "/tmp/palovex-bench-XXXXXX";
    const char* home = mkdtemp(pattern);
    if (!home)
        return nullptr;
    OstrelGame* started = StartGameInHome(
        home, "QuickStart: true\r\n\r\n[Video]\r\nFullscreen: false\r\nWidthWindowed: " +
                  std::to_string(width) + "\r\nHeightWindowed: " + std::to_string(height) + "\r\n",
        false);
    // Running once the campaign's map holds the player.
    const auto running = [started] {
        return started->GetPlayer() != nullptr && started->Map.MapName.GetText() && started->Map.MapName.GetText()[0];
    };
    for (int pass = 0; pass < 600 && !running() && started->PumpMessages(); ++pass)
        started->RunLoopPass();
    if (running())
        game = started;
    return game;
}
