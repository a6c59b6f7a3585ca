// The subpalette table: where each subpalette of the current campaign sits
// in the subpalette atlas (the campaign's "Subpalettes" bitmap, one row of
// three colour pixels per subpalette). A tile's or sprite's subpalette
// selector indexes the entries; sprites find theirs by name. One table per
// process, refilled at each campaign start. Main thread only.
#pragma once

#include "core/EZNode.h"
#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZTypes.h"

// The atlas coordinate of a subpalette's first colour.
struct SubpaletteEntry
{
    f32 u = 0.0f;
    f32 v = 0.0f;
};

class SubpaletteTable
{
public:
    static SubpaletteTable& Get();

    // Empties the table, then reads the node's "Subpalettes" child: its
    // "Width" and "Height" (atlas pixels) set the reciprocal width and
    // height, each only when it is a positive finite number (otherwise the
    // old reciprocal stays); each "Subpalette" child with "Name", "X" and
    // "Y" appends {X / width, Y / height} and enters it under its name (a
    // later name replaces an earlier one). A child missing one of the three
    // takes no index. Without "Subpalettes" the table stays empty.
    void Load(const EZNode& campaign);
    // Empties entries and names (the reciprocals stay).
    void Clear();

    // The entry of a selector; (0, 0) for one outside the entries.
    SubpaletteEntry At(i32 selector) const;

    ZArray<SubpaletteEntry> entries;
    ZMap<ZHashedString, SubpaletteEntry> names;
    f32 rcpWidth = 0.0f;
    f32 rcpHeight = 0.0f;
};
