// A small world for the entity tests: definition files written from their
// text form (the content tool's library) into a temporary folder that is
// the only stream source, a save store with its own saves folder, the
// engine's factories and command handler registered, and a host that
// counts the game hooks.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "common/TestTempFolder.h"
#include "core/EZNode.h"
#include "core/ZDataFileCache.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempString.h"
#include "entity/ZComponentFactory.h"
#include "entity/ZEngineScriptCommands.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityCreation.h"
#include "entity/ZEntityFactories.h"
#include "entity/ZEntityHost.h"
#include "entity/ZSaveData.h"
#include "entity/ZScriptHandlers.h"
#include "zpack/ZDataText.h"

// Turns the out-parameter form of StaticTypeId into a return value, so that a type's identifier
// can stand inside an expression.
template <class T>
u32 TypeId()
{
    u32 id;
    T::StaticTypeId(&id);
    return id;
}

// Most answers are read from the public fields at the time of the call, so a test can change a
// field between two ticks and the next call sees it. The cameras and entities held here are plain
// pointers that the host does not own.
class TestHost : public ZEntityHost
{
public:
    void OnEntitySpawned(ZEntity* entity) override { ++spawned; }
    void OnEntityRemoved(ZEntity* entity) override { ++removed; }
    ZCamera* GetCamera() override { return camera; }
    ZCamera* GetGameCamera() override { return gameCamera; }
    ZHandle GetPlayerHandle() override { return player; }
    u32 GetEngineChangeList() override { return engineChange; }
    u32 GetProjectChangeList() override { return projectChange; }
    bool GetSavesFolder(char* out, u32 outSize) override
    {
        // A path longer than outSize - 1 is cut and still terminated. The return value reports
        // only whether a folder is set, not whether it fitted.
        std::snprintf(out, outSize, "%s", savesFolder.c_str());
        return !savesFolder.empty();
    }
    f32 GetGameTime() override { return gameTime; }
    f32 GetInterpolationFraction() override { return interpolationFraction; }
    f32 GetFixedStepLength() override { return fixedStepLength; }
    void OnDialogEvent(i32 value) override { ++dialogEvents; }
    void PlaySound(ZHashedString name, f32 volume) override { lastSound = name; }
    bool IsMenuOpen() override { return menuOpen; }
    // Keeps bare identifiers rather than handles, so that a test can compare the pairs with plain
    // numbers after the entities are gone.
    void OnCheckpoint(ZHandle checkpoint, ZHandle activator) override
    {
        checkpoints.push_back({checkpoint.GetId(), activator.GetId()});
    }
    bool IsGamePaused() override { return paused; }
    void AddSpawnedEntity(ZEntity* entity) override { spawnedEntities.Add(entity); }

    u32 spawned = 0;
    u32 removed = 0;
    ZCamera* camera = nullptr;
    ZCamera* gameCamera = nullptr;
    ZHandle player;
    u32 engineChange = 0;
    u32 projectChange = 0;
    std::string savesFolder;
    f32 gameTime = 0.0f;
    f32 interpolationFraction = 1.0f;
    f32 fixedStepLength = 0.0f;
    u32 dialogEvents = 0;
    ZHashedString lastSound;
    bool menuOpen = false;
    // (checkpoint, activator) handle identifiers, in order.
    std::vector<std::pair<u32, u32>> checkpoints;
    bool paused = false;
    // The game's list of spawned entities.
    ZArray<ZEntity*> spawnedEntities;
};

class EntityWorld : public ::testing::Test
{
protected:
    // Much of the state set here is shared by the whole process, so each list is cleared before it
    // is filled; otherwise factories and handlers would pile up from test to test. A failed ASSERT
    // returns from this method only, and an overriding SetUp that called it carries on.
    void SetUp() override
    {
        folder = MakeTestTempFolder("palovex-entity");
        ASSERT_FALSE(folder.empty());
        host.savesFolder = folder + "/";
        ZEntityHost::Set(&host);
        ZStreamMgr::GetInstance()->ClearSources();
        ZStreamMgr::GetInstance()->AddFolderSource((folder + "/").c_str());
        ZSaveData::DestroyInstance();
        ZEntityFactoryList().Clear();
        ZComponentFactoryList().Clear();
        ZEntityFactoryList().Add(&CreateEngineEntityByType);
        ZComponentFactoryList().Add(&CreateEngineComponentByName);
        GetScriptCommandHandlers().Clear();
        RegisterScriptCommandHandler(&RunEngineScriptCommand);
    }

    // Entities go first, while the host, the factories and the singletons they may use are still
    // in place. The host is a member of the fixture, so its global pointer is cleared before the
    // fixture dies. Deleting the folder reports into an ignored error code, so a failed clean-up
    // neither throws nor fails the test.
    void TearDown() override
    {
        DestroyLiveEntities();
        ZEntityFactoryList().Clear();
        ZComponentFactoryList().Clear();
        GetScriptCommandHandlers().Clear();
        ZSaveData::DestroyInstance();
        ZDataFileCache::DestroyInstance();
        ZStreamMgr::DestroyInstance();
        ZEntityHost::Set(nullptr);
        ZTempString::FreeAll();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    static void DestroyLiveEntities()
    {
        // Takes the first entry afresh on each pass instead of walking the map, because Destroy
        // changes the map under the loop.
        while (ZEntity::LiveEntities.Count() > 0)
            ZEntity::Destroy(ZEntity::LiveEntities.Begin().Key());
    }

    // Writes name (a .zdd) from its text form.
    void Define(const char* name, const char* text)
    {
        // A failed ASSERT leaves Define but not the calling test, which then goes on without the
        // definition file.
        EZNode root;
        ZString error;
        ASSERT_TRUE(ZDataText::ParseText(text, static_cast<u32>(std::string(text).size()), root, &error))
            << error.GetText();
        // Binary mode keeps the bytes as written, and a second Define of the same name replaces
        // the first file.
        FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(ZDataText::WriteZdd(root, file));
        std::fclose(file);
    }

    // A node from its text form.
    static EZNode Node(const char* text)
    {
        // EXPECT is used because ASSERT needs a void function; after a parse error the caller
        // still gets the node as the parser left it.
        EZNode node;
        ZString error;
        EXPECT_TRUE(ZDataText::ParseText(text, static_cast<u32>(std::string(text).size()), node, &error))
            << error.GetText();
        return node;
    }

    static u32 Id(const char* text) { return ZHashedString(text).GetValue(); }

    template <class T>
    static T* Make(const char* name, u32 guid = 0xFFFFFFFFu, ZHandle context = ZHandle())
    {
        // A null name becomes the value of a default-constructed hashed string, which is how the
        // tests ask for an entity without a definition file.
        return CreateEntity<T>(name ? Id(name) : ZHashedString().GetValue(), context, guid);
    }

    static u32 LiveGUID(ZEntity* entity)
    {
        // The pointer serves only as a map key here and is not followed, so the question can also
        // be asked about an entity already destroyed. The marker value then stands for "not live".
        const auto* node = ZEntity::LiveEntities.FindNode(entity);
        return node ? node->value : 0xDEADBEEFu;
    }

    static ZRTTIBase* Resolve(ZHandle handle) { return ZHandleTable::GetInstance()->Resolve(handle); }

    TestHost host;
    std::string folder;
};
