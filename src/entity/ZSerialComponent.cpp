/*
 * Saves component state as text in a tree of nodes and reads it back. A component fills a node of
 * its own, which is stored under its data name in the entity's node. Single values go into one
 * child entry with a fixed name, each converted to text by a setter and parsed again by the
 * matching getter. Handles are written as GUIDs, because a handle's id belongs to the running
 * handle table.
 */
#include "entity/ZSerialComponent.h"

#include <cstdio>

#include "core/ZColor.h"

#include "entity/ZEntity.h"
#include "entity/ZGUIDComponent.h"
#include "entity/ZScriptLogic.h"

namespace
{
// Marks "no GUID". SetHandle writes it as "ffffffff", which GetHandle turns back into an empty
// handle.
constexpr u32 kNoGUID = 0xFFFFFFFFu;

// Setters and getters both find the value entry by this name, so changing it makes state already
// saved unreadable.
ZHashedString ValuesName()
{
    static const ZHashedString name("EZNode");
    return name;
}

// The GUID of the object's entity's GUID component, or -1.
u32 GUIDOfObject(ZRTTIBase* object)
{
    const ZGUIDComponent* guid = ComponentCast<ZGUIDComponent>(object);
    return guid ? guid->GetGUID() : kNoGUID;
}

void SetText(EZNode& node, ZHashedString key, const char* text)
{
    ZStateValues::GetOrAddEntry(node, ValuesName()).SetValue(key, text);
}
} // namespace

bool ZSerialComponent::MatchesGUID(u32 guid)
{
    const ZGUIDComponent* own = ComponentCast<ZGUIDComponent>(GetOwner());
    // An owner without a GUID component matches no number, not even kNoGUID.
    return own && own->GetGUID() == guid;
}

void ZSerialComponent::StoreState(EZNode& entityState)
{
    ZHashedString dataName;
    GetDataName(dataName);
    // The state is built apart from the tree, so a component that writes nothing adds no entry. It
    // carries the data name itself because the assignment below replaces the whole entry, name
    // included.
    EZNode state;
    state.SetName(dataName);
    SerializeState(state);
    if (state.GetValues().Count() == 0 && state.GetChildren().Count() == 0)
        return;
    ZStateValues::GetOrAddEntry(entityState, dataName) = state;
}

// The first child of that name is used, or a new one is added. The reference points into the child
// array, so it should be used at once: adding another child may move the entries.
EZNode& ZStateValues::GetOrAddEntry(EZNode& node, ZHashedString name)
{
    ZArray<EZNode>& children = node.GetChildren();
    for (u32 i = 0; i < children.Count(); ++i)
    {
        if (children[i].GetName() == name)
            return children[i];
    }
    EZNode entry;
    entry.SetName(name);
    children.Add(entry);
    // The entry in the array is returned, not the local one, which ends with this call.
    return children[children.Count() - 1];
}

const EZNode* ZStateValues::FindValues(const EZNode& node)
{
    // Reading does not create the entry, so looking up a value in an empty node leaves it empty.
    const EZNode& values = node.FindChild(0, ValuesName());
    return values.IsNull() ? nullptr : &values;
}

const ZString* ZStateValues::FindText(const EZNode& node, ZHashedString key)
{
    const EZNode* values = FindValues(node);
    return values ? values->FindValue(key) : nullptr;
}

void ZStateValues::SetInt(EZNode& node, ZHashedString key, i32 value)
{
    // The longest value, -2147483648, takes 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    SetText(node, key, text);
}

void ZStateValues::SetFloat(EZNode& node, ZHashedString key, f32 value)
{
    char text[64];
    // Six decimals are kept, so 0.0000001 is saved as 0.000000. The largest float needs 39 digits
    // before the point, 47 characters with sign and decimals, which fits.
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    SetText(node, key, text);
}

void ZStateValues::SetBool(EZNode& node, ZHashedString key, bool value)
{
    SetText(node, key, value ? "true" : "false");
}

void ZStateValues::SetString(EZNode& node, ZHashedString key, const ZString& value)
{
    // Inserts the key or overwrites its value, and assigns the ZString directly where SetText
    // takes a C string.
    GetOrAddEntry(node, ValuesName()).GetValues().FindOrInsert(key) = value;
}

void ZStateValues::SetHandle(EZNode& node, ZHashedString key, ZHandle value)
{
    u32 guid = kNoGUID;
    // A live object's own GUID comes first. The handle table is asked only when the handle
    // resolves to nothing or the object has no GUID component.
    if (ZRTTIBase* object = ResolveHandle(value))
        guid = GUIDOfObject(object);
    if (guid == kNoGUID)
        guid = ZHandleTable::GetInstance()->GetGUIDOfHandle(value.GetId());
    char text[16];
    // Eight hex digits with leading zeros: GUID 255 is written as 000000ff.
    std::snprintf(text, sizeof(text), "%08x", guid);
    SetText(node, key, text);
}

void ZStateValues::SetVec3(EZNode& node, ZHashedString key, const ZVector3& value)
{
    // Three numbers of at most 47 characters, two spaces and the terminator make 144 bytes.
    char text[192];
    std::snprintf(text, sizeof(text), "%f %f %f", static_cast<double>(value.x), static_cast<double>(value.y),
                  static_cast<double>(value.z));
    SetText(node, key, text);
}

bool ZStateValues::GetInt(const EZNode& node, ZHashedString key, i32& out)
{
    // As in the other getters, a missing key leaves out alone, so the caller can set a default
    // first. True means that the key was found, not that its text was well formed.
    const ZString* text = FindText(node, key);
    if (!text)
        return false;
    out = text->ToInt();
    return true;
}

bool ZStateValues::GetFloat(const EZNode& node, ZHashedString key, f32& out)
{
    const ZString* text = FindText(node, key);
    if (!text)
        return false;
    out = text->ToFloat();
    return true;
}

bool ZStateValues::GetBool(const EZNode& node, ZHashedString key, bool& out)
{
    const ZString* text = FindText(node, key);
    if (!text)
        return false;
    out = text->ToBool();
    return true;
}

bool ZStateValues::GetString(const EZNode& node, ZHashedString key, ZString& out)
{
    const ZString* text = FindText(node, key);
    if (!text)
        return false;
    out = *text;
    return true;
}

bool ZStateValues::GetHandle(const EZNode& node, ZHashedString key, ZHandle& out)
{
    const ZString* text = FindText(node, key);
    if (!text)
        return false;
    const u32 guid = text->ToHex();
    if (guid == kNoGUID)
        out = ZHandle();
    else if (ZEntity* entity = ZEntity::FindByGUID(guid))
        out = ZHandle::FromObject(entity);
    else
        out = ZHandle(ZHandleTable::GetInstance()->GetHandleOfGUID(guid));
    return true;
}

bool ZStateValues::GetVec3(const EZNode& node, ZHashedString key, ZVector3& out)
{
    const ZString* text = FindText(node, key);
    if (!text)
        return false;
    // The colour parser is reused to read three numbers; red, green and blue become x, y and z.
    const ZColor c = text->ToColor();
    out = ZVector3(c.red, c.green, c.blue);
    return true;
}

// The format must hold exactly one conversion, for an int: "item%d" with 3 gives the key "item3".
ZHashedString ZStateValues::IndexedKey(const char* format, i32 index)
{
    char text[256];
    const int n = std::snprintf(text, sizeof(text), format, index);
    // A result of 256 characters or more would be cut, and keys that differ only in the lost part
    // would become the same.
    if (n < 0 || n >= static_cast<int>(sizeof(text)))
        return ZHashedString("");
    return ZHashedString(text);
}
