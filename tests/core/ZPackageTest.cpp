/*
 * Builds small package files byte by byte and checks opening, lookup, reading, searching and
 * dumping them. A package is a 16-byte header, the entry data and then a directory of 256-byte
 * records, each with a 248-byte name, a 32-bit offset and a 32-bit size. Open validates the whole
 * directory first, and the lookups work only on a package that passed. The fixture supplies the
 * temporary folder and the log text, which the refusal and dump tests search for messages.
 */
#include <cstdlib>
#include <cstring>

#include "ContentTestUtil.h"
#include "core/ZPackage.h"

using namespace content_test;

namespace
{
class ZPackageTest : public ContentTest
{
protected:
    // Joins the matches in the order FindFiles returns them, each followed by a semicolon, so one
    // string comparison checks names, count and order.
    std::string Entries(ZPackage& package, const char* pattern)
    {
        ZArray<ZString> names;
        package.FindFiles(names, pattern);
        std::string out;
        for (const ZString& n : names)
            out += std::string(n.GetText()) + ";";
        return out;
    }
};

TEST_F(ZPackageTest, ReadsEntriesByNameWithoutRegardToCase)
{
    const std::string path = Write("a.zpk", BuildPackage({{"data\\one.zdd", "first"},
                                                          {"Two.txt", "second"},
                                                          {"DATA\\ONE.ZDD", "shadowed"}}));
    ZPackage package;
    ASSERT_TRUE(package.Open(path.c_str()));
    EXPECT_EQ(package.GetVersion(), 2);
    EXPECT_EQ(package.FindEntry("Data\\One.ZDD"), 0);
    EXPECT_EQ(package.FindEntry("two.TXT"), 1);
    EXPECT_EQ(package.FindEntry("one.zdd"), -1); // the sub-folder part is part of the name
    EXPECT_EQ(package.FindEntry("data/one.zdd"), -1);

    char* buffer = nullptr;
    i32 size = 0;
    // ReadEntry allocates the buffer and the caller releases it with free. The reported size
    // leaves out the terminating NUL.
    ASSERT_TRUE(package.ReadEntry("DATA\\one.zdd", &buffer, &size));
    EXPECT_EQ(size, 5);
    EXPECT_STREQ(buffer, "first"); // the first of two equal names, NUL after the data
    std::free(buffer);

    FILE* stream = nullptr;
    ASSERT_EQ(package.OpenEntry("two.txt", &stream), 0);
    char text[7] = {};
    // The stream already stands at the first byte of the entry. The array has one more zeroed byte
    // than is read, so it can be compared as a string.
    ASSERT_EQ(std::fread(text, 1, 6, stream), 6u);
    EXPECT_STREQ(text, "second");
    std::fclose(stream);

    i32 offset = 0;
    const char* location = nullptr;
    ASSERT_TRUE(package.GetEntryLocation("TWO.TXT", &size, &offset, &location));
    EXPECT_EQ(size, 6);
    // Offsets count from the start of the package: 16 header bytes plus the 5 bytes of "first"
    // give 21.
    EXPECT_EQ(offset, 16 + 5);
    EXPECT_STREQ(location, path.c_str());

    // The buffer still holds the freed pointer from above, so this also proves that a failed read
    // resets both outputs to null and -1.
    EXPECT_FALSE(package.ReadEntry("missing", &buffer, &size));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, -1);
    // OpenEntry returns a code, not a bool: 0 is success and 2 is a name that is not in the
    // package.
    EXPECT_EQ(package.OpenEntry("missing", &stream), 2);
    EXPECT_FALSE(package.GetEntryLocation("missing", &size, &offset, &location));
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(location, nullptr);
}

TEST_F(ZPackageTest, ZeroLengthEntryReadsAsOneNulByte)
{
    const std::string path = Write("a.zpk", BuildPackage({{"empty.txt", ""}}));
    ZPackage package;
    ASSERT_TRUE(package.Open(path.c_str()));
    char* buffer = nullptr;
    i32 size = -1;
    ASSERT_TRUE(package.ReadEntry("empty.txt", &buffer, &size));
    EXPECT_EQ(size, 0);
    // Even with size 0 there is an allocation for the NUL, and the caller has to free it.
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer[0], 0);
    std::free(buffer);
}

TEST_F(ZPackageTest, FindFilesByStarAndSuffixOrEverything)
{
    const std::string path =
        Write("a.zpk", BuildPackage({{"a.zdd", "1"}, {"b.OPK", "2"}, {"c.zdd", "3"}, {"opk", "4"}}));
    ZPackage package;
    ASSERT_TRUE(package.Open(path.c_str()));
    EXPECT_EQ(Entries(package, "*.zdd"), "a.zdd;c.zdd;");
    // The suffix after the star includes the dot, so "b.OPK" matches without regard to case but
    // the plain name "opk" does not.
    EXPECT_EQ(Entries(package, "*.opk"), "b.OPK;");
    EXPECT_EQ(Entries(package, "*"), "a.zdd;b.OPK;c.zdd;opk;");
    EXPECT_EQ(Entries(package, "a.zdd"), "a.zdd;b.OPK;c.zdd;opk;"); // no star: every name
}

