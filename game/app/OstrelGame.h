// The game object of Ostrel: the engine's base game with the world.
//
// It holds the loaded room map and the player, the world entities that
// draw and collide with the map's tiles, the campaign's lists of map,
// swatch and palette definitions, the two camera views of the world (the
// second shows the previous area during a room transition), the shared
// sprite quad and shader, the music voice and the entities spawned in play.
// Its start-up adds the game's entity and component factories and its
// script condition after the engine's, and makes the world entities.
//
// LoadMap makes a map of the campaign the world: it gathers the map's
// palettes through the swatch definitions, packs their tile sheets into
// the atlas texture "Texture_WorldTiles", makes one swatch per palette,
// reads the map file and makes the player of the map's kind. The world
// operations switch the world between title and play. Main thread only.
#pragma once

#include "core/EZNode.h"
#include "core/ZArray.h"
#include "core/ZHandle.h"
#include "core/ZString.h"
#include "entity/ZDatum.h"
#include "game/ZBaseGame.h"
#include "game/world/RoomComponents.h"
#include "game/world/RoomMap.h"

#include <vector>

class BloomTarget;
class CRTRef;
class CompositeShader;
class LowResRenderTarget;
class LowResScreenQuad;
class NTSCShader;
class TunerBackTexture;
class TunerBallTexture;
class WipeShader;
class ZFont;
class ZGlyphAtlas;
class MonitorShader;
class NoCRTShader;
class ScreenShader;
struct TelevisionState;
class ZScreenQuad;
class ZScreenRenderTarget;
class ZNoiseGenerator;
class ZPlainEntity;
class ZTexture;
class DynWorldEntity;
class PlayerBase;
class WorldEntity;
class ZCamera;
class ZMultiSynthVoice;

// Where the atlas packer put one sheet.
struct AtlasPlacement
{
    i32 x = 0;
    i32 y = 0;
    i32 width = 0;
    i32 height = 0;
    // False for a sheet that found no room (the atlas was at its largest).
    bool placed = false;
};

// The reverb word the music voice takes: bits 20-29 the high delay, 12-19
// the low delay, 8-11 the dry mix (x 15), 4-7 the wet mix (x 15), 0-3 the
// attenuation speed, each clamped to its field; 0 with the reverb off.
u32 PackReverbWord(bool reverb, f32 highDelay, f32 lowDelay, f32 dryMix, f32 wetMix, f32 attenSpeed);

// What the camera-effects amount is made of (see
// OstrelGame::GetCameraEffectsAmount).
struct CameraEffectsInputs
{
    bool crtSim = true;
    bool forceCameraEffects = false;
    f32 cameraEffects = 1.0f;
    bool devMode = false;
    u32 openMenus = 0;
    bool introSplash = false;
    // The menu layer's opacity once the top menu has adjusted it, and the
    // top menu's fade.
    f32 menuOpacity = 0.0f;
    f32 topMenuFade = 0.0f;
};
f32 ComputeCameraEffectsAmount(const CameraEffectsInputs& in);

// The field of view (degrees) between fov at amount 0 and filmicFov at 1,
// blending the tangents of the half angles.
f32 BlendFieldOfView(f32 fov, f32 filmicFov, f32 amount);

// The camera distance at which the field of view (degrees) spans two units,
// with the near and far planes that go with it.
struct CameraPlacement
{
    f32 distance = 0.0f;
    f32 nearPlane = 0.0f;
    f32 farPlane = 0.0f;
};
CameraPlacement PlaceCameraForFieldOfView(f32 fovDegrees);

// The string file a campaign definition adds ("<ID>_Strings.txt" from its
// "Campaign" child, else its "Kernel" child), or empty. An ID with a ".."
// component or a rooted one adds none (with a log line).
ZString CampaignStringFileName(const EZNode& root);

