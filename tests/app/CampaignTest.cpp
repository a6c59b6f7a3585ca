// Starting a campaign, entering rooms with their placed and recorded
// entities, the instance file names and the entity hooks of the game object.
#include <string>
#include <utility>

#include "components/ZSmallComponents.h"
#include "core/ZDataFileCache.h"
#include "core/ZTempHome.h"
#include "entity/EntityWorld.h"
#include "entity/ZGUIDComponent.h"
#include "entity/ZSaveData.h"
#include "game/app/OstrelGame.h"
#include "game/app/OstrelGameCampaign.h"
#include "game/display/DisplayRegistration.h"
#include "game/display/LowResTargets.h"
#include "game/display/OverlayShaders.h"
#include "game/display/ScreenTransitions.h"
#include "entity/ZDataComponent.h"
#include "entity/ZScriptHandlers.h"
#include "game/world/GameEntities.h"
#include "game/world/GameScriptCommands.h"
#include "game/world/PlayerComponents.h"
#include "game/world/RoomComponents.h"
#include "game/world/WorldEntities.h"
#include "game/world/WorldServices.h"
#include "physics/ZSpatialComponent.h"
#include "render/ZRenderer.h"
#include "render/ZEffect.h"
#include "render/ZRenderPass.h"
#include "render/ZTextureMgr.h"

namespace
{
class CampaignTest : public EntityWorld
{
protected:
    void SetUp() override
    {
        EntityWorld::SetUp();
        ZEntityFactoryList().Add(&CreateGameEntity);
        ZComponentFactoryList().Add(&CreateGameComponent);
        i32 width = 16, height = 16;
        bool vsync = false, fullscreen = false;
        ZArray<ZHashedString> missing;
        ZRenderer::GetInstance()->init(nullptr, &width, &height, &vsync, &fullscreen, missing);
        RegisterDisplayWithWorld();
        for (i32 l = 0; l < 3; ++l)
            ZRenderer::GetInstance()->GetOrCreateGroup(ZHashedString(ZTempString::Format("World Layer %d Group", l)));
        game = OstrelGame::GetInstance();
        game->DoLogging = false;
        Define("QJ_Stickman.zdd", R"(<E><Class Name="Player"/><Spatial/><BGMusic/></E>)");
        Define("World.zdd", "<E><Renderable/><Camera/><Collision/><Spatial/><DynEntRec/></E>");
        game->SetupGame();
    }

    void TearDown() override
    {
        DestroyLiveEntities();
        ZCore::DestroyInstance();
        GetWorldDisplayHooks() = WorldDisplayHooks();
        GetDoorWipeHooks() = DoorWipeHooks();
        ZShaderMgr::DestroyInstance();
        ZTextureMgr::DestroyInstance();
        ZRenderer::DestroyInstance();
        GameHooks() = WorldGameHooks();
        EntityWorld::TearDown();
    }

    // The game object's player folders in a home of the test's own.
    ZTempHome home;
    OstrelGame* game = nullptr;
};

std::string Text(const EZNode& node, const char* key)
{
    const ZString* value = node.FindValue(ZHashedString(key));
    return value && value->GetText() ? value->GetText() : "";
}
} // namespace

