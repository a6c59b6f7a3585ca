// The overworld walk on a tool-made room: the direction choice, the grid
// snap, step timing, the input delay, a blocked probe that only turns the
// figure, and the room change at the area's edge (none into a room the map
// does not have).
#include <string>
#include <vector>

#include "TileWorld.h"
#include "components/ZAnimComponent.h"
#include "entity/ZComponentFactory.h"
#include "game/world/OverworldComponent.h"
#include "game/world/WorldServices.h"

namespace
{
// A figure 12 x 12 around its position with the four walking sequences.
const char* kMapfarer = R"(<E><Class Name="MapPlayer"/><Spatial/>
    <Collision><Primitive Name="Body" Type="Box" Default="true" Filter="1">
        <Extents><Vector X="6" Y="6"/></Extents></Primitive></Collision>
    <Anim><Sequence Name="North" Duration="1" Loop="True"/><Sequence Name="South" Duration="1" Loop="True"/>
        <Sequence Name="East" Duration="1" Loop="True"/><Sequence Name="West" Duration="1" Loop="True"/></Anim>
    <Overworld/></E>)";

struct RoomChange
{
    ZVector3 position;
    i32 kind, roomX, roomY, dx, dy;
};
std::vector<RoomChange> changes;
void RecordChange(PlayerBase*, const ZVector3& position, const ZVector3&, const RoomEdge&, i32 kind, i32 roomX,
                  i32 roomY, i32 dx, i32 dy)
{
    changes.push_back({position, kind, roomX, roomY, dx, dy});
}

class OverworldTest : public TileWorld
{
protected:
    void SetUp() override
    {
        TileWorld::SetUp();
        ZComponentFactoryList().Add(&CreateGameComponent);
        OverworldComponent::SetRoomChangeStart(&RecordChange);
        changes.clear();
    }
    void TearDown() override
    {
        OverworldComponent::SetRoomChangeStart(nullptr);
        TileWorld::TearDown();
    }

    ZEntity* Figure(const ZVector3& at, bool waited = true)
    {
        ZEntity* e = Place(kMapfarer, at);
        if (waited)
            Walk(e)->inputDelay = 0.0f;
        return e;
    }
    static OverworldComponent* Walk(ZEntity* e) { return e->GetComponent<OverworldComponent>(); }
    static ZVector3 At(ZEntity* e) { return Spatial(e)->Current.Position; }
    static void Hold(ZEntity* e, f32 x, f32 y, f32 seconds, f32 dt = 1.0f / 60.0f)
    {
        for (f32 t = 0.0f; t < seconds - 1e-4f; t += dt)
            Walk(e)->Move(dt, x, y);
    }
};

TEST_F(OverworldTest, DirectionChoiceAndGridSnap)
{
    struct Case
    {
        f32 x, y, dx, dy;
    } cases[] = {
        {0.7f, 0.7f, 0, 1},  {-0.7f, -0.7f, 0, -1}, {0.3f, 0, 1, 0},  {-1, 0.2f, -1, 0},
        {0.5f, -1, 0, -1},   {0, 0, 0, 0},          {1, 0.99f, 1, 0},
    };
    for (const Case& c : cases)
    {
        const ZVector2 d = OverworldComponent::ChooseDirection(c.x, c.y);
        EXPECT_EQ(d.x, c.dx) << c.x << ", " << c.y;
        EXPECT_EQ(d.y, c.dy) << c.x << ", " << c.y;
    }
    for (const auto& snap : std::vector<std::pair<f32, f32>>{{116, 120}, {8, 8}, {15.9f, 8}, {16.1f, 24}, {-8, -8}})
        EXPECT_EQ(OverworldComponent::SnapToCell(snap.first), snap.second) << snap.first;
}

TEST_F(OverworldTest, StepsTakeAQuarterSecondAndEndOnCellCentres)
{
    LoadRoom({""});
    map.AreaBounds[0] = 0;
    map.AreaBounds[1] = 208;
    map.AreaBounds[2] = 0;
    map.AreaBounds[3] = 256;
    // From x = 100, a light push east walks to the cell centre at 120.
    ZEntity* figure = Figure(ZVector3(100, 104, 0));
    Hold(figure, 0.3f, 0, 0.25f);
    EXPECT_FLOAT_EQ(At(figure).x, 120.0f);
    EXPECT_TRUE(figure->GetComponent<ZAnimComponent>()->IsSequencePlaying(ZHashedString("East")));
    // 0.6 s east from rest on a cell: two full cells and part of a third.
    ZEntity* walker = Figure(ZVector3(40, 56, 0));
    Hold(walker, 1, 0, 0.6f);
    EXPECT_GT(At(walker).x, 72.0f);
    EXPECT_LT(At(walker).x, 88.0f);
    EXPECT_EQ(At(walker).y, 56.0f);
    // Letting go finishes the step under way and stops on the centre.
    Hold(walker, 0, 0, 0.5f);
    EXPECT_FLOAT_EQ(At(walker).x, 88.0f);
    EXPECT_EQ(Walk(walker)->stepping, 0);
    // The first fifth of a second ignores the input.
    ZEntity* fresh = Figure(ZVector3(40, 56, 0), false);
    Hold(fresh, 1, 0, 0.2f, 0.05f);
    EXPECT_EQ(At(fresh).x, 40.0f);
    Hold(fresh, 1, 0, 0.1f, 0.05f);
    EXPECT_GT(At(fresh).x, 40.0f);
    EXPECT_TRUE(changes.empty());
}

