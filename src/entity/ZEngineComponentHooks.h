// What the entity framework does with the engine's physics and gameplay
// components.
//
// Those components live in the libraries above this one. The framework
// knows them by data name (the component factory's table, the engine's
// script commands) and reaches the few operations it needs of them here:
// the plain entity draws through its renderable and moves its spatial
// component, the depth backdrop keeps its quad in its renderable, a deleted
// entity is hidden, a freshly loaded entity tells its respawn component
// which definition it came from, and ComponentCast goes from a collision
// object to the spatial component that carries it. The physics and gameplay libraries fill
// these slots (with the component creators and command functions) in their
// registration calls, which the application framework makes at start-up.
// An empty slot does nothing and answers the neutral value.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZMath.h"
#include "core/ZTypes.h"

class ZComponent;
class ZDrawable;
class ZEntity;
class ZRTTIBase;

struct ZEngineComponentHooks
{
    // Renderable component: sets the drawn flag of every drawable.
    void (*setVisible)(ZEntity* entity, bool visible) = nullptr;
    // Renderable component: files a drawable under a name.
    void (*addDrawable)(ZEntity* entity, ZHashedString name, ZDrawable* drawable) = nullptr;
    // Renderable component: takes the drawables out of their groups, and
    // forgets them (detach) or deletes them.
    void (*detachDrawable)(ZEntity* entity, ZHashedString name) = nullptr;
    void (*deleteDrawables)(ZEntity* entity) = nullptr;

    // Spatial component: one movement step.
    void (*move)(ZEntity* entity, f32 dt) = nullptr;
    // Spatial component: its world matrix; false when the entity has none.
    bool (*worldMatrix)(ZEntity* entity, ZMatrix4& out) = nullptr;

    // Collision objects: the spatial component that carries the object, or
    // null (for an object that is no collision object, or has no owner).
    ZComponent* (*collisionOwner)(ZRTTIBase* object) = nullptr;

    // Respawn component: the definition the entity was made from.
    void (*setRespawnDefinition)(ZEntity* entity, ZHashedString definitionName) = nullptr;
};

// The one set of slots.
ZEngineComponentHooks& EngineComponentHooks();
