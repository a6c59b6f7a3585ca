// Loot rolls with the seeded shared generator, and the breaking, blowing up
// and crumbling of tiles on a tool-made room with the world entity's loot;
// the tiles opened so stay open when the map is read again.
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "common/LogCapture.h"
#include "core/ZRandom.h"
#include "entity/ZSaveData.h"
#include "game/world/LootComponent.h"
#include "game/world/OpenedTiles.h"
#include "game/world/WorldServices.h"
#include "physics/TileTypes.h"
#include "world/TileWorld.h"

namespace
{
ZHandle gWorld;
int gRefreshes = 0;
ZHandle WorldHandle()
{
    return gWorld;
}
void CountRefresh()
{
    ++gRefreshes;
}

class LootAndTilesTest : public TileWorld
{
protected:
    void SetUp() override
    {
        TileWorld::SetUp();
        ZComponentFactoryList().Add(&CreateGameComponent);
        Define("Coin.zdd", R"(<E><Spatial><Position><Vector X="1" Y="2" Z="3"/></Position></Spatial></E>)");
        Define("Heart.zdd", "<E/>");
        saved = GameHooks();
        GameHooks().worldEntity = &WorldHandle;
        GameHooks().refreshWorldLayer = &CountRefresh;
        gRefreshes = 0;
    }
    void TearDown() override
    {
        GameHooks() = saved;
        gWorld = ZHandle();
        TileWorld::TearDown();
    }

    // The room's main layer rows, and a world entity whose loot drops one
    // coin per roll.
    void Room(const std::vector<std::string>& rows, const std::vector<std::string>& back = {})
    {
        LoadRooms({tool_made_map::Room(0, 0, rows, back)});
        map.AreaRooms[2] = 1;
        map.AreaRooms[3] = 1;
        gWorld = worldHandle;
        LootComponent* loot = AddComponent<LootComponent>(worldEntity);
        LootComponent::Opportunity coin;
        coin.Add(LootComponent::Entry{ZString("Coin"), 1.0f});
        loot->opportunities.Add(coin);
    }

    std::vector<std::pair<f32, f32>> DropPositions() const
    {
        std::vector<std::pair<f32, f32>> out;
        for (u32 i = 0; i < host.spawnedEntities.Count(); ++i)
        {
            ZSpatialComponent* s = host.spawnedEntities[i]->GetComponent<ZSpatialComponent>();
            out.emplace_back(s->Current.Position.x, s->Current.Position.y);
        }
        return out;
    }

    std::vector<std::pair<i32, i32>> Broken() const
    {
        std::vector<std::pair<i32, i32>> out;
        for (u32 i = 0; i < map.BrokenTiles.Count(); ++i)
            out.emplace_back(map.BrokenTiles[i].TileX, map.BrokenTiles[i].TileY);
        return out;
    }

    LootComponent* LootFrom(const char* loot, bool spatial = true)
    {
        const std::string name = "Dropper" + std::to_string(++made_) + ".zdd";
        const std::string text = std::string("<E>") +
                                 (spatial ? R"(<Spatial><Position><Vector X="40" Y="30"/></Position></Spatial>)" : "") +
                                 "<Loot>" + loot + "</Loot></E>";
        Define(name.c_str(), text.c_str());
        ZEntity* e = Make<ZEntity>(name.c_str());
        return e ? e->GetComponent<LootComponent>() : nullptr;
    }

    // The map file read again, as entering the map once more reads it, with
    // the opened tiles opened again; the count opened.
    u32 ReadAgain()
    {
        map.ResetForLoad();
        map.ReadMapFile("Map.map");
        return OpenedTiles::Reopen(map);
    }

