/*
 * Keeps a list of broken tiles as a tree of nodes in the save data and applies it to a freshly
 * read map. Record writes one tile under its room's node, making the list and room nodes on first
 * need. Reopen walks the same tree, checks each entry that belongs to the given map against it,
 * and empties the tiles that pass. Both recognise a room by campaign and map name and read its
 * coordinates with ReadWhole, so the keys and number format Record writes must stay those Reopen
 * reads.
 */
#include "game/world/OpenedTiles.h"

#include <cctype>

#include "core/EZNode.h"
#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZLog.h"
#include "core/ZTempString.h"
#include "entity/ZSaveData.h"
#include "game/world/RoomMap.h"
#include "physics/TileTypes.h"

namespace
{
struct Keys
{
    ZHashedString list{"OpenedTiles"};
    ZHashedString room{"Room"};
    ZHashedString tile{"Tile"};
    ZHashedString campaign{"Campaign"};
    ZHashedString map{"Map"};
    ZHashedString x{"X"};
    ZHashedString y{"Y"};
};

// Built on the first call rather than at program start, so the names do not depend on the order in
// which other files' globals are set up.
const Keys& K()
{
    static const Keys keys;
    return keys;
}

const char* NameOf(const ZHashedString& name)
{
    const char* text = name.GetString();
    return text ? text : "";
}

// The name a saved text stands for: none for an empty text, as the map's
// ids are made.
ZHashedString Hashed(const ZString* text)
{
    return text && !text->IsEmpty() ? ZHashedString(text->GetText()) : ZHashedString();
}

// A whole number as this file writes it ("%d"), spaces around it allowed;
// false for anything else (a fraction, an exponent, a stray letter, a value
// beyond 32 bits).
bool ReadWhole(const EZNode& node, const ZHashedString& key, i32& out)
{
    const ZString* value = node.FindValue(key);
    const char* p = value ? value->GetText() : nullptr;
    if (!p)
        return false;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // Summed in 64 bits and checked after each digit, so a long row of digits is refused before it
    // can overflow. The limit inside the loop is 2147483648, one more than the largest positive
    // value, because the sign is applied only afterwards: "-2147483648" passes, while "2147483648"
    // gets through the loop and is refused by the check below it.
    i64 number = 0;
    int digits = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p, ++digits)
    {
        number = number * 10 + (*p - '0');
        if (number > 0x80000000LL)
            return false;
    }
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (digits == 0 || *p != 0)
        return false;
    number = negative ? -number : number;
    if (number > 0x7FFFFFFFLL)
        return false;
    out = static_cast<i32>(number);
    return true;
}

// Compares names only. Nodes of other campaigns and maps share the list, and both callers skip
// them untouched; the coordinates are left to the caller.
bool IsMapsRoom(const EZNode& room, const RoomMap& map)
{
    return room.GetName() == K().room && Hashed(room.FindValue(K().campaign)) == map.CampaignId &&
           Hashed(room.FindValue(K().map)) == map.MapId;
}
} // namespace