TEST_F(ZPackageTest, DirectoryShapes)
{
    // No entries at all.
    ZPackage empty;
    ASSERT_TRUE(empty.Open(Write("empty.zpk", BuildPackage({})).c_str()));
    EXPECT_EQ(empty.GetEntries().Count(), 0u);

    // A directory of 600 bytes holds two entries; the other 88 bytes are
    // ignored.
    std::string bytes = BuildPackage({{"a", "x"}, {"b", "y"}});
    // Two records take 2 * 256 = 512 bytes, and 88 more make 600. The padding must really be in
    // the file, because a directory that runs past the end is refused.
    bytes += std::string(88, '\x7F');
    std::string size;
    PutU32(size, 600);
    // Bytes 12 to 15 of the header hold the directory size.
    bytes.replace(12, 4, size);
    ZPackage two;
    ASSERT_TRUE(two.Open(Write("two.zpk", bytes).c_str()));
    EXPECT_EQ(two.GetEntries().Count(), 2u);

    // The older layout: directory offset at byte 4, version 0.
    ZPackage old;
    ASSERT_TRUE(old.Open(Write("old.zpk", BuildPackage({{"old.txt", "older"}}, true)).c_str()));
    EXPECT_EQ(old.GetVersion(), 0);
    EXPECT_EQ(old.GetMagic(), ZPackage::kOldMagic);
    char* buffer = nullptr;
    i32 n = 0;
    ASSERT_TRUE(old.ReadEntry("OLD.TXT", &buffer, &n));
    EXPECT_STREQ(buffer, "older");
    std::free(buffer);
}

// Every damaged shape is refused with a log line naming the package, and a
// refused package finds nothing.
TEST_F(ZPackageTest, DamagedPackagesAreRefused)
{
    const std::string good = BuildPackage({{"a.txt", "hello"}, {"b.txt", "world"}});
    // The directory follows the header and the two 5-byte texts "hello" and "world", so it starts
    // at byte 26.
    const size_t directory = 16 + 10;
    // Overwrites bytes in a copy without changing its length, so the other offsets stay valid and
    // each case has just the damage it describes.
    auto with = [&](size_t at, const std::string& bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    // From here on in this test u32 names this lambda and hides the type, so the casts below use
    // uint32_t.
    auto u32 = [](uint32_t v) {
        std::string s;
        PutU32(s, v);
        return s;
    };
    // In the wrap case 0x80000000 + 0x80000000 is 0 in 32 bits, so a plain check of the sum
    // against the file size would pass. The empty name uses std::string(1, '\0') because a "\0"
    // literal would convert to an empty string and replace nothing.
    struct Case
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"header cut short", good.substr(0, 10)},
        {"directory past the end", with(8, u32(static_cast<uint32_t>(good.size())))},
        {"directory size past the end", with(12, u32(0xFFFFFF00u))},
        {"entry offset past the end", with(directory + 248, u32(0xFFFFFFF0u))},
        {"entry size past the end", with(directory + 252, u32(1000))},
        {"offset plus size wraps", with(directory + 256 + 248, u32(0x80000000u)).replace(directory + 256 + 252, 4, u32(0x80000000u))},
        {"name without terminator", with(directory, std::string(248, 'n'))},
        {"empty name", with(directory + 256, std::string(1, '\0'))},
        {"directory cut off", good.substr(0, good.size() - 100)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = Write("bad.zpk", c.bytes);
        ZPackage package;
        EXPECT_FALSE(package.Open(path.c_str()));
        EXPECT_FALSE(package.IsOpen());
        // Some cases damage only the second record, yet "a.txt" in the intact first one is not
        // found either: one bad record refuses the whole package.
        EXPECT_EQ(package.FindEntry("a.txt"), -1);
        EXPECT_NE(LogText().find("bad.zpk is refused"), std::string::npos);
        // Without this, the message of an earlier case would satisfy the log check of the next
        // one, since they all use the same file name.
        std::filesystem::remove(Path("Log.txt"));
    }
}

