// The object model's own run-time type system and its root class.
//
// Every class of the object model has a type identifier: the hashed string
// (case-insensitive) of its exact class name, kept in a function-local
// static built on the first StaticTypeId call, so the identifier of ZEntity
// equals ZHashedString("ZEntity") or ZHashedString("zentity") built anywhere.
// Each class has exactly one parent in this type system; interface bases such
// as ZTickable take no part. A class's IsA chain is the class followed by its
// parent's chain, ending with ZRTTIBase.
//
// A class joins the type system by naming itself and its parent at the top
// of its body:
//
//     class ZEntity : public ZRTTIBase
//     {
//         Z_DECLARE_TYPE(ZEntity, ZRTTIBase)
//         ...
//
// which declares, leaving the access public:
//   static u32* StaticTypeId(u32* out)   writes the identifier into out
//   static bool StaticIsA(u32 id)        the identifier is the class's or an ancestor's
//   u32* GetTypeId(u32* out) const       (virtual) the dynamic class's identifier
//   bool IsA(u32 id) const               (virtual) the dynamic class's StaticIsA
//
// ZRTTIBase registers every object with the handle table in its constructor
// and removes it in its destructor: a ZHandle to the object resolves to it
// from then until the destructor, and to null afterwards.
#pragma once

#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZTypes.h"

#define Z_DECLARE_TYPE(Class, Parent)                                                                    \
public:                                                                                                  \
    static u32* StaticTypeId(u32* out)                                                                   \
    {                                                                                                    \
        static const ZHashedString typeId(#Class);                                                       \
        *out = typeId.GetValue();                                                                        \
        return out;                                                                                      \
    }                                                                                                    \
    static bool StaticIsA(u32 id)                                                                        \
    {                                                                                                    \
        u32 own;                                                                                         \
        return id == *StaticTypeId(&own) || Parent::StaticIsA(id);                                       \
    }                                                                                                    \
    u32* GetTypeId(u32* out) const override { return StaticTypeId(out); }                                \
    bool IsA(u32 id) const override { return StaticIsA(id); }                                            \
                                                                                                         \
public:

class ZRTTIBase
{
public:
    // Registers the object with the handle table.
    ZRTTIBase();

    // Removes the object's identifier from the handle table.
    virtual ~ZRTTIBase();

    // An object has one identifier; a copy would have to register anew.
    ZRTTIBase(const ZRTTIBase&) = delete;
    ZRTTIBase& operator=(const ZRTTIBase&) = delete;

    static u32* StaticTypeId(u32* out)
    {
        static const ZHashedString typeId("ZRTTIBase");
        *out = typeId.GetValue();
        return out;
    }
    static bool StaticIsA(u32 id)
    {
        u32 own;
        return id == *StaticTypeId(&own);
    }

    virtual u32* GetTypeId(u32* out) const { return StaticTypeId(out); }
    virtual bool IsA(u32 id) const { return StaticIsA(id); }

    // The identifier under which the object is registered.
    u32 GetHandleId() const { return handleId; }

private:
    friend class ZHandleTable; // moves an entity to its GUID's old identifier

    void SetHandleId(u32 id) { handleId = id; }

    u32 handleId = 0;
};

// The object when its dynamic class is T or derives from it, else null.
template <class T>
T* DynamicCast(ZRTTIBase* object)
{
    u32 id;
    if (object && object->IsA(*T::StaticTypeId(&id)))
        return static_cast<T*>(object);
    return nullptr;
}

template <class T>
const T* DynamicCast(const ZRTTIBase* object)
{
    return DynamicCast<T>(const_cast<ZRTTIBase*>(object));
}
