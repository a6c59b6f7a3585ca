// The world's tile collision: one collision object that stands for every
// 8 x 8 tile of the rooms.
//
// Instead of one object per tile it builds, on demand and per tile, the
// edges that separate tiles of different types and hands them to sweeps as
// segments. A tile's edges are built once from its type and its eight
// neighbours' and then served from a cache keyed by the tile's position
// relative to the current room; a tile whose type changes later keeps its
// old edges (the world makes a new object when it rebuilds its layers).
// Every edge carries its tile type's name (GetTileTypeName), and the type
// decides for each mover whether the edge blocks, is only touched or is not
// there at all (TestTileType).
//
// Tiles of one type make no edges between them, so the inside of a mass of
// solid tiles (the types that block every mover from every side) has none
// to stop a sweep: a box that got in deeper than the skin is pushed out to
// the nearest place free of them (PushOut), which the spatial move asks
// after every sweep.
//
// The cache holds at most kMaxCells cells (about 2 MB): a cell that would
// go beyond empties it first, so one long step, whose bounds may span the
// whole region, costs no more memory than that. A cell built again reads
// the tile types of that moment; they change only when the world rebuilds
// its layers, which makes a new object.
//
// Tile coordinates are those of the room map: tile (tx, ty) covers pixels
// [8 tx, 8 tx + 8) x [8 ty, 8 ty + 8) relative to the current room's top-left
// corner, and coordinates outside the room reach into its neighbours. The
// world answers the types through the installed TileWorldHooks; without
// them every tile is empty.
//
// Main thread only; the overlap test keeps a scratch list and is not
// re-entrant.
#pragma once

#include "core/ZArray.h"
#include "core/ZMap.h"
#include "core/ZTypes.h"
#include "physics/ZCollisionInstance.h"

class ZEntity;

// What the tile collision asks of the world, which sits above this library
// and installs the answers at start-up.
struct ZTileWorldHooks
{
    // The tile-type code of tile (tx, ty) relative to the current room of
    // the game's room map; 0 (none) when not installed.
    u8 (*collisionType)(i32 tx, i32 ty) = nullptr;
    // Whether the entity is the side-view player (deadly tiles let the
    // player's contact through to its own handler).
    bool (*isPlayer)(ZEntity* entity) = nullptr;
};

// The one set of slots.
ZTileWorldHooks& TileWorldHooks();

class CollisionDynamic : public ZCollisionInstance
{
    Z_DECLARE_TYPE(CollisionDynamic, ZCollisionInstance)

public:
    // Listed among the registry's interiors as well.
    CollisionDynamic();
    ~CollisionDynamic() override;

    // The edges of one tile: up to four sides and two corner pieces.
    struct TileCell
    {
        static constexpr u32 kMaxPieces = 8;
        u32 Count = 0;
        ZCollisionPiece Pieces[kMaxPieces];
    };

    // The three questions asked of a tile edge by a mover.
    enum Question
    {
        kCanTouch,
        kIsBlocking,
        kBlocksContact,
    };

    // The edges of every tile from one tile around the bounds, grown by a
    // box mover's half extents. Always true.
    bool TestAgainst(ZArray<ZCollisionPiece>& pieces, ZCollisionInterface* other, ZCollisionInterface* other2,
                     const ZCollisionBounds& bounds) override;
    // For a box at the position: one contact per tile edge that crosses it,
    // whose Depth is the share of the box's height (a horizontal edge) or
    // width (a vertical edge) that lies inside the edge's tile; 0 for a box
    // without height or width. False for anything else.
    bool Overlaps(ZCollisionInterface* other, const ZVector3& otherPosition, ZCollisionInterface* other2,
                  ZArray<ZCollisionContact>& contacts) override;
    // For a box whose body, shrunk by the skin on every side, meets a solid
    // tile: the nearest position, straight up, left, right or down (the
    // first of these on equal distance), at which it meets none, the margin
    // off the tile boundary it stops at; at most kMaxPushTiles tiles away.
    // False for anything else, and for a box deeper inside than that.
    bool PushOut(ZCollisionInterface* mover, ZVector3& position) override;
    // -10000 to 10000 on every axis.
    void GetLocalBounds(ZCollisionBounds& out) const override;
    // The tile-type rule for the contact's edge; asked without a contact,
    // CanTouch and IsBlocking answer true (BlocksContact too).
    bool CanTouch(ZCollisionInterface* other, const ZCollisionContact* contact) override;
    bool IsBlocking(ZCollisionInterface* other, const ZCollisionContact* contact) override;
    bool BlocksContact(ZCollisionInterface* other, const ZCollisionContact* contact) override;

    // The rule itself: the answer for an edge of the named tile type to the
    // mover.
    static bool TestTileType(ZHashedString tileType, ZCollisionInterface* mover, Question question);

    // Appends the tile's cached edges (building them first when needed),
    // each grown by the other object when it is a box.
    void BuildTileBoxes(ZArray<ZCollisionPiece>& pieces, ZCollisionInterface* other, i32 tx, i32 ty);

    // The cache key of a tile: (ty << 16) | (tx & 0xFFFF).
    static i32 CellKey(i32 tx, i32 ty);

    // The most cells the cache holds.
    static constexpr u32 kMaxCells = 4096;
    // How far a push out of solid tiles looks, in tiles each way.
    static constexpr i32 kMaxPushTiles = 32;

    ZMap<i32, TileCell> TileCells;

private:
    const TileCell& FindOrBuildCell(i32 tx, i32 ty);
    // Whether a solid tile (Solid, Ice, NoClimb, NoEffects, Soft, Hard or
    // Crumbling) meets the open box x0 < x < x1, y0 < y < y1 (an empty box
    // meets none).
    bool SolidWithin(f32 x0, f32 y0, f32 x1, f32 y1);
    // The tiles from one around the bounds; false (nothing to visit) for
    // bounds that are not finite.
    static bool TileRange(const ZCollisionBounds& bounds, i32& x0, i32& x1, i32& y0, i32& y1);
};
