#include "components/ZGameplayComponents.h"

namespace
{
ZCheckpointComponent::Hook checkpointHook = nullptr;
ZPlayerControllerComponent::ActionQuery actionQuery = nullptr;
} // namespace

void ZAnimComponent::StopSequence(ZHashedString name, bool immediately)
{
    for (u32 i = 0; i < playing.Count(); ++i)
    {
        if (playing[i] == name)
        {
            playing.RemoveAt(i);
            return;
        }
    }
}

bool ZAnimComponent::IsPlaying(ZHashedString name) const
{
    for (const ZHashedString& sequence : playing)
        if (sequence == name)
            return true;
    return false;
}

void ZCheckpointComponent::SetHook(Hook hook)
{
    checkpointHook = hook;
}

void ZCheckpointComponent::Activate(ZCheckpointComponent* checkpoint, ZHandle activator)
{
    if (checkpoint && checkpointHook)
        checkpointHook(ZHandle::FromObject(checkpoint->GetOwner()), activator);
}

void ZPlayerControllerComponent::SetActionQuery(ActionQuery query)
{
    actionQuery = query;
}

f32 ZPlayerControllerComponent::GetActionValue(ZHashedString group, ZHashedString action)
{
    return actionQuery ? actionQuery(group, action) : 0.0f;
}

ZVector3 ZFacingComponent::GetDirection() const
{
    switch (facing)
    {
    case kLeft: return ZVector3(-1.0f, 0.0f, 0.0f);
    case kRight: return ZVector3(1.0f, 0.0f, 0.0f);
    case kUp: return ZVector3(0.0f, -1.0f, 0.0f);
    case kDown: return ZVector3(0.0f, 1.0f, 0.0f);
    default: return ZVector3();
    }
}

void ZPickupComponent::PickUp(ZPickupComponent* pickup, ZEntity* carrier)
{
    if (!pickup)
        return;
    pickup->pickedUp = true;
    pickup->carrier = ZHandle::FromObject(carrier);
}

ZRenderableComponent::~ZRenderableComponent()
{
    drawables.Clear();
}

void ZRenderableComponent::DeleteDrawables()
{
    // Drawables are deleted through the renderer's own classes once they
    // are entered here; until then the table only holds names.
    drawables.Clear();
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

void ZDialogProviderComponent::Bind(ZDialogProviderComponent* provider, ZDialogConsumerComponent* consumer)
{
    if (!provider || !consumer)
        return;
    provider->consumer = ZHandle::FromObject(consumer);
    consumer->provider = ZHandle::FromObject(provider);
}
