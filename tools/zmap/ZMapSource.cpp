/*
 * Reads the text form of a map into a ZMapModel and writes such a model out as the game's binary
 * data. Parsing goes through one short-lived reader, which takes swatches first, then the legend
 * of tile characters, then the rest, because rooms look up the legend and the legend looks up
 * swatches. The first error ends the parse, and the caller's model is replaced only once the whole
 * source is accepted. Writing does no checks of its own and relies on the ranges enforced while
 * reading. Both halves share the order of room edges, the edge flag bits and the tile index
 * formula, so change these together.
 */
#include "zmap/ZMapSource.h"

#include <algorithm>
#include <cstring>

#include "zmap/ZBinaryOut.h"
#include "zpack/ZDataSource.h"

using namespace ZBinaryOut;

namespace
{
// Highest column, row, animation index or custom tile index a tile may hold, so 128 values from 0.
// Write stores each of them in one byte.
constexpr i32 kMaxCell = 127;

// The position in this list is the index into Room::edges, and Write puts the edges out in that
// same order. Reordering the names would therefore move edges to other sides in the written file.
const char* const kSides[4] = {"Top", "Bottom", "Left", "Right"};

// Names of swatches and sides match without regard to case, so "Cave" and "cave" count as
// duplicates.
bool SameName(const std::string& a, const std::string& b)
{
    return ZString(a.c_str()).EqualsNoCase(b.c_str());
}

// "RRGGBB" or "RRGGBBAA", with or without a leading "#", as 0xAARRGGBB.
bool ParseColour(const char* text, u32& out)
{
    if (*text == '#')
        ++text;
    // The length is checked before the digits, so at most eight of them reach the loop and v, at
    // four bits a digit, cannot overflow.
    const size_t n = std::strlen(text);
    if (n != 6 && n != 8)
        return false;
    u32 v = 0;
    for (const char* p = text; *p; ++p)
    {
        const char c = *p;
        u32 digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<u32>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<u32>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<u32>(c - 'A' + 10);
        else
            return false;
        v = v * 16 + digit;
    }
    // Six digits get full alpha: "112233" gives 0xFF112233. With eight, the alpha comes last in
    // the text and must move to the top byte: "11223380" is read as 0x11223380, and the two shifts
    // give 0x00112233 | 0x80000000 = 0x80112233.
    out = n == 6 ? (0xFF000000u | v) : ((v >> 8) | (v << 24));
    return true;
}

// Fills one model from one parsed source. It keeps references to what it was given, so those
// objects must outlive it, and its legend and duplicate checks build up as it goes, so use a new
// reader for each map. After a failed Run the model is half filled and must be thrown away, as
// Parse does.
class MapReader
{
public:
    MapReader(const ZDataSource& source, const ZSwatchLoader& loadSwatch, ZMapModel& model, ZString* error)
        : source(source), loadSwatch(loadSwatch), model(model), error(error)
    {
    }

