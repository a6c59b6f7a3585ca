// Handles: weak references to the objects of the object model by identifier.
//
// Every object of the model (the root class ZRTTIBase, entity library)
// registers with the one ZHandleTable when it is constructed and receives an
// identifier; a ZHandle holds that identifier. Resolving a handle gives the
// object while it lives and null once it is gone, so a handle never dangles.
//
// Identifiers come from one process-wide counter that starts at 1 and are
// never given to a second object, with one exception: for an entity that
// carries a persistent GUID the table remembers, when the entity is
// destroyed, the identifier it had; an entity created later with the same
// GUID takes that identifier back, and every handle kept to the old entity
// resolves to the new one.
//
// The table only stores object pointers; it never looks inside an object.
// Main thread only, no lock.
#pragma once

#include <cstddef>

#include "core/ZMap.h"
#include "core/ZTypes.h"

class ZRTTIBase;

class ZHandle
{
public:
    ZHandle() : id(0) {}
    ZHandle(u32 id) : id(id) {}
    ZHandle(const ZHandle&) = default;
    ZHandle& operator=(const ZHandle&) = default;

    // Makes sure the table exists, unless it has been shut down.
    ~ZHandle();

    // The identifier; 0 for none.
    u32 GetId() const { return id; }

    // The object's identifier, or 0 for null.
    template <class T>
    static ZHandle FromObject(const T* object)
    {
        return ZHandle(object ? object->GetHandleId() : 0u);
    }
    static ZHandle FromObject(std::nullptr_t) { return ZHandle(); }

    // Whether both resolve to the same object; two handles that resolve to
    // nothing match.
    static bool SameObject(const ZHandle& a, const ZHandle& b);

private:
    u32 id;
};

class ZHandleTable
{
public:
    // The GUID answer for an identifier without a record.
    static constexpr u32 kNoGUID = 0xFFFFFFFFu;

    // The table, created empty on first call.
    static ZHandleTable* GetInstance();

    // The table if it exists, without creating it.
    static ZHandleTable* GetExisting() { return instance; }

    // Engine shut-down: sets the shut-down flag, then deletes the table.
    // Handle destructors no longer create a table afterwards; a registration
    // or resolution still does (a new, empty one).
    static void ShutDown();
    static bool IsShutDown() { return shutDown; }

    virtual ~ZHandleTable();

    // Stores the object under the counter's value, advances the counter and
    // returns a handle to the identifier.
    ZHandle Register(ZRTTIBase* object);

    // Removes the identifier; unknown identifiers are ignored.
    void Unregister(u32 id);

    // The registered object, or null (0, never issued, or destroyed).
    ZRTTIBase* Resolve(const ZHandle& handle) const;

    // Called when an entity with a GUID is destroyed. When the GUID has no
    // record yet, records GUID <-> identifier (a fresh identifier from the
    // counter when `id` is 0) and returns a handle to the recorded
    // identifier. A GUID that already has a record keeps it, and the handle
    // returned is 0.
    ZHandle RecordGUIDHandle(u32 guid, u32 id);
    ZHandle UnregisterGUID(u32 guid, u32 id) { return RecordGUIDHandle(guid, id); }

    // Called when an entity with a GUID is created. When the GUID has a
    // record, the record leaves both GUID maps, the entity's fresh identifier
    // is unregistered and the entity takes the recorded identifier, under
    // which the table now maps it. Without a record, or for a null entity,
    // nothing changes. T is ZRTTIBase or a class derived from it.
    template <class T>
    void ReclaimGUIDHandle(T* entity, u32 guid)
    {
        if (entity)
            entity->SetHandleId(TakeOverGUIDHandle(entity, entity->GetHandleId(), guid));
    }
    template <class T>
    void RegisterGUID(T* entity, u32 guid)
    {
        ReclaimGUIDHandle(entity, guid);
    }

    // The table side of ReclaimGUIDHandle for an object registered under
    // `currentId`: returns the identifier the object holds afterwards (the
    // recorded one, or `currentId` when the GUID has no record).
    u32 TakeOverGUIDHandle(ZRTTIBase* object, u32 currentId, u32 guid);

    // The GUID recorded for an identifier, or kNoGUID (all bits set).
    u32 GetGUIDOfHandle(u32 id) const;

    // The identifier recorded for a GUID, or 0.
    u32 GetHandleOfGUID(u32 guid) const;

private:
    ZHandleTable() = default;
    ZHandleTable(const ZHandleTable&) = delete;
    ZHandleTable& operator=(const ZHandleTable&) = delete;

    static ZHandleTable* instance;
    static bool shutDown;

    ZMap<u32, ZRTTIBase*> objects;
    ZMap<u32, u32> guidToId;
    ZMap<u32, u32> idToGuid;
};

inline ZHandle::~ZHandle()
{
    if (!ZHandleTable::GetExisting() && !ZHandleTable::IsShutDown())
        ZHandleTable::GetInstance();
}
