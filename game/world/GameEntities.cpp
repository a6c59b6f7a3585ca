/*
 * Makes the game's entities by type identifier and runs three of them: the general actor, the
 * overworld player and the hidden manager of group variables, with the side-view player's input
 * test alongside. Movement happens only in the fixed phase, where Tick turns AI or controller
 * input into a move and the actor's PostTick then carries it out. Components are looked up again
 * at each use, so an entity lacking one skips that part of the work. The current group manager is
 * kept as a file-wide handle that is resolved anew at each use.
 */
#include "game/world/GameEntities.h"

#include <cstdio>

#include "components/ZGameplayComponents.h"
#include "entity/ZCameraComponent.h"
#include "core/ZLog.h"
#include "entity/ZComponentFactory.h"
#include "entity/ZDataComponent.h"
#include "entity/ZEntityHost.h"
#include "entity/ZGUIDComponent.h"
#include "game/world/OverworldComponent.h"
#include "game/world/RoomComponents.h"
#include "game/world/WorldServices.h"
#include "physics/ZPhysicsComponents.h"

namespace
{
template <class T>
bool Is(u32 classId)
{
    u32 id;
    return *T::StaticTypeId(&id) == classId;
}

// Limits a value to the range -1 to 1: 1.5 gives 1, -3 gives -1 and 0.25 is kept.
f32 Clamp1(f32 v)
{
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}
} // namespace

// The tests are not chained, so this relies on the seven identifiers being different: a second
// match would overwrite the pointer and lose the first object. An identifier of another class
// falls through them all and gives null.
ZEntity* CreateGameEntity(u32 classId)
{
    ZEntity* made = nullptr;
    if (Is<OstrelEntity>(classId))
        made = new OstrelEntity();
    if (Is<MapPlayer>(classId))
        made = new MapPlayer();
    if (Is<Player>(classId))
        made = new Player();
    if (Is<GroupManager>(classId))
        made = new GroupManager();
    if (Is<CRTRef>(classId))
        made = new CRTRef();
    if (Is<WorldEntity>(classId))
        made = new WorldEntity();
    if (Is<DynWorldEntity>(classId))
        made = new DynWorldEntity();
    return made;
}

void OstrelEntity::Tick(f32 dt, u8 phase)
{
    if (phase != kPhaseFixed)
        return;
    ZPhysicsComponent* physics = GetComponent<ZPhysicsComponent>();
    if (!physics)
        return;
    physics->UpdateJumpHold(false);
    ZVector3 move;
    bool jump = false;
    if (ZAIComponent* ai = ComponentCast<ZAIComponent>(this))
    {
        move = ai->moveAttempt;
        jump = ai->jumpAttempt;
        ZHealthComponent* health = GetComponent<ZHealthComponent>();
        if (health && health->ResolveWeakPoint(nullptr)->IsStunned())
        {
            // The stun clears the input but does not skip ApplyMoveInput below, so the physics
            // still gets its call in this step, with no move and no jump.
            move = ZVector3();
            jump = false;
        }
        physics->ApplyMoveInput(&move, jump, jump, false, dt, false);
    }
    else
    {
        physics->UpdateBounceResponse();
    }
    // Runs on both branches. Without an AI component it gets the move and jump as first set above,
    // so such an entity never asks for a jump.
    physics->UpdateJump(move, jump, false);
}

void OstrelEntity::PostTick(f32 dt, u8 phase)
{
    if (phase != kPhaseFixed)
        return;
    if (ZPhysicsComponent* physics = GetComponent<ZPhysicsComponent>())
    {
        physics->UpdateWallJumpBlend(dt);
        if (ZHealthComponent* health = GetComponent<ZHealthComponent>())
            if (ZHealthComponent* resolved = health->ResolveWeakPoint(nullptr))
                resolved->UpdateKnockback(dt);
        physics->StepMovement(dt);
        physics->ClampFallSpeed();
        physics->UpdateTimers(dt);
        // Leaves before the spatial fallback, so that an entity with physics is stepped by
        // StepMovement and not by Move as well.
        return;
    }
    if (ZSpatialComponent* spatial = GetComponent<ZSpatialComponent>())
        spatial->Move(dt);
}

bool MapPlayer::IsInputBlocked()
{
    return IsRoomTransitionActive() || IsIntroSplashActive() || ZEntityHost::Get()->IsMenuOpen();
}

void MapPlayer::InitComponents()
{
    if (ZCameraComponent* camera = GetComponent<ZCameraComponent>())
        camera->SetCamera(ZEntityHost::Get()->GetGameCamera());
    ZSpatialComponent* spatial = GetComponent<ZSpatialComponent>();
    if (spatial)
    {
        spatial->Current.Position.z = 0.0f;
        // Comes after the depth is written, so that the change of place is not kept as motion from
        // the old position.
        spatial->ResetTransformHistory();
        spatial->ContactCallback.function = &OnPlayerTileContact;
    }
    if (ZAnimComponent* anim = GetComponent<ZAnimComponent>())
    {
        static const ZHashedString idle("Idle");
        anim->StopAllSequences(true);
        anim->PlaySequence(idle, false, -1.0f);
    }
    if (ZCollisionComponent* collision = GetComponent<ZCollisionComponent>())
    {
        static const ZHashedString frobSweep("FrobSweep");
        // Nothing here deletes the point: once filed, it is left to the collision component. Its
        // owner is null when the entity has no spatial component.
        ZCollisionPoint* point = new ZCollisionPoint();
        collision->FilePrimitive(frobSweep, point);
        point->SetOwner(spatial);
        point->SetFilter(0);
    }
}

