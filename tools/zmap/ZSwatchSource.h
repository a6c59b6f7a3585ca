// Swatch sources: the type grid of a tile sheet drawn as rows of
// characters (one per 8 x 8 cell) with a legend of tile types by name, the
// sheet's animations and its custom tiles, turned into the three swatch
// files the game reads (type grid, animations, custom tiles). Form, rules
// and file layouts: docs/formats.md.
#pragma once

#include <string>
#include <vector>

#include "core/ZString.h"
#include "core/ZTypes.h"

struct ZSwatchModel
{
    struct Cell
    {
        i32 column = 0;
        i32 row = 0;
    };
    struct Animation
    {
        std::string name;
        std::vector<Cell> frames;
        f32 period = 0.0f;
        bool randomPhase = false;
    };
    struct State
    {
        std::string name;
        std::string properties;
        Cell cell;
    };
    struct CustomTile
    {
        std::string name;
        std::string properties;
        std::vector<State> states;
    };

    // The sheet source named by the swatch (relative to the swatch source),
    // or empty.
    std::string sheet;
    // The line of the element that names the sheet.
    i32 sheetLine = 0;
    i32 columns = 0;
    i32 rows = 0;
    // Codes column after column: cell (c, r) at c * rows + r.
    std::vector<u8> types;
    std::vector<Animation> animations;
    std::vector<CustomTile> customTiles;

    // Index of the animation or custom tile of that name (any case), or -1.
    i32 FindAnimation(const std::string& name) const;
    i32 FindCustomTile(const std::string& name) const;
};

class ZSwatchSource
{
public:
    // The two leading bytes the tool writes (the game ignores them).
    static constexpr u8 kLeadingBytes[2] = {1, 0};

    // Converts a swatch source; false with "line N: ..." when it breaks a
    // rule.
    static bool Parse(const char* text, u32 length, ZSwatchModel& out, ZString* error);

    // Whether a sheet of width x height pixels has exactly the grid's cells.
    static bool CheckSheet(const ZSwatchModel& swatch, i32 width, i32 height, ZString* error);

    static void WriteTypeGrid(const ZSwatchModel& swatch, std::vector<u8>& out);
    static void WriteAnimations(const ZSwatchModel& swatch, std::vector<u8>& out);
    static void WriteCustomTiles(const ZSwatchModel& swatch, std::vector<u8>& out);
};
