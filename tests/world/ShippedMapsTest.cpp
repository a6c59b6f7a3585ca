// Every room of every side-view map the demo campaign ships, read from the
// built package as the game reads it: no column of a room's bottom row lets
// a figure fall out of the world. A tile there holds a figure for good
// (rock, ice and the like) or kills it as spikes do; any other (empty,
// water, a ladder, a one-way ledge a figure drops through, a crumbling,
// cracked or riveted block that gives way) is open, and an open column needs
// the room below that the game's bottom edge changes into: the edge's
// target room, or the room under it in the map's grid. The overworld is
// walked from above: nothing falls there.
#include <string>
#include <vector>

#include "core/EZNode.h"
#include "core/ZStreamMgr.h"
#include "game/world/RoomChanges.h"
#include "game/world/RoomMap.h"
#include "physics/TileTypes.h"
#include "render/ZBitmap.h"
#include "world/WorldBytes.h"

namespace
{
// The tile types that close a room's bottom for a falling figure.
bool ClosesTheBottom(u8 type)
{
    switch (type)
    {
    case PM_OTT_Solid:
    case PM_OTT_Ice:
    case PM_OTT_NoClimb:
    case PM_OTT_NoEffects:
    case PM_OTT_Deadly:
    case PM_OTT_VKill:
        return true;
    default:
        return false;
    }
}

std::string ValueOf(const EZNode& node, const char* key)
{
    const ZString* v = node.FindValue(ZHashedString(key));
    return v && v->GetText() ? v->GetText() : "";
}

// The holes into nothing of one map: "room (x, y) column c (type t)".
std::vector<std::string> HolesIntoNothing(const RoomMap& map)
{
    std::vector<std::string> holes;
    for (auto column = map.Columns.Begin(); column.IsValid(); column.Next())
        for (auto room = column.Value().Begin(); room.IsValid(); room.Next())
        {
            const i32 x = column.Key(), y = room.Key();
            const RoomEdge& bottom = room.Value().Edges[kEdgeBottom];
            if (RoomChangeReachesRoom(map, bottom, x, y + 1))
                continue;
            for (i32 tx = 0; tx < MapRoom::kWidth; ++tx)
            {
                const u8 type = map.GetCollisionType(x, y, tx, MapRoom::kHeight - 1);
                if (!ClosesTheBottom(type))
                    holes.push_back("room (" + std::to_string(x) + ", " + std::to_string(y) + ") column " +
                                    std::to_string(tx) + " (" + TileTypeText(type) + ")");
            }
        }
    return holes;
}

class ShippedMapsTest : public WorldFileTest
{
};
} // namespace

TEST_F(ShippedMapsTest, NoRoomOfAShippedMapHasAHoleIntoNothing)
{
    ZStreamMgr::DestroyInstance();
    ZStreamMgr::GetInstance()->AddPackageSource((std::string(PALOVEX_RUN_DIR) + "/Ostrel.zpk").c_str());
    EZNode root;
    ASSERT_TRUE(root.LoadFile("Ostrel.odd"));
    const EZNode& campaign = root.FindChild(0, ZHashedString("Campaign"));
    const EZNode& maps = campaign.FindChild(0, ZHashedString("Maps"));
    const EZNode& palette = campaign.FindChild(0, ZHashedString("Palettes")).FindChild(0, ZHashedString("Palette"));
    ASSERT_FALSE(maps.IsNull());
    ASSERT_FALSE(palette.IsNull());
    TileSwatch tiles;
    TileSwatch::ReadTypeGrid(ValueOf(palette, "Collision").c_str(), tiles);
    TileSwatch::ReadCustomTiles(ValueOf(palette, "Custom").c_str(), tiles);
    TileSwatch::ReadAnimations(ValueOf(palette, "Animation").c_str(), tiles);
    ASSERT_GT(tiles.GridColumns, 0);
    int sideView = 0, rooms = 0;  // read, to know the maps were found
    for (const EZNode& mapDef : maps.GetChildren())
    {
        const std::string name = ValueOf(mapDef, "Name");
        if (!mapDef.FindChild(0, ZHashedString("Metadata")).FindChild(0, ZHashedString("Overworld")).IsNull())
            continue;
        SCOPED_TRACE(name);
        RoomMap map;
        RoomMap::AppendSwatch(map.Swatches, tiles);
        map.ReadMapFile(ValueOf(mapDef, "Src").c_str());
        ++sideView;
        for (auto column = map.Columns.Begin(); column.IsValid(); column.Next())
            for (auto room = column.Value().Begin(); room.IsValid(); room.Next())
                ++rooms;
        for (const std::string& hole : HolesIntoNothing(map))
            ADD_FAILURE() << name << " " << hole << ": a figure falls out of the world there";
    }
    EXPECT_GE(sideView, 4) << "the meadow, the cave, the village and the blocks";
    EXPECT_GE(rooms, 10);
}
