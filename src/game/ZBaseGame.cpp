// The game object: construction, accessors, small queries, pause and quit,
// and the entity bookkeeping.
#include "game/ZBaseGame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ZFileUtil.h"
#include "core/ZLog.h"
#include "core/ZTempString.h"
#include "game/ZConfigVars.h"
#include "audio/ZAudioMgr.h"
#include "components/ZGameplayComponents.h"
#include "entity/ZDeleteComponent.h"
#include "game/ZGameEntityHost.h"
#include "input/ZControlMap.h"
#include "input/ZInputHandler.h"
#include "input/ZInputReplay.h"
#include "game/ZUIHooks.h"
#include "platform/ZPlatform.h"
#include "render/ZEffect.h"
#include "render/ZScreen.h"

namespace
{
// Log hooks: both run on any thread that logs, so they only read the game
// object and never create one.
bool LogEnabledQuery()
{
    ZCore* core = ZCore::GetExisting();
    return core && core->IsLoggingEnabled();
}

bool LogFolderQuery(char* out, u32 outSize)
{
    ZCore* core = ZCore::GetExisting();
    if (!core)
        return false;
    return ZFileUtil::GetUserFolderPath(core->GetLogsFolder(), out, outSize, core->GetProductName(), true,
                                        core->GetMyGamesFolderName());
}
}  // namespace

ZBaseGame::ZBaseGame()
{
    // The log asks the game object whether to log and where.
    EngineExiting = false;
    ZLog::SetEnabledQuery(&LogEnabledQuery);
    ZLog::SetFolderQuery(&LogFolderQuery);
    AttachWebClient();
    // The entity framework asks the game object through its host.
    ZGameEntityHost::Install();
    InstallInputHost();
}

ZBaseGame::~ZBaseGame()
{
    // Web replies that arrive from now on find no game object.
    DetachWebClient();
    // Entities and engine assets are gone by now (Shutdown); the containers
    // only free their own storage.
    EntityMap.Clear();
    EntityList.Clear();
    VersionInfo.Clear();
    ResizeListeners.Clear();
    // Listeners made from now on join the renderer's own list.
    if (&ZResizeListener::GetListenerList() == &ResizeListeners)
        ZResizeListener::SetListenerList(nullptr);
    Commands.Clear();
    FreeTimingRings();
    // The log's hooks read the game-object pointer, which no longer holds
    // this object, so nothing logs through it from here on.
}

ZBaseGame* ZBaseGame::GetInstance()
{
    ZCore* current = instance;
    if (current && !current->IsBareCore())
        return static_cast<ZBaseGame*>(current);
    if (EngineExiting)
        return nullptr;
    return GetGameInstance<ZBaseGame>();
}

ZBaseGame* ZBaseGame::GetExistingGame()
{
    ZCore* current = instance;
    if (!current || current->IsBareCore())
        return nullptr;
    return static_cast<ZBaseGame*>(current);
}

void ZBaseGame::StopAllSounds()
{
    ZAudioMgr* audio = ZAudioMgr::GetInstance();
    audio->StopAllSounds();
    audio->ReleaseAllSounds();
}

const char* ZBaseGame::GetEngineVersionString()
{
    return ZTempString::Format("%d.%02d.%04d", 1, 8, GetEngineVersionNumber());
}

const char* ZBaseGame::GetNoticeLine()
{
    // The notice in both encodings (the 8-bit form is Latin-1); the banner
    // follows it with the author's name.
    return UsesUTF8Strings() ? "\xC2\xA9 2026" : "\xA9 2026";
}

i32 ZBaseGame::GetEngineVersionNumber()
{
    ZString value;
    if (!VersionInfo.GetValue(ZHashedString("Version"), ZHashedString("EngineVersion"), value))
        return 0;
    return std::atoi(value.GetText());
}

bool ZBaseGame::GetUserFolderPath(const char* subFolder, char* out, u32 outSize, const char* productName,
                                  bool create)
{
    return ZFileUtil::GetUserFolderPath(subFolder, out, outSize, productName, create, GetMyGamesFolderName());
}

bool ZBaseGame::GetConfigFilePath(const char* fileName, char* out, u32 outSize)
{
    char folder[ZFileUtil::kMaxPath];
    if (!GetUserFolderPath(GetConfigFolder(), folder, sizeof(folder), GetProductName(), true))
    {
        if (outSize)
            out[0] = 0;
        return false;
    }
    const i32 n = std::snprintf(out, outSize, "%s%s", folder, fileName ? fileName : "");
    if (n < 0 || static_cast<u32>(n) >= outSize)
    {
        if (outSize)
            out[0] = 0;
        return false;
    }
    return true;
}

