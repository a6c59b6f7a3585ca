#include "game/app/OstrelGame.h"

#include "audio/ZAudioMgr.h"
#include "audio/ZMultiSynthSound.h"
#include "components/ZRenderableComponent.h"
#include "core/ZHashedString.h"
#include "core/ZLog.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempString.h"
#include "entity/ZDataComponent.h"
#include "physics/ZSpatialComponent.h"
#include "entity/ZEntityCreation.h"
#include "entity/ZEntityFactories.h"
#include "entity/ZSaveData.h"
#include "entity/ZScriptHandlers.h"
#include "game/ZConfigVars.h"
#include "game/ZUIHooks.h"
#include "game/app/DemoStart.h"
#include "game/app/menus/CRTTunerPages.h"
#include "game/display/CRTShaders.h"
#include "game/display/LowResTargets.h"
#include "game/display/PostShaders.h"
#include "game/display/TelevisionShaders.h"
#include "game/display/SpritesShader.h"
#include "game/display/WorldQuad.h"
#include "game/world/GameEntities.h"
#include "game/world/GameScriptCommands.h"
#include "game/world/WorldEntities.h"
#include "game/world/WorldRegistration.h"
#include "game/world/WorldServices.h"
#include "platform/ZPlatform.h"
#include "render/ZCamera.h"
#include "render/ZEffect.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZTextureMgr.h"
#include "ui/ZMenuMgr.h"

namespace
{

ZHashedString LayerGroupName(i32 layer)
{
    return ZHashedString(ZTempString::Format("World Layer %d Group", layer));
}

ZHashedString LayerPassName(i32 layer)
{
    return ZHashedString(ZTempString::Format("World Layer %d Pass", layer));
}

void AddPassNamed(ZRenderer* renderer, ZHashedString name)
{
    if (!renderer->FindPass(name))
        renderer->GetPasses().Add(new ZRenderPass(name));
}

// An orthographic view of one room's play area (256 x 208, y downward)
// around its centre, in front of the tile layers.
void ViewPlayArea(ZCamera* camera)
{
    if (!camera)
        return;
    camera->SetOrthographic(true);
    camera->SetFieldOfView(static_cast<f32>(kLowResWorldHeight));
    // No pixel snap: the camera's snap puts the eye on half units, which
    // lines texels up with pixels only where pixel centres are whole
    // numbers; here they are not, and the world would shift by half a pixel.
    camera->SetPixelSnap(false);
    camera->SetFixedAxis(false);
    camera->SetPosition(ZVector3(128.0f, 104.0f, -17.0f));
    // Up (0, -1, 0) and forward (0, 0, 1); right follows from them.
    camera->SetAxes(ZVector3(-1.0f, 0.0f, 0.0f), ZVector3(0.0f, -1.0f, 0.0f), ZVector3(0.0f, 0.0f, 1.0f));
    camera->SetNearPlane(1.0f);
    camera->SetFarPlane(33.0f);
}
} // namespace

OstrelGame::OstrelGame() = default;

