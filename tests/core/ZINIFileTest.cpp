/*
 * Tests INI handling on two levels. The parser tests feed text to a callback parser and compare
 * the reported section, key and value triples in order. The file tests load such text into a store
 * keyed by case-insensitive identifiers, from a disk path or through the stream manager's content
 * sources, and write it back. The helpers turn an absent section or value into a visible marker,
 * so that a missing item differs from an empty one.
 */
#include "core/ZINIFile.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ZStreamMgr.h"
#include "core/ZTempHome.h"

namespace
{
// One callback report, kept as copies so that it can be compared after the parse has ended.
struct Entry
{
    std::string section; // "(null)" before the first header
    std::string key;
    std::string value;
    bool operator==(const Entry& o) const { return section == o.section && key == o.key && value == o.value; }
};

// Lets a failed comparison print readable entries instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Entry& e)
{
    return os << "{" << e.section << "|" << e.key << "|" << e.value << "}";
}

// Parser callback; user must be the vector that was passed to ParseINIFileText. The section
// pointer is null before the first header and must not go into a std::string as it is.
void Collect(const char* section, const char* key, const char* value, void* user)
{
    static_cast<std::vector<Entry>*>(user)->push_back({section ? section : "(null)", key, value});
}

// The length is passed explicitly, so text may hold a zero byte and the parser itself has to stop
// there.
std::vector<Entry> Parse(const std::string& text)
{
    std::vector<Entry> entries;
    ZINIFileParser parser;
    parser.ParseINIFileText(text.data(), static_cast<u32>(text.size()), Collect, &entries);
    return entries;
}

// GetValue leaves out untouched when the key is absent, so the preset marker comes back. A null
// section selects the default identifier, under which keys before any header are stored.
std::string Value(const ZINIFile& file, const char* section, const char* key)
{
    ZString out("(missing)");
    file.GetValue(section ? ZHashedString(section) : ZHashedString(), ZHashedString(key), out);
    return out.GetText();
}
} // namespace

TEST(ZINIFileParser, KeyLinesWithEitherSeparatorAndAnyBlanks)
{
    // Blanks around key and value include tab, vertical tab and form feed, and are dropped on both
    // sides.
    const char* lines[] = {"key=value", "key:value", "key = value", "  key\t:\t value \t", "\tkey  =value\v\f"};
    for (const char* line : lines)
        EXPECT_EQ(Parse(line), (std::vector<Entry>{{"(null)", "key", "value"}})) << line;
}

