// The physics and collision components, in one include: spatial,
// collision, basing, attachment, pusher and physics components, with the
// collision objects they use.
#pragma once

#include "entity/ZComponentDefaults.h"
#include "physics/ZAttachmentComponent.h"
#include "physics/ZBasingComponent.h"
#include "physics/ZCollisionComponent.h"
#include "physics/ZCollisionInstance.h"
#include "physics/ZPhysicsComponent.h"
#include "physics/ZPusherComponent.h"
#include "physics/ZSpatialComponent.h"
