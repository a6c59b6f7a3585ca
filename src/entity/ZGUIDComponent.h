// The GUID component: an entity's persistent identity.
//
// A definition names it "GUID" with the attribute "GUID": hexadecimal
// digits, or "assign" (any case) for a GUID drawn from the save data's
// counter the first time the component is defined. -1 means no GUID.
// Entity creation also sets the GUID directly when the caller gives one.
// The component stores no state of its own.
#pragma once

#include "core/EZNode.h"
#include "core/ZTypes.h"
#include "entity/ZDefinedComponent.h"

class ZGUIDComponent : public ZDefinedComponent
{
    Z_DECLARE_TYPE(ZGUIDComponent, ZDefinedComponent)

public:
    static constexpr u32 kNoGUID = 0xFFFFFFFFu;

    ZGUIDComponent() = default;
    ~ZGUIDComponent() override = default;

    // Events first; then "GUID": "assign" draws a GUID only while there is
    // none, any other text is read as hexadecimal digits (a non-digit
    // counts as 0). The shared null node and a node without the attribute
    // change nothing.
    void Define(const EZNode& definition, bool fromSavedState) override;

    u32 GetGUID() const { return guid; }
    void SetGUID(u32 value) { guid = value; }

    // Whether the GUID was drawn at run time (both top bits set).
    static bool IsAssignedGUID(u32 value) { return value != kNoGUID && (value & 0xC0000000u) == 0xC0000000u; }

private:
    u32 guid = kNoGUID;
};
