// Stand-in for the collision world singleton (the physics and collision
// subsystem is not built yet); shut-down frees it.
#pragma once

#include "game/standins/ZStandInSingleton.h"

class ZCollisionWorld : public ZStandInSingleton<ZCollisionWorld>
{
};