bool ZBaseGame::SaveConfig()
{
    char path[ZFileUtil::kMaxPath];
    if (!GetConfigFilePath(GetConfigFileName(), path, sizeof(path)))
        return false;
    // A run that is windowed because the display refused the exclusive
    // full screen writes the full screen the player asked for.
    const bool shown = Fullscreen;
    if (ExclusiveFullscreenRefused)
        Fullscreen = true;
    const bool saved = ZConfigVars::Save(path);
    Fullscreen = shown;
    return saved;
}

bool ZBaseGame::WritePlayersFiles()
{
    if (PlayersFilesTried)
        return PlayersFilesWritten;
    PlayersFilesTried = true;
    Controller = ZInputHandler::GetInstance()->GetSelectedControllerId().GetValue();
    char path[ZFileUtil::kMaxPath];
    bool written = SaveConfig();
    ZPlatform::NoteProgress();
    written = GetConfigFilePath(GetControlBindingsFileName(), path, sizeof(path)) &&
              ZControlMap::GetInstance()->SaveBindings(path) && written;
    ZPlatform::NoteProgress();
    written = GetConfigFilePath(GetConsoleMemoryFileName(), path, sizeof(path)) && Console.SaveHistory(path) && written;
    ZPlatform::NoteProgress();
    PlayersFilesWritten = written;
    if (written)
        ZPlatform::NoteQuitFilesWritten();
    return written;
}

// ---- Pause and quit -------------------------------------------------------

void ZBaseGame::RequestQuit()
{
    ZPlatform::PostQuit();
}

void ZBaseGame::PushPause(bool on)
{
    if (on)
    {
        if (PauseCount == 0)
            SetPaused(true);
        ++PauseCount;
    }
    else if (PauseCount > 0)
    {
        --PauseCount;
        if (PauseCount == 0)
            SetPaused(false);
    }
}

void ZBaseGame::SetPaused(bool paused)
{
    ZLog::LogToFile(paused ? "Pausing" : "Unpausing");
    ZInputHandler::GetInstance()->SetPaused(paused);
    if (!EngineExiting)
        UpdateCursorCapture(false);
}

void ZBaseGame::Exit()
{
    // The player's files first: they do not need the display, which may
    // be lost as the quit comes (a Ctrl+C that reaches its X server too).
    WritePlayersFiles();
    ZLog::LogToFile("Exiting");
    // Nothing is drawn from here on, while the last frame's effect
    // parameters still show the textures of the entities and cinematics
    // that go below: they let go of them first.
    if (ZShaderMgr* effects = ZShaderMgr::GetExisting())
        effects->ResetAllEffects();
    ResetGame(true);
    EngineExiting = true;
    StopAllSounds();
    WindowActive = false;
    ZUIHooks::Get()->ClearCinematics();
}

bool ZBaseGame::IsPaused()
{
    ZUIHooks* ui = ZUIHooks::Get();
    return ui->GetOpenMenuCount() > 0 || ui->GetQueuedOpenCount() > 0 || Console.IsOpen();
}

void ZBaseGame::ResetWorld(bool arg)
{
    DestroyAllEntities(false);
    ZUIHooks::Get()->ClearCinematics();
    SetEntitiesVisible(false);
}

ZCamera* ZBaseGame::GetCamera()
{
    return ScreenCamera;
}

ZCamera* ZBaseGame::GetGameCamera()
{
    return ScreenCamera;
}

ZDrawable* ZBaseGame::GetSpriteAtlas()
{
    return nullptr;
}

ZShaderBase* ZBaseGame::GetSubpaletteAtlas()
{
    return nullptr;
}

ZFont* ZBaseGame::GetDialogFont()
{
    return HUDFont;
}

ZString ZBaseGame::ResolveString(ZHashedString file, ZHashedString section, ZHashedString key)
{
    return ZString();
}

ZCamera* ZBaseGame::GetCameraForView(ZHashedString view)
{
    return ScreenCamera;
}

void ZBaseGame::OnEntityIdReleased(u32 id, u32 guid)
{
    if (!ZHandleTable::IsShutDown())
        ZHandleTable::GetInstance();
}

ZHandle ZBaseGame::GetPlayerHandle()
{
    ZHandleTable::GetInstance();
    return ZHandle();
}

void ZBaseGame::UpdateFreeCamera()
{
    if (!Window || !Window->HasFocus() || IsPaused())
        return;
    ZCamera* camera = GetCamera();
    if (!camera)
        return;
    // DirectInput-style key codes of the keyboard state.
    enum : u32
    {
        kKeyQ = 0x10, kKeyW = 0x11, kKeyE = 0x12, kKeyA = 0x1E, kKeyS = 0x1F, kKeyD = 0x20,
        kKeyLeftCtrl = 0x1D, kKeySpace = 0x39,
    };
    const u8* keys = ZInputHandler::GetInstance()->current.keys;
    const f32 unit = StepLength;
    if (keys[kKeyW]) camera->MoveRight(3.0f * unit);
    if (keys[kKeyS]) camera->MoveRight(-3.0f * unit);
    if (keys[kKeyA]) camera->MoveUp(3.0f * unit);
    if (keys[kKeyD]) camera->MoveUp(-3.0f * unit);
    if (keys[kKeyQ]) camera->Pitch(-1.5f * unit);
    if (keys[kKeyE]) camera->Pitch(1.5f * unit);
    if (keys[kKeySpace]) camera->MoveForward(3.0f * unit);
    if (keys[kKeyLeftCtrl]) camera->MoveForward(-3.0f * unit);
    // The mouse has no relative movement to read yet.
}

