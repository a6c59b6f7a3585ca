/*
 * Builds the geometry and bounds that sweeps and overlap queries use for boxes, spheres and
 * points, and passes touch and blocking questions on to the hooks set on each object. An object
 * enters the registry when it is constructed and leaves it when it is destroyed. Its place is read
 * from the owner on each query, with the offset mirrored by facing where that applies, so no
 * position is stored here. Pair tests run by double dispatch: a shape checks the other's type and
 * either appends pieces grown by the other's size or hands the test over with the roles swapped.
 */
#include "physics/ZCollisionInstance.h"

#include <cmath>

#include "physics/ZCollisionOwner.h"
#include "physics/ZCollisionWorld.h"
#include "physics/ZPhysicsGameplayHooks.h"
#include "physics/ZSpatialComponent.h"

namespace
{
// The type test that must come before each static_cast below; a null object answers false, so
// callers need no null check of their own.
template <class T>
bool IsOf(const ZCollisionInterface* object)
{
    u32 id;
    return object && object->IsA(*T::StaticTypeId(&id));
}

// |v|, and 0 for NaN.
f32 AbsExtent(f32 v)
{
    const f32 a = std::fabs(v);
    // NaN is the one value that differs from itself, so it fails this comparison and becomes 0
    // instead of spreading into the bounds.
    return a == a ? a : 0.0f;
}

f32 SmallestScale(const ZCollisionOwner* owner)
{
    if (!owner)
        return 1.0f;
    ZVector3 scale;
    // GetScale is not const in the owner interface, while the radius is asked for from const
    // methods; hence the cast.
    const_cast<ZCollisionOwner*>(owner)->GetScale(scale);
    f32 s = scale.x < scale.y ? scale.x : scale.y;
    return s < scale.z ? s : scale.z;
}

ZCollisionPiece Segment(const ZVector3& p0, const ZVector3& p1)
{
    ZCollisionPiece piece;
    piece.Kind = ZCollisionPiece::kSegment;
    piece.SetVec(0, p0);
    piece.SetVec(3, p1);
    return piece;
}
} // namespace

ZPhysicsGameplayHooks& PhysicsGameplayHooks()
{
    // Built on the first call and shared by reference, so a hook set through one call is seen by
    // later ones.
    static ZPhysicsGameplayHooks hooks;
    return hooks;
}

// ---- ZCollisionInterface -----------------------------------------------------

ZCollisionInterface::ZCollisionInterface()
{
    // The derived parts do not exist yet at this point, so registration must not call the object's
    // pure virtual methods.
    ZCollisionWorld::GetInstance()->Register(this);
}

ZCollisionInterface::~ZCollisionInterface()
{
    // GetExisting may answer null, in which case there is no list left to leave.
    if (ZCollisionWorld* world = ZCollisionWorld::GetExisting())
        world->Unregister(this);
}

void ZCollisionInterface::GetBounds(ZCollisionBounds& out, u32 flags) const
{
    GetLocalBounds(out);
    if (flags & kBoundsOffset)
    {
        ZVector3 offset;
        GetFacedOffset(offset);
        out.Min = out.Min + offset;
        out.Max = out.Max + offset;
    }
    if (flags & kBoundsMargin)
    {
        const f32 m = ZCollisionWorld::GetMargin();
        const ZVector3 margin(m, m, m);
        out.Min = out.Min - margin;
        out.Max = out.Max + margin;
    }
}

void ZCollisionInterface::GetSweptBounds(ZCollisionBounds& out, const ZVector3& from, const ZVector3& to,
                                         u32 flags) const
{
    // The box at rest is stretched by the path: with x bounds -5 to 5, a move from x 0 to x 20
    // gives -5 to 25.
    GetBounds(out, flags);
    out.Min = out.Min + ZVector3(from.x < to.x ? from.x : to.x, from.y < to.y ? from.y : to.y,
                                 from.z < to.z ? from.z : to.z);
    out.Max = out.Max + ZVector3(from.x > to.x ? from.x : to.x, from.y > to.y ? from.y : to.y,
                                 from.z > to.z ? from.z : to.z);
}

