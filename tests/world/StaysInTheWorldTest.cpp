// The figure stays in the rock-walled rooms: on the rows of the meadow's
// pool, no step of a body the figure's size ends inside solid tiles, however
// long it is and whatever it touched on the way (the water's edges are
// touched, never blocking); a body that fits its passage exactly is held by
// the ceiling it touches; and a body that is inside all the same comes out
// at the nearest free place.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "physics/TileTypes.h"
#include "physics/ZCollision.h"
#include "world/TileWorld.h"

namespace
{
// The entry room's floor around its pool: grass over rock, the pool of
// tiles 12 to 16 (x 96 to 136) two tiles deep (y 184 to 200) over the rock
// of the room's last row (y 200 to 208), a spiked pit beyond; and high up on
// the left a pocket of water (tiles 4 to 6 of rows 10 to 12, y 80 to 104) on
// rock, one empty row below a rock ceiling (row 8, y 64 to 72); and on the
// right a passage exactly the figure's height (rows 10 and 11, y 80 to 96)
// under a ceiling one tile thick (row 9) with room above it.
std::vector<std::string> PoolRows()
{
    std::vector<std::string> rows(26, "#" + std::string(30, '.') + "#");
    rows[0] = std::string(32, '#');
    rows[8] = "#...####" + std::string(23, '.') + "#";
    for (int y = 10; y <= 12; ++y)
        rows[y] = "#...~~~." + std::string(23, '.') + "#";
    rows[13] = "#..#####" + std::string(23, '.') + "#";
    rows[9] = "#" + std::string(22, '.') + "########" + "#";
    rows[12] = "#" + std::string(22, '.') + "########" + "#";
    rows[23] = "############~~~~~#######...#####";
    rows[24] = "############~~~~~#######^^^#####";
    rows[25] = std::string(32, '#');
    return rows;
}

const char* kFigure = R"(<E><Spatial/><Collision><Primitive Name="Body" Type="Box" Default="true" Response="slide">
    <Extents><Vector X="3" Y="8"/></Extents></Primitive></Collision></E>)";

class StaysInTheWorldTest : public TileWorld
{
protected:
    void SetUp() override
    {
        TileWorld::SetUp();
        LoadRoom(PoolRows());
    }

    // The solid tiles the figure's body reaches into at its position by
    // more than a twentieth of a pixel.
    std::vector<std::pair<i32, i32>> RockUnder(ZEntity* figure)
    {
        const ZVector3 p = Spatial(figure)->Current.Position;
        const f32 hx = 3 - 0.05f, hy = 8 - 0.05f;
        std::vector<std::pair<i32, i32>> inside;
        for (i32 tx = static_cast<i32>(std::floor((p.x - hx) / 8)); tx * 8 < p.x + hx; ++tx)
            for (i32 ty = static_cast<i32>(std::floor((p.y - hy) / 8)); ty * 8 < p.y + hy; ++ty)
                if (map.GetCollisionType(0, 0, tx, ty) == PM_OTT_Solid)
                    inside.emplace_back(tx, ty);
        return inside;
    }
};
} // namespace

// One step each that touches the water's edges and meets the rock in the
// same step: coming down by the pool's right wall beside the grass, a long
// step from above the water onto the pool's floor, coming down by the left
// wall, and jumping out of the high pocket of water up to the rock ceiling
// one tile above it. Each stops at the rock.
TEST_F(StaysInTheWorldTest, ATouchOfTheWaterLeavesTheRockBlocking)
{
    const struct
    {
        const char* what;
        ZVector3 from, to;
        ZVector3 end; // where it stops
    } cases[] = {
        {"down by the right wall", {132.0f, 175.5f, 0}, {134.9f, 187.8f, 0}, {132.985f, 187.8f, 0}},
        {"a long step down the middle", {116.0f, 170.0f, 0}, {116.0f, 200.0f, 0}, {116.0f, 191.985f, 0}},
        {"down by the left wall", {100.0f, 175.5f, 0}, {97.0f, 188.0f, 0}, {99.015f, 188.0f, 0}},
        {"up out of the water under a ceiling", {44.0f, 95.985f, 0}, {44.0f, 60.0f, 0}, {44.0f, 80.015f, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZEntity* figure = Place(kFigure, c.from);
        MoveBy(figure, c.to - c.from, 1.0f / 60.0f);
        EXPECT_TRUE(RockUnder(figure).empty());
        EXPECT_NEAR(Spatial(figure)->Current.Position.x, c.end.x, 1e-3f);
        EXPECT_NEAR(Spatial(figure)->Current.Position.y, c.end.y, 1e-3f);
        ZEntity::Destroy(figure);
    }
}

// A body standing on the floor of a passage of exactly its height stands
// the margin off the floor and so reaches the margin into the ceiling; a
// jump is stopped by the ceiling all the same, not let through to the room
// above it. So is a body that drifted a little into a floor.
TEST_F(StaysInTheWorldTest, ABodyThatFitsItsPassageIsHeldByItsCeiling)
{
    const struct
    {
        const char* what;
        ZVector3 from, to;
        f32 endY;
    } cases[] = {
        {"a jump in the passage", {200.0f, 87.985f, 0}, {200.0f, 67.985f, 0}, 87.985f},
        {"a fall from a little inside the floor", {60.0f, 176.01f, 0}, {60.0f, 186.0f, 0}, 176.01f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZEntity* figure = Place(kFigure, c.from);
        MoveBy(figure, c.to - c.from, 1.0f / 60.0f);
        EXPECT_NEAR(Spatial(figure)->Current.Position.y, c.endY, 1e-3f);
        EXPECT_TRUE(RockUnder(figure).empty());
        ZEntity::Destroy(figure);
    }
}

// A body inside the rock, however it got there, comes out at the nearest
// free place on its next move (up first when two are as near), its
// velocity into the rock gone and its velocity along the rock kept.
TEST_F(StaysInTheWorldTest, ABodyInsideTheRockComesOutAtTheNearestFreePlace)
{
    const struct
    {
        const char* what;
        ZVector3 at, move; // the move in one step of 1/60 s
        ZVector3 end;
    } cases[] = {
        {"2 px into the grass beside the pool, moving right and down", {134.9f, 187.8f, 0}, {0.5f, 0.5f, 0},
         {132.985f, 188.3f, 0}},
        {"in the pool's floor, moving down", {116.0f, 203.0f, 0}, {0.0f, 0.5f, 0}, {116.0f, 191.985f, 0}},
        {"halfway down the rock under the grass, moving down and left", {60.0f, 195.5f, 0}, {-0.5f, 0.5f, 0},
         {59.5f, 175.985f, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZEntity* figure = Place(kFigure, c.at);
        MoveBy(figure, c.move, 1.0f / 60.0f);
        EXPECT_NEAR(Spatial(figure)->Current.Position.x, c.end.x, 1e-3f);
        EXPECT_NEAR(Spatial(figure)->Current.Position.y, c.end.y, 1e-3f);
        EXPECT_TRUE(RockUnder(figure).empty());
        // Pushed out along x or along y: that velocity is gone, the other
        // stays.
        const ZVector3 v = Spatial(figure)->Current.Velocity;
        const bool alongX = std::fabs(c.end.x - c.at.x - c.move.x) > 1e-3f;
        EXPECT_EQ(alongX ? v.x : v.y, 0.0f) << "moving on into the rock";
        EXPECT_NEAR(alongX ? v.y : v.x, (alongX ? c.move.y : c.move.x) * 60.0f, 1e-2f) << "the move along the rock";
        ZEntity::Destroy(figure);
    }
}
