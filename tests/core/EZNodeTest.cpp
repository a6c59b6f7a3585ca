/*
 * Checks that a tree of EZNode keeps its names, values and child order on the way in and out:
 * binary records read from memory or an open file, .zdd files loaded through the stream manager,
 * and parsed XML elements. Much of the input is assembled with BuildRecord and BuildZdd rather
 * than by the node's own writer, which allows duplicate keys, embedded zero bytes and damaged
 * lengths. Describe turns a whole tree into one string, so a single comparison covers every level.
 * The refusal of damaged files is checked through the node left behind and the captured log.
 */
#include <cstdio>
#include <cstring>

#include "ContentTestUtil.h"
#include "core/EZNode.h"
#include "core/ZXMLElement.h"

using namespace content_test;

namespace
{
class EZNodeTest : public ContentTest
{
protected:
    // Writes the node to a file and reads it back into a fresh node.
    EZNode RoundTrip(const EZNode& node)
    {
        const std::string path = Path("round.bin");
        FILE* out = std::fopen(path.c_str(), "wb");
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns a node.
        EXPECT_TRUE(node.Write(out));
        // Closing flushes the buffered bytes; without it the read below could find a short file.
        std::fclose(out);
        EZNode back;
        FILE* in = std::fopen(path.c_str(), "rb");
        EXPECT_TRUE(back.Read(in));
        std::fclose(in);
        return back;
    }