ZEntity* ZCollisionInterface::GetOwnerEntity() const
{
    ZCollisionOwner* owner = GetOwner();
    ZSpatialComponent* spatial = owner ? owner->GetSpatialComponent() : nullptr;
    return spatial ? spatial->GetOwner() : nullptr;
}

// ---- ZCollisionInstance ------------------------------------------------------

bool ZCollisionInstance::CanTouch(ZCollisionInterface* other, const ZCollisionContact* contact)
{
    return CanTouchHook.IsSet() && CanTouchHook.Call(this, other);
}

bool ZCollisionInstance::IsBlocking(ZCollisionInterface* other, const ZCollisionContact* contact)
{
    return IsBlockingHook.IsSet() && IsBlockingHook.Call(this, other);
}

bool ZCollisionInstance::BlocksContact(ZCollisionInterface* other, const ZCollisionContact* contact)
{
    // The general question comes first: a refusal here means the per-contact hook is not asked at
    // all.
    if (!IsBlocking(other, nullptr))
        return false;
    if (!BlocksContactHook.IsSet())
        return true;
    return BlocksContactHook.Call(this, other, const_cast<ZCollisionContact*>(contact));
}

bool ZCollisionInstance::OnTouchOther(ZCollisionInterface* self, ZCollisionInterface* other,
                                      const ZCollisionContact* contact)
{
    // Unlike CanTouch, this does not test IsSet first; without a hook the answer is the callback's
    // own default. The cast is needed because the hook takes a non-const contact.
    return TouchOtherHook.Call(self, other, const_cast<ZCollisionContact*>(contact));
}

bool ZCollisionInstance::OnTouchedBy(ZCollisionInterface* self, ZCollisionInterface* other,
                                     const ZCollisionContact* contact)
{
    return TouchedByHook.Call(self, other, const_cast<ZCollisionContact*>(contact));
}

bool ZCollisionInstance::CallIsBlockingHook(ZCollisionInterface* a, ZCollisionInterface* b)
{
    return IsBlockingHook.Call(a, b);
}

bool ZCollisionInstance::CallBlocksContactHook(ZCollisionInterface* a, ZCollisionInterface* b,
                                               const ZCollisionContact* contact)
{
    return BlocksContactHook.Call(a, b, const_cast<ZCollisionContact*>(contact));
}

bool ZCollisionInstance::CallCanTouchHook(ZCollisionInterface* a, ZCollisionInterface* b)
{
    return CanTouchHook.Call(a, b);
}

void ZCollisionInstance::GetFacedOffset(ZVector3& out) const
{
    out = Offset;
    // A zero offset stays zero whatever the facing: no look-up needed.
    if (Offset.x == 0.0f && Offset.y == 0.0f && Offset.z == 0.0f)
        return;
    ZEntity* entity = GetOwnerEntity();
    ZVector3 scale;
    // Without the game's facing hook, or when it answers false, the offset stays as defined. With
    // an x scale of -1, an offset of 4 becomes -4.
    if (entity && PhysicsGameplayHooks().facingScale && PhysicsGameplayHooks().facingScale(entity, scale))
        out = ZVector3(Offset.x * scale.x, Offset.y * scale.y, Offset.z * scale.z);
}

void ZCollisionInstance::GetWorldPosition(ZVector3& out) const
{
    GetFacedOffset(out);
    if (Owner)
    {
        ZVector3 position;
        Owner->GetPosition(position);
        out = out + position;
    }
}

// ---- Shapes ------------------------------------------------------------------

bool ZCollisionPoint::TestAgainst(ZArray<ZCollisionPiece>& pieces, ZCollisionInterface* other,
                                  ZCollisionInterface* other2, const ZCollisionBounds& bounds)
{
    // Two points would hand the test back and forth without end, so that pair stops here.
    if (!other || IsOf<ZCollisionPoint>(other))
        return false;
    return other->TestAgainst(pieces, this, other2, bounds);
}