TEST_F(CampaignTest, StartMergesTheListsAliasesAndPrefixesAndStopsWithoutTheWorld)
{
    Define("K.zdd", R"(<D><Kernel ID="Kern"><Maps><Map Name="Shared" Src="k"/></Maps>
        <Palettes><Palette Name="KP"/></Palettes></Kernel></D>)");
    Define("C.odd", R"(<D><Campaign ID="Camp"><Kernel Cooked="K.zdd"/>
        <Maps><Map Name="Shared" Src="c"/><Map Name="Own"/></Maps>
        <PreLoad><Entity Name="Coin" Filename="Coin.zdd"/></PreLoad>
        <Metadata><Entry MapName="Own"/></Metadata></Campaign></D>)");
    Define("Coin.zdd", "<E><Spatial/></E>");
    game->StartCampaign(ZString("C.odd"), false);
    ASSERT_EQ(game->Maps.Count(), 3u);
    EXPECT_EQ(Text(game->Maps[0], "Src"), "c");
    EXPECT_EQ(Text(game->Maps[1], "Name"), "Own");
    EXPECT_EQ(Text(game->Maps[2], "Src"), "k");
    EXPECT_EQ(game->Palettes.Count(), 1u);
    EXPECT_EQ(game->Swatches.Count(), 0u);
    EXPECT_STREQ(game->CampaignPrefix.GetText(), "Camp_");
    EXPECT_STREQ(game->KernelPrefix.GetText(), "Kern_");
    EXPECT_EQ(game->Map.CampaignId, ZHashedString("C.odd"));
    EXPECT_EQ(ZDataFileCache::GetInstance()->FindName(ZHashedString("Coin")), ZHashedString("Coin.zdd"));
    // No world: no map and no player.
    EXPECT_EQ(game->Map.MapName, ZString());
    EXPECT_EQ(game->GetPlayer(), nullptr);

    // A missing campaign leaves every list empty and the prefixes "_"; an
    // ID that leaves the content is refused.
    Define("Bad.odd", R"(<D><Campaign ID="../up"/></D>)");
    for (const char* file : {"Missing.odd", "Bad.odd", "/abs.odd"})
    {
        game->StartCampaign(ZString(file), false);
        EXPECT_EQ(game->Maps.Count(), 0u) << file;
        EXPECT_STREQ(game->CampaignPrefix.GetText(), "_") << file;
    }
}

TEST_F(CampaignTest, StartWithTheWorldLoadsTheEntryRoom)
{
    Define("E.odd", R"(<D><Campaign ID="E"><Maps><Map Name="Entry" BackColor="112233"/></Maps>
        <Metadata><Entry MapName="Entry"/></Metadata></Campaign></D>)");
    // The map has no file to read: its one room is made here.
    game->Map.GetRoom(0, 0);
    game->StartCampaign(ZString("E.odd"), true);
    EXPECT_STREQ(game->Map.MapName.GetText(), "Entry");
    // An entry without "MapX" and "MapY": room (0, 0).
    EXPECT_EQ(game->Map.CurrentRoomX, 0);
    EXPECT_EQ(game->Map.CurrentRoomY, 0);
    EXPECT_NE(game->GetPlayer(), nullptr);
    EXPECT_EQ(game->Map.AreaBounds[3], 256.0f);
}

TEST_F(CampaignTest, RoomLoadsTheRegionNamedEntitiesFirstAndTheRestLater)
{
    game->CampaignPrefix = ZString("P_");
    Define("P_EntInst_00000abc.zdd", R"(<E><Spatial/><Name Name="Named"/><GUID GUID="abc"/></E>)");
    Define("P_EntInst_00000abd.zdd", R"(<E><Spatial/><GUID GUID="abd"/></E>)");
    RoomMap& map = game->Map;
    map.GetRoom(4, 0).EntityIds.Add(0xABC);
    map.GetRoom(5, 0).EntityIds.Add(0xABD);
    map.GetRoom(9, 9);
    MapPlacement wide;
    wide.Left = 4;
    wide.Right = 6;
    wide.Bottom = 1;
    wide.HasBackColour = true;
    wide.BackColour = ZColor32(1, 2, 3, 255);
    MapPlacement later = wide;
    later.BackColour = ZColor32(4, 5, 6, 255);
    later.Data = EntityWorld::Node(R"(<A><BGMusic Name="later.zms"/></A>)");
    map.Placements.Add(wide);
    map.Placements.Add(later);
    map.CurrentRoomX = 5;

    // Entered from the right room of the 2 x 1 area.
    EXPECT_TRUE(game->LoadRoomEntities(5, 0, true, true));
    EXPECT_EQ(map.AreaBounds[2], -256.0f);
    EXPECT_EQ(map.AreaBounds[3], 256.0f);
    EXPECT_EQ(map.AreaBounds[0], 0.0f);
    EXPECT_EQ(map.AreaBounds[1], 208.0f);
    EXPECT_EQ(map.AreaRooms[0], 4);
    EXPECT_EQ(ZRenderer::GetInstance()->FindPass(ZHashedString("Clear Pass")), nullptr);
    ASSERT_EQ(game->EntityList.Count(), 1u);
    EXPECT_EQ(game->EntityList[0]->GetComponent<ZNameComponent>()->Name, ZHashedString("Named"));
    ASSERT_EQ(game->PendingInstanceIds.Count(), 1u);
    EXPECT_EQ(game->PendingInstanceIds[0], 0xABDu);
    game->SpawnPendingRoomEntities(false);
    EXPECT_EQ(game->EntityList.Count(), 2u);
    EXPECT_EQ(game->PendingInstanceIds.Count(), 0u);

    // The current room again: nothing without force, everything anew with it.
    EXPECT_FALSE(game->LoadRoomEntities(5, 0, false, false));
    EXPECT_TRUE(game->LoadRoomEntities(5, 0, true, false));
    EXPECT_EQ(game->EntityList.Count(), 2u);
}

