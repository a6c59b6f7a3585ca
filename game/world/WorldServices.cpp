#include "game/world/WorldServices.h"

namespace
{
WorldStateQuery roomTransitionQuery = nullptr;
WorldStateQuery introSplashQuery = nullptr;
} // namespace

bool IsRoomTransitionActive()
{
    return roomTransitionQuery && roomTransitionQuery();
}

bool IsIntroSplashActive()
{
    return introSplashQuery && introSplashQuery();
}

void SetRoomTransitionQuery(WorldStateQuery query)
{
    roomTransitionQuery = query;
}

void SetIntroSplashQuery(WorldStateQuery query)
{
    introSplashQuery = query;
}

bool ForwardTileContactToPlayer(void* entity, void* contact, void*, void*, void*)
{
    return false;
}

void OverworldComponent::Move(f32 dt, f32 x, f32 y)
{
    ++moveCalls;
    lastDt = dt;
    lastX = x;
    lastY = y;
}

ZComponent* CreateGameComponent(ZEntity* entity, u32 dataNameId)
{
    return nullptr;
}
