// The facing component: the direction an entity faces (left, right, up or
// down, or none).
//
// Others read it as a unit direction (where to search, walk, knock back) or
// as a scale that mirrors sprites and collision offsets when the entity
// faces left. Data name "Facing"; does not tick.
//
// Definition and saved state: attribute "Facing" "left", "right", "up" or
// "down" (any case); any other text leaves the facing as it was. Facing
// none saves nothing.
#pragma once

#include "core/ZMath.h"
#include "core/ZTypes.h"
#include "entity/ZSerialComponent.h"

class ZRTTIBase;

class ZFacingComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZFacingComponent, ZSerialComponent)

public:
    enum : i32
    {
        kNone = 0,
        kLeft = 1,
        kRight = 2,
        kUp = 3,
        kDown = 4,
    };

    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override;

    // Unit vector of the code: left -x, right +x, up -y, down +y, else zero.
    ZVector3 GetDirection() const;
    // (-1, 1, 1) facing left, (1, 1, 1) otherwise.
    ZVector3 FacingToScale() const;

    i32 facing = kNone;
};

// Whether the player lies on the side the object's entity faces: the
// facing direction's dot product with the way from the object to the
// player is not below 0 (facing none faces everything). False when the
// object has no facing component, there is no player, or either has no
// spatial component.
bool IsFacingPlayer(ZRTTIBase* object);
