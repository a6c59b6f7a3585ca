// The engine's gameplay components as far as the entity framework uses them
// today: each class exists under its name, is made by the engine's
// component factory and carries the fields and operations that entity
// creation, the delete component, the script commands, the actors and the
// players reach. Their definitions read nothing yet; health, dialogs,
// spawning and the rest come with the gameplay components' own work. The
// components built so far have files of their own (facing, allegiance,
// animation, renderable, sprite, the dialogs, the loc proxy, health, AI,
// controllers, spawn and handler), included here.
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
#include "components/ZAIComponent.h"
#include "components/ZAllegianceComponent.h"
#include "components/ZAnimComponent.h"
#include "components/ZControllerComponents.h"
#include "components/ZDialogBackdrop.h"
#include "components/ZDialogConsumerComponent.h"
#include "components/ZDialogElements.h"
#include "components/ZDialogProviderComponent.h"
#include "components/ZFacingComponent.h"
#include "components/ZHandlerComponent.h"
#include "components/ZHealthComponent.h"
#include "components/ZLocProxyComponent.h"
#include "components/ZRenderableComponent.h"
#include "components/ZSpawnComponent.h"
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

Z_SIMPLE_TICKING_COMPONENT(ZLifetimeComponent, "Lifetime")
Z_SIMPLE_TICKING_COMPONENT(ZManaComponent, "Mana")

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
