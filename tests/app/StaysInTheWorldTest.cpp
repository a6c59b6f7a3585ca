// The figure stays in the world the map has, in the real game run headless
// and steered with press lists in game time: jumping out of the entry
// room's pool by its wall and from its middle, at the loop's own step, at
// the longest step the settings allow and with one slow frame on the way,
// it never gets into the rock, and jumping out of the water under a
// ceiling one tile thick it stops at the ceiling; put into the rock it
// comes out where it can stand; walking and jumping over a side of its
// area toward a room the map does not have, from inside the area, it is
// held at the side; jumping up through a gap in the top of a room with no
// room above, it rises above the room and comes down in it again; falling
// out below a floor with no room beneath it is brought back once; and
// seeded random presses in every room of the demo campaign find it in a
// room of the map after every step.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <random>
#include <string>

#include "GameRun.h"
#include "entity/ZDataComponent.h"
#include "game/world/WorldServices.h"
#include "physics/TileTypes.h"
#include "physics/ZCollisionComponent.h"
#include "physics/ZCollisionInstance.h"
#include "physics/ZPhysicsComponent.h"
#include "physics/ZSpatialComponent.h"

namespace
{
constexpr f32 kRoomWidth = 256.0f;
constexpr f32 kRoomHeight = 208.0f;
// The slowest step: FixedGameFPS at the bottom of its range, 10; and the
// step of a slow frame, which MinGameFPS's default of 10 holds to the same.
constexpr f32 kSlowStep = 0.1f;

bool Solid(u8 type)
{
    return type == PM_OTT_Solid || type == PM_OTT_Ice || type == PM_OTT_NoClimb || type == PM_OTT_NoEffects ||
           type == PM_OTT_Soft || type == PM_OTT_Hard || type == PM_OTT_Crumbling;
}

i32 RoomOfPixel(f32 v, f32 size)
{
    return static_cast<i32>(std::floor(v / size));
}

// What is wrong with where the figure is after a step, or "" when nothing
// is: it lies in no room of the map that belongs to the current area (nor
// above one of the area's top row), or its body reaches more than a
// twentieth of a pixel into a solid tile.
std::string Misplaced(const GameRun& run)
{
    const RoomMap& map = run.game->Map;
    PlayerBase* player = run.Player();
    if (!player)
        return "no player";
    const ZVector3 p = run.PlayerAt();
    char where[160];
    std::snprintf(where, sizeof where, " at (%.2f, %.2f) of room (%d, %d) of %s", p.x, p.y, map.CurrentRoomX,
                  map.CurrentRoomY, run.MapName().c_str());
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return std::string("not a place") + where;
    const i32 rx = map.CurrentRoomX + RoomOfPixel(p.x, kRoomWidth);
    // Above the area's top it is over the room of the top row below it.
    const i32 ry = std::max(map.CurrentRoomY + RoomOfPixel(p.y, kRoomHeight), map.AreaRooms[1]);
    if (!map.HasRoom(rx, ry) || rx < map.AreaRooms[0] || rx >= map.AreaRooms[2] || ry < map.AreaRooms[1] ||
        ry >= map.AreaRooms[3])
        return std::string("in no room of its area") + where;
    ZCollisionComponent* collision = player->GetComponent<ZCollisionComponent>();
    ZCollisionBox* box = collision ? ComponentCast<ZCollisionBox>(collision->GetCurrentPrimitive()) : nullptr;
    if (!box)
        return "";
    const f32 slack = 0.05f;
    const f32 x0 = p.x - box->HalfExtents.x + slack, x1 = p.x + box->HalfExtents.x - slack;
    const f32 y0 = p.y - box->HalfExtents.y + slack, y1 = p.y + box->HalfExtents.y - slack;
    for (i32 tx = RoomOfPixel(x0, 8.0f); tx * 8.0f < x1; ++tx)
        for (i32 ty = RoomOfPixel(y0, 8.0f); ty * 8.0f < y1; ++ty)
            if (Solid(map.GetCollisionType(map.CurrentRoomX, map.CurrentRoomY, tx, ty)))
                return std::string("inside the rock") + where;
    return "";
}

// Steps for the seconds of game time at the step length, one step of the
// slow frame's length in their place at slowAt seconds (none when below
// 0), and answers the first fault Misplaced finds, with the time; each is
// called after every step.
std::string StepChecked(GameRun& run, f32 seconds, f32 step, f32 slowAt = -1.0f,
                        const std::function<void()>& each = nullptr)
{
    std::string first;
    f32 time = 0.0f;
    while (time < seconds - 1e-4f)
    {
        const bool slow = slowAt >= 0.0f && time <= slowAt && slowAt < time + step;
        run.SetFrameTime(slow ? kSlowStep : step);
        run.Step();
        time += slow ? kSlowStep : step;
        if (each)
            each();
        const std::string fault = first.empty() ? Misplaced(run) : "";
        if (!fault.empty())
        {
            char when[64];
            std::snprintf(when, sizeof when, " %.3f s in", time);
            first = fault + when;
        }
    }
    run.SetFrameTime(GameRun::kStep);
    return first;
}

// The figure begun again whole and standing still at the place, the keys
// let go.
bool StandAt(GameRun& run, const ZVector3& at)
{
    run.SetFrameTime(GameRun::kStep);
    for (const char* control : {"MoveLeft", "MoveRight", "Jump"})
        run.Set(control, 0.0f);
    ComponentCast<Player>(run.Player())->BeginAgain();
    run.PutPlayer(at);
    run.StepFor(0.2f);
    return run.Player()->GetComponent<ZPhysicsComponent>()->OnGround;
}

void JumpOutOfThePool()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.InRoom(0, 0));
    // The pool spans x 96 to 136 with its floor at y 200: the figure
    // stands on it at y 192 less the margin.
    const f32 floorY = 200.0f - 8.0f - 0.015f;
    const struct
    {
        const char* what;
        const char* presses;
        // Where the figure stands first: from the x, every 0.4 px up to the
        // last x.
        f32 x, lastX;
        // When the slow frame comes: as the figure is about to come down.
        f32 slowAt;
    } jumps[] = {
        // Right, and 0.03 s later a short Space, from the pool's left side
        // or a little short of it: the figure comes down by the right side,
        // onto the grass or against the wall below it, touching the water's
        // top on the way. Where it meets the wall, on which step and how
        // high, goes with where it started, across a slowest step's walk
        // (6.4 px).
        {"by the right wall", "hold MoveRight 0.8\n0.033 press Jump 0.11\n", 99.015f, 105.415f, 0.45f},
        // From the middle, Space held 0.3 s: straight up and down.
        {"from the middle", "press Jump 0.3\n", 116.0f, 116.0f, 0.68f},
    };
    const struct
    {
        const char* what;
        f32 step;
        bool slowFrame;
    } timings[] = {
        {"at the loop's step", GameRun::kStep, false},
        {"at the slowest step", kSlowStep, false},
        {"with one slow frame", GameRun::kStep, true},
    };
    for (const auto& jump : jumps)
        for (const auto& timing : timings)
            for (f32 x = jump.x; x <= jump.lastX + 0.01f; x += 0.4f)
            {
                SCOPED_TRACE(std::string(jump.what) + ", " + timing.what + ", from x " + std::to_string(x));
                ASSERT_TRUE(StandAt(run, ZVector3(x, floorY, 0.0f)));
                run.SetFrameTime(timing.step);
                ASSERT_TRUE(run.Play(jump.presses));
                EXPECT_EQ(StepChecked(run, 1.5f, timing.step, timing.slowFrame ? jump.slowAt : -1.0f), "");
            }
}

