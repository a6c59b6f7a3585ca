// The records that collision tests pass around: a piece of collision
// geometry and a contact.
#pragma once

#include <limits>

#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZMath.h"
#include "core/ZTypes.h"

// Response codes of collision objects: how a mover's path and velocity
// continue after a blocking contact.
enum ZCollisionResponse : i32
{
    kResponseStop = 0,
    kResponseSlide = 1,
    kResponseRedirect = 2,
    kResponseBounce = 3,
    kResponsePenetrate = 4,
};

// One piece of geometry a candidate hands to a sweep, already grown by the
// mover's shape. Data holds the kind's values in this order, the rest 0:
//   kCircle    centre (3), radius
//   kCapsule   end points p0 (3), p1 (3), radius
//   kTriangle  corners a (3), b (3), c (3)
//   kSegment   end points p0 (3), p1 (3); hit only from the side its
//              outward normal (u.y, -u.x, 0), u = p1 - p0 normalised, faces
// Kind 0, kNothing and any other value are never hit.
struct ZCollisionPiece
{
    enum : u32
    {
        kCircle = 1,
        kCapsule = 2,
        kTriangle = 3,
        kNothing = 4,
        kSegment = 5,
    };

    u32 Kind = 0;
    f32 Data[12] = {};
    // The tile-type name of a tile edge; the empty hashed string otherwise.
    ZHashedString TileType;
    bool HasFriction = false;
    f32 Friction = 0.0f;

    ZVector3 Vec(u32 index) const { return ZVector3(Data[index], Data[index + 1], Data[index + 2]); }
    void SetVec(u32 index, const ZVector3& v)
    {
        Data[index] = v.x;
        Data[index + 1] = v.y;
        Data[index + 2] = v.z;
    }
};

// One contact of a sweep or an overlap query.
struct ZCollisionContact
{
    // The collision object that was hit or overlapped.
    ZHandle Other;
    // Sweeps: where the mover's owner stands at the time of impact.
    ZVector3 Point;
    // Unit normal of the surface, toward the mover; the mover's owner may
    // replace it when it is told of the contact.
    ZVector3 ResponseNormal;
    // The normal as the shape test found it; never changed afterwards.
    ZVector3 SurfaceNormal;
    // Fraction of the attempted movement at which the contact happens.
    f32 Time = std::numeric_limits<f32>::infinity();
    f32 Depth = 0.0f;
    ZCollisionPiece Piece;
};