namespace OpenedTiles
{
void Record(const RoomMap& map, i32 roomX, i32 roomY, i32 tileX, i32 tileY)
{
    if (tileX < 0 || tileX >= MapRoom::kWidth || tileY < 0 || tileY >= MapRoom::kHeight)
        return;
    // Adds the state node when the save has none, so the first broken tile of a journey creates
    // it.
    EZNode& state = ZSaveData::GetInstance()->FindOrAddEntityState(kGUID);
    EZNode* list = nullptr;
    for (EZNode& child : state.GetChildren())
        if (child.GetName() == K().list)
        {
            list = &child;
            break;
        }
    if (!list)
    {
        EZNode made;
        made.SetName(K().list);
        state.GetChildren().Add(made);
        // The list must point at the node stored in the tree, not at the local one, or the rooms
        // added below would be lost. The room is fetched again in the same way.
        list = &state.GetChildren()[state.GetChildren().Count() - 1];
    }
    EZNode* room = nullptr;
    for (EZNode& child : list->GetChildren())
    {
        i32 x = 0, y = 0;
        if (IsMapsRoom(child, map) && ReadWhole(child, K().x, x) && ReadWhole(child, K().y, y) && x == roomX &&
            y == roomY)
        {
            room = &child;
            break;
        }
    }
    if (!room)
    {
        EZNode made;
        made.SetName(K().room);
        made.SetValue(K().campaign, NameOf(map.CampaignId));
        made.SetValue(K().map, NameOf(map.MapId));
        made.SetValue(K().x, ZTempString::Format("%d", roomX));
        made.SetValue(K().y, ZTempString::Format("%d", roomY));
        list->GetChildren().Add(made);
        room = &list->GetChildren()[list->GetChildren().Count() - 1];
    }
    // Appended without looking for an equal entry; Reopen copes with a tile that is listed twice.
    EZNode tile;
    tile.SetName(K().tile);
    tile.SetValue(K().x, ZTempString::Format("%d", tileX));
    tile.SetValue(K().y, ZTempString::Format("%d", tileY));
    room->GetChildren().Add(tile);
}

u32 Reopen(RoomMap& map)
{
    ZSaveData* save = ZSaveData::GetInstance();
    // Asked first because FindOrAddEntityState would otherwise add an empty state to the save just
    // by reading a map.
    if (!save->HasEntityState(kGUID))
        return 0;
    EZNode& state = save->FindOrAddEntityState(kGUID);
    // The tiles to open, found before any is opened: a tile named twice is
    // breakable both times.
    ZArray<MapTile*> open;
    u32 noTile = 0, unbreakable = 0;
    for (EZNode& list : state.GetChildren())
    {
        if (list.GetName() != K().list)
            continue;
        ZArray<EZNode>& rooms = list.GetChildren();
        // The index moves on only when the room stays: after RemoveAt the next room has slid into
        // the same place. The tile loop below works the same way.
        for (u32 r = 0; r < rooms.Count();)
        {
            EZNode& room = rooms[r];
            if (!IsMapsRoom(room, map))
            {
                ++r;
                continue;
            }
            i32 roomX = 0, roomY = 0;
            const bool roomRead = ReadWhole(room, K().x, roomX) && ReadWhole(room, K().y, roomY);
            // A room with unreadable coordinates, or one the map lacks, makes each of its tiles
            // count as naming no tile. Testing HasRoom here also means GetRoom below is asked only
            // for rooms that exist.
            const bool held = roomRead && map.HasRoom(roomX, roomY);
            ZArray<EZNode>& tiles = room.GetChildren();
            bool dropped = false;
            for (u32 t = 0; t < tiles.Count();)
            {
                const EZNode& tile = tiles[t];
                if (tile.GetName() != K().tile)
                {
                    ++t;
                    continue;
                }
                i32 x = 0, y = 0;
                if (!held || !ReadWhole(tile, K().x, x) || !ReadWhole(tile, K().y, y) || x < 0 ||
                    x >= MapRoom::kWidth || y < 0 || y >= MapRoom::kHeight)
                {
                    ++noTile;
                }
                else
                {
                    // Only what the sword or a bomb opens in play: a Soft or
                    // Hard tile of the main layer (RoomMap::Update).
                    MapTile& main = map.GetRoom(roomX, roomY).Tile(1, x, y);
                    const u8 type = map.GetCollisionType(roomX, roomY, x, y);
                    if (main.Source != kTileEmpty && (type == PM_OTT_Soft || type == PM_OTT_Hard))
                    {
                        // The entry stays in the save data, and the tile is only remembered.
                        // Emptying it here would make a second entry for the same tile look like
                        // one of an empty tile, and it would be dropped as unbreakable.
                        open.Add(&main);
                        ++t;
                        continue;
                    }
                    ++unbreakable;
                }
                // Dropped from the save data, so that the next save does
                // not write it back.
                tiles.RemoveAt(t);
                dropped = true;
            }
            // Only a room emptied by this pass is removed; one that held no tiles from the start
            // stays. After the removal the references to the room and its tiles are no longer
            // valid, so nothing may use them past this point.
            if (dropped && tiles.Count() == 0)
                rooms.RemoveAt(r);
            else
                ++r;
        }
    }
    for (MapTile* tile : open)
        RoomMap::MakeEmpty(*tile);
    if (noTile || unbreakable)
        ZLog::LogLine(ZTempString::Format("Opened tiles: of the saved tiles of map \"%s\", %u name no tile of its "
                                          "rooms and %u a tile that neither the sword nor a bomb breaks; they are "
                                          "dropped.",
                                          NameOf(map.MapId), noTile, unbreakable));
    // Counts entries, so a tile listed twice counts twice.
    return open.Count();
}
} // namespace OpenedTiles