    bool Run()
    {
        const EZNode& root = source.Root();
        if (!ZDataSource::IsNamed(root, "Map"))
            return source.Fail(root, "the top-level element must be <Map>", error);
        // The list holds nothing but its terminator: <Map> itself takes no keys.
        static const char* const kNoKeys[] = {nullptr};
        if (!source.CheckKeys(root, kNoKeys, error))
            return false;
        // Swatches, then the legend that names them, then the rest.
        for (const EZNode& child : root.GetChildren())
        {
            // Elements of other kinds are passed over here and in the next pass; the last pass is
            // the one that rejects unknown names. This lets swatches, tiles and rooms stand in any
            // order in the source.
            if (ZDataSource::IsNamed(child, "Swatch") && !Swatch(child))
                return false;
        }
        for (const EZNode& child : root.GetChildren())
        {
            if (ZDataSource::IsNamed(child, "Tile") && !LegendTile(child))
                return false;
        }
        for (const EZNode& child : root.GetChildren())
        {
            bool ok = true;
            // Both kinds were handled by the passes above; reading them again would fail as
            // duplicates.
            if (ZDataSource::IsNamed(child, "Swatch") || ZDataSource::IsNamed(child, "Tile"))
                continue;
            else if (ZDataSource::IsNamed(child, "Room"))
                ok = Room(child);
            else if (ZDataSource::IsNamed(child, "Area"))
                ok = Area(child);
            else if (ZDataSource::IsNamed(child, "Remap"))
                ok = Remap(child);
            else
                ok = source.Fail(child, "<Map> holds no <" + ZDataSource::NameOf(child) + ">", error);
            if (!ok)
                return false;
        }
        return true;
    }

private:
    bool Swatch(const EZNode& node)
    {
        static const char* const kKeys[] = {"Name", "Source", nullptr};
        std::string name, file;
        if (!source.CheckKeys(node, kKeys, error) || !source.ReadText(node, "Name", true, name, error) ||
            !source.ReadText(node, "Source", true, file, error))
            return false;
        for (const std::string& known : model.swatchNames)
            if (SameName(known, name))
                return source.Fail(node, "a second swatch named " + name, error);
        // A tile stores its swatch index in a u8, so 0 to 255 is all it can name. The test comes
        // before the swatch is added, so the 256th still fits and the 257th is refused.
        if (model.swatchNames.size() >= 256)
            return source.Fail(node, "a map holds at most 256 swatches", error);
        ZSwatchModel swatch;
        ZString why;
        if (!loadSwatch(file, swatch, &why))
            return source.Fail(node, "the swatch " + file + ": " + why.GetText(), error);
        // The three lists grow together, and only after the load succeeded, so one index fits them
        // all. Write puts out just that index and not the name, so the order of the <Swatch>
        // elements decides the numbers in the binary map.
        model.swatchNames.push_back(name);
        model.swatchSources.push_back(file);
        swatches.push_back(swatch);
        return true;
    }

