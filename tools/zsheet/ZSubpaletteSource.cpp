/*
 * Turns a list of named three-colour subpalettes into two matching results: an XML table that
 * gives each name a position, and a bitmap three pixels wide with one row for each subpalette.
 * Convert first reads and checks all entries, and only then builds the outputs, so both stay
 * untouched when a rule is broken. Table and bitmap belong together: the Y written for a name is
 * the bitmap row that holds its colours. EntryOf gives each pixel its own colour-table index and
 * keeps clear of the key indices.
 */
#include "zsheet/ZSubpaletteSource.h"

#include <cstring>
#include <set>

#include "zpack/ZDataSource.h"

namespace
{
// Six hexadecimal digits, with or without a leading "#".
bool ParseRGB(const std::string& word, ZColor32& out)
{
    const char* text = word.c_str();
    if (*text == '#')
        ++text;
    // The length is checked before the digits, so a word with a tab or a further character in it
    // is refused as a whole.
    if (std::strlen(text) != 6)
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
        // Four bits for each digit: "#102030" ends as 0x102030, so red is 16, green 32 and blue
        // 48.
        v = v * 16 + digit;
    }
    out = ZColor32(static_cast<u8>(v >> 16), static_cast<u8>(v >> 8), static_cast<u8>(v));
    return true;
}

// The colour-table entry of colour k of subpalette i: 1, 2, 3, ... skipping
// the key indices.
u8 EntryOf(u32 i, u32 k)
{
    // The added 1 skips key index 0. Each further key that is reached moves the number up by one,
    // which works because the keys are in rising order: i 5, k 0 gives 16 and becomes 17, and i
    // 10, k 0 gives 31, becomes 32 and then 33. The result fits in a byte for up to 84
    // subpalettes, where the last colour gives 252 and becomes 254.
    u32 n = i * 3 + k + 1;
    for (u8 key : ZSheetSource::kKeyIndices)
        if (key != 0 && n >= key)
            ++n;
    return static_cast<u8>(n);
}

// The name is later put between double quotes in the XML table as it stands, so characters that
// would end the value or look like a tag are refused.
bool IsPlainName(const std::string& name)
{
    for (char c : name)
        if (c == '"' || c == '\'' || c == '<' || c == '>')
            return false;
    return !name.empty();
}
} // namespace

bool ZSubpaletteSource::Convert(const char* text, u32 length, std::string& table, ZSheetImage& bitmap,
                                ZString* error)
{
    ZDataSource source;
    if (!source.Parse(text, length, error))
        return false;
    const EZNode& root = source.Root();
    if (!ZDataSource::IsNamed(root, "Subpalettes"))
        return source.Fail(root, "the top-level element must be <Subpalettes>", error);
    static const char* const kNoKeys[] = {nullptr};
    static const char* const kEntryKeys[] = {"Name", "Colours", nullptr};
    if (!source.CheckKeys(root, kNoKeys, error))
        return false;

    struct Entry
    {
        std::string name;
        ZColor32 colours[3];
    };
    std::vector<Entry> entries;
    std::set<std::string> names;
    for (const EZNode& child : root.GetChildren())
    {
        if (!ZDataSource::IsNamed(child, "Subpalette"))
            return source.Fail(child, "<Subpalettes> holds no <" + ZDataSource::NameOf(child) + ">", error);
        if (!source.CheckKeys(child, kEntryKeys, error))
            return false;
        Entry entry;
        std::string colours;
        if (!source.ReadText(child, "Name", true, entry.name, error) ||
            !source.ReadText(child, "Colours", true, colours, error))
            return false;
        if (!IsPlainName(entry.name))
            return source.Fail(child, "Name must be a non-empty text without quotes or angle brackets", error);
        // Folds A to Z only, for the comparison alone: "Red" and "red" count as the same name,
        // while the table keeps the spelling of the source.
        std::string folded;
        for (char c : entry.name)
            folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (!names.insert(folded).second)
            return source.Fail(child, "the subpalette \"" + entry.name + "\" is given twice", error);
        u32 count = 0;
        size_t at = 0;
        while (at < colours.size())
        {
            // Skips runs of blanks, so leading and doubled blanks do no harm.
            while (at < colours.size() && colours[at] == ' ')
                ++at;
            // Only blanks were left, so trailing ones do not count as an empty fourth word.
            if (at >= colours.size())
                break;
            const size_t end = colours.find(' ', at);
            const std::string word = colours.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? colours.size() : end;
            // The count is tested first, which refuses a fourth word before it could be stored
            // past the end of the three colours.
            if (count == 3 || !ParseRGB(word, entry.colours[count]))
                return source.Fail(child, "Colours must be three colours RRGGBB separated by blanks", error);
            ++count;
        }
        // Catches too few colours, including an empty text, for which the loop does not run at
        // all.
        if (count != 3)
            return source.Fail(child, "Colours must be three colours RRGGBB separated by blanks", error);
        entries.push_back(entry);
    }
    if (entries.empty())
        return source.Fail(root, "the table has no <Subpalette>", error);
    // The limit keeps the indices from EntryOf within the colour table.
    if (entries.size() > kMaxSubpalettes)
        return source.Fail(root, "the table holds more than " + std::to_string(kMaxSubpalettes) + " subpalettes",
                           error);

    ZSheetImage image;
    image.width = 3;
    image.height = static_cast<i32>(entries.size());
    for (ZColor32& c : image.table)
        c = ZColor32(0, 0, 0);
    // No check follows from here on, so this is the first point where the caller's table may be
    // overwritten.
    table = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Made by zsheet from the subpalette source. -->\n"
            "<Definition>\n    <Subpalettes Width=\"3\" Height=\"" +
            std::to_string(entries.size()) + "\">\n";
    for (u32 i = 0; i < entries.size(); ++i)
    {
        for (u32 k = 0; k < 3; ++k)
        {
            // Subpalette 5 gets the indices 17, 18 and 19. Colours that occur twice still get
            // separate entries, so an index stands for one place in the picture, not for one
            // colour.
            const u8 index = EntryOf(i, k);
            image.table[index] = entries[i].colours[k];
            image.pixels.push_back(index);
        }
        table += "        <Subpalette Name=\"" + entries[i].name + "\" X=\"0\" Y=\"" + std::to_string(i) + "\"/>\n";
    }
    table += "    </Subpalettes>\n</Definition>\n";
    bitmap = image;
    return true;
}