// The line of the keeping in the area: the figure was brought back.
const char* const kBroughtBack = "lay in no room of its area";

// Main-layer tiles x0..x1, y0..y1 of a room of the loaded map made the
// meadow's rock, or emptied, as a map of that shape would have them; the
// world is built again from them.
void SetTiles(GameRun& run, i32 roomX, i32 roomY, i32 x0, i32 x1, i32 y0, i32 y1, bool rock)
{
    RoomMap& map = run.game->Map;
    const MapTile stone = map.GetRoom(0, 0).Tile(1, 0, 0);
    for (i32 x = x0; x <= x1; ++x)
        for (i32 y = y0; y <= y1; ++y)
        {
            MapTile& tile = map.GetRoom(roomX, roomY).Tile(1, x, y);
            if (rock)
                tile = stone;
            else
                RoomMap::MakeEmpty(tile);
        }
    run.game->RefreshWorldLayer();
}

// A ceiling one tile thick over the pool, one empty row above the water
// (row 21, y 168 to 176). Jumping from the pool's floor the figure leaves
// the water and meets the ceiling in the same step at the slowest step: it
// stops under the ceiling, never going through the thin rock to the open
// space above it.
void JumpUnderAThinCeiling()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.InRoom(0, 0));
    SetTiles(run, 0, 0, 12, 16, 21, 21, true);
    const f32 floorY = 200.0f - 8.0f - 0.015f;
    const struct
    {
        const char* what;
        f32 step;
        f32 slowAt;
    } timings[] = {
        {"at the loop's step", GameRun::kStep, -1.0f},
        {"at the slowest step", kSlowStep, -1.0f},
        {"with one slow frame as it leaves the water", GameRun::kStep, 0.0f},
    };
    for (const auto& timing : timings)
        for (f32 x : {100.0f, 116.0f, 132.0f})
        {
            SCOPED_TRACE(std::string(timing.what) + ", from x " + std::to_string(x));
            ASSERT_TRUE(StandAt(run, ZVector3(x, floorY, 0.0f)));
            run.SetFrameTime(timing.step);
            ASSERT_TRUE(run.Play("press Jump 0.3\n"));
            f32 highest = floorY;
            EXPECT_EQ(StepChecked(run, 1.0f, timing.step, timing.slowAt,
                                  [&] { highest = std::min(highest, run.PlayerAt().y); }),
                      "");
            // Its top at the ceiling's underside (y 176) at most.
            EXPECT_GE(highest, 184.0f - 0.05f) << "the figure went up through the ceiling";
            EXPECT_LT(highest, floorY - 4.0f) << "the figure did not jump";
        }
}

