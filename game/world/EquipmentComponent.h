// Named locations holding items: each location has a capacity and the
// definition names of its items in equipping order. The side-view player
// throws the first item of "Primary" and "Secondary"; the "equip" command
// equips items, running the "OnEquipped" event of the item's own
// definition. The locations are saved with the entity.
#pragma once

#include "core/EZNode.h"
#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZString.h"
#include "core/ZTypes.h"
#include "entity/ZSerialComponent.h"

struct EquipmentLocation
{
    i32 capacity = 0;
    ZArray<ZString> names;
};

class EquipmentComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(EquipmentComponent, ZSerialComponent)

public:
    // "Location" children ("Name", "Capacity", "Equipment"/"Definition"
    // children) replace the lists of the locations they name; a location
    // without "Name" or "Capacity" is skipped. The saved form is the same.
    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override;

    // Adds the item to the location (made with capacity 0 when missing): a
    // capacity-1 location is replaced, a location with room appended to, a
    // full one left alone. An added item's definition (found by its alias,
    // else by its name as a file name) runs its "Equipment" children's
    // "OnEquipped" events on this component.
    void Equip(ZHashedString location, const ZString& name);
    // The definition of an item named by data: the file entered for the
    // name as an alias (the campaign's preload list) first, else the name
    // itself as a file name; the null node when neither is there.
    static const EZNode& ItemDefinition(const ZString& name);
    // The location, or a shared empty one; never inserts.
    const EquipmentLocation& GetLocation(ZHashedString location) const;
    EquipmentLocation& FindOrAddLocation(ZHashedString location);

    ZMap<ZHashedString, EquipmentLocation> locations;
};