TEST_F(ZPackageTest, OpenTwiceKeepsTheFirstFile)
{
    const std::string first = Write("first.zpk", BuildPackage({{"a.txt", "first"}}));
    const std::string second = Write("second.zpk", BuildPackage({{"a.txt", "other"}}));
    ZPackage package;
    ASSERT_TRUE(package.Open(first.c_str()));
    // The failed second Open must not disturb the first: entries, stream and path still belong to
    // first.zpk.
    EXPECT_FALSE(package.Open(second.c_str()));
    FILE* stream = nullptr;
    ASSERT_EQ(package.OpenEntry("a.txt", &stream), 0);
    char text[6] = {};
    ASSERT_EQ(std::fread(text, 1, 5, stream), 5u);
    std::fclose(stream);
    EXPECT_STREQ(text, "first");
    EXPECT_STREQ(package.GetPath(), first.c_str());
}

TEST_F(ZPackageTest, MissingFileDoesNotOpen)
{
    ZPackage package;
    EXPECT_FALSE(package.Open(Path("none.zpk").c_str()));
    EXPECT_EQ(package.FindEntry("a"), -1);
}

// A ".." is refused as a whole path component, even where "sub/../evil.txt" would end up inside
// the folder, while "x..y" is an ordinary name. Backslash and slash both separate components.
TEST_F(ZPackageTest, DumpPathsStayInsideTheFolder)
{
    char out[512];
    struct Case
    {
        const char* name;
        const char* expected; // null: refused
    } cases[] = {
        {"a.txt", "dump/a.txt"},
        {"sub\\b.txt", "dump/sub\\b.txt"},
        {"x..y", "dump/x..y"},
        {"..", nullptr},
        {"..\\evil.txt", nullptr},
        {"sub\\..\\..\\evil.txt", nullptr},
        {"sub/../evil.txt", nullptr},
        {"\\etc\\passwd", nullptr},
        {"/etc/passwd", nullptr},
        {"C:\\evil.txt", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const bool ok = ZPackage::MakeDumpPath("dump/", c.name, out, sizeof(out));
        EXPECT_EQ(ok, c.expected != nullptr);
        // A refusal leaves an empty string in out, not the path of the previous case.
        EXPECT_STREQ(out, c.expected ? c.expected : "");
    }
    // "dump/a-long-name" needs 16 characters plus the NUL, so 8 bytes are too few and the call
    // fails instead of cutting the path short.
    EXPECT_FALSE(ZPackage::MakeDumpPath("dump/", "a-long-name", out, 8));
    // A folder given without its separator gets a slash.
    EXPECT_TRUE(ZPackage::MakeDumpPath("dump", "a.txt", out, sizeof(out)));
    EXPECT_STREQ(out, "dump/a.txt");
}

TEST_F(ZPackageTest, DumpContentsWritesInsideTheFolderOnly)
{
    const std::string path = Write("a.zpk", BuildPackage({{"one.txt", "1111"},
                                                          {"..\\escape.txt", "bad"},
                                                          {"missing\\two.txt", "22"},
                                                          {"big.bin", std::string(3000, 'b')}}));
    // Dumping one level down keeps the place where "..\escape.txt" would land inside the test
    // folder, where it can be checked.
    std::filesystem::create_directories(Path("dump/inner"));
    ZPackage package;
    ASSERT_TRUE(package.Open(path.c_str()));
    // Only one.txt and big.bin count. The dump does not create the folder "missing", so that entry
    // is not written, and the loop still goes on to big.bin.
    EXPECT_EQ(package.DumpContents(Path("dump/inner/").c_str()), 2);
    EXPECT_EQ(Read(Path("dump/inner/one.txt")), "1111");
    EXPECT_EQ(Read(Path("dump/inner/big.bin")), std::string(3000, 'b'));
    EXPECT_FALSE(std::filesystem::exists(Path("dump/escape.txt")));
    EXPECT_FALSE(std::filesystem::exists(Path("dump/inner/missing")));
    EXPECT_NE(LogText().find("..\\escape.txt skipped"), std::string::npos);
}

TEST_F(ZPackageTest, ServesFromMemory)
{
    const std::string bytes = BuildPackage({{"m.txt", "memory"}});
    ZPackage package;
    // The bytes are declared before the package and so outlive it.
    ASSERT_TRUE(package.OpenFromMemory(bytes.data(), static_cast<u32>(bytes.size()), "mem.zpk"));
    char* buffer = nullptr;
    i32 size = 0;
    ASSERT_TRUE(package.ReadEntry("M.TXT", &buffer, &size));
    EXPECT_STREQ(buffer, "memory");
    std::free(buffer);
    FILE* stream = nullptr;
    // A package in memory still hands out a FILE stream that the caller closes, so callers need no
    // separate path for it.
    ASSERT_EQ(package.OpenEntry("m.txt", &stream), 0);
    char text[7] = {};
    ASSERT_EQ(std::fread(text, 1, 6, stream), 6u);
    std::fclose(stream);
    EXPECT_STREQ(text, "memory");
}
} // namespace