// Put into the rock, as a start point or an entry placed there would put
// it, the figure comes out at the nearest place free of rock on its first
// step and walks on from there: it is never inside the rock after a step
// and never falls out of the room.
void ComeOutOfTheRock()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.InRoom(0, 0));
    const struct
    {
        const char* what;
        ZVector3 at;
        const char* presses;
    } places[] = {
        {"2 px into the grass beside the pool, walking right", {134.9f, 187.8f, 0}, "hold MoveRight 1\n"},
        {"halfway down the rock under the grass, walking left", {60.0f, 195.5f, 0}, "hold MoveLeft 1\n"},
        {"in the rock under the spike pit's rim, jumping", {220.0f, 195.0f, 0}, "press Jump 0.2\n"},
    };
    for (const auto& place : places)
    {
        SCOPED_TRACE(place.what);
        ASSERT_TRUE(StandAt(run, ZVector3(40.0f, 175.985f, 0.0f)));
        const int lines = game_run::LogLinesWith(kBroughtBack);
        run.PutPlayer(place.at);
        ASSERT_TRUE(run.Play(place.presses));
        EXPECT_EQ(StepChecked(run, 1.5f, GameRun::kStep), "");
        EXPECT_EQ(game_run::LogLinesWith(kBroughtBack), lines) << "the figure fell out of the room";
        EXPECT_TRUE(run.Player()->GetComponent<ZPhysicsComponent>()->OnGround);
        EXPECT_LT(run.PlayerAt().y, 200.0f);
    }
}