    bool LegendTile(const EZNode& node)
    {
        static const char* const kKeys[] = {"Char",      "Empty",  "Swatch",     "Column", "Row",
                                            "Animation", "Custom", "Subpalette", nullptr};
        std::string ch;
        if (!source.CheckKeys(node, kKeys, error) || !source.ReadText(node, "Char", true, ch, error))
            return false;
        // This counts bytes: a character that is encoded in more than one byte is refused, because
        // both the legend and the rows of a layer work byte by byte.
        if (ch.size() != 1)
            return source.Fail(node, "Char must be one character", error);
        // The cast keeps bytes above 127 as indices 128 to 255; a plain char could be negative
        // there.
        const u8 c = static_cast<u8>(ch[0]);
        if (hasLegend[c])
            return source.Fail(node, "the character \"" + ch + "\" has a <Tile> already", error);

        ZMapModel::Tile tile;
        bool empty = false;
        if (!source.ReadBool(node, "Empty", false, empty, error))
            return false;
        // Either key alone marks the tile as a cell. The reads below then require both, so a
        // missing partner is reported by name.
        const bool cell = ZDataSource::Value(node, "Column") || ZDataSource::Value(node, "Row");
        const bool animation = ZDataSource::Value(node, "Animation") != nullptr;
        const bool custom = ZDataSource::Value(node, "Custom") != nullptr;
        // The four forms exclude one another. Column with Animation adds up to 2 and no form at
        // all to 0, and both are refused. Empty="false" adds nothing, so it may stand beside
        // another form.
        if (static_cast<int>(empty) + static_cast<int>(cell) + static_cast<int>(animation) + static_cast<int>(custom) != 1)
            return source.Fail(node, "a <Tile> is one of: Empty, Column and Row, Animation, Custom", error);
        if (empty)
        {
            if (ZDataSource::Value(node, "Swatch") || ZDataSource::Value(node, "Subpalette"))
                return source.Fail(node, "an empty tile has no swatch or subpalette", error);
            // The tile keeps the defaults of ZMapModel::Tile, which stand for an empty one.
            // hasLegend is still set, so that rows may use the character.
            legend[c] = tile;
            hasLegend[c] = true;
            return true;
        }

        std::string swatchName;
        if (!source.ReadText(node, "Swatch", true, swatchName, error))
            return false;
        i32 index = -1;
        // The loop can run on without a break, since Swatch() refused names that are already known
        // and so at most one matches.
        for (size_t i = 0; i < model.swatchNames.size(); ++i)
            if (SameName(model.swatchNames[i], swatchName))
                index = static_cast<i32>(i);
        if (index < 0)
            return source.Fail(node, "no <Swatch> is named " + swatchName, error);
        // The reference stays valid because the first pass has loaded the swatches and the vector
        // no longer grows.
        const ZSwatchModel& swatch = swatches[static_cast<size_t>(index)];
        tile.swatch = static_cast<u8>(index);

        if (cell)
        {
            i64 column = 0, row = 0;
            if (!source.ReadInt(node, "Column", 0, kMaxCell, true, column, error) ||
                !source.ReadInt(node, "Row", 0, kMaxCell, true, row, error))
                return false;
            // The fixed limit above is not enough, as a swatch may be smaller. With 8 columns and
            // 4 rows, (7, 3) is the last cell and (8, 0) is refused.
            if (column >= swatch.columns || row >= swatch.rows)
                return source.Fail(node, "the cell (" + std::to_string(column) + ", " + std::to_string(row) +
                                             ") lies outside the swatch's " + std::to_string(swatch.columns) + " x " +
                                             std::to_string(swatch.rows) + " cells", error);
            tile.source = 0;
            tile.column = static_cast<i32>(column);
            tile.row = static_cast<i32>(row);
        }
        else
        {
            // Empty and cell tiles are dealt with by now, so exactly one of the two keys is
            // present and the one chosen here has a value to build the string from.
            const std::string name = ZDataSource::Value(node, animation ? "Animation" : "Custom");
            const i32 found = animation ? swatch.FindAnimation(name) : swatch.FindCustomTile(name);
            if (found < 0)
                return source.Fail(node, std::string("the swatch ") + swatchName + " has no " +
                                             (animation ? "animation " : "custom tile ") + name, error);
            if (found > kMaxCell)
                return source.Fail(node, "a map can name only the first 128 animations or custom tiles", error);
            // The source tells how to read the column: 0 for a cell of the swatch, 1 for an index
            // among its animations, 2 for one among its custom tiles.
            tile.source = animation ? 1 : 2;
            tile.column = found;
            // The row counts only for cells; -1 would make the tile empty.
            tile.row = 0;
        }
        // 255 stands for a tile without the key. It lies outside the accepted range of 0 to 253,
        // so a source cannot ask for it by number.
        i64 subpalette = 255;
        if (!source.ReadInt(node, "Subpalette", 0, 253, false, subpalette, error))
            return false;
        tile.subpalette = static_cast<u8>(subpalette);
        legend[c] = tile;
        hasLegend[c] = true;
        return true;
    }