    WorldGameHooks saved;
    int made_ = 0;
};

// ------------------------------------------------------------------ loot

TEST_F(LootAndTilesTest, TablesAreReadInOrderAndAddedTo)
{
    LootComponent* loot = LootFrom(R"(<Opportunity><Roll Drop="Coin" Weight="1"/><Roll Drop="Heart"/></Opportunity>
                                      <Opportunity/><Other/>)");
    ASSERT_NE(loot, nullptr);
    ASSERT_EQ(loot->opportunities.Count(), 2u);
    ASSERT_EQ(loot->opportunities[0].Count(), 2u);
    EXPECT_STREQ(loot->opportunities[0][1].name.GetText(), "Heart");
    EXPECT_EQ(loot->opportunities[0][1].weight, 0.0f); // no "Weight"
    EXPECT_EQ(loot->opportunities[1].Count(), 0u);
    loot->Define(Node(R"(<Loot><Opportunity><Roll Weight="2"/></Opportunity></Loot>)"), false);
    ASSERT_EQ(loot->opportunities.Count(), 3u);
    EXPECT_TRUE(loot->opportunities[2][0].name.IsEmpty());
}

TEST_F(LootAndTilesTest, RollsFollowTheSeededGenerator)
{
    struct Case
    {
        const char* table;
        // Spawns of each drop, from the generator's values replayed.
        u32 (*expected)();
    } cases[] = {
        // Two sure opportunities of one definition: two coins every time.
        {R"(<Opportunity><Roll Drop="Coin" Weight="1"/></Opportunity>
            <Opportunity><Roll Drop="Coin" Weight="1"/></Opportunity>)",
         [] {
             ZRand();
             ZRand();
             return 2u;
         }},
        // Weight 1 named against weight 3 nameless: a quarter of the rolls.
        {R"(<Opportunity><Roll Drop="Coin" Weight="1"/><Roll Weight="3"/></Opportunity>)",
         [] { return static_cast<f32>(ZRand()) * (1.0f / 32768.0f) * 4.0f < 1.0f ? 1u : 0u; }},
        // A roll without "Weight" is never chosen; neither is an empty or
        // zero-weight opportunity.
        {R"(<Opportunity><Roll Drop="Coin"/><Roll Drop="Heart" Weight="1"/></Opportunity>
            <Opportunity/><Opportunity><Roll Drop="Coin" Weight="0"/></Opportunity>)",
         [] {
             ZRand();
             ZRand();
             ZRand();
             return 1u;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.table);
        LootComponent* loot = LootFrom(c.table);
        ASSERT_NE(loot, nullptr);
        ZSeedRand(1234);
        std::vector<u32> expected;
        for (int i = 0; i < 400; ++i)
            expected.push_back(c.expected());
        ZSeedRand(1234);
        u32 total = 0, expectedTotal = 0;
        for (int i = 0; i < 400; ++i)
        {
            const u32 before = host.spawnedEntities.Count();
            loot->Drop(-200.0f);
            ASSERT_EQ(host.spawnedEntities.Count() - before, expected[i]) << "drop " << i;
            total += expected[i];
        }
        for (u32 e : expected)
            expectedTotal += e;
        EXPECT_EQ(total, expectedTotal);
    }
    // The quarter is about a quarter.
    LootComponent* loot = LootFrom(R"(<Opportunity><Roll Drop="Coin" Weight="1"/><Roll Weight="3"/></Opportunity>)");
    ZSeedRand(99);
    const u32 before = host.spawnedEntities.Count();
    for (int i = 0; i < 4000; ++i)
        loot->Drop(0.0f);
    const u32 spawned = host.spawnedEntities.Count() - before;
    EXPECT_GT(spawned, 850u);
    EXPECT_LT(spawned, 1150u);
}

TEST_F(LootAndTilesTest, DropsArePlacedAtTheDropperOrTheGivenPosition)
{
    const char* sure = R"(<Opportunity><Roll Drop="Coin" Weight="1"/></Opportunity>)";
    const f32 at[2] = {100.0f, 50.0f};
    struct Case
    {
        bool dropperSpatial;
        const f32* position;
        ZVector3 expectedPosition;
        f32 expectedVy;
    } cases[] = {
        {true, nullptr, ZVector3(40.0f, 30.0f, 3.0f), -200.0f},
        {true, at, ZVector3(100.0f, 50.0f, 3.0f), -200.0f},
        // Without a spatial dropper the coin stays where its definition
        // puts it, without speed, whatever position is passed.
        {false, at, ZVector3(1.0f, 2.0f, 3.0f), 0.0f},
    };
    for (const Case& c : cases)
    {
        LootComponent* loot = LootFrom(sure, c.dropperSpatial);
        ASSERT_NE(loot, nullptr);
        loot->Drop(-200.0f, c.position);
        ASSERT_GT(host.spawnedEntities.Count(), 0u);
        ZSpatialComponent* s = host.spawnedEntities[host.spawnedEntities.Count() - 1]->GetComponent<ZSpatialComponent>();
        EXPECT_EQ(s->Current.Position.x, c.expectedPosition.x);
        EXPECT_EQ(s->Current.Position.y, c.expectedPosition.y);
        EXPECT_EQ(s->Current.Position.z, c.expectedPosition.z);
        EXPECT_EQ(s->Current.Velocity.y, c.expectedVy);
        EXPECT_EQ(s->Previous.Position.x, s->Current.Position.x); // no slide in
    }
}

