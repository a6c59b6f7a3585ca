/*
 * Carries out the script commands that belong to the game. RunGameScriptCommand looks the hashed
 * command name up in a table, filled on the first call, and hands the line's words and two entity
 * handles to the handler found there. A handler works on the context entity, on a target named by
 * the line's first argument, or on the player the host knows. Handlers report nothing back: when a
 * component they need is missing, they leave that work undone. Teleports and sounds reach the rest
 * of the game through hooks, each tested before it is called.
 */
#include "game/world/GameScriptCommands.h"

#include "core/ZMap.h"
#include "core/ZWorldUp.h"
#include "components/ZAnimComponent.h"
#include "components/ZRenderableComponent.h"
#include "core/ZRandom.h"
#include "entity/ZCameraComponent.h"
#include "entity/ZEntityCreation.h"
#include "entity/ZGUIDComponent.h"
#include "game/world/GameComponents.h"
#include "game/world/WorldServices.h"
#include "entity/ZEntityHost.h"
#include "entity/ZDatum.h"
#include "entity/ZEngineScriptCommands.h"
#include "entity/ZEntity.h"
#include "entity/ZScriptLogic.h"
#include "game/ZBaseGame.h"
#include "game/world/EquipmentComponent.h"
#include "game/world/GameEntities.h"
#include "game/world/GroupComponent.h"
#include "game/world/LootComponent.h"
#include "game/world/NPCComponent.h"
#include "game/world/RoomChanges.h"
#include "game/world/RoomComponents.h"
#include "game/world/RoomMap.h"
#include "game/world/WorldServices.h"
#include "game/world/WorldRegistration.h"
#include "physics/ZBasingComponent.h"
#include "physics/ZCollisionComponent.h"
#include "physics/ZSpatialComponent.h"
#include "ui/ZCinematicMgr.h"

namespace
{
// The one signature that lets all handlers share a table. Arguments start at index 1; no handler
// reads index 0. The second handle is used where a target or an expression is worked out.
typedef void (*GameCommand)(ZArray<ZString>& words, ZHandle context, ZHandle other);

// Word i of the line, or the empty text past its end.
const ZString& Word(const ZArray<ZString>& words, u32 i)
{
    // Static because a reference to it is returned and has to outlive the call.
    static const ZString empty;
    return i < words.Count() ? words[i] : empty;
}

// The line gives just the variable's name; no value is passed, so the group component has to
// supply it. The same holds for groupget below.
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

// The words are the target, the location and the item, in that order. The item goes through
// ReadExpressionOperand, so it is evaluated for the two entities instead of being taken as plain
// text, and the text of the result is what gets equipped.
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
    // The map is handed out as const, while blowing up tiles changes it, hence the cast. The place
    // is the context's own position in x and y; depth plays no part.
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
    // The strength is given as a downward pull: 900 accelerates by 900 against WorldUp, and a
    // negative number pulls upwards. The whole vector is replaced, so a sideways acceleration set
    // by setacc is lost.
    spatial->Current.Acceleration = WorldUp * -words[2].ToFloat();
    spatial->ResetTransformHistory();
}

void ScriptCmd_KillVel(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZSpatialComponent* spatial = words.Count() > 1 ? TargetSpatial(words, context, other) : nullptr;
    if (!spatial)
        return;
    // Stops the motion but leaves the acceleration alone, so a target under gravity starts to fall
    // again from rest.
    spatial->Current.Velocity = ZVector3();
    spatial->ResetTransformHistory();
}

void ScriptCmd_SetVel(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    // Exactly four words are required: the command, the target, x and y. A line with one number
    // missing, or one word too many, changes nothing instead of reading the absent value as 0.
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
    // Writes the same field as setgrav, so of the two commands the later one wins: a target that
    // should keep its gravity needs it included in the y given here.
    spatial->Current.Acceleration = ZVector3(words[2].ToFloat(), words[3].ToFloat(), 0.0f);
    spatial->ResetTransformHistory();
}

