/*
 * Turns data names into components through two tables: a map from hashed name to row index, and
 * the rows, which hold the creators. Both the lookup and the registration build the map first, so
 * callers need no set-up call. Registering a creator changes only the row, never the map.
 */
#include "entity/ZComponentFactory.h"

#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "entity/ZCameraComponent.h"
#include "entity/ZDataComponent.h"
#include "entity/ZDeleteComponent.h"
#include "entity/ZGUIDComponent.h"
#include "entity/ZScriptComponent.h"

namespace
{
// Name slots a row leaves out are null, and the map builder skips them. Four aliases is the limit,
// which the "Script" row reaches.
struct Row
{
    const char* names[4];
    ZComponentCreator creator;
};

// The rows in the order the map is filled; the names of a row are aliases.
// The framework's own components have their creators here; the physics and
// gameplay libraries fill the others when they register.
Row rows[] = {
    {{"AI"}, nullptr},
    {{"Allegiance", "Alleg"}, nullptr},
    {{"Anim", "Animate", "Animation"}, nullptr},
    {{"Attach", "Attachment"}, nullptr},
    {{"Audio"}, nullptr},
    {{"Base", "Basing"}, nullptr},
    {{"Cam", "Camera"}, &MakeComponent<ZCameraComponent>},
    {{"Check", "Checkpoint"}, nullptr},
    {{"Collect"}, nullptr},
    {{"Coll", "Collision", "Collide"}, nullptr},
    {{"PlayerController"}, nullptr},
    {{"AIController"}, nullptr},
    {{"Data"}, &MakeComponent<ZDataComponent>},
    {{"Delete", "Deletion"}, &MakeComponent<ZDeleteComponent>},
    {{"DialogConsumer"}, nullptr},
    {{"DialogProvider"}, nullptr},
    {{"Facing"}, nullptr},
    {{"Frob"}, nullptr},
    {{"GUID"}, &MakeComponent<ZGUIDComponent>},
    {{"Handler"}, nullptr},
    {{"Health"}, nullptr},
    {{"Inventory"}, nullptr},
    {{"Lifetime"}, nullptr},
    {{"Light"}, nullptr},
    {{"Loc", "LocProxy"}, nullptr},
    {{"Mana"}, nullptr},
    {{"Melee"}, nullptr},
    {{"Name"}, nullptr},
    {{"Physics", "Jump", "Gravity"}, nullptr},
    {{"Pickup"}, nullptr},
    {{"Popup"}, nullptr},
    {{"Pusher"}, nullptr},
    {{"Renderable", "Render"}, nullptr},
    {{"Respawn"}, nullptr},
    {{"Script", "Scripts", "Scripted", "Scripting"}, &MakeComponent<ZScriptComponent>},
    {{"Shadow"}, nullptr},
    {{"Shield"}, nullptr},
    {{"Space", "Spatial"}, nullptr},
    {{"Spawn"}, nullptr},
    {{"SPI"}, nullptr},
    {{"Sprite"}, nullptr},
    {{"Timer"}, nullptr},
    {{"Walk"}, nullptr},
};

// Each name to the index of its row.
ZMap<ZHashedString, u32>& NameMap()
{
    // Being local to the function, the map is constructed on first use, even if that happens
    // during another file's static initialisation.
    static ZMap<ZHashedString, u32> map;
    return map;
}
} // namespace

void BuildComponentFactoryMap()
{
    ZMap<ZHashedString, u32>& map = NameMap();
    if (map.Count() != 0)
        return;
    // Aliases store the same index: "Cam" and "Camera" both map to 6, the seventh row.
    for (u32 i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i)
        for (const char* name : rows[i].names)
            if (name)
                map.Insert(ZHashedString(name), i);
}

u32 GetComponentFactoryMapCount()
{
    // Does not build the map, so the count is 0 until something else has.
    return NameMap().Count();
}

ZComponent* CreateEngineComponentByName(ZEntity* entity, u32 dataNameId)
{
    BuildComponentFactoryMap();
    // The caller passes an already hashed name, so the value is wrapped here and not hashed again.
    const auto* node = NameMap().FindNode(ZHashedString::FromValue(dataNameId));
    if (!node || !entity)
        return nullptr;
    // The creator is read from the row at each call, so one registered after the map was built
    // takes effect at once.
    const ZComponentCreator creator = rows[node->value].creator;
    return creator ? creator(entity) : nullptr;
}

bool SetEngineComponentCreator(const char* dataName, ZComponentCreator creator)
{
    BuildComponentFactoryMap();
    const auto* node = NameMap().FindNode(ZHashedString(dataName));
    if (!node)
        return false;
    // The whole row changes: a creator set under "Jump" also serves "Physics" and "Gravity". A
    // null creator makes those names answer null again.
    rows[node->value].creator = creator;
    return true;
}
