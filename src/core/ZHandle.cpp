/*
 * Maps numeric identifiers to live objects, so a holder keeps a number and looks the object up
 * when needed. Two more maps, inverse to each other, keep the identifier of a destroyed object
 * under its GUID until a successor takes it over. New identifiers come from one counter.
 */
#include "core/ZHandle.h"

namespace
{
// The process-wide identifier counter; it outlives the table.
u32 nextId = 1;
} // namespace

ZHandleTable* ZHandleTable::instance = nullptr;
bool ZHandleTable::shutDown = false;

bool ZHandle::SameObject(const ZHandle& a, const ZHandle& b)
{
    const ZHandleTable* table = ZHandleTable::GetInstance();
    return table->Resolve(a) == table->Resolve(b);
}

ZHandleTable* ZHandleTable::GetInstance()
{
    if (!instance)
        instance = new ZHandleTable();
    return instance;
}

void ZHandleTable::ShutDown()
{
    // Raised before the pointer becomes null, so a handle destroyed afterwards sees it and creates
    // no new table.
    shutDown = true;
    delete instance;
    instance = nullptr;
}

ZHandleTable::~ZHandleTable()
{
    objects.Clear();
    guidToId.Clear();
    idToGuid.Clear();
}

ZHandle ZHandleTable::Register(ZRTTIBase* object)
{
    const u32 id = nextId++;
    objects.Insert(id, object);
    return ZHandle(id);
}

void ZHandleTable::Unregister(u32 id)
{
    objects.Erase(id);
}

ZRTTIBase* ZHandleTable::Resolve(const ZHandle& handle) const
{
    const auto* node = objects.FindNode(handle.GetId());
    return node ? node->value : nullptr;
}

ZHandle ZHandleTable::RecordGUIDHandle(u32 guid, u32 id)
{
    if (guidToId.Contains(guid))
        return ZHandle();
    if (id == 0)
        id = nextId++;
    guidToId.Insert(guid, id);
    idToGuid.Insert(id, guid);
    return ZHandle(id);
}

u32 ZHandleTable::TakeOverGUIDHandle(ZRTTIBase* object, u32 currentId, u32 guid)
{
    if (!object)
        return currentId;
    const auto* node = guidToId.FindNode(guid);
    if (!node)
        return currentId;
    const u32 recorded = node->value;
    // With the record gone from both maps, RecordGUIDHandle accepts this GUID again later.
    // Example: GUID 7 recorded as 5, object registered as 12: entry 12 goes, 5 maps to the object
    // and 5 is returned.
    guidToId.Erase(guid);
    idToGuid.Erase(recorded);
    Unregister(currentId);
    objects.Insert(recorded, object);
    return recorded;
}

u32 ZHandleTable::GetGUIDOfHandle(u32 id) const
{
    const auto* node = idToGuid.FindNode(id);
    return node ? node->value : kNoGUID;
}

u32 ZHandleTable::GetHandleOfGUID(u32 guid) const
{
    const auto* node = guidToId.FindNode(guid);
    return node ? node->value : 0u;
}
