// Custom-tile files from arbitrary bytes, with their property texts parsed.
// A refused file leaves the list empty; every custom tile read gives a cell
// (or none, without states) and a tile type.
#include <cstdint>

#include "FuzzInput.h"
#include "game/world/RoomMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size > 0xFFFFFFFFu)
        return 0;
    TileSwatch swatch;
    const bool read = TileSwatch::ReadCustomTileBytes(data, static_cast<u32>(size), "fuzz.cus", swatch);
    if (!read && swatch.CustomTiles.Count() != 0)
        __builtin_trap();
    swatch.GridStride = 2;
    swatch.GridColumns = 2;
    for (u8 i = 0; i < 4; ++i)
        swatch.TypeGrid.Add(i);
    RoomMap map;
    RoomMap::AppendSwatch(map.Swatches, swatch);
    for (u32 i = 0; i < swatch.CustomTiles.Count() && i < 1000; ++i)
    {
        const CustomTile& tile = swatch.CustomTiles[i];
        i32 column = 0, row = 0;
        if (ParseTileFlag(tile, column, row) != (tile.States.Count() != 0))
            __builtin_trap();
        if (map.GetTileType({static_cast<i32>(i), 0, kTileFromCustomTile, 0, 0}) > 3)
            __builtin_trap();
    }
    return 0;
}
