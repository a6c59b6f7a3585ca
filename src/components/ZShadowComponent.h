// The shadow component: a drop shadow under its entity.
//
// The component is a render object: a drawable hung under it (Child, which
// it owns) asks it for "wvpMat", and it answers with the shadow's world
// matrix times the camera's view-projection. The shadow lies on the first
// surface found by a point probe swept 100 units down (along -z) from the
// entity's drawn position, turned to that surface, or at the entity itself
// when nothing is below; either way it sits the collision margin lower and
// takes the entity's drawn scale times Scale. A frozen shadow keeps the
// matrix it had when it was frozen ("rest" freezes it, a pickup thaws it).
// Other parameters go up its parent chain. Data name "Shadow"; no keys of
// its own and no state.
#pragma once

#include "core/ZMath.h"
#include "core/ZTypes.h"
#include "entity/ZSerialComponent.h"
#include "render/ZShader.h"

class ZCollisionPoint;
class ZEntity;

// The camera's view-projection for drawables of the entity: the camera of
// its camera component; false when it has none (or the component holds no
// camera).
bool GetEntityViewProjection(ZEntity* entity, ZMatrix4& out);

class ZShadowComponent : public ZSerialComponent, public ZRenderObject
{
    Z_DECLARE_TYPE(ZShadowComponent, ZSerialComponent)

public:
    ZShadowComponent();
    ~ZShadowComponent() override;

    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    // Freezing a shadow that follows captures its current matrix first;
    // any other call only stores the flag.
    void SetFrozen(bool frozen);

    // The shadow's world matrix now (the identity without a spatial
    // component).
    ZMatrix4 ComputeTransform();

    // The turn that lays the shadow on a surface of the normal: rows Y', X',
    // N with X' = N x (1, 0, 0) and Y' = X' x N, normalised (the identity
    // for the flat ground's (0, 0, 1)).
    static ZQuaternion SurfaceRotation(const ZVector3& normal);

    // "wvpMat": see above; others up the parent chain (false at its top).
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    f32 Scale = 1.0f;
    bool Frozen = false;
    ZMatrix4 FrozenTransform = ZMatrix4::Identity();
    // The drawable that shows the shadow; owned, may be null.
    ZDrawable* Child = nullptr;
    // The point swept down to find the ground; owned.
    ZCollisionPoint* Probe = nullptr;
};
