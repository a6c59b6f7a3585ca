/*
 * Tests the packing code at two levels: by calling ZDataText, ZPackWriter and ZPackage directly,
 * and by running the built tool as a child process and checking its exit status, messages and
 * files. Each test works in a temporary folder of its own, made before it and removed after it.
 * Trees are compared through their .zdd bytes or their text form rather than node by node. Error
 * texts are mostly matched by a fragment, so a test names the rule that must fire without fixing
 * the whole wording.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/ChildProcess.h"
#include "common/TestTempFolder.h"
#include "core/EZNode.h"
#include "core/ZPackage.h"
#include "zpack/ZDataText.h"
#include "zpack/ZPackWriter.h"

namespace
{
// A file that cannot be opened reads as an empty string, so a comparison with expected content
// fails instead of the helper. Binary mode keeps the bytes unchanged.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes the parent folders first, so tests can name nested paths directly. The unnamed stream is
// destroyed at the end of its statement, which flushes and closes the file before the next step
// reads it.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The .zdd image of a tree.
std::string ZddBytes(const EZNode& node)
{
    char* bytes = nullptr;
    size_t length = 0;
    FILE* memory = open_memstream(&bytes, &length);
    EXPECT_TRUE(ZDataText::WriteZdd(node, memory));
    // The close must come before the copy: only then do bytes and length describe the whole image.
    // The length is passed on because a binary image may hold zero bytes.
    std::fclose(memory);
    std::string out(bytes, length);
    std::free(bytes);
    return out;
}

// Uses EXPECT_TRUE because the fatal ASSERT macros work only in functions that return void.
std::string Text(const EZNode& node)
{
    ZString text;
    ZString error;
    EXPECT_TRUE(ZDataText::ToText(node, text, &error)) << error.GetText();
    return text.GetText();
}

// Gives each test a fresh folder and a way to run the tool in it. Tests build their file names
// with Path, so what they write stays below that folder and goes away with it.
class ZPackToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = MakeTestTempFolder("zpack-test");
        // A fatal check, since with an empty folder Path("x") would give "/x", at the root of the
        // file system.
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override
    {
        // The overload with an error code does not throw, so a failed removal does not turn into a
        // test failure.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string Path(const std::string& relative) const { return folder + "/" + relative; }

    // Runs the tool with the arguments; its exit code. What it printed is
    // kept for Output() and Errors().
    int Run(std::vector<std::string> arguments)
    {
        // The vector is taken by value, so putting the program's path in front changes only this
        // copy.
        arguments.insert(arguments.begin(), ZPACK_TOOL_PATH);
        last = RunProgram(arguments);
        return last.ExitCode();
    }
    const std::string& Output() const { return last.output; }
    const std::string& Errors() const { return last.errors; }

    std::string folder;
    // Replaced by each Run, so Output() and Errors() speak of the latest run only and must be read
    // before the next one.
    ProgramRun last;
};

// Gathers the forms the parser has to accept: a byte order mark, a declaration, comments at both
// levels, both kinds of quotes, one kind inside the other, an unquoted number, an attribute
// without a value, and punctuation in names.
const char* const kSample = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n"
                            "<!-- an entity -->\n"
                            "<Entity Class=\"Player\" Speed='4.5' Quote='say \"hi\"' Empty=\"\" Flag>\n"
                            "    <Component Type=\"Health\" Max=10 />\n"
                            "    <Component Type=\"Sprite\">\n"
                            "        <!-- frames -->\n"
                            "        <Frame Index=\"0\"/><Frame Index=\"1\"/>\n"
                            "    </Component>\n"
                            "    <Name-with:punctuation a-b=\"x\" >\n"
                            "    </Name-with:punctuation>\n"
                            "</Entity>\n";

// Text to tree to .zdd and back gives the same tree and the same text.
TEST_F(ZPackToolTest, TextAndZddRoundTrip)
{
    EZNode root;
    ZString error;
    ASSERT_TRUE(ZDataText::ParseText(kSample, static_cast<u32>(std::strlen(kSample)), root, &error))
        << error.GetText();
    EXPECT_EQ(root.GetName(), ZHashedString("Entity"));
    EXPECT_STREQ(root.FindValue(ZHashedString("Quote"))->GetText(), "say \"hi\"");
    // An attribute without a value is present with an empty text, so FindValue must not return
    // null for it.
    EXPECT_STREQ(root.FindValue(ZHashedString("Flag"))->GetText(), "");
    ASSERT_EQ(root.GetChildren().Count(), 3u);
    // The second child holds a comment and two frames. The count of 2 shows that comments do not
    // become nodes.
    EXPECT_EQ(root.GetChildren()[1].GetChildren().Count(), 2u);

    const std::string zdd = ZddBytes(root);
    EZNode loaded;
    ASSERT_TRUE(loaded.LoadFromMemory(zdd.data(), zdd.size(), "sample"));
    // Writing the loaded tree again must give identical bytes, which covers names, values and
    // order in one comparison.
    EXPECT_EQ(ZddBytes(loaded), zdd);

    const std::string text = Text(loaded);
    EZNode reparsed;
    ASSERT_TRUE(ZDataText::ParseText(text.c_str(), static_cast<u32>(text.size()), reparsed, &error))
        << error.GetText() << "\n"
        << text;
    EXPECT_EQ(ZddBytes(reparsed), zdd);
    // Compares two generated texts, not the sample: its comments are not in the tree, so the
    // sample itself cannot come back.
    EXPECT_EQ(Text(reparsed), text);
}

// The checker refuses what the engine's parser would read differently from
// what the text shows, naming the line.
TEST_F(ZPackToolTest, TextThatWouldLoseDataIsRefused)
{
    struct Case
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "line 1: no element"},
        {"<a>", "<a> is never closed"},
        {"<a>\n</b>", "line 2: </b> closes <a>"},
        {"<a/></a>", "without its element"},
        {"<a/><b/>", "more than one top-level element"},
        {"<a>text</a>", "text inside an element is not kept"},
        {"stray <a/>", "text outside the top-level element"},
        {"<a v='x>y'/>", "holds \"<\" or \">\""},
        {"<a v='x<y'/>", "holds \"<\" or \">\""},
        {"<a v='open/>", "has no closing quote"},
        {"<a href=http://x/>", "must be quoted"},
        {"<a><?pi x?></a>", "a declaration inside an element"},
        {"<a><!-- 1 > 0 --></a>", "a comment must not hold"},
        {"<a / >", "must end in"},
        {"<a-><b/></a->", "put a blank before"},
        {"<a\n\n=x/>", "line 3: an attribute name"},
        {"< >", "an element without a name"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EZNode root;
        ZString error;
        EXPECT_FALSE(ZDataText::ParseText(c.text, static_cast<u32>(std::strlen(c.text)), root, &error));
        EXPECT_NE(std::string(error.GetText()).find(c.error), std::string::npos) << error.GetText();
    }

    // A zero byte anywhere, also inside a comment or a declaration (where
    // the game's element parser would end the text), with its line.
    using namespace std::string_literals;
    // The s suffix makes strings of the literals' full length. Built from a plain pointer they
    // would end at the zero byte, and the case would not be tested.
    const std::string withZero[] = {"<a/>\0<b/>"s, "<!-- a\n\0 -->\n<a/>"s, "<?xml version=\"1.0\"\0?>\n<a/>"s};
    ZString error;
    for (const std::string& text : withZero)
    {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ZDataText::CheckText(text.data(), static_cast<u32>(text.size()), &error));
        EXPECT_NE(std::string(error.GetText()).find("a zero byte"), std::string::npos) << error.GetText();
        // rfind with position 0 can match only at the start, so this asks that the message begins
        // with "line ".
        EXPECT_EQ(std::string(error.GetText()).rfind("line ", 0), 0u) << error.GetText();
        EZNode root;
        EXPECT_FALSE(ZDataText::ParseText(text.data(), static_cast<u32>(text.size()), root, &error));
    }
    EXPECT_STREQ(error.GetText(), "line 1: a zero byte in the text");

    // Exactly kMaxDepth nested elements, each properly closed, so the depth is the only thing
    // wrong. This pins the limit: that many levels are already too many.
    std::string deep;
    for (int i = 0; i < EZNode::kMaxDepth; ++i)
        deep += "<d>";
    for (int i = 0; i < EZNode::kMaxDepth; ++i)
        deep += "</d>";
    EXPECT_FALSE(ZDataText::CheckText(deep.c_str(), static_cast<u32>(deep.size()), &error));
    EXPECT_NE(std::string(error.GetText()).find("nested too deeply"), std::string::npos);
}

// Each tree breaks one rule: a blank in a name, an empty name, "=" in a key, "<" in a value, and a
// value with both kinds of quotes. One kind alone can be written by enclosing the value in the
// other, as the sample's Quote attribute shows.
TEST_F(ZPackToolTest, TreesTheTextCannotHoldAreRefused)
{
    struct Case
    {
        const char* name;
        const char* key;
        const char* value;
    } cases[] = {
        {"has space", "k", "v"},
        {"", "k", "v"},
        {"ok", "bad=key", "v"},
        {"ok", "k", "a<b"},
        {"ok", "k", "both ' and \""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EZNode root;
        // The tree is built directly, because the text parser could not be used to bring in names
        // and values that the text form cannot hold.
        root.SetName(ZHashedString(c.name));
        root.SetValue(ZHashedString(c.key), c.value);
        ZString text;
        ZString error;
        EXPECT_FALSE(ZDataText::ToText(root, text, &error));
        EXPECT_FALSE(error.IsEmpty());
    }
}

TEST_F(ZPackToolTest, WrittenPackagesReadBack)
{
    // 70000 bytes are more than 16 bits can count (65535), so a size or copy cut to that width
    // would show when the entry is read back.
    WriteFile(Path("disk.bin"), std::string(70000, 'd'));
    ZPackWriter writer;
    ZString error;
    ASSERT_TRUE(writer.AddData("Memory.txt", "from memory", 11, &error));
    ASSERT_TRUE(writer.AddFile("sub\\disk.bin", Path("disk.bin").c_str(), &error));
    // The name differs from "Memory.txt" only in case. The refused calls must leave the writer
    // usable, since the same writer goes on to write the package.
    EXPECT_FALSE(writer.AddData("MEMORY.TXT", "x", 1, &error));
    EXPECT_NE(std::string(error.GetText()).find("differ only in letter case"), std::string::npos);
    // 248 is one byte over the longest name that can be stored.
    EXPECT_FALSE(writer.AddData(std::string(248, 'n').c_str(), "x", 1, &error));
    EXPECT_FALSE(writer.AddData("", "x", 1, &error));
    ASSERT_TRUE(writer.Write(Path("out.zpk").c_str(), &error)) << error.GetText();
    EXPECT_FALSE(std::filesystem::exists(Path("out.zpk.part")));

    ZPackage package;
    ASSERT_TRUE(package.Open(Path("out.zpk").c_str()));
    EXPECT_EQ(package.GetVersion(), ZPackage::kVersion);
    char* data = nullptr;
    i32 size = 0;
    // Asked for in another letter case than it was stored in, so this also tests the lookup. Each
    // successful read hands over a buffer that the test frees.
    ASSERT_TRUE(package.ReadEntry("memory.txt", &data, &size));
    EXPECT_EQ(std::string(data, size), "from memory");
    std::free(data);
    ASSERT_TRUE(package.ReadEntry("SUB\\DISK.BIN", &data, &size));
    EXPECT_EQ(std::string(data, size), std::string(70000, 'd'));
    std::free(data);

    // A source file that is gone fails the write and leaves no file.
    ZPackWriter broken;
    // Adding succeeds although the source does not exist, because it is opened only when the
    // package is written. The failure therefore belongs to Write.
    ASSERT_TRUE(broken.AddFile("gone", Path("gone.bin").c_str(), &error));
    EXPECT_FALSE(broken.Write(Path("broken.zpk").c_str(), &error));
    EXPECT_FALSE(std::filesystem::exists(Path("broken.zpk")));
    EXPECT_FALSE(std::filesystem::exists(Path("broken.zpk.part")));
}

// The files are made in another order than the packed one, so the result cannot rest on the order
// of creation.
TEST_F(ZPackToolTest, PackFolderIsCompleteAndRepeatable)
{
    WriteFile(Path("in/Version.ini"), "[Version]\nEngineVersion=1\n");
    WriteFile(Path("in/b/deep/z.txt"), "z");
    WriteFile(Path("in/a.txt"), "a");
    WriteFile(Path("in/.hidden"), "h");
    ZString error;
    ASSERT_TRUE(ZPackWriter::PackFolder(Path("in").c_str(), Path("one.zpk").c_str(), &error)) << error.GetText();
    // The trailing slash must not change the stored relative names, so both packages have to be
    // equal byte for byte.
    ASSERT_TRUE(ZPackWriter::PackFolder((Path("in") + "/").c_str(), Path("two.zpk").c_str(), &error));
    EXPECT_EQ(ReadFile(Path("one.zpk")), ReadFile(Path("two.zpk")));

    ZPackage package;
    ASSERT_TRUE(package.Open(Path("one.zpk").c_str()));
    std::string names;
    for (const ZPackageEntry& e : package.GetEntries())
        names += std::string(e.name) + ";";
    // Capitals sort before small letters in byte order, which puts "Version.ini" ahead of "a.txt".
    // The hidden file is absent, and the nested path is stored with backslashes.
    EXPECT_EQ(names, "Version.ini;a.txt;b\\deep\\z.txt;");
}

// The command line: pack, list, extract, and the text form both ways.
TEST_F(ZPackToolTest, CommandLine)
{
    WriteFile(Path("in/a.txt"), "alpha");
    WriteFile(Path("in/sub/b.txt"), "beta");
    ASSERT_EQ(Run({"pack", Path("in"), Path("p.zpk")}), 0) << Errors();
    ASSERT_EQ(Run({"list", Path("p.zpk")}), 0);
    EXPECT_NE(Output().find("sub\\b.txt"), std::string::npos);
    ASSERT_EQ(Run({"extract", Path("p.zpk"), Path("out")}), 0) << Errors();
    EXPECT_EQ(ReadFile(Path("out/a.txt")), "alpha");
    EXPECT_EQ(ReadFile(Path("out/sub/b.txt")), "beta");
    // The argument's case serves only to find the entry. The file is written under the stored
    // name, so it appears as sub/b.txt.
    ASSERT_EQ(Run({"extract", Path("p.zpk"), Path("one"), "SUB\\B.TXT"}), 0) << Errors();
    EXPECT_EQ(ReadFile(Path("one/sub/b.txt")), "beta");
    EXPECT_FALSE(std::filesystem::exists(Path("one/a.txt")));

    WriteFile(Path("def.xml"), kSample);
    ASSERT_EQ(Run({"to-zdd", Path("def.xml"), Path("def.zdd")}), 0) << Errors();
    ASSERT_EQ(Run({"to-text", Path("def.zdd"), Path("back.xml")}), 0) << Errors();
    ASSERT_EQ(Run({"to-zdd", Path("back.xml"), Path("again.zdd")}), 0) << Errors();
    EZNode first;
    EZNode again;
    const std::string a = ReadFile(Path("def.zdd"));
    const std::string b = ReadFile(Path("again.zdd"));
    ASSERT_TRUE(first.LoadFromMemory(a.data(), a.size(), "def.zdd"));
    ASSERT_TRUE(again.LoadFromMemory(b.data(), b.size(), "again.zdd"));
    // The second file went through the text form once more than the first, so equal texts show
    // that the tool's two conversions lose nothing of the sample.
    EXPECT_EQ(Text(first), Text(again));

    // Bad input: a clear message and a failing status, no output file.
    WriteFile(Path("bad.xml"), "<a>\n<b>\n</a>");
    EXPECT_EQ(Run({"to-zdd", Path("bad.xml"), Path("bad.zdd")}), 1);
    EXPECT_NE(Errors().find("line 3: </a> closes <b>"), std::string::npos) << Errors();
    // Parsing fails before anything is written, so the output path is never touched.
    EXPECT_FALSE(std::filesystem::exists(Path("bad.zdd")));
    // Takes the last two bytes off a good image, so the loader meets the end of the data too
    // early.
    WriteFile(Path("bad.zdd"), a.substr(0, a.size() - 2));
    EXPECT_EQ(Run({"to-text", Path("bad.zdd"), Path("bad-back.xml")}), 1);
    EXPECT_NE(Errors().find("is damaged"), std::string::npos) << Errors();
    // Five bytes in all, fewer than the 16 of a package header.
    WriteFile(Path("bad.zpk"), ".zpk\x02");
    EXPECT_EQ(Run({"list", Path("bad.zpk")}), 1);
    EXPECT_NE(Errors().find("shorter than its header"), std::string::npos) << Errors();
    // An unknown command gives the usage status 2, not the 1 of a command that failed.
    EXPECT_EQ(Run({"frobnicate"}), 2);
}

// Extracting never writes outside the chosen folder.
TEST_F(ZPackToolTest, ExtractStaysInsideTheFolder)
{
    ZPackWriter writer;
    ZString error;
    // The writer accepts such names, so it is the extraction that has to refuse them.
    ASSERT_TRUE(writer.AddData("..\\escaped.txt", "x", 1, &error));
    ASSERT_TRUE(writer.AddData("/tmp/absolute.txt", "x", 1, &error));
    ASSERT_TRUE(writer.AddData("fine.txt", "ok", 2, &error));
    ASSERT_TRUE(writer.Write(Path("evil.zpk").c_str(), &error));
    // The target is two levels deep, so "..\escaped.txt" would land in "out", still within the
    // test's folder, where its absence can be checked. The status is 1 because of the skipped
    // entry, yet fine.txt must still be written.
    EXPECT_EQ(Run({"extract", Path("evil.zpk"), Path("out/inner")}), 1);
    EXPECT_EQ(ReadFile(Path("out/inner/fine.txt")), "ok");
    EXPECT_FALSE(std::filesystem::exists(Path("out/escaped.txt")));
    EXPECT_NE(Errors().find("leaves the folder"), std::string::npos);
}
} // namespace
