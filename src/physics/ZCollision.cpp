#include "physics/ZCollision.h"

#include <cmath>

#include "core/ZHandle.h"
#include "core/ZWorldUp.h"
#include "entity/ZEntity.h"
#include "physics/ZAttachmentComponent.h"
#include "physics/ZBasingComponent.h"
#include "physics/ZCollisionOwner.h"
#include "physics/ZCollisionWorld.h"
#include "physics/ZSpatialComponent.h"

namespace
{
f32 Dot(const ZVector3& a, const ZVector3& b)
{
    return ZVector3::Dot(a, b);
}

ZVector3 Cross(const ZVector3& a, const ZVector3& b)
{
    return ZVector3::Cross(a, b);
}

ZVector3 XY(const ZVector3& v)
{
    return ZVector3(v.x, v.y, 0.0f);
}

// Backs the time of a hit off the surface through P with normal n so the
// mover stays the margin m away from it; never below 0. The hit stands
// only while the time is at most 1.
bool BackOff(f32& t, const ZVector3& p, const ZVector3& n, const ZVector3& s, const ZVector3& e, f32 m)
{
    const f32 den = Dot(e, n) - Dot(s, n);
    if (den != 0.0f && den == den)
    {
        const f32 backed = (Dot(p, n) + m - Dot(s, n)) / den;
        if (backed < t)
            t = backed;
    }
    if (t < 0.0f)
        t = 0.0f;
    return t <= 1.0f;
}

// A start that lies behind the segment by no more than the skin, twice the
// margin (drift, or a body that fits its gap exactly and stands the margin
// off the other side), is stopped where it stands rather than let through.
bool SweepSegment(const ZCollisionPiece& piece, const ZVector3& s, const ZVector3& e, f32 m,
                  ZCollisionContact& out)
{
    const ZVector3 p0 = piece.Vec(0);
    const ZVector3 p1 = piece.Vec(3);
    const ZVector3 u = (p1 - p0).Normalized();
    const ZVector3 n(u.y, -u.x, 0.0f);
    const ZVector3 d = e - s;
    const f32 den = Dot(n, d);
    if (!(den < 0.0f))
        return false;
    const f32 behind = Dot(n, p0) - Dot(n, s);
    if (!(behind <= 2.0f * m))
        return false;
    f32 t = behind > 0.0f ? 0.0f : behind / den;
    const ZVector3 hit = s + d * t;
    if (!BackOff(t, hit, n, s, e, m))
        return false;
    const ZVector3 backed = s + d * t;
    const ZVector3 along = p1 - p0;
    const ZVector3 back = p0 - p1;
    const bool pastStart = Dot(hit - p0, along) >= 0.0f || Dot(backed - p0, along) >= 0.0f;
    const bool beforeEnd = Dot(hit - p1, back) >= 0.0f || Dot(backed - p1, back) >= 0.0f;
    if (!pastStart || !beforeEnd)
        return false;
    out.Point = backed;
    out.ResponseNormal = n;
    out.Time = t;
    return true;
}

bool SweepCircle(const ZCollisionPiece& piece, const ZVector3& s, const ZVector3& e, f32 m, ZCollisionContact& out)
{
    const ZVector3 c = piece.Vec(0);
    const f32 r = piece.Data[3];
    const ZVector3 d = e - s;
    const ZVector3 d2 = XY(d);
    const ZVector3 m2 = XY(c - s);
    const f32 a = Dot(d2, d2);
    const f32 b = Dot(m2, d2);
    const f32 k = b * b - a * (Dot(m2, m2) - r * r);
    const f32 root = std::sqrt(k);
    const f32 t1 = (b + root) / a;
    const f32 t2 = (b - root) / a;
    f32 t = t1 < t2 ? t1 : t2;
    if (!(t >= 0.0f)) // also a time that is not a number
        return false;
    const ZVector3 hit = s + d * t;
    const ZVector3 n = XY(hit - c).Normalized();
    if (!BackOff(t, hit, n, s, e, m))
        return false;
    out.Point = s + d * t;
    out.ResponseNormal = n;
    out.Time = t;
    return true;
}

bool SweepTriangle(const ZCollisionPiece& piece, const ZVector3& s, const ZVector3& e, f32 m,
                   ZCollisionContact& out)
{
    const ZVector3 a = piece.Vec(0);
    const ZVector3 b = piece.Vec(3);
    const ZVector3 c = piece.Vec(6);
    const ZVector3 n = Cross((b - a).Normalized(), (c - a).Normalized()).Normalized();
    const ZVector3 d = e - s;
    const f32 den = Dot(n, d);
    if (!(den < 0.0f))
        return false;
    f32 t = (Dot(n, a) - Dot(n, s)) / den;
    if (!(t >= 0.0f))
        return false;
    const ZVector3 hit = s + d * t;
    if (!BackOff(t, hit, n, s, e, m))
        return false;
    // Inside all three edges (inclusive), judged at the surface point.
    if (Dot(Cross(b - a, hit - a), n) < 0.0f || Dot(Cross(c - b, hit - b), n) < 0.0f ||
        Dot(Cross(a - c, hit - c), n) < 0.0f)
        return false;
    out.Point = s + d * t;
    out.ResponseNormal = n;
    out.Time = t;
    return true;
}

bool SweepCapsule(const ZCollisionPiece& piece, const ZVector3& s, const ZVector3& e, f32 m,
                  ZCollisionContact& out)
{
    const ZVector3 p0 = piece.Vec(0);
    const ZVector3 p1 = piece.Vec(3);
    const f32 r = piece.Data[6];
    const ZVector3 axis = (p1 - p0).Normalized();
    const ZVector3 d = e - s;
    const ZVector3 dr = d - axis * Dot(d, axis);
    const ZVector3 w = (s - p0) - axis * Dot(s - p0, axis);
    const f32 qa = Dot(dr, dr);
    const f32 qb = 2.0f * Dot(w, dr);
    const f32 qc = Dot(w, w) - r * r;
    const f32 disc = qb * qb - 4.0f * qa * qc;
    if (!(disc >= 0.0f) || !(qa > 0.0f))
        return false;
    f32 t = (-qb - std::sqrt(disc)) / (2.0f * qa);
    if (!(t >= 0.0f))
        return false;
    const ZVector3 hit = s + d * t;
    const ZVector3 radial = (hit - p0) - axis * Dot(hit - p0, axis);
    const ZVector3 n = radial.Normalized();
    if (!BackOff(t, hit, n, s, e, m))
        return false;
    // Between the two end points along the axis (inclusive).
    const f32 along = Dot(hit - p0, axis);
    if (along < 0.0f || along > (p1 - p0).Length())
        return false;
    out.Point = s + d * t;
    out.ResponseNormal = n;
    out.Time = t;
    return true;
}

ZRTTIBase* Resolve(const ZHandle& handle)
{
    return ZHandleTable::GetInstance()->Resolve(handle);
}

// Rule 4 of the skip rule: mover and candidate belong together.
bool BelongTogether(ZCollisionInterface* mover, ZCollisionInterface* candidate)
{
    ZCollisionOwner* moverOwner = mover->GetOwner();
    ZCollisionOwner* candidateOwner = candidate->GetOwner();
    ZSpatialComponent* a = moverOwner ? moverOwner->GetSpatialComponent() : nullptr;
    ZSpatialComponent* b = candidateOwner ? candidateOwner->GetSpatialComponent() : nullptr;
    ZEntity* moverEntity = a ? a->GetOwner() : nullptr;
    ZEntity* candidateEntity = b ? b->GetOwner() : nullptr;
    if (!moverEntity || !candidateEntity)
        return false;
    if (a == b || moverEntity == candidateEntity)
        return true;
    ZBasingComponent* moverBasing = moverEntity->GetComponent<ZBasingComponent>();
    ZBasingComponent* candidateBasing = moverBasing ? candidateEntity->GetComponent<ZBasingComponent>() : nullptr;
    if (!candidateBasing)
        return false;
    if (candidateBasing->Base == moverEntity)
        return true;
    return moverBasing->Base == candidateEntity && moverEntity->GetComponent<ZAttachmentComponent>() != nullptr;
}

// Whether the inner box lies within the outer one in x and y.
bool ContainsXY(const ZCollisionBounds& outer, const ZCollisionBounds& inner)
{
    return outer.Min.x <= inner.Min.x && outer.Min.y <= inner.Min.y && inner.Max.x <= outer.Max.x &&
           inner.Max.y <= outer.Max.y;
}

// The candidates whose filter shares a bit with the mask and whose bounds
// meet the area (in list order). The others would fail the skip rule's
// filter test anyway, which every pass still runs in full.
void GatherNear(const ZArray<ZCollisionInterface*>& candidates, const ZCollisionBounds& area, u32 mask,
                ZArray<ZCollisionInterface*>& near)
{
    near.Reset();
    for (u32 i = 0; i < candidates.Count(); ++i)
    {
        ZCollisionInterface* candidate = candidates[i];
        if (!(candidate->GetFilter() & mask))
            continue;
        ZVector3 p;
        candidate->GetWorldPosition(p);
        ZCollisionBounds bounds;
        candidate->GetSweptBounds(bounds, p, p, ZCollisionInterface::kBoundsMargin);
        if (bounds.OverlapsXY(area))
            near.Add(candidate);
    }
}

ZArray<ZCollisionPiece>& PieceScratch()
{
    static ZArray<ZCollisionPiece> pieces;
    pieces.SetNoShrink(true);
    return pieces;
}

bool SamePiece(const ZCollisionPiece& a, const ZCollisionPiece& b)
{
    if (a.Kind != b.Kind)
        return false;
    for (u32 i = 0; i < 12; ++i)
        if (a.Data[i] != b.Data[i])
            return false;
    return true;
}

// Whether the list records the piece of the candidate as a touch (a
// contact that did not stop the path).
bool TouchedBefore(const ZArray<ZCollisionContact>& contacts, ZCollisionInterface* mover,
                   ZCollisionInterface* candidate, const ZCollisionPiece& piece)
{
    const u32 id = candidate->GetHandleId();
    for (u32 i = 0; i < contacts.Count(); ++i)
        if (contacts[i].Other.GetId() == id && SamePiece(contacts[i].Piece, piece) &&
            !candidate->BlocksContact(mover, &contacts[i]))
            return true;
    return false;
}

// Sweeps s..e against every piece of one candidate that the contacts do not
// record as a touch already; the best contact so far is replaced by an
// earlier one the candidate accepts.
void SweepCandidate(ZCollisionInterface* mover, ZCollisionInterface* candidate, const ZVector3& s,
                    const ZVector3& e, const ZCollisionBounds& moverBounds,
                    const ZArray<ZCollisionContact>& contacts, ZCollisionContact& best)
{
    ZArray<ZCollisionPiece>& pieces = PieceScratch();
    pieces.Reset();
    candidate->TestAgainst(pieces, mover, mover, moverBounds);
    const u32 id = candidate->GetHandleId();
    bool listed = false;
    for (u32 i = 0; i < contacts.Count() && !listed; ++i)
        listed = contacts[i].Other.GetId() == id;
    for (u32 i = 0; i < pieces.Count(); ++i)
    {
        ZCollisionContact c;
        if (!ZCollision::SweepPiece(pieces[i], s, e, c))
            continue;
        if (listed && TouchedBefore(contacts, mover, candidate, pieces[i]))
            continue;
        c.SurfaceNormal = c.ResponseNormal;
        if (!(c.Time < best.Time))
            continue;
        c.Other = ZHandle::FromObject(candidate);
        c.Piece = pieces[i];
        const bool touchOnly = candidate->CanTouch(mover, &c) && !candidate->IsBlocking(mover, &c);
        if (!touchOnly && !candidate->BlocksContact(mover, &c))
            continue;
        best = c;
        if (ZCollisionOwner* owner = mover->GetOwner())
            owner->OnContactCandidate(best);
    }
    pieces.Reset();
}
} // namespace

