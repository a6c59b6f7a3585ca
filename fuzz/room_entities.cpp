// The room-entity loader over a map of arbitrary bytes. Input: the
// campaign's file prefix up to the first line break, then the map file.
// The game enters every room the map holds, the corners of every area and
// the far corners of the coordinates (at most 16 of each): whatever the
// map says, the area entered holds the room and its bounds are finite and
// not empty (a room the map lacks, or one at the largest coordinate, is not
// entered).
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/TestTempFolder.h"
#include "core/ZDataFileCache.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempString.h"
#include "game/app/OstrelGame.h"
#include "platform/ZPlatform.h"

namespace
{
void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const std::string name = MakeTestTempFolder("palovex-fuzz-rooms");
    if (name.empty())
        std::abort();
    ZStreamMgr::GetInstance()->AddFolderSource(name.c_str());
    ZPlatform::SetMessageBoxesEnabled(false);
}

void Enter(OstrelGame& game, i32 x, i32 y, bool namedOnly)
{
    const RoomMap& map = game.Map;
    if (!game.LoadRoomEntities(x, y, true, namedOnly))
    {
        // Only a room the map lacks, or one at the largest coordinate, past
        // which no area ends, is not entered.
        if (map.HasRoom(x, y) && x != INT_MAX && y != INT_MAX)
            __builtin_trap();
        return;
    }
    if (map.CurrentRoomX != x || map.CurrentRoomY != y)
        __builtin_trap();
    if (!(map.AreaRooms[0] <= x && x < static_cast<i64>(map.AreaRooms[2])) ||
        !(map.AreaRooms[1] <= y && y < static_cast<i64>(map.AreaRooms[3])))
        __builtin_trap();
    for (f32 bound : map.AreaBounds)
        if (!std::isfinite(bound))
            __builtin_trap();
    if (!(map.AreaBounds[0] < map.AreaBounds[1]) || !(map.AreaBounds[2] < map.AreaBounds[3]))
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 18)
        return 0;
    SetUpOnce();
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data, '\n', size < 256 ? size : 256));
    if (!end)
        return 0;
    const std::string prefix(reinterpret_cast<const char*>(data), static_cast<size_t>(end - data));
    const uint8_t* mapBytes = end + 1;
    const u32 mapSize = static_cast<u32>(size - (mapBytes - data));

    {
        OstrelGame game;
        game.CampaignPrefix = ZString(prefix.c_str());
        game.Map.ResetForLoad();
        game.Map.ReadMapBytes(mapBytes, mapSize, "fuzz.map");

        std::vector<std::pair<i32, i32>> rooms;
        for (auto column = game.Map.Columns.Begin(); column.IsValid() && rooms.size() < 16; column.Next())
            for (auto room = column.Value().Begin(); room.IsValid() && rooms.size() < 16; room.Next())
                rooms.emplace_back(column.Key(), room.Key());
        for (u32 i = 0; i < game.Map.Placements.Count() && i < 16; ++i)
        {
            const MapPlacement& area = game.Map.Placements[i];
            rooms.emplace_back(area.Left, area.Top);
            rooms.emplace_back(area.Right, area.Bottom);
            rooms.emplace_back(static_cast<i32>(area.Right > INT_MIN ? area.Right - 1 : area.Right),
                               static_cast<i32>(area.Bottom > INT_MIN ? area.Bottom - 1 : area.Bottom));
        }
        for (i32 x : {INT_MIN, 0, INT_MAX})
            for (i32 y : {INT_MIN, 0, INT_MAX})
                rooms.emplace_back(x, y);
        bool namedOnly = false;
        for (const auto& [x, y] : rooms)
        {
            Enter(game, x, y, namedOnly);
            namedOnly = !namedOnly;
        }
        game.SpawnPendingRoomEntities(false);
    }
    ZDataFileCache::DestroyInstance();
    ZTempString::FreeAll();
    return 0;
}
