/*
 * Keeps an entity's named values and converts them to and from definition nodes. Define makes an
 * entry for each usable "Datum" child and then fills it from its text; SerializeState writes the
 * entries back in the same shape, so saved state can be read by Define again. Entries come into
 * being only through InitDatum: setting and arithmetic work on existing names and return false for
 * others.
 */
#include "entity/ZDataComponent.h"

#include <cstdio>

#include "core/ZColor.h"

namespace
{
struct DataNames
{
    ZHashedString data{"Data"};
    ZHashedString datum{"Datum"};
    ZHashedString name{"Name"};
    ZHashedString type{"Type"};
    ZHashedString value{"Value"};
    ZHashedString typeInt{"Int"};
    ZHashedString typeFloat{"Float"};
    ZHashedString typeBool{"Bool"};
    ZHashedString typeVec2{"Vec2"};
    ZHashedString typeVec3{"Vec3"};
    ZHashedString typeVec4{"Vec4"};
    ZHashedString typeString{"String"};
    ZHashedString typeHashedString{"HashedString"};
};

const DataNames& Names()
{
    // The names are hashed once, on the first call, and shared by all data components.
    static const DataNames names;
    return names;
}

// The type word written into saved state, or null for none.
const char* SavedTypeWord(u32 type)
{
    // This list is wider than what ReadDatum accepts: quat, handle, voidptr and callback are
    // written as types but have no reading branch.
    switch (type)
    {
    case kDatumInt: return "int";
    case kDatumFloat: return "float";
    case kDatumBool: return "bool";
    case kDatumVec2: return "vec2";
    case kDatumVec3: return "vec3";
    case kDatumVec4: return "vec4";
    case kDatumQuat: return "quat";
    case kDatumString: return "string";
    case kDatumHashedString: return "hashedstring";
    case kDatumHandle: return "handle";
    case kDatumPointer: return "voidptr";
    case kDatumCallback: return "callback";
    default: return nullptr;
    }
}

// A record of the readable type word built from the value text; false for
// the other words.
bool ReadDatum(ZHashedString typeWord, const ZString& text, ZDatum& out)
{
    const DataNames& n = Names();
    // Starts from an empty record, so nothing from the caller's earlier value survives beside the
    // field set below.
    out = ZDatum();
    if (typeWord == n.typeInt)
    {
        out.type = kDatumInt;
        out.intValue = text.ToInt();
    }
    else if (typeWord == n.typeFloat)
    {
        out.type = kDatumFloat;
        out.floatValue = text.ToFloat();
    }
    else if (typeWord == n.typeBool)
    {
        out.type = kDatumBool;
        out.boolValue = text.ToBool();
    }
    else if (typeWord == n.typeVec2 || typeWord == n.typeVec3 || typeWord == n.typeVec4)
    {
        // The colour parser serves as a reader of up to four numbers: red, green, blue and alpha
        // become x, y, z and w. For a Vec2, red 3 and green 4 give x 3 and y 4, and the rest is
        // dropped.
        const ZColor c = ZColor::FromString(text.GetText());
        if (typeWord == n.typeVec2)
        {
            out.type = kDatumVec2;
            out.vec2 = ZVector2(c.red, c.green);
        }
        else if (typeWord == n.typeVec3)
        {
            out.type = kDatumVec3;
            out.vec3 = ZVector3(c.red, c.green, c.blue);
        }
        else
        {
            out.type = kDatumVec4;
            out.vec4 = ZVector4(c.red, c.green, c.blue, c.alpha);
        }
    }
    else if (typeWord == n.typeString)
    {
        out.type = kDatumString;
        out.stringValue = text;
    }
    else if (typeWord == n.typeHashedString)
    {
        out.type = kDatumHashedString;
        out.hashValue = ZHashedString(text.GetText());
    }
    else
    {
        // The caller must not store the record in this case; it is still empty.
        return false;
    }
    return true;
}

// The value text written into saved state; false for types without one.
bool WriteDatum(const ZDatum& d, ZString& out)
{
    // Large enough for the widest case: a float printed with "%f" takes at most 47 characters, so
    // four of them with three spaces need 191 and a terminator.
    char buffer[256];
    switch (d.type)
    {
    case kDatumInt:
        std::snprintf(buffer, sizeof(buffer), "%d", d.intValue);
        break;
    case kDatumFloat:
        std::snprintf(buffer, sizeof(buffer), "%f", static_cast<double>(d.floatValue));
        break;
    case kDatumBool:
        std::snprintf(buffer, sizeof(buffer), "%s", d.boolValue ? "true" : "false");
        break;
    case kDatumVec2:
        std::snprintf(buffer, sizeof(buffer), "%f %f", static_cast<double>(d.vec2.x), static_cast<double>(d.vec2.y));
        break;
    case kDatumVec3:
        std::snprintf(buffer, sizeof(buffer), "%f %f %f", static_cast<double>(d.vec3.x),
                      static_cast<double>(d.vec3.y), static_cast<double>(d.vec3.z));
        break;
    case kDatumVec4:
        std::snprintf(buffer, sizeof(buffer), "%f %f %f %f", static_cast<double>(d.vec4.x),
                      static_cast<double>(d.vec4.y), static_cast<double>(d.vec4.z), static_cast<double>(d.vec4.w));
        break;
    case kDatumString:
        // Copied directly and not through the buffer, so a long string is not cut at 255
        // characters.
        out = d.stringValue;
        return true;
    case kDatumHashedString:
    {
        // A hash may have no text to give back; it is then written as an empty string.
        const char* text = d.hashValue.GetString();
        out = text ? text : "";
        return true;
    }
    default:
        return false;
    }
    out = buffer;
    return true;
}
} // namespace

