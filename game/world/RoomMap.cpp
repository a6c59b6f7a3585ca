/*
 * Loads a binary map file into rooms, answers tile and collision queries that may reach into
 * neighbouring rooms, and breaks or crumbles tiles. ReadMapFile empties the old rooms and passes
 * the bytes to ReadMapBytes, which checks each count against the bytes left before it loops. The
 * breaking and crumbling methods leave the tiles alone: they queue positions relative to the
 * current room, and Update later moves each into its real room, changes the tile and asks for one
 * redraw. Tiles hold indexes into Swatches, which are not filled by the map file, and a tile's
 * collision type comes from there.
 */
#include "game/world/RoomMap.h"
#include "game/world/WorldEntities.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/ZLog.h"
#include "core/ZStreamMgr.h"
#include "core/ZXMLElement.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityHost.h"
#include "entity/ZScriptLogic.h"
#include "game/world/LootComponent.h"
#include "game/world/OpenedTiles.h"
#include "game/world/WorldServices.h"
#include "physics/TileTypes.h"
#include "game/world/WorldFileReader.h"
#include "platform/ZPlatform.h"

namespace
{
// Whether a field marked "from a.b" is present in a file of the version.
bool From(u8 major, u8 revision, u8 a, u8 b)
{
    // The revision counts only when the majors are equal: 4.0 has a field marked from 3.4, while
    // 3.3 does not.
    return major > a || (major == a && revision >= b);
}

// Adds without overflow traps, wrapping as 32-bit sums do.
i32 WrappingAdd(i32 a, i32 b)
{
    return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b));
}

i32 ClampToI32(i64 v)
{
    if (v > 0x7FFFFFFF)
        return 0x7FFFFFFF;
    // The lowest i32 is written as a difference because 0x80000000 does not fit an int literal; it
    // would be unsigned, and so would its negation.
    if (v < -0x7FFFFFFF - 1)
        return -0x7FFFFFFF - 1;
    return static_cast<i32>(v);
}

// The record sizes of one version of the map file.
struct Layout
{
    u8 major = 0;
    u8 revision = 0;
    // Smallest sizes, with each text counted as its length field alone, so they serve to check a
    // count and not to step over records. Version 4.4 gives 32, 5 and 25 bytes, version 3.0 gives
    // 20, 3 and 16.
    u64 entryBytes = 0;
    u64 tileBytes = 0;
    u64 areaBytes = 0;

    Layout(u8 major_, u8 revision_) : major(major_), revision(revision_)
    {
        // Two text lengths, the third from 3.4, the id, two floats, the
        // extra block from 3.3.
        entryBytes = 4 + 4 + (From(major, revision, 3, 4) ? 4 : 0) + 4 + 8 + (From(major, revision, 3, 3) ? 8 : 0);
        // Column, row, source; swatch from 3.2; subpalette from 4.3.
        tileBytes = 3 + (From(major, revision, 3, 2) ? 1 : 0) + (From(major, revision, 4, 3) ? 1 : 0);
        // Rectangle; colour flag, colour and text length from 3.1.
        areaBytes = 16 + (From(major, revision, 3, 1) ? 1 + 4 + 4 : 0);
    }
    // These tests repeat the versions used in the sums above; a field added to the format has to
    // go into both, or the count checks no longer match what is read.
    bool HasSwatch() const { return From(major, revision, 3, 2); }
    bool HasSubpalette() const { return From(major, revision, 4, 3); }
    bool HasThirdText() const { return From(major, revision, 3, 4); }
    bool HasEntryExtra() const { return From(major, revision, 3, 3); }
    bool HasAreaColour() const { return From(major, revision, 3, 1); }
    bool HasRemap() const { return From(major, revision, 4, 4); }
};

// An edge without optional parts: the kind and the flags.
constexpr u64 kEdgeBytes = 2;

ZHashedString HashText(const ZString& text)
{
    return ZHashedString(text.GetText() ? text.GetText() : "");
}