TEST_F(CampaignTest, AHugeAreaVisitsOnlyTheRoomsTheMapHolds)
{
    // An area from the map file spanning almost every room: the load walks
    // the two rooms held, and the bounds stay finite and ordered.
    RoomMap& map = game->Map;
    map.GetRoom(0, 0);
    map.GetRoom(7, -3);
    MapPlacement all;
    all.Left = -2147483647;
    all.Top = -2147483647;
    all.Right = 2147483647;
    all.Bottom = 2147483647;
    map.Placements.Add(all);
    EXPECT_TRUE(game->LoadRoomEntities(0, 0, true, false));
    EXPECT_LT(map.AreaBounds[2], -1e11f);
    EXPECT_GT(map.AreaBounds[3], 1e11f);
    EXPECT_LT(map.AreaBounds[0], map.AreaBounds[1]);
    EXPECT_EQ(map.AreaRooms[2], 2147483647);
}

// A room at the largest coordinate has no room past it for its area to end
// at: it is not entered (the current room stays). One at the smallest is.
TEST_F(CampaignTest, NoRoomIsEnteredAtTheLargestCoordinate)
{
    RoomMap& map = game->Map;
    for (const auto& [x, y] : {std::pair{2147483647, 0}, std::pair{0, 2147483647}, std::pair{2147483647, 2147483647}})
    {
        map.GetRoom(x, y);
        EXPECT_FALSE(game->LoadRoomEntities(x, y, true, false)) << x << ", " << y;
        EXPECT_EQ(map.CurrentRoomX, 0);
        EXPECT_EQ(map.CurrentRoomY, 0);
    }
    map.GetRoom(-2147483647 - 1, -2147483647 - 1);
    EXPECT_TRUE(game->LoadRoomEntities(-2147483647 - 1, -2147483647 - 1, true, false));
    EXPECT_EQ(map.AreaRooms[0], -2147483647 - 1);
    EXPECT_EQ(map.AreaRooms[2], -2147483647);
    EXPECT_LT(map.AreaBounds[2], map.AreaBounds[3]);
}

TEST_F(CampaignTest, DataPathsStayInTheContent)
{
    Define("Ok.zdd", "<E/>");
    ZString out;
    game->BuildDataPath(out, "Ok.zdd");
    EXPECT_STREQ(out.GetText(), "Ok.zdd");
    for (const char* name : {"../Ok.zdd", "/etc/passwd", "a/../../Ok.zdd", "C:Ok.zdd"})
    {
        game->BuildDataPath(out, name);
        EXPECT_TRUE(out.IsEmpty()) << name;
    }
}

