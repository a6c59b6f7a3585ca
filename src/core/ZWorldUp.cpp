/*
 * Defines the shared up vector, which starts as positive z.
 */
#include "core/ZWorldUp.h"

ZVector3 WorldUp(0.0f, 0.0f, 1.0f);
