// Collision objects: the boxes, spheres and points that stand for every
// solid or touchable thing in the world.
//
// A collision object is a plain object of the model, owned by whoever made
// it (a collision component owns its named primitives). It is listed in the
// collision registry from construction to destruction and is placed in the
// world through its owner (a spatial component) plus its own offset, which
// the facing of the owner's entity mirrors. Five hooks let the owner decide
// what touches it, what it blocks and what happens on a touch.
//
// Reference point: the owner's position plus the faced offset. Bounds and
// pieces are built around it; the queries take owner positions and add the
// faced offset themselves. The world is two-dimensional in practice: z is
// carried along, but overlap and broad-phase tests look at x and y only.
//
// Hook arguments (see ZCallback): the object itself first, then the other
// collision object, then the contact when there is one (null otherwise).
#pragma once

#include "core/ZArray.h"
#include "core/ZMath.h"
#include "core/ZRTTIBase.h"
#include "core/ZTypes.h"
#include "entity/ZCallback.h"
#include "physics/ZCollisionTypes.h"

class ZCollisionOwner;
class ZEntity;

// Min and max corners of a box around a point.
struct ZCollisionBounds
{
    ZVector3 Min;
    ZVector3 Max;

    // Whether the two boxes overlap in x and y; touching counts.
    bool OverlapsXY(const ZCollisionBounds& other) const
    {
        return Min.x <= other.Max.x && other.Min.x <= Max.x && Min.y <= other.Max.y && other.Min.y <= Max.y;
    }
};

class ZCollisionInterface : public ZRTTIBase
{
    Z_DECLARE_TYPE(ZCollisionInterface, ZRTTIBase)

public:
    // Flags of GetBounds.
    static constexpr u32 kBoundsMargin = 1;  // widen by the registry's margin
    static constexpr u32 kBoundsOffset = 2;  // move by the faced offset (applied first)

    // Registers the object with the collision registry.
    ZCollisionInterface();
    // Removes the object from the registry (the others keep their order).
    ~ZCollisionInterface() override;

    // Appends the geometry of this object that the other object is swept
    // against, grown by the other's shape where the pair allows. bounds is
    // the mover's swept bounds.
    virtual bool TestAgainst(ZArray<ZCollisionPiece>& pieces, ZCollisionInterface* other,
                             ZCollisionInterface* other2, const ZCollisionBounds& bounds) = 0;
    // The mask shares a bit with the filter and the object is enabled. The
    // options word is not looked at.
    virtual bool PassesFilter(u32 options, u32 mask) const = 0;
    // Static test of the other object with its reference point at the
    // position against this one; appends the contacts found.
    virtual bool Overlaps(ZCollisionInterface* other, const ZVector3& otherPosition, ZCollisionInterface* other2,
                          ZArray<ZCollisionContact>& contacts) = 0;
    // For a mover whose reference point at the position puts it inside
    // this object's solid interior, where none of its pieces would stop a
    // sweep: moves the position to the nearest place out of it and answers
    // true. False, the position as it was, when the mover is not inside;
    // objects without such an interior (every one but the world's tiles)
    // always answer so.
    virtual bool PushOut(ZCollisionInterface* mover, ZVector3& position) { return false; }
    // Around the reference point.
    virtual void GetLocalBounds(ZCollisionBounds& out) const = 0;
    // The local bounds, moved by the faced offset (kBoundsOffset) and then
    // widened by the margin (kBoundsMargin) as the flags ask.
    virtual void GetBounds(ZCollisionBounds& out, u32 flags) const;
    // GetBounds widened by the span of two reference positions.
    virtual void GetSweptBounds(ZCollisionBounds& out, const ZVector3& from, const ZVector3& to, u32 flags) const;

