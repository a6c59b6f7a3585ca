/*
 * Both lists go through the same two helpers. Add searches the whole list before it appends, so an
 * object is listed once, and Remove drops the first match and does nothing if there is none. The
 * lists hold plain pointers and do not own the objects.
 */
#include "physics/ZCollisionWorld.h"

ZCollisionWorld* ZCollisionWorld::instance = nullptr;

ZCollisionWorld* ZCollisionWorld::GetInstance()
{
    if (!instance)
        instance = new ZCollisionWorld();
    return instance;
}

void ZCollisionWorld::DestroyInstance()
{
    delete instance;
    // Cleared so that GetExisting reports no registry and a later GetInstance creates a new one.
    instance = nullptr;
}

namespace
{
void Add(ZArray<ZCollisionInterface*>& list, ZCollisionInterface* object)
{
    for (ZCollisionInterface* listed : list)
        if (listed == object)
            return;
    list.Add(object);
}

void Remove(ZArray<ZCollisionInterface*>& list, ZCollisionInterface* object)
{
    for (u32 i = 0; i < list.Count(); ++i)
    {
        if (list[i] == object)
        {
            list.RemoveAt(i);
            return;
        }
    }
}
} // namespace

void ZCollisionWorld::Register(ZCollisionInterface* object)
{
    Add(Instances, object);
}

void ZCollisionWorld::Unregister(ZCollisionInterface* object)
{
    Remove(Instances, object);
}

void ZCollisionWorld::RegisterInterior(ZCollisionInterface* object)
{
    Add(Interiors, object);
}

void ZCollisionWorld::UnregisterInterior(ZCollisionInterface* object)
{
    Remove(Interiors, object);
}
