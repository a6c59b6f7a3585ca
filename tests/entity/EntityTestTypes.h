// Small classes for the entity tests: a component hierarchy shaped like the
// engine's (defined -> serial -> concrete, a GUID-like component beside the
// serial ones, two controllers under a common base) and an entity that can
// enter components in its map.
#pragma once

#include <functional>

#include "entity/ZComponent.h"
#include "entity/ZEntity.h"

class TestDefinedComponent : public ZComponent
{
    Z_DECLARE_TYPE(TestDefinedComponent, ZComponent)

public:
    ~TestDefinedComponent() override
    {
        if (onDestroy)
            onDestroy(this);
    }
    std::function<void(TestDefinedComponent*)> onDestroy;
};

class TestSerialComponent : public TestDefinedComponent
{
    Z_DECLARE_TYPE(TestSerialComponent, TestDefinedComponent)
};

class TestGUIDComponent : public TestDefinedComponent
{
    Z_DECLARE_TYPE(TestGUIDComponent, TestDefinedComponent)
};

class TestControllerComponent : public TestSerialComponent
{
    Z_DECLARE_TYPE(TestControllerComponent, TestSerialComponent)
};

class TestPlayerControllerComponent : public TestControllerComponent
{
    Z_DECLARE_TYPE(TestPlayerControllerComponent, TestControllerComponent)
};

class TestAIControllerComponent : public TestControllerComponent
{
    Z_DECLARE_TYPE(TestAIControllerComponent, TestControllerComponent)
};

class TestHealthComponent : public TestSerialComponent
{
    Z_DECLARE_TYPE(TestHealthComponent, TestSerialComponent)
};

class TestDeleteComponent : public TestSerialComponent
{
    Z_DECLARE_TYPE(TestDeleteComponent, TestSerialComponent)
};

// Answers as a plain ZEntity; adds components the way the entity's owner
// code does (owner, Init, own entry).
class TestEntity : public ZEntity
{
public:
    template <class T>
    T* Add()
    {
        T* component = new T();
        component->SetOwner(this);
        component->Init();
        u32 id;
        T::StaticTypeId(&id);
        components.Insert(static_cast<i32>(id), component);
        return component;
    }

    void Enter(u32 id, ZComponent* component) { components.Insert(static_cast<i32>(id), component); }
    u32 EntryCount() const { return components.Count(); }
};

class TestActorEntity : public TestEntity
{
    Z_DECLARE_TYPE(TestActorEntity, ZEntity)
};

class TestPlayerEntity : public TestActorEntity
{
    Z_DECLARE_TYPE(TestPlayerEntity, TestActorEntity)
};

class TestWorldEntity : public TestEntity
{
    Z_DECLARE_TYPE(TestWorldEntity, ZEntity)
};

template <class T>
u32 TypeIdOf()
{
    u32 id;
    T::StaticTypeId(&id);
    return id;
}
