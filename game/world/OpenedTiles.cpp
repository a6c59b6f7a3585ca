#include "game/world/OpenedTiles.h"

#include <cctype>

#include "core/EZNode.h"
#include "core/ZHashedString.h"
#include "core/ZLog.h"
#include "core/ZTempString.h"
#include "entity/ZSaveData.h"
#include "game/world/RoomMap.h"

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
    EZNode tile;
    tile.SetName(K().tile);
    tile.SetValue(K().x, ZTempString::Format("%d", tileX));
    tile.SetValue(K().y, ZTempString::Format("%d", tileY));
    room->GetChildren().Add(tile);
}

u32 Reopen(RoomMap& map)
{
    const EZNode& list = ZSaveData::GetInstance()->GetEntityState(kGUID).FindChild(0, K().list);
    u32 opened = 0, skipped = 0;
    for (const EZNode& room : list.GetChildren())
    {
        if (!IsMapsRoom(room, map))
            continue;
        i32 roomX = 0, roomY = 0;
        const bool roomRead = ReadWhole(room, K().x, roomX) && ReadWhole(room, K().y, roomY);
        const bool held = roomRead && map.HasRoom(roomX, roomY);
        for (const EZNode& tile : room.GetChildren())
        {
            if (tile.GetName() != K().tile)
                continue;
            i32 x = 0, y = 0;
            if (!held || !ReadWhole(tile, K().x, x) || !ReadWhole(tile, K().y, y) || x < 0 || x >= MapRoom::kWidth ||
                y < 0 || y >= MapRoom::kHeight)
            {
                ++skipped;
                continue;
            }
            RoomMap::MakeEmpty(map.GetRoom(roomX, roomY).Tile(1, x, y));
            ++opened;
        }
    }
    if (skipped)
        ZLog::LogLine(ZTempString::Format("Opened tiles: %u saved tiles of map \"%s\" name no tile of its rooms; they "
                                          "are left out.",
                                          skipped, NameOf(map.MapId)));
    return opened;
}
} // namespace OpenedTiles
