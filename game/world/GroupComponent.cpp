/*
 * Copies single values between an entity's data component and a store shared by its group, which
 * is the data component on the current GroupManager's entity. Both directions build the shared key
 * from GroupName and the variable's name, so members with the same group name reach the same
 * value. Either copy does nothing when the owner has no data component or no key can be made.
 */
#include "game/world/GroupComponent.h"

#include "entity/ZDataComponent.h"
#include "entity/ZEntity.h"
#include "game/world/GameEntities.h"

void GroupComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Group");
    out = name;
}

void GroupComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    static const ZHashedString nameKey("Name");
    if (const ZString* name = definition.FindValue(nameKey))
        GroupName = name->IsEmpty() ? ZHashedString() : ZHashedString(name->GetText());
}

void GroupComponent::SetGroupVariable(ZHashedString variable)
{
    ZDataComponent* data = ComponentCast<ZDataComponent>(this);
    if (!data)
        return;
    ZDatum value;
    data->GetDatum(variable, value);
    ZHashedString name;
    if (!GroupManager::MakeVariableName(name, GroupName, variable))
        return;
    GroupManager* manager = GroupManager::GetCurrent();
    ZDataComponent* groups = manager ? manager->GetComponent<ZDataComponent>() : nullptr;
    if (!groups)
        return;
    // A variable the group has not held before is created first; later calls only overwrite it.
    if (!groups->HasDatum(name))
        groups->InitDatum(name);
    groups->SetDatum(name, value);
}

void GroupComponent::GetGroupVariable(ZHashedString variable)
{
    ZDataComponent* data = ComponentCast<ZDataComponent>(this);
    if (!data)
        return;
    ZDatum value;
    data->GetDatum(variable, value);
    ZHashedString name;
    if (!GroupManager::MakeVariableName(name, GroupName, variable))
        return;
    GroupManager* manager = GroupManager::GetCurrent();
    ZDataComponent* groups = manager ? manager->GetComponent<ZDataComponent>() : nullptr;
    // value already holds the owner's own reading, so without a group value the write below puts
    // that back.
    if (groups && groups->HasDatum(name))
        groups->GetDatum(name, value);
    data->SetDatum(variable, value);
}
