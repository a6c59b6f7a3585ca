#include "entity/ZEntityFactories.h"

#include "components/ZGameplayComponents.h"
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
    if (Is<ZDialogBackdrop>(classId))
        return new ZDialogBackdrop();
    if (Is<ZPopupBackdrop>(classId))
        return new ZPopupBackdrop();
    if (Is<ZDepthBackdrop>(classId))
        return new ZDepthBackdrop();
    return nullptr;
}