    // name{key=value,...}[children] with values in key order.
    static std::string Describe(const EZNode& node)
    {
        // A childless node gets no brackets, and a child ends with a semicolon: Def with hp 10 and
        // one empty Part gives Def{hp=10,}[Part{};].
        std::string out = node.GetName().GetString();
        out += "{";
        for (const auto& v : node.GetValues())
            out += std::string(v.key.GetString()) + "=" + v.value.GetText() + ",";
        out += "}";
        if (node.GetChildren().Count())
        {
            out += "[";
            for (const EZNode& c : node.GetChildren())
                out += Describe(c) + ";";
            out += "]";
        }
        return out;
    }
};

TEST_F(EZNodeTest, WriteAndReadBackKeepNamesValuesAndChildOrder)
{
    EZNode root;
    root.SetName(ZHashedString("Entity"));
    root.SetValue(ZHashedString("Class"), "Player");
    root.SetValue(ZHashedString("Speed"), "4.5");
    // The repeated name shows that children are a list: both Health nodes have to come back, with
    // Sprite between them.
    for (const char* name : {"Health", "Sprite", "Health"})
    {
        EZNode child;
        child.SetName(ZHashedString(name));
        child.SetValue(ZHashedString("Max"), name);
        EZNode grandChild;
        grandChild.SetValue(ZHashedString("Deep"), "yes"); // name never set: "NULL"
        child.GetChildren().Add(grandChild);
        root.GetChildren().Add(child);
    }
    const EZNode back = RoundTrip(root);
    EXPECT_EQ(Describe(back), Describe(root));
    EXPECT_EQ(back.GetChildren()[0].GetChildren()[0].GetName(), ZHashedString("NULL"));
    EXPECT_FALSE(back.IsNull());
}

TEST_F(EZNodeTest, LongTextsReadWhole)
{
    EZNode node;
    node.SetName(ZHashedString(std::string(1023, 'n').c_str()));
    node.SetValue(ZHashedString("v1023"), std::string(1023, 'x').c_str());
    node.SetValue(ZHashedString("v5000"), std::string(5000, 'y').c_str());
    const EZNode back = RoundTrip(node);
    EXPECT_EQ(Describe(back), Describe(node));
    // Looks the key up in another case than it was set with, and checks the length so that a value
    // cut on the way would show.
    EXPECT_EQ(back.FindValue(ZHashedString("V5000"))->Length(), 5000);
}

TEST_F(EZNodeTest, KeysDifferingInCaseAreOneKeyLastWins)
{
    // The record is built by hand because it has to carry both spellings with a value count of 2,
    // while the node that reads it ends up with one value.
    RecordNode r{"Node", {{"Colour", "red"}, {"COLOUR", "blue"}}, {}};
    const std::string bytes = BuildRecord(r);
    EZNode node;
    ASSERT_TRUE(node.ReadFromMemory(bytes.data(), bytes.size()));
    EXPECT_EQ(node.GetValues().Count(), 1u);
    EXPECT_STREQ(node.FindValue(ZHashedString("colour"))->GetText(), "blue");
}

TEST_F(EZNodeTest, ValueTakenUpToItsFirstZeroByte)
{
    // The explicit length of 5 keeps the zero byte and the two letters after it in the record;
    // from a plain literal the string would end at "ab".
    RecordNode r{"n", {{"k", std::string("ab\0cd", 5)}}, {}};
    const std::string bytes = BuildRecord(r);
    EZNode node;
    ASSERT_TRUE(node.ReadFromMemory(bytes.data(), bytes.size()));
    EXPECT_STREQ(node.FindValue(ZHashedString("k"))->GetText(), "ab");
}

TEST_F(EZNodeTest, FindChildAndIterator)
{
    RecordNode r{"root", {}, {{"a", {{"i", "0"}}, {}}, {"b", {}, {}}, {"A", {{"i", "2"}}, {}}}};
    const std::string bytes = BuildRecord(r);
    EZNode node;
    ASSERT_TRUE(node.ReadFromMemory(bytes.data(), bytes.size()));
    EXPECT_STREQ(node.FindChild(0, ZHashedString("a")).FindValue(ZHashedString("i"))->GetText(), "0");
    // With 1 the search skips the first match, passes over "b" and finds "A" at position 2, as
    // names match without regard to case.
    EXPECT_STREQ(node.FindChild(1, ZHashedString("a")).FindValue(ZHashedString("i"))->GetText(), "2");
    // No match gives a null node rather than a failure, so a caller has to test IsNull() before
    // using the values.
    EXPECT_TRUE(node.FindChild(3, ZHashedString("a")).IsNull());
    EXPECT_TRUE(node.FindChild(0, ZHashedString("zzz")).IsNull());

    // The iterator visits the same two children in order, then returns a null node to mark the
    // end.
    EZNode::ChildIterator it(ZHashedString("A"), node);
    EXPECT_STREQ(it.Next().FindValue(ZHashedString("i"))->GetText(), "0");
    EXPECT_STREQ(it.Next().FindValue(ZHashedString("i"))->GetText(), "2");
    EXPECT_TRUE(it.Next().IsNull());
}

TEST_F(EZNodeTest, CopyIsDeep)
{
    RecordNode r{"root", {{"k", "v"}}, {{"c", {{"x", "1"}}, {}}}};
    const std::string bytes = BuildRecord(r);
    EZNode a;
    ASSERT_TRUE(a.ReadFromMemory(bytes.data(), bytes.size()));
    EZNode b(a);
    // Changes a child rather than the root, since children shared between the two copies would
    // show up only below the top level.
    b.GetChildren()[0].SetValue(ZHashedString("x"), "changed");
    EXPECT_STREQ(a.GetChildren()[0].FindValue(ZHashedString("x"))->GetText(), "1");
    EZNode c;
    c = b;
    EXPECT_EQ(Describe(c), Describe(b));
}

TEST_F(EZNodeTest, LoadFileThroughTheStreamSources)
{
    RecordNode r{"Def", {{"hp", "10"}}, {{"Part", {}, {}}}};
    Write("defs/Hero.zdd", BuildZdd(r));
    ZStreamMgr::GetInstance()->AddFolderSource(Path("defs").c_str());

    EZNode node;
    // Loading has to replace what the node held, so this value must be absent from the description
    // below.
    node.SetValue(ZHashedString("stale"), "x");
    ASSERT_TRUE(node.LoadFile("Hero.zdd"));
    EXPECT_EQ(Describe(node), "Def{hp=10,}[Part{};]");

    // A file no source holds leaves the node empty, without an error.
    EZNode missing;
    // The failed load clears the values but leaves the name, hence "Kept{}" below.
    missing.SetName(ZHashedString("Kept"));
    missing.SetValue(ZHashedString("stale"), "x");
    EXPECT_FALSE(missing.LoadFile("Nobody.zdd"));
    EXPECT_EQ(Describe(missing), "Kept{}");
    EXPECT_TRUE(s_errors.empty());
}

// Damaged .zdd files fail to load with a log line naming them, and never
// crash: every length, count and the end of the file are checked.
TEST_F(EZNodeTest, DamagedZddFilesAreRefused)
{
    const std::string good = BuildZdd({"Root", {{"key", "value"}}, {{"Child", {{"a", "b"}}, {}}}});
    // Overwrites one 32-bit field of the valid image. After the 8-byte header, the root's name
    // length is at 8, its value count at 16, its child count at 20, the key length at 24 and,
    // after the three letters of "key", the value length at 31.
    auto withU32 = [&](size_t at, uint32_t v) {
        std::string s = good;
        std::string b;
        PutU32(b, v);
        s.replace(at, 4, b);
        return s;
    };
    // Eight bytes stand in for the header, then come 300 nodes that each announce one child. The
    // last announces one that does not follow, so the depth limit has to stop the reader before
    // the data runs out.
    std::string deep = "ZDD1xxxx";
    for (int i = 0; i < 300; ++i)
    {
        PutText(deep, "n");
        PutU32(deep, 0);
        PutU32(deep, 1);
    }
    // Each reason is a part of the expected log line, so a file refused for another cause fails
    // the test. The cut file loses the last byte of the child's value "b", whose length still says
    // 1.
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "shorter than its 8-byte header"},
        {"header only", good.substr(0, 8), "cut off"},
        {"name length past the end", withU32(8, 0xFFFFFFF0u), "name runs past the end"},
        {"huge value count", withU32(16, 0x40000000u), "value count exceeds"},
        {"huge child count", withU32(20, 0xFFFFFFFFu), "child count exceeds"},
        {"key length past the end", withU32(24, 1000), "key runs past the end"},
        {"value length past the end", withU32(31, 0x7FFFFFFFu), "value runs past the end"},
        {"cut inside the child", good.substr(0, good.size() - 1), "value runs past the end"},
        {"stray bytes after the root", good + "junk", "stray bytes"},
        {"nested too deeply", deep, "nested too deeply"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Write("defs/Broken.zdd", c.bytes);
        // A new stream manager each round starts without sources, so the folder is not added again
        // on top of the one from the round before.
        ZStreamMgr::DestroyInstance();
        ZStreamMgr::GetInstance()->AddFolderSource(Path("defs").c_str());
        EZNode node;
        node.SetName(ZHashedString("Before"));
        EXPECT_FALSE(node.LoadFile("Broken.zdd"));
        // Nothing read before the damage was noticed may remain: the node has its old name and
        // neither values nor children.
        EXPECT_EQ(Describe(node), "Before{}");
        const std::string log = LogText();
        EXPECT_NE(log.find("Broken.zdd is damaged"), std::string::npos) << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        // Without this, the line logged for one case could satisfy the search for the file name in
        // the next.
        std::filesystem::remove(Path("Log.txt"));
    }
}