// Openings in the area's outer walls at the floor: the left wall of room
// (0, 0) and the right wall of room (1, 0), rows 19 to 22. Beyond them the
// map has no room. Walking or jumping from inside the area over a side,
// along the floor or on top of the rooms' ceilings (above the area's top),
// the figure is held at the side: no room change begins, it stays in its
// area and is not brought back, and the room stays drawn.
void CrossTowardMissingRooms()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.InRoom(0, 0));
    SetTiles(run, 0, 0, 0, 0, 19, 22, false);
    SetTiles(run, 1, 0, 31, 31, 19, 22, false);
    const f32 floorY = 184.0f - 8.0f - 0.015f, ceilingY = -8.015f;
    const struct
    {
        const char* what;
        ZVector3 at;
        const char* presses;
        f32 side;
    } walks[] = {
        {"left along the floor", {24, floorY, 0}, "hold MoveLeft 2\n", 0.0f},
        {"left, jumping over the side", {24, floorY, 0}, "hold MoveLeft 2\n0.1 press Jump 0.4\n", 0.0f},
        {"right along the floor", {488, floorY, 0}, "hold MoveRight 2\n", 512.0f},
        {"right, jumping over the side", {488, floorY, 0}, "hold MoveRight 2\n0.1 press Jump 0.4\n", 512.0f},
        {"left on top of the ceiling", {40, ceilingY, 0}, "hold MoveLeft 2\n", 0.0f},
        {"left, jumping on top of the ceiling", {40, ceilingY, 0}, "hold MoveLeft 2\n0.3 press Jump 0.4\n", 0.0f},
        {"right on top of the ceiling", {470, ceilingY, 0}, "hold MoveRight 2\n", 512.0f},
    };
    for (const auto& walk : walks)
    {
        SCOPED_TRACE(walk.what);
        ASSERT_TRUE(StandAt(run, walk.at));
        const int lines = game_run::LogLinesWith(kBroughtBack);
        ASSERT_TRUE(run.Play(walk.presses));
        bool changing = false;
        EXPECT_EQ(StepChecked(run, 2.5f, GameRun::kStep, -1.0f,
                              [&] { changing = changing || IsRoomTransitionActive() || !run.InRoom(0, 0); }),
                  "");
        EXPECT_FALSE(changing) << "a room change began";
        EXPECT_NEAR(run.PlayerAt().x, walk.side, 2.0f) << "not held at the side";
        EXPECT_NEAR(run.PlayerAt().y, walk.at.y, 0.05f);
        EXPECT_EQ(game_run::LogLinesWith(kBroughtBack), lines) << "brought back";
        EXPECT_TRUE(run.InRoom(0, 0));
        run.ExpectRoomPicture(walk.what);
    }

    // A room the map does not have is not loaded, with a line; the room
    // stays, drawn.
    const int refused = game_run::LogLinesWith("has no room (-1, 0)");
    EXPECT_FALSE(run.game->LoadRoomEntities(-1, 0, true, false));
    EXPECT_EQ(game_run::LogLinesWith("has no room (-1, 0)"), refused + 1);
    EXPECT_TRUE(run.InRoom(0, 0));
    run.StepFor(0.5f);
    EXPECT_EQ(Misplaced(run), "");
    run.ExpectRoomPicture("after the refused room");
}

// A rock pillar under the gap in the ceiling of room (1, 0) (tiles 10 to 14
// of its top row, x 336 to 376 of the area; the map has no room above):
// tiles 12 and 13 from row 4 down to the floor, its top at y 32. Jumping
// from it the figure rises above the room's top through the gap and comes
// down in the same room: back onto the pillar, or onto the ceiling beside
// the gap, from where it walks to the area's side and is held there, or
// back down through the gap. It is never brought back and no room change
// begins.
void RiseAboveTheTop()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.InRoom(0, 0));
    SetTiles(run, 1, 0, 12, 13, 4, 22, true);
    const f32 pillarY = 32.0f - 8.0f - 0.015f, ceilingY = -8.015f;
    const struct
    {
        const char* what;
        f32 step;
        ZVector3 at;
        const char* presses;
        ZVector3 end; // where it stands at last, within a pixel
    } jumps[] = {
        {"straight up and back onto the pillar", GameRun::kStep, {360, pillarY, 0}, "press Jump 0.4\n",
         {360, pillarY, 0}},
        {"straight up at the slowest step", kSlowStep, {360, pillarY, 0}, "press Jump 0.4\n", {360, pillarY, 0}},
        {"up and right onto the ceiling, on to the area's side", GameRun::kStep, {364, pillarY, 0},
         "hold MoveRight 4\npress Jump 0.4\n", {512, ceilingY, 0}},
        {"onto the ceiling and back left down through the gap", GameRun::kStep, {364, pillarY, 0},
         "hold MoveRight 1\npress Jump 0.4\n1.2 hold MoveLeft 1.2\n", {0, 0, 0}},
    };
    for (const auto& jump : jumps)
    {
        SCOPED_TRACE(jump.what);
        ASSERT_TRUE(StandAt(run, jump.at));
        const int lines = game_run::LogLinesWith(kBroughtBack);
        run.SetFrameTime(jump.step);
        ASSERT_TRUE(run.Play(jump.presses));
        f32 highest = jump.at.y;
        bool changing = false;
        EXPECT_EQ(StepChecked(run, 5.0f, jump.step, -1.0f,
                              [&] {
                                  highest = std::min(highest, run.PlayerAt().y);
                                  changing = changing || IsRoomTransitionActive() || !run.InRoom(0, 0);
                              }),
                  "");
        // Its feet above the top by more than a tile.
        EXPECT_LT(highest, -16.0f) << "held under the area's top";
        EXPECT_FALSE(changing) << "a room change began";
        EXPECT_EQ(game_run::LogLinesWith(kBroughtBack), lines) << "brought back";
        EXPECT_TRUE(run.Player()->GetComponent<ZPhysicsComponent>()->OnGround);
        const ZVector3 at = run.PlayerAt();
        if (jump.end.x != 0.0f)
        {
            EXPECT_NEAR(at.x, jump.end.x, 2.0f);
            EXPECT_NEAR(at.y, jump.end.y, 0.05f);
        }
        else
        {
            EXPECT_GT(at.y, 8.0f) << "not down in the room again";
        }
    }
}

