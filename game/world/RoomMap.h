// The loaded map: a sparse grid of rooms of 32 x 26 tiles of 8 x 8 pixels
// (256 x 208 pixels) in three tile layers, with the state the world keeps
// between room changes.
//
// The world's one coordinate frame: room x grows to the right and room y
// downwards; positions are pixels relative to the top-left corner of the
// current room (CurrentRoomX, CurrentRoomY). Tile (tx, ty) of a room covers
// pixels [8 tx, 8 tx + 8) x [8 ty, 8 ty + 8).
//
// Layer 0 is drawn furthest back, layer 1 is the main layer, layer 2 is
// drawn in front of the sprites. Collision reads layer 1, and layer 0 where
// layer 1 is empty; layer 2 never collides.
//
// The map file's layout is in docs/formats.md. Main thread only.
#pragma once

#include "core/EZNode.h"
#include "core/ZArray.h"
#include "core/ZColor.h"
#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZMath.h"
#include "core/ZString.h"
#include "core/ZTypes.h"
#include "game/world/TileSwatch.h"

// Where a tile's picture comes from.
enum MapTileSource : i32
{
    kTileFromCell = 0,
    kTileFromAnimation = 1,
    kTileFromCustomTile = 2,
    kTileEmpty = 3,
};

// One tile of one layer.
struct MapTile
{
    // Swatch column of the cell (source 0), or index of the swatch's
    // animation (1) or custom tile (2); -1 in the empty tile.
    i32 Column = 0;
    // Swatch row of the cell (source 0); -1 in the empty tile.
    i32 Row = 0;
    i32 Source = kTileFromCell;
    // Index of the swatch in the map's swatch list.
    i32 Swatch = 0;
    // Subpalette selector: the map file's byte + 1, 255 staying 255 (none);
    // 0 for files that carry none.
    i32 Subpalette = 0;

    bool operator==(const MapTile& o) const
    {
        return Column == o.Column && Row == o.Row && Source == o.Source && Swatch == o.Swatch &&
               Subpalette == o.Subpalette;
    }
};

// What happens when the player leaves a room through one side.
struct RoomEdge
{
    // 0: the camera snaps to the player after the change; 1: the view
    // scrolls.
    u32 Kind = 0;
    bool HasTargetRoom = false;
    i32 TargetRoomX = 0;
    i32 TargetRoomY = 0;
    bool HasTargetMap = false;
    ZHashedString TargetMap;
    bool HasTargetEntry = false;
    // Name of the entity at whose position the player is placed.
    ZHashedString TargetEntry;
    // Lets the player leave through a top or bottom edge beyond which no
    // room lies, to the target map (never into a room this map lacks); the
    // point itself is kept but not used.
    bool HasExitPoint = false;
    i32 ExitPointX = 0;
    i32 ExitPointY = 0;
    bool IsDoor = false;
    bool DoorMark = false;
};

enum RoomEdgeSide : i32
{
    kEdgeTop = 0,
    kEdgeBottom = 1,
    kEdgeLeft = 2,
    kEdgeRight = 3,
};

struct MapRoom
{
    static constexpr i32 kWidth = 32;
    static constexpr i32 kHeight = 26;
    static constexpr i32 kLayers = 3;
    static constexpr i32 kTileCount = kLayers * kWidth * kHeight;

    // Column-major per layer: tile (layer, tx, ty) is element
    // (layer * 32 + tx) * 26 + ty. A new room holds cell (0, 0) of swatch 0
    // everywhere.
    MapTile Tiles[kTileCount];
    // Top, bottom, left, right.
    RoomEdge Edges[4];
    // One per entity entry of the room in the map file, in file order.
    ZArray<u32> EntityIds;

    static constexpr i32 TileIndex(i32 layer, i32 tx, i32 ty) { return (layer * kWidth + tx) * kHeight + ty; }
    MapTile& Tile(i32 layer, i32 tx, i32 ty) { return Tiles[TileIndex(layer, tx, ty)]; }
    const MapTile& Tile(i32 layer, i32 tx, i32 ty) const { return Tiles[TileIndex(layer, tx, ty)]; }
};

// An area: a rectangle of rooms the game treats as one scrolling screen.
struct MapPlacement
{
    i32 Left = 0;
    i32 Top = 0;
    // Exclusive.
    i32 Right = 0;
    i32 Bottom = 0;
    bool HasBackColour = false;
    ZColor32 BackColour;
    // The area's metadata as XML content, and its elements as children.
    ZString Text;
    EZNode Data;
};

struct BrokenTile
{
    i32 RoomX = 0;
    i32 RoomY = 0;
    i32 TileX = 0;
    i32 TileY = 0;
};

struct CrumblingTile
{
    i32 RoomX = 0;
    i32 RoomY = 0;
    i32 TileX = 0;
    i32 TileY = 0;
    f32 Time = 0.0f;
    i32 StepsLeft = 0;
};

class DynWorldEntity;

class RoomMap
{
public:
    typedef ZMap<i32, MapRoom> Column;

    // The map file's version and room size this build writes and expects.
    static constexpr u8 kMajor = 4;
    static constexpr u8 kRevision = 4;
    static constexpr i32 kBrokenTileReserve = 64;

    RoomMap();
    ~RoomMap();
    RoomMap(const RoomMap&) = delete;
    RoomMap& operator=(const RoomMap&) = delete;

