// Services of the game world that the players and the entity factories use
// before the world's own subsystem is built: the state queries of
// transitions and of the intro splash, the players' tile-contact callback,
// the overworld component and the game's component factory. The game
// installs the two queries; without them nothing is running.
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

typedef bool (*WorldStateQuery)();

// True while a "Room Transition", "Door Transition" or "Instant
// Transition" sequence runs.
bool IsRoomTransitionActive();
// True while the intro splash cinematic runs.
bool IsIntroSplashActive();
void SetRoomTransitionQuery(WorldStateQuery query);
void SetIntroSplashQuery(WorldStateQuery query);

// The players' contact callback, installed in their spatial component
// (arguments: the player entity, the contact): hands contacts with the
// tile collision to the player (the tile collision comes with the world).
bool ForwardTileContactToPlayer(void* entity, void* contact, void*, void*, void*);

// Walks the overworld figure (the walking itself comes with the world);
// keeps the latest request.
class OverworldComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(OverworldComponent, ZSerialComponent)

public:
    Z_STATELESS_COMPONENT("Overworld")

    // x east, y south, each in [-1, 1].
    void Move(f32 dt, f32 x, f32 y);

    u32 moveCalls = 0;
    f32 lastDt = 0.0f;
    f32 lastX = 0.0f;
    f32 lastY = 0.0f;
};

// The game's component factory (appended after the engine's): the game's
// 33 data names of its 27 component classes, filled on the first call.
// Answers the entity's component of the named class (made when missing),
// or null for a name it does not know.
ZComponent* CreateGameComponent(ZEntity* entity, u32 dataNameId);
// Number of names in the table (33 once filled).
u32 GetGameComponentNameCount();

// The game's script-condition hook: knows "whatever", which is always
// false. For a known name it stores the value in result and answers true;
// otherwise it leaves result alone and answers false.
bool TestGameScriptCondition(bool& result, const ZHashedString& name, ZArray<ZString>& words, ZHandle context,
                             ZHandle other);
bool ScriptCond_Whatever(ZArray<ZString>& words, ZHandle context, ZHandle other);