TEST_F(OverworldTest, ABlockedWayOnlyTurnsTheFigure)
{
    // A wall at tile column 7 (x 56..64), beside the cell at x 40.
    LoadRoom(std::vector<std::string>(26, ".......#"));
    ZEntity* figure = Figure(ZVector3(40, 56, 0));
    Hold(figure, 0, -1, 1.0f / 60.0f);
    Hold(figure, 0, 0, 0.3f);
    Hold(figure, 1, 0, 0.5f);
    EXPECT_EQ(At(figure).x, 40.0f);
    EXPECT_EQ(Walk(figure)->facing.x, 1.0f);
    EXPECT_TRUE(figure->GetComponent<ZAnimComponent>()->IsSequencePlaying(ZHashedString("East")));
    // The other way is open.
    Hold(figure, -1, 0, 0.25f);
    EXPECT_FLOAT_EQ(At(figure).x, 24.0f);
}

TEST_F(OverworldTest, LeavingTheAreaStartsARoomChange)
{
    LoadRooms({tool_made_map::Room(0, 0, {""}), tool_made_map::Room(1, 0, {""}), tool_made_map::Room(-1, 0, {""}),
               tool_made_map::Room(0, -1, {""})});
    map.AreaBounds[0] = 0;
    map.AreaBounds[1] = 208;
    map.AreaBounds[2] = 0;
    map.AreaBounds[3] = 256;
    struct Case
    {
        const char* what;
        ZVector3 from;
        f32 x, y;
        bool changes;
        i32 roomX, roomY, dx, dy;
        // Where the room change puts the figure, or, without one, where
        // it ends.
        f32 wrappedX, wrappedY;
    } cases[] = {
        {"east into the next room", ZVector3(248, 104, 0), 1, 0, true, 1, 0, 1, 0, 8, 104},
        {"west into the room on the left", ZVector3(8, 104, 0), -1, 0, true, -1, 0, -1, 0, 248, 104},
        {"north", ZVector3(120, 8, 0), 0, -1, true, 0, -1, 0, -1, 120, 200},
        {"south, where the map has no room: blocked", ZVector3(120, 200, 0), 0, 1, false, 0, 0, 0, 0, 120, 200},
        {"inside the area", ZVector3(120, 104, 0), 1, 0, false, 0, 0, 0, 0, 136, 104},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        changes.clear();
        ZEntity* figure = Figure(c.from);
        Hold(figure, c.x, c.y, 0.25f);
        EXPECT_TRUE(changes.empty()) << "the step has not ended yet";
        Hold(figure, 0, 0, 1.0f / 60.0f);
        ASSERT_EQ(changes.size(), c.changes ? 1u : 0u);
        if (c.changes)
        {
            EXPECT_EQ(changes[0].kind, 1);
            EXPECT_EQ(changes[0].roomX, c.roomX);
            EXPECT_EQ(changes[0].roomY, c.roomY);
            EXPECT_EQ(changes[0].dx, c.dx);
            EXPECT_EQ(changes[0].dy, c.dy);
            EXPECT_FLOAT_EQ(changes[0].position.x, c.wrappedX);
            EXPECT_FLOAT_EQ(changes[0].position.y, c.wrappedY);
        }
        else
        {
            EXPECT_FLOAT_EQ(At(figure).x, c.wrappedX);
            EXPECT_FLOAT_EQ(At(figure).y, c.wrappedY);
        }
        ZEntity::Destroy(figure);
    }
    // Outside the bounds but inside the same 256 x 208 cell: no change.
    map.AreaBounds[3] = 100;
    changes.clear();
    ZEntity* figure = Figure(ZVector3(88, 104, 0));
    Hold(figure, 1, 0, 0.3f);
    EXPECT_TRUE(changes.empty());
}
} // namespace
