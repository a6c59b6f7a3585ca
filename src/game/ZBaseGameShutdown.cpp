// Shut-down: closing the game, writing the player's files, waiting for the
// worker threads and deleting the engine's singletons in a fixed order.
#include <cstdio>

#include "audio/ZAudioMgr.h"
#include "core/ZDataFileCache.h"
#include "core/ZFileUtil.h"
#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZLog.h"
#include "core/ZRegisteredInstance.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempString.h"
#include "core/ZThreadTagger.h"
#include "core/ZTickManager.h"
#include "entity/ZSaveData.h"
#include "game/ZBaseGame.h"
#include "game/ZBaseGameShutdown.h"
#include "game/ZConfigVars.h"
#include "game/ZConsoleWindow.h"
#include "game/ZUIHooks.h"
#include "game/ZWorkerThreadWait.h"
#include "input/ZControlMap.h"
#include "input/ZInputHandler.h"
#include "input/ZInputReplay.h"
#include "physics/ZCollisionWorld.h"
#include "platform/ZPlatform.h"
#include "render/ZEffect.h"
#include "render/ZFont.h"
#include "render/ZGlyphSet.h"
#include "render/ZGlyphSetRegistry.h"
#include "render/ZHmd.h"
#include "render/ZRenderer.h"
#include "render/ZScreen.h"
#include "render/ZTextureMgr.h"

namespace
{
template <class T>
bool StandInExists()
{
    return T::GetExisting() != nullptr;
}

template <class T>
void DestroyStandIn()
{
    T::DestroyInstance();
}

bool SaveDataExists() { return ZSaveData::GetExisting() != nullptr; }
void DestroySaveData() { ZSaveData::DestroyInstance(); }

bool HandleTableExists() { return ZHandleTable::GetExisting() != nullptr; }
void DestroyHandleTable() { ZHandleTable::ShutDown(); }

bool TickManagerExists() { return ZTickManager::GetExisting() != nullptr; }
void DestroyTickManager() { ZTickManager::DestroyInstance(); }

bool TempStringPoolExists() { return true; }
void DestroyTempStringPool() { ZTempString::DestroyPool(); }

bool HashedStringTableExists() { return true; }
void DestroyHashedStringTable() { ZHashedStringTable::GetInstance()->Destroy(); }

bool DataFileCacheExists() { return true; }
void DestroyDataFileCache() { ZDataFileCache::DestroyInstance(); }

bool StreamMgrExists() { return true; }
void DestroyStreamMgr() { ZStreamMgr::DestroyInstance(); }

bool LogExists() { return true; }
void DestroyLog() { ZLog::DestroyInstance(); }

// The managers of the menus library, through its hooks.
template <ZUIHooks::Manager M>
bool UIManagerExists()
{
    return ZUIHooks::Get()->ManagerExists(M);
}

template <ZUIHooks::Manager M>
void DestroyUIManager()
{
    ZUIHooks::Get()->DestroyManager(M);
}

bool RegisteredInstancesExist() { return ZRegisteredInstance::HasInstanceList(); }
void DestroyRegisteredInstances() { ZRegisteredInstance::DestroyInstanceList(); }

bool ConsoleWindowExists() { return ZConsoleWindow::GetExisting() != nullptr; }
void StopConsoleWindow() { ZConsoleWindow::Stop(); }

bool RendererExists() { return ZRenderer::GetExisting() != nullptr; }
void DestroyRenderer() { ZRenderer::DestroyInstance(); }
bool TextureMgrExists() { return ZTextureMgr::GetExisting() != nullptr; }
void DestroyTextureMgr() { ZTextureMgr::DestroyInstance(); }
bool ShaderMgrExists() { return ZShaderMgr::GetExisting() != nullptr; }
void DestroyShaderMgr() { ZShaderMgr::DestroyInstance(); }
bool HmdExists() { return ZHmd::GetExisting() != nullptr; }
void DestroyHmd() { ZHmd::DestroyInstance(); }

bool ThreadTaggerExists() { return ZThreadTagger::Exists(); }
void DestroyThreadTagger() { ZThreadTagger::DestroyInstance(); }

const ZShutdownStep kEngineShutdownSteps[] = {
    {"save data", &SaveDataExists, &DestroySaveData},
    {"data-definition cache", &DataFileCacheExists, &DestroyDataFileCache},
    {"menu manager", &UIManagerExists<ZUIHooks::Manager::Menus>, &DestroyUIManager<ZUIHooks::Manager::Menus>},
    {"collision world", &StandInExists<ZCollisionWorld>, &DestroyStandIn<ZCollisionWorld>},
    {"glyph-set registry", &StandInExists<ZGlyphSetRegistry>, &DestroyStandIn<ZGlyphSetRegistry>},
    {"handle table", &HandleTableExists, &DestroyHandleTable},
    {"renderer", &RendererExists, &DestroyRenderer},
    {"audio manager", &StandInExists<ZAudioMgr>, &DestroyStandIn<ZAudioMgr>},
    {"temporary-string pool", &TempStringPoolExists, &DestroyTempStringPool},
    {"input replay", &StandInExists<ZInputReplay>, &DestroyStandIn<ZInputReplay>},
    {"tick manager", &TickManagerExists, &DestroyTickManager},
    {"hashed-string table", &HashedStringTableExists, &DestroyHashedStringTable},
    {"control map", &StandInExists<ZControlMap>, &DestroyStandIn<ZControlMap>},
    {"input handler", &StandInExists<ZInputHandler>, &DestroyStandIn<ZInputHandler>},
    {"texture manager", &TextureMgrExists, &DestroyTextureMgr},
    {"effect manager", &ShaderMgrExists, &DestroyShaderMgr},
    {"stream manager", &StreamMgrExists, &DestroyStreamMgr},
    {"cinematic manager", &UIManagerExists<ZUIHooks::Manager::Cinematics>,
     &DestroyUIManager<ZUIHooks::Manager::Cinematics>},
    {"head-mounted display", &HmdExists, &DestroyHmd},
    {"log", &LogExists, &DestroyLog},
    {"localization manager", &UIManagerExists<ZUIHooks::Manager::Localization>,
     &DestroyUIManager<ZUIHooks::Manager::Localization>},
    {"registered-instance list", &RegisteredInstancesExist, &DestroyRegisteredInstances},
    {"operating-system console window", &ConsoleWindowExists, &StopConsoleWindow},
    {"thread tagger", &ThreadTaggerExists, &DestroyThreadTagger},
};

template <class T>
void DeleteAndClear(T*& object)
{
    delete object;
    object = nullptr;
}

// An object that holds a shader has the shader deleted first.
template <class T>
void DeleteDrawable(T*& object)
{
    if (!object)
        return;
    delete object->GetShader();
    object->shader = nullptr;
    DeleteAndClear(object);
}
}  // namespace

