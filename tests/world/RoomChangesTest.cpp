// Room exits and room changes, start points, the teleport, entry,
// transition, record, music and auto-collect components, and the
// "teleport" command, on tool-made rooms with the game's hooks recorded.
#include <cmath>
#include <string>
#include <vector>

#include "TileWorld.h"
#include "core/ZRandom.h"
#include "entity/ZComponentFactory.h"
#include "entity/ZSaveData.h"
#include "entity/ZScriptLogic.h"
#include "game/world/GameComponents.h"
#include "game/world/GameScriptCommands.h"
#include "game/world/RoomChanges.h"
#include "game/world/RoomComponents.h"
#include "game/world/WorldServices.h"
#include "physics/ZBasingComponent.h"
#include "physics/ZSpatialComponent.h"
#include "ui/ZCinematicMgr.h"
#include "ui/ZTransition.h"

namespace
{
// The parts are here for particular tests: the child role in Basing lets the player ride the
// platform, TeleportEntry holds the entry walk, and Transition holds the StoredPosition that
// ComputeRoomCoordinates reads.
const char* kPlayerDefinition = R"(<E><Class Name="Player"/><Spatial/>
    <Collision Sweep="3"><Primitive Name="Body" Type="Box" Default="true" Filter="1">
        <Extents><Vector X="3" Y="8"/></Extents></Primitive></Collision>
    <Camera/><Cam2D/><TeleportEntry/><Transition/><Basing Role="child"/></E>)";

// What the room change asked of the game.
struct Calls
{
    // The kinds of hook called, in call order. A room load isn't put here but in loads, so a test
    // can tell a transition or map load from the loading of a room.
    std::vector<std::string> made;
    std::string map;
    // Both RecordRoomLoad and Door write x and y, so the later call wins; a test that reads them
    // has to know which hook ran. The -1 in mode means that Room was not called, since 0 is a real
    // mode.
    i32 x = 0, y = 0, mode = -1, stepX = 0, stepY = 0;
    bool force = false, namedOnly = false;
    std::vector<std::string> loads;
};
// At namespace scope because the hooks are set as plain function addresses, which can't carry a
// pointer to the fixture. SetUp clears it, and tests that go through several cases clear it again
// between them.
Calls calls;

// Returns true so that the caller carries on as after a load that worked; nothing is loaded, and
// the room map stays as the test built it.
bool RecordRoomLoad(i32 x, i32 y, bool force, bool namedOnly)
{
    calls.loads.push_back(std::to_string(x) + "," + std::to_string(y));
    calls.x = x;
    calls.y = y;
    calls.force = force;
    calls.namedOnly = namedOnly;
    return true;
}

bool RecordMapLoad(const ZString& name)
{
    // GetText can give null for a name without text, and a std::string must not be built from
    // null, hence the fallback to an empty string.
    calls.made.push_back(std::string("map ") + (name.GetText() ? name.GetText() : ""));
    return true;
}

// Gives back no transition object, so the code under test has to cope with a null result. The
// entry name and the last flag are dropped, which means no test here checks them.
ZTransition* Door(ZHashedString map, i32 x, i32 y, ZHashedString entry, bool)
{
    calls.made.push_back("door");
    calls.map = map.GetString() ? map.GetString() : "";
    calls.x = x;
    calls.y = y;
    return nullptr;
}

// Unlike Door it leaves x and y alone, so the room given to an instant transition is not recorded.
ZTransition* Instant(ZHashedString map, i32 x, i32 y, ZHashedString, bool)
{
    calls.made.push_back("instant");
    calls.map = map.GetString() ? map.GetString() : "";
    return nullptr;
}

ZTransition* Room(i32 mode, const ZVector3&, bool, i32 stepX, i32 stepY)
{
    calls.made.push_back("room");
    calls.mode = mode;
    calls.stepX = stepX;
    calls.stepY = stepY;
    return nullptr;
}