// The edge flags: target room 1, target map 2, target entry 4, exit point
// 8, door 16; the optional parts follow in that order.
bool ReadEdge(WorldFileReader& in, RoomEdge& edge)
{
    u8 kind = 0, flags = 0;
    if (!in.ReadU8(kind) || !in.ReadU8(flags))
        return false;
    // Read into a local, so the caller's edge stays untouched when the data ends halfway. Flags
    // 0x09, for example, mean a target room and an exit point: 2 + 8 + 8 = 18 bytes in all.
    RoomEdge read;
    read.Kind = kind;
    if (flags & 0x01)
    {
        read.HasTargetRoom = true;
        in.ReadI32(read.TargetRoomX);
        in.ReadI32(read.TargetRoomY);
    }
    if (flags & 0x02)
    {
        ZString text;
        read.HasTargetMap = in.ReadText(text);
        read.TargetMap = HashText(text);
    }
    if (flags & 0x04)
    {
        ZString text;
        read.HasTargetEntry = in.ReadText(text);
        read.TargetEntry = HashText(text);
    }
    if (flags & 0x08)
    {
        read.HasExitPoint = true;
        in.ReadI32(read.ExitPointX);
        in.ReadI32(read.ExitPointY);
    }
    // The door flag has no bytes of its own in the file.
    if (flags & 0x10)
    {
        read.IsDoor = true;
        read.DoorMark = true;
    }
    // One test covers the optional reads above, whose own results are not looked at.
    if (in.Failed())
        return false;
    edge = read;
    return true;
}
} // namespace

RoomMap::RoomMap()
{
    BrokenTiles.Reserve(kBrokenTileReserve);
    CrumblingTiles.Reserve(kBrokenTileReserve);
}

RoomMap::~RoomMap()
{
    Clear();
    Columns.Clear();
    Placements.Clear();
    SubpaletteRemap.Clear();
}

// Leaves the rooms, areas and subpalette remap in place; the destructor clears those itself, and
// ResetForLoad clears the rooms.
void RoomMap::Clear()
{
    if (AnimatedTiles)
        AnimatedTiles->ClearAnimationLinks();
    MapName = ZString();
    Swatches.Clear();
    BrokenTiles.Reset();
    CrumblingTiles.Reset();
}

// Swatches and MapName stay, unlike in Clear. The queues must go with the rooms: an old entry
// would otherwise change a tile of the new map at the next Update.
void RoomMap::ResetForLoad()
{
    Columns.Clear();
    BrokenTiles.Reset();
    CrumblingTiles.Reset();
    CurrentRoomX = 0;
    CurrentRoomY = 0;
}

RoomMap::Column& RoomMap::FindOrAddColumn(i32 x)
{
    return Columns.FindOrInsert(x);
}

// Makes the room when it is missing, after which HasRoom is true for it. Code that just asks
// should use HasRoom or GetTile, which add nothing.
MapRoom& RoomMap::GetRoom(i32 x, i32 y)
{
    return FindOrAddColumn(x).FindOrInsert(y);
}

const RoomMap::Column* RoomMap::FindColumn(i32 x) const
{
    const auto* node = Columns.FindNode(x);
    return node ? &node->value : nullptr;
}

bool RoomMap::ContainsColumn(i32 x) const
{
    return Columns.Contains(x);
}

bool RoomMap::ContainsRoom(const Column& column, i32 y)
{
    return column.Contains(y);
}

bool RoomMap::HasRoom(i32 x, i32 y) const
{
    const Column* column = FindColumn(x);
    return column && ContainsRoom(*column, y);
}

const MapTile& RoomMap::EmptyTile()
{
    static const MapTile s_empty{-1, -1, kTileEmpty, 0, 0};
    return s_empty;
}

// Does not carry over into neighbouring rooms: a tile index outside the room, an unknown layer or
// a missing room gives the empty tile. Callers with positions beyond the edge run NormalizeCell
// first, as GetCollisionType does.
const MapTile& RoomMap::GetTile(i32 x, i32 y, i32 tx, i32 ty, i32 layer) const
{
    if (tx < 0 || tx >= MapRoom::kWidth || ty < 0 || ty >= MapRoom::kHeight || layer < 0 || layer >= MapRoom::kLayers)
        return EmptyTile();
    const Column* column = FindColumn(x);
    if (!column)
        return EmptyTile();
    const auto* node = column->FindNode(y);
    return node ? node->value.Tile(layer, tx, ty) : EmptyTile();
}