// ----------------------------------------------------------------- tiles

TEST_F(LootAndTilesTest, BlockAlignment)
{
    // Tiles left of or above the room align to the same even grid, so a
    // box reaching into the neighbouring room keeps every tile under it.
    const i32 cases[][4] = {{5, 6, 4, 7}, {4, 7, 4, 7}, {5, 5, 4, 5}, {0, 0, 0, 1}, {-5, -5, -6, -5}, {-2, -1, -2, -1}, {-1, 0, -2, 1}};
    for (const auto& c : cases)
    {
        i32 lo = c[0], hi = c[1];
        RoomMap::AlignBlockRange(lo, hi);
        EXPECT_EQ(lo, c[2]) << c[0];
        EXPECT_EQ(hi, c[3]) << c[1];
    }
}

TEST_F(LootAndTilesTest, AnAttackBreaksTheSoftTilesOfWholeBlocksAndDropsOncePerBlock)
{
    // Rows 6 and 7, columns 4..7: soft except one hard tile; soft at 8 too.
    Room({"", "", "", "", "", "", "....ssss", "....sshss"});
    map.BreakSoftTiles(ZVector2(48.0f, 60.0f), ZVector2(7.0f, 3.0f)); // tiles (5, 7) to (6, 7)
    const std::vector<std::pair<i32, i32>> expected = {{4, 6}, {4, 7}, {5, 6}, {5, 7}, {6, 6}, {7, 6}, {7, 7}};
    EXPECT_EQ(Broken(), expected);
    const std::vector<std::pair<f32, f32>> drops = {{40.0f, 56.0f}, {56.0f, 56.0f}};
    EXPECT_EQ(DropPositions(), drops);
    EXPECT_EQ(map.GetCollisionType(0, 0, 6, 7), PM_OTT_Hard);

    map.Update();
    EXPECT_EQ(gRefreshes, 1);
    EXPECT_EQ(map.BrokenTiles.Count(), 0u);
    for (const auto& t : expected)
        EXPECT_EQ(map.GetTile(0, 0, t.first, t.second, 1).Source, kTileEmpty);
    EXPECT_EQ(map.GetCollisionType(0, 0, 6, 7), PM_OTT_Hard);
    EXPECT_EQ(map.GetCollisionType(0, 0, 8, 7), PM_OTT_Soft);
    map.Update();
    EXPECT_EQ(gRefreshes, 1); // nothing changed
}

TEST_F(LootAndTilesTest, ASoftTileBehindStaysAndRecordsOutsideTheAreaAreDropped)
{
    Room({""}, {"", "", "", "ss", "ss"});
    map.BreakSoftTiles(ZVector2(8.0f, 32.0f), ZVector2(1.0f, 1.0f));
    EXPECT_EQ(map.BrokenTiles.Count(), 4u);
    map.BrokenTiles.Add(BrokenTile{5, 5, 0, 0});
    map.BrokenTiles.Add(BrokenTile{0, 0, 40, 0}); // room (1, 0), outside the area
    map.Update();
    EXPECT_EQ(map.GetCollisionType(0, 0, 0, 3), PM_OTT_Soft);
    EXPECT_FALSE(map.HasRoom(5, 5));
    EXPECT_FALSE(map.HasRoom(1, 0));
    EXPECT_EQ(map.BrokenTiles.Count(), 0u);
}

