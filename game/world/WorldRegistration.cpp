/*
 * Answers the tile collision's two queries with plain functions that read one borrowed room map
 * pointer.
 */
#include "game/world/WorldRegistration.h"

#include "game/world/GameEntities.h"
#include "game/world/RoomMap.h"
#include "physics/CollisionDynamic.h"

namespace
{
const RoomMap* collisionMap = nullptr;

u8 CollisionType(i32 tx, i32 ty)
{
    if (!collisionMap)
        return PM_OTT_None;
    // The current room is read at each query, so a room change needs no new registration or call
    // to SetCollisionRoomMap.
    return collisionMap->GetCollisionType(collisionMap->CurrentRoomX, collisionMap->CurrentRoomY, tx, ty);
}

bool IsPlayer(ZEntity* entity)
{
    u32 id;
    return entity && entity->IsA(*Player::StaticTypeId(&id));
}
} // namespace

void RegisterWorldWithPhysics()
{
    ZTileWorldHooks& hooks = TileWorldHooks();
    hooks.collisionType = &CollisionType;
    hooks.isPlayer = &IsPlayer;
}

void SetCollisionRoomMap(const RoomMap* map)
{
    collisionMap = map;
}

const RoomMap* GetCollisionRoomMap()
{
    return collisionMap;
}
