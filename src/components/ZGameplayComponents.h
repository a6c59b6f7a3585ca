// The engine's gameplay components as far as the entity framework uses them
// today: each class exists under its name, is made by the engine's
// component factory and carries the fields and operations that entity
// creation, the delete component, the script commands, the actors and the
// players reach. Their definitions read nothing yet; health, dialogs,
// spawning and the rest come with the gameplay components' own work. The
// components built so far have files of their own (facing, allegiance,
// animation, renderable, sprite, the dialogs and the loc proxy, frob,
// respawn, timers, lifetime, shadow, melee, lights, pickup, checkpoint and
// collect, popups and the small holders), included here.
#pragma once

#include "core/ZArray.h"
#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZMath.h"
#include "core/ZTickManager.h"
#include "core/ZTypes.h"
#include "entity/ZEntity.h"
#include "entity/ZSerialComponent.h"
#include "components/ZAllegianceComponent.h"
#include "components/ZAnimComponent.h"
#include "components/ZDialogBackdrop.h"
#include "components/ZDialogConsumerComponent.h"
#include "components/ZDialogElements.h"
#include "components/ZDialogProviderComponent.h"
#include "components/ZFacingComponent.h"
#include "components/ZFrobComponent.h"
#include "components/ZLifetimeComponent.h"
#include "components/ZLightComponent.h"
#include "components/ZLocProxyComponent.h"
#include "components/ZMeleeComponent.h"
#include "components/ZPickupComponents.h"
#include "components/ZPopupComponent.h"
#include "components/ZRenderableComponent.h"
#include "components/ZRespawnComponent.h"
#include "components/ZShadowComponent.h"
#include "components/ZSmallComponents.h"
#include "components/ZSpriteComponent.h"
#include "components/ZTimerComponent.h"
#include "physics/ZPhysicsComponents.h"

class ZDrawable;

// ---- Ticking components ---------------------------------------------------

class ZAIComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(ZAIComponent, ZSerialComponent)

public:
    ZAIComponent() : ZTickable(kPhaseFixed | kPhaseLate) {}
    Z_STATELESS_COMPONENT("AI")
    Z_TICKING_COMPONENT_DEFAULTS

    // Picks a behaviour of the active set (no sets yet: counts the picks).
    void ChooseBehavior() { ++behaviorChoices; }
    void SetMoveAttempt(const ZVector3& move, bool jump)
    {
        moveAttempt = move;
        jumpAttempt = jump;
    }

    ZVector3 moveAttempt;
    bool jumpAttempt = false;
    f32 waitTime = 0.0f;
    u32 behaviorChoices = 0;
};

class ZHealthComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(ZHealthComponent, ZSerialComponent)

public:
    ZHealthComponent() : ZTickable(kPhaseFixed | kPhaseLate) {}
    Z_STATELESS_COMPONENT("Health")
    Z_TICKING_COMPONENT_DEFAULTS

    // The health that takes this one's effects: weak points pass them to
    // the entity they are attached to (attachment comes with physics; for
    // now every health takes its own).
    ZHealthComponent* ResolveWeakPoint(bool* viaWeakPoint)
    {
        if (viaWeakPoint)
            *viaWeakPoint = false;
        return this;
    }
    void UpdateKnockback(f32 dt) {}
    // Called by the physics component when the entity meets a wall while
    // standing (knockback comes with the health rules).
    void StopKnockbackOnWall(const ZCollisionContact& wall) {}

    i32 health = 0;
    i32 maxHealth = 0;
    f32 remainingStunTime = 0.0f;
    // "Freeze": the entity does not move while it is hurt.
    bool freeze = false;
    // 0 none, 1 hurt, 2 dying.
    i32 hurtState = 0;
};

class ZSpawnComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(ZSpawnComponent, ZSerialComponent)

public:
    ZSpawnComponent() : ZTickable(kPhaseFixed | kPhaseLate) {}
    Z_STATELESS_COMPONENT("Spawn")
    Z_TICKING_COMPONENT_DEFAULTS

    f32 countdown = 0.0f;
    i32 maxSpawn = 0;
    ZArray<ZHandle> spawned;
};

// ---- Components built in place --------------------------------------------

// Answers the value of a control for the entity that owns it.
class ZControllerComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZControllerComponent, ZSerialComponent)

public:
    virtual f32 GetActionValue(ZHashedString group, ZHashedString action) { return 0.0f; }
};

class ZPlayerControllerComponent : public ZControllerComponent
{
    Z_DECLARE_TYPE(ZPlayerControllerComponent, ZControllerComponent)

public:
    // The control map's value of a control, installed by the game (the
    // input layer sits above the entity libraries); it answers 0 while the
    // game is paused. Without a query every value is 0.
    typedef f32 (*ActionQuery)(ZHashedString group, ZHashedString action);
    static void SetActionQuery(ActionQuery query);

    Z_STATELESS_COMPONENT("PlayerController")
    f32 GetActionValue(ZHashedString group, ZHashedString action) override;
};

class ZAIControllerComponent : public ZControllerComponent
{
    Z_DECLARE_TYPE(ZAIControllerComponent, ZControllerComponent)

public:
    Z_STATELESS_COMPONENT("AIController")
};

class ZHandlerComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZHandlerComponent, ZSerialComponent)

public:
    Z_STATELESS_COMPONENT("Handler")
    ZHandle held;
};

// Installs what the script logic and the engine's script conditions ask of
// these components (positions, allegiances, "canspawn", "canmove",
// "facingplayer"). RegisterComponentsWithEntities calls it.
void InstallGameplayScriptHooks();
