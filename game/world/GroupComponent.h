// Membership of a named group: "groupset" copies a value of the entity's
// data component into the group (held by the game's group manager) and
// "groupget" copies the group's value back. Saves nothing.
#pragma once

#include "core/ZHashedString.h"
#include "entity/ZSerialComponent.h"

class GroupComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(GroupComponent, ZSerialComponent)

public:
    // "Name": the group's name (the null name without it).
    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    // Stores the owner's value of the variable as the group's.
    void SetGroupVariable(ZHashedString variable);
    // Writes the group's value of the variable, when it has one, else the
    // owner's own, into the owner's variable.
    void GetGroupVariable(ZHashedString variable);

    ZHashedString GroupName;
};
