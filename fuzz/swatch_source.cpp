// Swatch sources from arbitrary text (the content tool's reader): a source
// it refuses gives "line N: ..."; a swatch it converts passes the sheet
// check at its own grid's size, and writes three files that the game's
// readers take whole: the type grid cell for cell, every animation and
// every custom tile.
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "game/world/TileSwatch.h"
#include "zmap/ZSwatchSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size > 1u << 16)
        return 0;
    ZSwatchModel swatch;
    ZString error;
    if (!ZSwatchSource::Parse(reinterpret_cast<const char*>(data), static_cast<u32>(size), swatch, &error))
    {
        if (!error.GetText() || std::strncmp(error.GetText(), "line ", 5) != 0)
            __builtin_trap();
        return 0;
    }
    if (swatch.types.size() != static_cast<size_t>(swatch.columns) * static_cast<size_t>(swatch.rows))
        __builtin_trap();
    if (!ZSwatchSource::CheckSheet(swatch, swatch.columns * 8, swatch.rows * 8, &error))
        __builtin_trap();

    TileSwatch read;
    std::vector<u8> bytes;
    ZSwatchSource::WriteTypeGrid(swatch, bytes);
    if (!TileSwatch::ReadTypeGridBytes(bytes.data(), static_cast<u32>(bytes.size()), "fuzz.col", read))
        __builtin_trap();
    for (i32 c = 0; c < swatch.columns; ++c)
        for (i32 r = 0; r < swatch.rows; ++r)
            if (read.GetCellType(c, r) != swatch.types[static_cast<size_t>(c) * swatch.rows + r])
                __builtin_trap();
    ZSwatchSource::WriteAnimations(swatch, bytes);
    if (!TileSwatch::ReadAnimationBytes(bytes.data(), static_cast<u32>(bytes.size()), "fuzz.ani", read) ||
        read.Animations.Count() != swatch.animations.size())
        __builtin_trap();
    ZSwatchSource::WriteCustomTiles(swatch, bytes);
    if (!TileSwatch::ReadCustomTileBytes(bytes.data(), static_cast<u32>(bytes.size()), "fuzz.cus", read) ||
        read.CustomTiles.Count() != swatch.customTiles.size())
        __builtin_trap();
    return 0;
}