// Packs sheets of the sizes, in order, into rows from the top-left corner
// of a square atlas: each sheet counts in the row it is placed in, and a
// sheet that does not fit beside the previous one opens the next row. The
// side starts as the smallest power of two whose square holds the summed
// areas (1 for none) and doubles until every sheet fits, but not past
// maxSide: then the sheets that do not fit are left out (placed false) and
// overflow is set. No two placed sheets overlap. A sheet of no area is
// placed at (0, 0) with no size. Answers the side.
i32 PackTileAtlas(const ZArray<AtlasPlacement>& sizes, i32 maxSide, ZArray<AtlasPlacement>& out, bool& overflow);

class OstrelGame : public ZBaseGame
{
public:
    OstrelGame();
    ~OstrelGame() override;

    // The game object as OstrelGame, made when there is none (see
    // ZCore::GetGameInstance).
    static OstrelGame* GetInstance();
    // The game object as OstrelGame without making one; null otherwise.
    static OstrelGame* GetExisting();

    // ---- Identity ----------------------------------------------------------
    const char* GetProductName() override { return "Palovex"; }
    const char* GetGameName() override { return "Palovex"; }
    const char* GetLanguageListFileName() override { return "Ostrel Language List.ini"; }
    // "0.01.<game version>".
    const char* GetVersionString() override;
    i32 GetProjectChangeList() override { return GetGameVersion(); }
    // The number "GameVersion" of section "Version" begins with, or 0.
    i32 GetGameVersion();
    f32 GetDefaultFOV() override { return 15.0f; }
    f32 GetDefaultMusicVolume() override { return 0.4f; }
    i32 GetIconResourceId() override { return 101; }
    i32 GetLyremGameId() override { return 4; }
    bool AllowConsoleInDemoMode() override { return true; }

    // ---- Start-up ----------------------------------------------------------
    // The base preinit, then the game's entity and component factories,
    // script command handler and script condition.
    void preinit() override;
    // The base init, save slot 0, then SetupGame.
    void init() override;
    // Mods, Engine.zpk, the saves folder (made when missing), the game's
    // packages that exist, then every "*.opk" those sources list.
    void addStreamSources() override;
    bool MountsProgramFolder() override { return false; }
    void registerConfigVars() override;
    // "Gameplay" and "Overworld" before the engine's groups.
    void CreateControls() override;
    void LoadControlBindings() override;
    void SetUpDefaultControlBindings() override;
    void AddLocStringFiles() override;
    void InitAchievements() override;
    void UpdateViewport() override;
    // The game's developer commands, then the engine's command table.
    void ExecuteCommand(ZWordList& words) override;
    // Stores the state of every live entity in the save data.
    void PrepareForceSave();

    // ---- Settings callbacks and the camera -----------------------------------
    static void OnShowBorderChanged();
    static void OnCRTSimChanged();
    static void OnPixelSharpnessChanged();
    static void OnReverbChanged();
    static void OnNTSCChanged();
    static void OnCameraEffectsChanged();
    // Makes "NTSC_LUT_Texture" and fills it (OnNTSCChanged).
    void CreateNTSCLookUp();
    static bool OnMenuStackChanged();
    f32 GetCameraEffectsAmount();
    f32 GetEffectiveFieldOfView();
    void SetUpCameraProjection() override;
    void OnDialogEvent(i32 code) override;
    // An OstrelMenuUnderlayShader with its resources acquired.
    ZShaderBase* CreateMenuUnderlayShader() override;
    // The name a content source holds: the plain name, else under the
    // kernel prefix, else under the campaign prefix; empty for none.
    void BuildDataPath(ZString& out, const char* path) override;
    // The game's passes around the engine's default pass, in drawing order:
    // the low-resolution frame's (clear, HUD strip, dialog backdrop, world
    // layers 0 and 1, sprites, debug background, layer 2, wipe, static, HUD,
    // tuner), the television's (NTSC, composite), then the engine's default
    // pass, camera effects, bloom down- and upsampling and the editor's
    // (disabled).
    void CreateRenderPasses() override;
    // The engine's groups, then the game's ("No CRT Group" disabled).
    void CreateRenderGroups() override;
    // Each game group to its pass; the engine's pairs after "VTL Mesh
    // Group", before "No CRT Group".
    void AssignGroupsToPasses() override;
    void GetSpriteGroupName(ZHashedString& out) override { out = ZHashedString("World Sprites Group"); }
    // The world entities, the camera views, the sprite quad and shader.
    void SetupGame();
    void Shutdown() override;