// Falling out below a floor with no room beneath (a hole through the floor
// of room (0, 0) at tiles 8 and 9, x 64 to 80), or put below the floor, the
// figure is brought back at once to the area's start point, standing, with
// one log line; it is in a room of its area after every step.
void FallOutBelow()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.InRoom(0, 0));
    SetTiles(run, 0, 0, 8, 9, 23, 25, false);
    const struct
    {
        const char* what;
        ZVector3 at;
        const char* presses;
    } falls[] = {
        {"walking left into the hole", {90, 175.985f, 0}, "hold MoveLeft 0.4\n"},
        {"put below the floor on the left", {40, 230, 0}, "hold MoveLeft 1\n"},
        {"put below the floor on the right", {470, 230, 0}, "hold MoveLeft 1\n"},
    };
    for (const auto& fall : falls)
    {
        SCOPED_TRACE(fall.what);
        ASSERT_TRUE(StandAt(run, ZVector3(88.0f, 175.985f, 0.0f)));
        const int lines = game_run::LogLinesWith(kBroughtBack);
        run.PutPlayer(fall.at);
        ASSERT_TRUE(run.Play(fall.presses));
        EXPECT_EQ(StepChecked(run, 3.5f, GameRun::kStep), "");
        EXPECT_TRUE(run.InRoom(0, 0));
        EXPECT_EQ(game_run::LogLinesWith(kBroughtBack), lines + 1) << "brought back once";
        EXPECT_TRUE(run.Player()->GetComponent<ZPhysicsComponent>()->OnGround);
        run.ExpectRoomPicture(fall.what);
    }
}

// Random presses of the play keys, as a press list of the seconds given:
// holds and taps of random length at random moments, mostly the walk and
// the jump, now and then the others and the menus' Accept (never the
// pause menu, in which the figure stands still, or the console).
std::string RandomPresses(std::mt19937& random, f32 seconds, bool overworld)
{
    // Each key with its weight.
    static const std::pair<const char*, int> play[] = {
        {"MoveLeft", 30}, {"MoveRight", 30}, {"Jump", 24}, {"JumpDown", 5}, {"Enter", 5},
        {"Interact", 5},  {"Bomb", 3},       {"AltWeapon", 3}, {"Status", 1}, {"Accept", 2},
    };
    static const std::pair<const char*, int> walk[] = {
        {"MoveNorth", 25}, {"MoveSouth", 25}, {"MoveEast", 25}, {"MoveWest", 25}, {"Accept", 2},
    };
    std::uniform_real_distribution<f32> gap(0.02f, 0.4f), length(0.02f, 1.0f);
    std::string list;
    char line[96];
    for (f32 at = gap(random); at < seconds; at += gap(random))
    {
        const auto& keys = overworld ? walk : play;
        const int count = static_cast<int>(overworld ? std::size(walk) : std::size(play));
        int total = 0;
        for (int i = 0; i < count; ++i)
            total += keys[i].second;
        int roll = static_cast<int>(random() % static_cast<u32>(total));
        int chosen = 0;
        while (roll >= keys[chosen].second)
            roll -= keys[chosen++].second;
        const char* control = keys[chosen].first;
        const bool menu = std::string(control) == "Accept";
        std::snprintf(line, sizeof line, "group %s\n%.3f press %s %.3f\n",
                      menu ? "Menus" : (overworld ? "Overworld" : "Gameplay"), at, control,
                      menu ? 0.05f : std::fmin(length(random), seconds - at));
        list += line;
    }
    return list;
}

