// The allegiance component: which side an entity is on ("None", "Player",
// "Enemy" or "Environmental"). Damage passes only between entities whose
// allegiances differ, and the script targets "Enemy", "Friend" and
// "Friendly" compare them. Data names "Allegiance" and "Alleg"; does not
// tick, saves nothing.
//
// Definition: "Name", one of the four names (any case); anything else
// leaves the allegiance as it was.
#pragma once

#include "core/ZTypes.h"
#include "entity/ZComponentDefaults.h"
#include "entity/ZSerialComponent.h"

class ZAllegianceComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZAllegianceComponent, ZSerialComponent)

public:
    enum : i32
    {
        kNone = 0,
        kPlayer = 1,
        kEnemy = 2,
        kEnvironmental = 3,
    };

    void Define(const EZNode& definition, bool fromSavedState) override;
    Z_STATELESS_COMPONENT("Allegiance")

    // Whether the two allegiances differ (two "None" do not).
    bool Differs(const ZAllegianceComponent& other) const { return allegiance != other.allegiance; }

    i32 allegiance = kNone;
};