    // ---- Console commands, saves, daily challenges, campaigns -------------
    // (OstrelGameCommands.cpp, OstrelGameSaves.cpp, OstrelGameDailies.cpp,
    // OstrelGameCampaign.cpp.)
    // The engine's commands, then the game's: "nukesave", "forcesave",
    // "forceload", "multisynth", the seven respawn names and "daily".
    void RegisterConsoleCommands() override;
    static void Cmd_NukeSave(ZWordList& words);
    static void Cmd_ForceSave(ZWordList& words);
    static void Cmd_ForceLoad(ZWordList& words);
    static void Cmd_MultiSynth(ZWordList& words);
    static void Cmd_Respawn(ZWordList& words);
    static void Cmd_Daily(ZWordList& words);

    // "LastSave" of "OstrelMenus"/"PauseMenu" with every "%1" made "some
    // time ago" and every "%2" the "AtCheckpoint" text.
    ZString GetLastSaveText() override;
    // Releases "Texture_Thumbnail" and acquires it again from
    // "Saves/autosave.bmp" of the user folder, or "blank.bmp" without one.
    static void LoadSaveThumbnail(OstrelGame* game);
    // The thumbnail's path in out ("" and false when it does not fit).
    static bool BuildThumbnailPath(const char* savesFolder, char* out, u32 outSize);

    // The daily-challenge client. A request stores the reply callback and
    // posts the form to the DailiesHost setting's service; its HTTP thread
    // only hands the reply bytes or the failure to the game object, and the
    // next frame's late update (DeliverDailies) parses the reply, calls and
    // clears the waiting callback, or prints the failure line. With no
    // callback waiting an answer is dropped.
    typedef void (*DailiesReplyFn)(ZXMLNode& reply, OstrelGame* game);
    virtual void SendDailiesRequest(ZMap<ZString, ZString> fields, DailiesReplyFn reply);
    static void OnDailiesReply(const char* body, i32 expectedTotal, void* game);
    static void OnDailiesFailed(void* game);
    // Prints the reply tree in the console, at most 63 levels deep, each
    // line cut to 255 bytes.
    static void PrintDailiesReply(ZXMLNode& reply, OstrelGame* game);
    static void PrintReplyTree(OstrelGame* game, ZXMLNode node, i32 depth);
    void DeliverDailies();
    // Makes this the game object the HTTP threads hand answers to; the
    // destructor detaches it, so a late answer finds no game and is dropped.
    void AttachDailiesClient();
    void DetachDailiesClient();
    void LateUpdate() override;
    // [Web] DailiesHost: "name" or "name:port"; empty sends nothing.
    u32 DailiesHost = ZHashedString::kNullValue;
    DailiesReplyFn PendingDailiesReply = nullptr;

    // The base's modes; then every "QuickStart" word: on the first pass it
    // skips the title sequence, on the second it starts the campaign, map
    // and room of the four words after it (see QuickStartArgs).
    void RunCommandLineModes(ZWordList& words, i32 pass) override;
    // The hashed id of the campaign prefix followed by "Strings".
    void GetStringsFileName(ZHashedString& out) override;

    // ---- Map loading -------------------------------------------------------
    // False (nothing done) when the name equals the loaded map's byte for
    // byte; true after a load.
    bool LoadMap(const ZString& mapName);
    // Whether the map of the name has the room, without loading it: the
    // loaded map's rooms when LoadMap would keep it, else the rooms of the
    // campaign's map file of that name (read once per campaign start);
    // false for a name the campaign does not list.
    bool MapHasRoom(const ZString& mapName, i32 roomX, i32 roomY);
    // The rooms of each map file read for MapHasRoom, by map name.
    ZMap<ZString, ZArray<RoomCoord>> ProbedMapRooms;
    // The largest atlas side: the renderer's largest texture, or 8192
    // without a renderer. Tests may lower it.
    i32 MaxAtlasSide = 0;

