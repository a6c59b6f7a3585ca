/*
 * Loads the three parts of a tile swatch, its type grid, animations and custom tiles, and answers
 * which cell a custom tile stands for and which type a cell has. Each part is loaded on its own: a
 * file's bytes go to the matching bytes reader, which empties that part, reads it through
 * WorldFileReader and keeps it only if the whole reading succeeds. On a fault the part stays
 * empty, one line is logged and the reader returns false. Counts are checked against the file's
 * size before anything is read by them.
 */
#include "game/world/TileSwatch.h"

#include <cstdio>
#include <cstdlib>

#include "core/ZLog.h"
#include "core/ZStreamMgr.h"
#include "core/ZXMLElement.h"
#include "game/world/WorldFileReader.h"

namespace
{
// Smallest records: an animation without name or frames (name length,
// frame count, period, random-phase byte), a frame, a custom tile without
// texts or states (two text lengths, state count), a state without texts
// (two text lengths, cell).
constexpr u64 kAnimationBytes = 4 + 4 + 4 + 1;
// Column and row, two i32, as ReadCell reads them.
constexpr u64 kFrameBytes = 8;
constexpr u64 kCustomTileBytes = 4 + 4 + 4;
constexpr u64 kStateBytes = 4 + 4 + 8;

void LogFault(const WorldFileReader& in, const char* name, const char* what)
{
    // A long file name is cut off here, since snprintf writes at most 511 characters and the
    // terminator.
    char line[512];
    std::snprintf(line, sizeof(line), "TileSwatch: %s is damaged at byte %u (%s); its %s are left empty.",
                  name ? name : "(unnamed)", in.FaultOffset(), in.Fault(), what);
    ZLog::LogLine(line);
}

// One child of data per element of the XML content text.
void ParseProperties(const ZString& text, EZNode& data)
{
    if (text.IsEmpty())
        return;
    ZArray<ZXMLElement*> elements;
    ZXMLElement::ParseContent(elements, text.GetText(), text.Length(), nullptr);
    data.AddChildrenFromXML(elements);
    // The elements are needed until the children have been built from them, so they are deleted
    // last.
    ZXMLElement::DeleteAll(elements);
}

// Column comes first in the file, then row. The callers ignore the result and ask the reader's
// Failed() instead.
bool ReadCell(WorldFileReader& in, TileCell& cell)
{
    return in.ReadI32(cell.Column) && in.ReadI32(cell.Row);
}

typedef bool (*BytesReader)(const u8*, u32, const char*, TileSwatch&);

// A file found through the stream manager, handed to a bytes reader; a
// missing file changes nothing.
void ReadThroughStreams(const char* fileName, TileSwatch& swatch, BytesReader reader)
{
    char* buffer = nullptr;
    // Stays negative if ReadFile sets no size, which counts as a missing file below.
    i32 size = -1;
    ZStreamMgr::GetInstance()->ReadFile(fileName ? fileName : "", &buffer, &size);
    if (!buffer || size < 0)
    {
        std::free(buffer);
        return;
    }
    // The result can be dropped because the reader has already logged its fault. The buffer is
    // freed right after, so the swatch must not keep pointers into it.
    reader(reinterpret_cast<const u8*>(buffer), static_cast<u32>(size), fileName, swatch);
    std::free(buffer);
}
} // namespace

// Picks state 1 when the tile's own properties hold one of the four flags, else state 0. With
// VKill and three states the cell is that of States[1]; with VKill and a single state it falls
// back to States[0]. Without states it returns false and leaves column and row untouched.
bool ParseTileFlag(const CustomTile& tile, i32& column, i32& row)
{
    static const ZHashedString s_noClimb("NoClimb");
    static const ZHashedString s_noEffects("NoEffects");
    static const ZHashedString s_vKill("VKill");
    static const ZHashedString s_hKill("HKill");
    const u32 count = tile.States.Count();
    if (count == 0)
        return false;
    u32 index = 0;
    const EZNode& data = tile.Data;
    if (!data.FindChild(0, s_noClimb).IsNull() || !data.FindChild(0, s_noEffects).IsNull() ||
        !data.FindChild(0, s_vKill).IsNull() || !data.FindChild(0, s_hKill).IsNull())
        index = 1;
    // A tile lacking the state the rule picks shows its first one.
    if (index >= count)
        index = 0;
    column = tile.States[index].Cell.Column;
    row = tile.States[index].Cell.Row;
    return true;
}

// The grid is stored column by column, GridStride cells to a column: with a stride of 16, column
// 3, row 5 is byte 3 * 16 + 5 = 53. An empty grid has stride 0, so the range test turns down every
// cell.
u8 TileSwatch::GetCellType(i32 column, i32 row) const
{
    if (column < 0 || row < 0 || column >= GridColumns || row >= GridStride)
        return PM_OTT_None;
    const u64 index = static_cast<u64>(column) * static_cast<u64>(GridStride) + static_cast<u64>(row);
    return index < TypeGrid.Count() ? TypeGrid[static_cast<u32>(index)] : static_cast<u8>(PM_OTT_None);
}

