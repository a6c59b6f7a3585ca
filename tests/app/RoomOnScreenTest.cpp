// At the default settings, through the television, every tile row and
// column of a room reaches the window, in windows of 4:3, 16:10 and 16:9:
// emptying the room's top or bottom row, or its left or right column,
// changes the picture read back from the final target about as much as the
// same tiles change it in the middle of the room. A stored window or
// full-screen size that no display shows still gives a picture of the room.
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

// Window and full-screen sizes in Config.ini that no display shows (0, -1,
// a number too large for a size, one too large for an int) take their
// defaults, with a line each: the window and the back buffer get a size,
// and the room reaches the window, since the bottom row's tiles put in its
// middle row change the picture read back.
TEST(RoomOnScreenTest, StoredSizesThatNoDisplayShowsStillShowTheRoom)
{
    const struct
    {
        const char* what;
        const char* video;
        const char* width;
        const char* height;
    } cases[] = {
        {"full screen (a window over the desktop)",
         "Fullscreen: true\r\nWidthFullscreen: 0\r\nHeightFullscreen: 2147483647\r\n", "WidthFullscreen",
         "HeightFullscreen"},
        {"full screen of its own", "Fullscreen: true\r\nFullscreenWindowed: false\r\nWidthFullscreen: 1e40\r\n"
         "HeightFullscreen: -1\r\n", "WidthFullscreen", "HeightFullscreen"},
        {"window", "WidthWindowed: -1\r\nHeightWindowed: 1e40\r\n", "WidthWindowed", "HeightWindowed"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RunGameInChild([&c] {
            ScopedHome home;
            GameRun run(home, c.video);
            ASSERT_TRUE(run.Started());
            OstrelGame* game = run.game;
            const ZHashedString video("Video");
            const i32 width = ZConfigVars::FindOrAddVar(video, ZHashedString(c.width))->defaultValue.GetInt();
            const i32 height = ZConfigVars::FindOrAddVar(video, ZHashedString(c.height))->defaultValue.GetInt();
            ASSERT_GT(width, 0);
            ASSERT_GT(height, 0);
            EXPECT_EQ(ZConfigVars::FindOrAddVar(video, ZHashedString(c.width))->GetCurrent().GetInt(), width);
            EXPECT_EQ(ZConfigVars::FindOrAddVar(video, ZHashedString(c.height))->GetCurrent().GetInt(), height);
            EXPECT_EQ(CountInLog(std::string("The setting Video.") + c.width + " \""), 1u);
            EXPECT_EQ(CountInLog(std::string("The setting Video.") + c.height + " \""), 1u);

            // The size used: the back buffer's, and the window's client area
            // (the desktop's when the window is stretched over it).
            EXPECT_EQ(game->BackBufferWidth, width);
            EXPECT_EQ(game->BackBufferHeight, height);
            ASSERT_NE(game->Window, nullptr);
            i32 clientWidth = 0, clientHeight = 0;
            game->Window->GetClientSize(clientWidth, clientHeight);
            EXPECT_GT(clientWidth, 0);
            EXPECT_GT(clientHeight, 0);

            run.StepFor(0.25f);
            ASSERT_NE(game->FinalRenderTarget, nullptr);
            const Shape shape = {c.what, game->FinalRenderTarget->target.width,
                                 game->FinalRenderTarget->target.height};
            ASSERT_GT(shape.width, 0);
            ASSERT_GT(shape.height, 0);
            DrawFinalPicture(game);
            const std::vector<u32> before = DrawFinalPicture(game);
            RoomOnScreen screen(run);
            const Line middle = {true, MapRoom::kHeight / 2};
            const Line bottom = {true, MapRoom::kHeight - 1};
            const int changed = screen.ChangeWith(middle, screen.Tiles(bottom), before, shape);
            EXPECT_GT(changed * 200, shape.width * shape.height)
                << "the bottom row's tiles in the room's middle change " << changed << " pixels";
        });
    }
}
} // namespace
