// Every change of map the demo campaign has (its doors, its edges into
// other maps, the return after a death and Continue), taken from every way
// into the map it leaves (the quick start into each of its rooms, each
// arrival through another change), shows the place it leads to: read back
// from the frame, the play area shows the area's tiles, the figure is drawn
// where it stands, and the view lies inside the area.
#include <functional>
#include <string>
#include <vector>

#include "GameRun.h"
#include "PlaceOnScreen.h"
#include "game/world/RoomChanges.h"
#include "game/world/WorldServices.h"
#include "render/ZCamera.h"

namespace
{
// Where a way in or a change leaves the player: a map and a room.
struct Place
{
    const char* map;
    i32 roomX;
    i32 roomY;
};

bool IsAt(const GameRun& run, const Place& place)
{
    return run.MapName() == place.map && run.InRoom(place.roomX, place.roomY);
}

// Steps until the player is at the place with no transition running, then
// past the entry walk.
bool Arrive(GameRun& run, const Place& place)
{
    const bool there = run.StepUntil([&] { return IsAt(run, place) && !IsRoomTransitionActive(); }, 60 * 6);
    run.StepFor(0.4f);
    return there && IsAt(run, place);
}

// A position of a room given in that room's own frame, in the frame of the
// current room (the two are one area).
ZVector3 InFrame(const GameRun& run, i32 roomX, i32 roomY, f32 x, f32 y)
{
    return ZVector3(x + 256.0f * static_cast<f32>(roomX - run.game->Map.CurrentRoomX),
                    y + 208.0f * static_cast<f32>(roomY - run.game->Map.CurrentRoomY), 0.0f);
}

// ---- The changes -------------------------------------------------------------

// Puts the player in a room of the current area (in that room's frame) and
// holds a key until the change leads to the place.
bool WalkOut(GameRun& run, const char* group, const char* key, i32 roomX, i32 roomY, f32 x, f32 y,
             const Place& to)
{
    run.PutPlayer(InFrame(run, roomX, roomY, x, y));
    run.StepFor(0.1f);
    run.Set(group, key, 1.0f);
    const bool left = run.StepUntil([&] { return run.MapName() == to.map; }, 60 * 5);
    run.Set(group, key, 0.0f);
    return left;
}

bool KillFigureHere(GameRun& run)
{
    Player* player = DynamicCast<Player>(static_cast<ZRTTIBase*>(run.Player()));
    if (!player)
        return false;
    player->Die(GameHooks().worldEntity ? GameHooks().worldEntity() : ZHandle());
    if (!run.StepUntil([&] { return run.OpenDialog() == "GameOver"; }, 300))
        return false;
    // Confirmed once its text has typed out.
    run.StepFor(1.0f);
    return run.Play("group Menus\npress Accept 0.1\n") &&
           run.StepUntil([&] { return run.OpenDialog().empty(); }, 120);
}

bool TitleAndContinue(GameRun& run)
{
    GameRun::Menus()->OpenMenu(run.game->CreateTitleMenu(true));
    if (!run.StepUntil([] { return GameRun::MenusSettled() && GameRun::TopMenu(); }, 600))
        return false;
    return run.AcceptMenuEntry("Continue") &&
           run.StepUntil([&] { return !GameRun::TopMenu() && run.InCampaign(); }, 600);
}

struct Change
{
    const char* what;
    // The map it leaves, and the room of that map it is taken from.
    Place from;
    // Where it leads; a room x of -1: the room where the player stands.
    Place to;
    std::function<bool(GameRun&, const Place&)> take;
};

const std::vector<Change>& Changes()
{
    static const std::vector<Change> changes = {
        {"the meadow's door to the hills", {"Ostrel_Start", 1, 1}, {"Ostrel_Overworld", 0, 0},
         [](GameRun& run, const Place& to) {
             run.PutPlayer(InFrame(run, 1, 1, 68.0f, 168.0f));
             run.StepFor(0.3f);
             return run.Play("group Gameplay\npress Enter 0.2\n") &&
                    run.StepUntil([&] { return run.MapName() == to.map; }, 60 * 3);
         }},
        {"the meadow's tunnel into the cave", {"Ostrel_Start", 1, 1}, {"Ostrel_Cave", 0, 0},
         [](GameRun& run, const Place& to) { return WalkOut(run, "Gameplay", "MoveRight", 1, 1, 246, 168, to); }},
        {"the hills' gap to the meadow", {"Ostrel_Overworld", 0, 0}, {"Ostrel_Start", 1, 1},
         [](GameRun& run, const Place& to) { return WalkOut(run, "Overworld", "MoveWest", 0, 0, 24, 104, to); }},
        {"the hills' door into the village", {"Ostrel_Overworld", 0, 0}, {"Ostrel_Village", 0, 0},
         [](GameRun& run, const Place& to) { return WalkOut(run, "Overworld", "MoveNorth", 0, 0, 200, 56, to); }},
        {"the hills' cave mouth", {"Ostrel_Overworld", 0, 0}, {"Ostrel_Cave", 0, 0},
         [](GameRun& run, const Place& to) { return WalkOut(run, "Overworld", "MoveEast", 0, 0, 200, 168, to); }},
        {"the village's opening to the hills", {"Ostrel_Village", 0, 0}, {"Ostrel_Overworld", 0, 0},
         [](GameRun& run, const Place& to) { return WalkOut(run, "Gameplay", "MoveLeft", 0, 0, 14, 176, to); }},
        {"the cave's way out to the hills", {"Ostrel_Cave", 0, 0}, {"Ostrel_Overworld", 0, 0},
         [](GameRun& run, const Place& to) { return WalkOut(run, "Gameplay", "MoveLeft", 0, 0, 14, 176, to); }},
        {"a death, back to the meadow's start", {nullptr, 0, 0}, {"Ostrel_Start", 0, 0},
         [](GameRun& run, const Place&) { return KillFigureHere(run); }},
        {"the title and Continue", {nullptr, 0, 0}, {nullptr, -1, 0},
         [](GameRun& run, const Place&) { return TitleAndContinue(run); }},
    };
    return changes;
}

// ---- The ways in -------------------------------------------------------------

struct WayIn
{
    std::string what;
    Place at;
    std::function<bool(GameRun&)> enter;
};

std::vector<WayIn> WaysIn()
{
    std::vector<WayIn> ways;
    const Place quickStarts[] = {
        {"Ostrel_Start", 0, 0},    {"Ostrel_Start", 1, 0},   {"Ostrel_Start", 1, 1}, {"Ostrel_Overworld", 0, 0},
        {"Ostrel_Village", 0, 0},  {"Ostrel_Village", 1, 0}, {"Ostrel_Cave", 0, 0},  {"Ostrel_Cave", 1, 0},
        {"Ostrel_Cave", 2, 0},     {"Ostrel_Cave", 4, 0},    {"Ostrel_Blocks", 0, 0},
    };
    for (const Place& q : quickStarts)
        ways.push_back({std::string("the quick start into ") + q.map + " (" + std::to_string(q.roomX) + ", " +
                            std::to_string(q.roomY) + ")",
                        q, [q](GameRun& run) {
                            run.QuickStart(q.map, q.roomX, q.roomY);
                            return run.MapName() == q.map && run.Player() != nullptr;
                        }});
    // The meadow's upper area down its hole into the shelf's room, as a
    // New Game's player first gets there.
    ways.push_back({"New Game, then down the meadow's hole", {"Ostrel_Start", 1, 1}, [](GameRun& run) {
                        run.QuickStart("Ostrel_Start", 0, 0);
                        run.PutPlayer(InFrame(run, 1, 0, 168.0f, 150.0f));
                        return Arrive(run, {"Ostrel_Start", 1, 1});
                    }});
    // Each change that leads into a map, taken from the quick start into
    // the room it leaves.
    for (const Change& change : Changes())
    {
        if (!change.from.map || !change.to.map)
            continue;
        const Change* c = &change;
        ways.push_back({std::string("arrived through ") + change.what, change.to, [c](GameRun& run) {
                            run.QuickStart(c->from.map, c->from.roomX, c->from.roomY);
                            if (!IsAt(run, c->from))
                                run.EnterRoom(c->from.roomX, c->from.roomY);
                            return c->take(run, c->to) && Arrive(run, c->to);
                        }});
    }
    return ways;
}

// Whether the current area holds the room.
bool AreaHolds(const GameRun& run, i32 roomX, i32 roomY)
{
    const RoomMap& map = run.game->Map;
    return map.AreaRooms[0] <= roomX && roomX < map.AreaRooms[2] && map.AreaRooms[1] <= roomY &&
           roomY < map.AreaRooms[3];
}

// Every way into the map, then, each time from the way in afresh, every
// change out of it that the area the way leads to holds (a death only for
// the side-view figure), each checked on the picture.
void CheckChangesFrom(const char* map)
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    const bool overworld = std::string(map) == "Ostrel_Overworld";
    for (const WayIn& way : WaysIn())
    {
        if (std::string(way.at.map) != map)
            continue;
        SCOPED_TRACE(way.what);
        ASSERT_TRUE(way.enter(run)) << "the way in";
        ExpectPlaceShown(run, way.what);
        std::vector<const Change*> changes;
        for (const Change& change : Changes())
        {
            const bool death = !change.from.map && change.to.map;
            if ((change.from.map && (std::string(change.from.map) != map ||
                                     !AreaHolds(run, change.from.roomX, change.from.roomY))) ||
                (death && overworld))
                continue;
            changes.push_back(&change);
        }
        for (size_t i = 0; i < changes.size(); ++i)
        {
            const Change& change = *changes[i];
            const std::string where = way.what + ", then " + change.what;
            SCOPED_TRACE(where);
            if (i > 0)
            {
                ASSERT_TRUE(way.enter(run)) << "the way in";
            }
            Place to = change.to;
            const std::string here = run.MapName();
            if (!to.map)
                to = {here.c_str(), run.game->Map.CurrentRoomX, run.game->Map.CurrentRoomY};
            ASSERT_TRUE(change.take(run, to)) << "the change is not taken";
            ASSERT_TRUE(Arrive(run, to)) << "the change does not lead to " << to.map << " (" << to.roomX << ", "
                                         << to.roomY << ")";
            ExpectPlaceShown(run, where);
        }
    }
}

TEST(MapChangesOnScreenTest, FromTheMeadow)
{
    RunGameInChild([] { CheckChangesFrom("Ostrel_Start"); });
}

TEST(MapChangesOnScreenTest, FromTheHills)
{
    RunGameInChild([] { CheckChangesFrom("Ostrel_Overworld"); });
}

TEST(MapChangesOnScreenTest, FromTheVillage)
{
    RunGameInChild([] { CheckChangesFrom("Ostrel_Village"); });
}

TEST(MapChangesOnScreenTest, FromTheCave)
{
    RunGameInChild([] { CheckChangesFrom("Ostrel_Cave"); });
}

TEST(MapChangesOnScreenTest, FromTheBlocks)
{
    RunGameInChild([] { CheckChangesFrom("Ostrel_Blocks"); });
}
} // namespace