OstrelGame::~OstrelGame()
{
    // Daily-challenge answers that arrive from now on find no game object.
    DetachDailiesClient();
    ListenToMenuStack(false);
    Map.AnimatedTiles = nullptr;
    SetCollisionRoomMap(nullptr);
    SetWorldCameraViews(nullptr, nullptr);
    delete CameraViews[0];
    delete CameraViews[1];
    ReleaseTelevision();
    delete CleanFrame;
    delete NTSCFrame;
    delete CompositeFrames[0];
    delete CompositeFrames[1];
    ReleaseOverlays();
    // Without a shut-down (a game object that never ran) the sprite and
    // television quads and their shaders go here.
    delete SpriteQuad;
    delete SpriteShader;
    delete NTSCQuad;
    delete CompositeQuad;
    delete NTSCQuadShader;
    delete CompositeQuadShader;
    ShareTelevisionSettings(false);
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

// The "playsound" command's tune on the game's tune voice.
void PlayScriptTune(const char* path, i32 priority, ZHashedString playName, u32 volumeClass, bool stomp)
{
    OstrelGame* game = OstrelGame::GetExisting();
    if (!game || !game->TuneVoice)
        return;
    ZMultiSynthTune tune;
    ZMultiSynth::LoadTune(tune, path, priority, 1);
    game->TuneVoice->PlayTune(tune, playName, volumeClass, stomp);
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

// The HUD shares the top of the picture with a tuner page's rows: it
// gives way while one is on top.
bool GameShowsHUD()
{
    const ZMenuMgr* menus = ZMenuMgr::GetExisting();
    return !menus || !dynamic_cast<const CRTTunerPage*>(menus->GetTopMenu());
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
    hooks.showHUD = &GameShowsHUD;
    hooks.swallowPausePress = &SwallowGamePausePress;
    hooks.previousView = &PreviousAreaView;
    hooks.refreshWorldLayer = &RefreshGameWorldLayer;
    InstallCampaignHooks();
    hooks.playScriptTune = &PlayScriptTune;
}

void OstrelGame::init()
{
    ZBaseGame::init();
    // The saved states exist before the set-up makes the lasting entities.
    ZSaveData::GetInstance()->LoadSlot(0);
    ZPlatform::NoteProgress();
    SetupGame();
    ZPlatform::NoteProgress();
}

void OstrelGame::CreateRenderPasses()
{
    ZRenderer* renderer = ZRenderer::GetInstance();
    for (const char* name : {"Clear Pass", "HUD Clear Pass", "HUD Backdrop Pass"})
        AddPassNamed(renderer, ZHashedString(name));
    for (i32 layer = 0; layer < 2; ++layer)
        AddPassNamed(renderer, LayerPassName(layer));
    AddPassNamed(renderer, ZHashedString("World Sprites Pass"));
    AddPassNamed(renderer, ZHashedString("Debug Background Pass"));
    AddPassNamed(renderer, LayerPassName(2));
    for (const char* name : {"Wipe Pass", "Static Pass", "HUD Pass", "Tuner Back Pass", "Tuner Ball Pass", "NTSC Pass",
                             "Composite Pass", ScreenShader::kTermsPass})
        AddPassNamed(renderer, ZHashedString(name));
    ZBaseGame::CreateRenderPasses();
    for (const char* name : {"Camera Effects Pass", "Downsample Pass", "Upsample Pass", "EDITOR Pass"})
        AddPassNamed(renderer, ZHashedString(name));
    if (ZRenderPass* editor = renderer->FindPass(ZHashedString("EDITOR Pass")))
        editor->enabled = false;
}

void OstrelGame::CreateRenderGroups()
{
    ZBaseGame::CreateRenderGroups();
    ZRenderer* renderer = ZRenderer::GetInstance();
    renderer->GetOrCreateGroup(ZHashedString("HUD Clear Group"));
    for (i32 layer = 0; layer < 2; ++layer)
        renderer->GetOrCreateGroup(LayerGroupName(layer));
    renderer->GetOrCreateGroup(ZHashedString("Debug Background Group"));
    renderer->GetOrCreateGroup(ZHashedString("World Sprites Group"));
    renderer->GetOrCreateGroup(LayerGroupName(2));
    for (const char* name : {"Wipe Group", "HUD Backdrop Group", "Font Group", "Glyph Group", "Static Group",
                             "Tuner Back Group", "Tuner Ball Group", "NTSC Group", "Composite Group", "Screen Group",
                             "No CRT Group", "VTL Mesh Group", "Camera Effects Group", "Downsample Group",
                             "Upsample Group", "EDITOR Objects"})
        renderer->GetOrCreateGroup(ZHashedString(name));
    if (ZRenderGroup* plain = renderer->FindGroup(ZHashedString("No CRT Group")))
        plain->enabled = false;
}

void OstrelGame::AssignGroupsToPasses()
{
    ZRenderer* renderer = ZRenderer::GetInstance();
    const auto assign = [renderer](ZHashedString passName, ZHashedString groupName) {
        ZRenderPass* pass = renderer->FindPass(passName);
        ZRenderGroup* group = renderer->FindGroup(groupName);
        if (pass && group)
            pass->AddGroup(group);
    };
    const auto named = [&assign](const char* pass, const char* group) {
        assign(ZHashedString(pass), ZHashedString(group));
    };
    named("HUD Clear Pass", "HUD Clear Group");
    for (i32 layer = 0; layer < 3; ++layer)
        assign(LayerPassName(layer), LayerGroupName(layer));
    named("Debug Background Pass", "Debug Background Group");
    named("World Sprites Pass", "World Sprites Group");
    named("Wipe Pass", "Wipe Group");
    named("HUD Backdrop Pass", "HUD Backdrop Group");
    named("Static Pass", "Static Group");
    named("HUD Pass", "Font Group");
    named("HUD Pass", "Glyph Group");
    named("Tuner Back Pass", "Tuner Back Group");
    named("Tuner Ball Pass", "Tuner Ball Group");
    named("NTSC Pass", "NTSC Group");
    named("Composite Pass", "Composite Group");
    named(ScreenShader::kTermsPass, "Screen Group");
    named("__ZOLT_Default_Pass", "Screen Group");
    named("__ZOLT_Default_Pass", "VTL Mesh Group");
    ZBaseGame::AssignGroupsToPasses();
    named("__ZOLT_Default_Pass", "No CRT Group");
    named("Camera Effects Pass", "Camera Effects Group");
    named("Downsample Pass", "Downsample Group");
    named("Upsample Pass", "Upsample Group");
    named("EDITOR Pass", "EDITOR Objects");
}

namespace
{
const ZHashedString& TileAtlasId()
{
    static const ZHashedString id("Texture_WorldTiles");
    return id;
}

void MenuStackChanged(i32, i32, i32, i32, i32)
{
    OstrelGame::OnMenuStackChanged();
}
} // namespace

void OstrelGame::AcquireBlankWorldTextures()
{
    ZTextureMgr* textures = ZTextureMgr::GetExisting();
    if (!textures)
        return;
    // The map load lets go of this reference when it draws the real atlas;
    // the campaign's start lets go of the subpalette one as if it were the
    // campaign atlas before it.
    if (!textures->FindTexture(TileAtlasId()))
        ZTextureMgr::StaticAcquireTexture("blank.bmp", TileAtlasId());
    if (!CampaignAtlasHeld)
        CampaignAtlasHeld =
            ZTextureMgr::StaticAcquireTexture("blank.bmp", ZHashedString("Texture_Subpalette_Atlas")) != nullptr;
}

void OstrelGame::ListenToMenuStack(bool listen)
{
    ZMenuMgr* menus = listen ? ZMenuMgr::GetInstance() : ZMenuMgr::GetExisting();
    if (!menus)
        return;
    for (u32 i = menus->listeners.Count(); i-- > 0;)
        if (menus->listeners[i].callback == &MenuStackChanged)
            menus->listeners.RemoveAt(i);
    if (listen)
    {
        ZMenuStackListener listener;
        listener.callback = &MenuStackChanged;
        menus->listeners.Add(listener);
    }
}

void OstrelGame::SetupGame()
{
    // The world's tile and subpalette atlases, blank until a map and a
    // campaign load.
    AcquireBlankWorldTextures();

    // The camera effects follow the menus.
    ListenToMenuStack(true);

    // The engine camera that looks at the television: free up axis, its
    // planes and a 4:3 reference aspect.
    SetupScreenCamera();

    // The four low-resolution frames and the post-processing targets.
    CreateFrameTargets();

    // The post-processing passes' targets and their quads.
    SetupPostProcessing();

    // The low-resolution passes draw into the frames; the NTSC and
    // composite passes follow CRTSim; the screen groups wait.
    SetUpLowResPasses();

    // The engine camera in front of the glass, and its projection.
    PlaceScreenCamera();

    // The NTSC colour table, filled from the settings.
    CreateNTSCLookUp();

    // The HUD strip's clear.
    CreateHUDClearQuad();

    // The television's drawables, each on a plain entity: the NTSC and
    // composite quads (reading this object's settings), the hidden wipe
    // quad and tuner pictures, the screen and the monitor.
    ShareTelevisionSettings(true);
    CreateTelevisionQuads();
    SetupOverlayDrawables();
    CreateScreenAndMonitor();

    // The picture without the television; then the screen groups take the
    // CRTSim setting and the camera-effects pass its amount.
    CreateNoCRTQuad();
    SetupScreenGroups();
    OnCameraEffectsChanged();

    // The menus' selection sound.
    SetupMenuSound();

    // The noise sources of the camera shake.
    SetupShakeNoise();

    // The sprite shader and the quad every sprite shares.
    if (!SpriteShader)
        SpriteShader = new SpritesShader();
    if (!SpriteQuad)
        SpriteQuad = new WorldQuad();

    // The world cameras: the game camera, then the world render camera.
    SetupWorldCameras();
    SetWorldCameraViews(CameraViews[0], CameraViews[1]);
    SetCollisionRoomMap(&Map);

    // The lasting entities: the group manager, the world and its animated
    // tiles, the CRT reference picture (hidden) and the dialog's box.
    if (!GroupManager::GetCurrent())
        GroupManager::SetCurrent(ZHandle::FromObject(
            static_cast<ZEntity*>(CreateEntity<GroupManager>(ZHashedString().GetValue(), ZHandle(), 0xFFFFFFFFu))));
    World = CreateEntity<WorldEntity>(ZHashedString("World.zdd").GetValue(), ZHandle(), 0xFFFFFFFFu);
    DynWorld = CreateEntity<DynWorldEntity>(ZHashedString().GetValue(), ZHandle(), 0xFFFFFFFFu);
    Map.AnimatedTiles = DynWorld;
    CRTReference = CreateEntity<CRTRef>(ZHashedString().GetValue(), ZHandle(), 0xFFFFFFFFu);
    if (CRTReference)
    {
        EntityMap.Insert(ZHashedString("Debug Background Entity"), CRTReference);
        if (CRTReference->GetQuad())
            CRTReference->GetQuad()->enabled = false;
    }
    CreateDialogBackdrop();
    SetWorldVisible(false);

    // The music voice, playing for the whole run, and the reverb.
    if (!TuneVoice)
        if (ZAudioMgr* audio = ZAudioMgr::GetExisting())
        {
            ZHashedString group;
            GetBGMSoundGroupName(group);
            ZVoice* voice = audio->CreateSound(nullptr, ZHashedString("MultiSynth").GetValue(), group.GetValue(), true);
            TuneVoice = dynamic_cast<ZMultiSynthVoice*>(voice);
            if (TuneVoice)
                TuneVoice->Play(true);
        }
    OnReverbChanged();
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
    ZPlatform::NoteProgress();
    // The menus first: the title's logo draws with the shared sprite quad.
    ZUIHooks::Get()->ClearMenus();
    ListenToMenuStack(false);
    StopDemo(this);
    // Then the set-up's work in reverse where one part uses another: the
    // music stops; the level's entities go before the lasting ones; the
    // television's drawables before their targets and the frames.
    if (TuneVoice)
        TuneVoice->StopAllTunes();
    // No effect parameter may still show a target or texture that is
    // released below.
    ZShaderMgr::GetInstance()->ResetAllEffects();
    DestroySpawnedEntities();
    ReleaseOverlays();
    DestroyTelevision();
    ReleaseTelevision();
    ReleaseCampaignAtlas();
    ReleaseGameResources();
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
    ResetCameraPositions();
    // The far-plane backdrop behind the television: a dark grey.
    const auto* backdrop = EntityMap.FindNode(ZHashedString("Depth Backdrop"));
    ZRenderableComponent* renderable =
        backdrop && backdrop->value ? backdrop->value->GetComponent<ZRenderableComponent>() : nullptr;
    const auto* node = renderable ? renderable->GetDrawables().FindNode(ZHashedString()) : nullptr;
    if (BackdropShader* shader = node && node->value ? dynamic_cast<BackdropShader*>(node->value->shader) : nullptr)
    {
        const f32 colour[4] = {0.0625f, 0.0625f, 0.0625f, 1.0f};
        for (u32 i = 0; i < 4; ++i)
            shader->backdropColor[i] = colour[i];
    }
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
    Continued = ContinuePoint();
    if (GetPlayer() && Map.MapName.GetText() && Map.MapName.GetText()[0])
    {
        Continued.map = Map.MapName;
        Continued.roomX = Map.CurrentRoomX;
        Continued.roomY = Map.CurrentRoomY;
        if (GroupManager* groups = GroupManager::GetCurrent())
            if (ZDataComponent* values = groups->GetComponent<ZDataComponent>())
                Continued.groupValues = values->GetData();
    }
    StopDemo(this);
    DestroySpawnedEntities();
    DestroyAllEntities(false);
    ZUIHooks::Get()->ClearCinematics();
    SetEntitiesVisible(false);
    HideDialogBackdrop();
    SetupScreenGroups();
    Map.Clear();
    // The map's background colour goes with the map: the frame behind the
    // title is cleared as before the first map.
    if (ZRenderer* renderer = ZRenderer::GetExisting())
        if (ZRenderPass* pass = renderer->FindPass(ZHashedString("Clear Pass")))
            pass->clearColorValue = 0x00000000u;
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
        camera->SetAxes(camera->GetRight(), camera->GetUp(), ZVector3(1.0f, 0.0f, 0.0f));
        SetUpCameraProjection();
    }
    ResetCameraPositions();
    if (ZRenderer* renderer = ZRenderer::GetExisting())
        if (ZRenderPass* pass = renderer->FindPass(LayerPassName(0)))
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
    for (ZDrawable* overlay : {static_cast<ZDrawable*>(WipeQuad), TunerBackQuad, TunerBallQuad})
        if (overlay)
            overlay->enabled = false;
    SetWorldVisible(true);
    DemoPending = true;
    return false;
}

bool OstrelGame::ReturnToContinuePoint()
{
    PlayerBase* player = GetPlayer();
    if (!player || !Continued.map.GetText() || !Continued.map.GetText()[0])
        return false;
    const ContinuePoint point = Continued;
    Continued = ContinuePoint();
    // The player keeps its place: only the world comes back around it.
    ZSpatialComponent* spatial = player->GetComponent<ZSpatialComponent>();
    const ZSpatialState at = spatial ? spatial->Current : ZSpatialState();
    ZString map = point.map;
    LoadMap(map);
    if (GroupManager* groups = GroupManager::GetCurrent())
        if (ZDataComponent* values = groups->GetComponent<ZDataComponent>())
            for (auto it = point.groupValues.Begin(); it.IsValid(); it.Next())
            {
                values->InitDatum(it.Key());
                values->SetDatum(it.Key(), it.Value());
            }
    LoadRoomEntities(point.roomX, point.roomY, true, false);
    if (spatial && GetPlayer() == player)
    {
        spatial->Current = at;
        spatial->Previous = spatial->LastDrawn = spatial->Drawn = at;
    }
    ZLog::LogLine(ZTempString::Format("Continue: back in map \"%s\", room (%d, %d)", map.GetText(), point.roomX,
                                      point.roomY));
    return true;
}

void OstrelGame::StepGame()
{
    ZBaseGame::StepGame();
    // Broken and crumbling tiles change once the step's components have run.
    Map.Update();
    if (DemoPending)
    {
        DemoPending = false;
        // A campaign started since (the title's or a quick start's) stays;
        // Continue goes back to where the game stood.
        if ((!Map.MapName.GetText() || !Map.MapName.GetText()[0]) && !ReturnToContinuePoint())
            StartDemo(this);
    }
}
