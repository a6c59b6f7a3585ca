/*
 * Turns a swatch source into a ZSwatchModel and writes that model out as three byte streams. Parse
 * hands the element tree to a SwatchReader, which goes over the root's children three times: types
 * fill the legend, rows are translated through it, and animations and custom tiles are checked
 * against the finished grid size. The reader works on a local model that reaches the caller only
 * when the whole source has passed. The writers take such a model and put counts or sizes ahead of
 * the data they cover.
 */
#include "zmap/ZSwatchSource.h"

#include "core/ZHashedString.h"
#include "physics/TileTypes.h"
#include "zmap/ZBinaryOut.h"
#include "zpack/ZDataSource.h"

using namespace ZBinaryOut;

namespace
{
// Names differing only in case count as duplicates, because both Find methods compare through
// this.
bool SameName(const std::string& a, const std::string& b)
{
    return ZString(a.c_str()).EqualsNoCase(b.c_str());
}

// The code of a type name written without its "PM_OTT_" prefix, or -1.
i32 TypeCode(const std::string& name)
{
    const std::string full = "PM_OTT_" + name;
    // Tries each value a type byte can hold. Codes without a text are skipped, and the lowest code
    // wins if two share one.
    for (i32 code = 0; code < 256; ++code)
    {
        const char* text = TileTypeText(static_cast<u8>(code));
        if (text && ZString(text).EqualsNoCase(full.c_str()))
            return code;
    }
    return -1;
}

// Whether the properties name one of the restrictions that make a custom
// tile show its second state.
bool NamesRestriction(const EZNode& properties)
{
    // Presence alone counts; the value given to the restriction is not looked at.
    for (const char* name : {"NoClimb", "NoEffects", "VKill", "HKill"})
        if (!properties.FindChild(0, ZHashedString(name)).IsNull())
            return true;
    return false;
}

// Keeps references to the source and the model, so both must outlive it. One reader serves one
// Run, since rows and the model's lists are appended to and not cleared first.
class SwatchReader
{
public:
    SwatchReader(const ZDataSource& source, ZSwatchModel& model, ZString* error)
        : source(source), model(model), error(error)
    {
    }

    // Stops at the first broken rule and leaves the model partly filled, which is why Parse gives
    // it a model of its own.
    bool Run()
    {
        const EZNode& root = source.Root();
        if (!ZDataSource::IsNamed(root, "Swatch"))
            return source.Fail(root, "the top-level element must be <Swatch>", error);
        static const char* const kRootKeys[] = {"Sheet", nullptr};
        if (!source.CheckKeys(root, kRootKeys, error) || !source.ReadText(root, "Sheet", false, model.sheet, error))
            return false;
        // Kept in the model because CheckSheet reports this line after the parsed source is gone.
        model.sheetLine = source.LineOf(root);
        // -1 marks a character without a type; 0 cannot, as it is a valid code.
        for (i32& entry : legend)
            entry = -1;
        // The legend first, so rows may come before or after it.
        for (const EZNode& child : root.GetChildren())
        {
            if (ZDataSource::IsNamed(child, "Type") && !Type(child))
                return false;
        }
        // Unknown elements are refused in this pass, so the last pass can ignore whatever it does
        // not match.
        for (const EZNode& child : root.GetChildren())
        {
            bool ok = true;
            if (ZDataSource::IsNamed(child, "Type"))
                continue;
            else if (ZDataSource::IsNamed(child, "Row"))
                ok = Row(child);
            else if (ZDataSource::IsNamed(child, "Animation"))
                ok = true; // after the grid, whose size the cells are checked against
            else if (ZDataSource::IsNamed(child, "CustomTile"))
                ok = true;
            else
                ok = source.Fail(child, "<Swatch> holds no <" + ZDataSource::NameOf(child) + ">", error);
            if (!ok)
                return false;
        }
        if (rows.empty())
            return source.Fail(root, "the swatch has no <Row> of its type grid", error);
        // The height is known only once the last row is in, and both the size and the layout of
        // the type array depend on it.
        model.rows = static_cast<i32>(rows.size());
        model.types.assign(static_cast<size_t>(model.rows) * static_cast<size_t>(model.columns), 0);
        for (i32 r = 0; r < model.rows; ++r)
        {
            // Turns the drawn rows into the stored column order. With 3 rows, the cell at column
            // 2, row 1 lands at 2 * 3 + 1 = 7.
            for (i32 c = 0; c < model.columns; ++c)
                model.types[static_cast<size_t>(c) * static_cast<size_t>(model.rows) + static_cast<size_t>(r)] =
                    rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
        }
        // Runs last because Cell takes its upper bounds from model.columns and model.rows, which
        // are final only now.
        for (const EZNode& child : root.GetChildren())
        {
            if (ZDataSource::IsNamed(child, "Animation") && !Animation(child))
                return false;
            if (ZDataSource::IsNamed(child, "CustomTile") && !CustomTile(child))
                return false;
        }
        return true;
    }

private:
    bool Type(const EZNode& node)
    {
        static const char* const kKeys[] = {"Char", "Name", nullptr};
        std::string ch, name;
        if (!source.CheckKeys(node, kKeys, error) || !source.ReadText(node, "Char", true, ch, error) ||
            !source.ReadText(node, "Name", true, name, error))
            return false;
        // Counts bytes, so a character that UTF-8 stores in several bytes is refused.
        if (ch.size() != 1)
            return source.Fail(node, "Char must be one character", error);
        const i32 code = TypeCode(name);
        if (code < 0)
            return source.Fail(node, "no tile type is named " + name, error);
        // The cast keeps bytes above 127 from becoming negative indices where char is signed.
        i32& entry = legend[static_cast<u8>(ch[0])];
        // Refuses a repeated character even when it names the same type; two characters may still
        // share one type.
        if (entry >= 0)
            return source.Fail(node, "the character \"" + ch + "\" has a type already", error);
        entry = code;
        return true;
    }

