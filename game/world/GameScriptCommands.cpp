#include "game/world/GameScriptCommands.h"

#include "core/ZMap.h"
#include "core/ZWorldUp.h"
#include "components/ZRenderableComponent.h"
#include "entity/ZEntityHost.h"
#include "entity/ZDatum.h"
#include "entity/ZEngineScriptCommands.h"
#include "entity/ZEntity.h"
#include "entity/ZScriptLogic.h"
#include "game/world/EquipmentComponent.h"
#include "game/world/GameEntities.h"
#include "game/world/GroupComponent.h"
#include "game/world/LootComponent.h"
#include "game/world/NPCComponent.h"
#include "game/world/RoomMap.h"
#include "game/world/WorldRegistration.h"
#include "physics/ZBasingComponent.h"
#include "physics/ZCollisionComponent.h"
#include "physics/ZSpatialComponent.h"

namespace
{
typedef void (*GameCommand)(ZArray<ZString>& words, ZHandle context, ZHandle other);

// Word i of the line, or the empty text past its end.
const ZString& Word(const ZArray<ZString>& words, u32 i)
{
    static const ZString empty;
    return i < words.Count() ? words[i] : empty;
}

void ScriptCmd_GroupSet(ZArray<ZString>& words, ZHandle context, ZHandle)
{
    if (GroupComponent* group = ContextComponent<GroupComponent>(context))
        group->SetGroupVariable(HashScriptWord(Word(words, 1)));
}

void ScriptCmd_GroupGet(ZArray<ZString>& words, ZHandle context, ZHandle)
{
    if (GroupComponent* group = ContextComponent<GroupComponent>(context))
        group->GetGroupVariable(HashScriptWord(Word(words, 1)));
}

void ScriptCmd_Equip(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    EquipmentComponent* equipment = GetTargetComponent<EquipmentComponent>(Word(words, 1), context, other);
    if (!equipment)
        return;
    const ZHashedString location = HashScriptWord(Word(words, 2));
    ZDatum item;
    ReadExpressionOperand(context, other, Word(words, 3), item);
    equipment->Equip(location, item.stringValue);
}

void ScriptCmd_DropLoot(ZArray<ZString>&, ZHandle context, ZHandle)
{
    if (LootComponent* loot = ContextComponent<LootComponent>(context))
        loot->Drop(-200.0f);
}

void ScriptCmd_BlowUp(ZArray<ZString>&, ZHandle context, ZHandle)
{
    ZSpatialComponent* spatial = ContextComponent<ZSpatialComponent>(context);
    const RoomMap* map = GetCollisionRoomMap();
    if (spatial && map)
        const_cast<RoomMap*>(map)->BlowUpTiles(
            ZVector2(spatial->Current.Position.x, spatial->Current.Position.y), 40.0f);
}

// The target's spatial component for the motion commands, or null.
ZSpatialComponent* TargetSpatial(const ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    return GetTargetComponent<ZSpatialComponent>(Word(words, 1), context, other);
}

void ScriptCmd_SetGrav(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZSpatialComponent* spatial = words.Count() > 2 ? TargetSpatial(words, context, other) : nullptr;
    if (!spatial)
        return;
    spatial->Current.Acceleration = WorldUp * -words[2].ToFloat();
    spatial->ResetTransformHistory();
}

void ScriptCmd_KillVel(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZSpatialComponent* spatial = words.Count() > 1 ? TargetSpatial(words, context, other) : nullptr;
    if (!spatial)
        return;
    spatial->Current.Velocity = ZVector3();
    spatial->ResetTransformHistory();
}

void ScriptCmd_SetVel(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZSpatialComponent* spatial = words.Count() == 4 ? TargetSpatial(words, context, other) : nullptr;
    if (!spatial)
        return;
    spatial->Current.Velocity = ZVector3(words[2].ToFloat(), words[3].ToFloat(), 0.0f);
    spatial->ResetTransformHistory();
}

void ScriptCmd_SetAcc(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZSpatialComponent* spatial = words.Count() == 4 ? TargetSpatial(words, context, other) : nullptr;
    if (!spatial)
        return;
    spatial->Current.Acceleration = ZVector3(words[2].ToFloat(), words[3].ToFloat(), 0.0f);
    spatial->ResetTransformHistory();
}

// Hides the target and takes it out of collision and basing; it stays
// alive with its GUID and saved state.
void ScriptCmd_FakeDelete(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    const ZString& target = Word(words, 1);
    if (ZRenderableComponent* renderable = GetTargetComponent<ZRenderableComponent>(target, context, other))
        renderable->SetVisible(false);
    if (ZCollisionComponent* collision = GetTargetComponent<ZCollisionComponent>(target, context, other))
        collision->SetEnabled(false);
    if (ZBasingComponent* basing = GetTargetComponent<ZBasingComponent>(target, context, other))
    {
        basing->CanBeBase = false;
        basing->CanRide = false;
        basing->UnbaseAll();
    }
}

void ScriptCmd_Reprop(ZArray<ZString>&, ZHandle, ZHandle)
{
    if (PlayerBase* player = DynamicCast<PlayerBase>(ResolveHandle(ZEntityHost::Get()->GetPlayerHandle())))
        player->ResetJumpAbilities();
}

void ScriptCmd_CheckAch(ZArray<ZString>&, ZHandle, ZHandle)
{
}

void ScriptCmd_InitNPC(ZArray<ZString>&, ZHandle context, ZHandle)
{
    NPCComponent::Init(ContextComponent<NPCComponent>(context));
}

ZMap<ZHashedString, GameCommand>& CommandTable()
{
    static ZMap<ZHashedString, GameCommand> table;
    return table;
}

void RegisterGameScriptCommands()
{
    const struct
    {
        const char* name;
        GameCommand command;
    } entries[] = {
        {"groupset", &ScriptCmd_GroupSet},
        {"groupget", &ScriptCmd_GroupGet},
        {"equip", &ScriptCmd_Equip},
        {"droploot", &ScriptCmd_DropLoot},
        {"blowup", &ScriptCmd_BlowUp},
        {"setgrav", &ScriptCmd_SetGrav},
        {"killvel", &ScriptCmd_KillVel},
        {"setvel", &ScriptCmd_SetVel},
        {"setacc", &ScriptCmd_SetAcc},
        {"checkach", &ScriptCmd_CheckAch},
        {"fakedelete", &ScriptCmd_FakeDelete},
        {"reprop", &ScriptCmd_Reprop},
        {"initnpc", &ScriptCmd_InitNPC},
        {"trypop", &ScriptCmd_InitNPC},
    };
    for (const auto& entry : entries)
        CommandTable().FindOrInsert(ZHashedString(entry.name)) = entry.command;
}
} // namespace

bool RunGameScriptCommand(const ZHashedString& name, ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    if (CommandTable().Count() == 0)
        RegisterGameScriptCommands();
    const auto* node = CommandTable().FindNode(name);
    if (!node || !node->value)
        return false;
    node->value(words, context, other);
    return true;
}
