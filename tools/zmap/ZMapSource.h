// Map sources: a legend of tile characters, rooms drawn as three layers of
// 26 rows of 32 characters with their edges and entity ids, areas and the
// subpalette remap, turned into the map file the game reads (version 4.4).
// Form, rules and file layout: docs/formats.md.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/ZString.h"
#include "core/ZTypes.h"
#include "zmap/ZSwatchSource.h"

struct ZMapModel
{
    static constexpr i32 kWidth = 32;
    static constexpr i32 kHeight = 26;
    static constexpr i32 kLayers = 3;

    // One tile as the file stores it.
    struct Tile
    {
        i32 column = -1;
        i32 row = -1;
        u8 source = 3;
        u8 swatch = 0;
        // 255: no subpalette.
        u8 subpalette = 255;
    };
    struct Edge
    {
        u8 kind = 0;
        // Target room 1, target map 2, target entry 4, exit point 8, door 16.
        u8 flags = 0;
        i32 targetRoomX = 0;
        i32 targetRoomY = 0;
        std::string targetMap;
        std::string targetEntry;
        i32 exitPointX = 0;
        i32 exitPointY = 0;
    };
    struct Room
    {
        i32 x = 0;
        i32 y = 0;
        std::vector<u32> entityIds;
        // (layer * 32 + tx) * 26 + ty.
        std::vector<Tile> tiles = std::vector<Tile>(kLayers * kWidth * kHeight);
        // Top, bottom, left, right.
        Edge edges[4];
    };
    struct Area
    {
        i32 x = 0;
        i32 y = 0;
        i32 width = 0;
        i32 height = 0;
        bool hasBackColour = false;
        // 0xAARRGGBB.
        u32 backColour = 0xFF000000u;
        std::string text;
    };

    // The swatches in the order of their indices.
    std::vector<std::string> swatchNames;
    std::vector<std::string> swatchSources;
    std::vector<Room> rooms;
    std::vector<Area> areas;
    // Selector, subpalette, as stored.
    std::vector<std::pair<i32, i32>> remap;
};

// Reads the swatch source a map names (by its Source text); false with an
// error text.
typedef std::function<bool(const std::string& source, ZSwatchModel& out, ZString* error)> ZSwatchLoader;

class ZMapSource
{
public:
    // Converts a map source, loading the swatches it names; false with
    // "line N: ..." when it breaks a rule.
    static bool Parse(const char* text, u32 length, const ZSwatchLoader& loadSwatch, ZMapModel& out, ZString* error);

    // The map file, version 4.4.
    static void Write(const ZMapModel& map, std::vector<u8>& out);
};