const ZShutdownStep* GetEngineShutdownSteps(u32& count)
{
    count = sizeof(kEngineShutdownSteps) / sizeof(kEngineShutdownSteps[0]);
    return kEngineShutdownSteps;
}

void ZBaseGame::ReleaseEngineAssets()
{
    DeleteAndClear(PreHUDRenderTarget);
    DeleteDrawable(PreHUDQuad);
    DeleteAndClear(FinalRenderTarget);
    DeleteDrawable(FinalQuad);
    DeleteDrawable(HUDFont);
    DeleteDrawable(MenuFont);
    for (u32 i = 0; i < kGlyphSetCount; ++i)
        DeleteDrawable(GlyphSets[i]);
    DeleteDrawable(ConsoleFont);
    ReleaseConsoleBackdrop();
    DeleteAndClear(ScreenCamera);
}

void ZBaseGame::ShutDownEngineSubsystems()
{
    u32 count = 0;
    const ZShutdownStep* steps = GetEngineShutdownSteps(count);
    for (u32 i = 0; i < count; ++i)
    {
        ZPlatform::NoteProgress();
        if (steps[i].exists())
            steps[i].destroy();
    }
}

bool ZBaseGame::WaitForWorkerThreads()
{
    // After the report the wait goes on as long again (or the default grace
    // time when the check is disabled), then gives up.
    ZWorkerThreadWait wait;
    const f32 grace = DeadlockCheckTime > 0.0f ? DeadlockCheckTime : ZWorkerThreadWait::kGraceSeconds;
    ZPlatform::HoldQuitWatch((DeadlockCheckTime > 0.0f ? DeadlockCheckTime : 0.0f) + grace);
    return wait.Run(DeadlockCheckTime, GetGameName(), grace);
}

void ZBaseGame::Shutdown()
{
    // Each step of the ending is progress for the watch of a quit request;
    // each file written is named by the line of an ending cut short.
    ZPlatform::NoteProgress();
    // The player's files are written before anything can hold shut-down up
    // or touch the display (a quit wrote them already, see Exit).
    WritePlayersFiles();
    // A cinematic still running (the intro, when the game quits during it)
    // ends while the sounds and drawables it holds can still be released.
    ZUIHooks::Get()->ClearCinematics();
    ZUIHooks::Get()->ClearMenus();
    ZShaderMgr::GetInstance()->ResetAllEffects();
    ZPlatform::NoteProgress();
    DestroyAllEntities(false);
    DestroyMappedEntities(false);
    ZPlatform::NoteProgress();
    ReleaseEngineAssets();
    FreeTimingRings();
    ZPlatform::NoteProgress();

    ZAudioMgr::GetInstance()->StopMusicThread();
    ZPlatform::NoteProgress();
    ZConsoleWindow::Stop();

    if (!WaitForWorkerThreads())
    {
        // A worker that never ends would keep the process alive for ever.
        // Its thread may still use the log, the tagger and any other
        // singleton, so nothing is torn down: the process ends here, with
        // the player's files already written.
        ZLog::LogLine("Worker threads are still running; ending the process without tearing down.");
        ZPlatform::TerminateProcess(kStuckWorkerExitCode);
    }

    ShutDownEngineSubsystems();

    ZPlatform::NoteProgress();
    DeleteAndClear(Window);
    ZPlatform::NoteProgress();
    ZPlatform::ShutdownEvents();
    ZPlatform::SetQuitFilesWriter(nullptr);
}
