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
#include "game/ZBaseGame.h"
#include "game/world/RoomMap.h"

class CRTRef;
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

    // ---- Start-up ----------------------------------------------------------
    // The base preinit, then the game's entity and component factories and
    // its script condition.
    void preinit() override;
    // The base's variables, then the game's top-level "ShowInteractPrompts".
    void registerConfigVars() override;
    // The base init, then SetupGame.
    void init() override;
    // The engine's sources, then the game's package "Ostrel.zpk".
    void addStreamSources() override;
    // The world's passes: "Clear Pass" (the map's back colour) and "World
    // Layer 0 Pass" (layers 0 and 1) before the engine's default pass, and
    // "World Layer 2 Pass" (layer 2, in front of the sprites) after it.
    void CreateRenderPasses() override;
    void CreateRenderGroups() override;
    void AssignGroupsToPasses() override;
    // The world entities, the camera views, the sprite quad and shader.
    void SetupGame();
    void Shutdown() override;

    // ---- Map loading -------------------------------------------------------
    // False (nothing done) when the name equals the loaded map's byte for
    // byte; true after a load.
    bool LoadMap(const ZString& mapName);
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
    // The base's world show, then SetWorldVisible (true); the first show
    // starts the demo at the next game step.
    bool ShowWorld() override;
    void StepGame() override;

    // ---- Game object services ----------------------------------------------
    ZDrawable* GetSpriteAtlas() override { return SpriteQuad; }
    ZShaderBase* GetSubpaletteAtlas() override { return SpriteShader; }
    ZFont* GetDialogFont() override;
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
    // Whether the frob and door prompts are drawn.
    bool ShowInteractPrompts = true;
    ZDrawable* SpriteQuad = nullptr;
    ZShaderBase* SpriteShader = nullptr;
    // Whether the renderer's picture goes through the television
    // simulation ([Video] CRTSim, with the game's settings).
    bool CRTSim = false;

    // Whether the demo waits for the next game step, and whether it runs.
    bool DemoPending = false;
    bool DemoRunning = false;
};