    // Empties the map name, the swatches (with their type grids), and the
    // broken and crumbling tiles. Rooms stay until the next read. The
    // animated tile meshes of AnimatedTiles forget the swatches'
    // animations first.
    void Clear();

    // Destroys every room and column, empties the broken and crumbling
    // tiles and makes room (0, 0) current.
    void ResetForLoad();

    // The room, created (with its column) when missing. Every writer of
    // room data goes through it.
    MapRoom& GetRoom(i32 x, i32 y);
    Column& FindOrAddColumn(i32 x);
    bool HasRoom(i32 x, i32 y) const;
    bool ContainsColumn(i32 x) const;
    static bool ContainsRoom(const Column& column, i32 y);
    // The column of x, or null.
    const Column* FindColumn(i32 x) const;

    // The tile of an existing room, else the shared empty tile
    // {-1, -1, 3, 0, 0}; creates nothing. Tile coordinates outside the room
    // or a layer outside 0..2 also give the empty tile; callers move
    // coordinates into the neighbouring room with NormalizeCell first.
    const MapTile& GetTile(i32 x, i32 y, i32 tx, i32 ty, i32 layer) const;
    static const MapTile& EmptyTile();

    // Moves a tile position outside its room into the room that holds it:
    // tile x below 0 or above 31 steps the room x, tile y below 0 or above
    // 25 the room y.
    static void NormalizeCell(i32& x, i32& y, i32& tx, i32& ty);

    // The tile-type code of a tile: the type-grid byte of its cell (a cell,
    // an animation's first frame, or the cell of a custom tile chosen by
    // ParseTileFlag). 0 (None) for the empty tile, and for a swatch,
    // animation or custom tile the map does not hold, an animation without
    // frames, a custom tile without states or a cell outside the grid.
    u8 GetTileType(const MapTile& tile) const;

    // The type that collides at a tile of a room (coordinates normalised
    // first): layer 1's, or layer 0's where layer 1's is 0.
    u8 GetCollisionType(i32 x, i32 y, i32 tx, i32 ty) const;

    // ---- Breaking and crumbling -------------------------------------------
    // The requests work on whole 2 x 2 blocks (top-left tile even) of the
    // current room's frame, in pixels; they only record tiles, and Update
    // changes layer 1 of the rooms in memory.
    //
    // Records every Soft tile under the box; each block whose top-left tile
    // is Soft lets the world entity's loot fall at the block's centre.
    void BreakSoftTiles(const ZVector2& centre, const ZVector2& halfExtents);
    // Records the Soft and Hard tiles of every block whose centre lies
    // within the radius; loot falls as above.
    void BlowUpTiles(const ZVector2& centre, f32 radius);
    // Starts the crumbling of the Crumbling tiles under the box, once per
    // tile (x and y of the vectors used).
    void CrumbleTiles(const ZVector3& centre, const ZVector3& halfExtents);
    // Once per fixed step: empties the broken tiles (each one emptied is
    // kept open for the journey, see OpenedTiles.h), steps the crumbling
    // ones (their next picture every 0.125 s, emptied after the third; they
    // come back with the map) and has the game rebuild the world's layer 1
    // when anything changed.
    void Update();
    // Makes the tile the empty picture; its subpalette stays.
    static void MakeEmpty(MapTile& tile);
    // Block alignment of a tile range: lo down to even, hi up to odd (on
    // the same grid for negative tiles).
    static void AlignBlockRange(i32& lo, i32& hi);

    // Reads a map file found through the stream manager: resets the rooms,
    // then fills rooms, areas and the subpalette remap. A null or empty name
    // does nothing. A damaged file stops the reading at its first fault with
    // one log line naming the file and the byte offset; the rooms read so
    // far stay, the areas and the remap are left empty.
    void ReadMapFile(const char* fileName);

    // The reading on a file's bytes, without the reset. True when the whole
    // layout was read.
    bool ReadMapBytes(const u8* bytes, u32 size, const char* nameForLog);

    // Appends a copy of the swatch to the list.
    static void AppendSwatch(ZArray<TileSwatch>& swatches, const TileSwatch& swatch);

    // Rooms: room x to a column of room y to the room.
    ZMap<i32, Column> Columns;
    // Areas in file order.
    ZArray<MapPlacement> Placements;
    // Top, bottom, left, right in pixels of the room-relative frame: the
    // area bounds before the last room change, and the current ones.
    f32 PreviousBounds[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    f32 AreaBounds[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // x0, y0, x1, y1 of the current area (x1 and y1 exclusive).
    i32 AreaRooms[4] = {0, 0, 0, 0};
    // Subpalette selector to subpalette.
    ZMap<i32, i32> SubpaletteRemap;
    ZHashedString CampaignId;
    ZHashedString MapId;
    i32 CurrentRoomX = 0;
    i32 CurrentRoomY = 0;
    ZColor32 BackColour;
    ZString MusicName;
    ZString SpriteName;
    bool IsSafe = false;
    bool IsUnderwater = false;
    bool IsToxic = false;
    ZString MapName;
    ZArray<TileSwatch> Swatches;
    ZArray<BrokenTile> BrokenTiles;
    ZArray<CrumblingTile> CrumblingTiles;
    // The entity whose meshes refer to the swatches' animations (not
    // owned); the game sets it while the entity lives.
    DynWorldEntity* AnimatedTiles = nullptr;
};
