// How a collision object reaches the thing that places it in the world.
//
// Every collision object may have one owner; the spatial component is the
// one implementation. The owner answers where the object stands and is told
// of the contacts a sweep accepts for it.
#pragma once

#include "core/ZMath.h"
#include "core/ZTypes.h"

class ZSpatialComponent;
struct ZCollisionContact;

class ZCollisionOwner
{
public:
    virtual ~ZCollisionOwner() = default;

    virtual void GetPosition(ZVector3& out) = 0;
    virtual void GetRotation(ZQuaternion& out) = 0;
    virtual void GetScale(ZVector3& out) = 0;
    virtual ZSpatialComponent* GetSpatialComponent() = 0;
    // A sweep has made the contact its best so far; the owner may replace
    // its response normal (never its surface normal).
    virtual void OnContactCandidate(ZCollisionContact& contact) = 0;
    // The blend factors with which a slide turns the remaining movement
    // along the surface (both start at 0).
    virtual void AdjustSlideFactors(f32* horizontal, f32* vertical, bool fromVelocity) = 0;
};
