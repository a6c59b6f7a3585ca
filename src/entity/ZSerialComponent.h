// Components whose state outlives their entity, and the typed state values.
//
// An entity with a GUID keeps one state node per GUID (in the save data).
// Every stateful component owns one child of it, named by its data name;
// inside that child, the values written through ZStateValues live as text
// attributes of a child named "EZNode":
//
//   <entity state>
//     <Data name>            one per component with state
//       ...                  attributes and children the component writes
//       <EZNode key="text"/> the typed values
//
// Text forms: int "%d"; float "%f"; bool "true"/"false"; string as is;
// handle "%08x" of the entity's GUID (ffffffff for none); vec3 "%f %f %f".
#pragma once

#include "core/EZNode.h"
#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZMath.h"
#include "core/ZString.h"
#include "core/ZTypes.h"
#include "entity/ZDefinedComponent.h"

class ZSerialComponent : public ZDefinedComponent
{
    Z_DECLARE_TYPE(ZSerialComponent, ZDefinedComponent)

public:
    ZSerialComponent() = default;
    ~ZSerialComponent() override = default;

    // Called once the whole entity has been loaded. Does nothing here.
    virtual void OnEntityLoaded() {}

    // True when the entity's GUID component holds the GUID.
    virtual bool MatchesGUID(u32 guid);

    // The name under which the component's state is stored.
    virtual void GetDataName(ZHashedString& out) const = 0;

    // Writes the component's state into the node it is given.
    virtual void SerializeState(EZNode& out) = 0;

    // Serializes into a fresh node named by the data name; when anything
    // was written, the entity state's child of that name is replaced by it,
    // otherwise the entity state is left as it was.
    void StoreState(EZNode& entityState);
};

// Typed values in a state node's child "EZNode", one attribute per key.
// Writers add the child when missing and replace an earlier text of the
// key. Readers look only in the first child "EZNode" (never adding it):
// false, and the out value untouched, when the child or the key is missing.
class ZStateValues
{
public:
    // The first child of the name, appended empty when there is none.
    static EZNode& GetOrAddEntry(EZNode& node, ZHashedString name);

    static void SetInt(EZNode& node, ZHashedString key, i32 value);
    static void SetFloat(EZNode& node, ZHashedString key, f32 value);
    static void SetBool(EZNode& node, ZHashedString key, bool value);
    static void SetString(EZNode& node, ZHashedString key, const ZString& value);
    static void SetHandle(EZNode& node, ZHashedString key, ZHandle value);
    static void SetVec3(EZNode& node, ZHashedString key, const ZVector3& value);

    static bool GetInt(const EZNode& node, ZHashedString key, i32& out);
    static bool GetFloat(const EZNode& node, ZHashedString key, f32& out);
    static bool GetBool(const EZNode& node, ZHashedString key, bool& out);
    static bool GetString(const EZNode& node, ZHashedString key, ZString& out);
    static bool GetHandle(const EZNode& node, ZHashedString key, ZHandle& out);
    static bool GetVec3(const EZNode& node, ZHashedString key, ZVector3& out);

    // The hashed key of a formatted key text ("Followers[%d]"); the empty
    // hashed string when the text cannot be formatted.
    static ZHashedString IndexedKey(const char* format, i32 index);

private:
    static const EZNode* FindValues(const EZNode& node);
    static const ZString* FindText(const EZNode& node, ZHashedString key);
};