TEST_F(EZNodeTest, ReadFromFileStopsAtTheRecordAndChecksTheRest)
{
    const std::string record = BuildRecord({"A", {{"k", "v"}}, {}});
    // The first record is 23 bytes long. The 10 bytes after it hold the name length, the name, the
    // value count and one byte of the child count, so the second read ends inside that field.
    const std::string path = Write("two.bin", record + record.substr(0, 10));
    FILE* in = std::fopen(path.c_str(), "rb");
    EZNode first;
    ASSERT_TRUE(first.Read(in));
    // The read has to stop exactly behind its record, so that several can follow one another in a
    // file. LoadFile, in contrast, refuses bytes after the root.
    EXPECT_EQ(std::ftell(in), static_cast<long>(record.size()));
    EZNode second;
    EXPECT_FALSE(second.Read(in)); // cut short
    std::fclose(in);
}

TEST_F(EZNodeTest, FillFromXMLElements)
{
    const char* text = "<Def hp='10' HP='12' flag><Part kind=\"a\">ignored text</Part><Part/></Def>";
    ZArray<ZXMLElement*> elements;
    ZXMLElement::ParseContent(elements, text, static_cast<i32>(std::strlen(text)), nullptr);
    EZNode holder;
    holder.AddChildrenFromXML(elements);
    // The elements are deleted before the node is examined, so the checks below also show that the
    // node does not depend on them.
    ZXMLElement::DeleteAll(elements);
    ASSERT_EQ(holder.GetChildren().Count(), 1u);
    const EZNode& def = holder.GetChildren()[0];
    EXPECT_EQ(def.GetName(), ZHashedString("def"));
    // Three attributes give two values: hp and HP are one key, and flag, which has no value, is
    // kept with an empty text.
    EXPECT_EQ(def.GetValues().Count(), 2u);
    EXPECT_STREQ(def.FindValue(ZHashedString("hp"))->GetText(), "12"); // the later attribute wins
    EXPECT_STREQ(def.FindValue(ZHashedString("flag"))->GetText(), "");
    ASSERT_EQ(def.GetChildren().Count(), 2u);
    EXPECT_EQ(Describe(def.GetChildren()[0]), "Part{kind=a,}"); // text is not carried
    EXPECT_EQ(Describe(def.GetChildren()[1]), "Part{}");
}
} // namespace