    bool Row(const EZNode& node)
    {
        static const char* const kKeys[] = {"Types", nullptr};
        std::string types;
        if (!source.CheckKeys(node, kKeys, error) || !source.ReadText(node, "Types", true, types, error))
            return false;
        // The first row sets the width for the rest. Empty rows means no row has been accepted
        // yet, so the append stays at the end of the method.
        if (rows.empty())
        {
            // Without this check an empty first row would set the width to 0, and further empty
            // rows would then match it.
            if (types.empty())
                return source.Fail(node, "a row must hold at least one cell", error);
            model.columns = static_cast<i32>(types.size());
        }
        if (static_cast<i32>(types.size()) != model.columns)
            return source.Fail(node, "the row has " + std::to_string(types.size()) + " cells, the first row " +
                                         std::to_string(model.columns), error);
        std::vector<u8> codes;
        for (char c : types)
        {
            // The legend is complete here even for types listed below this row, because Run reads
            // them in an earlier pass.
            const i32 code = legend[static_cast<u8>(c)];
            if (code < 0)
                return source.Fail(node, std::string("the character \"") + c + "\" has no <Type>", error);
            // The cast loses nothing: TypeCode returns 0 to 255 for a known name.
            codes.push_back(static_cast<u8>(code));
        }
        rows.push_back(codes);
        return true;
    }

    // A cell of the grid from the node's Column and Row.
    bool Cell(const EZNode& node, ZSwatchModel::Cell& cell)
    {
        // Cells count from 0, so a grid of 16 columns passes 0 and 15 as the bounds. The later
        // casts to i32 rely on this range.
        i64 column = 0, row = 0;
        if (!source.ReadInt(node, "Column", 0, model.columns - 1, true, column, error) ||
            !source.ReadInt(node, "Row", 0, model.rows - 1, true, row, error))
            return false;
        cell.column = static_cast<i32>(column);
        cell.row = static_cast<i32>(row);
        return true;
    }