    bool Room(const EZNode& node)
    {
        static const char* const kKeys[] = {"X", "Y", nullptr};
        ZMapModel::Room room;
        i64 x = 0, y = 0;
        // The bounds span the whole i32 range. The lowest is spelled as -2147483647 - 1, and
        // reading into an i64 lets the range check come before the cast.
        if (!source.CheckKeys(node, kKeys, error) ||
            !source.ReadInt(node, "X", -0x7FFFFFFFll - 1, 0x7FFFFFFF, true, x, error) ||
            !source.ReadInt(node, "Y", -0x7FFFFFFFll - 1, 0x7FFFFFFF, true, y, error))
            return false;
        room.x = static_cast<i32>(x);
        room.y = static_cast<i32>(y);
        // Coordinates identify a room within the map, so a repeated pair is an error even if the
        // contents are the same.
        for (const ZMapModel::Room& other : model.rooms)
            if (other.x == room.x && other.y == room.y)
                return source.Fail(node, "the room (" + std::to_string(x) + ", " + std::to_string(y) +
                                             ") is listed twice", error);
        // These marks belong to one room and catch a side or layer given twice. A side or layer
        // that is left out is no error: it keeps the defaults of the model.
        bool sides[4] = {false, false, false, false};
        bool layers[ZMapModel::kLayers] = {false, false, false};
        for (const EZNode& child : node.GetChildren())
        {
            bool ok = true;
            if (ZDataSource::IsNamed(child, "Entity"))
                ok = Entity(child, room);
            else if (ZDataSource::IsNamed(child, "Edge"))
                ok = Edge(child, room, sides);
            else if (ZDataSource::IsNamed(child, "Layer"))
                ok = Layer(child, room, layers);
            else
                ok = source.Fail(child, "<Room> holds no <" + ZDataSource::NameOf(child) + ">", error);
            if (!ok)
                return false;
        }
        // The room joins the model once its children are read, so the duplicate search above sees
        // finished rooms only.
        model.rooms.push_back(room);
        return true;
    }

    bool Entity(const EZNode& node, ZMapModel::Room& room)
    {
        static const char* const kKeys[] = {"Id", nullptr};
        i64 id = 0;
        if (!source.CheckKeys(node, kKeys, error) || !source.ReadInt(node, "Id", 0, 0xFFFFFFFFll, true, id, error))
            return false;
        // Ids cover the full u32 range, which is why they are read through an i64. They stay in
        // source order, and repeats are kept.
        room.entityIds.push_back(static_cast<u32>(id));
        return true;
    }

    bool Edge(const EZNode& node, ZMapModel::Room& room, bool (&sides)[4])
    {
        static const char* const kKeys[] = {"Side",        "Kind",        "TargetRoomX", "TargetRoomY", "TargetMap",
                                            "TargetEntry", "ExitPointX",  "ExitPointY",  "Door",        nullptr};
        std::string side;
        if (!source.CheckKeys(node, kKeys, error) || !source.ReadText(node, "Side", true, side, error))
            return false;
        i32 index = -1;
        for (i32 i = 0; i < 4; ++i)
            if (SameName(side, kSides[i]))
                index = i;
        if (index < 0)
            return source.Fail(node, "Side must be Top, Bottom, Left or Right", error);
        if (sides[index])
            return source.Fail(node, "a second <Edge> for the side " + side, error);
        sides[index] = true;

        ZMapModel::Edge edge;
        if (const char* kind = ZDataSource::Value(node, "Kind"))
        {
            i64 number = 0;
            // The names are tried before the number, so "Scroll" and "1" give the same kind.
            // ReadInt gets no error target here, because its message would not mention the two
            // names; the one below does.
            if (ZString(kind).EqualsNoCase("Snap"))
                edge.kind = 0;
            else if (ZString(kind).EqualsNoCase("Scroll"))
                edge.kind = 1;
            else if (source.ReadInt(node, "Kind", 0, 255, true, number, nullptr))
                edge.kind = static_cast<u8>(number);
            else
                return source.Fail(node, "Kind must be Snap, Scroll or a number from 0 to 255", error);
        }
        const i64 lowest = -0x7FFFFFFFll - 1, highest = 0x7FFFFFFF;
        const bool roomX = ZDataSource::Value(node, "TargetRoomX"), roomY = ZDataSource::Value(node, "TargetRoomY");
        // One flag bit covers both coordinates, and Write puts out both or neither, so half a pair
        // has no form in the file.
        if (roomX != roomY)
            return source.Fail(node, "TargetRoomX and TargetRoomY go together", error);
        if (roomX)
        {
            i64 tx = 0, ty = 0;
            if (!source.ReadInt(node, "TargetRoomX", lowest, highest, true, tx, error) ||
                !source.ReadInt(node, "TargetRoomY", lowest, highest, true, ty, error))
                return false;
            // The flags tell which optional fields are present: 1 for the target room, 2 for the
            // target map, 4 for the target entry, 8 for the exit point. Write tests the same bits,
            // so a field set without its bit would be lost.
            edge.flags |= 1;
            edge.targetRoomX = static_cast<i32>(tx);
            edge.targetRoomY = static_cast<i32>(ty);
        }
        if (ZDataSource::Value(node, "TargetMap"))
        {
            edge.flags |= 2;
            edge.targetMap = ZDataSource::Value(node, "TargetMap");
        }
        if (ZDataSource::Value(node, "TargetEntry"))
        {
            edge.flags |= 4;
            edge.targetEntry = ZDataSource::Value(node, "TargetEntry");
        }
        const bool exitX = ZDataSource::Value(node, "ExitPointX"), exitY = ZDataSource::Value(node, "ExitPointY");
        if (exitX != exitY)
            return source.Fail(node, "ExitPointX and ExitPointY go together", error);
        if (exitX)
        {
            i64 ex = 0, ey = 0;
            if (!source.ReadInt(node, "ExitPointX", lowest, highest, true, ex, error) ||
                !source.ReadInt(node, "ExitPointY", lowest, highest, true, ey, error))
                return false;
            edge.flags |= 8;
            edge.exitPointX = static_cast<i32>(ex);
            edge.exitPointY = static_cast<i32>(ey);
        }
        bool door = false;
        if (!source.ReadBool(node, "Door", false, door, error))
            return false;
        if (door)
        {
            // The game takes an edge for a door only with all three targets.
            if ((edge.flags & 7) != 7)
                return source.Fail(node, "a door edge needs TargetMap, TargetRoomX/TargetRoomY and TargetEntry", error);
            // The door bit has no data of its own. Added to the three target bits it gives 1 + 2 +
            // 4 + 16 = 23, or 31 with an exit point.
            edge.flags |= 16;
        }
        room.edges[index] = edge;
        return true;
    }

