// The depth backdrop: an engine entity holding one quad at the far plane,
// drawn behind the scene in the default backdrop group.
#pragma once

#include "entity/ZEntity.h"

class ZDepthBackdrop : public ZEntity
{
    Z_DECLARE_TYPE(ZDepthBackdrop, ZEntity)

public:
    // Gets a renderable component, asks the host for the quad and the
    // default backdrop group's name, puts the quad in that group when the
    // renderer has it, and enters it in the renderable component under the
    // empty name (there even when the group is missing).
    ZDepthBackdrop();
    // Deletes the quad (it leaves every group) before the entity goes.
    ~ZDepthBackdrop() override;
};