// Moves a tile position outside its room into the room it really lies in. With rooms 32 tiles
// wide, tx -1 takes (1 + 31) / 32 = 1 step and becomes tile 31 of the room to the left, -32
// becomes tile 0 of that same room, and 64 becomes tile 0 two rooms to the right. The work is done
// in 64 bits, so negating the lowest i32 and moving past the last room cannot overflow; the room
// is then held to the range of i32.
void RoomMap::NormalizeCell(i32& x, i32& y, i32& tx, i32& ty)
{
    // The four steps in order, each taken as many times as its condition
    // holds, counted at once.
    i64 rx = x, ry = y, cx = tx, cy = ty;
    if (cx < 0)
    {
        const i64 steps = (-cx + MapRoom::kWidth - 1) / MapRoom::kWidth;
        rx -= steps;
        cx += steps * MapRoom::kWidth;
    }
    if (cy < 0)
    {
        const i64 steps = (-cy + MapRoom::kHeight - 1) / MapRoom::kHeight;
        ry -= steps;
        cy += steps * MapRoom::kHeight;
    }
    if (cx > MapRoom::kWidth - 1)
    {
        const i64 steps = cx / MapRoom::kWidth;
        rx += steps;
        cx -= steps * MapRoom::kWidth;
    }
    if (cy > MapRoom::kHeight - 1)
    {
        const i64 steps = cy / MapRoom::kHeight;
        ry += steps;
        cy -= steps * MapRoom::kHeight;
    }
    x = ClampToI32(rx);
    y = ClampToI32(ry);
    tx = static_cast<i32>(cx);
    ty = static_cast<i32>(cy);
}

u8 RoomMap::GetTileType(const MapTile& tile) const
{
    // Tested before the source is looked at, so emptied tiles and EmptyTile have no collision type
    // whatever their swatch is.
    if (tile.Column == -1 || tile.Row == -1)
        return PM_OTT_None;
    if (tile.Swatch < 0 || static_cast<u32>(tile.Swatch) >= Swatches.Count())
        return PM_OTT_None;
    const TileSwatch& swatch = Swatches[static_cast<u32>(tile.Swatch)];
    i32 column = 0, row = 0;
    switch (tile.Source)
    {
    case kTileFromCell:
        column = tile.Column;
        row = tile.Row;
        break;
    case kTileFromAnimation:
    {
        // Here Column is an index into the swatch's animations and not a cell. The first frame
        // decides the type, so collision stays the same while the animation plays.
        if (tile.Column < 0 || static_cast<u32>(tile.Column) >= swatch.Animations.Count())
            return PM_OTT_None;
        const TileAnimation& animation = swatch.Animations[static_cast<u32>(tile.Column)];
        if (animation.Frames.Count() == 0)
            return PM_OTT_None;
        column = animation.Frames[0].Column;
        row = animation.Frames[0].Row;
        break;
    }
    case kTileFromCustomTile:
        // Column is again an index, this time of a custom tile, whose text has to parse into a
        // cell.
        if (tile.Column < 0 || static_cast<u32>(tile.Column) >= swatch.CustomTiles.Count())
            return PM_OTT_None;
        if (!ParseTileFlag(swatch.CustomTiles[static_cast<u32>(tile.Column)], column, row))
            return PM_OTT_None;
        break;
    default:
        break;
    }
    return swatch.GetCellType(column, row);
}

u8 RoomMap::GetCollisionType(i32 x, i32 y, i32 tx, i32 ty) const
{
    // The arguments are copies, so the caller's position is not changed.
    NormalizeCell(x, y, tx, ty);
    // Layer 1 decides, and layer 0 counts only where layer 1 has no type. The answer can thus come
    // from layer 0, while Update empties tiles of layer 1 only.
    const u8 main = GetTileType(GetTile(x, y, tx, ty, 1));
    if (main != PM_OTT_None)
        return main;
    return GetTileType(GetTile(x, y, tx, ty, 0));
}

