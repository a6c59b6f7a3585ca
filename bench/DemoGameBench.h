// The game started headless for a benchmark, as the program starts it (the
// built packages, its registrations, a fresh home whose settings quick-start
// into the demo room in a window of the given size); started once for the
// run. Null when the demo did not start.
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
    setenv("HOME", home, 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");
    const std::filesystem::path config = std::filesystem::path(home) / "Documents/My Games/Palovex/Config";
    std::filesystem::create_directories(config);
    std::ofstream(config / "Config.ini", std::ios::binary)
        << "QuickStart: true\r\n\r\n[Video]\r\nFullscreen: false\r\nWidthWindowed: " << width
        << "\r\nHeightWindowed: " << height << "\r\n";
    const std::string run = std::string(PALOVEX_RUN_DIR) + "/";
    ZStreamMgr::GetInstance()->AddPackageSource((run + "Engine.zpk").c_str());
    ZStreamMgr::GetInstance()->AddPackageSource((run + "Ostrel.zpk").c_str());
    RegisterUIWithGame();
    RegisterWorldWithPhysics();
    RegisterDisplayWithWorld();
    OstrelGame* started = OstrelGame::GetInstance();
    started->DoLogging = false;
    started->preinit();
    started->init();
    started->postinit();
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
