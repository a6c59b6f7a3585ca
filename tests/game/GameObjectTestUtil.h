// A game object for tests of the loop, frame timing and shut-down, and the
// clean-up that leaves no singleton behind for the next test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "GameTestUtil.h"
#include "core/ZTempHome.h"

#include "core/ZTickManager.h"
#include "game/ZBaseGame.h"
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

// Points the user's folders (documents, and so "My Games") into a temporary
// folder for the scope, so tests never write into the real home folder.
class ScopedHome : public ZTempHome
{
public:
    // The product's folder of the base game class under this home.
    std::string ProductFolder(const char* product = "ZOLT Base Game") const
    {
        return Path() + "/Documents/My Games/" + product;
    }
};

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