void RoomMap::AppendSwatch(ZArray<TileSwatch>& swatches, const TileSwatch& swatch)
{
    swatches.Add(swatch);
}

void RoomMap::ReadMapFile(const char* fileName)
{
    if (!fileName || !fileName[0])
        return;
    // Has to come before the read: ReadMapBytes adds to the rooms it finds and does not empty
    // them. A file that cannot be read therefore leaves a map without rooms.
    ResetForLoad();
    char* buffer = nullptr;
    i32 size = -1;
    ZStreamMgr::GetInstance()->ReadFile(fileName, &buffer, &size);
    if (buffer && size >= 0)
        ReadMapBytes(reinterpret_cast<const u8*>(buffer), static_cast<u32>(size), fileName);
    // The buffer is released here whether or not the bytes were good; nothing happens when it is
    // null.
    std::free(buffer);
}

bool RoomMap::ReadMapBytes(const u8* bytes, u32 size, const char* nameForLog)
{
    WorldFileReader in(bytes, size);
    const char* name = nameForLog ? nameForLog : "(unnamed)";

    // On a fault nothing of the previous map stays beside the new rooms.
    auto stop = [&]() {
        // Rooms read before the fault stay in the map, so false means a partly filled map and not
        // an unchanged one.
        Placements.Clear();
        SubpaletteRemap.Clear();
        char line[512];
        std::snprintf(line, sizeof(line), "RoomMap: map file %s is damaged at byte %u (%s); reading stopped.", name,
                      in.FaultOffset(), in.Fault());
        ZLog::LogLine(line);
        return false;
    };

    u8 major = 0, revision = 0;
    if (!in.ReadU8(major) || !in.ReadU8(revision))
        return stop();
    // A different version is reported, but reading goes on with the record sizes of the file's own
    // version.
    if (major != kMajor || revision != kRevision)
    {
        char text[160];
        std::snprintf(text, sizeof(text), "File version mismatch.\nExpected v%d.%d, got v%d.%d.\nMay not load properly.",
                      kMajor, kRevision, major, revision);
        ZPlatform::ShowMessageBox("Error", text, ZMessageBoxIcon::Error);
    }
    const Layout layout(major, revision);

    i32 width = 0, height = 0, layers = 0;
    const u32 sizeAt = in.Offset();
    if (!in.ReadI32(width) || !in.ReadI32(height))
        return stop();
    if (width != MapRoom::kWidth || height != MapRoom::kHeight)
    {
        char text[160];
        std::snprintf(text, sizeof(text), "Map dimensions mismatch.\nExpected (%d, %d), got (%d, %d).\nMay not load properly.",
                      MapRoom::kWidth, MapRoom::kHeight, width, height);
        ZPlatform::ShowMessageBox("Warning", text, ZMessageBoxIcon::Warning);
    }
    if (!in.ReadI32(layers))
        return stop();
    // Tested after all three are read. A negative value would turn into a huge one in the unsigned
    // products below.
    if (width < 0 || height < 0 || layers < 0)
    {
        in.FailAt(sizeAt, "a negative room size");
        return stop();
    }
    i32 roomCount = 0;
    in.Skip(16);
    const u32 roomCountAt = in.Offset();
    if (!in.ReadI32(roomCount))
        return stop();

    // Every room holds its position, entry count, the whole tile block and
    // four edges.
    const u64 roomHeadBytes = 12 + 4 * kEdgeBytes;
    // A first check with the smallest possible room; the full one follows once the size of the
    // tile block is known to fit.
    if (!in.FitsCount(roomCount, roomHeadBytes, roomCountAt, "more rooms than the file can hold"))
        return stop();
    const u64 cells = static_cast<u64>(width) * static_cast<u64>(height);
    const u64 recordBytes = static_cast<u64>(layers) * layout.tileBytes;
    // Divides instead of multiplying, since cells * recordBytes could overflow 64 bits and pass
    // for a small number. Once this holds, the product is no larger than the bytes left. A 32 x 26
    // room with 2 layers of 5 bytes takes 832 * 10 = 8320 bytes, and 8340 with its head.
    if (roomCount > 0 && recordBytes != 0 && cells > in.Left() / recordBytes)
    {
        in.FailAt(sizeAt, "a width x height x layers the file cannot hold");
        return stop();
    }
    if (!in.FitsCount(roomCount, roomHeadBytes + cells * recordBytes, roomCountAt, "more rooms than the file can hold"))
        return stop();

    // Centres a room of another size on the usual one. A width of 34 gives offset 1, so file
    // column 0 is dropped and column 1 becomes tile 0; a width of 30 gives -1, so column 0 becomes
    // tile 1 and the outer columns stay as they are.
    const i64 offsetX = (static_cast<i64>(width) - MapRoom::kWidth) / 2;
    const i64 offsetY = (static_cast<i64>(height) - MapRoom::kHeight) / 2;
    for (i32 r = 0; r < roomCount; ++r)
    {
        i32 x = 0, y = 0, entries = 0;
        in.ReadI32(x);
        in.ReadI32(y);
        const u32 entriesAt = in.Offset();
        in.ReadI32(entries);
        if (!in.FitsCount(entries, layout.entryBytes, entriesAt, "more entries than the file can hold"))
            return stop();
        // Looked up at first use and kept for this record. A second record at the same position
        // finds the same room: its entity ids are added to those there, while its tiles and edges
        // replace the earlier ones.
        MapRoom* room = nullptr;
        auto target = [&]() -> MapRoom& {
            if (!room)
                room = &GetRoom(x, y);
            return *room;
        };
        for (i32 e = 0; e < entries; ++e)
        {
            in.SkipText();
            in.SkipText();
            if (layout.HasThirdText())
                in.SkipText();
            u32 id = 0;
            if (!in.ReadU32(id))
                return stop();
            target().EntityIds.Add(id);
            in.Skip(8);
            if (layout.HasEntryExtra())
                in.Skip(8);
            if (in.Failed())
                return stop();
        }

        // Without layers the size check above lets any width and height through, and the loops
        // would run over all those cells with nothing to read.
        if (cells != 0 && layers != 0)
        {
            // The file holds tiles column by column, top to bottom, with the layers of a cell side
            // by side; the nesting must follow that.
            for (i32 fx = 0; fx < width; ++fx)
            {
                for (i32 fy = 0; fy < height; ++fy)
                {
                    for (i32 layer = 0; layer < layers; ++layer)
                    {
                        i8 column = 0, row = 0;
                        // Swatch and subpalette keep 0 when the file's version does not hold them.
                        u8 source = 0, swatch = 0, subpalette = 0;
                        in.ReadI8(column);
                        in.ReadI8(row);
                        in.ReadU8(source);
                        if (layout.HasSwatch())
                            in.ReadU8(swatch);
                        if (layout.HasSubpalette())
                            in.ReadU8(subpalette);
                        if (in.Failed())
                            return stop();
                        const i64 tx = fx - offsetX;
                        const i64 ty = fy - offsetY;
                        // Skipped only after the bytes are read, so the position in the file stays
                        // right for the next tile.
                        if (tx < 0 || tx >= MapRoom::kWidth || ty < 0 || ty >= MapRoom::kHeight ||
                            layer >= MapRoom::kLayers)
                            continue;
                        MapTile& tile = target().Tile(layer, static_cast<i32>(tx), static_cast<i32>(ty));
                        tile.Column = column;
                        tile.Row = row;
                        tile.Source = source;
                        tile.Swatch = swatch;
                        // Stored one higher than in the file, so 4 becomes 5, with 0 left for
                        // files that have no subpalettes. The value 255 is kept as it is.
                        tile.Subpalette = !layout.HasSubpalette() ? 0 : (subpalette == 255 ? 255 : subpalette + 1);
                    }
                }
            }
        }

        for (i32 side = 0; side < 4; ++side)
        {
            RoomEdge edge;
            if (!ReadEdge(in, edge))
                return stop();
            target().Edges[side] = edge;
        }
    }

    // Major version 2 has a block of 3072 bytes between rooms and areas. It is stepped over so
    // that the area count is read from the right place.
    if (major == 2 && !in.Skip(3072))
        return stop();

    Placements.Clear();
    i32 areaCount = 0;
    const u32 areaCountAt = in.Offset();
    in.ReadI32(areaCount);
    if (!in.FitsCount(areaCount, layout.areaBytes, areaCountAt, "more areas than the file can hold"))
        return stop();
    for (i32 a = 0; a < areaCount; ++a)
    {
        i32 x = 0, y = 0, w = 0, h = 0;
        in.ReadI32(x);
        in.ReadI32(y);
        in.ReadI32(w);
        in.ReadI32(h);
        MapPlacement area;
        area.Left = x;
        area.Top = y;
        // The file holds corner and size, the placement two corners: x 3 with w 2 gives Right 5.
        area.Right = WrappingAdd(x, w);
        area.Bottom = WrappingAdd(y, h);
        if (layout.HasAreaColour())
        {
            u8 hasColour = 0;
            u32 colour = 0;
            in.ReadU8(hasColour);
            in.ReadU32(colour);
            in.ReadText(area.Text);
            area.HasBackColour = hasColour != 0;
            // The top byte goes last: 0x80102030 is passed as 0x10, 0x20, 0x30, 0x80.
            area.BackColour = ZColor32(static_cast<u8>(colour >> 16), static_cast<u8>(colour >> 8),
                                       static_cast<u8>(colour), static_cast<u8>(colour >> 24));
        }
        if (in.Failed())
            return stop();
        // The text is XML without a root of its own, so it is parsed as content and its elements
        // become children of Data. The parsed elements are owned here and deleted afterwards.
        if (!area.Text.IsEmpty())
        {
            ZArray<ZXMLElement*> elements;
            ZXMLElement::ParseContent(elements, area.Text.GetText(), area.Text.Length(), nullptr);
            area.Data.AddChildrenFromXML(elements);
            ZXMLElement::DeleteAll(elements);
        }
        Placements.Add(area);
    }

    SubpaletteRemap.Clear();
    if (layout.HasRemap())
    {
        i32 pairs = 0;
        const u32 pairsAt = in.Offset();
        in.ReadI32(pairs);
        if (!in.FitsCount(pairs, 8, pairsAt, "more remap pairs than the file can hold"))
            return stop();
        for (i32 p = 0; p < pairs; ++p)
        {
            i32 selector = 0, subpalette = 0;
            in.ReadI32(selector);
            in.ReadI32(subpalette);
            if (in.Failed())
                return stop();
            // Both numbers go up by one, as the tiles' subpalettes do above, so the pair (3, 7) is
            // stored as 4 to 8.
            SubpaletteRemap.Insert(WrappingAdd(selector, 1), WrappingAdd(subpalette, 1));
        }
    }
    return true;
}

