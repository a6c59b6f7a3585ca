/*
 * Turns the campaign's subpalette nodes into atlas coordinates. Load reads the atlas size first,
 * because each position is scaled by its reciprocal, then stores every accepted entry twice: by
 * index for At and by name for direct lookup in the map.
 */
#include "game/display/SubpaletteTable.h"

#include <cmath>
#include <cstdlib>

namespace
{
// The value of a node attribute as a float; false when absent or not a
// number.
bool ReadFloat(const EZNode& node, ZHashedString key, f32& out)
{
    const ZString* text = node.FindValue(key);
    if (!text)
        return false;
    const char* s = text->GetText();
    if (!s || !*s)
        return false;
    char* end = nullptr;
    const double value = std::strtod(s, &end);
    // strtod stops at the first character it cannot use, so "12px" reads as 12, while text with no
    // leading number fails and leaves out untouched.
    if (end == s)
        return false;
    out = static_cast<f32>(value);
    return true;
}

// 1 / value for a positive finite value whose reciprocal is finite too.
bool Reciprocal(f32 value, f32& out)
{
    if (!std::isfinite(value) || value <= 0.0f)
        return false;
    // A tiny positive value such as 1e-39 passes the first test, but its reciprocal overflows a
    // float.
    const f32 r = 1.0f / value;
    if (!std::isfinite(r))
        return false;
    out = r;
    return true;
}
} // namespace

SubpaletteTable& SubpaletteTable::Get()
{
    static SubpaletteTable table;
    return table;
}

void SubpaletteTable::Clear()
{
    names.Clear();
    entries.Clear();
}

void SubpaletteTable::Load(const EZNode& campaign)
{
    static const ZHashedString kSubpalettes("Subpalettes"), kSubpalette("Subpalette"), kWidth("Width"),
        kHeight("Height"), kName("Name"), kX("X"), kY("Y");
    Clear();
    const EZNode& table = campaign.FindChild(0, kSubpalettes);
    if (table.IsNull())
        return;
    f32 value = 0.0f;
    if (ReadFloat(table, kWidth, value))
        Reciprocal(value, rcpWidth);
    if (ReadFloat(table, kHeight, value))
        Reciprocal(value, rcpHeight);
    for (const EZNode& child : table.GetChildren())
    {
        if (child.GetName() != kSubpalette)
            continue;
        const ZString* name = child.FindValue(kName);
        if (!name || !child.FindValue(kX) || !child.FindValue(kY))
            continue;
        // Text that is present but not a number leaves 0 here and the entry is still added, so
        // later selectors do not shift.
        f32 x = 0.0f, y = 0.0f;
        ReadFloat(child, kX, x);
        ReadFloat(child, kY, y);
        SubpaletteEntry entry;
        entry.u = x * rcpWidth;
        entry.v = y * rcpHeight;
        // strtod also accepts "inf" and "nan", which must not reach the coordinates.
        if (!std::isfinite(entry.u))
            entry.u = 0.0f;
        if (!std::isfinite(entry.v))
            entry.v = 0.0f;
        // A repeated name overwrites its map entry but still takes a new index.
        names.Insert(ZHashedString(name->GetText()), entry);
        entries.Add(entry);
    }
}

SubpaletteEntry SubpaletteTable::At(i32 selector) const
{
    if (selector < 0 || selector >= static_cast<i32>(entries.Count()))
        return SubpaletteEntry();
    return entries[selector];
}