// ---- Entity bookkeeping ---------------------------------------------------

void ZBaseGame::MarkDeferredDeletion(ZEntity* entity)
{
    if (!entity)
        return;
    if (ZDeleteComponent* del = entity->GetComponent<ZDeleteComponent>())
        del->RequestDelete(false);
}

void ZBaseGame::DestroyAllEntities(bool deferred)
{
    if (deferred)
    {
        for (u32 i = 0; i < EntityList.Count(); ++i)
            MarkDeferredDeletion(EntityList[i]);
        return;
    }
    for (u32 i = 0; i < EntityList.Count(); ++i)
    {
        ZEntity* entity = EntityList[i];
        if (!entity)
            continue;
        EntityList[i] = nullptr;
        ZEntity::Destroy(entity);
    }
    EntityList.Reset();
}

namespace
{
bool MatchesAnyType(ZEntity* entity, const ZArray<ZHashedString>& types)
{
    for (u32 t = 0; t < types.Count(); ++t)
        if (entity->IsA(types[t].GetValue()))
            return true;
    return false;
}
}  // namespace

void ZBaseGame::DestroyEntitiesByType(const ZArray<ZHashedString>& types, bool matching, bool deferred)
{
    for (u32 i = 0; i < EntityList.Count();)
    {
        ZEntity* entity = EntityList[i];
        if (!entity || MatchesAnyType(entity, types) != matching)
        {
            ++i;
            continue;
        }
        if (deferred)
        {
            MarkDeferredDeletion(entity);
            ++i;
            continue;
        }
        EntityList[i] = nullptr;
        ZEntity::Destroy(entity);
        EntityList.RemoveAt(i);
    }
}

void ZBaseGame::DestroyEntitiesOfTypes(ZArray<ZHashedString> types, bool deferred)
{
    DestroyEntitiesByType(types, true, deferred);
}

void ZBaseGame::DestroyEntitiesExceptTypes(ZArray<ZHashedString> types, bool deferred)
{
    DestroyEntitiesByType(types, false, deferred);
}

void ZBaseGame::SetEntitiesVisible(bool visible)
{
    for (u32 i = 0; i < EntityList.Count(); ++i)
    {
        ZEntity* entity = EntityList[i];
        if (!entity)
            continue;
        if (ZRenderableComponent* renderable = entity->GetComponent<ZRenderableComponent>())
            renderable->SetVisible(visible);
    }
}

void ZBaseGame::DestroyMappedEntities(bool deferred)
{
    for (auto it = EntityMap.Begin(); it.IsValid(); it.Next())
    {
        ZEntity* entity = it.Value();
        if (!entity)
            continue;
        if (deferred)
        {
            MarkDeferredDeletion(entity);
            continue;
        }
        it.Value() = nullptr;
        ZEntity::Destroy(entity);
    }
    if (!deferred)
        EntityMap.Clear();
}

void ZBaseGame::SetMappedEntitiesVisible(bool visible)
{
    for (auto it = EntityMap.Begin(); it.IsValid(); it.Next())
    {
        ZEntity* entity = it.Value();
        if (!entity)
            continue;
        if (ZRenderableComponent* renderable = entity->GetComponent<ZRenderableComponent>())
            renderable->SetVisible(visible);
    }
}

// ---- Command line of the program ------------------------------------------

ZString ZBaseGame::JoinArguments(i32 argc, const char* const* argv)
{
    ZString line;
    for (i32 i = 0; i < argc; ++i)
    {
        const char* arg = argv[i] ? argv[i] : "";
        bool needsQuotes = arg[0] == 0;
        bool hasDouble = false;
        bool hasSingle = false;
        for (const char* p = arg; *p; ++p)
        {
            if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
                needsQuotes = true;
            hasDouble |= *p == '"';
            hasSingle |= *p == '\'';
        }
        // A word starting with a quote character would be read as quoted.
        if (arg[0] == '"' || arg[0] == '\'')
            needsQuotes = true;
        if (i > 0)
            line += " ";
        if (!needsQuotes)
        {
            line += arg;
            continue;
        }
        const char quote = (hasDouble && !hasSingle) ? '\'' : '"';
        char q[2] = {quote, 0};
        line += q;
        ZString word(arg);
        if (quote == '"' && hasDouble)
            word = ZString::Replace(word, ZString("\""), ZString(""));
        line += word;
        line += q;
    }
    return line;
}