// ---- Breaking and crumbling tiles ---------------------------------------------

namespace
{
i32 FloorTile(f32 pixels)
{
    // Rounds down and not toward zero: -1 pixel is tile -1, in the room before. A plain cast would
    // give 0 and merge the two tiles around the edge.
    return static_cast<i32>(std::floor(pixels / 8.0f));
}

// Lets the world entity's loot fall at the centre of the block whose
// top-left tile is (x, y).
void DropBlockLoot(i32 x, i32 y)
{
    // Without the hook, a world entity or its loot component the block breaks without loot.
    if (!GameHooks().worldEntity)
        return;
    ZEntity* world = ComponentCast<ZEntity>(ResolveHandle(GameHooks().worldEntity()));
    LootComponent* loot = world ? world->GetComponent<LootComponent>() : nullptr;
    if (!loot)
        return;
    // A block is 2 x 2 tiles of 8 pixels, so its centre lies 8 pixels in from its corner: tile (4,
    // 6) gives (40, 56).
    const f32 at[2] = {8.0f * x + 8.0f, 8.0f * y + 8.0f};
    loot->Drop(0.0f, at);
}

f32 GameClock()
{
    return ZEntityHost::Get()->GetGameTime();
}
} // namespace

void RoomMap::MakeEmpty(MapTile& tile)
{
    tile.Column = -1;
    tile.Row = -1;
    tile.Source = kTileEmpty;
    tile.Swatch = 0;
}