    // ---- World presentation and reset --------------------------------------
    void SetupScreenGroups();
    void StartBackgroundMusic();
    void StopBackgroundMusic();
    void ResetWorld(bool arg) override;
    void SetWorldVisible(bool visible);
    // Rebuilds the listed layers (all for an empty list) of both world
    // entities over the rooms left <= x < right, top <= y < bottom.
    void RebuildWorldLayers(i32 left, i32 top, i32 right, i32 bottom, const ZArray<i32>& layers);
    // Layer 1 over the room map's current area.
    void RefreshWorldLayer();
    // Hides the wipe and the tuner's pictures, then SetWorldVisible (true);
    // the first show starts the demo at the next game step. Answers false.
    bool ShowWorld() override;
    void StepGame() override;

    // ---- Game object services ----------------------------------------------
    ZDrawable* GetSpriteAtlas() override { return SpriteQuad; }
    ZShaderBase* GetSubpaletteAtlas() override { return SpriteShader; }
    ZFont* GetDialogFont() override;
    // The kernel's file (prefix + file) first, then the campaign's, else
    // "[Unable to resolve string file.section.key.]".
    ZString ResolveString(ZHashedString file, ZHashedString section, ZHashedString key) override;
    ZHandle GetPlayerHandle() override;
    // The first camera view once the game is set up.
    ZCamera* GetGameCamera() override;
    // Puts both camera views back on the play area of the current room.
    void ResetCameraPositions();
    // The player, or null.
    PlayerBase* GetPlayer() const;
    // Keeps this frame's pause press from opening the pause menu.
    void SwallowPausePress() { SuppressPauseOnce = true; }

    // ---- Menus (OstrelGameMenus.cpp) ------------------------------------------
    // The game's title screen (on its main page when skipPressStart), its
    // options hub, audio page and game options page.
    ZMenu* CreateTitleMenu(bool skipPressStart) override;
    ZMenu* CreateOptionsMenu() override;
    ZMenu* CreateAudioMenu() override;
    ZMenu* CreateGameOptionsMenu() override;
    const char* GetTitleTextureName() override { return "title_text.dds"; }
    const char* GetCalibrationTextureName() override { return "calibration.dds"; }

