#include "game/app/OstrelGame.h"

#include "audio/ZMultiSynthSound.h"
#include "components/ZRenderableComponent.h"
#include "core/ZHashedString.h"
#include "core/ZLog.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempString.h"
#include "entity/ZDataComponent.h"
#include "entity/ZEntityCreation.h"
#include "entity/ZEntityFactories.h"
#include "entity/ZScriptHandlers.h"
#include "game/ZConfigVars.h"
#include "game/ZUIHooks.h"
#include "game/app/DemoStart.h"
#include "game/display/SpritesShader.h"
#include "game/display/WorldQuad.h"
#include "game/world/GameEntities.h"
#include "game/world/GameScriptCommands.h"
#include "game/world/WorldEntities.h"
#include "game/world/WorldRegistration.h"
#include "game/world/WorldServices.h"
#include "render/ZCamera.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZTextureMgr.h"

namespace
{
const char* const kPackage = "Ostrel.zpk";

ZHashedString LayerGroupName(i32 layer)
{
    return ZHashedString(ZTempString::Format("World Layer %d Group", layer));
}

const ZHashedString& ClearPassName()
{
    static const ZHashedString name("Clear Pass");
    return name;
}

const ZHashedString& BackPassName()
{
    static const ZHashedString name("World Layer 0 Pass");
    return name;
}

const ZHashedString& FrontPassName()
{
    static const ZHashedString name("World Layer 2 Pass");
    return name;
}

void AddPassNamed(ZRenderer* renderer, ZHashedString name)
{
    if (!renderer->FindPass(name))
        renderer->GetPasses().Add(new ZRenderPass(name));
}

// The world's passes draw only while the world shows.
void EnableWorldPasses(bool enabled)
{
    ZRenderer* renderer = ZRenderer::GetExisting();
    if (!renderer)
        return;
    for (const ZHashedString* name : {&ClearPassName(), &BackPassName(), &FrontPassName()})
        if (ZRenderPass* pass = renderer->FindPass(*name))
            pass->enabled = enabled;
}

// An orthographic view of one room's play area (256 x 208, y downward)
// around its centre.
void ViewPlayArea(ZCamera* camera)
{
    if (!camera)
        return;
    camera->SetOrthographic(true);
    camera->SetFieldOfView(208.0f);
    camera->SetNearPlane(1.0f);
    camera->SetFarPlane(1000.0f);
    camera->SetPosition(ZVector3(128.0f, 104.0f, -100.0f));
    camera->SetAxes(ZVector3(-1.0f, 0.0f, 0.0f), ZVector3(0.0f, -1.0f, 0.0f), ZVector3(0.0f, 0.0f, 1.0f));
}
} // namespace

OstrelGame::OstrelGame() = default;

OstrelGame::~OstrelGame()
{
    Map.AnimatedTiles = nullptr;
    SetCollisionRoomMap(nullptr);
    SetWorldCameraViews(nullptr, nullptr);
    delete CameraViews[0];
    delete CameraViews[1];
    // Without a shut-down (a game object that never ran) the sprite quad
    // and shader go here.
    delete SpriteQuad;
    delete SpriteShader;
}

OstrelGame* OstrelGame::GetInstance()
{
    return ZCore::GetGameInstance<OstrelGame>();
}

OstrelGame* OstrelGame::GetExisting()
{
    return dynamic_cast<OstrelGame*>(ZCore::GetExisting());
}

