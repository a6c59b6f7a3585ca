// Services of the game world that the players and the entity factories
// use: the state queries of transitions and of the intro splash (asked of
// the cinematic manager), the players' tile-contact callback, the hooks the
// game object installs, the overworld component and the game's component
// factory.
#pragma once

#include "core/ZArray.h"
#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZString.h"
#include "core/ZTypes.h"
#include "entity/ZSerialComponent.h"
#include "physics/ZPhysicsComponents.h"

class ZComponent;
class ZEntity;

// True while "Room Transition", "Door Transition" or "Instant Transition"
// is on the cinematic manager.
bool IsRoomTransitionActive();
// True while "Intro Splash Cinematic" is on the cinematic manager.
bool IsIntroSplashActive();

// The players' contact callback, installed in their spatial component
// (arguments: the player entity, the contact): hands contacts with the
// world's tile collision to PlayerBase::OnTileContact with the tile type.
bool OnPlayerTileContact(void* entity, void* contact, void*, void*, void*);
// The side-view player's touch callback, installed in its collision
// component (the player, its primitive, the other object): answers false;
// the damage a touch deals comes with the health rules.
bool OnPlayerTouchDamage(void* entity, void* primitive, void* other, void* contact, void*);
// The room exit test and the room change are declared in RoomChanges.h.
void CheckRoomExit(ZEntity* player);

class ZCamera;
class RoomMap;
class ZMultiSynthVoice;
class ZTransition;
class WorldEntity;
class DynWorldEntity;
struct ZVector3;

// What the world asks of the game object, which sits above it and installs
// the answers at start-up. Every slot may be empty: nothing is played,
// listed or drawn then.
struct WorldGameHooks
{
    // Loads the named tune with the priority and plays it on the game's
    // tune voice (unnamed, volume class 2).
    void (*playTune)(const char* fileName, i32 priority) = nullptr;
    // The handle of the game's world entity (the killer of a deadly tile).
    ZHandle (*worldEntity)() = nullptr;
    // Appends an entity to the game's list of entities spawned in play.
    void (*addSpawned)(ZHandle entity) = nullptr;
    // The game's start-point list.
    ZArray<ZHandle>* (*startPoints)() = nullptr;
    // The "ShowInteractPrompts" setting; true when not installed.
    bool (*showInteractPrompts)() = nullptr;
    // Whether the HUD is drawn now: not while a page over the picture uses
    // the HUD's strip (the television's tuner pages); true when not
    // installed.
    bool (*showHUD)() = nullptr;
    // Keeps this frame's pause press from opening the pause menu.
    void (*swallowPausePress)() = nullptr;
    // The view that shows the previous area during a room change.
    ZCamera* (*previousView)() = nullptr;
    // Rebuilds layer 1 of the world entities over the current area (after
    // tiles broke or crumbled).
    void (*refreshWorldLayer)() = nullptr;

    // ---- Rooms and campaigns ----
    // The game's tune voice (the music and the "playsound" tunes).
    ZMultiSynthVoice* (*tuneVoice)() = nullptr;
    // The game's map load (false when that map is loaded already), room
    // load and the creation of the entities a named-only load left.
    bool (*loadMap)(const ZString& mapName) = nullptr;
    bool (*loadRoomEntities)(i32 roomX, i32 roomY, bool force, bool namedOnly) = nullptr;
    void (*spawnPendingRoomEntities)(bool namedOnly) = nullptr;
    // Whether the map of the name (the loaded one, else the campaign's map
    // of that name, read without loading it) has the room; every room
    // counts as there when not installed.
    bool (*mapHasRoom)(const ZString& mapName, i32 roomX, i32 roomY) = nullptr;
    // The game's world entity and dynamic world entity, or null.
    WorldEntity* (*worldTiles)() = nullptr;
    DynWorldEntity* (*dynWorldTiles)() = nullptr;
    // The game's screen transitions (the game's display makes them).
    ZTransition* (*makeDoorTransition)(ZHashedString map, i32 roomX, i32 roomY, ZHashedString entry,
                                       bool flag) = nullptr;
    ZTransition* (*makeInstantTransition)(ZHashedString map, i32 roomX, i32 roomY, ZHashedString entry,
                                          bool horizontal) = nullptr;
    ZTransition* (*makeRoomTransition)(i32 mode, const ZVector3& shift, bool horizontal, i32 stepX,
                                       i32 stepY) = nullptr;
    // Loads the tune at the path with the priority and plays it on the
    // game's tune voice under the play name, in the volume class, stomping
    // or not (the "playsound" command).
    void (*playScriptTune)(const char* path, i32 priority, ZHashedString playName, u32 volumeClass,
                           bool stomp) = nullptr;
};

WorldGameHooks& GameHooks();
void PlayWorldTune(const char* fileName, i32 priority);

// The game's component factory (appended after the engine's): the game's
// 34 data names of its 28 component classes, filled on the first call.
// Answers the entity's component of the named class (made when missing),
// or null for a name it does not know.
ZComponent* CreateGameComponent(ZEntity* entity, u32 dataNameId);
// Number of names in the table (34 once filled).
u32 GetGameComponentNameCount();

// The game's script-condition hook: knows "whatever", which is always
// false. For a known name it stores the value in result and answers true;
// otherwise it leaves result alone and answers false.
bool TestGameScriptCondition(bool& result, const ZHashedString& name, ZArray<ZString>& words, ZHandle context,
                             ZHandle other);
bool ScriptCond_Whatever(ZArray<ZString>& words, ZHandle context, ZHandle other);