bool ZCollision::SweepPiece(const ZCollisionPiece& piece, const ZVector3& s, const ZVector3& e,
                            ZCollisionContact& out)
{
    const f32 m = ZCollisionWorld::GetMargin();
    switch (piece.Kind)
    {
    case ZCollisionPiece::kSegment: return SweepSegment(piece, s, e, m, out);
    case ZCollisionPiece::kCircle: return SweepCircle(piece, s, e, m, out);
    case ZCollisionPiece::kTriangle: return SweepTriangle(piece, s, e, m, out);
    case ZCollisionPiece::kCapsule: return SweepCapsule(piece, s, e, m, out);
    default: return false;
    }
}

bool ZCollision::ShouldSkipCandidate(const ZArray<ZCollisionContact>& contacts, ZCollisionInterface* mover,
                                     const ZCollisionBounds& moverBounds, u32 options, u32 mask,
                                     ZCollisionInterface* candidate)
{
    if (candidate == mover || candidate->HasNoOwner() || !candidate->PassesFilter(options, mask))
        return true;
    ZVector3 p;
    candidate->GetWorldPosition(p);
    ZCollisionBounds bounds;
    candidate->GetSweptBounds(bounds, p, p, ZCollisionInterface::kBoundsMargin);
    if (!bounds.OverlapsXY(moverBounds))
        return true;
    const u32 id = candidate->GetHandleId();
    for (u32 i = 0; i < contacts.Count(); ++i)
    {
        if (contacts[i].Other.GetId() == id && !candidate->IsBlocking(mover, &contacts[i]))
        {
            // A candidate whose answer depends on the piece (the world's
            // tiles) stays for its other pieces.
            if (!candidate->IsBlocking(mover, nullptr))
                return true;
            break;
        }
    }
    return BelongTogether(mover, candidate);
}

