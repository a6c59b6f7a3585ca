#include "game/world/WorldServices.h"

#include "core/ZMap.h"
#include "entity/ZComponentFactory.h"
#include "game/world/GameComponents.h"
#include "game/world/IdleComponent.h"
#include "game/world/InhabitantComponents.h"

namespace
{
WorldStateQuery roomTransitionQuery = nullptr;
WorldStateQuery introSplashQuery = nullptr;
} // namespace

bool IsRoomTransitionActive()
{
    return roomTransitionQuery && roomTransitionQuery();
}

bool IsIntroSplashActive()
{
    return introSplashQuery && introSplashQuery();
}

void SetRoomTransitionQuery(WorldStateQuery query)
{
    roomTransitionQuery = query;
}

void SetIntroSplashQuery(WorldStateQuery query)
{
    introSplashQuery = query;
}

bool ForwardTileContactToPlayer(void* entity, void* contact, void*, void*, void*)
{
    return false;
}

void OverworldComponent::Move(f32 dt, f32 x, f32 y)
{
    ++moveCalls;
    lastDt = dt;
    lastX = x;
    lastY = y;
}

namespace
{
ZMap<u32, ZComponentCreator>& NameTable()
{
    static ZMap<u32, ZComponentCreator> table;
    return table;
}

void FillNameTable()
{
    ZMap<u32, ZComponentCreator>& table = NameTable();
    if (table.Count() != 0)
        return;
    const struct
    {
        const char* name;
        ZComponentCreator creator;
    } entries[] = {
        {"Start", &MakeComponent<DebugStartComponent>},
        {"DebugStart", &MakeComponent<DebugStartComponent>},
        {"Teleport", &MakeComponent<TeleportComponent>},
        {"Door", &MakeComponent<DoorComponent>},
        {"Climb", &MakeComponent<ClimbComponent>},
        {"Hidden", &MakeComponent<HiddenComponent>},
        {"Bullet", &MakeComponent<BulletComponent>},
        {"Group", &MakeComponent<GroupComponent>},
        {"NPC", &MakeComponent<NPCComponent>},
        {"Pop", &MakeComponent<PopComponent>},
        {"Crouch", &MakeComponent<CrouchComponent>},
        {"Combat", &MakeComponent<CombatComponent>},
        {"Idle", &MakeComponent<IdleComponent>},
        {"Thumbnail", &MakeComponent<ThumbnailComponent>},
        {"Thumb", &MakeComponent<ThumbnailComponent>},
        {"Music", &MakeComponent<BGMusicComponent>},
        {"BGMusic", &MakeComponent<BGMusicComponent>},
        {"Cam2D", &MakeComponent<Cam2DComponent>},
        {"Transition", &MakeComponent<TransitionComponent>},
        {"TeleportEntry", &MakeComponent<TeleportEntryComponent>},
        {"Overworld", &MakeComponent<OverworldComponent>},
        {"Throw", &MakeComponent<AttachmentInformantComponent>},
        {"AttachmentInformant", &MakeComponent<AttachmentInformantComponent>},
        {"Bound", &MakeComponent<BoundingComponent>},
        {"Bounds", &MakeComponent<BoundingComponent>},
        {"Bounding", &MakeComponent<BoundingComponent>},
        {"Equipment", &MakeComponent<EquipmentComponent>},
        {"HUD", &MakeComponent<HUDComponent>},
        {"Title", &MakeComponent<TitleComponent>},
        {"Loot", &MakeComponent<LootComponent>},
        {"DynEntRec", &MakeComponent<DynEntRecComponent>},
        {"AutoCollect", &MakeComponent<AutoCollectComponent>},
        {"SineWave", &MakeComponent<SineWaveComponent>},
    };
    for (const auto& entry : entries)
        table.Insert(ZHashedString(entry.name).GetValue(), entry.creator);
}

typedef bool (*GameCondition)(ZArray<ZString>& words, ZHandle context, ZHandle other);

ZMap<u32, GameCondition>& ConditionTable()
{
    static ZMap<u32, GameCondition> table;
    return table;
}
} // namespace

ZComponent* CreateGameComponent(ZEntity* entity, u32 dataNameId)
{
    FillNameTable();
    if (!entity)
        return nullptr;
    const auto* node = NameTable().FindNode(dataNameId);
    return node ? node->value(entity) : nullptr;
}

u32 GetGameComponentNameCount()
{
    return NameTable().Count();
}

bool ScriptCond_Whatever(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    return false;
}

bool TestGameScriptCondition(bool& result, const ZHashedString& name, ZArray<ZString>& words, ZHandle context,
                             ZHandle other)
{
    ZMap<u32, GameCondition>& table = ConditionTable();
    if (table.Count() == 0)
        table.Insert(ZHashedString("whatever").GetValue(), &ScriptCond_Whatever);
    const auto* node = table.FindNode(name.GetValue());
    if (!node)
        return false;
    result = node->value(words, context, other);
    return true;
}