    virtual bool HasNoOwner() const = 0;
    // False without the can-touch hook, else the hook's answer.
    virtual bool CanTouch(ZCollisionInterface* other, const ZCollisionContact* contact) = 0;
    // False without the is-blocking hook, else the hook's answer.
    virtual bool IsBlocking(ZCollisionInterface* other, const ZCollisionContact* contact) = 0;
    // False unless IsBlocking; then true without the blocks-contact hook,
    // else the hook's answer.
    virtual bool BlocksContact(ZCollisionInterface* other, const ZCollisionContact* contact) = 0;
    // The touch hooks with the three arguments as given (callers pass the
    // object itself first), or the hook's default.
    virtual bool OnTouchOther(ZCollisionInterface* self, ZCollisionInterface* other,
                              const ZCollisionContact* contact) = 0;
    virtual bool OnTouchedBy(ZCollisionInterface* self, ZCollisionInterface* other,
                             const ZCollisionContact* contact) = 0;
    // Raw calls of the other three hooks, or their defaults.
    virtual bool CallIsBlockingHook(ZCollisionInterface* a, ZCollisionInterface* b) = 0;
    virtual bool CallBlocksContactHook(ZCollisionInterface* a, ZCollisionInterface* b,
                                       const ZCollisionContact* contact) = 0;
    virtual bool CallCanTouchHook(ZCollisionInterface* a, ZCollisionInterface* b) = 0;

    virtual void SetOwner(ZCollisionOwner* owner) = 0;
    virtual ZCollisionOwner* GetOwner() const = 0;
    // Sets the defined response and the active one.
    virtual void SetResponse(i32 code) = 0;
    virtual i32 GetResponse() const = 0;
    virtual void SetActiveResponse(i32 code) = 0;
    virtual i32 GetActiveResponse() const = 0;
    virtual void SetFilter(u32 mask) = 0;
    virtual u32 GetFilter() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetExclusive(bool exclusive) = 0;
    virtual bool IsExclusive() const = 0;
    virtual void GetOffset(ZVector3& out) const = 0;
    virtual void SetOffset(const ZVector3& offset) = 0;
    // The offset mirrored by the facing of the owner's entity.
    virtual void GetFacedOffset(ZVector3& out) const = 0;
    // The faced offset plus the owner's position (the faced offset alone
    // without owner).
    virtual void GetWorldPosition(ZVector3& out) const = 0;

    // The entity of the owner's spatial component, or null.
    ZEntity* GetOwnerEntity() const;
};

class ZCollisionInstance : public ZCollisionInterface
{
    Z_DECLARE_TYPE(ZCollisionInstance, ZCollisionInterface)

public:
    bool PassesFilter(u32 options, u32 mask) const override { return (mask & Filter) != 0 && Enabled; }
    bool HasNoOwner() const override { return Owner == nullptr; }
    bool CanTouch(ZCollisionInterface* other, const ZCollisionContact* contact) override;
    bool IsBlocking(ZCollisionInterface* other, const ZCollisionContact* contact) override;
    bool BlocksContact(ZCollisionInterface* other, const ZCollisionContact* contact) override;
    bool OnTouchOther(ZCollisionInterface* self, ZCollisionInterface* other,
                      const ZCollisionContact* contact) override;
    bool OnTouchedBy(ZCollisionInterface* self, ZCollisionInterface* other, const ZCollisionContact* contact) override;
    bool CallIsBlockingHook(ZCollisionInterface* a, ZCollisionInterface* b) override;
    bool CallBlocksContactHook(ZCollisionInterface* a, ZCollisionInterface* b,
                               const ZCollisionContact* contact) override;
    bool CallCanTouchHook(ZCollisionInterface* a, ZCollisionInterface* b) override;

