/*
 * Deletes an entity's components exactly once despite aliased map entries, and finds live entities
 * by GUID in a linear walk.
 */
#include "entity/ZEntity.h"

ZMap<ZEntity*, u32> ZEntity::LiveEntities;

ZEntity::~ZEntity()
{
    DeleteComponents();
}

void ZEntity::DeleteComponents()
{
    for (auto it = components.Begin(); it.IsValid(); it.Next())
    {
        ZComponent* component = it.Value();
        if (!component)
            continue;
        // Nulling every alias before the delete keeps this walk from meeting the dead pointer
        // again under another key.
        for (auto& entry : components)
        {
            if (entry.value == component)
                entry.value = nullptr;
        }
        delete component;
    }
    components.Clear();
}

ZEntity* ZEntity::FindByGUID(u32 guid)
{
    if (guid == 0xFFFFFFFFu)
        return nullptr;
    for (const auto& entry : LiveEntities)
    {
        if (entry.value == guid)
            return entry.key;
    }
    return nullptr;
}