TEST(ZINIFileParser, LinesAreSplitAtTheFirstSeparatorOnly)
{
    struct Case
    {
        const char* line;
        Entry expected;
    };
    // Whichever of '=' and ':' comes first splits the line, so "a:b=c" gives key a and value b=c.
    // A semicolon starts a comment only at the start of a line, and quotes are ordinary
    // characters.
    const Case cases[] = {
        {"url = http://host:80/a=b", {"(null)", "url", "http://host:80/a=b"}},
        {"a:b=c", {"(null)", "a", "b=c"}},
        {"a = b ; not a comment", {"(null)", "a", "b ; not a comment"}},
        {"= only value", {"(null)", "", "only value"}},
        {"only key =", {"(null)", "only key", ""}},
        {"\"quoted\" = \"kept\"", {"(null)", "\"quoted\"", "\"kept\""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.line), (std::vector<Entry>{c.expected})) << c.line;
}

TEST(ZINIFileParser, CommentsSectionsAndIgnoredLines)
{
    // A lone CR ends a line just as LF and CR LF do. Words without a separator are dropped, and
    // blanks inside the brackets belong to the section name. A header without its closing bracket
    // still counts. A header line that also holds a separator does both jobs: "[a=b]" opens
    // section a=b and then reports key "[a" with value "b]".
    const std::string text = "top = 1\r\n"
                             "; a = comment\r\n"
                             "   \t;b=comment too\n"
                             "just words\n"
                             "[Sec]\n"
                             "x = 2\r"
                             "[ Sec ]\n"
                             "y = 3\n\n\n\r\n"
                             "[Open\n"
                             "z = 4\n"
                             "[Head]k = 5\n"
                             "[a=b]\n";
    const std::vector<Entry> expected = {{"(null)", "top", "1"},  {"Sec", "x", "2"},         {" Sec ", "y", "3"},
                                         {"Open", "z", "4"},      {"Head", "[Head]k", "5"}, {"a=b", "[a", "b]"}};
    EXPECT_EQ(Parse(text), expected);
}

TEST(ZINIFileParser, ByteOrderMarkIsSkipped)
{
    EXPECT_EQ(Parse("\xEF\xBB\xBFkey = v\n[S]\nk2=v2"), Parse("key = v\n[S]\nk2=v2"));
    // A mark left in place would hide the bracket at the start of the line, and the section would
    // be lost.
    EXPECT_EQ(Parse("\xEF\xBB\xBF[S]\nk=v").front().section, "S");
    // A shorter text is not taken for a mark.
    EXPECT_EQ(Parse("\xEF\xBB").size(), 0u);
}

TEST(ZINIFileParser, LongItemsArePassedWhole)
{
    // The sizes range from 90 to 5000 characters; the short entry at the end shows that parsing
    // goes on normally after the huge value.
    const std::string longValue(300, 'v');
    const std::string longKey(100, 'k');
    const std::string longSection(90, 's');
    const std::string hugeValue(5000, 'h');
    const std::string text = "k = " + longValue + "\n[" + longSection + "]\n" + longKey + " = x\nshort = " +
                             hugeValue + "\nafter = 1\n";
    const std::vector<Entry> expected = {{"(null)", "k", longValue},
                                         {longSection, longKey, "x"},
                                         {longSection, "short", hugeValue},
                                         {longSection, "after", "1"}};
    EXPECT_EQ(Parse(text), expected);
}

TEST(ZINIFileParser, ParseStopsAtTheLengthOrAZeroByte)
{
    // The explicit size of 18 keeps the bytes behind the zero in the string, so the missing c
    // shows that the parser stopped there by itself.
    const std::string text = std::string("a = 1\nb = 2\0c = 3\n", 18);
    EXPECT_EQ(Parse(text), (std::vector<Entry>{{"(null)", "a", "1"}, {"(null)", "b", "2"}}));
    std::vector<Entry> entries;
    ZINIFileParser parser;
    // Nine bytes cover "a = 1", its line end and "b =", so b is reported with an empty value
    // although more text follows in memory.
    parser.ParseINIFileText("a = 1\nb = 2\n", 9, Collect, &entries);
    EXPECT_EQ(entries, (std::vector<Entry>{{"(null)", "a", "1"}, {"(null)", "b", ""}}));
}

TEST(ZINIFile, LoadStoresValuesByCaseInsensitiveIdentifiers)
{
    ZTempHome home;
    // The second [video] section differs only in case, so it merges with the first: its WIDTH
    // replaces 800, while Height stays from the earlier block.
    const std::string path = home.WriteFile("Config/Test.ini", "top = 0\n"
                                                                "[Video]\n"
                                                                "Width = 800\n"
                                                                "Height = 600\n"
                                                                "[Audio]\n"
                                                                "Mute = 0\n"
                                                                "[video]\n"
                                                                "WIDTH = 1024\n");
    ZINIFile file;
    // Set before loading to show that a load replaces the contents instead of adding to them.
    file.SetValue(ZHashedString("Stale"), ZHashedString("Key"), "gone after load");
    // Backslashes and different letter case in the path must still find Config/Test.ini.
    file.LoadINIFile((home.Path() + "\\config\\test.INI").c_str(), true);
    EXPECT_EQ(Value(file, nullptr, "top"), "0");
    EXPECT_EQ(Value(file, "VIDEO", "width"), "1024");
    EXPECT_EQ(Value(file, "Video", "Height"), "600");
    EXPECT_EQ(Value(file, "audio", "mute"), "0");
    EXPECT_FALSE(file.HasValue(ZHashedString("Stale"), ZHashedString("Key")));
    EXPECT_FALSE(file.HasValue(ZHashedString("Video"), ZHashedString("Depth")));
    EXPECT_FALSE(file.HasValue(ZHashedString("Missing"), ZHashedString("Width")));
    EXPECT_EQ(Value(file, "Video", "Depth"), "(missing)");

    // A missing file leaves the object empty.
    file.LoadINIFile((home.Path() + "/none.ini").c_str(), true);
    EXPECT_FALSE(file.HasValue(ZHashedString("Video"), ZHashedString("Width")));
}

TEST(ZINIFile, LoadThroughTheContentSources)
{
    ZTempHome home;
    home.WriteFile("content/Version.ini", "\xEF\xBB\xBF[Version]\r\nEngineVersion = 12\r\n");
    // Starts from a fresh manager, so that sources added earlier cannot supply the file.
    ZStreamMgr::DestroyInstance();
    ZStreamMgr::GetInstance()->AddFolderSource((home.Path() + "/content").c_str());
    ZINIFile file;
    // The name is relative to the folder source added above, not to the working directory.
    file.LoadINIFile("Version.ini", false);
    EXPECT_EQ(Value(file, "Version", "EngineVersion"), "12");
    file.LoadINIFile("Missing.ini", false);
    EXPECT_FALSE(file.HasValue(ZHashedString("Version"), ZHashedString("EngineVersion")));
    // Drops the source that points into this test's temporary folder before later tests use the
    // manager.
    ZStreamMgr::DestroyInstance();
}

TEST(ZINIFile, WriteBackInIdentifierOrder)
{
    ZTempHome home;
    const std::string path = home.Path() + "/out.ini";

    // Top-level keys only (as the console history): no header, keys in
    // identifier order, written with ": ".
    ZINIFile history;
    history.SetValue(ZHashedString(), ZHashedString("Line0"), "first = command");
    history.SetValue(ZHashedString(), ZHashedString("Line1"), "second");
    ASSERT_TRUE(history.Write(path.c_str()));
    // Identifier order need not be alphabetical, so the test asks operator< which key comes first
    // and accepts that layout.
    const bool zeroFirst = ZHashedString("Line0") < ZHashedString("Line1");
    // The '=' inside the value does no harm on reading back, because the ':' written after the key
    // comes first and splits the line.
    EXPECT_EQ(ZTempHome::ReadFile(path), zeroFirst ? "Line0: first = command\r\nLine1: second\r\n"
                                                   : "Line1: second\r\nLine0: first = command\r\n");

    // Named sections with the null section among them: the headerless keys
    // come first, so that they read back outside any section; an empty line
    // before every later header; sections in identifier order.
    ZINIFile file;
    file.SetValue(ZHashedString("Alpha"), ZHashedString("a"), "1");
    file.SetValue(ZHashedString("Beta"), ZHashedString("b"), "2");
    // The null section is added last on purpose: its place at the top of the file must not depend
    // on the order of the calls.
    file.SetValue(ZHashedString(), ZHashedString("top"), "0");
    ASSERT_TRUE(file.Write(path.c_str()));
    const bool alphaFirst = ZHashedString("Alpha") < ZHashedString("Beta");
    const std::string alpha = "[Alpha]\r\na: 1\r\n";
    const std::string beta = "[Beta]\r\nb: 2\r\n";
    // If Alpha sorts first, the file is "top: 0", an empty line, the Alpha block, an empty line,
    // then the Beta block.
    EXPECT_EQ(ZTempHome::ReadFile(path),
              "top: 0\r\n\r\n" + (alphaFirst ? alpha + "\r\n" + beta : beta + "\r\n" + alpha));

    // Without top-level keys the first header opens the file.
    ZINIFile sectionsOnly;
    sectionsOnly.SetValue(ZHashedString("Alpha"), ZHashedString("a"), "1");
    ASSERT_TRUE(sectionsOnly.Write((home.Path() + "/alpha.ini").c_str()));
    EXPECT_EQ(ZTempHome::ReadFile(home.Path() + "/alpha.ini"), alpha);

    // What was written reads back the same.
    ZINIFile again;
    // path still holds the three-section file, since the Alpha-only one went to alpha.ini. Loading
    // it also shows that the ": " form and the headerless keys survive a round trip.
    again.LoadINIFile(path.c_str(), true);
    EXPECT_EQ(Value(again, "alpha", "A"), "1");
    EXPECT_EQ(Value(again, "beta", "B"), "2");
    EXPECT_EQ(Value(again, nullptr, "TOP"), "0");

    // A file that cannot be written keeps nothing half-done.
    EXPECT_FALSE(file.Write((home.Path() + "/missing/out.ini").c_str()));
    // Write must fail without creating the missing folder.
    EXPECT_FALSE(std::filesystem::exists(home.Path() + "/missing"));
}
