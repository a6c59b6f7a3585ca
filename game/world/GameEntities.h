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
#include "physics/ZCollisionTypes.h"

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
    // A contact with the world's tile collision, with the tile type's name.
    virtual void OnTileContact(ZHashedString tileType, const ZCollisionContact& contact) = 0;
    // The player's one-time set-up after the game created it.
    virtual void InitComponents() = 0;
    // Raises the player by lift pixels and stands it on ground found within
    // probe pixels below.
    virtual void SnapToGround(f32 lift, f32 probe) = 0;
    virtual void ResetJumpAbilities() = 0;
    // The walk-in from a start point at a side of the area.
    virtual void StartEntryWalk() = 0;
    // Keeps the movement sequences in line with the physics.
    virtual void SelectAnimation(f32 dt) = 0;

    // Fixed step: knockback, climb, movement, fall clamp and timers, the
    // room exit, the side-view figure kept in its area (KeepPlayerInArea)
    // and the animation. Late frame: the camera, the open dialog, the
    // interaction prompts and the popups.
    void PostTick(f32 dt, u8 phase) override;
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
    void OnTileContact(ZHashedString tileType, const ZCollisionContact& contact) override {}
    // Set-up: the game's camera for the camera component; depth 0 and no
    // motion history; the tile-contact callback; "Idle" played alone; a
    // point shape "FrobSweep" (owner the spatial component, filter 0).
    void InitComponents() override;
    void SnapToGround(f32 lift, f32 probe) override {}
    void ResetJumpAbilities() override {}
    void StartEntryWalk() override {}
    void SelectAnimation(f32 dt) override {}

    // Fixed step, input not blocked: x = MoveEast - MoveWest and
    // y = MoveSouth - MoveNorth of group "Overworld" through the controller,
    // each clamped to [-1, 1], to OverworldComponent::Move; a direction
    // held through a door the figure arrived by, or first pressed in its
    // wipe, counts 0 while it stays down (its TeleportEntry component's
    // hold, noted at every step, blocked or not). Without a controller or
    // an overworld component nothing moves.
    void Tick(f32 dt, u8 phase) override;
};

// The side-view player. It keeps no state of its own: everything lives in
// the components of its definition ("QJ_Stickman.zdd"). A definition
// lacking a component the player needs skips the steps that need it, with
// one log line for each missing kind.
class Player : public PlayerBase
{
    Z_DECLARE_TYPE(Player, PlayerBase)

public:
    // Blocked while dead (health at 0 or below in its hurt state 2), during
    // a room transition or the intro splash, or while a menu is open.
    bool IsInputBlocked() override;
    // Deadly tiles kill; a crumbling tile stood on crumbles.
    void OnTileContact(ZHashedString tileType, const ZCollisionContact& contact) override;
    void InitComponents() override;
    void SnapToGround(f32 lift, f32 probe) override;
    // One jump at most, no wall jumps; jumps already left are kept.
    void ResetJumpAbilities() override;
    void StartEntryWalk() override;
    void SelectAnimation(f32 dt) override;
    // Fixed step: the "Gameplay" controls (or the open dialog's input) to
    // the physics.
    void Tick(f32 dt, u8 phase) override;

    // Plays the death tune, clears the inertia and kills the health; does
    // nothing once the health is 0 or less.
    void Die(ZHandle killer);
    void ShowStatus();
    // The game-over dialog; once it is confirmed and its actions have run
    // (the heal and the trip to the entry), the figure begins again whole
    // (BeginAgain).
    void ShowGameOver();
    // The figure as a new start has it: no motion, knockback, inertia,
    // buffered or pending jump, entry walk or wall stick; not hurt, stunned
    // or invulnerable, its body touchable again; not climbing, crouching,
    // attacking or throwing; standing idle facing right, with no last
    // target for the HUD. Health and place are left to the caller.
    void BeginAgain();
    // Opens the named dialog file's "DialogProvider" on the player itself.
    void ShowOwnDialog(const char* fileName, bool status);

