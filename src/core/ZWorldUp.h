// The engine's one world up vector.
//
// A unit vector read by the movement and collision code (which surfaces are
// floors, which are walls, which way a rider rests on its base) and by the
// camera. It is (0, 0, 1) until the game sets it; a side-view game whose y
// grows downward on screen sets (0, -1, 0). Main thread only.
#pragma once

#include "core/ZMath.h"

extern ZVector3 WorldUp;