bool ZCollision::SweepInstance(ZCollisionInterface* mover, const ZVector3& start, const ZVector3& end,
                               const ZArray<ZCollisionInterface*>& candidates, ZArray<ZCollisionContact>& contacts,
                               u32 options, u32 mask)
{
    ZVector3 faced;
    mover->GetFacedOffset(faced);
    ZVector3 s = start + faced;
    ZVector3 e = end + faced;
    const u32 first = contacts.Count();
    const f32 margin = ZCollisionWorld::GetMargin();
    i32 blocking = 0;

    // The passes after a contact search the rest of the path, which stays
    // near the first: the candidates whose bounds meet a wider area around
    // the path are gathered once (in list order) and every pass whose
    // bounds lie within that area looks at them alone; one that leaves it
    // gathers anew. The skip rule still runs in full for each candidate.
    static ZArray<ZCollisionInterface*> near;
    near.SetNoShrink(true);
    bool gathered = false;
    ZCollisionBounds area;

    for (;;)
    {
        ZCollisionContact best;
        ZCollisionBounds moverBounds;
        mover->GetSweptBounds(moverBounds, s, e, ZCollisionInterface::kBoundsMargin);
        if (!gathered || !ContainsXY(area, moverBounds))
        {
            const f32 reach = (e - s).Length() + margin;
            area.Min = moverBounds.Min - ZVector3(reach, reach, 0.0f);
            area.Max = moverBounds.Max + ZVector3(reach, reach, 0.0f);
            GatherNear(candidates, area, mask, near);
            gathered = true;
        }
        for (u32 i = 0; i < near.Count(); ++i)
        {
            ZCollisionInterface* candidate = near[i];
            if (!ShouldSkipCandidate(contacts, mover, moverBounds, options, mask, candidate))
                SweepCandidate(mover, candidate, s, e, moverBounds, contacts, best);
        }
        if (!(best.Time <= 1.0f))
            break;

        contacts.Add(best);
        ZCollisionInterface* other = DynamicCast<ZCollisionInterface>(Resolve(best.Other));
        const bool blocks = other && other->BlocksContact(mover, &best);
        if (blocks)
            ++blocking;
        const ZVector3 d = e - s;
        ZVector3 advance = d * best.Time;
        const ZVector3 rest = d - advance;
        if (blocking >= kMaxBlockingContacts)
        {
            e = s + advance;
            break;
        }
        if (!blocks)
            continue;

        const ZVector3 normal = best.SurfaceNormal;
        const ZVector3 p = rest.ProjectOnto(normal);
        ZVector3 next;
        switch (mover->GetActiveResponse())
        {
        case kResponseSlide:
        case kResponseRedirect:
        {
            const ZVector3 along = rest - p;
            const ZVector3 full = along.Normalized() * rest.Length();
            const ZVector3 alongUp = along.ProjectOnto(WorldUp);
            const ZVector3 alongSide = along - alongUp;
            const ZVector3 fullUp = full.ProjectOnto(WorldUp);
            const ZVector3 fullSide = full - fullUp;
            f32 horizontal = 0.0f;
            f32 vertical = 0.0f;
            if (ZCollisionOwner* owner = mover->GetOwner())
                owner->AdjustSlideFactors(&horizontal, &vertical, false);
            const ZVector3 g =
                ZVector3::Lerp(alongUp, fullUp, vertical) + ZVector3::Lerp(alongSide, fullSide, horizontal);
            next = g - g.ProjectOnto(normal);
            break;
        }
        case kResponseBounce: next = rest - p * 2.0f; break;
        case kResponsePenetrate:
            // On through the surface, beyond the skin that would stop the
            // mover again at once.
            advance = advance + d.Normalized() * (2.0f * margin + ZCollisionWorld::GetSkin());
            next = e - (s + advance);
            break;
        default: next = ZVector3(); break;
        }
        if (options & kOptionStopAtContact)
            next = ZVector3();
        s = s + advance;
        e = s + next;
    }

    near.Reset();
    ZCollisionContact last;
    last.Point = e;
    contacts.Add(last);
    // Owner positions again, for the records of this sweep only: records
    // the caller had in the list are already owner positions.
    for (u32 i = first; i < contacts.Count(); ++i)
        contacts[i].Point = contacts[i].Point - faced;
    return contacts.Count() - first == 1;
}

