/*
 * Keeps the factory lists and asks them in order for an entity or component.
 * CreateEngineEntityByType is itself shaped as an entity factory and consults a second table,
 * filled through RegisterEngineEntityType, for classes defined above the framework. The lists are
 * function-local statics, built on first use, so registration does not depend on static
 * initialisation order.
 */
#include "entity/ZEntityFactories.h"

#include "entity/ZActorEntity.h"
#include "entity/ZDepthBackdrop.h"
#include "entity/ZEntity.h"

ZArray<ZEntityFactory>& ZEntityFactoryList()
{
    static ZArray<ZEntityFactory> list;
    return list;
}

ZArray<ZComponentFactory>& ZComponentFactoryList()
{
    static ZArray<ZComponentFactory> list;
    return list;
}

ZEntity* RunEntityFactories(u32 classId)
{
    ZEntity* result = nullptr;
    for (ZEntityFactory factory : ZEntityFactoryList())
    {
        if (result)
            break;
        if (factory)
            result = factory(classId);
    }
    return result;
}

// A non-null answer may be a component the entity already had, which lets CreateComponentsFrom ask
// twice for the same name.
ZComponent* RunComponentFactories(ZEntity* entity, u32 dataNameId)
{
    ZComponent* result = nullptr;
    for (ZComponentFactory factory : ZComponentFactoryList())
    {
        if (result)
            break;
        if (factory)
            result = factory(entity, dataNameId);
    }
    return result;
}

namespace
{
// The engine's entity classes that live above the framework (the dialog
// and popup backdrops), as their library registered them.
struct EngineEntityType
{
    u32 classId;
    ZEntity* (*create)();
};

ZArray<EngineEntityType>& EngineEntityTypes()
{
    static ZArray<EngineEntityType> types;
    return types;
}

template <class T>
bool Is(u32 classId)
{
    u32 id;
    return *T::StaticTypeId(&id) == classId;
}
} // namespace

ZEntity* CreateEngineEntityByType(u32 classId)
{
    if (Is<ZEntity>(classId))
        return new ZEntity();
    if (Is<ZPlainEntity>(classId))
        return new ZPlainEntity();
    // Registered types come after ZEntity and ZPlainEntity but before ZDepthBackdrop, so a
    // registration can replace only the last of these three.
    for (const EngineEntityType& type : EngineEntityTypes())
        if (type.classId == classId)
            return type.create();
    if (Is<ZDepthBackdrop>(classId))
        return new ZDepthBackdrop();
    return nullptr;
}

void RegisterEngineEntityType(u32 classId, ZEntity* (*create)())
{
    if (!create)
        return;
    for (EngineEntityType& type : EngineEntityTypes())
        if (type.classId == classId)
        {
            // The newest function takes over the existing entry, keeping its place in the table.
            type.create = create;
            return;
        }
    EngineEntityTypes().Add(EngineEntityType{classId, create});
}