namespace
{
void PlayGameTune(const char* fileName, i32 priority)
{
    OstrelGame* game = OstrelGame::GetExisting();
    if (!game || !game->TuneVoice)
        return;
    ZMultiSynthTune tune;
    ZMultiSynth::LoadTune(tune, fileName, priority, 0xFF);
    game->TuneVoice->PlayTune(tune, ZHashedString(), 2, false);
}

ZHandle GameWorldEntity()
{
    OstrelGame* game = OstrelGame::GetExisting();
    return game ? ZHandle::FromObject(static_cast<ZEntity*>(game->World)) : ZHandle();
}

void AddSpawnedEntity(ZHandle entity)
{
    if (OstrelGame* game = OstrelGame::GetExisting())
        game->SpawnedEntities.Add(entity);
}

ZArray<ZHandle>* GameStartPoints()
{
    OstrelGame* game = OstrelGame::GetExisting();
    return game ? &game->StartPoints : nullptr;
}

bool GameShowsInteractPrompts()
{
    OstrelGame* game = OstrelGame::GetExisting();
    return !game || game->ShowInteractPrompts;
}

void SwallowGamePausePress()
{
    if (OstrelGame* game = OstrelGame::GetExisting())
        game->SwallowPausePress();
}

ZCamera* PreviousAreaView()
{
    OstrelGame* game = OstrelGame::GetExisting();
    return game ? game->CameraViews[1] : nullptr;
}

void RefreshGameWorldLayer()
{
    if (OstrelGame* game = OstrelGame::GetExisting())
        game->RefreshWorldLayer();
}
} // namespace

void OstrelGame::preinit()
{
    ZBaseGame::preinit();
    ZEntityFactoryList().Add(&CreateGameEntity);
    ZComponentFactoryList().Add(&CreateGameComponent);
    RegisterScriptCommandHandler(&RunGameScriptCommand);
    RegisterScriptConditionHandler(&TestGameScriptCondition);
    WorldGameHooks& hooks = GameHooks();
    hooks.playTune = &PlayGameTune;
    hooks.worldEntity = &GameWorldEntity;
    hooks.addSpawned = &AddSpawnedEntity;
    hooks.startPoints = &GameStartPoints;
    hooks.showInteractPrompts = &GameShowsInteractPrompts;
    hooks.swallowPausePress = &SwallowGamePausePress;
    hooks.previousView = &PreviousAreaView;
    hooks.refreshWorldLayer = &RefreshGameWorldLayer;
}

void OstrelGame::registerConfigVars()
{
    ZBaseGame::registerConfigVars();
    ZConfigVars::RegisterBool(ZHashedString(), ZHashedString("ShowInteractPrompts"), &ShowInteractPrompts, true);
}

void OstrelGame::addStreamSources()
{
    ZBaseGame::addStreamSources();
    ZStreamMgr::GetInstance()->AddPackageSource(kPackage);
}

void OstrelGame::init()
{
    ZBaseGame::init();
    SetupGame();
}

void OstrelGame::CreateRenderPasses()
{
    ZRenderer* renderer = ZRenderer::GetInstance();
    AddPassNamed(renderer, ClearPassName());
    AddPassNamed(renderer, BackPassName());
    ZBaseGame::CreateRenderPasses();
    AddPassNamed(renderer, FrontPassName());
    if (ZRenderPass* clear = renderer->FindPass(ClearPassName()))
    {
        clear->clearColor = true;
        clear->alwaysClear = true;
        clear->clearColorValue = 0xFF000000u;
    }
    EnableWorldPasses(false);
}

void OstrelGame::CreateRenderGroups()
{
    ZBaseGame::CreateRenderGroups();
    ZRenderer* renderer = ZRenderer::GetInstance();
    for (i32 layer = 0; layer < 3; ++layer)
        renderer->GetOrCreateGroup(LayerGroupName(layer));
}

void OstrelGame::AssignGroupsToPasses()
{
    ZBaseGame::AssignGroupsToPasses();
    ZRenderer* renderer = ZRenderer::GetInstance();
    ZRenderPass* back = renderer->FindPass(BackPassName());
    ZRenderPass* front = renderer->FindPass(FrontPassName());
    if (back)
    {
        back->AddGroup(renderer->GetOrCreateGroup(LayerGroupName(0)));
        back->AddGroup(renderer->GetOrCreateGroup(LayerGroupName(1)));
    }
    if (front)
        front->AddGroup(renderer->GetOrCreateGroup(LayerGroupName(2)));
}

