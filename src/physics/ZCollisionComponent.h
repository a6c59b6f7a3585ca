// The collision component: an entity's collision shapes.
//
// A set of named primitives (boxes from definitions; any collision object
// can be filed under a name), one of which is current at a time, the rules
// that make them solid or touch-only, and the events the entity's scripts
// receive when something touches it. The spatial component sweeps the
// current primitive when the entity moves. Switching primitives is guarded:
// one that would overlap something is queued and retried every tick until
// it fits (at once for an entity with an attachment component). The
// component owns its primitives. Data names "Collision", "Coll" and
// "Collide"; no state saved.
//
// Definition (texts compare without regard to case):
//   "Sweep"         hexadecimal mask of what this entity's moves meet
//                   (default all bits)
//   "Blocker"       "True": the primitives block movers; else touch-only
//   "ShallowLedge"  "True": a blocking primitive blocks only what comes
//                   from above (a one-way platform)
//   <Primitive>     one per primitive, in order:
//     "Name"        the primitive's name ("" names the default primitive)
//     "Type" "Box"  makes a new box, replacing one of the same name;
//                   without it the entry amends the primitive of that name
//     <Extents><Vector X= Y= Z=/></Extents>  half extents (a z of 0 or
//                   less becomes 1); an odd whole width or height moves
//                   the offset by half a unit on that axis
//     <Offset><Vector .../></Offset>  offset from the owner
//     "Filter"      hexadecimal filter (default 1)
//     "Default"     boolean text: enabled or not; true also makes it the
//                   default primitive
//     "Response"    "stop", "slide", "redirect", "bounce", "penetrate"
//                   (anything else: slide)
//
// Events: "OnTouchedOther" (a primitive of this entity touched something),
// "OnTouchedByOther" (something touched one), each followed by "OnTouch";
// context the component, other party the other collision object.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZTickManager.h"
#include "core/ZTypes.h"
#include "entity/ZCallback.h"
#include "entity/ZComponentDefaults.h"
#include "entity/ZSerialComponent.h"

class ZCollisionInstance;

class ZCollisionComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(ZCollisionComponent, ZSerialComponent)

public:
    ZCollisionComponent();
    // Deletes the primitives.
    ~ZCollisionComponent() override;

    void Define(const EZNode& definition, bool fromSavedState) override;
    Z_STATELESS_COMPONENT("Collision")

    // Retries a queued activation, in both phases.
    void Tick(f32 dt, u8 phase) override;
    void PostTick(f32 dt, u8 phase) override {}

    // CurrentPrimitive, or DefaultPrimitive while that is the hashed empty
    // text.
    ZHashedString GetCurrentPrimitiveName() const;
    // The primitive of the name (the hashed empty text stands for the
    // default primitive), or null.
    ZCollisionInstance* FindPrimitive(ZHashedString name) const;
    ZCollisionInstance* GetCurrentPrimitive() const { return FindPrimitive(GetCurrentPrimitiveName()); }
    // The current primitive's defined response; slide without one.
    i32 GetCurrentResponse() const;
    void SetActiveResponseOnAll(i32 code);
    // Enables or disables every primitive (an exclusive one only while it
    // is current); a primitive enabled with an owner is told at once of what
    // it overlaps, and so is what it overlaps. A call made by those touches'
    // own scripts sets the flags only: its touches are being delivered.
    void SetEnabled(bool enable);
    // Makes the primitive current, or queues it while it would overlap.
    void ActivatePrimitive(ZHashedString name);
    // Whether the named primitive would overlap something at the entity's
    // position.
    bool WouldOverlap(ZHashedString name);
    // Files a primitive made elsewhere under the name; the component owns
    // it from then on. One already filed under the name is deleted.
    void FilePrimitive(ZHashedString name, ZCollisionInstance* primitive);
    void DeletePrimitives();

    const ZMap<ZHashedString, ZCollisionInstance*>& GetPrimitives() const { return Primitives; }

    // Called with (entity, primitive, other collision object, contact).
    ZCallback OnTouchedOtherCallback;
    ZCallback OnTouchedByOtherCallback;
    ZCallback OnTouchCallback;
    u32 SweepMask = 0xFFFFFFFFu;
    ZHashedString DefaultPrimitive{""};
    ZHashedString CurrentPrimitive{""};
    ZHashedString QueuedPrimitive;
    bool Blocker = false;
    bool ShallowLedge = false;

private:
    void DefinePrimitive(const EZNode& node);

    ZMap<ZHashedString, ZCollisionInstance*> Primitives;
    // Set while SetEnabled delivers touches.
    bool deliveringTouches = false;
};
