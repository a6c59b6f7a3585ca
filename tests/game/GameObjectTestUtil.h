// A game object for tests of the loop, frame timing and shut-down, and the
// clean-up that leaves no singleton behind for the next test.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "GameTestUtil.h"
#include "core/ZTempHome.h"

#include "core/ZTickManager.h"
#include "game/ZBaseGame.h"
#include "game/ZConfigVars.h"
#include "render/ZEffect.h"
#include "render/ZRenderer.h"
#include "ui/ZCinematicMgr.h"
#include "ui/ZMenu.h"
#include "ui/ZMenuMgr.h"

// Removes the game object and the singletons the loop creates.
inline void ResetGameSingletons()
{
    ZCore::DestroyInstance();
    ZCore::EngineExiting = false;
    ZInputHandler::DestroyInstance();
    ZControlMap::DestroyInstance();
    ZInputReplay::DestroyInstance();
    ZAudioMgr::DestroyInstance();
    ZMenuMgr::DestroyInstance();
    ZCinematicMgr::DestroyInstance();
    ZLocMgr::DestroyInstance();
    ZRenderer::DestroyInstance();
    ZShaderMgr::DestroyInstance();
    ZTickManager::DestroyInstance();
}

// Whether this process is a child that runs a test's checks of the game
// (RunChecksAndExit).
inline bool& InGameChecksChild()
{
    static bool inChild = false;
    return inChild;
}

// Points the user's folders (documents, and so "My Games") into a temporary
// folder for the scope, so tests never write into the real home folder.
class ScopedHome : public ZTempHome
{
public:
    // In a child that runs game checks, a game still running in this home
    // is shut down before HOME is handed back: its shut-down writes the
    // player's files (Config.ini, the console's history, the log's last
    // lines) into the home it ran in, not into the one handed back.
    ~ScopedHome()
    {
        if (!InGameChecksChild())
            return;
        ZBaseGame* game = ZBaseGame::GetExistingGame();
        if (!game || !game->Window)
            return;
        game->Shutdown();
        ResetGameSingletons();
        // The settings registry points into the game object that is gone.
        ZConfigVars::Clear();
    }

    // The product's folder of the base game class under this home.
    std::string ProductFolder(const char* product = "ZOLT Base Game") const
    {
        return Path() + "/Documents/My Games/" + product;
    }
};

// In a child process: runs the checks with their failures collected, writes
// each failure to the error output (which the parent shows) and ends the
// process with status 0 only when every check passed. The game in it takes
// the quit signals as a game started from a terminal does, whatever the
// test program inherited.
template <class Checks>
[[noreturn]] void RunChecksAndExit(Checks checks)
{
    ResetSignalsForChild();
    InGameChecksChild() = true;
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        checks();
    }
    bool failed = false;
    for (int i = 0; i < results.size(); ++i)
    {
        const ::testing::TestPartResult& r = results.GetTestPartResult(i);
        if (!r.failed())
            continue;
        failed = true;
        std::fprintf(stderr, "%s:%d: %s\n", r.file_name() ? r.file_name() : "?", r.line_number(), r.message());
    }
    std::exit(failed ? 1 : 0);
}

// Runs checks that start the real game in a child process of their own (the
// shut-down frees process-wide tables, the hashed strings among them, that
// the rest of the test program still uses), with the singletons reset
// before and after, the game shut down (by the end of the checks' home at
// the latest) and the settings registry cleared.
template <class Checks>
void RunGameInChild(Checks checks)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunChecksAndExit([&] {
                    ResetGameSingletons();
                    checks();
                    if (ZBaseGame* game = ZBaseGame::GetExistingGame())
                        game->Shutdown();
                    ResetGameSingletons();
                    // The settings registry points into the game object that is gone.
                    ZConfigVars::Clear();
                }),
                ::testing::ExitedWithCode(0), "");
}

// The game object with its timing rings, throttling already over, and a
// clock the test advances by hand.
class GameObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGameSingletons();
        game = ZCore::GetGameInstance<ZBaseGame>();
        game->AllocateTimingRings();
        game->StartupThrottlingDone = true;
        game->DoLogging = false;
    }

    void TearDown() override { ResetGameSingletons(); }

    // One frame of dt seconds on the test's clock: the timing step only.
    void Frame(f32 dt)
    {
        clock += dt;
        game->AdvanceFrameTiming(clock, dt);
    }

    // One frame with its fixed steps, as the loop runs them.
    void FrameWithSteps(f32 dt)
    {
        Frame(dt);
        game->RunSteps();
    }

    ScopedHome home;
    ZBaseGame* game = nullptr;
    f32 clock = 0.0f;
};