// Hides the target and takes it out of collision and basing; it stays
// alive with its GUID and saved state.
void ScriptCmd_FakeDelete(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    // The three components are looked up separately, so a target that lacks one of them still has
    // the others switched off.
    const ZString& target = Word(words, 1);
    if (ZRenderableComponent* renderable = GetTargetComponent<ZRenderableComponent>(target, context, other))
        renderable->SetVisible(false);
    if (ZCollisionComponent* collision = GetTargetComponent<ZCollisionComponent>(target, context, other))
        collision->SetEnabled(false);
    if (ZBasingComponent* basing = GetTargetComponent<ZBasingComponent>(target, context, other))
    {
        // Both flags go off before UnbaseAll, so that the target no longer counts as a base or a
        // rider by the time its ties are released.
        basing->CanBeBase = false;
        basing->CanRide = false;
        basing->UnbaseAll();
    }
}

void ScriptCmd_Reprop(ZArray<ZString>&, ZHandle, ZHandle)
{
    // Acts on the host's player whichever entity runs the command. The overworld player's override
    // is empty, so the command has an effect only for the side-view player.
    if (PlayerBase* player = DynamicCast<PlayerBase>(ResolveHandle(ZEntityHost::Get()->GetPlayerHandle())))
        player->ResetJumpAbilities();
}

void ScriptCmd_CheckAch(ZArray<ZString>&, ZHandle, ZHandle)
{
}

void ScriptCmd_InitNPC(ZArray<ZString>&, ZHandle context, ZHandle)
{
    // Init is called without an object and takes the component as its argument, so a context
    // without one is passed on rather than filtered out here. The table enters this handler under
    // "trypop" as well.
    NPCComponent::Init(ContextComponent<NPCComponent>(context));
}

// "teleport [_ destination]": the context's Teleport destination (the
// unnamed one without a word, or for "NULL"); refused whole, with a log
// line, when its map has no room of its coordinates. Without wipe the map
// and room load at once (nothing when both are current) and the player
// goes to the destination's start point; with wipe the listed entities go
// now, the player is hidden and a door transition does the rest at its
// midpoint.
// The entity whose event runs this may be among those destroyed: the
// event's delivery stops there (the entity no longer resolves).
void ScriptCmd_Teleport(ZArray<ZString>& words, ZHandle context, ZHandle)
{
    TeleportComponent* teleport = ComponentCast<TeleportComponent>(ResolveHandle(context));
    if (!teleport)
        return;
    ZHashedString name;
    if (words.Count() > 2 && !Word(words, 2).IsEmpty())
        name = ZHashedString(Word(words, 2).GetText());
    // Held by value, because the entity owning the teleport component may be destroyed further
    // down, while the map, room and start point are still read after that.
    const TeleportTarget target = teleport->GetTarget(name);
    // A target room the map does not have: nothing changes.
    if (!MapChangeReachesRoom(target.Map, target.RoomX, target.RoomY))
        return;
    const WorldGameHooks& hooks = GameHooks();
    PlayerBase* player = DynamicCast<PlayerBase>(ResolveHandle(ZEntityHost::Get()->GetPlayerHandle()));
    if (!target.Wipe)
    {
        const char* mapText = target.Map.GetString();
        // The result is handed on to loadRoomEntities, so the map has to be loaded before the
        // room. It is false too when no loadMap hook is set.
        const bool mapLoaded = hooks.loadMap && hooks.loadMap(ZString(mapText ? mapText : ""));
        if (hooks.loadRoomEntities)
            hooks.loadRoomEntities(target.RoomX, target.RoomY, mapLoaded, false);
        // The player is looked up again because loading the map and room may have destroyed or
        // replaced the entity; the pointer taken before the load must not be used after it.
        player = DynamicCast<PlayerBase>(ResolveHandle(ZEntityHost::Get()->GetPlayerHandle()));
        if (player)
        {
            ZArray<ZHandle> none;
            PlacePlayerAtStartPoint(none, player, false, target.StartPoint);
        }
        return;
    }
    if (ZBaseGame* game = ZBaseGame::GetExistingGame())
        game->DestroyAllEntities(false);
    if (player)
        if (ZRenderableComponent* renderable = player->GetComponent<ZRenderableComponent>())
            renderable->SetVisible(false);
    static const ZHashedString kDoor("Door Transition");
    ZCinematicMgr* cinematics = ZCinematicMgr::GetInstance();
    // Clears an earlier transition of the same name before the new one is pushed, so that two
    // teleports in quick succession do not leave two door transitions queued.
    cinematics->Remove(kDoor);
    if (hooks.makeDoorTransition)
        cinematics->Push(hooks.makeDoorTransition(target.Map, target.RoomX, target.RoomY, target.StartPoint, false),
                         kDoor, 0);
}

