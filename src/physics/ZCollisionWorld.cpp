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
    instance = nullptr;
}

void ZCollisionWorld::Register(ZCollisionInterface* object)
{
    for (ZCollisionInterface* listed : Instances)
        if (listed == object)
            return;
    Instances.Add(object);
}

void ZCollisionWorld::Unregister(ZCollisionInterface* object)
{
    for (u32 i = 0; i < Instances.Count(); ++i)
    {
        if (Instances[i] == object)
        {
            Instances.RemoveAt(i);
            return;
        }
    }
}
