// The basing component: entities riding on others.
//
// A base keeps the list of its riders, a rider knows its base. The base's
// move carries its riders; sweeps ignore a rider and its base against each
// other; landing on top of a suitable base makes the lander ride it. A rider
// can be hard-attached at a fixed offset, which the attachment component
// keeps exactly; a hard-attached rider is not carried by the base's move.
// Both events are fired on the base's component with that component as
// context and the rider entity as the other party. Data names "Basing" and
// "Base"; no state saved.
//
// Definition: "Role" "parent" (can be a base), "child" (can ride), "both",
// "any" or "either" (both), any case, anything else neither; "HardAttach"
// (boolean text); "Impart" (number).
#pragma once

#include "core/ZArray.h"
#include "core/ZHandle.h"
#include "core/ZMath.h"
#include "entity/ZCallback.h"
#include "entity/ZComponentDefaults.h"
#include "entity/ZSerialComponent.h"

class ZEntity;
class ZRTTIBase;
struct ZCollisionContact;

class ZBasingComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZBasingComponent, ZSerialComponent)

public:
    ZBasingComponent() = default;
    // Releases every rider, then leaves the base this entity rides.
    ~ZBasingComponent() override;

    void Define(const EZNode& definition, bool fromSavedState) override;
    Z_STATELESS_COMPONENT("Basing")

    // This entity starts riding the object of the handle (its entity), unless
    // that has no basing component or is being deleted; it leaves a
    // different base first.
    void BaseOn(ZHandle base);
    // On the base: lists the rider (unless listed) and fires "OnBased".
    void OnBased(ZEntity* rider);
    // On the base: takes a listed rider off (keeping the others' order) and
    // fires "OnUnbased"; nothing for a rider that is not listed.
    void OnUnbased(ZEntity* rider);
    // Releases every rider: each leaves this base and loses its base and its
    // hard attachment.
    void UnbaseAll();
    // The landing rule: the rider can ride, the base can be one and the
    // normal points up by more than 0.8: the rider bases on it (true).
    static bool TryBaseOn(ZBasingComponent* rider, ZBasingComponent* base, const ZVector3& normal);
    // A contact between two entities with basing: the first rides the second
    // along the response normal, or else the second the first against it.
    static bool TryBaseEitherWay(const ZCollisionContact& contact, ZBasingComponent* first,
                                 ZBasingComponent* second);
    // Hard-attaches this rider at its present offset from the base.
    void StoreBaseOffset();
    // BaseOffset, x mirrored when this entity faces left.
    ZVector3 GetBaseOffset() const;
    // The base of the object's basing component, or null.
    static ZEntity* GetBaseOf(ZRTTIBase* object);

    ZArray<ZEntity*> Riders;
    ZEntity* Base = nullptr;
    bool HardAttach = false;
    ZVector3 BaseOffset;
    // Called as (this entity, Base) each time the base's move carried it.
    ZCallback OnCarriedCallback;
    bool CanBeBase = false;
    bool CanRide = false;
    // Share of the base's upward speed a rider jumping off gains.
    f32 Impart = 0.0f;
};