    // Builds the animation locally and appends it after the last check. Frames keep their order in
    // the source, and the same cell may appear more than once.
    bool Animation(const EZNode& node)
    {
        static const char* const kKeys[] = {"Name", "Period", "RandomPhase", nullptr};
        static const char* const kFrameKeys[] = {"Column", "Row", nullptr};
        ZSwatchModel::Animation animation;
        if (!source.CheckKeys(node, kKeys, error) || !source.ReadText(node, "Name", true, animation.name, error) ||
            !source.ReadFloat(node, "Period", true, animation.period, error) ||
            !source.ReadBool(node, "RandomPhase", false, animation.randomPhase, error))
            return false;
        // Written as a negated comparison so that a NaN period fails too; a test for <= 0 would
        // let it through.
        if (!(animation.period > 0.0f))
            return source.Fail(node, "Period must be above 0 seconds", error);
        // Must come before the append, or the animation would find itself.
        if (model.FindAnimation(animation.name) >= 0)
            return source.Fail(node, "a second animation named " + animation.name, error);
        for (const EZNode& child : node.GetChildren())
        {
            if (!ZDataSource::IsNamed(child, "Frame"))
                return source.Fail(child, "<Animation> holds no <" + ZDataSource::NameOf(child) + ">", error);
            ZSwatchModel::Cell cell;
            if (!source.CheckKeys(child, kFrameKeys, error) || !Cell(child, cell))
                return false;
            animation.frames.push_back(cell);
        }
        if (animation.frames.empty())
            return source.Fail(node, "the animation " + animation.name + " has no <Frame>", error);
        model.animations.push_back(animation);
        return true;
    }

    // Serves both tiles and states. The pointer must be null on the first call for an owner; once
    // set, it marks that the owner has its properties, and a second element fails.
    bool Properties(const EZNode& node, std::string& out, const EZNode*& properties)
    {
        if (properties)
            return source.Fail(node, "a second <Properties>", error);
        static const char* const kNoKeys[] = {nullptr};
        if (!source.CheckKeys(node, kNoKeys, error))
            return false;
        // The caller gets the node as well as its text, because CustomTile searches the node for
        // restrictions later.
        properties = &node;
        // The converter's reason goes into its own string so that it can be wrapped in the message
        // built for this node.
        ZString why;
        if (!ZDataSource::ChildrenAsText(node, out, &why))
            return source.Fail(node, std::string("the properties cannot be written: ") + why.GetText(), error);
        return true;
    }

    // Reads a tile with its states in source order. That order matters, since the second state is
    // the one a restriction calls for.
    bool CustomTile(const EZNode& node)
    {
        static const char* const kKeys[] = {"Name", nullptr};
        static const char* const kStateKeys[] = {"Name", "Column", "Row", nullptr};
        ZSwatchModel::CustomTile tile;
        if (!source.CheckKeys(node, kKeys, error) || !source.ReadText(node, "Name", true, tile.name, error))
            return false;
        if (model.FindCustomTile(tile.name) >= 0)
            return source.Fail(node, "a second custom tile named " + tile.name, error);
        // Lives outside the loop so the restriction check can wait until the states are counted;
        // <Properties> may therefore stand before or after them.
        const EZNode* properties = nullptr;
        for (const EZNode& child : node.GetChildren())
        {
            if (ZDataSource::IsNamed(child, "Properties"))
            {
                if (!Properties(child, tile.properties, properties))
                    return false;
                continue;
            }
            if (!ZDataSource::IsNamed(child, "State"))
                return source.Fail(child, "<CustomTile> holds no <" + ZDataSource::NameOf(child) + ">", error);
            ZSwatchModel::State state;
            if (!source.CheckKeys(child, kStateKeys, error) || !source.ReadText(child, "Name", false, state.name, error) ||
                !Cell(child, state.cell))
                return false;
            // Starts at null for each state, so one state's properties do not block the next
            // one's. Restrictions are looked for in the tile's properties, not in these.
            const EZNode* stateProperties = nullptr;
            for (const EZNode& part : child.GetChildren())
            {
                if (!ZDataSource::IsNamed(part, "Properties"))
                    return source.Fail(part, "<State> holds no <" + ZDataSource::NameOf(part) + ">", error);
                if (!Properties(part, state.properties, stateProperties))
                    return false;
            }
            tile.states.push_back(state);
        }
        if (tile.states.empty())
            return source.Fail(node, "the custom tile " + tile.name + " has no <State>", error);
        // The game shows the second state of a tile whose properties name
        // a restriction.
        if (properties && NamesRestriction(*properties) && tile.states.size() < 2)
            return source.Fail(node, "the custom tile " + tile.name +
                                         " names NoClimb, NoEffects, VKill or HKill and needs a second <State>",
                               error);
        model.customTiles.push_back(tile);
        return true;
    }