void MapPlayer::Tick(f32 dt, u8 phase)
{
    if (phase != kPhaseFixed)
        return;
    ZControllerComponent* controller = ComponentCast<ZControllerComponent>(this);
    if (!controller)
        return;
    static const ZHashedString group("Overworld");
    static const ZHashedString west("MoveWest");
    static const ZHashedString east("MoveEast");
    static const ZHashedString north("MoveNorth");
    static const ZHashedString south("MoveSouth");
    // The walking keys, a bit each, as an arrival through a door holds
    // them, noted at every step, blocked or not. A key counts as held by
    // its own inputs too: the four directions are read together, so that
    // Up and Down held at once give neither a value, and Down held through
    // the door with Up would otherwise walk the figure once Up is let go.
    // Both come from the controller: a figure the computer drives reads no
    // keyboard, and nothing is held while the game is paused.
    const ZHashedString* const directions[4] = {&west, &east, &north, &south};
    // Bit i stands for directions[i]: west 1, east 2, north 4, south 8. East and south held
    // together give 10. The value lambda below uses the same numbering, so the order of the array
    // must not change alone.
    u32 down = 0;
    for (u32 i = 0; i < 4; ++i)
    {
        const bool held =
            controller->IsDown(group, *directions[i]) || controller->AreInputsDown(group, *directions[i]);
        down |= held ? 1u << i : 0u;
    }
    TeleportEntryComponent* entry = GetComponent<TeleportEntryComponent>();
    // Has to come before the blocked test. Returning first would miss the keys pressed while a
    // transition runs, and they would walk the figure as soon as it ends. Without the component no
    // direction is held back.
    const u32 heldThrough = entry ? entry->HeldKeys(down) : 0u;
    if (IsInputBlocked())
        return;
    // A direction the door holds walks the figure nowhere.
    auto value = [&](u32 i) {
        return (heldThrough & (1u << i)) ? 0.0f : controller->GetValue(group, *directions[i]);
    };
    // Opposite directions cancel out: east 1 and west 1 give 0. If west is held through a door
    // while east is pressed, west counts 0 and x is 1.
    const f32 x = value(1) - value(0);
    const f32 y = Clamp1(value(3) - value(2));
    if (OverworldComponent* overworld = GetComponent<OverworldComponent>())
        overworld->Move(dt, Clamp1(x), y);
}

bool Player::IsInputBlocked()
{
    if (ZHealthComponent* health = GetComponent<ZHealthComponent>())
    {
        ZHealthComponent* resolved = health->ResolveWeakPoint(nullptr);
        // Both conditions are needed: health at 0 or below without the dying state does not block
        // input here. The health read is that of the resolved component, which may be another than
        // the player's own.
        if (resolved && resolved->health <= 0 && resolved->IsDying())
            return true;
    }
    return IsRoomTransitionActive() || IsIntroSplashActive() || ZEntityHost::Get()->IsMenuOpen();
}

// ---- Groups -------------------------------------------------------------------

namespace
{
ZHandle gGroupManager;
}

GroupManager::GroupManager()
{
    // Both components are there from construction on, so the manager can take values and is known
    // by its fixed GUID before any load is finished.
    GetOrAddComponent<ZDataComponent>(this);
    GetOrAddComponent<ZGUIDComponent>(this)->SetGUID(kGUID);
}

GroupManager::~GroupManager()
{
    if (ZDataComponent* data = GetComponent<ZDataComponent>())
        data->ClearData();
}

// Group "Cave" and variable "Open" give "GROUP_Cave_Open". The prefix and the second underscore
// take 7 characters, which leaves 248 for the two names together; a name without text counts as
// empty.
bool GroupManager::MakeVariableName(ZHashedString& out, ZHashedString group, ZHashedString variable)
{
    const char* g = group.GetString();
    const char* v = variable.GetString();
    char name[256];
    const int length = std::snprintf(name, sizeof(name), "GROUP_%s_%s", g ? g : "", v ? v : "");
    // snprintf returns the length the whole name would have had, so 256 or more means it was cut.
    // Hashing a cut name could make two long names share one variable, hence the refusal.
    if (length < 0 || length >= static_cast<int>(sizeof(name)))
    {
        char line[160];
        // Each name is cut to 40 characters, so that a very long group name cannot push the
        // variable's name off the log line.
        std::snprintf(line, sizeof(line), "Group variable of group \"%.40s\" and variable \"%.40s\" refused: its name "
                      "passes 255 characters", g ? g : "", v ? v : "");
        ZLog::LogLine(line);
        return false;
    }
    out = ZHashedString(name);
    return true;
}

void GroupManager::SetCurrent(ZHandle manager)
{
    gGroupManager = manager;
}

GroupManager* GroupManager::GetCurrent()
{
    // The cast also gives null when the handle leads to an entity of another class, so callers
    // need just the one null test.
    return DynamicCast<GroupManager>(ZHandleTable::GetInstance()->Resolve(gGroupManager));
}

void GroupManager::FinishCurrentLoad()
{
    if (GroupManager* manager = GetCurrent())
        ZEntity::FinishLoad(manager, ZHashedString().GetValue(), ZHandle());
}
