// The rooms read true: what is drawn like a wall or a floor holds the
// figure, and the far scenery it passes is faint and see-through.
//
// Over every map source of the campaign: wherever a tile of the tile
// sheet's masonry (the cells drawn as courses of stone or brick, or as a
// platform's block) shows (layer 1, or layer 0 where layer 1 is empty), the
// tile there holds the figure. And in the meadow's first room, walking off
// the wooden ledge or out of the pool to the right, the figure meets only
// what the picture shows it: the spike pit lies open, nothing drawn over
// it, and none of the tiles it passes through is drawn as masonry.
#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "GameRun.h"
#include "components/ZRenderableComponent.h"
#include "entity/ZCameraComponent.h"
#include "render/ZCamera.h"
#include "physics/TileTypes.h"

namespace
{
using Cell = std::pair<int, int>;  // column, row of the tile sheet

// The masonry of Ostrel_Tiles: rock, brick, grassy rock, the platform block
// (and its one-way twin beside a ladder's top), the riveted hard block, the
// cobbled street, the old background brick and the cave's old back wall.
const std::set<Cell>& Masonry()
{
    static const std::set<Cell> cells = {{1, 0}, {2, 0}, {3, 1}, {6, 1}, {3, 3},
                                         {1, 2}, {7, 4}, {7, 1}, {7, 5}};
    return cells;
}

// Types that hold a figure coming down on them (or stop it outright).
bool Holds(int type)
{
    switch (type)
    {
    case PM_OTT_Solid:
    case PM_OTT_Ledge:
    case PM_OTT_Ice:
    case PM_OTT_NoClimb:
    case PM_OTT_NoEffects:
    case PM_OTT_Soft:
    case PM_OTT_Hard:
    case PM_OTT_Crumbling:
        return true;
    default:
        return false;
    }
}

// The swatch source's tile type of each cell.
std::map<Cell, int> SwatchTypes(const std::string& file)
{
    const std::string text = game_run::ReadText(game_run::ContentFolder() + file);
    static const std::map<std::string, int> named = {
        {"none", PM_OTT_None},       {"solid", PM_OTT_Solid},         {"deadly", PM_OTT_Deadly},
        {"ledge", PM_OTT_Ledge},     {"water", PM_OTT_Water},         {"ice", PM_OTT_Ice},
        {"toxic", PM_OTT_Toxic},     {"noclimb", PM_OTT_NoClimb},     {"noeffects", PM_OTT_NoEffects},
        {"ladder", PM_OTT_Ladder},   {"soft", PM_OTT_Soft},           {"hard", PM_OTT_Hard},
        {"vkill", PM_OTT_VKill},     {"hkill", PM_OTT_HKill},         {"crumbling", PM_OTT_Crumbling}};
    std::map<char, int> legend;
    const std::regex type(R"re(<Type Char="(.)" Name="([^"]*)")re");
    for (std::sregex_iterator it(text.begin(), text.end(), type), end; it != end; ++it)
    {
        std::string name = (*it)[2].str();
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        legend[(*it)[1].str()[0]] = named.count(name) ? named.at(name) : PM_OTT_None;
    }
    std::map<Cell, int> types;
    const std::regex row(R"re(<Row Types="([^"]*)")re");
    int y = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), row), end; it != end; ++it, ++y)
    {
        const std::string cells = (*it)[1].str();
        for (int x = 0; x < static_cast<int>(cells.size()); ++x)
            types[{x, y}] = legend.count(cells[x]) ? legend.at(cells[x]) : PM_OTT_None;
    }
    return types;
}

struct Placed
{
    std::string where;  // map, room, tile
    Cell cell;          // what shows
    int type;           // what the collision reads
};

// Every tile of every room of a map source that shows a cell of the sheet
// (animations and custom tiles aside), with the type the collision reads
// there: layer 1's, or layer 0's where layer 1 is empty.
std::vector<Placed> ShownTiles(const std::string& file, const std::map<Cell, int>& types)
{
    const std::string text = game_run::ReadText(game_run::ContentFolder() + file);
    std::map<char, Cell> legend;
    std::set<char> drawn;  // characters that draw something
    const std::regex tile(R"re(<Tile Char="(.)"([^>]*)>)re");
    const std::regex column(R"re(Column="(\d+)")re"), rowOf(R"re(Row="(\d+)")re");
    for (std::sregex_iterator it(text.begin(), text.end(), tile), end; it != end; ++it)
    {
        const char c = (*it)[1].str()[0];
        const std::string attributes = (*it)[2].str();
        std::smatch x, y;
        if (std::regex_search(attributes, x, column) && std::regex_search(attributes, y, rowOf))
            legend[c] = {std::stoi(x[1].str()), std::stoi(y[1].str())};
        if (attributes.find("Empty") == std::string::npos)
            drawn.insert(c);
    }
    std::vector<Placed> out;
    const std::regex room(R"re(<Room X="(\d+)" Y="(\d+)">([\s\S]*?)</Room>)re");
    const std::regex layer(R"re(<Layer Index="(\d)">([\s\S]*?)</Layer>)re");
    const std::regex rowTiles(R"re(<Row Tiles="([^"]*)")re");
    for (std::sregex_iterator r(text.begin(), text.end(), room), end; r != end; ++r)
    {
        const std::string body = (*r)[3].str();
        std::map<int, std::vector<std::string>> layers;
        for (std::sregex_iterator l(body.begin(), body.end(), layer); l != end; ++l)
        {
            const std::string rows = (*l)[2].str();
            for (std::sregex_iterator t(rows.begin(), rows.end(), rowTiles); t != end; ++t)
                layers[std::stoi((*l)[1].str())].push_back((*t)[1].str());
        }
        for (int ty = 0; ty < 26; ++ty)
            for (int tx = 0; tx < 32; ++tx)
            {
                auto at = [&](int index) -> char {
                    const auto found = layers.find(index);
                    return found == layers.end() || ty >= static_cast<int>(found->second.size()) ||
                                   tx >= static_cast<int>(found->second[ty].size())
                               ? '.'
                               : found->second[ty][tx];
                };
                const char main = at(1);
                const char shown = drawn.count(main) ? main : at(0);
                if (!drawn.count(shown) || !legend.count(shown))
                    continue;
                const Cell cell = legend.at(shown);
                out.push_back({file + " room (" + (*r)[1].str() + ", " + (*r)[2].str() + ") tile (" +
                                   std::to_string(tx) + ", " + std::to_string(ty) + ")",
                               cell, types.count(cell) ? types.at(cell) : PM_OTT_None});
            }
    }
    return out;
}

TEST(RoomsReadTrueTest, WhatIsDrawnAsMasonryHoldsTheFigureOnEveryMap)
{
    const std::map<Cell, int> types = SwatchTypes("Ostrel_Tiles.swatch.xml");
    ASSERT_FALSE(types.empty());
    int masonry = 0;
    for (const char* map : {"Ostrel_Start.map.xml", "Ostrel_Cave.map.xml", "Ostrel_Village.map.xml",
                            "Ostrel_Overworld.map.xml", "Ostrel_Blocks.map.xml"})
    {
        const std::vector<Placed> tiles = ShownTiles(map, types);
        EXPECT_FALSE(tiles.empty()) << map;
        for (const Placed& p : tiles)
        {
            if (!Masonry().count(p.cell))
                continue;
            ++masonry;
            EXPECT_TRUE(Holds(p.type)) << p.where << " is drawn as masonry (cell " << p.cell.first << ", "
                                       << p.cell.second << ") but lets the figure through";
        }
    }
    EXPECT_GT(masonry, 1000) << "the maps' walls and floors are found";
}

// The meadow's first room, as the figure leaves the ledge or the pool to
// the right with Right held: over the pit nothing is drawn (the room's back
// colour only, from the floor up to the ledge's height), and no tile the
// figure's body passes through, until it has fallen into the pit or walked
// on, is drawn as masonry.
struct RoomWalk
{
    const char* from;
    f32 x, y;  // where the figure starts
};

void CheckWalk(const RoomWalk& walk)
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.InRoom(0, 0));
    run.StepFor(0.3f);
    run.PutPlayer(ZVector3(walk.x, walk.y, 0.0f));
    run.StepFor(0.3f);

    // The pit: tiles 28 to 30 of the floor row 23; above it, up to the
    // ledge's row 17, the back colour shows.
    run.Draw();
    const game_run::Picture picture = run.ReadFrame();
    ASSERT_FALSE(picture.pixels.empty());
    const auto common = picture.CommonColours(GameRun::kPlayTop, picture.height);
    const u32 back = common.front().first;  // the room's back colour covers the most
    // Room pixels to the picture's, by the camera's place.
    const ZVector3 camera = run.Player()->GetComponent<ZCameraComponent>()->GetCamera()->GetPosition();
    const int left = static_cast<int>(std::floor(28 * 8 - camera.x + 128.0f));
    const int top = static_cast<int>(std::floor(17 * 8 - camera.y + 104.0f)) + GameRun::kPlayTop;
    ASSERT_GE(left, 0);
    ASSERT_LE(left + 24, picture.width);
    int drawn = 0;
    for (int y = top; y < top + 6 * 8; ++y)
        for (int x = left; x < left + 3 * 8; ++x)
            if (!game_run::Near(picture.At(x, y), back, 6))
                ++drawn;
    EXPECT_EQ(drawn, 0) << walk.from << ": something is drawn over the spike pit";

    // Right held: the tiles the body passes through.
    const std::map<Cell, int> types = SwatchTypes("Ostrel_Tiles.swatch.xml");
    std::map<std::string, Cell> shown;
    for (const Placed& p : ShownTiles("Ostrel_Start.map.xml", types))
        shown[p.where] = p.cell;
    ASSERT_TRUE(run.Play("group Gameplay\nhold MoveRight 3\n"));
    std::set<std::string> passed;
    for (int step = 0; step < 3 * 60 && run.InRoom(0, 0); ++step)
    {
        run.Step();
        const ZVector3 at = run.PlayerAt();
        for (f32 dx : {-3.0f, 0.0f, 2.9f})
            for (f32 dy : {-8.0f, 0.0f, 7.9f})
            {
                const int tx = static_cast<int>((at.x + dx) / 8.0f);
                const int ty = static_cast<int>((at.y + dy) / 8.0f);
                if (tx < 0 || ty < 0 || tx >= 32 || ty >= 26)
                    continue;
                const std::string where =
                    "Ostrel_Start.map.xml room (0, 0) tile (" + std::to_string(tx) + ", " + std::to_string(ty) + ")";
                if (shown.count(where) && Masonry().count(shown.at(where)) && !passed.count(where))
                {
                    passed.insert(where);
                    ADD_FAILURE() << walk.from << ": the figure passes through " << where
                                  << ", drawn as masonry";
                }
            }
    }
}

TEST(RoomsReadTrueTest, OffTheLedgeOrOutOfThePoolTheFigureMeetsWhatIsDrawn)
{
    // The ledge: tiles 16 to 21 of row 17 (its top at 136); the pool:
    // tiles 12 to 16 of the floor row 23, the floor on from tile 17.
    for (const RoomWalk walk : {RoomWalk{"off the ledge", 20.0f * 8.0f, 128.0f}, RoomWalk{"out of the pool", 17.5f * 8.0f, 176.0f}})
    {
        SCOPED_TRACE(walk.from);
        RunGameInChild([walk] { CheckWalk(walk); });
    }
}
} // namespace