    bool Layer(const EZNode& node, ZMapModel::Room& room, bool (&layers)[ZMapModel::kLayers])
    {
        static const char* const kKeys[] = {"Index", nullptr};
        static const char* const kRowKeys[] = {"Tiles", nullptr};
        i64 layer = 0;
        if (!source.CheckKeys(node, kKeys, error) ||
            !source.ReadInt(node, "Index", 0, ZMapModel::kLayers - 1, true, layer, error))
            return false;
        // ReadInt has limited the index to the layers that exist, which makes it fit to index the
        // marks.
        if (layers[layer])
            return source.Fail(node, "a second <Layer> " + std::to_string(layer), error);
        layers[layer] = true;
        i32 ty = 0;
        for (const EZNode& row : node.GetChildren())
        {
            if (!ZDataSource::IsNamed(row, "Row"))
                return source.Fail(row, "<Layer> holds no <" + ZDataSource::NameOf(row) + ">", error);
            std::string tiles;
            if (!source.CheckKeys(row, kRowKeys, error) || !source.ReadText(row, "Tiles", true, tiles, error))
                return false;
            // This must come before the tiles are stored: a 27th row would have ty = 26 and land
            // in the next column, or past the end of the array in the last one.
            if (ty >= ZMapModel::kHeight)
                return source.Fail(row, "a layer has 26 rows", error);
            if (tiles.size() != static_cast<size_t>(ZMapModel::kWidth))
                return source.Fail(row, "the row has " + std::to_string(tiles.size()) + " tiles, not 32", error);
            for (i32 tx = 0; tx < ZMapModel::kWidth; ++tx)
            {
                const u8 c = static_cast<u8>(tiles[static_cast<size_t>(tx)]);
                if (!hasLegend[c])
                    return source.Fail(row, std::string("the character \"") + tiles[static_cast<size_t>(tx)] +
                                                "\" has no <Tile> in the legend", error);
                // Tiles lie layer by layer, then column by column, with the rows of a column side
                // by side. For layer 1, tx 2, ty 3 the index is (1 * 32 + 2) * 26 + 3 = 887. The
                // legend entry is copied, so the room does not depend on the reader afterwards.
                room.tiles[static_cast<size_t>((layer * ZMapModel::kWidth + tx) * ZMapModel::kHeight + ty)] =
                    legend[c];
            }
            ++ty;
        }
        // Too many rows were refused in the loop, so this catches layers that are too short,
        // including one with no rows.
        if (ty != ZMapModel::kHeight)
            return source.Fail(node, "the layer has " + std::to_string(ty) + " rows, not 26", error);
        return true;
    }