class RoomChangesTest : public TileWorld
{
protected:
    void SetUp() override
    {
        TileWorld::SetUp();
        // Registers the game's own component maker, so that tags such as Teleport, Start or
        // AutoCollect in the definitions can be turned into components.
        ZComponentFactoryList().Add(&CreateGameComponent);
        // Starts from the full default set and then replaces five hooks; the others keep their
        // normal behaviour during the tests.
        GameHooks() = WorldGameHooks();
        GameHooks().loadRoomEntities = &RecordRoomLoad;
        GameHooks().loadMap = &RecordMapLoad;
        GameHooks().makeDoorTransition = &Door;
        GameHooks().makeInstantTransition = &Instant;
        GameHooks().makeRoomTransition = &Room;
        calls = Calls();
    }
    void TearDown() override
    {
        // Cinematics are cleared while the world still stands, before the base class takes it
        // down. GetExisting may give null, in which case there is nothing to clear.
        if (ZCinematicMgr* cinematics = ZCinematicMgr::GetExisting())
            cinematics->Clear();
        TileWorld::TearDown();
        // The hook table is shared by the whole program, so the recorders are taken out again;
        // otherwise a later test would call them.
        GameHooks() = WorldGameHooks();
    }

    // Room (0, 0) open all round, as the only room of a one-room area.
    void OneRoomArea()
    {
        // 32 columns by 26 rows of 8 pixel tiles make the 256 by 208 pixels of one room. The
        // bounds that follow are in the order top, bottom, left, right and cover exactly that
        // room.
        LoadRoom(std::vector<std::string>(26, std::string(32, '.')));
        map.AreaBounds[0] = 0.0f;
        map.AreaBounds[1] = 208.0f;
        map.AreaBounds[2] = 0.0f;
        map.AreaBounds[3] = 256.0f;
    }

    Player* MakePlayer(const ZVector3& at) { return ComponentCast<Player>(Place(kPlayerDefinition, at)); }

    // A step from q to p.
    static void Move(ZEntity* player, const ZVector3& q, const ZVector3& p)
    {
        // Sets both ends of the step by hand, without running physics. CheckRoomExit gets only the
        // player, so the crossing has to be readable from these two positions.
        ZSpatialComponent* spatial = Spatial(player);
        spatial->Previous.Position = q;
        spatial->Current.Position = p;
    }
};
} // namespace

TEST_F(RoomChangesTest, RoomArithmeticWrapsWithoutLooping)
{
    // Example: 600 is two rooms of 256 plus 88, and -1 is 255 in room -1. The border itself is
    // special: at 256 RoomOf already answers 1 while WrapIntoRoom still gives 256, so room times
    // size plus the wrapped value does not give back the input there.
    const struct
    {
        f32 value, wrapped;
        i32 room;
    } cases[] = {
        {0.0f, 0.0f, 0}, {256.0f, 256.0f, 1}, {-1.0f, 255.0f, -1}, {257.0f, 1.0f, 1},
        {-512.0f, 0.0f, -2}, {600.0f, 88.0f, 2},
    };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(WrapIntoRoom(c.value, 256.0f), c.wrapped) << c.value;
        EXPECT_EQ(RoomOf(c.value, 256.0f), c.room) << c.value;
    }
    // Huge and infinite positions come back at once.
    const f32 huge = WrapIntoRoom(3e38f, 208.0f);
    // Near 3e38 neighbouring floats lie much further apart than 208, so taking off one room at a
    // time would change nothing and never end. The remainder has no useful precision either, so
    // only its range is checked.
    EXPECT_TRUE(huge >= -1.0f && huge <= 3e38f);
    EXPECT_TRUE(std::isinf(WrapIntoRoom(INFINITY, 256.0f)));
    // Converting an infinite or NaN float to an integer is undefined in C++, so RoomOf has to
    // settle these itself: infinity becomes the largest i32 and NaN becomes 0.
    EXPECT_EQ(RoomOf(INFINITY, 256.0f), 2147483647);
    EXPECT_EQ(RoomOf(NAN, 256.0f), 0);
}