    // ---- Members -------------------------------------------------------------
    RoomMap Map;
    ZHandle Player;
    WorldEntity* World = nullptr;
    DynWorldEntity* DynWorld = nullptr;
    CRTRef* CRTReference = nullptr;
    // The campaign's definitions: "Map", "Swatch" and "Palette" nodes.
    ZArray<EZNode> Maps;
    ZArray<EZNode> Swatches;
    ZArray<EZNode> Palettes;
    // 0: the current area; 1: the previous area during a transition.
    ZCamera* CameraViews[2] = {nullptr, nullptr};
    ZMultiSynthVoice* TuneVoice = nullptr;
    ZArray<ZHandle> SpawnedEntities;
    // Destroys the entities spawned in play that still live; the list is
    // cleared with the world.
    void DestroySpawnedEntities();
    // One entry per live start point, in creation order.
    ZArray<ZHandle> StartPoints;
    // The player's data values carried over when a map of the other kind
    // (side view or overworld) replaces the player entity: the new player
    // takes the values it declares, the rest wait for the next change. A
    // reset that destroys the player forgets them.
    ZMap<ZHashedString, ZDatum> CarriedPlayerData;
    void CarryPlayerData(ZEntity* from);
    void ApplyCarriedPlayerData(ZEntity* to);
    ZDrawable* SpriteQuad = nullptr;
    ZShaderBase* SpriteShader = nullptr;
    // The game's settings ([CRT], [NTSC], [Lighting], [Reverb] and its
    // [Video], [Audio] and top-level entries).
    f32 Overscan = 0.0f;
    f32 PixelAspectRatio = 0.0f;
    f32 PixelSharpness = 0.0f;
    bool ShowBorder = false;
    f32 BorderBrightness = 0.0f;
    bool CRTSim = false;
    f32 Sharp = 0.0f;
    f32 Pers = 0.0f;
    f32 PersColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    f32 Bleed = 0.0f;
    f32 Dim = 0.0f;
    f32 Sat = 0.0f;
    f32 Bloom = 0.0f;
    f32 BloomPower = 0.0f;
    f32 Refl = 0.0f;
    f32 Barrel = 0.0f;
    f32 ScanBright = 0.0f;
    f32 ScanOpacity = 0.0f;
    f32 NTSC = 0.0f;
    f32 NTSCBlend = 0.0f;
    f32 NTSCLUTBlend = 0.0f;
    f32 ChrAbbSpread = 0.0f;
    f32 ChrAbbColor = 0.0f;
    f32 ShakyCam = 0.0f;
    f32 ShakyCamRoll = 0.0f;
    f32 ShakyCamFOV = 0.0f;
    f32 ShakyCamPower = 0.0f;
    f32 ShakyCamSpeed = 0.0f;
    f32 FilmicFOV = 0.0f;
    f32 GrainIntensity = 0.0f;
    f32 CameraEffects = 0.0f;
    bool ForceCameraEffects = false;
    f32 DiffuseLight = 0.0f;
    f32 SpecularLight = 0.0f;
    f32 SpecularPower = 0.0f;
    f32 FresnelLight = 0.0f;
    f32 BloomDown = 0.0f;
    f32 BloomUp = 0.0f;
    bool ShowInteractPrompts = false;
    bool Reverb = false;
    f32 HighDelay = 0.0f;
    f32 LowDelay = 0.0f;
    f32 DryMix = 0.0f;
    f32 WetMix = 0.0f;
    f32 AttenSpeed = 0.0f;
    f32 Tint = 0.0f;
    f32 IScalar = 0.0f;
    f32 QScalar = 0.0f;
    f32 LightPosX = 0.0f;
    f32 LightPosY = 0.0f;
    // The low-resolution frame: 256 wide, half 128, a pixel 1/128.
    i32 FrameWidth = 256;
    i32 HalfFrameWidth = 128;
    f32 PixelScale = 1.0f / 128.0f;
    // The low-resolution frames: "Clean Frame", "NTSC Frame", "Composite
    // Frame 1" and "Composite Frame 2".
    LowResRenderTarget* CleanFrame = nullptr;
    LowResRenderTarget* NTSCFrame = nullptr;
    LowResRenderTarget* CompositeFrames[2] = {nullptr, nullptr};
    // "NTSC_LUT_Texture", the colour grade of the NTSC pass.
    ZTexture* NTSCLUTTexture = nullptr;
    // The campaign's and the kernel's "ID" followed by "_".
    ZString CampaignPrefix;
    ZString KernelPrefix;

    // Whether the demo waits for the next game step, and whether it runs.
    bool DemoPending = false;
    bool DemoRunning = false;
    // Where the game stood when the title cleared the world while keeping
    // the player (the map, the room and the group variables): Continue
    // comes back there instead of to an empty world.
    struct ContinuePoint
    {
        ZString map;
        i32 roomX = 0, roomY = 0;
        ZMap<ZHashedString, ZDatum> groupValues;
    } Continued;
    // Loads the map and room of Continued again, the player where it stood;
    // false when there is nothing to go back to.
    bool ReturnToContinuePoint();

    // ---- Television: the NTSC and composite stages ---------------------------
    // (OstrelGameTelevision.cpp)
    // SwapCompositeFrames, the base update, the demo tag and shortcut
    // (DemoMode only), the camera shake, the music under menus
    // (OstrelGameFrame.cpp).
    void Update() override;
    // The glass's terms (UpdateGlassTerms).
    void BeforeDrawingPasses() override;
    // Once a frame: "Composite Pass" writes "Composite Frame 2" while the
    // composite toggle is set, else "Composite Frame 1"; the shaders that
    // read the composite frames take the toggle; then it is inverted.
    void SwapCompositeFrames();
    // The low-resolution passes' targets and viewports ("Clean Frame", the
    // HUD strip's top 32 lines or the world's 208 below them), the NTSC and
    // composite passes' targets, both switched by CRTSim, and the screen
    // groups switched off until the set-up's screen-group refresh.
    void SetUpLowResPasses();
    // The NTSC and composite quads, each on a plain entity of its own in
    // "NTSC Group" and "Composite Group".
    void CreateTelevisionQuads();
    // Points the television's shaders at this object's settings, or (false)
    // at none.
    void ShareTelevisionSettings(bool share);
    // The "Dialog Backdrop" entity, its box in "HUD Backdrop Group".
    void CreateDialogBackdrop();
    // Takes the dialog box off the screen: a dialog open when the world is
    // reset goes with the world, and nothing lays its box out again.
    void HideDialogBackdrop();
    // Undoes the above at shut-down.
    void DestroyTelevision();

