/*
 * Connects engine callbacks and lookups to the game's own types: contact handlers, component
 * creation by name, script conditions and checks for running cinematics. The contact handlers
 * receive untyped pointers, cast them to fixed types and return false on every path, whether or
 * not they acted. Component makers and script conditions sit in maps keyed by the hash of a name
 * and filled on first use, so they need no start-up call. Calls into the rest of the game go
 * through GameHooks, where an unset tune hook makes PlayWorldTune do nothing.
 */
#include "game/world/WorldServices.h"

#include <cstdio>

#include "core/ZLog.h"
#include "core/ZMap.h"
#include "entity/ZComponentFactory.h"
#include "entity/ZEntity.h"
#include "entity/ZScriptLogic.h"
#include "game/world/EquipmentComponent.h"
#include "game/world/AttachmentInformantComponent.h"
#include "game/world/CombatComponent.h"
#include "game/world/GameComponents.h"
#include "game/world/GameEntities.h"
#include "game/world/GroupComponent.h"
#include "game/world/HUDComponent.h"
#include "game/world/IdleComponent.h"
#include "game/world/InhabitantComponents.h"
#include "game/world/LootComponent.h"
#include "game/world/NPCComponent.h"
#include "game/world/OverworldComponent.h"
#include "game/world/PlayerComponents.h"
#include "physics/ZAttachmentComponent.h"
#include "components/ZHealthComponent.h"
#include "physics/CollisionDynamic.h"
#include "physics/ZBasingComponent.h"
#include "physics/ZCollisionInstance.h"
#include "physics/ZCollisionTypes.h"
#include "ui/ZCinematicMgr.h"

bool IsRoomTransitionActive()
{
    static const ZHashedString kRoom("Room Transition"), kDoor("Door Transition"), kInstant("Instant Transition");
    const ZCinematicMgr* cinematics = ZCinematicMgr::GetExisting();
    // One of the three cinematics is enough; without a cinematic manager the answer is false.
    return cinematics && (cinematics->Contains(kRoom) || cinematics->Contains(kDoor) || cinematics->Contains(kInstant));
}

bool IsIntroSplashActive()
{
    static const ZHashedString kIntro("Intro Splash Cinematic");
    const ZCinematicMgr* cinematics = ZCinematicMgr::GetExisting();
    return cinematics && cinematics->Contains(kIntro);
}

namespace
{
// The player and the tile type when the contact is with the world's tile
// collision; false otherwise.
bool TileContact(void* entity, void* contact, PlayerBase*& player)
{
    // The player is written even when the result is false, so a caller may rely on it only after a
    // true result.
    player = ComponentCast<PlayerBase>(static_cast<ZEntity*>(entity));
    const ZCollisionContact* c = static_cast<const ZCollisionContact*>(contact);
    if (!player || !c)
        return false;
    // Contacts with other kinds of collision end here, because the cast gives null for anything
    // that is not a CollisionDynamic.
    return ComponentCast<CollisionDynamic>(ResolveHandle(c->Other)) != nullptr;
}
} // namespace

bool OnPlayerTileContact(void* entity, void* contact, void*, void*, void*)
{
    PlayerBase* player = nullptr;
    if (TileContact(entity, contact, player))
    {
        const ZCollisionContact* c = static_cast<const ZCollisionContact*>(contact);
        // The type handed on is that of the piece touched, so the player's reaction depends on the
        // tile and not on the body as a whole.
        player->OnTileContact(c->Piece.TileType, *c);
    }
    return false;
}

