/*
 * Connects the script layer to the gameplay components through function pointers, so that scripts
 * can ask for positions, allegiances and conditions. InstallGameplayScriptHooks hands over the
 * functions above it, and they must keep the signatures the setters expect. A missing component is
 * an ordinary answer: each query then returns false.
 */
#include "components/ZGameplayComponents.h"

#include "entity/ZScriptConditions.h"
#include "entity/ZScriptLogic.h"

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
    // Written only on success; on false the caller's value is left as it was.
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
    // A context without a physics component cannot move, just as one whose physics is suppressed.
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
