// The engine's gameplay components, each built in a file of its own
// (facing, allegiance, animation, renderable, sprite, the dialogs and the
// loc proxy, health, AI, controllers, spawn, handler, frob, respawn, timers,
// lifetime, shadow, melee, lights, pickup, checkpoint and collect, popups
// and the small holders), gathered here for the files that use many of
// them, and the script hooks they install.
#pragma once

#include "core/ZArray.h"
#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZMath.h"
#include "core/ZTickManager.h"
#include "core/ZTypes.h"
#include "entity/ZEntity.h"
#include "entity/ZSerialComponent.h"
#include "components/ZAIComponent.h"
#include "components/ZAllegianceComponent.h"
#include "components/ZAnimComponent.h"
#include "components/ZControllerComponents.h"
#include "components/ZDialogBackdrop.h"
#include "components/ZDialogConsumerComponent.h"
#include "components/ZDialogElements.h"
#include "components/ZDialogProviderComponent.h"
#include "components/ZFacingComponent.h"
#include "components/ZFrobComponent.h"
#include "components/ZHandlerComponent.h"
#include "components/ZHealthComponent.h"
#include "components/ZLifetimeComponent.h"
#include "components/ZLightComponent.h"
#include "components/ZLocProxyComponent.h"
#include "components/ZMeleeComponent.h"
#include "components/ZPickupComponents.h"
#include "components/ZPopupComponent.h"
#include "components/ZRenderableComponent.h"
#include "components/ZRespawnComponent.h"
#include "components/ZShadowComponent.h"
#include "components/ZSmallComponents.h"
#include "components/ZSpawnComponent.h"
#include "components/ZSpriteComponent.h"
#include "components/ZTimerComponent.h"
#include "physics/ZPhysicsComponents.h"

class ZDrawable;

// Installs what the script logic and the engine's script conditions ask of
// these components (positions, allegiances, "canspawn", "canmove",
// "facingplayer"). RegisterComponentsWithEntities calls it.
void InstallGameplayScriptHooks();