void OstrelGame::SetupGame()
{
    for (ZCamera*& view : CameraViews)
    {
        if (!view)
            view = new ZCamera(60.0f, 256.0f / 208.0f, 1.0f, 1000.0f);
        ViewPlayArea(view);
    }
    SetWorldCameraViews(CameraViews[0], CameraViews[1]);
    SetCollisionRoomMap(&Map);
    if (!SpriteQuad)
        SpriteQuad = new WorldQuad();
    if (!SpriteShader)
        SpriteShader = new SpritesShader();

    World = CreateEntity<WorldEntity>(ZHashedString("World.zdd").GetValue(), ZHandle(), 0xFFFFFFFFu);
    DynWorld = CreateEntity<DynWorldEntity>(ZHashedString().GetValue(), ZHandle(), 0xFFFFFFFFu);
    CRTReference = CreateEntity<CRTRef>(ZHashedString().GetValue(), ZHandle(), 0xFFFFFFFFu);
    if (!GroupManager::GetCurrent())
        GroupManager::SetCurrent(ZHandle::FromObject(
            static_cast<ZEntity*>(CreateEntity<GroupManager>(ZHashedString().GetValue(), ZHandle(), 0xFFFFFFFFu))));
    Map.AnimatedTiles = DynWorld;
    if (CRTReference)
    {
        EntityMap.Insert(ZHashedString("Debug Background Entity"), CRTReference);
        if (CRTReference->GetQuad())
            CRTReference->GetQuad()->enabled = false;
    }
    SetWorldVisible(false);
}

void OstrelGame::DestroySpawnedEntities()
{
    for (const ZHandle& handle : SpawnedEntities)
        if (ZEntity* entity = DynamicCast<ZEntity>(ZHandleTable::GetInstance()->Resolve(handle)))
            ZEntity::Destroy(entity);
    SpawnedEntities.Clear();
}

void OstrelGame::Shutdown()
{
    StopDemo(this);
    DestroySpawnedEntities();
    // The world goes before the engine's assets and the renderer.
    Map.AnimatedTiles = nullptr;
    if (ZEntity* player = GetPlayer())
        ZEntity::Destroy(player);
    Player = ZHandle();
    EntityMap.Erase(ZHashedString("Debug Background Entity"));
    for (ZEntity* entity : {static_cast<ZEntity*>(World), static_cast<ZEntity*>(DynWorld),
                            static_cast<ZEntity*>(CRTReference)})
        if (entity)
            ZEntity::Destroy(entity);
    World = nullptr;
    DynWorld = nullptr;
    CRTReference = nullptr;
    if (GroupManager* groups = GroupManager::GetCurrent())
        ZEntity::Destroy(groups);
    GroupManager::SetCurrent(ZHandle());
    Map.Clear();
    // Every entity whose sprite shares the quad goes before it (what frames
    // and spawners made in play is on the engine's list, not only ours).
    DestroyAllEntities(false);
    delete SpriteQuad;
    SpriteQuad = nullptr;
    delete SpriteShader;
    SpriteShader = nullptr;
    if (ZTextureMgr* textures = ZTextureMgr::GetExisting())
        textures->ReleaseTexture(ZHashedString("Texture_WorldTiles"));
    ZBaseGame::Shutdown();
}

PlayerBase* OstrelGame::GetPlayer() const
{
    return DynamicCast<PlayerBase>(ZHandleTable::GetInstance()->Resolve(Player));
}

ZHandle OstrelGame::GetPlayerHandle()
{
    return GetPlayer() ? Player : ZHandle();
}

ZCamera* OstrelGame::GetGameCamera()
{
    return CameraViews[0] ? CameraViews[0] : ZBaseGame::GetGameCamera();
}

ZFont* OstrelGame::GetDialogFont()
{
    ZFont* font = GetDemoDialogFont();
    return font ? font : ZBaseGame::GetDialogFont();
}

ZString OstrelGame::ResolveString(ZHashedString file, ZHashedString section, ZHashedString key)
{
    return ResolveDemoString(file, section, key);
}

void OstrelGame::ResetCameraPositions()
{
    for (ZCamera* view : CameraViews)
        ViewPlayArea(view);
}

// ---- World presentation and reset ---------------------------------------------------

void OstrelGame::SetupScreenGroups()
{
    if (ZRenderer* renderer = ZRenderer::GetExisting())
    {
        if (ZRenderGroup* screen = renderer->FindGroup(ZHashedString("Screen Group")))
            screen->enabled = CRTSim;
        if (ZRenderGroup* plain = renderer->FindGroup(ZHashedString("No CRT Group")))
            plain->enabled = !CRTSim;
    }
    // The engine's depth backdrop draws a fixed colour; its shader takes
    // none from the game yet.
    ResetCameraPositions();
}

