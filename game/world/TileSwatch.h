// Tile swatches and tile types.
//
// A swatch is one tile sheet of a map, placed in the world's tile atlas,
// with three companion files: the type grid (the tile-type code of every
// 8 x 8 cell), the animations (cycles of cells) and the custom tiles (cells
// chosen by properties). File layouts are in docs/formats.md; every count
// and text length in them is checked against the bytes left, and a list or
// grid the file cannot hold is left empty with a log line, the swatch
// staying usable.
#pragma once

#include "core/EZNode.h"
#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZString.h"
#include "core/ZTypes.h"
#include "physics/TileTypes.h"

// A cell of a swatch: column and row of 8 x 8 pixels.
struct TileCell
{
    i32 Column = 0;
    i32 Row = 0;

    bool operator==(const TileCell& o) const { return Column == o.Column && Row == o.Row; }
};

struct TileAnimation
{
    ZString Name;
    // The cells shown in turn.
    ZArray<TileCell> Frames;
    // Seconds for one pass through all frames.
    f32 Period = 0.0f;
    // Each tile using the animation starts at its own phase.
    bool RandomPhase = false;
};

struct CustomTileState
{
    ZString Name;
    // XML content; Data holds one child per element of it.
    ZString Properties;
    EZNode Data;
    TileCell Cell;
};

struct CustomTile
{
    ZString Name;
    // XML content; Data holds one child per element of it.
    ZString Properties;
    EZNode Data;
    ZArray<CustomTileState> States;
};

// The cell a custom tile shows and takes its type from: its second state's
// when its properties name "NoClimb", "NoEffects", "VKill" or "HKill", else
// its first state's. With a single state the first is used whatever the
// properties say. False (the cell untouched) when the tile has no state:
// such a tile has type 0 and is not drawn.
bool ParseTileFlag(const CustomTile& tile, i32& column, i32& row);

struct TileSwatch
{
    // The swatch's top-left corner in the tile atlas and the size of one
    // pixel, in texture units.
    f32 AtlasU = 0.0f;
    f32 AtlasV = 0.0f;
    f32 TexelU = 0.0f;
    f32 TexelV = 0.0f;
    // False when the swatch's sheet found no room in the atlas: its tiles
    // still collide but are not drawn.
    bool InAtlas = true;
    // Bytes per column of the type grid (the cell rows it covers) and its
    // columns; the code of cell (c, r) is TypeGrid[c * GridStride + r].
    i32 GridStride = 0;
    i32 GridColumns = 0;
    // The swatch owns its grid; a copy of the swatch copies it.
    ZArray<u8> TypeGrid;
    ZArray<TileAnimation> Animations;
    ZArray<CustomTile> CustomTiles;

    // The code of a cell, or 0 for a cell outside the grid.
    u8 GetCellType(i32 column, i32 row) const;

    // The three readers take a file name found through the stream manager;
    // a file that no source holds leaves the swatch as it was (the stream
    // manager reports it). A file the reader cannot hold leaves that grid
    // or list empty, with one log line naming the file and the byte offset.
    //
    // The grid: two ignored bytes, stride, columns, stride x columns codes.
    static void ReadTypeGrid(const char* fileName, TileSwatch& swatch);
    // Empties the animations, then appends each one of the file in order.
    static void ReadAnimations(const char* fileName, TileSwatch& swatch);
    // Empties the custom tiles, then appends each one of the file in order,
    // with their property texts parsed into Data.
    static void ReadCustomTiles(const char* fileName, TileSwatch& swatch);

    // The same on a file's bytes; true when the whole layout was read.
    static bool ReadTypeGridBytes(const u8* bytes, u32 size, const char* nameForLog, TileSwatch& swatch);
    static bool ReadAnimationBytes(const u8* bytes, u32 size, const char* nameForLog, TileSwatch& swatch);
    static bool ReadCustomTileBytes(const u8* bytes, u32 size, const char* nameForLog, TileSwatch& swatch);
};
