// Tells an entity's animation what its throwing and dropping frames spawn:
// the next entity's definition name, its launch velocity (from the item's
// "Throw"/"InitialVelocity", faced and with a share of the thrower's own
// velocity) and what a spawn costs of a data value such as "Bombs". It
// installs the three answers on the animation component when its entity
// has loaded. Data names "AttachmentInformant" and "Throw".
//
// Definition: "NextEnt", "Cost" children ("Name", "Cost"); the saved
// "NextEntity" and "NextVelocity".
#pragma once

#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZMath.h"
#include "core/ZString.h"
#include "core/ZTypes.h"
#include "entity/ZSerialComponent.h"

class ZRTTIBase;

class AttachmentInformantComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(AttachmentInformantComponent, ZSerialComponent)

public:
    // Throw modes: the launch vector read from the item.
    enum Mode : i32
    {
        kNormal = 0,
        kUpwards = 1,
        kDrop = 2,
    };

    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override;
    void OnEntityLoaded() override;

    // The next spawn: the named definition (the alias first, then the name
    // as a file name) and its launch vector for the mode.
    void SetNextEntity(const ZString& name, ZHandle owner, i32 mode);

    // Whether the object's animation plays "Throw" or "Drop".
    static bool IsThrowingOrDropping(ZRTTIBase* object);

    // The animation's three questions (owner entity first).
    static bool GetNextEntityName(void* entity, void* sequence, void* text, void*, void*);
    static bool GetNextEntityVelocity(void* entity, void* sequence, void* velocity, void*, void*);
    static bool GetCost(void* entity, void* sequence, void* name, void* amount, void*);

    ZString nextEntity;
    ZVector3 nextVelocity;
    ZHashedString costName;
    i32 costAmount = 1;
    f32 inherit = 0.0f;
};