    bool Area(const EZNode& node)
    {
        static const char* const kKeys[] = {"X", "Y", "Width", "Height", "BackColour", nullptr};
        const i64 lowest = -0x7FFFFFFFll - 1, highest = 0x7FFFFFFF;
        i64 x = 0, y = 0, w = 0, h = 0;
        // The order of the reads matters: the limits for Width and Height use x and y, which must
        // be read by then. They keep x + width and y + height within an i32. For x = 100 the
        // widest area is 2147483547; for a negative x, highest - x exceeds highest and the minimum
        // holds the limit there. The subtraction is done in i64 and cannot overflow.
        if (!source.CheckKeys(node, kKeys, error) || !source.ReadInt(node, "X", lowest, highest, true, x, error) ||
            !source.ReadInt(node, "Y", lowest, highest, true, y, error) ||
            !source.ReadInt(node, "Width", 1, std::min(highest, highest - x), true, w, error) ||
            !source.ReadInt(node, "Height", 1, std::min(highest, highest - y), true, h, error))
            return false;
        ZMapModel::Area area;
        area.x = static_cast<i32>(x);
        area.y = static_cast<i32>(y);
        area.width = static_cast<i32>(w);
        area.height = static_cast<i32>(h);
        if (const char* colour = ZDataSource::Value(node, "BackColour"))
        {
            if (!ParseColour(colour, area.backColour))
                return source.Fail(node, "BackColour must be RRGGBB or RRGGBBAA in hexadecimal digits", error);
            area.hasBackColour = true;
        }
        ZString why;
        // The child elements are the area's metadata. They are carried along as text and their
        // names are not checked here, unlike the children of <Map>, <Room> and <Layer>.
        if (!ZDataSource::ChildrenAsText(node, area.text, &why))
            return source.Fail(node, std::string("the metadata cannot be written: ") + why.GetText(), error);
        model.areas.push_back(area);
        return true;
    }

    bool Remap(const EZNode& node)
    {
        static const char* const kKeys[] = {"Selector", "Subpalette", nullptr};
        i64 selector = 0, subpalette = 0;
        if (!source.CheckKeys(node, kKeys, error) || !source.ReadInt(node, "Selector", 0, 253, true, selector, error) ||
            !source.ReadInt(node, "Subpalette", 0, 254, true, subpalette, error))
            return false;
        // A selector may be remapped once. Several selectors may share a subpalette, and the pairs
        // stay in source order.
        for (const auto& pair : model.remap)
            if (pair.first == selector)
                return source.Fail(node, "a second <Remap> of the selector " + std::to_string(selector), error);
        model.remap.emplace_back(static_cast<i32>(selector), static_cast<i32>(subpalette));
        return true;
    }

    const ZDataSource& source;
    const ZSwatchLoader& loadSwatch;
    ZMapModel& model;
    ZString* error;
    // Loaded swatches, at the same indices as model.swatchNames. They serve to check the legend
    // and are dropped with the reader.
    std::vector<ZSwatchModel> swatches;
    // Indexed by the byte that stands for the tile in a row, hence 256 entries.
    ZMapModel::Tile legend[256];
    // Tells a character without a <Tile> from one declared empty, since both have the same default
    // tile in the legend.
    bool hasLegend[256] = {};
};
} // namespace