namespace
{
u32 wipes = 0;
ZTransition* CountWipe(ZHashedString, i32, i32, ZHashedString, bool)
{
    ++wipes;
    return nullptr;
}
} // namespace

TEST_F(CampaignTest, ATeleportThatDestroysItsDoorEndsTheDoorsEvent)
{
    // The door is one of the room's entities: the wipe destroys it while its
    // event runs, and the event's second line never runs.
    RegisterScriptCommandHandler(&RunGameScriptCommand);
    GameHooks().makeDoorTransition = &CountWipe;
    wipes = 0;
    Define("WipeDoor.zdd", R"(<E><Spatial/><Teleport Name="W" Map="Cave" Wipe="true"/>
        <Door><Event Name="OnFrobbed"><Action Text="teleport _ W"/><Action Text="add Other Hits 1"/></Event></Door></E>)");
    Define("Witness.zdd", R"(<E><Data><Datum Name="Hits" Type="Int" Value="0"/></Data></E>)");
    ZEntity* witness = Make<ZEntity>("Witness.zdd");
    ZEntity* door = Make<ZEntity>("WipeDoor.zdd");
    ASSERT_NE(door, nullptr);
    game->EntityList.Add(door);
    const ZHandle handle = ZHandle::FromObject(door);
    door->GetComponent<DoorComponent>()->OnFrobbed(ZHandle::FromObject(witness));
    EXPECT_EQ(Resolve(handle), nullptr);
    EXPECT_EQ(wipes, 1u);
    ZDatum hits;
    ASSERT_TRUE(witness->GetComponent<ZDataComponent>()->GetDatum(ZHashedString("Hits"), hits));
    EXPECT_EQ(hits.intValue, 0);

    // The same door left alive runs both lines.
    ZEntity* kept = Make<ZEntity>("WipeDoor.zdd");
    GameHooks().makeDoorTransition = nullptr;
    kept->GetComponent<DoorComponent>()->OnFrobbed(ZHandle::FromObject(witness));
    ASSERT_TRUE(witness->GetComponent<ZDataComponent>()->GetDatum(ZHashedString("Hits"), hits));
    EXPECT_EQ(hits.intValue, 1);
}

TEST_F(CampaignTest, InstanceFileNamesAreBoundedAndStayInTheContent)
{
    ZString name;
    game->CampaignPrefix = ZString("P_");
    ASSERT_TRUE(game->EntityInstanceFileName(0xABC, name));
    EXPECT_STREQ(name.GetText(), "P_EntInst_00000abc.zdd");
    game->CampaignPrefix = ZString(std::string(240, 'x').c_str());
    EXPECT_FALSE(game->EntityInstanceFileName(1, name));
    game->CampaignPrefix = ZString("../P_");
    EXPECT_FALSE(game->EntityInstanceFileName(1, name));
    // Nothing is made from a refused name; the id is dropped.
    game->PendingInstanceIds.Add(1);
    game->SpawnPendingRoomEntities(false);
    EXPECT_EQ(game->PendingInstanceIds.Count(), 0u);
    EXPECT_EQ(game->EntityList.Count(), 0u);
}