    // Set while this frame's composite pass writes "Composite Frame 2".
    bool CompositeToggle = false;
    ZPlainEntity* NTSCEntity = nullptr;
    LowResScreenQuad* NTSCQuad = nullptr;
    NTSCShader* NTSCQuadShader = nullptr;
    ZPlainEntity* CompositeEntity = nullptr;
    LowResScreenQuad* CompositeQuad = nullptr;
    CompositeShader* CompositeQuadShader = nullptr;

    // ---- The game's fonts and glyph sets (OstrelGameAssets.cpp) --------------
    // The base's preload, then the game's glyph sets in "Glyph Group" and its
    // fonts: the menu and overlay fonts ("Structia_40_1024") in the menu
    // group, the dialog font ("PressStart2P_6_Var") in "Font Group".
    void PreLoadEngineAssets() override;
    // Releases, once at shut-down and in a fixed order, what the game's
    // set-up and preload made: its frames, glyph sets and fonts, the
    // player and the listed entities, the sprite quad and shader, the
    // camera views, the world entities, the music voice, the world
    // textures and the group manager. What is missing is skipped.
    void ReleaseGameResources();
    // The game's menu font, or the base's before the preload.
    ZFont* GetMenuFont() override;
    // The glyph sets in the order they are made.
    enum PixelGlyphSet : u32
    {
        kXboxPixel,
        kPSPixel,
        kGenPixel,
        kStatGlyphs,
        kHudGlyphs,
        kPixelGlyphSetCount
    };
    ZGlyphAtlas* PixelGlyphSets[kPixelGlyphSetCount] = {};
    ZFont* GameMenuFont = nullptr;
    ZFont* OverlayFont = nullptr;
    ZFont* GameDialogFont = nullptr;

    // ---- Campaigns and rooms (OstrelGameCampaign.cpp) ------------------------
    // Resets the game and makes the campaign definition the game's world
    // data: the campaign's and kernel's lists (the campaign's entries
    // first), the preload aliases, the player's set-up script, the prefixes
    // and the subpalettes; with loadWorld also the entry map and room.
    void StartCampaign(const ZString& campaignFile, bool loadWorld);
    // The campaign's player set-up script, run on the player and its load
    // finished again; false, nothing run, when there is no player or it has
    // no script or data (the hills' figure). A start whose player does not
    // take it (none at the first start or after a return to the title, or
    // the hills' figure) keeps the script for the first player a map load
    // makes that does; a reset that destroys the player drops it.
    bool RunPlayerSetUp(const EZNode& setUp);
    EZNode PendingPlayerSetUp;
    bool PlayerSetUpPending = false;
    // Enters the room: the old region's listed entities go, the region
    // (the last area holding the room, else the room alone) gets its
    // bounds, clear colour and music, and the entities placed in its rooms
    // and recorded for them are made (with namedOnly only those whose
    // definition has a "Name"). False when nothing was done: the room is
    // current and force is false, or, with a log line, the map does not
    // have the room (or it lies at the edge of the coordinates).
    bool LoadRoomEntities(i32 roomX, i32 roomY, bool force, bool namedOnly);
    // Makes the pending placed entities and records (only the named ones
    // with namedOnly, the others staying pending).
    void SpawnPendingRoomEntities(bool namedOnly);
    // The entity hooks: a new entity is moved from its home room's frame
    // into the current room's; a removed one made in play is recorded for
    // the current room and moved back.
    void OnEntitySpawned(ZEntity* entity) override;
    void OnEntityRemoved(ZEntity* entity) override;
    // The entity instance file of an id under the campaign prefix; false
    // (with a log line) when the name does not fit or leaves the content.
    bool EntityInstanceFileName(u32 instanceId, ZString& out) const;
    // Installs the world's hooks into the game's campaign and room code.
    void InstallCampaignHooks();
    // Lets go of the campaign's subpalette atlas texture (shut-down).
    void ReleaseCampaignAtlas();

