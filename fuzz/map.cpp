// Map files from arbitrary bytes, read into a room map that already holds
// another map's rooms, areas and remap. Whatever is read, every room answers
// tile and collision queries for its whole area and its neighbours.
#include <cstdint>

#include "FuzzInput.h"
#include "game/world/RoomMap.h"
#include "platform/ZPlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size > 0xFFFFFFFFu)
        return 0;
    ZPlatform::SetMessageBoxesEnabled(false);
    RoomMap map;
    TileSwatch swatch;
    swatch.GridStride = 2;
    swatch.GridColumns = 2;
    for (u8 code : {1, 3, 9, 4})
        swatch.TypeGrid.Add(code);
    TileAnimation animation;
    animation.Frames.Add({1, 1});
    swatch.Animations.Add(animation);
    swatch.Animations.Add(TileAnimation());
    CustomTile custom;
    custom.States.Add(CustomTileState());
    swatch.CustomTiles.Add(custom);
    swatch.CustomTiles.Add(CustomTile());
    RoomMap::AppendSwatch(map.Swatches, swatch);
    map.GetRoom(100, 100);
    map.Placements.Add(MapPlacement());
    map.SubpaletteRemap.Insert(1, 2);

    map.ResetForLoad();
    const bool whole = map.ReadMapBytes(data, static_cast<u32>(size), "fuzz.map");
    if (!whole && (map.Placements.Count() != 0 || map.SubpaletteRemap.Count() != 0))
        __builtin_trap();
    if (map.HasRoom(100, 100))
        __builtin_trap();
    for (auto column = map.Columns.Begin(); column.IsValid(); column.Next())
    {
        for (auto room = column.Value().Begin(); room.IsValid(); room.Next())
        {
            const i32 x = column.Key(), y = room.Key();
            u32 sum = 0;
            for (i32 tx = -1; tx <= 32; ++tx)
                for (i32 ty = -1; ty <= 26; ++ty)
                    sum += map.GetCollisionType(x, y, tx, ty) + map.GetTileType(map.GetTile(x, y, tx, ty, 2));
            if (sum > 34u * 28u * 510u)
                __builtin_trap();
        }
    }
    return 0;
}