TEST_F(LootAndTilesTest, AnExplosionBreaksSoftAndHardBlocksWithinItsRadius)
{
    std::vector<std::string> rows(26, std::string(32, '.'));
    rows[10][10] = 's';
    rows[11][11] = 'h';
    rows[10][11] = '#'; // solid stays
    rows[16][16] = 's'; // block (16, 16), 50.9 pixels away
    rows[8][6] = 'h';   // block (6, 8), centre (56, 72), 53.8 away
    Room(rows);
    map.BlowUpTiles(ZVector2(100.0f, 100.0f), 40.0f);
    const std::vector<std::pair<i32, i32>> expected = {{10, 10}, {11, 11}};
    EXPECT_EQ(Broken(), expected);
    const std::vector<std::pair<f32, f32>> drops = {{88.0f, 88.0f}};
    EXPECT_EQ(DropPositions(), drops);
}

TEST_F(LootAndTilesTest, CrumblingTilesStepThroughTheirPicturesAndFallAway)
{
    std::vector<std::string> rows(26);
    rows[20] = "..cc";
    Room(rows);
    const i32 column = map.GetTile(0, 0, 2, 20, 1).Column;
    host.gameTime = 10.0f;
    const ZVector3 centre(20.0f, 160.0f, 0.0f), half(4.0f, 1.0f, 0.0f);
    map.CrumbleTiles(centre, half);
    host.gameTime = 10.05f;
    map.CrumbleTiles(centre, half); // touched again: no second record
    ASSERT_EQ(map.CrumblingTiles.Count(), 2u);
    EXPECT_EQ(map.CrumblingTiles[0].TileX, 2);
    EXPECT_EQ(map.CrumblingTiles[1].TileX, 3);
    EXPECT_EQ(map.CrumblingTiles[0].StepsLeft, 3);

    struct Step
    {
        f32 clock;
        i32 columnStep; // -1: empty
        int refreshes;
    } steps[] = {
        {10.125f, 0, 0}, {10.13f, 1, 1}, {10.2f, 1, 1}, {10.26f, 2, 2}, {10.39f, 3, 3}, {10.52f, -1, 4}, {11.0f, -1, 4},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.clock);
        host.gameTime = s.clock;
        map.Update();
        const MapTile& tile = map.GetTile(0, 0, 2, 20, 1);
        if (s.columnStep < 0)
            EXPECT_EQ(tile.Source, kTileEmpty);
        else
            EXPECT_EQ(tile.Column, column + s.columnStep);
        EXPECT_EQ(gRefreshes, s.refreshes);
    }
    EXPECT_EQ(map.CrumblingTiles.Count(), 0u);
    EXPECT_EQ(map.GetTile(0, 0, 3, 20, 1).Source, kTileEmpty);
}
// What the sword broke and a bomb blew up stays open for the journey: the
// map read again opens the same tiles, also once the save data has been
// written and read back; a tile the crumbling took, and another map or
// campaign with the same rooms, come back whole, and so does everything
// once the save data is emptied (New Game).
TEST_F(LootAndTilesTest, BrokenAndBlownUpTilesStayOpenWhenTheMapIsReadAgain)
{
    ZSaveData* save = ZSaveData::GetInstance();
    save->Clear();
    std::vector<std::string> rows(26);
    rows[6] = "....ss....hh";
    rows[7] = "....ss....hh";
    rows[12] = "ss..cc";
    Room(rows);
    map.CampaignId = ZHashedString("Camp.odd");
    map.MapId = ZHashedString("Here");
    map.BreakSoftTiles(ZVector2(40.0f, 56.0f), ZVector2(1.0f, 1.0f));
    map.BlowUpTiles(ZVector2(88.0f, 56.0f), 12.0f);
    // The same block a second time in the step: recorded once.
    map.BreakSoftTiles(ZVector2(40.0f, 56.0f), ZVector2(1.0f, 1.0f));
    host.gameTime = 5.0f;
    map.CrumbleTiles(ZVector3(36.0f, 96.0f, 0.0f), ZVector3(2.0f, 1.0f, 0.0f));
    for (int step = 0; step < 5; ++step)
    {
        map.Update();
        host.gameTime += 0.2f;
    }
    const std::vector<std::pair<i32, i32>> opened = {{4, 6}, {5, 6}, {4, 7}, {5, 7}, {10, 6}, {11, 6}, {10, 7}, {11, 7}};
    for (const auto& [x, y] : opened)
        ASSERT_EQ(map.GetCollisionType(0, 0, x, y), PM_OTT_None) << x << ", " << y;
    ASSERT_EQ(map.GetCollisionType(0, 0, 4, 12), PM_OTT_None) << "the crumbling floor fell";

    const auto expectOpen = [&](bool open, const char* when) {
        SCOPED_TRACE(when);
        for (const auto& [x, y] : opened)
            EXPECT_EQ(map.GetCollisionType(0, 0, x, y) == PM_OTT_None, open) << x << ", " << y;
        EXPECT_EQ(map.GetCollisionType(0, 0, 0, 12), PM_OTT_Soft) << "a soft tile never struck";
        EXPECT_EQ(map.GetCollisionType(0, 0, 4, 12), PM_OTT_Crumbling) << "crumbling floors come back";
    };
    EXPECT_EQ(ReadAgain(), opened.size());
    expectOpen(true, "read again");
    EXPECT_EQ(ReadAgain(), opened.size());
    expectOpen(true, "read a third time");

    char* bytes = nullptr;
    size_t size = 0;
    ASSERT_TRUE(save->WriteToMemory(&bytes, &size));
    save->Clear();
    EXPECT_EQ(ReadAgain(), 0u);
    expectOpen(false, "the save data emptied");
    ASSERT_TRUE(save->LoadFromMemory(bytes, size, "opened.zsd"));
    std::free(bytes);
    EXPECT_EQ(ReadAgain(), opened.size());
    expectOpen(true, "the save written and read back");

    for (const auto& [campaign, name] : {std::pair{"Camp.odd", "There"}, std::pair{"Other.odd", "Here"}})
    {
        map.CampaignId = ZHashedString(campaign);
        map.MapId = ZHashedString(name);
        EXPECT_EQ(ReadAgain(), 0u);
        expectOpen(false, name);
    }
    save->Clear();
}