// ---- Sounds, effects, the camera shake, NPCs and attack rates ----------------------

// Whether the context moves slower than 128 pixels per second (an
// "impact" that is too soft to count); false without a spatial component.
bool TooSoftForImpact(ZHandle context)
{
    ZSpatialComponent* spatial = ContextComponent<ZSpatialComponent>(context);
    if (!spatial)
        return false;
    const ZVector3& v = spatial->Current.Velocity;
    // Compares squares, which saves the square root: 128 times 128 is 16384. A velocity of (100,
    // 50) gives 12500 and is too soft, (100, 100) gives 20000 and counts, and a speed of exactly
    // 128 counts as well.
    return v.x * v.x + v.y * v.y < 16384.0f;
}

// The words are the file name without its ending, the priority (75 when absent) and one option.
// The option is read only as the fourth word, so a line that uses one must also give a priority:
// "playsound Thud 80 impact" plays "Thud.zms" at priority 80 if the context is fast enough.
void ScriptCmd_PlaySound(ZArray<ZString>& words, ZHandle context, ZHandle)
{
    const u32 count = words.Count();
    const i32 priority = count > 2 ? words[2].ToInt() : 75;
    // Stays as constructed unless the option is "unique" or "impact"; those two pass the hash of
    // the sound's own name to the hook.
    ZHashedString playName;
    bool stomp = false;
    u32 volumeClass = 2;
    if (count > 3)
    {
        const ZString& option = words[3];
        if (option.EqualsNoCase("stomp") || option.EqualsNoCase("forcestomp"))
        {
            stomp = true;
            volumeClass = 1;
        }
        if (option.EqualsNoCase("unique"))
            playName = HashScriptWord(Word(words, 1));
        if (option.EqualsNoCase("impact"))
        {
            playName = HashScriptWord(Word(words, 1));
            // Gives up before the path is built. A context without a spatial component is never
            // too soft, so its impact sound plays.
            if (TooSoftForImpact(context))
                return;
        }
    }
    ZString fileName(Word(words, 1));
    fileName += ".zms";
    const ZString path = ZEntityHost::Get()->BuildDataPath(fileName.GetText());
    if (path.IsEmpty())
        return;
    if (GameHooks().playScriptTune)
        GameHooks().playScriptTune(path.GetText(), priority, playName, volumeClass, stomp);
}

void ScriptCmd_PlayFx(ZArray<ZString>& words, ZHandle context, ZHandle)
{
    ZString fileName(Word(words, 1));
    fileName += ".zdd";
    ZEntityHost* host = ZEntityHost::Get();
    const ZString path = host->BuildDataPath(fileName.GetText());
    const bool random = words.Count() > 2 && words[2].EqualsNoCase("random");
    // The definition is identified by the hash of its full path, and the effect is created without
    // a GUID of its own. An empty path skips the creation and ends the command below.
    ZEntity* effect = path.IsEmpty() ? nullptr
                                     : CreateEntity<ZEntity>(ZHashedString(path.GetText()).GetValue(), ZHandle(),
                                                             ZGUIDComponent::kNoGUID);
    if (!effect)
        return;
    // Handed to the host before the placement is tried, so an effect that cannot be placed, for
    // want of a spatial component on either side, still exists where its definition puts it.
    host->AddSpawnedEntity(effect);
    ZSpatialComponent* from = ContextComponent<ZSpatialComponent>(context);
    ZSpatialComponent* to = effect->GetComponent<ZSpatialComponent>();
    if (!from || !to)
        return;
    // Only x and y are taken over; the effect keeps the depth of its own definition.
    to->Current.Position.x = from->Current.Position.x;
    to->Current.Position.y = from->Current.Position.y;
    ZCollisionComponent* collision = ContextComponent<ZCollisionComponent>(context);
    ZCollisionBox* box = collision ? DynamicCast<ZCollisionBox>(collision->GetCurrentPrimitive()) : nullptr;
    if (random && box)
    {
        const f32 u = RandomUnit();
        const f32 v = RandomUnit();
        // Spreads the effect over the context's collision box: 2u - 1 turns a draw from 0 to 1
        // into -1 to 1. With u = 0.75 and a half width of 16 the effect moves 8 to the right of
        // the centre. Without "random", or when the current shape is not a box, it stays at the
        // centre.
        to->Current.Position.x += (2.0f * u - 1.0f) * box->HalfExtents.x;
        to->Current.Position.y += (2.0f * v - 1.0f) * box->HalfExtents.y;
    }
    // Comes after the last change of position, so that the effect does not seem to travel from the
    // place where it was created.
    to->ResetTransformHistory();
}

