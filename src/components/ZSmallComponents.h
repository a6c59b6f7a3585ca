// Small components that hold what the game reads: an entity's name, its
// mana, the items it carries, the sounds it uses, shader parameters for a
// drawable hung under it, and two markers (shield, walk) whose presence is
// their only content. None saves state.
//
//   "Name"       "Name": the name the game finds the entity by (start
//                points, door targets).
//   "Mana"       "Max" (applied first, clamping the mana), "Default" (below
//                1 gives 0, capped at the maximum); the cooldown runs down
//                in the fixed step.
//   "Inventory"  the held item entities go with their holder.
//   "Audio"      each listed sound is released when the component goes.
//   "SPI"        shader parameters answered by a callback, or up the chain.
//   "Shield", "Walk"  markers.
#pragma once

#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZTickManager.h"
#include "core/ZTypes.h"
#include "entity/ZSerialComponent.h"
#include "render/ZShader.h"

class ZEntity;

class ZNameComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZNameComponent, ZSerialComponent)

public:
    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    ZHashedString Name;
};

class ZManaComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(ZManaComponent, ZSerialComponent)

public:
    ZManaComponent() : ZTickable(kPhaseFixed | kPhaseLate) {}

    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}
    void Tick(f32 dt, u8 phase) override;
    void PostTick(f32 dt, u8 phase) override {}

    i32 Mana = 3;
    i32 MaxMana = 3;
    f32 Cooldown = 0.0f;
};

class ZInventoryComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZInventoryComponent, ZSerialComponent)

public:
    // Destroys every held item.
    ~ZInventoryComponent() override;

    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    i32 SlotCount = 4;
    i32 Selected = -1;
    // Owned item entities (null entries allowed).
    ZArray<ZEntity*> Items;
};

class ZAudioComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZAudioComponent, ZSerialComponent)

public:
    // Drops one reference of every listed sound at the audio manager.
    ~ZAudioComponent() override;

    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    ZArray<ZHashedString> Sounds;
};

class ZSPIComponent : public ZSerialComponent, public ZRenderObject
{
    Z_DECLARE_TYPE(ZSPIComponent, ZSerialComponent)

public:
    // (owner entity, parameter, pass name, render object, false) -> answered.
    typedef bool (*ParamFunction)(ZEntity* owner, ZEffectParam* param, ZHashedString passName,
                                  ZRenderObject* renderObject, bool unused);

    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    // The callback's answer when it is set; otherwise the parent's, or false
    // without one.
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    ParamFunction ParamCallback = nullptr;
};

class ZShieldComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZShieldComponent, ZSerialComponent)

public:
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}
};

class ZWalkComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZWalkComponent, ZSerialComponent)

public:
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}
};