bool ZCollision::PushOut(ZCollisionInterface* mover, ZVector3& position,
                         const ZArray<ZCollisionInterface*>& candidates, u32 options, u32 mask)
{
    static const ZArray<ZCollisionContact> none;
    ZVector3 faced;
    mover->GetFacedOffset(faced);
    ZVector3 p = position + faced;
    bool moved = false;
    for (u32 i = 0; i < candidates.Count(); ++i)
    {
        // The skip rule is asked only of a candidate the mover is inside:
        // most moves end outside every one.
        ZCollisionInterface* candidate = candidates[i];
        ZVector3 out = p;
        if (!(candidate->GetFilter() & mask) || !candidate->PushOut(mover, out))
            continue;
        ZCollisionBounds moverBounds;
        mover->GetSweptBounds(moverBounds, p, p, ZCollisionInterface::kBoundsMargin);
        if (ShouldSkipCandidate(none, mover, moverBounds, options, mask, candidate))
            continue;
        p = out;
        moved = true;
    }
    if (moved)
        position = p - faced;
    return moved;
}

bool ZCollision::QueryOverlaps(ZCollisionInterface* mover, const ZVector3& position,
                               const ZArray<ZCollisionInterface*>& candidates, ZArray<ZCollisionContact>& contacts,
                               u32 options, u32 mask)
{
    ZVector3 faced;
    mover->GetFacedOffset(faced);
    const ZVector3 p = position + faced;
    ZCollisionBounds moverBounds;
    mover->GetSweptBounds(moverBounds, p, p, ZCollisionInterface::kBoundsMargin);
    for (u32 i = 0; i < candidates.Count(); ++i)
    {
        ZCollisionInterface* candidate = candidates[i];
        if (!ShouldSkipCandidate(contacts, mover, moverBounds, options, mask, candidate))
            candidate->Overlaps(mover, p, mover, contacts);
    }
    return contacts.Count() != 0;
}