void ScriptCmd_Shake(ZArray<ZString>& words, ZHandle context, ZHandle)
{
    // The camera component serves only as a condition: the shake itself is one shared object, and
    // an entity without a camera leaves it alone. Both the magnitude and the decay rate must be
    // given.
    if (words.Count() <= 2 || !ContextComponent<ZCameraComponent>(context))
        return;
    if (words.Count() > 3 && words[3].EqualsNoCase("impact") && TooSoftForImpact(context))
        return;
    ZCameraShake& shake = ZCameraShake::Get();
    // Overwrites a shake still running instead of adding to it, so a weak shake can replace a
    // strong one.
    shake.magnitude = words[1].ToFloat();
    shake.decayRate = words[2].ToFloat();
    shake.interval = 1.0f / 24.0f;
}

void ScriptCmd_SetAttackRate(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZAnimComponent* anim = ContextComponent<ZAnimComponent>(context);
    if (!anim)
        return;
    ZDatum rate;
    ReadExpressionOperand(context, other, Word(words, 1), rate);
    // These names have to match the sequences of the animation definitions. They are hashed once,
    // at the first call, and all four get the same rate.
    static const ZHashedString sequences[] = {ZHashedString("AttackHighWindup"), ZHashedString("AttackHigh"),
                                              ZHashedString("AttackHighCooldown"), ZHashedString("AttackLow")};
    for (const ZHashedString& sequence : sequences)
        anim->SetSequenceRate(sequence, rate.floatValue);
}

ZMap<ZHashedString, GameCommand>& CommandTable()
{
    // A static inside the function is built at the first call, so the table exists whenever it is
    // asked for, whatever the order in which other files set up their globals.
    static ZMap<ZHashedString, GameCommand> table;
    return table;
}

// A new command needs a handler of the GameCommand signature and one row here. Two rows with the
// same name would not both last: the assignment lets the later one replace the earlier.
void RegisterGameScriptCommands()
{
    const struct
    {
        const char* name;
        GameCommand command;
    } entries[] = {
        {"teleport", &ScriptCmd_Teleport},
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
        {"playsound", &ScriptCmd_PlaySound},
        {"playfx", &ScriptCmd_PlayFx},
        {"shake", &ScriptCmd_Shake},
        {"initnpc", &ScriptCmd_InitNPC},
        {"trypop", &ScriptCmd_InitNPC},
        {"setattackrate", &ScriptCmd_SetAttackRate},
    };
    for (const auto& entry : entries)
        CommandTable().FindOrInsert(ZHashedString(entry.name)) = entry.command;
}
} // namespace

f32 RandomUnit()
{
    // The division includes the upper end: a draw of 32767 gives exactly 1, and 16384 gives just
    // over 0.5.
    return static_cast<f32>(ZRand()) / 32767.0f;
}

bool RunGameScriptCommand(const ZHashedString& name, ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    // An empty table means that nothing has been registered yet, so the rows are entered once, on
    // the first command run.
    if (CommandTable().Count() == 0)
        RegisterGameScriptCommands();
    const auto* node = CommandTable().FindNode(name);
    // False means that the name is not in this table, and nothing has been run. True means only
    // that a handler was called: it is also the answer when the handler found no component to work
    // on.
    if (!node || !node->value)
        return false;
    node->value(words, context, other);
    return true;
}