// Widens an inclusive range to whole blocks of two tiles: 5 to 6 becomes 4 to 7, and -3 to -2
// becomes -4 to -1.
void RoomMap::AlignBlockRange(i32& lo, i32& hi)
{
    // Floor remainders: left of and above the room the blocks keep the even
    // grid (rooms are an even number of tiles wide and high).
    lo -= lo & 1;
    hi += 1 - (hi & 1);
}

void RoomMap::BreakSoftTiles(const ZVector2& centre, const ZVector2& halfExtents)
{
    i32 x0 = FloorTile(centre.x - halfExtents.x), y0 = FloorTile(centre.y - halfExtents.y);
    i32 x1 = FloorTile(centre.x + halfExtents.x), y1 = FloorTile(centre.y + halfExtents.y);
    AlignBlockRange(x0, x1);
    AlignBlockRange(y0, y1);
    for (i32 x = x0; x <= x1; ++x)
        for (i32 y = y0; y <= y1; ++y)
        {
            if (GetCollisionType(CurrentRoomX, CurrentRoomY, x, y) != PM_OTT_Soft)
                continue;
            // Queued as it stands, with the room it is relative to, so a room change before Update
            // does not shift it. Tile 33 in room 2 is turned into tile 1 of room 3 there.
            BrokenTiles.Add(BrokenTile{CurrentRoomX, CurrentRoomY, x, y});
            // One drop for each block, made by its top-left tile, and only when that tile itself
            // is soft.
            if (x % 2 == 0 && y % 2 == 0)
                DropBlockLoot(x, y);
        }
}

