// The spawn component: makes an entity a spawner. It creates entities from
// a template definition on a timer, up to a number alive at once, and
// counts them down again as they are deleted (it follows them through the
// delete components). Entities its animation frames create count too when
// their name is one of its "Trap" names.
//
// The timer starts at "FirstSpawn" and restarts at "NextSpawn" with each
// adoption; it stands still while the spawner is full. An "Autonomous"
// spawner creates "Template".zdd by itself when the timer runs out (and
// tries again every step while that makes no entity; a template without a
// definition makes none, and its name is logged once); another one waits for
// its animation or a script ("canspawn"). With "InheritLocation" a spawned
// entity starts where the spawner is (keeping its own depth), moving at
// (0, -200, 0).
//
// Data name "Spawn". Definition: Template= InheritLocation= Autonomous=
// FirstSpawn= NextSpawn= MaxSpawn= and <Trap Name=/> children. Saved:
// "NumSpawnedHandles" and "SpawnedHandles[i]".
#pragma once

#include "core/ZArray.h"
#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZMath.h"
#include "core/ZString.h"
#include "core/ZTickManager.h"
#include "entity/ZSerialComponent.h"

class ZSpawnComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(ZSpawnComponent, ZSerialComponent)

public:
    ZSpawnComponent();
    ~ZSpawnComponent() override = default;

    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override;
    // Follows the spawned entities' deletion through the delete component.
    void OnEntityLoaded() override;

    void Tick(f32 dt, u8 phase) override;
    void PostTick(f32 dt, u8 phase) override {}

    // The timer has run out and the spawner is not full.
    bool CanSpawn() const;
    // Counts the entity (nothing for null): restarts the timer, follows its
    // deletion, places it when inheriting the location.
    void AdoptSpawned(ZEntity* entity);
    // AdoptSpawned when the name is one of the trap names.
    void AdoptTrap(ZHashedString name, ZEntity* entity);
    // The delete component's callback: forgets the deleted entity.
    static bool OnFollowedDeleted(ZEntity* owner, ZEntity* deleted);

    f32 spawnTimer = 0.0f;
    i32 maxSpawn = 0;
    f32 nextSpawn = 0.0f;
    ZVector3 spawnVelocity{0.0f, -200.0f, 0.0f};
    bool autonomous = false;
    ZString templateName;
    bool inheritLocation = false;
    ZArray<ZHashedString> trapNames;
    ZArray<ZHandle> spawned;
};