// Saved tiles that name no tile of the map's rooms, as a hand-edited save
// may hold them, or a tile the sword or a bomb does not break (plain rock,
// a ladder, an empty tile: a save made before the map changed) are dropped
// with one log line; the good ones beside them open, and no room is made.
// What is dropped is gone from the save data: the save written and read
// back, the map read again opens the good tile without a line.
TEST_F(LootAndTilesTest, SavedOpenedTilesThatNameNoBreakableTileAreDroppedWithALogLine)
{
    Room({"", "", "hhhh#=s.", "", "", "ssss"});
    map.CampaignId = ZHashedString("Camp.odd");
    map.MapId = ZHashedString("Here");
    const char* const bad[] = {
        R"(<Room Campaign="Camp.odd" Map="Here" X="0" Y="0"><Tile X="32" Y="2"/></Room>)",
        R"(<Room Campaign="Camp.odd" Map="Here" X="0" Y="0"><Tile X="1" Y="26"/></Room>)",
        R"(<Room Campaign="Camp.odd" Map="Here" X="0" Y="0"><Tile X="-1" Y="2"/></Room>)",
        R"(<Room Campaign="Camp.odd" Map="Here" X="0" Y="0"><Tile X="1e40" Y="2"/></Room>)",
        R"(<Room Campaign="Camp.odd" Map="Here" X="0" Y="0"><Tile X="1.5" Y="2"/></Room>)",
        R"(<Room Campaign="Camp.odd" Map="Here" X="0" Y="0"><Tile X="99999999999" Y="2"/></Room>)",
        R"(<Room Campaign="Camp.odd" Map="Here" X="0" Y="0"><Tile X="" Y="2"/></Room>)",
        R"(<Room Campaign="Camp.odd" Map="Here" X="0" Y="0"><Tile X="2"/></Room>)",
        R"(<Room Campaign="Camp.odd" Map="Here" X="0"><Tile X="2" Y="2"/></Room>)",
        R"(<Room Campaign="Camp.odd" Map="Here" X="zero" Y="0"><Tile X="2" Y="2"/></Room>)",
        R"(<Room Campaign="Camp.odd" Map="Here" X="7" Y="0"><Tile X="2" Y="2"/></Room>)",
        R"(<Room Campaign="Camp.odd" Map="Here" X="0" Y="0"><Tile X="4" Y="2"/></Room>)",
        R"(<Room Campaign="Camp.odd" Map="Here" X="0" Y="0"><Tile X="5" Y="2"/></Room>)",
        R"(<Room Campaign="Camp.odd" Map="Here" X="0" Y="0"><Tile X="7" Y="2"/></Room>)",
        // Beside a good one of its room entry, which stays.
        R"(<Room Campaign="Camp.odd" Map="Here" X="0" Y="0"><Tile X="4" Y="2"/><Tile X="2" Y="5"/></Room>)",
    };
    // The good entries: a hard tile, and a soft one in another room entry.
    const std::string good = R"(<Room Campaign="Camp.odd" Map="Here" X="0" Y="0"><Tile X=" 3 " Y="2"/></Room>)"
                             R"(<Room Campaign="Camp.odd" Map="Here" X="0" Y="0"><Tile X="1" Y="5"/></Room>)";
    // Another map's entry is not this map's to judge: it stays.
    const std::string other = R"(<Room Campaign="Camp.odd" Map="There" X="0" Y="0"><Tile X="4" Y="2"/></Room>)";
    ZSaveData* save = ZSaveData::GetInstance();
    for (const char* entry : bad)
    {
        SCOPED_TRACE(entry);
        const bool besideGood = std::string(entry).find(R"(X="2" Y="5")") != std::string::npos;
        save->Clear();
        save->FindOrAddEntityState(OpenedTiles::kGUID) =
            Node(("<S><OpenedTiles>" + std::string(entry) + good + other + "</OpenedTiles></S>").c_str());
        const auto expectMap = [&] {
            EXPECT_EQ(map.GetCollisionType(0, 0, 3, 2), PM_OTT_None) << "the good hard tile";
            EXPECT_EQ(map.GetCollisionType(0, 0, 1, 5), PM_OTT_None) << "the good soft tile";
            for (i32 x : {0, 1, 2})
                EXPECT_EQ(map.GetCollisionType(0, 0, x, 2), PM_OTT_Hard) << x;
            EXPECT_EQ(map.GetCollisionType(0, 0, 4, 2), PM_OTT_Solid) << "the rock";
            EXPECT_EQ(map.GetCollisionType(0, 0, 5, 2), PM_OTT_Ledge) << "the ledge";
            EXPECT_EQ(map.GetCollisionType(0, 0, 6, 2), PM_OTT_Soft) << "a soft tile never struck";
            EXPECT_FALSE(map.HasRoom(7, 0));
        };
        {
            LogCapture log;
            EXPECT_EQ(ReadAgain(), besideGood ? 3u : 2u);
            EXPECT_EQ(log.Count("name no tile"), 1) << log.Text();
            expectMap();
        }

        // What a save writes now, read back: the good entries and the
        // other map's, nothing dropped comes back.
        char* bytes = nullptr;
        size_t size = 0;
        ASSERT_TRUE(save->WriteToMemory(&bytes, &size));
        save->Clear();
        ASSERT_TRUE(save->LoadFromMemory(bytes, size, "opened.zsd"));
        std::free(bytes);
        const EZNode& list = save->GetEntityState(OpenedTiles::kGUID).FindChild(0, ZHashedString("OpenedTiles"));
        const auto value = [](const EZNode& node, const char* key) {
            const ZString* text = node.FindValue(ZHashedString(key));
            return std::string(text && text->GetText() ? text->GetText() : "?");
        };
        std::string kept;
        for (const EZNode& room : list.GetChildren())
            for (const EZNode& tile : room.GetChildren())
                kept += value(room, "Map") + " " + value(tile, "X") + "," + value(tile, "Y") + ";";
        EXPECT_EQ(kept, std::string(besideGood ? "Here 2,5;" : "") + "Here  3 ,2;Here 1,5;There 4,2;");
        {
            LogCapture log;
            EXPECT_EQ(ReadAgain(), besideGood ? 3u : 2u);
            EXPECT_EQ(log.Count("Opened tiles"), 0) << log.Text();
            expectMap();
        }
    }
    save->Clear();
}
} // namespace
