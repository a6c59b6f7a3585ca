// The character test world on a room map made by the content tool: the
// map's tiles reach the tile collision through the world's installed
// queries, and a world entity carries the tile collision as its collision
// component's primitive "THE_DYNAMIC_COLLISION" (filter 2, never told of
// touches), as the world does when it builds its layers. The game's entity
// factory is registered too (players, actors).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/ToolMadeMap.h"
#include "entity/ZEntityFactories.h"
#include "game/world/GameEntities.h"
#include "game/world/WorldRegistration.h"
#include "physics/CharacterWorld.h"
#include "physics/CollisionDynamic.h"

class TileWorld : public CharacterWorld
{
protected:
    void SetUp() override
    {
        CharacterWorld::SetUp();
        ZEntityFactoryList().Add(&CreateGameEntity);
    }

    void TearDown() override
    {
        SetCollisionRoomMap(nullptr);
        CharacterWorld::TearDown();
        made.reset();
    }

    // Loads the rooms (tool_made_map::Room texts) and makes the world entity
    // that carries the tile collision. Room (0, 0) is current.
    void LoadRooms(const std::vector<std::string>& rooms)
    {
        if (ZEntity* old = DynamicCast<ZEntity>(Resolve(worldHandle)))
            ZEntity::Destroy(old);
        made = std::make_unique<ToolMadeMap>();
        ASSERT_TRUE(made->Load(map, tool_made_map::Map(rooms))) << made->Error();
        SetCollisionRoomMap(&map);
        worldEntity = Make<ZEntity>(nullptr);
        worldHandle = ZHandle::FromObject(worldEntity);
        ZSpatialComponent* spatial = AddComponent<ZSpatialComponent>(worldEntity);
        ZCollisionComponent* collision = AddComponent<ZCollisionComponent>(worldEntity);
        tiles = new CollisionDynamic();
        tiles->SetFilter(2);
        tiles->SetOwner(spatial);
        tiles->TouchedByHook.function = &Never;
        collision->FilePrimitive(ZHashedString("THE_DYNAMIC_COLLISION"), tiles);
    }

    // Room (0, 0) alone, from its main layer's rows.
    void LoadRoom(const std::vector<std::string>& rows) { LoadRooms({tool_made_map::Room(0, 0, rows)}); }

    // The tile's pieces, grown by the other object when it is a box.
    std::vector<ZCollisionPiece> Pieces(i32 tx, i32 ty, ZCollisionInterface* other = nullptr)
    {
        ZArray<ZCollisionPiece> pieces;
        tiles->BuildTileBoxes(pieces, other, tx, ty);
        return std::vector<ZCollisionPiece>(pieces.begin(), pieces.end());
    }

    static bool Never(void*, void*, void*, void*, void*) { return false; }

    RoomMap map;
    std::unique_ptr<ToolMadeMap> made;
    ZEntity* worldEntity = nullptr;
    ZHandle worldHandle;
    CollisionDynamic* tiles = nullptr;
};
