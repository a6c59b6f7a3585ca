/*
 * Exercises the stream manager, which looks files up by name across an ordered list of folder and
 * package sources. Tests write real folders and packages through the ContentTest fixture, register
 * them, then read files back and compare their text, index, size or location. Sources are
 * addressed by their position in the order of adding, so that order decides both which file wins
 * and which index a check uses. Failed lookups are observed through the error messages the fixture
 * collects and through the log.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "ContentTestUtil.h"
#include "core/ZPackage.h"
#include "core/ZStreamMgr.h"

using namespace content_test;

namespace
{
class ZStreamMgrTest : public ContentTest
{
protected:
    // Fetches the instance on each call instead of keeping a pointer, so a test can destroy the
    // manager and carry on with a new one that has no sources.
    ZStreamMgr* Streams() { return ZStreamMgr::GetInstance(); }

    // The whole file as text, or "<none>".
    std::string ReadAll(const char* name)
    {
        // A buffer that is still null after the call is how a missing file is told apart from an
        // empty one, which does get a buffer.
        char* buffer = nullptr;
        i32 size = -1;
        Streams()->ReadFile(name, &buffer, &size);
        if (!buffer)
            return "<none>";
        std::string out(buffer, static_cast<size_t>(size));
        // ReadFile puts a zero byte just past the reported size, so the buffer can also be used as
        // C text.
        EXPECT_EQ(buffer[size], 0);
        // The caller owns the buffer and releases it with free, not delete[].
        std::free(buffer);
        return out;
    }

    std::string Listed(const char* pattern)
    {
        // Joins the names with a semicolon after each, so one comparison checks order, duplicates
        // and count together.
        ZArray<ZString> names;
        Streams()->FindFiles(pattern, names);
        std::string out;
        for (const ZString& n : names)
            out += std::string(n.GetText()) + ";";
        return out;
    }
};

// Sources are searched in the order added and the first holder wins,
// whatever kind each source is.
TEST_F(ZStreamMgrTest, FirstSourceInOrderAddedWins)
{
    Write("loose/shared.txt", "loose");
    Write("loose/only-loose.txt", "only loose");
    const std::string first = Write("first.zpk", BuildPackage({{"shared.txt", "first package"},
                                                               {"Packed.TXT", "first packed"}}));
    const std::string second = Write("second.zpk", BuildPackage({{"packed.txt", "second packed"},
                                                                 {"only-second.txt", "second only"}}));
    Streams()->AddFolderSource(Path("loose").c_str());
    Streams()->AddPackageSource(first.c_str());
    Streams()->AddPackageSource(second.c_str());

    EXPECT_EQ(ReadAll("shared.txt"), "loose");
    EXPECT_EQ(ReadAll("only-loose.txt"), "only loose");
    EXPECT_EQ(ReadAll("PACKED.txt"), "first packed"); // packages ignore case
    EXPECT_EQ(ReadAll("only-second.txt"), "second only");
    // Both packages hold this name. The folder is source 0, so the first package answers as 1.
    EXPECT_EQ(Streams()->FindSource("packed.txt", false), 1);
    EXPECT_EQ(Streams()->FindSource("only-second.txt", false), 2);
    EXPECT_TRUE(s_errors.empty());

    // The same sources added the other way round answer the other way.
    ZStreamMgr::DestroyInstance();
    // The instance was just destroyed, so Streams() starts a new list here and the second package
    // becomes source 0.
    Streams()->AddPackageSource(second.c_str());
    Streams()->AddPackageSource(first.c_str());
    Streams()->AddFolderSource(Path("loose").c_str());
    EXPECT_EQ(ReadAll("packed.txt"), "second packed");
    EXPECT_EQ(ReadAll("shared.txt"), "first package");
}

TEST_F(ZStreamMgrTest, MissingFileGoesThroughTheErrorCallbackOnly)
{
    Streams()->AddFolderSource(folder.c_str());
    // With false as the second argument a failed search returns -1 without reporting an error.
    EXPECT_EQ(Streams()->FindSource("none.txt", false), -1);
    EXPECT_TRUE(s_errors.empty());

    EXPECT_EQ(ReadAll("none.txt"), "<none>");
    FILE* file = nullptr;
    EXPECT_EQ(Streams()->OpenFile("none.txt", &file), 2);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(Streams()->GetFileSize("none.txt"), -1);
    i32 size = 0, offset = 0;
    // Filled beforehand so that the IsEmpty check proves the failed call clears the text, just as
    // it sets size and offset to -1.
    ZString where("x");
    Streams()->GetFileLocation("none.txt", &size, &offset, &where);
    EXPECT_EQ(size, -1);
    EXPECT_EQ(offset, -1);
    EXPECT_TRUE(where.IsEmpty());

    // One message each from ReadFile, OpenFile, GetFileSize and GetFileLocation; the silent
    // FindSource above adds none.
    ASSERT_EQ(s_errors.size(), 4u);
    for (const std::string& e : s_errors)
        EXPECT_EQ(e, "No stream source was found containing file none.txt.");

    // The default callback writes the message to the log.
    ZStreamMgr::SetErrorCallback(nullptr);
    Streams()->FindSource("Other.zdd", true);
    EXPECT_NE(LogText().find("No stream source was found containing file Other.zdd."), std::string::npos);
}

TEST_F(ZStreamMgrTest, OpenSizeAndLocationInPackagesAndFolders)
{
    Write("loose/sub/deep.txt", "deep file");
    const std::string pack = Write("p.zpk", BuildPackage({{"x.bin", "0123456789"}, {"sub\\in.txt", "inside"}}));
    // This folder is added with its separator already in place, and lookups below it work the
    // same.
    Streams()->AddFolderSource((Path("loose") + "/").c_str());
    Streams()->AddPackageSource(pack.c_str());

    // A sub-folder part is found below a folder source, and in a package
    // only as part of the stored name.
    EXPECT_EQ(ReadAll("sub\\deep.txt"), "deep file");
    EXPECT_EQ(ReadAll("SUB\\IN.TXT"), "inside");
    // The package stores this entry as sub\in.txt, and the bare file name does not match it.
    EXPECT_EQ(Streams()->FindSource("in.txt", false), -1);

    FILE* file = nullptr;
    ASSERT_EQ(Streams()->OpenFile("x.bin", &file), 0);
    // Zero-filled and one longer than the read, so the three bytes end as C text.
    char text[4] = {};
    // The package's own data starts at byte 0 of the file, yet the first read gives 012: the
    // handle comes back already positioned at the entry.
    ASSERT_EQ(std::fread(text, 1, 3, file), 3u);
    EXPECT_STREQ(text, "012");
    std::fclose(file);
    EXPECT_EQ(Streams()->GetFileSize("x.bin"), 10);
    EXPECT_EQ(Streams()->GetFileSize("sub\\deep.txt"), 9);

    i32 size = 0, offset = 0;
    ZString where;
    Streams()->GetFileLocation("x.bin", &size, &offset, &where);
    EXPECT_EQ(size, 10);
    // For a packed file the offset counts from the start of the package and the location names the
    // package. A loose file has offset 0 and its own path.
    EXPECT_EQ(offset, 16);
    EXPECT_STREQ(where.GetText(), pack.c_str());
    Streams()->GetFileLocation("sub\\deep.txt", &size, &offset, &where);
    EXPECT_EQ(size, 9);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(Read(where.GetText()), "deep file");
}

TEST_F(ZStreamMgrTest, FolderPathsEndInOneSeparator)
{
    Streams()->AddFolderSource("Mods");
    Streams()->AddFolderSource("Saves/");
    Streams()->AddFolderSource("Old\\");
    Streams()->AddFolderSource("");
    Streams()->AddFolderSource(nullptr);
    // Five calls leave four sources: the empty and the null path together add just one, the empty
    // folder at index 3.
    ASSERT_EQ(Streams()->GetSourceCount(), 4u);
    EXPECT_STREQ(Streams()->GetFolderSource(0), "Mods/");
    EXPECT_STREQ(Streams()->GetFolderSource(1), "Saves/");
    // A trailing backslash already counts as a separator, so no slash is added.
    EXPECT_STREQ(Streams()->GetFolderSource(2), "Old\\");
    EXPECT_STREQ(Streams()->GetFolderSource(3), "");
}

// A damaged package is refused with a log line and never matches; the
// other sources still serve.
TEST_F(ZStreamMgrTest, DamagedPackageIsRefusedOthersServe)
{
    std::string bad = BuildPackage({{"a.txt", "broken"}});
    // Cutting off the last 10 bytes leaves the package shorter than what was built.
    bad.resize(bad.size() - 10);
    Streams()->AddPackageSource(Write("bad.zpk", bad).c_str());
    Streams()->AddPackageSource(Write("good.zpk", BuildPackage({{"a.txt", "good"}})).c_str());
    Streams()->AddPackageSource(Path("missing.zpk").c_str()); // not there: not added

    // The damaged package keeps its place in the list, unopened, so indexes of later sources still
    // count it. The missing one takes no place.
    EXPECT_EQ(Streams()->GetSourceCount(), 2u);
    EXPECT_FALSE(Streams()->GetPackageSource(0)->IsOpen());
    EXPECT_EQ(ReadAll("a.txt"), "good");
    EXPECT_NE(LogText().find("bad.zpk is refused"), std::string::npos);
}

// A package name that holds no package file is named in the log, once,
// saying what is there instead; a package that is not there is skipped
// quietly.
TEST_F(ZStreamMgrTest, APackageThatIsNoPackageFileIsNamed)
{
    // Each case has its own file name, because the log is searched by path and earlier lines may
    // still be in it.
    const struct
    {
        const char* what;
        std::string line; // after the path; empty: no line
    } cases[] = {
        {"zero-filled", " starts with neither package magic (\".zpk\" or \"zpk.\"); read as the older layout, it "
                        "holds 0 files."},
        {"folder", " is a folder, not a file; nothing is read from it."},
        {"link to itself", " cannot be opened (Too many levels of symbolic links); nothing is read from it."},
        {"missing", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = Path(std::string(c.what) + ".zpk");
        const std::string what = c.what;
        if (what == "zero-filled")
        {
            Write(what + ".zpk", std::string(65536, '\0'));
        }
        else if (what == "folder")
        {
            ASSERT_TRUE(std::filesystem::create_directory(path));
        }
        else if (what == "link to itself")
        {
            // The link points at its own path, so opening it fails with the system's symbolic link
            // loop error instead of file not found.
            ASSERT_EQ(symlink(path.c_str(), path.c_str()), 0);
        }
        Streams()->AddPackageSource(path.c_str());
        const std::string log = LogText();
        size_t lines = 0;
        // Counts how often the path occurs, which shows that the message was not logged twice.
        for (size_t at = log.find(path); at != std::string::npos; at = log.find(path, at + 1))
            ++lines;
        EXPECT_EQ(lines, c.line.empty() ? 0u : 1u);
        if (!c.line.empty())
        {
            EXPECT_NE(log.find(path + c.line), std::string::npos) << log;
        }
    }
    // Only the zero-filled file is a source (one that holds nothing).
    ASSERT_EQ(Streams()->GetSourceCount(), 1u);
    EXPECT_EQ(Streams()->GetPackageSource(0)->GetEntries().Count(), 0u);
}

TEST_F(ZStreamMgrTest, FindFilesListsSourceBySource)
{
    Write("mods/b.opk", "");
    Write("mods/a.opk", "");
    Write("mods/notes.txt", "");
    Write("mods/.hidden.opk", "");
    Streams()->AddFolderSource(Path("mods").c_str());
    Streams()->AddPackageSource(Write("one.zpk", BuildPackage({{"x.opk", "1"}, {"y.txt", "2"}})).c_str());
    Streams()->AddPackageSource(Write("two.zpk", BuildPackage({{"a.opk", "3"}})).c_str());
    // Files within the folder come sorted by name although b.opk was written first, and the dot
    // file is left out. Packages follow in the order added, and a.opk appears twice because names
    // are not merged across sources.
    EXPECT_EQ(Listed("*.opk"), "a.opk;b.opk;x.opk;a.opk;");
}

// Mod packages found in a folder are opened from that folder, not from
// the working directory.
TEST_F(ZStreamMgrTest, PackagesFoundInFoldersOpenFromThere)
{
    Write("mods/one.opk", BuildPackage({{"mod.txt", "from the mods folder"}}));
    Write("mods/two.opk", BuildPackage({{"mod.txt", "second"}, {"two.txt", "two"}}));
    Streams()->AddFolderSource(Path("mods").c_str());
    // inner.opk matches the pattern but lies inside a package. The expected count of 2 shows that
    // only folder sources are searched for packages.
    Streams()->AddPackageSource(Write("base.zpk", BuildPackage({{"inner.opk", "not a file"}})).c_str());

    EXPECT_EQ(Streams()->AddPackageSourcesFromFolders("*.opk"), 2);
    ASSERT_EQ(Streams()->GetSourceCount(), 4u);
    // Indexes 0 and 1 are the folder and base.zpk, so 2 is the first package found, one.opk. It
    // therefore wins mod.txt over two.opk.
    EXPECT_TRUE(Streams()->GetPackageSource(2)->IsOpen());
    EXPECT_EQ(ReadAll("mod.txt"), "from the mods folder");
    EXPECT_EQ(ReadAll("two.txt"), "two");
}

TEST_F(ZStreamMgrTest, ZeroLengthFolderFile)
{
    Write("z/empty.txt", "");
    Streams()->AddFolderSource(Path("z").c_str());
    char* buffer = nullptr;
    i32 size = -1;
    Streams()->ReadFile("empty.txt", &buffer, &size);
    // An empty file still gets a buffer holding only the terminator, which must be freed like any
    // other.
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(buffer[0], 0);
    std::free(buffer);
}
} // namespace