void OstrelGame::StartBackgroundMusic()
{
    static const ZHashedString kTune("BGMusicTune");
    if (!TuneVoice || TuneVoice->IsTunePlaying(kTune))
        return;
    ZMultiSynthTune tune;
    ZMultiSynth::LoadTune(tune, "theme.zms", 1, 0xFF);
    TuneVoice->PlayTune(tune, kTune, 1, false);
}

void OstrelGame::StopBackgroundMusic()
{
    static const ZHashedString kTune("BGMusicTune");
    if (TuneVoice && TuneVoice->IsTunePlaying(kTune))
        TuneVoice->StopTune(kTune);
}

void OstrelGame::ResetWorld(bool arg)
{
    StopDemo(this);
    DestroySpawnedEntities();
    DestroyAllEntities(false);
    ZUIHooks::Get()->ClearCinematics();
    SetEntitiesVisible(false);
    SetupScreenGroups();
    Map.Clear();
    SetWorldVisible(false);
    DestroyAllEntities(false);
    if (GroupManager* groups = GroupManager::GetCurrent())
        if (ZDataComponent* values = groups->GetComponent<ZDataComponent>())
            values->ClearData();
    ZUIHooks::Get()->ClearCinematics();
    if (TuneVoice)
        TuneVoice->StopAllTunes();
    StartBackgroundMusic();
    if (ZCamera* camera = GetCamera())
    {
        camera->SetPosition(ZVector3(-2.35f, 0.0f, 0.0f));
        camera->SetAxes(ZVector3(1.0f, 0.0f, 0.0f), camera->GetUp(), camera->GetForward());
        SetUpCameraProjection();
    }
    ResetCameraPositions();
    if (ZRenderer* renderer = ZRenderer::GetExisting())
        if (ZRenderPass* pass = renderer->FindPass(BackPassName()))
            pass->clearColorValue = 0x00000000u;
}

void OstrelGame::SetWorldVisible(bool visible)
{
    if (World)
        World->SetLayersVisible(visible);
    if (DynWorld)
        DynWorld->SetLayersVisible(visible);
    if (PlayerBase* player = GetPlayer())
        if (ZRenderableComponent* renderable = player->GetComponent<ZRenderableComponent>())
            if (const auto* node = renderable->GetDrawables().FindNode(ZHashedString()))
                if (node->value)
                    node->value->enabled = visible;
    SetEntitiesVisible(visible);
    EnableWorldPasses(visible);
    // Behind the world its map's back colour shows, not the engine's
    // backdrop.
    if (const auto* node = EntityMap.FindNode(ZHashedString("Depth Backdrop")))
        if (ZRenderableComponent* renderable = node->value ? node->value->GetComponent<ZRenderableComponent>() : nullptr)
            renderable->SetVisible(!visible);
}

void OstrelGame::RebuildWorldLayers(i32 left, i32 top, i32 right, i32 bottom, const ZArray<i32>& layers)
{
    if (World)
        World->BuildLayerMeshes(Map, left, top, right, bottom, layers);
    if (DynWorld)
        DynWorld->BuildLayerMeshes(Map, left, top, right, bottom, layers);
}

void OstrelGame::RefreshWorldLayer()
{
    ZArray<i32> layers;
    layers.Add(1);
    RebuildWorldLayers(Map.AreaRooms[0], Map.AreaRooms[1], Map.AreaRooms[2], Map.AreaRooms[3], layers);
}

bool OstrelGame::ShowWorld()
{
    const bool shown = ZBaseGame::ShowWorld();
    SetWorldVisible(true);
    if (!DemoRunning)
        DemoPending = true;
    return shown;
}

void OstrelGame::StepGame()
{
    ZBaseGame::StepGame();
    // Broken and crumbling tiles change once the step's components have run.
    Map.Update();
    if (DemoPending)
    {
        DemoPending = false;
        StartDemo(this);
    }
}