TEST_F(RoomChangesTest, ExitTestAndRoomChange)
{
    const struct
    {
        const char* what;
        ZVector3 from, to;
        // The rooms (1, 0), (-1, 0) and (5, 0) exist; the edge set on room
        // (0, 0).
        i32 side;
        // Copied into room (0, 0) only when side is 0 or more; with -1 the room keeps the edges it
        // was loaded with.
        RoomEdge edge;
        const char* made;
        // The room and step are compared for "room" rows, and roomX also for the door. Mode 1 is
        // the scroll, mode 0 the cut. In the other rows these numbers are only fillers.
        i32 roomX, roomY, mode, stepX, stepY;
        // Where the player stands afterwards. A room change puts it on the near border of the new
        // room: leaving right at 260 gives x 0, leaving left at -6 gives x 256. The coordinate
        // along the edge is kept, even when it is -20.
        f32 entryX, entryY;
    } cases[] = {
        {"only z", {100, 100, 0}, {100, 100, 5}, -1, {}, "", 0, 0, -1, 0, 0, 100, 100},
        {"bottom, no room below", {100, 200, 0}, {100, 212, 0}, -1, {}, "", 0, 0, -1, 0, 0, 100, 212},
        {"right into (1, 0)", {250, 100, 0}, {260, 100, 0}, -1, {}, "room", 1, 0, 0, 1, 0, 0, 100},
        {"left into (-1, 0)", {4, 100, 0}, {-6, 100, 0}, -1, {}, "room", -1, 0, 0, -1, 0, 256, 100},
        {"above the top, leaving right", {250, -20, 0}, {260, -20, 0}, -1, {}, "room", 1, 0, 0, 1, 0, 0, -20},
        {"scroll with a far target room", {250, 100, 0}, {260, 100, 0}, kEdgeRight,
         [] { RoomEdge e; e.Kind = 1; e.HasTargetRoom = true; e.TargetRoomX = 5; e.TargetRoomY = 0; return e; }(),
         "room", 5, 0, 1, 1, 0, 0, 100},
        {"unknown kind cuts", {250, 100, 0}, {260, 100, 0}, kEdgeRight,
         [] { RoomEdge e; e.Kind = 7; return e; }(), "room", 1, 0, 0, 1, 0, 0, 100},
        {"door", {250, 100, 0}, {260, 100, 0}, kEdgeRight,
         [] {
             // With a target entry the Door hook is used and the player stays at 260; the position
             // isn't moved to the new room's border as it is for a cut or a scroll.
             RoomEdge e;
             e.IsDoor = e.HasTargetMap = e.HasTargetRoom = e.HasTargetEntry = true;
             e.TargetMap = ZHashedString("Cave");
             e.TargetRoomX = 2;
             e.TargetEntry = ZHashedString("In");
             return e;
         }(),
         "door", 2, 0, -1, 0, 0, 260, 100},
        {"door without entry is instant", {250, 100, 0}, {260, 100, 0}, kEdgeRight,
         [] {
             // IsDoor alone does not lead to the Door hook: without HasTargetEntry the same edge
             // goes to Instant, and x becomes 0 instead of staying at 260.
             RoomEdge e;
             e.IsDoor = e.HasTargetMap = true;
             e.TargetMap = ZHashedString("Cave");
             return e;
         }(),
         "instant", 0, 0, -1, 0, 0, 0, 100},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        OneRoomArea();
        // The result is dropped on purpose: asking for a room through GetRoom is what makes it
        // exist in the map. Without this, the crossings would count as leading to missing rooms
        // and be refused.
        for (i32 x : {1, -1, 5})
            map.GetRoom(x, 0);
        if (c.side >= 0)
            map.GetRoom(0, 0).Edges[c.side] = c.edge;
        calls = Calls();
        Player* player = MakePlayer(c.from);
        ASSERT_NE(player, nullptr);
        Move(player, c.from, c.to);
        CheckRoomExit(player);
        // Takes the last recorded call; an empty string stands for no call and matches the rows in
        // which no change is expected.
        const std::string made = calls.made.empty() ? "" : calls.made.back();
        EXPECT_EQ(made, c.made);
        if (made == "room")
        {
            // Exactly one load is allowed per crossing. It is a named-only load, in contrast to
            // the teleport command, which loads with namedOnly false.
            ASSERT_EQ(calls.loads.size(), 1u);
            EXPECT_EQ(calls.x, c.roomX);
            EXPECT_EQ(calls.y, c.roomY);
            EXPECT_TRUE(calls.namedOnly);
            EXPECT_EQ(calls.mode, c.mode);
            EXPECT_EQ(calls.stepX, c.stepX);
            EXPECT_EQ(calls.stepY, c.stepY);
        }
        if (made == "door")
        {
            EXPECT_EQ(calls.map, "Cave");
            EXPECT_EQ(calls.x, c.roomX);
            // A door only starts its transition here; CheckRoomExit itself must not load the
            // target room.
            EXPECT_TRUE(calls.loads.empty());
        }
        EXPECT_NEAR(Spatial(player)->Current.Position.x, c.entryX, 0.01f);
        EXPECT_NEAR(Spatial(player)->Current.Position.y, c.entryY, 0.01f);
        // The edge keeps its byte.
        if (c.side >= 0)
        {
            // Matters most for the row with kind 7: it is treated as a cut, but the stored value
            // has to stay 7 and not be replaced by the kind that was used instead.
            EXPECT_EQ(map.GetRoom(0, 0).Edges[c.side].Kind, c.edge.Kind);
        }
        ZEntity::Destroy(player);
    }
}