    void SetOwner(ZCollisionOwner* owner) override { Owner = owner; }
    ZCollisionOwner* GetOwner() const override { return Owner; }
    void SetResponse(i32 code) override
    {
        Response = code;
        SetActiveResponse(code);
    }
    i32 GetResponse() const override { return Response; }
    void SetActiveResponse(i32 code) override { ActiveResponse = code; }
    i32 GetActiveResponse() const override { return ActiveResponse; }
    void SetFilter(u32 mask) override { Filter = mask; }
    u32 GetFilter() const override { return Filter; }
    void SetEnabled(bool enabled) override { Enabled = enabled; }
    bool IsEnabled() const override { return Enabled; }
    void SetExclusive(bool exclusive) override { Exclusive = exclusive; }
    bool IsExclusive() const override { return Exclusive; }
    void GetOffset(ZVector3& out) const override { out = Offset; }
    void SetOffset(const ZVector3& offset) override { Offset = offset; }
    void GetFacedOffset(ZVector3& out) const override;
    void GetWorldPosition(ZVector3& out) const override;

    ZCallback TouchOtherHook;
    ZCallback TouchedByHook;
    ZCallback IsBlockingHook;
    ZCallback BlocksContactHook;
    ZCallback CanTouchHook;
    ZCollisionOwner* Owner = nullptr;
    i32 ActiveResponse = kResponseSlide;
    i32 Response = kResponseSlide;
    u32 Filter = 1;
    bool Enabled = true;
    ZVector3 Offset;
    // Enabled only while it is its collision component's current primitive.
    bool Exclusive = false;
};

// A point: no extent; it never overlaps anything and is swept against the
// other object's own geometry.
class ZCollisionPoint : public ZCollisionInstance
{
    Z_DECLARE_TYPE(ZCollisionPoint, ZCollisionInstance)

public:
    bool TestAgainst(ZArray<ZCollisionPiece>& pieces, ZCollisionInterface* other, ZCollisionInterface* other2,
                     const ZCollisionBounds& bounds) override;
    bool Overlaps(ZCollisionInterface* other, const ZVector3& otherPosition, ZCollisionInterface* other2,
                  ZArray<ZCollisionContact>& contacts) override
    {
        return false;
    }
    void GetLocalBounds(ZCollisionBounds& out) const override { out = ZCollisionBounds(); }
};

// An axis-aligned box around the reference point.
class ZCollisionBox : public ZCollisionInstance
{
    Z_DECLARE_TYPE(ZCollisionBox, ZCollisionInstance)

public:
    // Against a box: the four edges of the box grown by the other's half
    // extents; against a point: the box's own four edges; nothing else.
    bool TestAgainst(ZArray<ZCollisionPiece>& pieces, ZCollisionInterface* other, ZCollisionInterface* other2,
                     const ZCollisionBounds& bounds) override;
    // Boxes and points overlap this box when they touch it or reach into
    // it; one contact naming this box.
    bool Overlaps(ZCollisionInterface* other, const ZVector3& otherPosition, ZCollisionInterface* other2,
                  ZArray<ZCollisionContact>& contacts) override;
    // -|HalfExtents| to +|HalfExtents| (a NaN extent gives 0).
    void GetLocalBounds(ZCollisionBounds& out) const override;

    ZVector3 HalfExtents;
};

// A sphere around its owner's position (its offset is not applied), its
// radius scaled by the smallest scale factor of the owner.
class ZCollisionSphere : public ZCollisionInstance
{
    Z_DECLARE_TYPE(ZCollisionSphere, ZCollisionInstance)

public:
    bool TestAgainst(ZArray<ZCollisionPiece>& pieces, ZCollisionInterface* other, ZCollisionInterface* other2,
                     const ZCollisionBounds& bounds) override;
    bool Overlaps(ZCollisionInterface* other, const ZVector3& otherPosition, ZCollisionInterface* other2,
                  ZArray<ZCollisionContact>& contacts) override
    {
        return false;
    }
    void GetLocalBounds(ZCollisionBounds& out) const override;

    // The radius times the owner's smallest scale factor (1 without owner).
    f32 GetScaledRadius() const;

    f32 Radius = 0.0f;
};
