// The engine's component factory: data names of definitions to components.
//
// Every child of an entity definition is offered to the component factories
// by its name (ZEntityFactories.h); the engine's factory knows 61 data names
// for 43 classes (aliases such as "Physics", "Jump" and "Gravity" name one
// class) and answers the entity's component of the named class, adding one
// when the entity has none. The name table is built on the first call. The
// framework creates its own components (camera, data, deletion, GUID,
// script); the physics and gameplay libraries give the table the creators of
// theirs when they register, and a name whose creator is missing answers
// null.
#pragma once

#include "core/ZTypes.h"
#include "entity/ZEntity.h"

class ZComponent;

// The entity's component of class T, or a new one: constructed, given the
// entity as owner, Init called, then entered under T's type identifier.
// Define is not called here.
template <class T>
T* AddComponent(ZEntity* entity)
{
    if (T* existing = entity->GetComponent<T>())
        return existing;
    T* component = new T();
    component->SetOwner(entity);
    component->Init();
    u32 id;
    T::StaticTypeId(&id);
    entity->EnterComponent(id, component);
    return component;
}

// The same; never null.
template <class T>
T* GetOrAddComponent(ZEntity* entity)
{
    if (T* existing = entity->GetComponent<T>())
        return existing;
    return AddComponent<T>(entity);
}

// AddComponent<T> as a creator for the name table.
template <class T>
ZComponent* MakeComponent(ZEntity* entity)
{
    return GetOrAddComponent<T>(entity);
}

typedef ZComponent* (*ZComponentCreator)(ZEntity* entity);

// Gives every name of the table row that holds dataName its creator; false
// for a name outside the table.
bool SetEngineComponentCreator(const char* dataName, ZComponentCreator creator);

// The entity's component for the data name (new or already there), or
// null for a name outside the table. The entity must not be null.
ZComponent* CreateEngineComponentByName(ZEntity* entity, u32 dataNameId);

// Fills the name table when it is empty.
void BuildComponentFactoryMap();

// Number of names in the table (61 once built).
u32 GetComponentFactoryMapCount();