void PressAtRandomInEveryRoom()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    std::uniform_real_distribution<f32> chance(0.0f, 1.0f);
    const struct
    {
        const char* map;
        i32 x, y;
    } rooms[] = {
        {"Ostrel_Start", 0, 0},   {"Ostrel_Start", 1, 0},   {"Ostrel_Start", 1, 1}, {"Ostrel_Overworld", 0, 0},
        {"Ostrel_Village", 0, 0}, {"Ostrel_Village", 1, 0}, {"Ostrel_Cave", 0, 0},  {"Ostrel_Cave", 1, 0},
        {"Ostrel_Cave", 2, 0},    {"Ostrel_Cave", 4, 0},
    };
    const f32 seconds = 8.0f;
    for (const auto& room : rooms)
    {
        std::mt19937 random(71 + static_cast<u32>(&room - rooms));
        SCOPED_TRACE(std::string(room.map) + " " + std::to_string(room.x) + "," + std::to_string(room.y));
        // A notice left open by the room before (the game-over one after
        // a fall onto the spikes) is confirmed as a player would, with the
        // Enter key its prompt names.
        for (int press = 0; press < 20 && !run.OpenDialog().empty(); ++press)
        {
            ASSERT_TRUE(run.Play("group Menus\npress Accept 0.1\n"));
            run.StepFor(0.4f);
        }
        ASSERT_TRUE(run.StepUntil([] { return !IsRoomTransitionActive(); }, 300));
        ASSERT_TRUE(run.StartAt(room.map, room.x, room.y));
        // Three bombs, as the village gives them.
        if (ZDataComponent* data = run.Player()->GetComponent<ZDataComponent>())
            data->SetDatum(ZHashedString("Bombs"), ZDatum::MakeInt(3));
        ASSERT_TRUE(run.Play(RandomPresses(random, seconds, room.map == std::string("Ostrel_Overworld"))));
        // The list's steps at the loop's 60 a second, now and then one slow
        // frame in place of one, checked after each but while a room
        // changes (the figure is between rooms then).
        std::string fault;
        for (i32 step = 0; step < static_cast<i32>(seconds / GameRun::kStep) && fault.empty(); ++step)
        {
            run.SetFrameTime(chance(random) < 0.02f ? kSlowStep : GameRun::kStep);
            run.Step();
            if (!IsRoomTransitionActive())
                fault = Misplaced(run);
        }
        run.SetFrameTime(GameRun::kStep);
        EXPECT_EQ(fault, "");
        run.StepToEnd();
    }
}

TEST(StaysInTheWorldTest, JumpingOutOfThePoolNeverEntersTheRock)
{
    RunGameInChild(&JumpOutOfThePool);
}

TEST(StaysInTheWorldTest, JumpingOutOfTheWaterStopsAtAThinCeiling)
{
    RunGameInChild(&JumpUnderAThinCeiling);
}

TEST(StaysInTheWorldTest, PutIntoTheRockTheFigureComesOutWhereItCanStand)
{
    RunGameInChild(&ComeOutOfTheRock);
}

TEST(StaysInTheWorldTest, CrossingTowardAMissingRoomKeepsTheFigureInItsArea)
{
    RunGameInChild(&CrossTowardMissingRooms);
}

TEST(StaysInTheWorldTest, RisingAboveATopWithNoRoomAboveComesDownInTheSameRoom)
{
    RunGameInChild(&RiseAboveTheTop);
}

TEST(StaysInTheWorldTest, FallingOutBelowTheAreaIsBroughtBackOnce)
{
    RunGameInChild(&FallOutBelow);
}

TEST(StaysInTheWorldTest, RandomPressesInEveryRoomLeaveTheFigureInTheWorld)
{
    RunGameInChild(&PressAtRandomInEveryRoom);
}
} // namespace
