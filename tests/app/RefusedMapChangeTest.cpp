// A mod of the demo campaign whose changes of map name rooms their maps do
// not have: the village's opening, the hills' gap (the overworld figure's
// door edge) and the cave's way out (an edge that changes map at once, no
// door) lead to missing rooms, and so do the meadow's door (a teleport
// behind the wipe) and the hills' village door (a teleport without it).
// Each change is refused whole: the player stays where it stood, in the
// same map and room with the room's characters, free to move, with one log
// line, and the picture shows the room. A quick start into a missing room,
// or into a map the campaign does not list, begins the campaign at its
// entry with one log line.
#include <filesystem>
#include <string>
#include <vector>

#include "GameRun.h"
#include "PlaceOnScreen.h"
#include "entity/ZGUIDComponent.h"
#include "game/world/WorldServices.h"
#include "zmap/ZMapSource.h"
#include "zmap/ZSwatchSource.h"
#include "zpack/ZDataText.h"

namespace
{
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// A map of the demo's sources, changed, made into the mods folder by the
// map tool.
void ModMap(const std::string& mods, const char* name, const std::string& from, const std::string& to)
{
    const std::string text = Replaced(game_run::ReadText(game_run::ContentFolder() + name + ".map.xml"), from, to);
    const ZSwatchLoader loader = [](const std::string& source, ZSwatchModel& out, ZString* why) {
        const std::string swatch = game_run::ReadText(game_run::ContentFolder() + source);
        return ZSwatchSource::Parse(swatch.data(), static_cast<u32>(swatch.size()), out, why);
    };
    ZMapModel model;
    ZString error;
    ASSERT_TRUE(ZMapSource::Parse(text.data(), static_cast<u32>(text.size()), loader, model, &error))
        << error.GetText();
    std::vector<u8> bytes;
    ZMapSource::Write(model, bytes);
    ASSERT_TRUE(WriteFileBytes(mods + "/" + name + ".map", std::string(bytes.begin(), bytes.end())));
}

// An entity definition of the demo's sources, changed, into the mods
// folder.
void ModDefinition(const std::string& mods, const char* name, const std::string& from, const std::string& to)
{
    const std::string text = Replaced(game_run::ReadText(game_run::ContentFolder() + name + ".zdd.xml"), from, to);
    EZNode root;
    ZString error;
    ASSERT_TRUE(ZDataText::ParseText(text.data(), static_cast<u32>(text.size()), root, &error)) << error.GetText();
    const std::string path = mods + "/" + name + ".zdd";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    EXPECT_TRUE(ZDataText::WriteZdd(root, file));
    std::fclose(file);
}

void MakeMod(const std::string& mods)
{
    std::error_code made;
    std::filesystem::create_directories(mods, made);
    ASSERT_FALSE(made) << mods << ": " << made.message();
    ModMap(mods, "Ostrel_Village", "TargetMap=\"Ostrel_Overworld\" TargetRoomX=\"0\"",
           "TargetMap=\"Ostrel_Overworld\" TargetRoomX=\"7\"");
    ModMap(mods, "Ostrel_Overworld", "TargetRoomX=\"1\" TargetRoomY=\"1\"", "TargetRoomX=\"9\" TargetRoomY=\"9\"");
    ModMap(mods, "Ostrel_Cave", "TargetRoomX=\"0\" TargetRoomY=\"0\"\n              TargetEntry=\"CaveMouth\" Door=\"true\"",
           "TargetRoomX=\"8\" TargetRoomY=\"0\"\n              TargetEntry=\"CaveMouth\"");
    ModDefinition(mods, "Ostrel_EntInst_00000031", "MapX=\"0\" MapY=\"0\"", "MapX=\"3\" MapY=\"3\"");
    ModDefinition(mods, "Ostrel_EntInst_00000203", "MapX=\"0\" MapY=\"0\" Entity=\"VillageEntry\" Wipe=\"true\"",
                  "MapX=\"5\" MapY=\"0\" Entity=\"VillageEntry\" Wipe=\"false\"");
}

// The GUIDs of the room's characters and things.
std::vector<u32> RoomGuids(const GameRun& run)
{
    std::vector<u32> guids;
    for (ZEntity* entity : run.game->EntityList)
        if (ZGUIDComponent* guid = entity ? entity->GetComponent<ZGUIDComponent>() : nullptr)
            guids.push_back(guid->GetGUID());
    return guids;
}

void CheckRefusals()
{
    ScopedHome home;
    const std::string mods = home.ProductFolder("Palovex") + "/Mods";
    MakeMod(mods);
    // The mods before the packages, as the program orders them.
    ZStreamMgr::GetInstance()->AddFolderSource(mods.c_str());
    GameRun run(home);
    ASSERT_TRUE(run.Started());

    const struct
    {
        const char* what;
        const char* map;
        i32 roomX, roomY;
        ZVector3 at;
        const char* presses;
        const char* told;
    } changes[] = {
        {"the village's opening, a door edge", "Ostrel_Village", 1, 0, {14 - 256, 176, 0},
         "group Gameplay\nhold MoveLeft 1.5\n", "the map \"Ostrel_Overworld\" has no room (7, 0)"},
        {"the hills' gap, the overworld figure's door edge", "Ostrel_Overworld", 0, 0, {24, 104, 0},
         "group Overworld\nhold MoveWest 1.5\n", "the map \"Ostrel_Start\" has no room (9, 9)"},
        {"the cave's way out, an edge that changes map at once", "Ostrel_Cave", 0, 0, {14, 176, 0},
         "group Gameplay\nhold MoveLeft 1.5\n", "the map \"Ostrel_Overworld\" has no room (8, 0)"},
        {"the meadow's door, a teleport behind the wipe", "Ostrel_Start", 1, 1, {68, 168, 0},
         "group Gameplay\n0.3 press Enter 0.2\n", "the map \"Ostrel_Overworld\" has no room (3, 3)"},
        {"the hills' village door, a teleport without the wipe", "Ostrel_Overworld", 0, 0, {200, 56, 0},
         "group Overworld\npress MoveNorth 0.1\n", "the map \"Ostrel_Village\" has no room (5, 0)"},
    };
    for (const auto& c : changes)
    {
        SCOPED_TRACE(c.what);
        run.QuickStart(c.map, c.roomX, c.roomY);
        ASSERT_EQ(run.MapName(), c.map);
        ASSERT_TRUE(run.InRoom(c.roomX, c.roomY));
        run.PutPlayer(c.at);
        run.StepFor(0.2f);
        const ZVector3 stood = run.PlayerAt();
        const std::vector<u32> guids = RoomGuids(run);
        const size_t told = CountInLog(c.told);
        ASSERT_TRUE(run.Play(c.presses));
        run.StepToEnd();
        run.StepFor(0.5f);

        EXPECT_EQ(CountInLog(c.told), told + 1) << "one line tells of the refusal";
        EXPECT_EQ(run.MapName(), c.map);
        EXPECT_TRUE(run.InRoom(c.roomX, c.roomY));
        EXPECT_FALSE(IsRoomTransitionActive());
        EXPECT_FALSE(run.Player()->IsInputBlocked());
        EXPECT_NEAR(run.PlayerAt().x, stood.x, 24.0f);
        EXPECT_NEAR(run.PlayerAt().y, stood.y, 24.0f);
        for (u32 guid : guids)
            EXPECT_NE(GameRun::FindByGuid(guid), nullptr) << "the room's entity " << std::hex << guid << " is gone";
        ExpectPlaceShown(run, c.what);
    }

    // The quick start: the campaign's entry instead, as New Game begins it.
    const struct
    {
        const char* map;
        i32 roomX, roomY;
    } starts[] = {{"Ostrel_Village", 5, 0}, {"Ostrel_Nowhere", 0, 0}};
    for (const auto& s : starts)
    {
        const std::string told = std::string("Quick start: the map \"") + s.map + "\" has no room (" +
                                 std::to_string(s.roomX) + ", " + std::to_string(s.roomY) +
                                 "); the campaign begins at its entry.";
        SCOPED_TRACE(told);
        run.QuickStart("Ostrel_Village", 0, 0);
        ASSERT_EQ(run.MapName(), "Ostrel_Village");
        const size_t before = CountInLog(told);
        run.QuickStart(s.map, s.roomX, s.roomY);
        run.StepFor(0.5f);
        EXPECT_EQ(CountInLog(told), before + 1);
        EXPECT_EQ(run.MapName(), "Ostrel_Start");
        EXPECT_TRUE(run.InRoom(0, 0));
        EXPECT_NEAR(run.PlayerAt().x, 24.0f, 8.0f) << "at the entry's start point";
        EXPECT_NE(GameRun::FindByGuid(0x12), nullptr) << "the entry room's sign";
        ExpectPlaceShown(run, told);
    }
}

TEST(RefusedMapChangeTest, AChangeToAMissingRoomIsRefusedWhole)
{
    RunGameInChild([] { CheckRefusals(); });
}
} // namespace