bool ZCollisionBox::TestAgainst(ZArray<ZCollisionPiece>& pieces, ZCollisionInterface* other,
                                ZCollisionInterface* other2, const ZCollisionBounds& bounds)
{
    ZVector3 h;
    // Growing this box by the mover's half extents lets the mover be swept as a single point: 8
    // against 4 gives edges 12 from the centre.
    if (IsOf<ZCollisionBox>(other))
        h = HalfExtents + static_cast<ZCollisionBox*>(other)->HalfExtents;
    else if (IsOf<ZCollisionPoint>(other))
        h = HalfExtents;
    else
        return true;
    ZVector3 p;
    GetWorldPosition(p);
    const f32 z = p.z + h.z;
    const ZVector3 c0(p.x - h.x, p.y - h.y, z);
    const ZVector3 c1(p.x + h.x, p.y - h.y, z);
    const ZVector3 c2(p.x + h.x, p.y + h.y, z);
    const ZVector3 c3(p.x - h.x, p.y + h.y, z);
    // The corner order matters, since a segment is hit only from the side its normal (u.y, -u.x)
    // faces. From c0 to c1, u is (1, 0) and the normal (0, -1), away from the box; the other three
    // edges face outward in the same way.
    pieces.Add(Segment(c0, c1));
    pieces.Add(Segment(c1, c2));
    pieces.Add(Segment(c2, c3));
    pieces.Add(Segment(c3, c0));
    return true;
}

bool ZCollisionBox::Overlaps(ZCollisionInterface* other, const ZVector3& q, ZCollisionInterface* other2,
                             ZArray<ZCollisionContact>& contacts)
{
    ZVector3 o;
    // For a point o stays zero, so the test below becomes point in box.
    if (IsOf<ZCollisionBox>(other))
        o = static_cast<ZCollisionBox*>(other)->HalfExtents;
    else if (!IsOf<ZCollisionPoint>(other))
        return false;
    ZVector3 p;
    GetWorldPosition(p);
    const ZVector3& h = HalfExtents;
    // Equality counts as overlap: half extents 8 and 4 meet at a distance of 12 but not at 13. The
    // z values are not compared.
    const bool overlap = p.x - h.x <= q.x + o.x && p.y - h.y <= q.y + o.y && p.x + h.x >= q.x - o.x &&
                         p.y + h.y >= q.y - o.y;
    if (!overlap)
        return false;
    ZCollisionContact contact;
    // Only Other is filled in; the normals, depth and time keep their defaults, so callers must
    // not read them as results.
    contact.Other = ZHandle::FromObject(this);
    contacts.Add(contact);
    return true;
}

void ZCollisionBox::GetLocalBounds(ZCollisionBounds& out) const
{
    const ZVector3 h(AbsExtent(HalfExtents.x), AbsExtent(HalfExtents.y), AbsExtent(HalfExtents.z));
    out.Min = ZVector3() - h;
    out.Max = h;
}

f32 ZCollisionSphere::GetScaledRadius() const
{
    return Radius * SmallestScale(Owner);
}

bool ZCollisionSphere::TestAgainst(ZArray<ZCollisionPiece>& pieces, ZCollisionInterface* other,
                                   ZCollisionInterface* other2, const ZCollisionBounds& bounds)
{
    // Swaps the roles, so the box decides what the pair yields.
    if (IsOf<ZCollisionBox>(other))
        return other->TestAgainst(pieces, this, other2, bounds);
    if (!IsOf<ZCollisionSphere>(other))
        return true;
    ZVector3 centre;
    if (Owner)
        Owner->GetPosition(centre);
    ZCollisionPiece piece;
    piece.Kind = ZCollisionPiece::kCircle;
    piece.SetVec(0, centre);
    // The radii are added so that the other sphere can be swept as a point: scaled radii 3 and 2
    // give a circle of 5.
    piece.Data[3] = GetScaledRadius() + static_cast<ZCollisionSphere*>(other)->GetScaledRadius();
    pieces.Add(piece);
    return true;
}

void ZCollisionSphere::GetLocalBounds(ZCollisionBounds& out) const
{
    // Uses the scaled radius, as the pieces do, so the bounds follow a change of the owner's
    // scale.
    const f32 r = GetScaledRadius();
    out.Min = ZVector3(-r, -r, -r);
    out.Max = ZVector3(r, r, r);
}
