/*
 * Keeps one heap-allocated list of the live instances: construction appends to it, destruction
 * takes out, and whichever call needs the list first creates it.
 */
#include "core/ZRegisteredInstance.h"

namespace
{
ZRegisteredInstanceList* instanceList = nullptr;
} // namespace

ZRegisteredInstance::ZRegisteredInstance()
{
    GetInstanceList()->instances.Add(this);
}

// A copy is an instance of its own and is listed like any other.
ZRegisteredInstance::ZRegisteredInstance(const ZRegisteredInstance&) : ZRegisteredInstance() {}

ZRegisteredInstance::~ZRegisteredInstance()
{
    ZArray<ZRegisteredInstance*>& instances = GetInstanceList()->instances;
    for (u32 i = 0; i < instances.Count(); ++i)
    {
        if (instances[i] == this)
        {
            // Returning straight after the removal matters, because it shifts the count and
            // indices this loop walks.
            instances.RemoveAt(i);
            return;
        }
    }
}

ZRegisteredInstanceList* ZRegisteredInstance::GetInstanceList()
{
    if (!instanceList)
        instanceList = new ZRegisteredInstanceList();
    return instanceList;
}

bool ZRegisteredInstance::HasInstanceList()
{
    return instanceList != nullptr;
}

void ZRegisteredInstance::DestroyInstanceList()
{
    delete instanceList;
    // Nulling the pointer makes HasInstanceList report false and lets a later GetInstanceList
    // build a new list.
    instanceList = nullptr;
}
