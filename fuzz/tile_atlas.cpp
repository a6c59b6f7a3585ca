// The world tile atlas's packing over the sizes of the tile sheets a
// campaign names and a largest side, from arbitrary bytes: i32 largest
// side, then i32 width and i32 height per sheet (little-endian; a size of
// no area is a sheet that did not load). Every sheet is placed once,
// inside the side and apart from the others, or left out only when the
// atlas is at its largest (overflow); the side is a power of two or the
// largest side. A small atlas is then filled with the sheets' rows as map
// loading does, and each placed sheet reads back where it was put.
#include <cstdint>
#include <cstring>

#include "FuzzInput.h"
#include "game/app/OstrelGame.h"
#include "render/ZBitmap.h"

namespace
{
i32 ReadI32(const uint8_t* p)
{
    const u32 v = static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
                  static_cast<u32>(p[3]) << 24;
    return static_cast<i32>(v);
}

bool HasArea(const AtlasPlacement& p)
{
    return p.width > 0 && p.height > 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size < 4 || size > 4 + 8 * 64)
        return 0;
    const i32 maxSide = ReadI32(data);
    ZArray<AtlasPlacement> sizes;
    for (size_t at = 4; at + 8 <= size; at += 8)
    {
        AtlasPlacement sheet;
        sheet.width = ReadI32(data + at);
        sheet.height = ReadI32(data + at + 4);
        sizes.Add(sheet);
    }
    ZArray<AtlasPlacement> placed;
    bool overflow = false;
    const i32 side = PackTileAtlas(sizes, maxSide, placed, overflow);
    const i64 largest = maxSide < 1 ? 1 : maxSide;
    if (side < 1 || side > largest || ((side & (side - 1)) != 0 && side != largest))
        __builtin_trap();
    if (placed.Count() != sizes.Count())
        __builtin_trap();
    for (u32 i = 0; i < placed.Count(); ++i)
    {
        const AtlasPlacement& p = placed[i];
        if (!HasArea(sizes[i]))
        {
            if (!p.placed || p.x != 0 || p.y != 0 || p.width != 0 || p.height != 0)
                __builtin_trap();
            continue;
        }
        if (p.width != sizes[i].width || p.height != sizes[i].height)
            __builtin_trap();
        if (!p.placed)
        {
            if (!overflow)
                __builtin_trap();
            continue;
        }
        if (p.x < 0 || p.y < 0 || static_cast<i64>(p.x) + p.width > side || static_cast<i64>(p.y) + p.height > side)
            __builtin_trap();
        for (u32 j = 0; j < i; ++j)
        {
            const AtlasPlacement& q = placed[j];
            if (!q.placed || !HasArea(q))
                continue;
            if (p.x < static_cast<i64>(q.x) + q.width && q.x < static_cast<i64>(p.x) + p.width &&
                p.y < static_cast<i64>(q.y) + q.height && q.y < static_cast<i64>(p.y) + p.height)
                __builtin_trap();
        }
    }

    // The atlas filled as map loading fills it, when it is small.
    if (side > 512)
        return 0;
    ZBitmap atlas;
    if (!atlas.CreateDIB(side, side, 1, 8))
        __builtin_trap();
    for (u32 i = 0; i < placed.Count(); ++i)
    {
        const AtlasPlacement& p = placed[i];
        if (!p.placed || !HasArea(p))
            continue;
        ZBitmap sheet;
        if (!sheet.CreateDIB(p.width, p.height, 1, 8))
            __builtin_trap();
        for (i32 y = 0; y < p.height; ++y)
            std::memset(sheet.RowFromTop(y), static_cast<int>(i + 1), static_cast<size_t>(p.width));
        ZBitmap::CopyRows(sheet, atlas, p.x, p.y, p.width, p.height);
    }
    for (u32 i = 0; i < placed.Count(); ++i)
    {
        const AtlasPlacement& p = placed[i];
        if (!p.placed || !HasArea(p))
            continue;
        for (i32 y : {p.y, p.y + p.height - 1})
            for (i32 x : {p.x, p.x + p.width - 1})
                if (atlas.RowFromTop(y)[x] != static_cast<u8>(i + 1))
                    __builtin_trap();
    }
    return 0;
}
