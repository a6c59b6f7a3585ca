// Tile-type grid files from arbitrary bytes. A refused file leaves the grid
// empty; an accepted one holds exactly stride x columns codes, and every
// cell query stays inside it.
#include <cstdint>

#include "FuzzInput.h"
#include "game/world/TileSwatch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size > 0xFFFFFFFFu)
        return 0;
    TileSwatch swatch;
    const bool read = TileSwatch::ReadTypeGridBytes(data, static_cast<u32>(size), "fuzz.col", swatch);
    const u64 cells = static_cast<u64>(swatch.GridStride) * static_cast<u64>(swatch.GridColumns);
    if (cells != swatch.TypeGrid.Count() || (!read && cells != 0) || swatch.GridStride < 0 || swatch.GridColumns < 0)
        __builtin_trap();
    u32 sum = 0;
    for (i32 c = -1; c <= swatch.GridColumns && c < 64; ++c)
        for (i32 r = -1; r <= swatch.GridStride && r < 64; ++r)
            sum += swatch.GetCellType(c, r);
    if (sum > 66u * 66u * 255u)
        __builtin_trap();
    return 0;
}