// Nothing is cleared first, so values already present and not named in this node stay. When a name
// occurs twice, the later readable child wins.
void ZDataComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZSerialComponent::Define(definition, fromSavedState);

    const DataNames& n = Names();
    const ZArray<EZNode>& children = definition.GetChildren();
    for (u32 i = 0; i < children.Count(); ++i)
    {
        const EZNode& child = children[i];
        if (child.GetName() != n.datum)
            continue;
        const ZString* nameText = child.FindValue(n.name);
        const ZString* typeText = child.FindValue(n.type);
        // Without both a name and a type the child is skipped before any entry is made. A missing
        // value is accepted and read as empty text.
        if (!nameText || !typeText)
            continue;
        const ZHashedString name(nameText->GetText());
        const ZHashedString typeWord(typeText->GetText());
        const ZString* valueText = child.FindValue(n.value);

        // Must come before SetDatum, which refuses unknown names. It also means a type ReadDatum
        // cannot read still leaves an entry: an empty one if the name is new, the current value if
        // it already exists.
        InitDatum(name);
        ZDatum value;
        if (ReadDatum(typeWord, valueText ? *valueText : ZString(), value))
            SetDatum(name, value);
    }
}

void ZDataComponent::GetDataName(ZHashedString& out) const { out = Names().data; }

void ZDataComponent::SerializeState(EZNode& out)
{
    const DataNames& n = Names();
    for (const auto& entry : data)
    {
        EZNode datum;
        datum.SetName(n.datum);
        const char* nameText = entry.key.GetString();
        datum.SetValue(n.name, nameText ? nameText : "");
        // An entry whose type has no word is written with its name alone, and Define passes over
        // such a child when reading it back.
        if (const char* typeWord = SavedTypeWord(entry.value.type))
        {
            datum.SetValue(n.type, typeWord);
            ZString valueText;
            // The value attribute is added only when there is text for it. A float of 1.5 is
            // stored as "1.500000", while a handle gets its type and no value.
            if (WriteDatum(entry.value, valueText))
                datum.GetValues().FindOrInsert(n.value) = valueText;
        }
        out.GetChildren().Add(datum);
    }
}

void ZDataComponent::InitDatum(ZHashedString name)
{
    // The check keeps an existing value from being reset to empty, so calling this repeatedly does
    // no harm.
    if (!data.Contains(name))
        data.Insert(name, ZDatum());
}

bool ZDataComponent::HasDatum(ZHashedString name) const { return data.Contains(name); }

bool ZDataComponent::SetDatum(ZHashedString name, const ZDatum& value)
{
    auto* node = data.FindNode(name);
    if (!node)
        return false;
    // The type is replaced along with the value, so an entry can change from Int to String.
    node->value = value;
    return true;
}

bool ZDataComponent::GetDatum(ZHashedString name, ZDatum& out) const
{
    const auto* node = data.FindNode(name);
    if (!node)
        return false;
    out = node->value;
    return true;
}

bool ZDataComponent::AddToDatum(ZHashedString name, const ZDatum& operand)
{
    auto* node = data.FindNode(name);
    if (!node)
        return false;
    node->value = ZDatum::Add(node->value, operand);
    return true;
}

bool ZDataComponent::SubtractFromDatum(ZHashedString name, const ZDatum& operand)
{
    auto* node = data.FindNode(name);
    if (!node)
        return false;
    // The stored value is the left operand: 10 with operand 3 becomes 7.
    node->value = ZDatum::Subtract(node->value, operand);
    return true;
}

bool ZDataComponent::MinDatum(ZHashedString name, const ZDatum& operand)
{
    auto* node = data.FindNode(name);
    if (!node)
        return false;
    // Keeps the smaller of the two, so the operand acts as an upper limit: 120 with operand 100
    // becomes 100.
    node->value = ZDatum::Min(node->value, operand);
    return true;
}

bool ZDataComponent::MaxDatum(ZHashedString name, const ZDatum& operand)
{
    auto* node = data.FindNode(name);
    if (!node)
        return false;
    // The counterpart lower limit: -5 with operand 0 becomes 0.
    node->value = ZDatum::Max(node->value, operand);
    return true;
}

// The names go as well as the values, so SetDatum returns false for them until InitDatum or Define
// enters them again.
void ZDataComponent::ClearData() { data.Clear(); }
