#include "components/ZGameplayComponents.h"

#include "entity/ZScriptConditions.h"
#include "entity/ZScriptLogic.h"

namespace
{
ZCheckpointComponent::Hook checkpointHook = nullptr;
} // namespace

void ZCheckpointComponent::SetHook(Hook hook)
{
    checkpointHook = hook;
}

void ZCheckpointComponent::Activate(ZCheckpointComponent* checkpoint, ZHandle activator)
{
    if (checkpoint && checkpointHook)
        checkpointHook(ZHandle::FromObject(checkpoint->GetOwner()), activator);
}

void ZPickupComponent::PickUp(ZPickupComponent* pickup, ZEntity* carrier)
{
    if (!pickup)
        return;
    pickup->pickedUp = true;
    pickup->carrier = ZHandle::FromObject(carrier);
}

void ZRespawnComponent::RebuildEntity(ZRespawnComponent* respawn)
{
    if (!respawn || !respawn->GetOwner() || respawn->definitionName.IsNull())
        return;
    ZEntity* owner = respawn->GetOwner();
    const ZHashedString name = respawn->definitionName;
    owner->DeleteComponents(); // respawn is gone from here on
    ZEntity::CreateComponents(owner, name.GetValue());
    ZEntity::FinishLoad(owner, name.GetValue(), ZHandle());
}

namespace
{
ZRTTIBase* Resolve(ZHandle handle)
{
    return ZHandleTable::GetInstance()->Resolve(handle);
}

bool SpatialPosition(ZEntity* entity, ZVector3& out)
{
    ZSpatialComponent* spatial = entity ? entity->GetComponent<ZSpatialComponent>() : nullptr;
    if (!spatial)
        return false;
    out = spatial->Current.Position;
    return true;
}

bool Allegiance(ZRTTIBase* object, i32& out)
{
    ZAllegianceComponent* allegiance = ComponentCast<ZAllegianceComponent>(object);
    if (!allegiance)
        return false;
    out = allegiance->allegiance;
    return true;
}

bool CanSpawn(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZSpawnComponent* spawn = ComponentCast<ZSpawnComponent>(Resolve(context));
    return spawn && spawn->CanSpawn();
}

bool CanMove(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZPhysicsComponent* physics = ComponentCast<ZPhysicsComponent>(Resolve(context));
    return physics && !physics->SuppressPhysics;
}

bool FacingPlayer(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    return IsFacingPlayer(Resolve(context));
}
} // namespace

void InstallGameplayScriptHooks()
{
    SetScriptPositionQuery(&SpatialPosition);
    SetScriptAllegianceQuery(&Allegiance);
    ZScriptConditions::SetComponentTests(&CanSpawn, &CanMove, &FacingPlayer);
}