bool ZMapSource::Parse(const char* text, u32 length, const ZSwatchLoader& loadSwatch, ZMapModel& out, ZString* error)
{
    ZDataSource source;
    if (!source.Parse(text, length, error))
        return false;
    // The reader works on a local model, so on failure the caller's map is left as it was.
    ZMapModel model;
    MapReader reader(source, loadSwatch, model, error);
    if (!reader.Run())
        return false;
    out = model;
    return true;
}

// The layout has no tags or offsets, so a reader must take the fields in exactly this order, with
// a count ahead of each list. Earlier contents of the vector are dropped.
void ZMapSource::Write(const ZMapModel& map, std::vector<u8>& out)
{
    out.clear();
    PutU8(out, 4);
    PutU8(out, 4);
    PutI32(out, ZMapModel::kWidth);
    PutI32(out, ZMapModel::kHeight);
    PutI32(out, ZMapModel::kLayers);
    out.insert(out.end(), 16, 0);
    PutI32(out, static_cast<i32>(map.rooms.size()));
    for (const ZMapModel::Room& room : map.rooms)
    {
        PutI32(out, room.x);
        PutI32(out, room.y);
        PutI32(out, static_cast<i32>(room.entityIds.size()));
        for (u32 id : room.entityIds)
        {
            // Three texts the game skips, the id, two values and a block it
            // does not keep.
            PutText(out, "");
            PutText(out, "");
            PutText(out, "");
            PutU32(out, id);
            PutF32(out, 0.0f);
            PutF32(out, 0.0f);
            out.insert(out.end(), 8, 0);
        }
        // The file goes by column, then row, then layer, so the layers of one cell stand together
        // at five bytes a tile. The model keeps whole layers apart instead, so the tiles cannot be
        // copied out as one block.
        for (i32 tx = 0; tx < ZMapModel::kWidth; ++tx)
        {
            for (i32 ty = 0; ty < ZMapModel::kHeight; ++ty)
            {
                for (i32 layer = 0; layer < ZMapModel::kLayers; ++layer)
                {
                    const ZMapModel::Tile& tile =
                        room.tiles[static_cast<size_t>((layer * ZMapModel::kWidth + tx) * ZMapModel::kHeight + ty)];
                    PutU8(out, static_cast<u8>(tile.column));
                    // The cast keeps the low byte: a row of -1, which marks an empty tile, goes
                    // out as 255.
                    PutU8(out, static_cast<u8>(tile.row));
                    PutU8(out, tile.source);
                    PutU8(out, tile.swatch);
                    PutU8(out, tile.subpalette);
                }
            }
        }
        // Sides without an <Edge> are written too, since position alone tells the sides apart.
        // Kind and flags come first so that a reader knows what follows: flags 9 means a target
        // room and an exit point, 2 + 8 + 8 = 18 bytes in all.
        for (const ZMapModel::Edge& edge : room.edges)
        {
            PutU8(out, edge.kind);
            PutU8(out, edge.flags);
            if (edge.flags & 1)
            {
                PutI32(out, edge.targetRoomX);
                PutI32(out, edge.targetRoomY);
            }
            if (edge.flags & 2)
                PutText(out, edge.targetMap);
            if (edge.flags & 4)
                PutText(out, edge.targetEntry);
            if (edge.flags & 8)
            {
                PutI32(out, edge.exitPointX);
                PutI32(out, edge.exitPointY);
            }
        }
    }
    PutI32(out, static_cast<i32>(map.areas.size()));
    for (const ZMapModel::Area& area : map.areas)
    {
        PutI32(out, area.x);
        PutI32(out, area.y);
        PutI32(out, area.width);
        PutI32(out, area.height);
        // The colour follows even when the flag is 0, so the text starts at the same offset in
        // each area record.
        PutU8(out, area.hasBackColour ? 1 : 0);
        PutU32(out, area.backColour);
        PutText(out, area.text);
    }
    // The count is written even when there are no remaps, so the list ends the data in either
    // case.
    PutI32(out, static_cast<i32>(map.remap.size()));
    for (const auto& pair : map.remap)
    {
        PutI32(out, pair.first);
        PutI32(out, pair.second);
    }
}
