// The melee component: a close-combat hit area and the swing that shows it.
//
// It owns a hit sphere (radius 0.8, penetrating) from construction on and,
// as a render object, answers "wvpMat" for a drawable hung under it
// (Child, owned) with the swing's matrix: while SwingState is 2 a shape two
// units long sits one unit out from the entity and turns about z from
// -0.3 pi to 0.3 pi over the swing, full size in its middle and 0.35 of it
// at the ends; otherwise it collapses to a point. The matrix follows the
// entity's drawn transform (the identity frame without a spatial
// component) and is multiplied by the camera's view-projection (left out
// without a camera component). Other parameters go up the parent chain.
// Data name "Melee"; no keys and no state.
#pragma once

#include "core/ZMath.h"
#include "core/ZTypes.h"
#include "entity/ZSerialComponent.h"
#include "render/ZShader.h"

class ZCollisionSphere;

class ZMeleeComponent : public ZSerialComponent, public ZRenderObject
{
    Z_DECLARE_TYPE(ZMeleeComponent, ZSerialComponent)

public:
    ZMeleeComponent();
    ~ZMeleeComponent() override;

    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    // The swing's world matrix at SwingElapsed of SwingDuration.
    ZMatrix4 ComputeSwingTransform();

    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    // 2 while a swing is shown.
    i32 SwingState = 0;
    f32 SwingDuration = 0.0f;
    f32 SwingElapsed = 0.0f;
    // The drawable that shows the swing; owned, may be null.
    ZDrawable* Child = nullptr;
    ZCollisionSphere* HitSphere = nullptr;
};
