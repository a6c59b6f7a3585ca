#include "entity/ZComponentFactory.h"

#include "components/ZGameplayComponents.h"
#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "entity/ZCameraComponent.h"
#include "entity/ZDataComponent.h"
#include "entity/ZDeleteComponent.h"
#include "entity/ZGUIDComponent.h"
#include "entity/ZScriptComponent.h"
#include "physics/ZPhysicsComponents.h"

namespace
{
typedef ZComponent* (*ComponentCreator)(ZEntity* entity);

template <class T>
ZComponent* Create(ZEntity* entity)
{
    return GetOrAddComponent<T>(entity);
}

struct Row
{
    const char* names[4];
    ComponentCreator creator;
};

// The rows in the order the map is filled; the names of a row are aliases.
const Row kRows[] = {
    {{"AI"}, &Create<ZAIComponent>},
    {{"Allegiance", "Alleg"}, &Create<ZAllegianceComponent>},
    {{"Anim", "Animate", "Animation"}, &Create<ZAnimComponent>},
    {{"Attach", "Attachment"}, &Create<ZAttachmentComponent>},
    {{"Audio"}, &Create<ZAudioComponent>},
    {{"Base", "Basing"}, &Create<ZBasingComponent>},
    {{"Cam", "Camera"}, &Create<ZCameraComponent>},
    {{"Check", "Checkpoint"}, &Create<ZCheckpointComponent>},
    {{"Collect"}, &Create<ZCollectComponent>},
    {{"Coll", "Collision", "Collide"}, &Create<ZCollisionComponent>},
    {{"PlayerController"}, &Create<ZPlayerControllerComponent>},
    {{"AIController"}, &Create<ZAIControllerComponent>},
    {{"Data"}, &Create<ZDataComponent>},
    {{"Delete", "Deletion"}, &Create<ZDeleteComponent>},
    {{"DialogConsumer"}, &Create<ZDialogConsumerComponent>},
    {{"DialogProvider"}, &Create<ZDialogProviderComponent>},
    {{"Facing"}, &Create<ZFacingComponent>},
    {{"Frob"}, &Create<ZFrobComponent>},
    {{"GUID"}, &Create<ZGUIDComponent>},
    {{"Handler"}, &Create<ZHandlerComponent>},
    {{"Health"}, &Create<ZHealthComponent>},
    {{"Inventory"}, &Create<ZInventoryComponent>},
    {{"Lifetime"}, &Create<ZLifetimeComponent>},
    {{"Light"}, &Create<ZLightComponent>},
    {{"Loc", "LocProxy"}, &Create<ZLocProxyComponent>},
    {{"Mana"}, &Create<ZManaComponent>},
    {{"Melee"}, &Create<ZMeleeComponent>},
    {{"Name"}, &Create<ZNameComponent>},
    {{"Physics", "Jump", "Gravity"}, &Create<ZPhysicsComponent>},
    {{"Pickup"}, &Create<ZPickupComponent>},
    {{"Popup"}, &Create<ZPopupComponent>},
    {{"Pusher"}, &Create<ZPusherComponent>},
    {{"Renderable", "Render"}, &Create<ZRenderableComponent>},
    {{"Respawn"}, &Create<ZRespawnComponent>},
    {{"Script", "Scripts", "Scripted", "Scripting"}, &Create<ZScriptComponent>},
    {{"Shadow"}, &Create<ZShadowComponent>},
    {{"Shield"}, &Create<ZShieldComponent>},
    {{"Space", "Spatial"}, &Create<ZSpatialComponent>},
    {{"Spawn"}, &Create<ZSpawnComponent>},
    {{"SPI"}, &Create<ZSPIComponent>},
    {{"Sprite"}, &Create<ZSpriteComponent>},
    {{"Timer"}, &Create<ZTimerComponent>},
    {{"Walk"}, &Create<ZWalkComponent>},
};

ZMap<ZHashedString, ComponentCreator>& CreatorMap()
{
    static ZMap<ZHashedString, ComponentCreator> map;
    return map;
}
} // namespace

void BuildComponentFactoryMap()
{
    ZMap<ZHashedString, ComponentCreator>& map = CreatorMap();
    if (map.Count() != 0)
        return;
    for (const Row& row : kRows)
        for (const char* name : row.names)
            if (name)
                map.Insert(ZHashedString(name), row.creator);
}

u32 GetComponentFactoryMapCount()
{
    return CreatorMap().Count();
}

ZComponent* CreateEngineComponentByName(ZEntity* entity, u32 dataNameId)
{
    BuildComponentFactoryMap();
    const auto* node = CreatorMap().FindNode(ZHashedString::FromValue(dataNameId));
    if (!node || !node->value || !entity)
        return nullptr;
    return node->value(entity);
}
