/*
 * Rebuilds an entity from its stored definition, either at once or through the deferred-call
 * queue. Respawn chooses the path, and RunQueued finds everything again from the handle before it
 * reaches the same RebuildNow. The wait exists because a rebuild frees components whose code may
 * still be on the call stack.
 */
#include "components/ZRespawnComponent.h"

#include "entity/ZEntity.h"
#include "entity/ZScriptLogic.h"

void ZRespawnComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Respawn");
    out = name;
}

void ZRespawnComponent::Respawn(ZHandle context)
{
    ZEntity* owner = GetOwner();
    if (!owner || Definition.IsNull())
        return;
    ZRTTIBase* caller = ResolveHandle(context);
    const bool fromOwner = caller && ComponentCast<ZEntity>(caller) == owner;
    if (fromOwner || ZDefinedComponent::IsDeliveringTo(owner))
    {
        // Deleting the components now would free the one running.
        const ZHandle entity = ZHandle::FromObject(owner);
        // Several requests before the pass runs collapse into one rebuild.
        if (!IsCallDeferred(&RunQueued, entity))
            DeferCall(&RunQueued, entity, ZHandle());
        return;
    }
    RebuildNow();
}

// Callers must have checked that an owner exists and the definition is set; no member may be
// touched after DeleteComponents.
void ZRespawnComponent::RebuildNow()
{
    ZEntity* owner = GetOwner();
    // Copied first: this component goes with the others.
    const u32 definition = Definition.GetValue();
    owner->DeleteComponents();
    ZEntity::CreateComponents(owner, definition);
    ZEntity::FinishLoad(owner, definition, ZHandle());
}

void ZRespawnComponent::RunQueued(ZHandle entityHandle, ZHandle unused)
{
    ZEntity* entity = DynamicCast<ZEntity>(ResolveHandle(entityHandle));
    ZRespawnComponent* respawn = entity ? entity->GetComponent<ZRespawnComponent>() : nullptr;
    if (!respawn || respawn->Definition.IsNull())
        return;
    if (ZDefinedComponent::IsDeliveringTo(entity))
    {
        // Still running: the next pass (the pass's own bound ends a loop).
        DeferCall(&RunQueued, entityHandle, ZHandle());
        return;
    }
    respawn->RebuildNow();
}