    // The physics component's handlers (owner entity first).
    static bool PlayJumpSound(void* owner, void* jumpIndex, void*, void*, void*);
    static bool Land(void* owner, void* contact, void*, void*, void*);
    static bool WallHug(void* owner, void* contact, void*, void*, void*);
    static bool CanWallHug(void* owner, void* contact, void*, void*, void*);
    static bool IsLedgeContact(void* owner, void* contact, void*, void*, void*);
    static bool IsClimbingQuery(void* owner, void*, void*, void*, void*);
    static bool IgnoreLeftGround(void* owner, void*, void*, void*, void*);
    // The basing component's moved-by-base handler.
    static bool OnCarried(void* rider, void* base, void*, void*, void*);
    // The health's handlers. Damaged (owner, const ZHandle* attacker): the
    // attacker, or the wielder its handler names, becomes the last target
    // of the player's combat component (the HUD shows it). Depleted: does
    // nothing. Died (owner, killer): the game-over dialog.
    static bool OnDamaged(void* owner, void* attacker, void*, void*, void*);
    static bool OnDepleted(void* owner, void* attacker, void*, void*, void*);
    static bool OnDied(void* owner, void* killer, void*, void*, void*);

    // The shaping of the horizontal input: the sideways value loses the
    // part of a diagonal push given by the up or down value (at most 0.9).
    static f32 ShapeMove(f32 right, f32 left, f32 up, f32 down);
    // The attack the "Interact" press starts: a down-thrust or up-thrust
    // in the air, a low attack crouching, the second swing during the
    // cooldown, else the wind-up.
    static ZHashedString AttackSequence(bool onGround, bool downHeld, bool upHeld, bool crouching, bool inCooldown);
    // A digital threshold: negative keeps the analogue value.
    static f32 ApplyMovementThreshold(f32 move, f32 threshold);

    // A definition lacking a component the player needs is logged once per
    // kind for the run; this forgets which kinds were (a new run, tests).
    static void ForgetLoggedMissingComponents();

private:
    // Serves the open dialog; false when no dialog is showing.
    bool TickDialog();
    // One log line per missing component kind for the run.
    bool Require(bool present, const char* what);
};

class EZNode;
class ZDialogElementGroup;
class ZDialogProviderComponent;

// The dialog callback "Equipment" of the player's status screen: a heading
// ("OstrelGame"/"Status"/"Equipment") and a line per item of the callback
// node's "List"/"Location" in the equipment of the provider's entity, else
// of the consumer's (the item's "Title" from the "Strings" file, empty when
// it has none; the item's definition is found by its alias first, then as
// a file), as one text that is not looked up again.
ZDialogElementGroup* BuildEquipmentDialog(ZDialogProviderComponent* provider, ZHandle consumer, const EZNode& node,
                                          ZDialogElementGroup* parent, bool flag);

// The group variables' hidden entity: a data component holding every
// group's values and a GUID component with the fixed GUID 0x80000003, so
// that its state is saved and restored under it in every game.
class GroupManager : public ZEntity
{
    Z_DECLARE_TYPE(GroupManager, ZEntity)

public:
    static constexpr u32 kGUID = 0x80000003u;

    GroupManager();
    ~GroupManager() override;

    // "GROUP_<group>_<variable>" hashed; false (out untouched) with a log
    // line when the name would pass 255 characters.
    static bool MakeVariableName(ZHashedString& out, ZHashedString group, ZHashedString variable);

    // The game's one manager (a handle, so a destroyed manager reads as
    // none); the game sets it at set-up.
    static void SetCurrent(ZHandle manager);
    static GroupManager* GetCurrent();
    // A game's start or reset: the current manager's load completes again,
    // which brings its saved group variables back from the save data.
    static void FinishCurrentLoad();
};

// The game's entity factory: one of the seven classes above, or null.
ZEntity* CreateGameEntity(u32 classId);