    const ZDataSource& source;
    ZSwatchModel& model;
    ZString* error;
    // Type code by character byte. Run fills it with -1, not the constructor.
    i32 legend[256];
    // Codes in drawn order, held here until the row count needed for the column layout is known.
    std::vector<std::vector<u8>> rows;
};
} // namespace

// Returns the first match. The reader also calls it while the list is still growing, where -1
// means the name is free.
i32 ZSwatchModel::FindAnimation(const std::string& name) const
{
    for (size_t i = 0; i < animations.size(); ++i)
        if (SameName(animations[i].name, name))
            return static_cast<i32>(i);
    return -1;
}

i32 ZSwatchModel::FindCustomTile(const std::string& name) const
{
    for (size_t i = 0; i < customTiles.size(); ++i)
        if (SameName(customTiles[i].name, name))
            return static_cast<i32>(i);
    return -1;
}

bool ZSwatchSource::Parse(const char* text, u32 length, ZSwatchModel& out, ZString* error)
{
    ZDataSource source;
    if (!source.Parse(text, length, error))
        return false;
    // Filled in place of out, so a failed parse leaves the caller's model as it was.
    ZSwatchModel model;
    SwatchReader reader(source, model, error);
    if (!reader.Run())
        return false;
    out = model;
    return true;
}

bool ZSwatchSource::CheckSheet(const ZSwatchModel& swatch, i32 width, i32 height, ZString* error)
{
    // Needs an exact match: 16 columns and 4 rows take 128 x 32 pixels, and a larger sheet fails
    // as well as a smaller one.
    if (width == swatch.columns * 8 && height == swatch.rows * 8)
        return true;
    // A caller that wants only the answer may pass null.
    if (error)
        *error = ("line " + std::to_string(swatch.sheetLine) + ": the sheet is " + std::to_string(width) + " x " + std::to_string(height) +
                  " pixels, the type grid's " + std::to_string(swatch.columns) + " x " + std::to_string(swatch.rows) +
                  " cells need " + std::to_string(swatch.columns * 8) + " x " + std::to_string(swatch.rows * 8))
                     .c_str();
    return false;
}

// Replaces whatever the buffer held, as the other two writers do, so one buffer can serve all
// three in turn.
void ZSwatchSource::WriteTypeGrid(const ZSwatchModel& swatch, std::vector<u8>& out)
{
    out.clear();
    PutU8(out, kLeadingBytes[0]);
    PutU8(out, kLeadingBytes[1]);
    PutI32(out, swatch.rows);
    PutI32(out, swatch.columns);
    // The codes already lie column after column, so they go out as one block of rows * columns
    // bytes.
    out.insert(out.end(), swatch.types.begin(), swatch.types.end());
}

void ZSwatchSource::WriteAnimations(const ZSwatchModel& swatch, std::vector<u8>& out)
{
    out.clear();
    PutU8(out, kLeadingBytes[0]);
    PutU8(out, kLeadingBytes[1]);
    PutI32(out, static_cast<i32>(swatch.animations.size()));
    // The period and phase flag follow the frames, so a reader has to get past the frame list to
    // reach them.
    for (const ZSwatchModel::Animation& a : swatch.animations)
    {
        PutText(out, a.name);
        PutI32(out, static_cast<i32>(a.frames.size()));
        for (const ZSwatchModel::Cell& f : a.frames)
        {
            PutI32(out, f.column);
            PutI32(out, f.row);
        }
        PutF32(out, a.period);
        PutU8(out, a.randomPhase ? 1 : 0);
    }
}

// Nests two counted lists: tiles, and the states inside each tile. A tile or state without
// <Properties> still writes its text, as an empty one, so the fields keep their order.
void ZSwatchSource::WriteCustomTiles(const ZSwatchModel& swatch, std::vector<u8>& out)
{
    out.clear();
    PutU8(out, kLeadingBytes[0]);
    PutU8(out, kLeadingBytes[1]);
    PutI32(out, static_cast<i32>(swatch.customTiles.size()));
    for (const ZSwatchModel::CustomTile& t : swatch.customTiles)
    {
        PutText(out, t.name);
        PutText(out, t.properties);
        PutI32(out, static_cast<i32>(t.states.size()));
        for (const ZSwatchModel::State& s : t.states)
        {
            PutText(out, s.name);
            PutText(out, s.properties);
            PutI32(out, s.cell.column);
            PutI32(out, s.cell.row);
        }
    }
}
