// Tile-type codes and their names. A code is the byte of a swatch's type
// grid that tells the collision and the game what a tile does; the names
// ("PM_OTT_None", ...) double as the surface names of contacts with the
// world: the tile collision gives every edge the name of its tile's type.
// Header-only, so the world, the tile collision and the content tools share
// the one table.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZTypes.h"

enum TileTypeCode : u8
{
    PM_OTT_None = 0,
    PM_OTT_Solid = 1,
    PM_OTT_Deadly = 2,
    PM_OTT_Ledge = 3,
    PM_OTT_Water = 4,
    PM_OTT_Ice = 5,
    PM_OTT_Toxic = 6,
    PM_OTT_NoClimb = 7,
    PM_OTT_NoEffects = 8,
    PM_OTT_Ladder = 9,
    PM_OTT_Soft = 10,
    PM_OTT_Hard = 11,
    PM_OTT_VKill = 12,
    PM_OTT_HKill = 13,
    PM_OTT_Crumbling = 14,
    PM_OTT_Reserved = 128,
    PM_OTT_Water_Exit = 129,
    PM_OTT_HintWall = 130,
    PM_OTT_Custom = 255,
};

// The name of a code, or null for a code without one.
constexpr const char* TileTypeText(u8 code)
{
    switch (code)
    {
    case PM_OTT_None: return "PM_OTT_None";
    case PM_OTT_Solid: return "PM_OTT_Solid";
    case PM_OTT_Deadly: return "PM_OTT_Deadly";
    case PM_OTT_Ledge: return "PM_OTT_Ledge";
    case PM_OTT_Water: return "PM_OTT_Water";
    case PM_OTT_Ice: return "PM_OTT_Ice";
    case PM_OTT_Toxic: return "PM_OTT_Toxic";
    case PM_OTT_NoClimb: return "PM_OTT_NoClimb";
    case PM_OTT_NoEffects: return "PM_OTT_NoEffects";
    case PM_OTT_Ladder: return "PM_OTT_Ladder";
    case PM_OTT_Soft: return "PM_OTT_Soft";
    case PM_OTT_Hard: return "PM_OTT_Hard";
    case PM_OTT_VKill: return "PM_OTT_VKill";
    case PM_OTT_HKill: return "PM_OTT_HKill";
    case PM_OTT_Crumbling: return "PM_OTT_Crumbling";
    case PM_OTT_Reserved: return "PM_OTT_Reserved";
    case PM_OTT_Water_Exit: return "PM_OTT_Water_Exit";
    case PM_OTT_HintWall: return "PM_OTT_HintWall";
    case PM_OTT_Custom: return "PM_OTT_Custom";
    default: return nullptr;
    }
}

// The hashed name of a code; the empty hashed string for a code without
// one.
inline ZHashedString GetTileTypeName(u8 code)
{
    struct Names
    {
        ZHashedString byCode[256];
        Names()
        {
            for (u32 code = 0; code < 256; ++code)
                if (const char* text = TileTypeText(static_cast<u8>(code)))
                    byCode[code] = ZHashedString(text);
        }
    };
    static const Names names;
    return names.byCode[code];
}
