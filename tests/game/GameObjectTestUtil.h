// A game object for tests of the loop, frame timing and shut-down, and the
// clean-up that leaves no singleton behind for the next test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "GameTestUtil.h"

#include "entity/ZTickManager.h"
#include "game/ZBaseGame.h"
#include "game/standins/InputAudioStandIn.h"
#include "game/standins/RendererStandIn.h"
#include "game/standins/UIStandIn.h"

// Removes the game object and the stand-in singletons the loop creates.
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
    ZRenderer::DestroyInstance();
    ZShaderMgr::DestroyInstance();
    ZTickManager::DestroyInstance();
}

// Points the user's folders (documents, and so "My Games") into a temporary
// folder for the scope, so tests never write into the real home folder.
class ScopedHome
{
public:
    ScopedHome()
    {
        Save("HOME", home);
        Save("XDG_CONFIG_HOME", configHome);
        Save("XDG_DOCUMENTS_DIR", documents);
        setenv("HOME", folder.path.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DOCUMENTS_DIR");
    }
    ~ScopedHome()
    {
        Restore("HOME", home);
        Restore("XDG_CONFIG_HOME", configHome);
        Restore("XDG_DOCUMENTS_DIR", documents);
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

    // The product's folder of the base game class under this home.
    std::string ProductFolder() const { return folder.path + "/Documents/My Games/ZOLT Base Game"; }

    TempFolder folder;

private:
    struct Saved
    {
        bool set = false;
        std::string value;
    };
    static void Save(const char* name, Saved& saved)
    {
        const char* v = std::getenv(name);
        saved.set = v != nullptr;
        saved.value = v ? v : "";
    }
    static void Restore(const char* name, const Saved& saved)
    {
        if (saved.set)
            setenv(name, saved.value.c_str(), 1);
        else
            unsetenv(name);
    }
    Saved home;
    Saved configHome;
    Saved documents;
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