    ZArray<u32> PendingInstanceIds;
    ZArray<DynEntRecord> PendingRecords;
    // Instance id or GUID to the room its entity belongs to.
    ZMap<u32, RoomCoord> EntityHomeRooms;
    bool CampaignAtlasHeld = false;

    // ---- The television ----------------------------------------------------
    // The set-up blocks of the television, in the order SetupGame runs
    // them: the planes and reference aspect of the camera that looks at the
    // glass; the four low-resolution frames and the three screen-sized
    // post-processing targets (installing the state the television's
    // shaders read); the post-processing passes' targets and quads; the
    // camera placed in front of the glass; the HUD strip's clear; the
    // screen and monitor meshes; the no-CRT quad, after which the screen
    // groups take the CRTSim setting.
    void SetupScreenCamera();
    void CreateFrameTargets();
    void SetupPostProcessing();
    void PlaceScreenCamera();
    void CreateHUDClearQuad();
    void CreateScreenAndMonitor();
    // Reads the glass's triangles for FindShownFramePoint.
    void KeepGlassTriangles();
    void CreateNoCRTQuad();
    // The world's tile and subpalette atlases start as the blank picture
    // until a map and a campaign load theirs.
    void AcquireBlankWorldTextures();
    // The camera-effects switch hears every change of the menu stack.
    static void ListenToMenuStack(bool listen);
    void ReleaseTelevision();
    // Whether the composite pass has its quad (and so writes the composite
    // frames the screen shows).
    bool CompositeFramesWritten();
    // The settings, amounts and camera the television's shaders read.
    static void ReadTelevisionState(TelevisionState& out);
    // Tells the screen and monitor which composite frame was written.
    void SetScreenFrameToggle(bool toggle);
    // Where a point of the game frame (frame pixels, y down) is shown in the
    // game area (its pixels, y down) at the television's settings of the
    // moment: on the glass seen through the camera with the simulation on,
    // through the no-CRT fit with it off. False when the point is off the
    // glass or the television is not set up.
    bool FindShownFramePoint(f32 frameX, f32 frameY, f32& areaX, f32& areaY);
    // The same on the menu canvas (1024 x 768 units).
    bool FindShownFramePointOnCanvas(f32 frameX, f32 frameY, f32& canvasX, f32& canvasY);
    ZShaderBase* CreatePreHUDPassShader() override;
    ZShaderBase* CreateDepthBackdropShader() override;
    // The default pass clears its target to the colour of the game's depth
    // backdrop, whose quad then draws nothing (every frame: a world reset
    // makes the backdrop anew).
    void ClearToTheBackdrop();
    // Before each frame drawn: the values the glass's unchanging terms are
    // drawn from (the camera, the glass's place, the window, the tuning
    // values) are compared with the last frame's. Changed, the glass draws
    // all of itself; the same for a second frame, "Glass Terms Pass" draws
    // the terms into "Glass Terms" once, and from then on the glass reads
    // them. Otherwise the pass draws nothing.
    void UpdateGlassTerms();
    ZScreenRenderTarget* CameraEffectsTarget = nullptr;
    BloomTarget* DownsampledTarget = nullptr;
    // Made the first time the terms are drawn.
    ZScreenRenderTarget* GlassTermsTarget = nullptr;
    // The last frame's values, and whether the terms of those values are
    // drawn; both forgotten when the renderer resets or loses its device
    // (its targets are made anew, empty).
    std::vector<f32> GlassTermsKey;
    bool GlassTermsDrawn = false;
    static void OnGlassTermsLost();
    ZScreenQuad* CameraEffectsQuad = nullptr;
    ZDrawable* DownsampleQuad = nullptr;
    ZScreenQuad* UpsampleQuad = nullptr;
    ZScreenQuad* NoCRTQuad = nullptr;
    ZDrawable* HUDClearQuad = nullptr;
    ZDrawable* ScreenDrawable = nullptr;
    ZDrawable* MonitorDrawable = nullptr;
    ZHandle ScreenEntity;
    ZHandle MonitorEntity;
    // The glass's triangles as the program reads them (positions, texture
    // coordinates, three indices a triangle), for FindShownFramePoint.
    ZArray<ZVector3> GlassPositions;
    ZArray<ZVector2> GlassCoordinates;
    ZArray<u16> GlassIndices;
    ScreenShader* ScreenCRTShader = nullptr;
    MonitorShader* MonitorCRTShader = nullptr;
    NoCRTShader* NoCRTPictureShader = nullptr;
    // Every shader above, deleted after their drawables.
    ZArray<ZShaderBase*> TelevisionShaders;


