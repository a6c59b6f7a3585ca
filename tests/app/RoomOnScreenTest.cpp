// At the default settings, through the television, every tile row and
// column of a room reaches the window, in windows of 4:3, 16:10 and 16:9:
// emptying the room's top or bottom row, or its left or right column,
// changes the picture read back from the final target about as much as the
// same tiles change it in the middle of the room.
#include <string>
#include <vector>

#include "FinalPicture.h"
#include "GameRun.h"
#include "game/world/RoomMap.h"

namespace
{
struct Shape
{
    const char* name;
    i32 width;
    i32 height;
};

// How many pixels of two whole pictures of the window differ.
int Changed(const std::vector<u32>& a, const std::vector<u32>& b, const Shape& shape)
{
    return ChangedPixels(a, b, shape.width, 0, shape.height);
}

// The cells of one row (or column) of the current room's main layer.
struct Line
{
    bool row;
    i32 index;
};

class RoomOnScreen
{
public:
    explicit RoomOnScreen(GameRun& run) : run(run), room(run.game->Map.GetRoom(0, 0)) {}

    // The tiles of a line, read or written along it.
    std::vector<MapTile> Tiles(Line line) const
    {
        std::vector<MapTile> tiles;
        for (i32 i = 0; i < (line.row ? MapRoom::kWidth : MapRoom::kHeight); ++i)
            tiles.push_back(line.row ? room.Tile(1, i, line.index) : room.Tile(1, line.index, i));
        return tiles;
    }
    void SetTiles(Line line, const std::vector<MapTile>& tiles)
    {
        for (i32 i = 0; i < static_cast<i32>(tiles.size()); ++i)
            (line.row ? room.Tile(1, i, line.index) : room.Tile(1, line.index, i)) = tiles[static_cast<size_t>(i)];
        ZArray<i32> layers;
        layers.Add(1);
        const RoomMap& map = run.game->Map;
        run.game->RebuildWorldLayers(map.AreaRooms[0], map.AreaRooms[1], map.AreaRooms[2], map.AreaRooms[3], layers);
    }

    // How much the picture changes while the line holds these tiles.
    int ChangeWith(Line line, const std::vector<MapTile>& tiles, const std::vector<u32>& before, const Shape& shape)
    {
        const std::vector<MapTile> kept = Tiles(line);
        SetTiles(line, tiles);
        const int changed = Changed(before, DrawFinalPicture(run.game), shape);
        SetTiles(line, kept);
        return changed;
    }

    GameRun& run;
    MapRoom& room;
};

TEST(RoomOnScreenTest, EveryEdgeRowAndColumnReachesTheWindowAtThreeShapes)
{
    RunGameInChild([] {
        ScopedHome home;
        GameRun run(home);
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.InRoom(0, 0));
        ASSERT_TRUE(run.game->CRTSim) << "the television is on by default";
        RoomOnScreen screen(run);

        const Shape shapes[] = {{"4:3", 640, 480}, {"16:10", 640, 400}, {"16:9", 640, 360}};
        // Each edge line of the room, emptied, against the middle line of
        // the same direction given the edge's tiles.
        const struct
        {
            const char* name;
            Line edge;
            Line middle;
        } edges[] = {
            {"top row", {true, 0}, {true, MapRoom::kHeight / 2}},
            {"bottom row", {true, MapRoom::kHeight - 1}, {true, MapRoom::kHeight / 2}},
            {"left column", {false, 0}, {false, MapRoom::kWidth / 2}},
            {"right column", {false, MapRoom::kWidth - 1}, {false, MapRoom::kWidth / 2}},
        };
        const MapTile& empty = RoomMap::EmptyTile();
        for (const Shape& shape : shapes)
        {
            SCOPED_TRACE(shape.name);
            OstrelGame* game = run.game;
            game->SetAllVideoOptions(shape.width, shape.height, false, false, false, false, 0, game->FXAA);
            run.StepFor(0.25f);
            ASSERT_EQ(game->FinalRenderTarget->target.width, shape.width);
            ASSERT_EQ(game->FinalRenderTarget->target.height, shape.height);
            // The first drawing after the step draws the text the step
            // queued (the HUD's); the drawings after it, compared with each
            // other, show the tiles alone.
            DrawFinalPicture(game);
            const std::vector<u32> before = DrawFinalPicture(game);
            ASSERT_EQ(Changed(before, DrawFinalPicture(game), shape), 0) << "the same frame drawn twice differs";
            for (const auto& e : edges)
            {
                SCOPED_TRACE(e.name);
                const std::vector<MapTile> edgeTiles = screen.Tiles(e.edge);
                const int inMiddle = screen.ChangeWith(e.middle, edgeTiles, before, shape);
                const int atEdge =
                    screen.ChangeWith(e.edge, std::vector<MapTile>(edgeTiles.size(), empty), before, shape);
                EXPECT_GT(inMiddle, 0) << "the edge's tiles show nothing in the middle of the room";
                EXPECT_GE(atEdge * 4, inMiddle * 3)
                    << "the edge shows in " << atEdge << " pixels, the same tiles in the middle in " << inMiddle;
            }
        }
    });
}
} // namespace
