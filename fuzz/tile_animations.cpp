// Tile animation files from arbitrary bytes, read twice into one swatch:
// the second reading replaces the first, a refused file leaves the list
// empty, and the tile types of every animation answer.
#include <cstdint>

#include "FuzzInput.h"
#include "game/world/RoomMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size > 0xFFFFFFFFu)
        return 0;
    TileSwatch swatch;
    TileSwatch::ReadAnimationBytes(data, static_cast<u32>(size), "fuzz.ani", swatch);
    const u32 first = swatch.Animations.Count();
    const bool read = TileSwatch::ReadAnimationBytes(data, static_cast<u32>(size), "fuzz.ani", swatch);
    if (swatch.Animations.Count() != first || (!read && first != 0))
        __builtin_trap();
    swatch.GridStride = 3;
    swatch.GridColumns = 3;
    for (u8 i = 0; i < 9; ++i)
        swatch.TypeGrid.Add(i);
    RoomMap map;
    RoomMap::AppendSwatch(map.Swatches, swatch);
    u32 sum = 0;
    for (i32 i = -1; i <= static_cast<i32>(first) && i < 1000; ++i)
        sum += map.GetTileType({i, 0, kTileFromAnimation, 0, 0});
    if (sum > 1002u * 8u)
        __builtin_trap();
    return 0;
}
