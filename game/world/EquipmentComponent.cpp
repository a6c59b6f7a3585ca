/*
 * Keeps lists of equipped item names by location and runs an item's own actions when it is put on.
 * Define and SerializeState read and write the same tree of Location and Equipment nodes, so saved
 * state loads by the same path as a definition. Equip changes a list, then finds the item's data
 * through ItemDefinition and delivers its OnEquipped events, which may destroy this very
 * component.
 */
#include "game/world/EquipmentComponent.h"

#include <cstdio>

#include "core/EZNode.h"
#include "core/ZDataFileCache.h"
#include "entity/ZEntity.h"
#include "entity/ZScriptLogic.h"

void EquipmentComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Equipment");
    out = name;
}

void EquipmentComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    static const ZHashedString locationName("Location"), equipmentName("Equipment"), nameKey("Name"),
        capacityKey("Capacity"), definitionKey("Definition");
    for (const EZNode& child : definition.GetChildren())
    {
        if (child.GetName() != locationName)
            continue;
        const ZString* name = child.FindValue(nameKey);
        const ZString* capacity = child.FindValue(capacityKey);
        if (!name || !capacity)
            continue;
        ZArray<ZString> names;
        for (const EZNode& item : child.GetChildren())
        {
            if (item.GetName() != equipmentName)
                continue;
            if (const ZString* d = item.FindValue(definitionKey))
                names.Add(*d);
        }
        // A location met again is overwritten, capacity and names both, so saved state replaces
        // the definition's list rather than adding to it. No OnEquipped events are delivered here.
        EquipmentLocation& location = FindOrAddLocation(ZHashedString(name->GetText()));
        location.capacity = capacity->ToInt();
        location.names = names;
    }
}

void EquipmentComponent::SerializeState(EZNode& out)
{
    static const ZHashedString locationName("Location"), equipmentName("Equipment"), nameKey("Name"),
        capacityKey("Capacity"), definitionKey("Definition");
    for (const auto& entry : locations)
    {
        EZNode node;
        node.SetName(locationName);
        const char* text = entry.key.GetString();
        node.SetValue(nameKey, text ? text : "");
        // The longest i32, -2147483648, takes 11 characters and the closing zero.
        char capacity[16];
        std::snprintf(capacity, sizeof(capacity), "%d", entry.value.capacity);
        node.SetValue(capacityKey, capacity);
        for (u32 i = 0; i < entry.value.names.Count(); ++i)
        {
            EZNode item;
            item.SetName(equipmentName);
            item.SetValue(definitionKey, entry.value.names[i].GetText());
            node.GetChildren().Add(item);
        }
        out.GetChildren().Add(node);
    }
}

const EquipmentLocation& EquipmentComponent::GetLocation(ZHashedString location) const
{
    // Unknown locations share this one empty entry, so asking adds nothing to the map.
    static const EquipmentLocation empty;
    const auto* node = locations.FindNode(location);
    return node ? node->value : empty;
}

const EZNode& EquipmentComponent::ItemDefinition(const ZString& name)
{
    const ZHashedString itemName = name.IsEmpty() ? ZHashedString() : ZHashedString(name.GetText());
    ZDataFileCache* cache = ZDataFileCache::GetInstance();
    ZHashedString file = cache->FindName(itemName);
    // No alias under that name: the name itself is tried as the file.
    if (file.IsNull())
        file = itemName;
    if (file.IsNull())
        return EZNode::GetNullNode();
    const EZNode* root = cache->GetOrLoad(file);
    // The reference points into the cache's tree; a caller that runs actions while reading it must
    // copy it first, as Equip does.
    return root ? *root : EZNode::GetNullNode();
}

EquipmentLocation& EquipmentComponent::FindOrAddLocation(ZHashedString location)
{
    return locations.FindOrInsert(location);
}

void EquipmentComponent::Equip(ZHashedString locationName, const ZString& name)
{
    EquipmentLocation& location = FindOrAddLocation(locationName);
    // A single slot swaps its item. With capacity 3, a list of two names takes a third, and a
    // fourth is turned away before any event runs. A capacity of 0 or less takes nothing.
    if (location.capacity == 1)
    {
        location.names.Reset();
        location.names.Add(name);
    }
    else if (static_cast<i32>(location.names.Count()) < location.capacity)
        location.names.Add(name);
    else
        return;

    // Copied: the cache's tree may be reached again by the events' actions.
    const EZNode root = ItemDefinition(name);
    static const ZHashedString equipmentName("Equipment"), eventName("Event"), nameKey("Name");
    // Kept as a handle because a bare pointer could not tell whether the component is still there
    // after an action has run.
    const ZHandle self = ZHandle::FromObject(this);
    for (const EZNode& equipment : root.GetChildren())
    {
        if (equipment.GetName() != equipmentName)
            continue;
        for (const EZNode& event : equipment.GetChildren())
        {
            const ZString* value = event.FindValue(nameKey);
            if (event.GetName() != eventName || !value || !value->EqualsNoCase("OnEquipped"))
                continue;
            DeliverMessages(this, event, self, self);
            // An action may have destroyed this component's entity.
            if (!ResolveHandle(self))
                return;
        }
    }
}
