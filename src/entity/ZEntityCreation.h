// Entity creation and destruction.
//
// Every entity is made by CreateEntity<T> from the name of its data
// definition (a .zdd file found by the stream manager; the empty name makes
// a bare entity of class T):
//   1. the class is T's, or the last "Class" child's "Name" of the
//      definition;
//   2. an entity whose saved state says "Delete"/"Dead" = "true" (any case)
//      is not made at all;
//   3. the entity factories make the object (the engine's first); when none
//      knows the class, nothing is made and a log line says so;
//   4. the entity is tied to its GUID (the last hexadecimal "GUID"/"GUID"
//      of the definition, else the caller's) and takes over the handle id
//      last used for it; it gets its GUID component first when the caller
//      gave a GUID;
//   5. every child of the definition's root offered to the component
//      factories makes a component; then every component defines itself
//      from its child, in definition order;
//   6. saved state is laid over the definition, the script component's
//      fully-loaded messages run, every serial component's OnEntityLoaded,
//      the entity's OnLoaded and the game's spawn hook follow;
//   7. the entity enters ZEntity::LiveEntities with its GUID (-1 for none).
// The result is null when the entity made is not a T (it stays in the
// world all the same).
//
// ZEntity::Destroy stores the entity's state by its GUID (unless it was
// deleted for good) and deletes it.
//
// Definition names come from data; only content names are looked up (no
// absolute path, drive or ".." component), through the stream manager.
#pragma once

#include "core/EZNode.h"
#include "core/ZHandle.h"
#include "core/ZTypes.h"
#include "entity/ZEntity.h"

// The definition's root node, or the shared null node for the empty name,
// a name that is not a content name (logged) or a file no source holds.
const EZNode& LoadEntityDefinition(u32 nameId);

// Whether a name from data may be looked up as content.
bool IsContentName(const char* name);

// T's identifier, replaced by the last "Class"/"Name" of the definition.
u32 ResolveEntityClass(u32 nameId, u32 classId);

// ZEntity::Create with the class resolved from the definition (one lookup
// of the definition for both).
ZEntity* CreateEntityOfClass(u32 nameId, u32 classId, ZHandle context, u32 guid);

template <class T>
T* CreateEntity(u32 nameId, ZHandle context, u32 guid)
{
    u32 id;
    T::StaticTypeId(&id);
    ZEntity* entity = CreateEntityOfClass(nameId, id, context, guid);
    if (entity && entity->IsA(id))
        return static_cast<T*>(entity);
    return nullptr;
}

// Whether the root of the definition has a child of the name.
bool DataFileHasEntry(u32 nameId, u32 childNameId);

