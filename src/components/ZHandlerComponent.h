// The handler component: the entity on whose behalf this one acts. An
// entity that an animation frame creates names its creator's handler when
// the creator has one, else the creator, so a projectile fired by a
// projectile still names the first shooter. Data name "Handler"; no keys
// and no saved state.
#pragma once

#include "core/ZHandle.h"
#include "entity/ZComponentDefaults.h"
#include "entity/ZSerialComponent.h"

class ZHandlerComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZHandlerComponent, ZSerialComponent)

public:
    Z_STATELESS_COMPONENT("Handler")
    ZHandle GetTarget() const { return target; }

    ZHandle target;
};
