// The engine's gameplay components as far as the entity framework uses them
// today: each class exists under its name, is made by the engine's
// component factory and carries the fields and operations that entity
// creation, the delete component, the script commands, the actors and the
// players reach. Their definitions read nothing yet; health, dialogs,
// spawning and the rest come with the gameplay components' own work. The
// components built so far have files of their own (facing, allegiance,
// animation, renderable, sprite, the dialogs and the loc proxy), included
// here.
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
#include "components/ZLocProxyComponent.h"
#include "components/ZRenderableComponent.h"
#include "components/ZSpriteComponent.h"
#include "physics/ZPhysicsComponents.h"

class ZDrawable;

#define Z_SIMPLE_COMPONENT(Class, dataName)                                                              \
    class Class : public ZSerialComponent                                                                \
    {                                                                                                    \
        Z_DECLARE_TYPE(Class, ZSerialComponent)                                                          \
    public:                                                                                              \
        Z_STATELESS_COMPONENT(dataName)                                                                  \
    };

#define Z_SIMPLE_TICKING_COMPONENT(Class, dataName)                                                      \
    class Class : public ZSerialComponent, public ZTickable                                              \
    {                                                                                                    \
        Z_DECLARE_TYPE(Class, ZSerialComponent)                                                          \
    public:                                                                                              \
        Class() : ZTickable(kPhaseFixed | kPhaseLate) {}                                                 \
        Z_STATELESS_COMPONENT(dataName)                                                                  \
        Z_TICKING_COMPONENT_DEFAULTS                                                                     \
    };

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

Z_SIMPLE_TICKING_COMPONENT(ZLifetimeComponent, "Lifetime")
Z_SIMPLE_TICKING_COMPONENT(ZManaComponent, "Mana")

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

struct ZTimerRecord
{
    f32 duration = 0.0f;
    f32 remaining = 0.0f;
    bool active = false;
};

class ZTimerComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(ZTimerComponent, ZSerialComponent)

public:
    ZTimerComponent() : ZTickable(kPhaseFixed | kPhaseLate) {}
    Z_STATELESS_COMPONENT("Timer")
    Z_TICKING_COMPONENT_DEFAULTS

    // The named timer, created when the component has none of that name.
    ZTimerRecord& GetTimer(ZHashedString name) { return timers.FindOrInsert(name); }
    bool HasTimer(ZHashedString name) const { return timers.Contains(name); }

    ZMap<ZHashedString, ZTimerRecord> timers;
};

// ---- Components built in place --------------------------------------------

class ZAudioComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZAudioComponent, ZSerialComponent)

public:
    Z_STATELESS_COMPONENT("Audio")
    ZArray<ZHashedString> sounds;
    ZMap<ZHashedString, u32> voices;
};

class ZCheckpointComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZCheckpointComponent, ZSerialComponent)

public:
    // The game's checkpoint hook: (checkpoint entity, activator).
    typedef void (*Hook)(ZHandle checkpoint, ZHandle activator);
    static void SetHook(Hook hook);

    Z_STATELESS_COMPONENT("Checkpoint")
    // Passes the owner's handle and the given one to the game's hook.
    static void Activate(ZCheckpointComponent* checkpoint, ZHandle activator);
};

class ZCollectComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZCollectComponent, ZSerialComponent)

public:
    Z_STATELESS_COMPONENT("Collect")
    bool collectable = false;
    bool collector = false;
};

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

class ZNameComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZNameComponent, ZSerialComponent)

public:
    Z_STATELESS_COMPONENT("Name")
    ZHashedString name;
};

class ZPickupComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZPickupComponent, ZSerialComponent)

public:
    Z_STATELESS_COMPONENT("Pickup")
    // Makes the carrier pick up the pickup's entity (the carrier is kept;
    // carrying comes with the inventory).
    static void PickUp(ZPickupComponent* pickup, ZEntity* carrier);
    bool pickedUp = false;
    bool flag = false;
    ZHandle carrier;
};

class ZRespawnComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZRespawnComponent, ZSerialComponent)

public:
    Z_STATELESS_COMPONENT("Respawn")
    // Rebuilds the owner entity in place from its definition: every
    // component goes (this one too), the definition's components are made
    // and defined again and the load is finished with a null context.
    // Nothing without an owner or a definition name.
    static void RebuildEntity(ZRespawnComponent* respawn);
    static void Respawn(ZRespawnComponent* respawn) { RebuildEntity(respawn); }

    ZHashedString definitionName;
};

class ZShieldComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZShieldComponent, ZSerialComponent)

public:
    Z_STATELESS_COMPONENT("Shield")
    bool raised = false;
};

class ZSPIComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZSPIComponent, ZSerialComponent)

public:
    Z_STATELESS_COMPONENT("SPI")
    u32 word = 0;
    bool flag = false;
};

class ZWalkComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZWalkComponent, ZSerialComponent)

public:
    Z_STATELESS_COMPONENT("Walk")
    f32 values[4] = {-1.0f, 0.0f, 0.0f, 1.0f};
    u32 word = 0;
};

// ---- Components with constructors -----------------------------------------

Z_SIMPLE_COMPONENT(ZFrobComponent, "Frob")
Z_SIMPLE_COMPONENT(ZInventoryComponent, "Inventory")
Z_SIMPLE_COMPONENT(ZLightComponent, "Light")
Z_SIMPLE_COMPONENT(ZMeleeComponent, "Melee")
Z_SIMPLE_COMPONENT(ZPopupComponent, "Popup")

class ZShadowComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZShadowComponent, ZSerialComponent)

public:
    Z_STATELESS_COMPONENT("Shadow")
    void SetFrozen(bool on) { frozen = on; }
    bool frozen = false;
};

// ---- Entity classes of the gameplay layer ---------------------------------

// The popup's backdrop entity: nothing beyond the entity yet.
class ZPopupBackdrop : public ZEntity
{
    Z_DECLARE_TYPE(ZPopupBackdrop, ZEntity)
};

// Installs what the script logic and the engine's script conditions ask of
// these components (positions, allegiances, "canspawn", "canmove",
// "facingplayer"). RegisterComponentsWithEntities calls it.
void InstallGameplayScriptHooks();