// No crossing leads to a room the map does not have: toward one through a
// side (also from above the ceiling or below the floor) the step is taken
// back along x and the velocity across it dropped; through the top (also
// with an exit point) or the bottom the figure goes on beyond the area's
// edge in the same room (it comes down from above; the keeping in the area
// brings it back from below). No room is loaded.
class RoomExitStaysInTheWorldTest : public RoomChangesTest
{
};

TEST_F(RoomExitStaysInTheWorldTest, NoCrossingLeadsToAMissingRoom)
{
    const struct
    {
        const char* what;
        ZVector3 from, to;
        i32 side;
        RoomEdge edge;
        ZVector3 end; // where the figure is after the test
        // Whether the velocity along x or y must be zero afterwards. Only sideways crossings stop
        // the figure. For example "left below the floor" steps from (4, 220) to (-6, 224) and ends
        // at (4, 224): x is taken back, y keeps its progress.
        bool stopsX, stopsY;
    } cases[] = {
        {"left", {4, 100, 0}, {-6, 100, 0}, -1, {}, {4, 100, 0}, true, false},
        {"right", {252, 100, 0}, {262, 100, 0}, -1, {}, {252, 100, 0}, true, false},
        {"up through a gap in the ceiling", {100, 6, 0}, {100, -4, 0}, -1, {}, {100, -4, 0}, false, false},
        {"down through a hole in the floor", {100, 200, 0}, {100, 212, 0}, -1, {}, {100, 212, 0}, false, false},
        {"left above the ceiling", {4, -8, 0}, {-6, -8, 0}, -1, {}, {4, -8, 0}, true, false},
        {"right above the ceiling", {252, -8, 0}, {262, -8, 0}, -1, {}, {252, -8, 0}, true, false},
        {"left below the floor", {4, 220, 0}, {-6, 224, 0}, -1, {}, {4, 224, 0}, true, false},
        {"right below the floor", {252, 220, 0}, {262, 224, 0}, -1, {}, {252, 224, 0}, true, false},
        {"up, with an exit point", {100, 6, 0}, {100, -4, 0}, kEdgeTop,
         [] { RoomEdge e; e.HasExitPoint = true; return e; }(), {100, -4, 0}, false, false},
        {"right, to a target room the map lacks", {252, 100, 0}, {262, 100, 0}, kEdgeRight,
         [] { RoomEdge e; e.HasTargetRoom = true; e.TargetRoomX = 5; return e; }(), {252, 100, 0}, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        OneRoomArea();
        if (c.side >= 0)
            map.GetRoom(0, 0).Edges[c.side] = c.edge;
        calls = Calls();
        Player* player = MakePlayer(c.from);
        ASSERT_NE(player, nullptr);
        Move(player, c.from, c.to);
        // The velocity that fits the step at 60 steps a second, so a step of -10 gives -600. Both
        // axes can be non-zero, which shows that only the component across the side is dropped.
        const ZVector3 velocity = (c.to - c.from) * 60.0f;
        Spatial(player)->Current.Velocity = velocity;
        CheckRoomExit(player);
        EXPECT_TRUE(calls.made.empty());
        EXPECT_TRUE(calls.loads.empty());
        EXPECT_FLOAT_EQ(Spatial(player)->Current.Position.x, c.end.x);
        EXPECT_FLOAT_EQ(Spatial(player)->Current.Position.y, c.end.y);
        EXPECT_FLOAT_EQ(Spatial(player)->Current.Velocity.x, c.stopsX ? 0.0f : velocity.x);
        EXPECT_FLOAT_EQ(Spatial(player)->Current.Velocity.y, c.stopsY ? 0.0f : velocity.y);
        // The check for a target room must ask without creating it. GetRoom would add room (5, 0)
        // to the map, and the next crossing would then find it.
        EXPECT_EQ(map.HasRoom(5, 0), false);
        ZEntity::Destroy(player);
    }
}

TEST_F(RoomChangesTest, RidingABaseAcrossTheEdgeTakesTheStepBack)
{
    OneRoomArea();
    // Room (1, 0) exists, so the same step without a base would change rooms. The refusal below
    // therefore comes from the riding and not from a missing room.
    map.GetRoom(1, 0);
    Player* player = MakePlayer(ZVector3(250, 100, 0));
    ZEntity* platform = Place(R"(<E><Spatial/><Basing Role="parent"/></E>)", ZVector3(250, 110, 0));
    player->GetComponent<ZBasingComponent>()->BaseOn(ZHandle::FromObject(platform));
    // Makes sure the player really is on the platform first; otherwise the null check after
    // CheckRoomExit would prove nothing.
    ASSERT_EQ(player->GetComponent<ZBasingComponent>()->Base, platform);
    Move(player, ZVector3(250, 100, 0), ZVector3(260, 100, 0));
    CheckRoomExit(player);
    EXPECT_TRUE(calls.made.empty());
    // The player is also taken off its base, and x returns from 260 to 250, so it neither changes
    // rooms nor keeps riding across the edge.
    EXPECT_EQ(player->GetComponent<ZBasingComponent>()->Base, nullptr);
    EXPECT_EQ(Spatial(player)->Current.Position.x, 250.0f);
}

TEST_F(RoomChangesTest, StartPointsOrderAndPlacement)
{
    OneRoomArea();
    Define("S.zdd", R"(<E><Spatial/><Start Priority="1"/></E>)");
    Define("T.zdd", R"(<E><Spatial/><Start Priority="3"/></E>)");
    ZArray<ZHandle> list;
    // Adds a handle to the start component, not to the entity, which is why the check on list[1]
    // goes back through GetOwner to reach the position.
    const auto add = [&](const char* file, f32 x, f32 y) {
        ZEntity* e = Make<ZEntity>(file);
        Spatial(e)->Current.Position = ZVector3(x, y, 0);
        list.Add(ZHandle::FromObject(e->GetComponent<DebugStartComponent>()));
    };
    // Equal priorities: room (0, 1) before room (2, -2); a higher priority first.
    add("S.zdd", 2 * 256 + 10, -2 * 208 + 10);
    // The room follows from the position: (40, 258) lies in room (0, 1) and (522, -406) in room
    // (2, -2). The two are added in the reverse of the expected order, and sorting by y first
    // would put (2, -2) ahead, so x has to be compared first.
    add("S.zdd", 40, 208 + 50);
    add("T.zdd", 3 * 256, 0);
    Player* player = MakePlayer(ZVector3(128, 60, 0));
    // Priority 3 wins although it was added last, which puts the player at x 768. The list is
    // sorted in place, so the caller sees the new order.
    PlacePlayerAtStartPoint(list, player, true, ZHashedString());
    EXPECT_EQ(Spatial(player)->Current.Position.x, 3 * 256.0f);
    // The list is left sorted.
    EXPECT_EQ(Spatial(ComponentCast<DebugStartComponent>(ResolveHandle(list[1]))->GetOwner())->Current.Position.x,
              40.0f);
    // A name given with the start-point flag moves nothing.
    Spatial(player)->Current.Position = ZVector3(100, 50, 0);
    // The player keeps x 100; if the name were ignored, the point with the highest priority would
    // move it to 768 again.
    PlacePlayerAtStartPoint(list, player, true, ZHashedString("Somewhere"));
    EXPECT_EQ(Spatial(player)->Current.Position.x, 100.0f);
}

TEST_F(RoomChangesTest, EntryWalkAndApplyEntry)
{
    OneRoomArea();
    // Placed within 16 pixels of a side of the area: a walk inwards.
    const struct
    {
        // A timer of -1 means no walk. The limit of 16 pixels is inclusive on both sides: 16 and
        // 240 (256 - 16) start a walk, 17 and 239 do not. Direction 1 leads right from the left
        // side, -1 left from the right side.
        f32 x, direction, timer;
    } starts[] = {{10, 1, 0.3f}, {16, 1, 0.3f}, {17, -0, -1}, {239, 0, -1}, {240, -1, 0.3f}};
    for (const auto& c : starts)
    {
        Player* player = MakePlayer(ZVector3(c.x, 100, 0));
        player->StartEntryWalk();
        TeleportEntryComponent* entry = player->GetComponent<TeleportEntryComponent>();
        EXPECT_FLOAT_EQ(entry->Timer, c.timer) << c.x;
        EXPECT_FLOAT_EQ(entry->Direction, c.direction) << c.x;
        ZEntity::Destroy(player);
    }
    // dt 0.1 from 0.3: k = 1, sqrt(2/3), sqrt(1/3), then about 0; the flag
    // the first three steps.
    TeleportEntryComponent entry;
    entry.Start(-1.0f);
    // The factor is the root of the time left before the step over 0.3, and it blends the input
    // towards the walk's direction. With input 0.5 and direction -1 the steps give -1, about
    // -0.72, about -0.37 and then 0.5, so control comes back gradually.
    const f32 k[] = {1.0f, std::sqrt(0.2f / 0.3f), std::sqrt(0.1f / 0.3f), 0.0f};
    for (int i = 0; i < 4; ++i)
    {
        f32 input = 0.5f;
        bool flag = false;
        entry.ApplyEntry(0.1f, &input, &flag);
        // The tolerance is this wide because three steps of 0.1 may leave a tiny rest of the 0.3
        // in float, and the root makes such a rest much larger.
        EXPECT_NEAR(input, 0.5f + (-1.0f - 0.5f) * k[i], 2e-3f) << i;
        EXPECT_EQ(flag, i < 3) << i;
    }
    f32 input = 0.5f;
    bool flag = false;
    entry.ApplyEntry(0.1f, &input, &flag);
    // Once the timer has run out the input must come back untouched, hence the exact comparison
    // here instead of a tolerance.
    EXPECT_EQ(input, 0.5f);
}

TEST_F(RoomChangesTest, RoomCoordinatesUseTheStoredPosition)
{
    Player* player = MakePlayer(ZVector3(300, 100, 0));
    player->GetComponent<TransitionComponent>()->StoredPosition = ZVector3(-10, 100, 0);
    // The player's own position chooses the room: 300 lies in room 1, so x is 300 - 256 = 44 from
    // its left side, and the result is 128 - 44 = 84. The value is measured from the room's middle
    // and grows to the left; z passes through.
    const ZVector3 own = ComputeRoomCoordinates(ZVector3(300, 100, 2), player, false, true);
    EXPECT_EQ(own.x, 128.0f - 44.0f);
    EXPECT_EQ(own.z, 2.0f);
    // With the third argument true, StoredPosition chooses the room instead: -10 lies in room -1,
    // whose left side is at -256. Position 0 is then 256 from that side, which gives 128 - 256 =
    // -128.
    const ZVector3 stored = ComputeRoomCoordinates(ZVector3(0, 100, 0), player, true, true);
    EXPECT_EQ(stored.x, 128.0f - 256.0f);
    // With the last argument false nothing is converted, and x comes back as given.
    const ZVector3 off = ComputeRoomCoordinates(ZVector3(0, 100, 0), player, true, false);
    EXPECT_EQ(off.x, 0.0f);
}

TEST_F(RoomChangesTest, TeleportDefinitions)
{
    const struct
    {
        // The rows hold three reading rules: a target without Name is found under the empty name,
        // MapX counts only when Map is given too (the second row ends with 0), and Wipe accepts
        // "True" but not "1".
        const char* text;
        const char* name;
        const char* map;
        i32 x, y;
        bool wipe;
    } cases[] = {
        {R"(<Teleport Map="Cave" MapX="2" MapY="3"/>)", nullptr, "Cave", 2, 3, false},
        {R"(<Teleport Name="Up" MapX="2" Wipe="True"/>)", "Up", nullptr, 0, 0, true},
        {R"(<Teleport Name="Down" Map="Pit" Wipe="1"/>)", "Down", "Pit", 0, 0, false},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        // Each row gets a file name of its own, so no row can pick up the definition of the one
        // before.
        const std::string file = "Tele" + std::to_string(n++) + ".zdd";
        Define(file.c_str(), (std::string("<E>") + c.text + "</E>").c_str());
        ZEntity* entity = Make<ZEntity>(file.c_str());
        TeleportComponent* teleport = entity->GetComponent<TeleportComponent>();
        ASSERT_NE(teleport, nullptr);
        EXPECT_EQ(teleport->Targets.Count(), 1u);
        const TeleportTarget& t = teleport->GetTarget(c.name ? ZHashedString(c.name) : ZHashedString());
        EXPECT_EQ(t.Map, c.map ? ZHashedString(c.map) : ZHashedString()) << c.text;
        EXPECT_EQ(t.RoomX, c.x) << c.text;
        EXPECT_EQ(t.RoomY, c.y) << c.text;
        EXPECT_EQ(t.Wipe, c.wipe) << c.text;
        ZEntity::Destroy(entity);
    }
}

TEST_F(RoomChangesTest, TeleportCommandLoadsOrWipes)
{
    Define("Tele.zdd", R"(<E><Teleport Map="Cave" MapX="2" MapY="1" Entity="In"/>
        <Teleport Name="Wiped" Map="Cave" Wipe="true"/></E>)");
    ZEntity* door = Make<ZEntity>("Tele.zdd");
    // The command finds its targets through the context handle, which here refers to the
    // TeleportComponent itself and not to the entity that owns it.
    const ZHandle context = ZHandle::FromObject(door->GetComponent<TeleportComponent>());
    ZArray<ZString> words;
    words.Add(ZString("teleport"));
    // With no further words the unnamed target is used: the map is loaded first-hand through the
    // hook, and room (2, 1) is then asked for with force set and without the named-only limit.
    EXPECT_TRUE(RunGameScriptCommand(ZHashedString("teleport"), words, context, ZHandle()));
    ASSERT_EQ(calls.made.size(), 1u);
    EXPECT_EQ(calls.made[0], "map Cave");
    EXPECT_EQ(calls.x, 2);
    EXPECT_EQ(calls.y, 1);
    EXPECT_TRUE(calls.force);
    EXPECT_FALSE(calls.namedOnly);

    calls = Calls();
    // The target name is the third word, so the second place has to be filled for "Wiped" to be
    // read as the name.
    words.Add(ZString("_"));
    words.Add(ZString("Wiped"));
    EXPECT_TRUE(RunGameScriptCommand(ZHashedString("teleport"), words, context, ZHandle()));
    ASSERT_EQ(calls.made.size(), 1u);
    // A target with Wipe goes to the door transition; the single entry in made shows that the map
    // is not also loaded directly.
    EXPECT_EQ(calls.made[0], "door");
    EXPECT_EQ(calls.map, "Cave");
}

TEST_F(RoomChangesTest, RecordsWrittenAndReadBack)
{
    DynEntRecComponent store;
    const u32 campaign = ZHashedString("Camp.odd").GetValue(), mapId = ZHashedString("Cave").GetValue();
    const u32 def = ZHashedString("Coin.zdd").GetValue();
    // The records go in with X in the order 3, 2, -1 and are expected back sorted by X as a signed
    // number. The store is given only hash values, yet it writes the names as text, so the hashes
    // must have been made from strings beforehand, as is done above.
    DynEntRecStore::AppendRecord(&store, campaign, mapId, {3, 2}, {def, 0xC0000005u});
    DynEntRecStore::AppendRecord(&store, campaign, mapId, {2, 0}, {def, 0xC0000004u});
    DynEntRecStore::AppendRecord(&store, campaign, mapId, {-1, 7}, {def, 0xC0000003u});
    EZNode saved;
    // An old value in the node has to disappear: SerializeState replaces what the node held and
    // doesn't add to it.
    saved.SetValue(ZHashedString("Stale"), "x");
    store.SerializeState(saved);
    EXPECT_EQ(saved.GetValues().Count(), 0u);
    ASSERT_EQ(saved.GetChildren().Count(), 1u);
    // The saved tree has four levels: campaign, map, room and record. The first two carry a Name,
    // the room carries X and Y, and the record DefFile and GUID.
    const EZNode& c = saved.GetChildren()[0];
    EXPECT_STREQ(c.FindValue(ZHashedString("Name"))->GetText(), "Camp.odd");
    const EZNode& m = c.GetChildren()[0];
    EXPECT_STREQ(m.FindValue(ZHashedString("Name"))->GetText(), "Cave");
    ASSERT_EQ(m.GetChildren().Count(), 3u);
    const char* xs[] = {"-1", "2", "3"};
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ(m.GetChildren()[i].FindValue(ZHashedString("X"))->GetText(), xs[i]);
    const EZNode& room = m.GetChildren()[2];
    EXPECT_STREQ(room.FindValue(ZHashedString("Y"))->GetText(), "2");
    EXPECT_STREQ(room.GetChildren()[0].FindValue(ZHashedString("DefFile"))->GetText(), "Coin.zdd");
    // The GUID is written as lower-case hexadecimal without a prefix.
    EXPECT_STREQ(room.GetChildren()[0].FindValue(ZHashedString("GUID"))->GetText(), "c0000005");

    // Read back: only records whose entity has saved state come back.
    ZSaveData::GetInstance()->FindOrAddEntityState(0xC0000005u);
    // The GUID ending in 4, in room (2, 0), is left without saved state on purpose, to give a
    // record that must be skipped.
    ZSaveData::GetInstance()->FindOrAddEntityState(0xC0000003u);
    DynEntRecComponent loaded;
    loaded.Define(saved, true);
    ZMap<u32, RoomCoord> homes;
    ZArray<DynEntRecord> found;
    DynEntRecStore::FindRecords(&loaded, campaign, mapId, homes, {3, 2}, found);
    ASSERT_EQ(found.Count(), 1u);
    EXPECT_EQ(found[0].GUID, 0xC0000005u);
    EXPECT_EQ(found[0].DefinitionId, def);
    // FindRecords also notes the room of each record it hands over, under the record's GUID.
    EXPECT_EQ(homes.FindNode(0xC0000005u)->value.X, 3);
    DynEntRecStore::FindRecords(&loaded, campaign, mapId, homes, {2, 0}, found);
    // The count stays 1 for two reasons: the record of room (2, 0) is skipped, and found is added
    // to, not emptied, by FindRecords. That is why it is cleared by hand before the next check.
    EXPECT_EQ(found.Count(), 1u);
    // A room's records are handed over once.
    found.Clear();
    DynEntRecStore::FindRecords(&loaded, campaign, mapId, homes, {3, 2}, found);
    EXPECT_EQ(found.Count(), 0u);
    // The save data is a singleton that outlives this test, so the states added above are removed
    // again.
    ZSaveData::GetInstance()->RemoveEntityState(0xC0000005u);
    ZSaveData::GetInstance()->RemoveEntityState(0xC0000003u);
}

TEST_F(RoomChangesTest, MusicStartsLateAndOnlyOnChange)
{
    BGMusicComponent music;
    music.SetTune(ZString("a.zms"));
    EXPECT_FLOAT_EQ(music.Countdown, 0.35f);
    music.UpdateTune(0.3f);
    // The same name again does not restart the wait.
    music.SetTune(ZString("a.zms"));
    // 0.35 - 0.3 leaves 0.05. If the same name restarted the wait, a caller that sets its tune
    // again and again would never let the countdown run out.
    EXPECT_NEAR(music.Countdown, 0.05f, 1e-6f);
    // A second change within the wait: only the last tune starts, 0.35 s on.
    music.SetTune(ZString("b.zms"));
    EXPECT_FLOAT_EQ(music.Countdown, 0.35f);
    // 0.34 of the 0.35 seconds leave 0.01, and the next 0.02 take the countdown past zero. The two
    // steps enclose the moment without relying on an exact float zero.
    music.UpdateTune(0.34f);
    EXPECT_GT(music.Countdown, 0.0f);
    music.UpdateTune(0.02f);
    EXPECT_LE(music.Countdown, 0.0f);
    EXPECT_STREQ(music.Tune.GetText(), "b.zms");
}

TEST_F(RoomChangesTest, AutoCollectPushesOnce)
{
    Define("Pickup.zdd", R"(<E><Spatial/><AutoCollect/></E>)");
    // A fixed seed makes the push the same in each run; the checks look at its speed and not at
    // its direction.
    ZSeedRand(7);
    ZEntity* pickup = Make<ZEntity>("Pickup.zdd");
    AutoCollectComponent* push = pickup->GetComponent<AutoCollectComponent>();
    ASSERT_NE(push, nullptr);
    // The late phase must not use up the single push, so the velocity is still zero after it.
    push->Tick(kStep, ZTickable::kPhaseLate);
    EXPECT_EQ(Spatial(pickup)->Current.Velocity.x, 0.0f);
    push->Tick(kStep, ZTickable::kPhaseFixed);
    const ZVector3 v = Spatial(pickup)->Current.Velocity;
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y), 100.0f, 1e-3f);
    // The push is written to the previous state as well as the current one, so the two do not
    // differ in velocity after it.
    EXPECT_EQ(Spatial(pickup)->Previous.Velocity.x, v.x);
    push->Tick(kStep, ZTickable::kPhaseFixed);
    // A second fixed step leaves the velocity as it was; a new push would replace it or add to it.
    EXPECT_EQ(Spatial(pickup)->Current.Velocity.x, v.x);
}