    // ---- Frame, overlays and developer commands (OstrelGameFrame.cpp) ------
    // Destroys the player first when asked, then every listed entity,
    // reloads save slot 0 and finishes the load of a kept player and of the
    // group variables again.
    void ResetGame(bool destroyPlayer) override;
    // Releases the MultiSynth voice, then the base exit.
    void Exit() override;
    void ActivateWindowNoFlag() { ActivateWindow(false); }
    // The developer commands without help text; true when the first word
    // was one of them (crtref, gifmode, ungifmode, pack, unpack, testpack,
    // currentroom/room/which, glitch).
    bool RunDeveloperCommand(ZWordList& words);
    // The engine camera restored to its set-up orientation, then turned
    // and zoomed by the shake noise, scaled by the camera-effects amount.
    void UpdateCameraShake();
    // Every 0.1 s of real time the music follows the top menu's fade: 1
    // without menus, 0.35 under a fully shown one.
    void UpdateMusicUnderMenus(f32 realDelta);
    // The set-up blocks of the wipe quad and the tuner's two pictures, the
    // menu sound "Boop" and the game's sounds (kGameSounds), the shake noise
    // sources and the world cameras.
    void SetupOverlayDrawables();
    void SetupMenuSound();
    // The sounds the world plays by name: a dialog's typing and opening, a
    // pickup. Each is "<name>.wav" in the game's package.
    static constexpr const char* kGameSounds[] = {"Talky", "Throw", "Pickup"};
    void SetupShakeNoise();
    void SetupWorldCameras();
    // Undoes those blocks at shut-down (or when the game object goes
    // without one).
    void ReleaseOverlays();

    // The plain entities the wipe and the tuner's pictures hang under.
    ZHandle WipeEntity;
    ZHandle TunerBackEntity;
    ZHandle TunerBallEntity;
    LowResScreenQuad* WipeQuad = nullptr;
    WipeShader* Wipe = nullptr;
    ZDrawable* TunerBackQuad = nullptr;
    ZDrawable* TunerBallQuad = nullptr;
    TunerBackTexture* TunerBack = nullptr;
    TunerBallTexture* TunerBall = nullptr;
    ZNoiseGenerator* ShakeNoise[3] = {nullptr, nullptr, nullptr};
    // Seconds to the next music-volume step and the volume last set.
    f32 MusicVolumeCountdown = 0.0f;
    f32 LastMusicVolume = 0.0f;

private:
    ZShaderBase* KeepShader(ZShaderBase* shader);
};

// The developer commands' packing: a value read from hexadecimal digits
// (any other character counts 0), packed with a mask into base-32 text and
// back; bits a short text does not hold read 0.
u32 ParseHexValue(const char* text);
ZString PackMaskedValue(u32 value, u32 mask);
u32 UnpackMaskedValue(const char* text);
ZString PackPlainValue(u32 value);
u32 UnpackFirstField(const char* text);
