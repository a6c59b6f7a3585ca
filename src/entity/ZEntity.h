// The entity: the container world objects are made of.
//
// An entity owns a map from type identifiers (taken as signed 32-bit keys)
// to its components. The map holds two kinds of entries that look alike:
//   own entries    a component's own type identifier -> the component,
//                  entered when the component is added;
//   cache entries  the identifier of some other class T -> a component that
//                  IsA T, entered by GetComponent<T> the first time it finds
//                  the component by walking the map.
// So one component can be the value of several entries; the entity deletes
// each component exactly once. Walks go in ascending key order.
#pragma once

#include <type_traits>

#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZRTTIBase.h"
#include "core/ZTypes.h"
#include "entity/ZComponent.h"
#include "entity/ZEngineComponentHooks.h"

class ZEntity : public ZRTTIBase
{
    Z_DECLARE_TYPE(ZEntity, ZRTTIBase)

public:
    typedef ZMap<i32, ZComponent*> ComponentMap;

    ZEntity() = default;

    // Deletes the components, then the root part unregisters the entity.
    ~ZEntity() override;

    // Called once at the end of loading. Does nothing here.
    virtual void OnLoaded() {}

    // The hashed name of the definition the entity was made from (the empty
    // hashed string until creation sets it).
    u32 GetNameId() const { return nameId.GetValue(); }

    // Positioned on the entry with the smallest key; not valid for an empty
    // map.
    ComponentMap::Iterator ComponentsBegin() { return components.Begin(); }

    // Deletes every component once, in the order of the first key each is
    // stored under, then empties the map. While a component's destructor
    // runs, the entries of the components already deleted (its own included)
    // read null, and the others are still reachable.
    void DeleteComponents();

    // The entity's component that IsA T, or null. An entry under T's
    // identifier decides alone (its component when that IsA T, else null);
    // without one the map is walked in key order and the first component
    // that IsA T is entered under T's identifier and returned. A miss enters
    // nothing.
    template <class T>
    T* GetComponent();

    // Every live entity made from a definition, with its GUID (-1 for none).
    static ZMap<ZEntity*, u32> LiveEntities;

    // A live entity entered with the GUID (the first in map order when
    // several carry it), or null; -1 finds nothing.
    static ZEntity* FindByGUID(u32 guid);

    // Creation and destruction of entities from their definitions (see
    // entity/ZEntityCreation.h; CreateEntity<T> is the way in).
    static ZEntity* Create(u32 nameId, u32 classId, ZHandle context, u32 guid);
    static bool ShouldCreate(u32 guid, u32 nameId);
    static u32 ResolveGUID(u32 guid, u32 nameId);
    static void CreateComponents(ZEntity* entity, u32 nameId);
    static void FinishLoad(ZEntity* entity, u32 nameId, ZHandle context);
    static bool ShouldStoreState(ZEntity* entity);
    static void StoreSavedState(ZEntity* entity);
    static void Destroy(ZEntity* entity);

    void SetNameId(ZHashedString id) { nameId = id; }

    // Enters a component under a type identifier (the last step of adding
    // one; see AddComponent<T>). The entity owns it from then on.
    void EnterComponent(u32 typeId, ZComponent* component)
    {
        components.Insert(static_cast<i32>(typeId), component);
    }

protected:
    ComponentMap components;
    ZHashedString nameId;
};

template <class T>
T* ZEntity::GetComponent()
{
    u32 id;
    T::StaticTypeId(&id);
    const i32 key = static_cast<i32>(id);

    if (const ComponentMap::Node* entry = components.FindNode(key))
    {
        ZComponent* component = entry->value;
        return component && component->IsA(id) ? static_cast<T*>(component) : nullptr;
    }

    ZComponent* found = nullptr;
    for (const auto& entry : components)
    {
        if (entry.value && entry.value->IsA(id))
        {
            found = entry.value;
            break;
        }
    }
    if (!found)
        return nullptr;
    components.Insert(key, found);
    return static_cast<T*>(found);
}

// Takes any object of the model to the object, entity or component of class
// T: the object itself when it IsA T; for a component class T, the matching
// component of the object's entity (the entity itself, or a component's
// owner); for an entity class T, a component's owner when it IsA T. A
// collision object continues with the spatial component that carries it,
// so a primitive leads to its entity and that entity's components. Null
// otherwise.
template <class T>
T* ComponentCast(ZRTTIBase* object)
{
    if (!object)
        return nullptr;
    u32 id;
    T::StaticTypeId(&id);
    if (object->IsA(id))
        return static_cast<T*>(object);

    u32 entityId;
    u32 componentId;
    ZEntity::StaticTypeId(&entityId);
    ZComponent::StaticTypeId(&componentId);

    if (!T::StaticIsA(entityId))
    {
        if (!T::StaticIsA(componentId))
            return nullptr;
        if constexpr (std::is_base_of_v<ZComponent, T>)
        {
            if (object->IsA(entityId))
                return static_cast<ZEntity*>(object)->GetComponent<T>();
        }
    }
    if (object->IsA(componentId))
        return ComponentCast<T>(static_cast<ZComponent*>(object)->GetOwner());
    if (EngineComponentHooks().collisionOwner)
        if (ZComponent* carrier = EngineComponentHooks().collisionOwner(object))
            return ComponentCast<T>(carrier);
    return nullptr;
}