TEST_F(CampaignTest, HooksMoveBetweenRoomsAndRecordWhatWasMadeInPlay)
{
    Define("Coin.zdd", "<E><Spatial/></E>");
    game->Map.CampaignId = ZHashedString("C.odd");
    game->Map.MapId = ZHashedString("Cave");
    game->Map.GetRoom(0, 0);
    game->Map.GetRoom(1, 0);
    const u32 guid = 0xC0000123u;

    // Made in play in room (1, 0) while (0, 0) is current: 256 to the right.
    game->EntityHomeRooms.FindOrInsert(guid) = RoomCoord{1, 0};
    ZEntity* coin = Make<ZEntity>("Coin.zdd", guid);
    coin->GetComponent<ZSpatialComponent>()->Current.Position = ZVector3(10, 20, 0);
    game->OnEntitySpawned(coin);
    EXPECT_EQ(coin->GetComponent<ZSpatialComponent>()->Current.Position.x, 266.0f);

    // Removed: recorded for the current room, back in its frame; the saved
    // state keeps that position.
    game->OnEntityRemoved(coin);
    EXPECT_EQ(coin->GetComponent<ZSpatialComponent>()->Current.Position.x, 266.0f);
    EXPECT_EQ(game->EntityHomeRooms.FindNode(guid), nullptr);
    ZEntity::Destroy(coin);
    ASSERT_TRUE(ZSaveData::GetInstance()->HasEntityState(guid));

    // The world's records go through the save and come back.
    EZNode saved;
    DynEntRecComponent* records = game->World->GetComponent<DynEntRecComponent>();
    records->SerializeState(saved);
    records->Store = DynEntRecStore();
    records->Define(saved, true);

    // Entering the room brings the coin back under its GUID.
    EXPECT_TRUE(game->LoadRoomEntities(0, 0, true, false));
    ZEntity* back = nullptr;
    for (ZEntity* entity : game->EntityList)
        if (entity && entity->GetComponent<ZGUIDComponent>() &&
            entity->GetComponent<ZGUIDComponent>()->GetGUID() == guid)
            back = entity;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetNameId(), ZHashedString("Coin.zdd").GetValue());
    // A second entry finds the record gone.
    game->EntityList.Clear();
    ZEntity::Destroy(back);
    EXPECT_TRUE(game->LoadRoomEntities(1, 0, true, false));
    EXPECT_EQ(game->EntityList.Count(), 0u);

    // A GUID given by content is never recorded.
    ZEntity* placed = Make<ZEntity>("Coin.zdd", 0x12u);
    game->OnEntityRemoved(placed);
    ZEntity::Destroy(placed);
    ZArray<DynEntRecord> none;
    ZMap<u32, RoomCoord> homes;
    DynEntRecStore::FindRecords(records, game->Map.CampaignId.GetValue(), game->Map.MapId.GetValue(), homes,
                                RoomCoord{1, 0}, none);
    EXPECT_EQ(none.Count(), 0u);
}

// Entities go in any order when everything is torn down (a test's teardown
// removes them in pointer order): one removed after the world entity is
// recorded nowhere, for the world is gone. The world's removal is reported
// through the entity host as its destruction reports it, with the world
// itself kept a while, so that a record made into it would show.
TEST_F(CampaignTest, AnEntityRemovedAfterTheWorldIsRecordedNowhere)
{
    Define("Coin.zdd", "<E><Spatial/></E>");
    game->Map.CampaignId = ZHashedString("C.odd");
    game->Map.MapId = ZHashedString("Cave");
    game->Map.GetRoom(0, 0);
    WorldEntity* world = game->World;
    ASSERT_NE(world, nullptr);
    DynEntRecComponent* records = world->GetComponent<DynEntRecComponent>();
    ASSERT_NE(records, nullptr);

    // Two coins made in play, so recorded when they go.
    ZEntity* first = Make<ZEntity>("Coin.zdd", 0xC0000124u);
    ZEntity* second = Make<ZEntity>("Coin.zdd", 0xC0000125u);
    game->OnEntitySpawned(first);
    game->OnEntitySpawned(second);
    ZEntity::Destroy(first);
    ZEntityHost::Get()->OnEntityRemoved(world);
    ZEntity::Destroy(second);

    ZArray<DynEntRecord> recorded;
    ZMap<u32, RoomCoord> homes;
    DynEntRecStore::FindRecords(records, game->Map.CampaignId.GetValue(), game->Map.MapId.GetValue(), homes,
                                RoomCoord{0, 0}, recorded);
    ASSERT_EQ(recorded.Count(), 1u) << "only the coin removed before the world is recorded";
    EXPECT_EQ(recorded[0].GUID, 0xC0000124u);
    ZEntity::Destroy(world);
}

