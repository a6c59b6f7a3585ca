// The figure stays in the world the map has, in the real game run headless
// and steered with press lists in game time: jumping out of the entry
// room's pool by its wall and from its middle, at the loop's own step, at
// the longest step the settings allow and with one slow frame on the way,
// it never gets into the rock; walking toward a room the map does not have,
// from above the ceiling and from below the floor, it stays in its area and
// the room stays drawn; and seeded random presses in every room of the demo
// campaign find it in a room of the map after every step.
#include <cmath>
#include <cstdio>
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
// is: it lies in no room of the map that belongs to the current area, or
// its body reaches more than a twentieth of a pixel into a solid tile.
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
    const i32 ry = map.CurrentRoomY + RoomOfPixel(p.y, kRoomHeight);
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
// 0), and answers the first fault Misplaced finds, with the time.
std::string StepChecked(GameRun& run, f32 seconds, f32 step, f32 slowAt = -1.0f)
{
    std::string first;
    f32 time = 0.0f;
    while (time < seconds - 1e-4f)
    {
        const bool slow = slowAt >= 0.0f && time <= slowAt && slowAt < time + step;
        run.SetFrameTime(slow ? kSlowStep : step);
        run.Step();
        time += slow ? kSlowStep : step;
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
        // onto the grass or against the wall below it (as traced). Where
        // it meets the wall, on which step and how high, goes with where it
        // started, across a slowest step's walk (6.4 px).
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

// How many lines of the log so far hold the text.
int LogLinesWith(const std::string& text)
{
    char path[ZFileUtil::kMaxPath] = {};
    char resolved[ZFileUtil::kMaxPath] = {};
    if (!ZLog::GetInstance()->GetLogFilePath(path, sizeof(path)) ||
        !ZFileUtil::ResolvePath(path, resolved, sizeof(resolved)))
        return -1;
    const std::string log = game_run::ReadText(resolved);
    int count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

void CrossTowardMissingRooms()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.InRoom(0, 0));
    const std::string broughtBack = "lay in no room of its area";
    // The meadow's first area is rooms (0, 0) and (1, 0) (x 0 to 512); the
    // map has no room left of it, right of it or above it, and none below
    // (0, 0); below (1, 0) lies (1, 1), of another area.
    const struct
    {
        const char* what;
        ZVector3 at;
        const char* presses;
    } walks[] = {
        {"left, standing on the ceiling", {40, -8.015f, 0}, "hold MoveLeft 3\n"},
        {"right, standing on the ceiling", {470, -8.015f, 0}, "hold MoveRight 3\n"},
        {"left, jumping above the ceiling", {40, -20, 0}, "press Jump 0.3\nhold MoveLeft 3\n"},
        {"left, below the floor", {40, 230, 0}, "hold MoveLeft 3\n"},
        {"right, below the floor", {470, 230, 0}, "hold MoveRight 3\n"},
    };
    int lines = LogLinesWith(broughtBack);
    for (const auto& walk : walks)
    {
        SCOPED_TRACE(walk.what);
        ComponentCast<Player>(run.Player())->BeginAgain();
        run.PutPlayer(walk.at);
        ASSERT_TRUE(run.Play(walk.presses));
        EXPECT_EQ(StepChecked(run, 3.5f, GameRun::kStep), "");
        EXPECT_TRUE(run.InRoom(0, 0));
        run.ExpectRoomPicture(walk.what);
        // Brought back once, with one line.
        EXPECT_EQ(LogLinesWith(broughtBack), lines + 1);
        lines = LogLinesWith(broughtBack);
    }

    // A room the map does not have is not loaded, with a line; the room
    // stays, drawn.
    const int refused = LogLinesWith("has no room (-1, 0)");
    EXPECT_FALSE(run.game->LoadRoomEntities(-1, 0, true, false));
    EXPECT_EQ(LogLinesWith("has no room (-1, 0)"), refused + 1);
    EXPECT_TRUE(run.InRoom(0, 0));
    run.StepFor(0.5f);
    EXPECT_EQ(Misplaced(run), "");
    run.ExpectRoomPicture("after the refused room");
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
        // a fall onto the spikes) is confirmed as a player would.
        for (int press = 0; press < 20 && !run.OpenDialog().empty(); ++press)
        {
            run.Set("Jump", 1.0f);
            run.Step();
            run.Set("Jump", 0.0f);
            run.StepFor(0.3f);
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

TEST(StaysInTheWorldTest, CrossingTowardAMissingRoomKeepsTheFigureInItsArea)
{
    RunGameInChild(&CrossTowardMissingRooms);
}

TEST(StaysInTheWorldTest, RandomPressesInEveryRoomLeaveTheFigureInTheWorld)
{
    RunGameInChild(&PressAtRandomInEveryRoom);
}
} // namespace