bool OnPlayerTouchDamage(void* entity, void* primitive, void* other, void*, void*)
{
    ZEntity* self = static_cast<ZEntity*>(entity);
    // A cast from void* adjusts nothing, so the caller must have passed pointers of exactly this
    // interface type, not of a derived class whose base lies at another address.
    const ZCollisionInterface* own = static_cast<const ZCollisionInterface*>(primitive);
    const ZCollisionInterface* them = static_cast<const ZCollisionInterface*>(other);
    ZEntity* attacker = them ? them->GetOwnerEntity() : nullptr;
    if (!self || !own || !attacker)
        return false;
    // What touches must have health, or carry a rider (an attachment) with it.
    if (!attacker->GetComponent<ZHealthComponent>())
    {
        ZEntity* armed = nullptr;
        // The first rider with an attachment decides, and the search stops there. With riders A
        // (attachment, no health) and B (attachment and health), A is taken and the touch does no
        // damage.
        if (ZBasingComponent* basing = attacker->GetComponent<ZBasingComponent>())
            for (ZEntity* rider : basing->Riders)
                if (rider && rider->GetComponent<ZAttachmentComponent>())
                {
                    armed = rider;
                    break;
                }
        if (!armed || !armed->GetComponent<ZHealthComponent>())
            return false;
    }
    ZHealthComponent* health = self->GetComponent<ZHealthComponent>();
    // The weak point lookup may replace the health component or give null, hence the second check
    // before any damage.
    if (health)
        health = health->ResolveWeakPoint(nullptr);
    if (!health)
        return false;
    ZVector3 mine, theirs;
    own->GetWorldPosition(mine);
    them->GetWorldPosition(theirs);
    // Points along x from the other primitive towards this one: own x 10 against 4 gives 1, 4
    // against 10 gives -1, and equal positions give 0.
    const ZVector3 direction(mine.x > theirs.x ? 1.0f : (mine.x < theirs.x ? -1.0f : 0.0f), 0.0f, 0.0f);
    // The touching entity is named as the source, even when it was one of its riders that let the
    // touch count.
    health->ApplyDamage(1, 128.0f, 4.0f, direction, ZHandle::FromObject(attacker), false, nullptr);
    return false;
}

WorldGameHooks& GameHooks()
{
    static WorldGameHooks hooks;
    return hooks;
}

void PlayWorldTune(const char* fileName, i32 priority)
{
    if (GameHooks().playTune)
        GameHooks().playTune(fileName, priority);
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
    // A table with entries counts as filled, so the rows below are inserted only once.
    if (table.Count() != 0)
        return;
    // Several names may share a maker, as "Start" and "DebugStart" do. A component that is to be
    // created by name needs a row here.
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
        {"Aim", &MakeComponent<AimComponent>},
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
        {"Lettering", &MakeComponent<LetteringComponent>},
        {"Loot", &MakeComponent<LootComponent>},
        {"DynEntRec", &MakeComponent<DynEntRecComponent>},
        {"AutoCollect", &MakeComponent<AutoCollectComponent>},
        {"SineWave", &MakeComponent<SineWaveComponent>},
        {"Prize", &MakeComponent<PrizeComponent>},
    };
    // The key is the hash value alone, the same form as the id CreateGameComponent receives; the
    // text is not stored.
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
    // Runs before the null check, so a call without an entity still fills the table.
    FillNameTable();
    if (!entity)
        return nullptr;
    const auto* node = NameTable().FindNode(dataNameId);
    // An id that is not in the table gives null without a log line, leaving the caller to deal
    // with it.
    return node ? node->value(entity) : nullptr;
}

u32 GetGameComponentNameCount()
{
    // Counts names, not component types, so each alias adds one. It is 0 until the first
    // CreateGameComponent call, since nothing is filled here.
    return NameTable().Count();
}

bool ScriptCond_Whatever(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    return false;
}

// The return value tells whether the name is known; the condition's answer goes into result.
// "whatever" returns true with result false, while an unknown name returns false and leaves result
// untouched.
bool TestGameScriptCondition(bool& result, const ZHashedString& name, ZArray<ZString>& words, ZHandle context,
                             ZHandle other)
{
    ZMap<u32, GameCondition>& table = ConditionTable();
    // A new condition must be inserted inside this same check, because the table is no longer
    // empty after the first call.
    if (table.Count() == 0)
        table.Insert(ZHashedString("whatever").GetValue(), &ScriptCond_Whatever);
    const auto* node = table.FindNode(name.GetValue());
    if (!node)
        return false;
    result = node->value(words, context, other);
    return true;
}
