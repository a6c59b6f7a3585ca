// The real game started in a test's home as the program starts it: the
// home's Config.ini written with the settings given, the built packages,
// the world's and the display's registrations, then preinit, init and
// (unless a test looks at the state between) postinit.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../game/GameObjectTestUtil.h"
#include "../game/GameTestUtil.h"
#include "core/ZStreamMgr.h"
#include "game/app/OstrelGame.h"
#include "game/display/DisplayRegistration.h"
#include "game/world/WorldRegistration.h"

inline OstrelGame* StartGameInHome(ScopedHome& home, const std::string& settings, bool postinit = true)
{
    const std::string folder = home.ProductFolder("Palovex") + "/Config";
    std::error_code notMade;
    std::filesystem::create_directories(folder, notMade);
    EXPECT_FALSE(notMade) << notMade.message();
    EXPECT_TRUE(WriteFileBytes(folder + "/Config.ini", settings));
    const std::string run = std::string(PALOVEX_RUN_DIR) + "/";
    ZStreamMgr::GetInstance()->AddPackageSource((run + "Engine.zpk").c_str());
    ZStreamMgr::GetInstance()->AddPackageSource((run + "Ostrel.zpk").c_str());
    RegisterWorldWithPhysics();
    RegisterDisplayWithWorld();
    OstrelGame* game = OstrelGame::GetInstance();
    game->preinit();
    game->init();
    if (postinit)
        game->postinit();
    return game;
}

// Runs the started game's loop until the quick start has put it in play
// (at most 600 passes, or until the window asks to close).
inline void RunUntilPlaying(OstrelGame* game)
{
    for (int pass = 0; pass < 600 && !game->DemoRunning && game->PumpMessages(); ++pass)
        game->RunLoopPass();
}