void TileSwatch::ReadTypeGrid(const char* fileName, TileSwatch& swatch)
{
    ReadThroughStreams(fileName, swatch, &ReadTypeGridBytes);
}

void TileSwatch::ReadAnimations(const char* fileName, TileSwatch& swatch)
{
    ReadThroughStreams(fileName, swatch, &ReadAnimationBytes);
}

void TileSwatch::ReadCustomTiles(const char* fileName, TileSwatch& swatch)
{
    ReadThroughStreams(fileName, swatch, &ReadCustomTileBytes);
}

bool TileSwatch::ReadTypeGridBytes(const u8* bytes, u32 size, const char* nameForLog, TileSwatch& swatch)
{
    swatch.TypeGrid.Clear();
    swatch.GridStride = 0;
    swatch.GridColumns = 0;

    WorldFileReader in(bytes, size);
    i32 stride = 0, columns = 0;
    in.Skip(2);
    // Remembered so that a bad size is reported where it stands, not after it.
    const u32 sizeAt = in.Offset();
    in.ReadI32(stride);
    in.ReadI32(columns);
    // The grid's bytes, stride x columns, must all be in the file.
    if (!in.Failed() && (stride < 0 || columns < 0))
        in.FailAt(sizeAt, "a negative grid size");
    // Multiplied in 64 bits: 65536 x 65536 would not fit in an i32.
    in.FitsCount(static_cast<i64>(stride) * static_cast<i64>(columns), 1, sizeAt, "a grid larger than the file");
    if (in.Failed())
    {
        LogFault(in, nameForLog, "type grid");
        return false;
    }
    const u32 total = static_cast<u32>(static_cast<i64>(stride) * static_cast<i64>(columns));
    swatch.TypeGrid.Resize(total);
    for (u32 i = 0; i < total; ++i)
        in.ReadU8(swatch.TypeGrid[i]);
    // Set only once the bytes are in, so a failed reading keeps the zeros from the start and
    // GetCellType gives None.
    swatch.GridStride = stride;
    swatch.GridColumns = columns;
    return true;
}

bool TileSwatch::ReadAnimationBytes(const u8* bytes, u32 size, const char* nameForLog, TileSwatch& swatch)
{
    swatch.Animations.Clear();

    WorldFileReader in(bytes, size);
    in.Skip(2);
    i32 count = 0;
    const u32 countAt = in.Offset();
    in.ReadI32(count);
    in.FitsCount(count, kAnimationBytes, countAt, "more animations than the file can hold");
    for (i32 i = 0; i < count && !in.Failed(); ++i)
    {
        TileAnimation animation;
        in.ReadText(animation.Name);
        i32 frames = 0;
        const u32 framesAt = in.Offset();
        in.ReadI32(frames);
        // Once this passes, the file holds 8 bytes for each frame, so the frame loop needs no
        // check of its own.
        if (!in.FitsCount(frames, kFrameBytes, framesAt, "more frames than the file can hold"))
            break;
        for (i32 f = 0; f < frames; ++f)
        {
            TileCell cell;
            ReadCell(in, cell);
            animation.Frames.Add(cell);
        }
        u8 random = 0;
        in.ReadF32(animation.Period);
        in.ReadU8(random);
        animation.RandomPhase = random != 0;
        if (!in.Failed())
            swatch.Animations.Add(animation);
    }
    if (in.Failed())
    {
        // Map tiles name an animation by its index, so the list is kept in file order and whole,
        // or not at all.
        swatch.Animations.Clear();
        LogFault(in, nameForLog, "animations");
        return false;
    }
    return true;
}

bool TileSwatch::ReadCustomTileBytes(const u8* bytes, u32 size, const char* nameForLog, TileSwatch& swatch)
{
    swatch.CustomTiles.Clear();

    WorldFileReader in(bytes, size);
    in.Skip(2);
    i32 count = 0;
    const u32 countAt = in.Offset();
    in.ReadI32(count);
    in.FitsCount(count, kCustomTileBytes, countAt, "more custom tiles than the file can hold");
    for (i32 i = 0; i < count && !in.Failed(); ++i)
    {
        CustomTile tile;
        in.ReadText(tile.Name);
        in.ReadText(tile.Properties);
        i32 states = 0;
        const u32 statesAt = in.Offset();
        in.ReadI32(states);
        if (!in.FitsCount(states, kStateBytes, statesAt, "more states than the file can hold"))
            break;
        for (i32 s = 0; s < states && !in.Failed(); ++s)
        {
            CustomTileState state;
            in.ReadText(state.Name);
            in.ReadText(state.Properties);
            ReadCell(in, state.Cell);
            // Leaves before the property text of a state that was cut short is parsed.
            if (in.Failed())
                break;
            ParseProperties(state.Properties, state.Data);
            tile.States.Add(state);
        }
        if (in.Failed())
            break;
        // Fills the children in which ParseTileFlag looks for its flags; the states' own
        // properties play no part there.
        ParseProperties(tile.Properties, tile.Data);
        swatch.CustomTiles.Add(tile);
    }
    if (in.Failed())
    {
        swatch.CustomTiles.Clear();
        LogFault(in, nameForLog, "custom tiles");
        return false;
    }
    return true;
}