void RoomMap::BlowUpTiles(const ZVector2& centre, f32 radius)
{
    i32 x0 = FloorTile(centre.x - radius), y0 = FloorTile(centre.y - radius);
    i32 x1 = FloorTile(centre.x + radius), y1 = FloorTile(centre.y + radius);
    AlignBlockRange(x0, x1);
    AlignBlockRange(y0, y1);
    ZArray<BrokenTile> blocks;
    for (i32 bx = x0; bx <= x1; bx += 2)
        for (i32 by = y0; by <= y1; by += 2)
        {
            // Whole blocks are judged by their centre, so a blast does not cut one in half. At
            // (16, 16) the four nearest centres are about 11.3 pixels away: radius 12 takes all
            // four blocks, radius 11 none. A centre exactly at the radius counts.
            const f32 dx = 8.0f * bx + 8.0f - centre.x, dy = 8.0f * by + 8.0f - centre.y;
            if (std::sqrt(dx * dx + dy * dy) <= radius)
                blocks.Add(BrokenTile{CurrentRoomX, CurrentRoomY, bx, by});
        }
    for (u32 b = 0; b < blocks.Count(); ++b)
        for (i32 x = blocks[b].TileX; x <= blocks[b].TileX + 1; ++x)
            for (i32 y = blocks[b].TileY; y <= blocks[b].TileY + 1; ++y)
            {
                // The type is tested for each tile, so other tiles within a chosen block stay.
                const u8 type = GetCollisionType(CurrentRoomX, CurrentRoomY, x, y);
                if (type != PM_OTT_Soft && type != PM_OTT_Hard)
                    continue;
                BrokenTiles.Add(BrokenTile{CurrentRoomX, CurrentRoomY, x, y});
                if (x % 2 == 0 && y % 2 == 0)
                    DropBlockLoot(x, y);
            }
}

