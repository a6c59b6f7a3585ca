// Base of every part of an entity.
//
// A component belongs to one entity, its owner, which sets itself as owner
// when it adds the component, calls Init, and only then enters the component
// in its component map. The component does not own its entity; the entity
// owns and deletes its components.
#pragma once

#include "core/ZRTTIBase.h"

class ZEntity;

class ZComponent : public ZRTTIBase
{
    Z_DECLARE_TYPE(ZComponent, ZRTTIBase)

public:
    ZComponent() = default;
    ~ZComponent() override = default;

    // Called once by the entity right after the owner is set and before the
    // component can be found through the entity. Does nothing here.
    virtual void Init() {}

    ZEntity* GetOwner() const { return owner; }
    void SetOwner(ZEntity* entity) { owner = entity; }

private:
    ZEntity* owner = nullptr;
};