TEST_F(CampaignTest, QuickStartPlacesThePlayerAtTheBestStartPointByItsRoom)
{
    GameHooks().startPoints = [] { return &OstrelGame::GetExisting()->StartPoints; };
    Define("Q.odd", R"(<D><Campaign ID="Q"><Maps><Map Name="M"/></Maps></Campaign></D>)");
    game->StartCampaign(ZString("Q.odd"), false);
    game->LoadMap(ZString("M"));
    ASSERT_NE(game->GetPlayer(), nullptr);
    // A 2 x 1 area of rooms (1, 3) and (2, 3); a start point in each at x 40
    // of its room, of equal priority, and a lower one in (2, 3).
    const struct
    {
        u32 id;
        i32 roomX;
        i32 priority;
    } points[] = {{0xA1, 1, 5}, {0xA2, 2, 5}, {0xA3, 2, 1}};
    for (const auto& p : points)
    {
        const std::string file = ZTempString::Format("Q_EntInst_%08x.zdd", p.id);
        const std::string text = ZTempString::Format(
            R"(<E><Spatial><Position><Vector X="40" Y="100" Z="0"/></Position></Spatial>
            <GUID GUID="%x"/><DebugStart Priority="%d"/></E>)",
            p.id, p.priority);
        Define(file.c_str(), text.c_str());
        game->Map.GetRoom(p.roomX, 3).EntityIds.Add(p.id);
    }
    MapPlacement area;
    area.Left = 1;
    area.Right = 3;
    area.Top = 3;
    area.Bottom = 4;
    game->Map.Placements.Add(area);

    // The map of the name is loaded already and stays; the room loads anew.
    // Equal priorities: room (1, 3) is nearer to (0, 0) than (2, 3), though
    // (2, 3) is the room named. That room is entered, and the player stands
    // at x 40 of it, inside the room the game holds as current.
    game->RunCommandLine("QuickStart Q.odd M 2 3", 1);
    EXPECT_EQ(game->Map.CurrentRoomX, 1);
    EXPECT_EQ(game->Map.CurrentRoomY, 3);
    EXPECT_EQ(game->StartPoints.Count(), 3u);
    ZSpatialComponent* spatial = game->GetPlayer()->GetComponent<ZSpatialComponent>();
    EXPECT_EQ(spatial->Current.Position.x, 40.0f);

    // A quick start into the room of the best point stays there.
    game->RunCommandLine("QuickStart Q.odd M 1 3", 1);
    EXPECT_EQ(game->Map.CurrentRoomX, 1);
    EXPECT_EQ(spatial->Current.Position.x, 40.0f);
}

TEST_F(CampaignTest, TheDoorMovesAndShowsTheGamesWipe)
{
    game->InstallCampaignHooks();
    ASSERT_NE(game->WipeQuad, nullptr);
    ASSERT_NE(game->Wipe, nullptr);
    EXPECT_FALSE(game->WipeQuad->enabled);
    DoorTransition door(ZHashedString("Cave"), 1, 0, ZHashedString(), false);
    door.Begin();
    EXPECT_TRUE(game->WipeQuad->enabled);
    // Closing, closed, opening (the room change at 0.3 is left out here).
    const struct
    {
        f32 t;
        f32 y;
    } steps[] = {{0.0f, -2.0f}, {0.25f, 0.0f}, {0.6f, 2.0f}};
    for (const auto& step : steps)
    {
        door.LastProgress = step.t < 0.3f ? -1.0f : 0.5f;
        door.DoorStep(step.t);
        EXPECT_NEAR(game->Wipe->offset[1], step.y, 1e-5f) << step.t;
        EXPECT_EQ(game->Wipe->offset[0], 0.0f);
    }
    EXPECT_EQ(door.Changes, 0u);
    GetDoorWipeHooks().setVisible(false);
    EXPECT_FALSE(game->WipeQuad->enabled);
}