void RoomMap::CrumbleTiles(const ZVector3& centre, const ZVector3& halfExtents)
{
    i32 x0 = FloorTile(centre.x - halfExtents.x), y0 = FloorTile(centre.y - halfExtents.y);
    i32 x1 = FloorTile(centre.x + halfExtents.x), y1 = FloorTile(centre.y + halfExtents.y);
    AlignBlockRange(x0, x1);
    AlignBlockRange(y0, y1);
    for (i32 x = x0; x <= x1; ++x)
        for (i32 y = y0; y <= y1; ++y)
        {
            if (GetCollisionType(CurrentRoomX, CurrentRoomY, x, y) != PM_OTT_Crumbling)
                continue;
            // A tile already crumbling must not be added again: two entries would each advance it
            // and make it vanish too fast. The first entry's time is kept, so standing on it does
            // not delay it.
            bool known = false;
            for (u32 i = 0; i < CrumblingTiles.Count() && !known; ++i)
            {
                const CrumblingTile& c = CrumblingTiles[i];
                known = c.RoomX == CurrentRoomX && c.RoomY == CurrentRoomY && c.TileX == x && c.TileY == y;
            }
            if (!known)
                CrumblingTiles.Add(CrumblingTile{CurrentRoomX, CurrentRoomY, x, y, GameClock(), 3});
        }
}

void RoomMap::Update()
{
    const auto inArea = [this](i32 rx, i32 ry) {
        // The right and bottom bounds are exclusive. HasRoom is asked as well because GetRoom
        // below would otherwise make the missing room.
        return AreaRooms[0] <= rx && rx < AreaRooms[2] && AreaRooms[1] <= ry && ry < AreaRooms[3] && HasRoom(rx, ry);
    };
    bool changed = false;
    if (BrokenTiles.Count() != 0)
    {
        changed = true;
        for (u32 i = 0; i < BrokenTiles.Count(); ++i)
        {
            BrokenTile t = BrokenTiles[i];
            NormalizeCell(t.RoomX, t.RoomY, t.TileX, t.TileY);
            // A broken tile outside the current area is given up, as the whole queue is emptied
            // after the loop. A crumbling one there stays queued.
            if (!inArea(t.RoomX, t.RoomY))
                continue;
            MapTile& tile = GetRoom(t.RoomX, t.RoomY).Tile(1, t.TileX, t.TileY);
            // Recorded once: a tile broken twice in a step, or one whose
            // type came from the layer behind, is already empty here.
            if (tile.Source == kTileEmpty)
                continue;
            MakeEmpty(tile);
            // Broken tiles are handed to OpenedTiles; those that crumble away below are not.
            OpenedTiles::Record(*this, t.RoomX, t.RoomY, t.TileX, t.TileY);
        }
        BrokenTiles.Reset();
    }
    const f32 now = GameClock();
    for (u32 i = 0; i < CrumblingTiles.Count();)
    {
        CrumblingTile& c = CrumblingTiles[i];
        if (!(now - c.Time > 0.125f))
        {
            ++i;
            continue;
        }
        changed = true;
        i32 rx = c.RoomX, ry = c.RoomY, tx = c.TileX, ty = c.TileY;
        NormalizeCell(rx, ry, tx, ty);
        if (!inArea(rx, ry))
        {
            ++i;
            continue;
        }
        MapTile& tile = GetRoom(rx, ry).Tile(1, tx, ty);
        // Each wait of more than 0.125 s moves the tile to the next cell in its swatch row. Three
        // waits use up the steps and the fourth empties the tile, a little over half a second
        // after the first touch.
        if (c.StepsLeft >= 1)
        {
            tile.Column += 1;
            c.StepsLeft -= 1;
            c.Time = now;
            ++i;
        }
        else
        {
            MakeEmpty(tile);
            // The index stays, since the removal puts another entry in this place; c must not be
            // used after it.
            CrumblingTiles.RemoveAt(i);
        }
    }
    // One refresh for the whole step, however many tiles were changed.
    if (changed && GameHooks().refreshWorldLayer)
        GameHooks().refreshWorldLayer();
}
