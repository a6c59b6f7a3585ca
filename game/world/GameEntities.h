// The game's entity classes and its entity factory.
//
// CreateGameEntity, appended to the entity-factory list after the engine's,
// makes the game's seven classes by type identifier. OstrelEntity is the
// game's general actor: its fixed-step tick takes steering from its AI
// component (none while its health is stunned) and its post-tick moves it
// through its physics component, or its spatial component alone. The two
// players share PlayerBase and tick at priority 50; the overworld player
// walks through its overworld component with the four "Overworld"
// controls and holds still during transitions, the intro splash and menus.
#pragma once

#include "core/ZTypes.h"
#include "entity/ZActorEntity.h"
#include "entity/ZEntity.h"
#include "game/world/WorldEntities.h"

class OstrelEntity : public ZActorEntity
{
    Z_DECLARE_TYPE(OstrelEntity, ZActorEntity)

public:
    // Fixed step: jump hold released, then the AI's move and jump (zero
    // while stunned) through ApplyMoveInput, or the bounce response without
    // an AI; then UpdateJump. Nothing without a physics component.
    void Tick(f32 dt, u8 phase) override;
    // Fixed step: wall-jump blend, knockback, movement, fall clamp and
    // timers through physics; without physics the spatial component moves.
    void PostTick(f32 dt, u8 phase) override;
    bool SetShaderParam(ZHashedString parameter, ZHashedString passName, ZMatrix4* matrix) override
    {
        return false;
    }
};

class PlayerBase : public ZActorEntity
{
    Z_DECLARE_TYPE(PlayerBase, ZActorEntity)

public:
    static constexpr i32 kTickPriority = 50;

    PlayerBase() { SetTickPriority(kTickPriority); }

    virtual bool IsInputBlocked() = 0;
    virtual void OnTileContact(void* contact) = 0;
    // The player's one-time set-up after the game created it.
    virtual void InitComponents() = 0;
    virtual void SelectAnimation() = 0;
    // Gives back the jumps a landing restores (the side-view rules come
    // with the player's own issue); nothing for the overworld player.
    virtual void ResetJumpAbilities() {}

    // The players' post-tick (the side-view rules come with the world).
    void PostTick(f32 dt, u8 phase) override {}
    bool SetShaderParam(ZHashedString parameter, ZHashedString passName, ZMatrix4* matrix) override
    {
        return false;
    }
};

class MapPlayer : public PlayerBase
{
    Z_DECLARE_TYPE(MapPlayer, PlayerBase)

public:
    // True during a room transition, the intro splash, or while a menu is
    // open.
    bool IsInputBlocked() override;
    void OnTileContact(void* contact) override {}
    // Set-up: the game's camera for the camera component; depth 0 and no
    // motion history; the tile-contact callback; "Idle" played alone; a
    // point shape "FrobSweep" (owner the spatial component, filter 0).
    void InitComponents() override;
    void SelectAnimation() override {}

    // Fixed step, input not blocked: x = MoveEast - MoveWest and
    // y = MoveSouth - MoveNorth of group "Overworld" through the controller,
    // each clamped to [-1, 1], to OverworldComponent::Move. Without a
    // controller or an overworld component nothing moves.
    void Tick(f32 dt, u8 phase) override;
};

// The side-view player (its rules come with the world).
class Player : public PlayerBase
{
    Z_DECLARE_TYPE(Player, PlayerBase)

public:
    // Blocked while dead (health at 0 or below in its hurt state 2), during
    // a room transition or the intro splash, or while a menu is open.
    bool IsInputBlocked() override;
    void OnTileContact(void* contact) override {}
    void InitComponents() override {}
    void SelectAnimation() override {}
    void Tick(f32 dt, u8 phase) override {}
};

// The group variables' entity (its contents come with the groups).
class GroupManager : public ZEntity
{
    Z_DECLARE_TYPE(GroupManager, ZEntity)
};

// The game's entity factory: one of the seven classes above, or null.
ZEntity* CreateGameEntity(u32 classId);
