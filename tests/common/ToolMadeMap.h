// Room maps made by the content tool for tests: swatch and map sources in
// their text form are converted by the tool's library, written as files
// into a temporary folder that the stream manager searches, and read by
// the game's own readers (TileSwatch::Read*, RoomMap::ReadMapFile).
//
//   ToolMadeMap made;
//   RoomMap map;
//   ASSERT_TRUE(made.Load(map, tool_made_map::Map({tool_made_map::Room(0, 0, {
//       "",
//       "..........==........",
//       "################################"})})));
//   map.GetCollisionType(0, 0, 3, 2);   // PM_OTT_Solid
//
// The test swatch has one row of cells, one per tile type, drawn with the
// same characters in the map legend (see kSwatch). Rooms given with fewer
// than 26 rows or shorter rows are filled up with empty tiles below and to
// the right. Link zmap_lib and zworld.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/TestTempFolder.h"
#include "core/ZStreamMgr.h"
#include "game/world/RoomMap.h"
#include "zmap/ZMapSource.h"
#include "zmap/ZSwatchSource.h"

namespace tool_made_map
{
// One cell per tile type: the character is the cell's type in the swatch
// and the tile in the map legend.
struct TypeCell
{
    char character;
    const char* name;
};
inline const std::vector<TypeCell>& Cells()
{
    static const std::vector<TypeCell> cells = {
        {'0', "None"},      {'#', "Solid"}, {'^', "Deadly"}, {'=', "Ledge"},   {'~', "Water"},
        {'i', "Ice"},       {'t', "Toxic"}, {'n', "NoClimb"}, {'e', "NoEffects"}, {'H', "Ladder"},
        {'s', "Soft"},      {'h', "Hard"},  {'v', "VKill"},  {'k', "HKill"},   {'c', "Crumbling"},
        {'w', "HintWall"}, {'x', "Water_Exit"}};
    return cells;
}

// The swatch source of the test swatch (named "Test" in the maps below).
inline std::string Swatch()
{
    std::string text = "<Swatch>\n";
    std::string row;
    for (const TypeCell& cell : Cells())
    {
        text += std::string("    <Type Char=\"") + cell.character + "\" Name=\"" + cell.name + "\"/>\n";
        row += cell.character;
    }
    text += "    <Row Types=\"" + row + "\"/>\n</Swatch>\n";
    return text;
}

// The legend over the test swatch: "." empty, every type's character its
// cell.
inline std::string Legend()
{
    std::string text = "    <Swatch Name=\"Test\" Source=\"Test.swatch.xml\"/>\n    <Tile Char=\".\" Empty/>\n";
    for (size_t i = 0; i < Cells().size(); ++i)
        text += std::string("    <Tile Char=\"") + Cells()[i].character + "\" Swatch=\"Test\" Column=\"" +
                std::to_string(i) + "\" Row=\"0\"/>\n";
    return text;
}

inline std::string Layer(int index, std::vector<std::string> rows)
{
    rows.resize(MapRoom::kHeight);
    std::string text = "        <Layer Index=\"" + std::to_string(index) + "\">\n";
    for (std::string& row : rows)
    {
        row.resize(MapRoom::kWidth, '.');
        text += "            <Row Tiles=\"" + row + "\"/>\n";
    }
    return text + "        </Layer>\n";
}

// A room with its main layer (1) and, when given, its back layer (0);
// extra is added inside the room element (edges, entities).
inline std::string Room(int x, int y, const std::vector<std::string>& main, const std::vector<std::string>& back = {},
                        const std::string& extra = "")
{
    std::string text = "    <Room X=\"" + std::to_string(x) + "\" Y=\"" + std::to_string(y) + "\">\n" + extra;
    text += Layer(1, main);
    if (!back.empty())
        text += Layer(0, back);
    return text + "    </Room>\n";
}

// A map over the test swatch; extra is added after the rooms (areas,
// remap).
inline std::string Map(const std::vector<std::string>& rooms, const std::string& extra = "")
{
    std::string text = "<Map>\n" + Legend();
    for (const std::string& room : rooms)
        text += room;
    return text + extra + "</Map>\n";
}
} // namespace tool_made_map

class ToolMadeMap
{
public:
    ToolMadeMap()
    {
        folder = MakeTestTempFolder("zolt-map");
    }

    ~ToolMadeMap()
    {
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }

    ToolMadeMap(const ToolMadeMap&) = delete;
    ToolMadeMap& operator=(const ToolMadeMap&) = delete;

    // Converts the sources with the tool, writes the files ("Map.map" and
    // per swatch "<name>.col", ".ani", ".cus") into the folder, adds the
    // folder to the stream manager's sources, then fills the map as the map
    // loader does: clear, the swatches in the map's order, the map file.
    // swatchSources maps a swatch's Source text to its source; the default
    // holds the test swatch. False with the tool's error in error().
    bool Load(RoomMap& map, const std::string& mapSource,
              const std::map<std::string, std::string>& swatchSources = {{"Test.swatch.xml",
                                                                          tool_made_map::Swatch()}})
    {
        lastError.clear();
        const ZSwatchLoader loader = [&](const std::string& name, ZSwatchModel& swatch, ZString* error) {
            const auto found = swatchSources.find(name);
            if (found == swatchSources.end())
            {
                *error = "no such swatch source";
                return false;
            }
            return ZSwatchSource::Parse(found->second.data(), static_cast<u32>(found->second.size()), swatch, error);
        };
        ZMapModel model;
        ZString error;
        if (!ZMapSource::Parse(mapSource.data(), static_cast<u32>(mapSource.size()), loader, model, &error))
            return Fail(error);
        std::vector<u8> bytes;
        ZMapSource::Write(model, bytes);
        Write("Map.map", bytes);
        if (!added)
        {
            ZStreamMgr::GetInstance()->AddFolderSource((folder + "/").c_str());
            added = true;
        }

        map.Clear();
        for (size_t i = 0; i < model.swatchSources.size(); ++i)
        {
            ZSwatchModel swatch;
            const std::string& text = swatchSources.at(model.swatchSources[i]);
            if (!ZSwatchSource::Parse(text.data(), static_cast<u32>(text.size()), swatch, &error))
                return Fail(error);
            const std::string base = "Swatch" + std::to_string(i);
            ZSwatchSource::WriteTypeGrid(swatch, bytes);
            Write(base + ".col", bytes);
            ZSwatchSource::WriteAnimations(swatch, bytes);
            Write(base + ".ani", bytes);
            ZSwatchSource::WriteCustomTiles(swatch, bytes);
            Write(base + ".cus", bytes);
            TileSwatch tiles;
            TileSwatch::ReadTypeGrid((base + ".col").c_str(), tiles);
            TileSwatch::ReadCustomTiles((base + ".cus").c_str(), tiles);
            TileSwatch::ReadAnimations((base + ".ani").c_str(), tiles);
            RoomMap::AppendSwatch(map.Swatches, tiles);
        }
        map.ReadMapFile("Map.map");
        return true;
    }

    const std::string& Folder() const { return folder; }
    const std::string& Error() const { return lastError; }

private:
    bool Fail(const ZString& error)
    {
        lastError = error.GetText() ? error.GetText() : "";
        return false;
    }

    void Write(const std::string& name, const std::vector<u8>& bytes) const
    {
        std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::string folder;
    std::string lastError;
    bool added = false;
};
