// The opened tiles of a save from arbitrary bytes: the bytes are the save
// entry's state node in XML (as a hand-edited save may hold it), and a map
// of two rooms of the campaign and map it names opens what the entry
// lists: room (0, 0) of hard tiles, room (1, 0) of rock but its last tile.
// Whatever the entry holds, no room is made, no rock opens, no more tiles
// open than are counted, and a tile recorded afterwards opens at the next
// reading.
#include <cstdint>

#include "FuzzInput.h"
#include "core/EZNode.h"
#include "core/ZXMLElement.h"
#include "entity/ZSaveData.h"
#include "game/world/OpenedTiles.h"
#include "game/world/RoomMap.h"
#include "physics/TileTypes.h"

namespace
{
u32 EmptyTiles(const RoomMap& map)
{
    u32 count = 0;
    for (i32 roomX = 0; roomX < 2; ++roomX)
        for (i32 x = 0; x < MapRoom::kWidth; ++x)
            for (i32 y = 0; y < MapRoom::kHeight; ++y)
                count += map.GetTile(roomX, 0, x, y, 1).Source == kTileEmpty ? 1 : 0;
    return count;
}
// Room (1, 0)'s rock: every tile but its last.
constexpr u32 kRock = MapRoom::kWidth * MapRoom::kHeight - 1;
u32 RockTiles(const RoomMap& map)
{
    u32 count = 0;
    for (i32 x = 0; x < MapRoom::kWidth; ++x)
        for (i32 y = 0; y < MapRoom::kHeight; ++y)
            count += map.GetCollisionType(1, 0, x, y) == PM_OTT_Solid ? 1 : 0;
    return count;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size > 1 << 16)
        return 0;
    ZArray<ZXMLElement*> elements;
    ZXMLElement::ParseContent(elements, reinterpret_cast<const char*>(data), static_cast<i32>(size), nullptr);
    EZNode state;
    state.AddChildrenFromXML(elements);
    ZXMLElement::DeleteAll(elements);

    ZSaveData* save = ZSaveData::GetInstance();
    save->Clear();
    save->FindOrAddEntityState(OpenedTiles::kGUID) = state;
    RoomMap map;
    map.CampaignId = ZHashedString("Ostrel.odd");
    map.MapId = ZHashedString("Ostrel_Cave");
    // Cell (0, 0) is Hard, cell (0, 1) Solid.
    TileSwatch swatch;
    swatch.GridStride = 2;
    swatch.GridColumns = 1;
    swatch.TypeGrid.Add(PM_OTT_Hard);
    swatch.TypeGrid.Add(PM_OTT_Solid);
    RoomMap::AppendSwatch(map.Swatches, swatch);
    map.GetRoom(0, 0);
    MapRoom& rock = map.GetRoom(1, 0);
    for (i32 x = 0; x < MapRoom::kWidth; ++x)
        for (i32 y = 0; y < MapRoom::kHeight; ++y)
            rock.Tile(1, x, y).Row = x == 31 && y == 25 ? 0 : 1;

    const u32 opened = OpenedTiles::Reopen(map);
    if (map.Columns.Count() != 2 || !map.HasRoom(0, 0) || !map.HasRoom(1, 0) || map.HasRoom(0, 1) ||
        map.HasRoom(1, 1) || EmptyTiles(map) > opened || RockTiles(map) != kRock)
        __builtin_trap();

    // Whatever the entry held, a tile recorded now opens again.
    OpenedTiles::Record(map, 1, 0, 31, 25);
    map.GetRoom(1, 0).Tile(1, 31, 25) = MapTile();
    OpenedTiles::Reopen(map);
    if (map.GetTile(1, 0, 31, 25, 1).Source != kTileEmpty || map.Columns.Count() != 2)
        __builtin_trap();
    save->Clear();
    return 0;
}
