/*
 * Checks the file helpers against a real file system, in a home folder that ZTempHome provides.
 * Names may arrive in Windows style, with backslashes and in another case, and are matched to what
 * the disk holds before a file is opened, listed or written. The later tests are about replacing
 * files whole: a write goes to a hidden temporary beside its target, which is renamed over it, and
 * the clean-up at start-up tells abandoned temporaries from those in use by the lock their writer
 * holds.
 */
#include "core/ZFileUtil.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/LogCapture.h"
#include "core/ZTempHome.h"

namespace fs = std::filesystem;

namespace
{
bool IsFolder(const std::string& path)
{
    return fs::is_directory(path);
}

std::vector<std::string> ToVector(ZArray<ZString>& list)
{
    std::vector<std::string> v;
    for (const ZString& s : list)
        v.push_back(s.GetText());
    return v;
}

// A refusal is recorded as a failure but does not stop the test, as gtest's ASSERT macros cannot
// be used in a function that returns a value.
std::string Resolve(const std::string& path)
{
    char out[ZFileUtil::kMaxPath];
    EXPECT_TRUE(ZFileUtil::ResolvePath(path.c_str(), out, sizeof(out)));
    return out;
}
} // namespace

TEST(ZFileUtil, UserFolderLevelsAreCreatedUnderTheDocumentsFolder)
{
    ZTempHome home;
    char path[ZFileUtil::kMaxPath];
    ASSERT_TRUE(ZFileUtil::GetUserFolderPath("Logs/", path, sizeof(path), "Test Game", true));
    EXPECT_EQ(std::string(path), home.Path() + "/Documents/My Games/Test Game/Logs/");
    EXPECT_TRUE(IsFolder(home.Path() + "/Documents/My Games/Test Game/Logs"));

    // A sub-folder of two levels makes both.
    ASSERT_TRUE(ZFileUtil::GetUserFolderPath("Localization/English/", path, sizeof(path), "Test Game", true));
    EXPECT_TRUE(IsFolder(home.Path() + "/Documents/My Games/Test Game/Localization/English"));
}

TEST(ZFileUtil, UserFolderWithoutSubFolderIsTheProductFolder)
{
    ZTempHome home;
    char path[ZFileUtil::kMaxPath];
    // Null and an empty sub-folder mean the same, and neither leaves a slash at the end.
    for (const char* sub : {static_cast<const char*>(nullptr), ""})
    {
        ASSERT_TRUE(ZFileUtil::GetUserFolderPath(sub, path, sizeof(path), "Prod", false));
        EXPECT_EQ(std::string(path), home.Path() + "/Documents/My Games/Prod");
    }
    // Without the create flag only the documents folder itself is made.
    EXPECT_TRUE(IsFolder(home.Path() + "/Documents"));
    EXPECT_FALSE(fs::exists(home.Path() + "/Documents/My Games"));
}

TEST(ZFileUtil, DocumentsFolderFollowsUserDirs)
{
    struct Case
    {
        const char* line;
        const char* expected; // relative to home
    };
    // $HOME is replaced, a backslash keeps a quote as part of the value, and the last assignment
    // wins. A relative value, or one that lacks its closing quote, leaves the default Documents.
    const Case cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", "/Papers"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\n  XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n", "/My \"Docs\""},
        {"XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"\n", "/B"},
        {"XDG_DOCUMENTS_DIR=\"relative/ignored\"\n", "/Documents"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/unterminated\n", "/Documents"},
    };
    for (const Case& c : cases)
    {
        ZTempHome home;
        home.WriteFile(".config/user-dirs.dirs", c.line);
        char path[ZFileUtil::kMaxPath];
        ASSERT_TRUE(ZFileUtil::GetDocumentsFolder(path, sizeof(path))) << c.line;
        EXPECT_EQ(std::string(path), home.Path() + c.expected) << c.line;
        EXPECT_TRUE(IsFolder(path)) << c.line;
    }

    // An absolute path, and XDG_CONFIG_HOME moving the file.
    ZTempHome home;
    home.WriteFile("cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + home.Path() + "/Elsewhere/Docs\"\n");
    setenv("XDG_CONFIG_HOME", (home.Path() + "/cfg").c_str(), 1);
    char path[ZFileUtil::kMaxPath];
    ASSERT_TRUE(ZFileUtil::GetDocumentsFolder(path, sizeof(path)));
    EXPECT_EQ(std::string(path), home.Path() + "/Elsewhere/Docs");
    EXPECT_TRUE(IsFolder(path));

    // A huge file (sparse, 1 GiB) is not read: the default folder stands.
    home.WriteFile("cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    // Growing the file keeps its first line, which names Papers, and adds zeros after it, so
    // getting Documents shows that the line was not used.
    fs::resize_file(home.Path() + "/cfg/user-dirs.dirs", std::uintmax_t(1) << 30);
    ASSERT_TRUE(ZFileUtil::GetDocumentsFolder(path, sizeof(path)));
    EXPECT_EQ(std::string(path), home.Path() + "/Documents");
}

TEST(ZFileUtil, NamesWithBackslashesAreFoundWithoutRegardToCase)
{
    ZTempHome home;
    const std::string file = home.WriteFile("Data/Levels/One.zdd", "level");
    const std::string winName = home.Path() + "\\DATA\\levels\\ONE.ZDD";

    EXPECT_EQ(Resolve(winName), file);
    EXPECT_TRUE(ZFileUtil::FileExists(winName.c_str()));
    FILE* f = ZFileUtil::OpenFile(winName.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char* text = nullptr;
    // ReadWholeFile puts its buffer, ended by a zero, into text; the caller gives it back with
    // free and closes the file itself.
    EXPECT_EQ(ZFileUtil::ReadWholeFile(f, &text), 5u);
    EXPECT_STREQ(text, "level");
    std::free(text);
    std::fclose(f);

    // A missing file keeps its name; the folders above it are still matched,
    // so a new file lands in the existing folder.
    EXPECT_EQ(Resolve(home.Path() + "\\data\\LEVELS\\New.zdd"), home.Path() + "/Data/Levels/New.zdd");
    EXPECT_EQ(Resolve(home.Path() + "\\nothing\\Here\\"), home.Path() + "/nothing/Here/");
    EXPECT_FALSE(ZFileUtil::FileExists((home.Path() + "\\data\\levels\\two.zdd").c_str()));

    // An exact match wins over a case variant.
    home.WriteFile("Data/Levels/one.zdd", "other");
    // One.zdd and one.zdd now both match when case is ignored, so the exact name has to be
    // preferred.
    EXPECT_EQ(Resolve(home.Path() + "\\Data\\Levels\\one.zdd"), home.Path() + "/Data/Levels/one.zdd");
}

TEST(ZFileUtil, PathsLongerThan260BytesWork)
{
    ZTempHome home;
    std::string relative;
    // Eight names of 40 characters and a slash make 328 characters, well over 260, while each name
    // stays under the 255 bytes that Linux file systems commonly allow.
    for (int i = 0; i < 8; ++i)
        relative += std::string(40, static_cast<char>('a' + i)) + "/";
    const std::string file = home.WriteFile(relative + "deep.txt", "x");
    ASSERT_GT(file.size(), 300u);
    std::string winName = file;
    for (char& c : winName)
        if (c == '/')
            c = '\\';
    EXPECT_TRUE(ZFileUtil::FileExists(winName.c_str()));

    char path[ZFileUtil::kMaxPath];
    const std::string product(200, 'p');
    const std::string sub = std::string(120, 's') + "\\";
    ASSERT_TRUE(ZFileUtil::GetUserFolderPath(sub.c_str(), path, sizeof(path), product.c_str(), true));
    EXPECT_GT(std::string(path).size(), 300u);
    EXPECT_TRUE(IsFolder(home.Path() + "/Documents/My Games/" + product + "/" + std::string(120, 's')));

    // A path that does not fit the caller's buffer is refused, not cut.
    char small[64];
    EXPECT_FALSE(ZFileUtil::GetUserFolderPath("Saves/", small, sizeof(small), product.c_str(), false));
    // The buffer is emptied on refusal, so no cut-off path is left in it.
    EXPECT_STREQ(small, "");
}

TEST(ZFileUtil, ReadWholeFileReadsFromTheFirstByte)
{
    ZTempHome home;
    const std::string file = home.WriteFile("a.bin", std::string("abc\0def", 7));
    FILE* f = ZFileUtil::OpenFile(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Moves the position to byte 2; the read must go back to the start by itself and still return
    // all 7 bytes.
    std::fgetc(f);
    std::fgetc(f);
    char* data = nullptr;
    ASSERT_EQ(ZFileUtil::ReadWholeFile(f, &data), 7u);
    EXPECT_EQ(std::string(data, 7), std::string("abc\0def", 7));
    // The buffer has one byte more than the count for this zero, so the data can also be used as
    // text. The zero inside the data shows why the count is still needed.
    EXPECT_EQ(data[7], 0);
    std::free(data);
    std::fclose(f);

    const std::string empty = home.WriteFile("empty.bin", "");
    f = ZFileUtil::OpenFile(empty.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(ZFileUtil::ReadWholeFile(f, &data), 0u);
    // Even with 0 bytes there is a buffer, holding just the end zero, and it has to be freed.
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], 0);
    std::free(data);
    std::fclose(f);
}

TEST(ZFileUtil, FileExistsOnlyForFiles)
{
    ZTempHome home;
    const std::string file = home.WriteFile("f.txt", "1");
    EXPECT_TRUE(ZFileUtil::FileExists(file.c_str()));
    EXPECT_FALSE(ZFileUtil::FileExists(nullptr));
    EXPECT_FALSE(ZFileUtil::FileExists(""));
    EXPECT_FALSE(ZFileUtil::FileExists(home.Path().c_str()));
    EXPECT_FALSE(ZFileUtil::FileExists((home.Path() + "/missing.txt").c_str()));
}

TEST(ZFileUtil, XorChecksum)
{
    ZTempHome home;
    struct Case
    {
        std::string bytes;
        u32 expected;
    };
    // The file is taken as little-endian 32-bit words that are XORed together, a short last word
    // being filled up with zeros. Nine bytes give 0x04030201 ^ 0x40302010 = 0x44332211, and the
    // last byte 0xff turns that into 0x443322ee.
    const Case cases[] = {
        {"", 0u},
        {std::string("\x01\x02\x03", 3), 0x030201u},
        {std::string("\x01\x02\x03\x04", 4), 0x04030201u},
        {std::string("\x01\x02\x03\x04\x10\x20\x30\x40\xff", 9), 0x04030201u ^ 0x40302010u ^ 0xffu},
    };
    for (const Case& c : cases)
    {
        const std::string file = home.WriteFile("sum.bin", c.bytes);
        // This is none of the expected sums, so a call that leaves it untouched is noticed. The
        // failing calls below must set it to 0; an empty file also sums to 0, so the return value
        // tells the two apart.
        u32 sum = 1234;
        EXPECT_TRUE(ZFileUtil::FileXorChecksum(file.c_str(), sum));
        EXPECT_EQ(sum, c.expected) << c.bytes.size() << " bytes";
    }
    u32 sum = 1234;
    EXPECT_FALSE(ZFileUtil::FileXorChecksum((home.Path() + "/missing").c_str(), sum));
    EXPECT_EQ(sum, 0u);
    sum = 1234;
    EXPECT_FALSE(ZFileUtil::FileXorChecksum(home.Path().c_str(), sum));
    EXPECT_EQ(sum, 0u);
}

TEST(ZFileUtil, MatchesPattern)
{
    struct Case
    {
        const char* name;
        const char* pattern;
        bool match;
    };
    // The whole name must fit, without regard to case. The pattern *.* also takes a name with no
    // dot, as Windows does. For abcbc and a*bc, the star cannot stop at the first bc, as more text
    // follows, and has to stretch over it to the second.
    const Case cases[] = {
        {"level.odd", "*.odd", true},    {"LEVEL.ODD", "*.odd", true},  {"level.odd.bak", "*.odd", false},
        {"level.oddx", "*.odd", false},  {"a.opk", "*", true},          {"noext", "*.*", true},
        {"abc", "a?c", true},            {"ac", "a?c", false},          {"abcbc", "a*bc", true},
        {"x", "", false},                {"", "*", true},               {"mod.opk", "m*d.OPK", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZFileUtil::MatchesPattern(c.name, c.pattern), c.match) << c.name << " / " << c.pattern;
}

TEST(ZFileUtil, ListFilesRelativePathsHiddenSkipped)
{
    ZTempHome home;
    home.WriteFile("base/b.txt", "");
    home.WriteFile("base/A.txt", "");
    home.WriteFile("base/.hidden.txt", "");
    home.WriteFile("base/.secret/c.txt", "");
    home.WriteFile("base/sub/d.dat", "");
    home.WriteFile("base/sub/deeper/e.txt", "");
    home.WriteFile("base/folder.txt/f.txt", "");
    home.WriteFile("base/folder.txt/g.dat", "");
    const std::string base = home.Path() + "\\BASE\\";

    ZArray<ZString> all;
    all.Add(ZString("kept"));
    ZFileUtil::ListFiles(base.c_str(), "*", all, true);
    // Results are added after what the list held, files of a folder before those of its
    // sub-folders, with backslashes in the names.
    EXPECT_EQ(ToVector(all), (std::vector<std::string>{"kept", "A.txt", "b.txt", "folder.txt\\f.txt",
                                                        "folder.txt\\g.dat", "sub\\d.dat", "sub\\deeper\\e.txt"}));

    // One search serves files and folders: only folders named "*.txt" are
    // entered.
    ZArray<ZString> txt;
    ZFileUtil::ListFiles(base.c_str(), "*.txt", txt, true);
    // g.dat lies in an entered folder but fails the pattern, and sub is not entered since its own
    // name does not fit.
    EXPECT_EQ(ToVector(txt), (std::vector<std::string>{"A.txt", "b.txt", "folder.txt\\f.txt"}));

    ZArray<ZString> flat;
    ZFileUtil::ListFiles(base.c_str(), "*.TXT", flat, false);
    EXPECT_EQ(ToVector(flat), (std::vector<std::string>{"A.txt", "b.txt"}));

    ZArray<ZString> sub;
    ZFileUtil::ListFiles(base.c_str(), "*", sub, false, "Sub\\");
    // The last argument selects the folder to list and is put before the results as it was passed,
    // Sub and not sub.
    EXPECT_EQ(ToVector(sub), (std::vector<std::string>{"Sub\\d.dat"}));

    ZArray<ZString> none;
    ZFileUtil::ListFiles((home.Path() + "\\missing\\").c_str(), "*", none, true);
    EXPECT_EQ(none.Count(), 0u);
}

TEST(ZFileUtil, ListFoldersRecursesIntoEachFolder)
{
    ZTempHome home;
    home.WriteFile("loc/French/strings.ini", "");
    home.WriteFile("loc/German/Swiss/strings.ini", "");
    home.WriteFile("loc/.hidden/strings.ini", "");
    home.WriteFile("loc/file.txt", "");
    const std::string base = home.Path() + "/loc/";

    ZArray<ZString> folders;
    ZFileUtil::ListFolders(base.c_str(), "*", folders, true);
    EXPECT_EQ(ToVector(folders), (std::vector<std::string>{"French", "German", "German\\Swiss"}));

    ZArray<ZString> top;
    ZFileUtil::ListFolders(base.c_str(), "*", top, false);
    EXPECT_EQ(ToVector(top), (std::vector<std::string>{"French", "German"}));
}

TEST(ZFileUtil, ListingSurvivesALinkToAFolderAbove)
{
    ZTempHome home;
    home.WriteFile("tree/a/file.txt", "");
    // tree/a/loop leads back to tree, so following it would give a\loop\a\file.txt and so on
    // without end.
    fs::create_directory_symlink(home.Path() + "/tree", home.Path() + "/tree/a/loop");
    ZArray<ZString> files;
    ZFileUtil::ListFiles((home.Path() + "/tree/").c_str(), "*", files, true);
    EXPECT_EQ(ToVector(files), (std::vector<std::string>{"a\\file.txt"}));
}

TEST(ZFileUtil, WriteAtomicallyReplacesTheFileWhole)
{
    ZTempHome home;
    const std::string file = home.WriteFile("Config/Config.ini", "old contents");
    // 0600 differs from the usual mode of a new file, so the check below shows that the mode is
    // carried over to the replacement.
    chmod(file.c_str(), 0600);
    const std::string winName = home.Path() + "\\config\\CONFIG.INI";

    ASSERT_TRUE(ZFileUtil::WriteAtomically(winName.c_str(), "new", 3));
    EXPECT_EQ(ZTempHome::ReadFile(file), "new");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Only the file itself is left in the folder.
    int entries = 0;
    // Config.ini counts 1 and any other entry 100, so a sum of 1 means the one right file and no
    // temporary.
    for (const auto& e : fs::directory_iterator(home.Path() + "/Config"))
        entries += e.path().filename() == "Config.ini" ? 1 : 100;
    EXPECT_EQ(entries, 1);

    ASSERT_TRUE(ZFileUtil::WriteAtomically((home.Path() + "/Config/empty.ini").c_str(), nullptr, 0));
    EXPECT_EQ(ZTempHome::ReadFile(home.Path() + "/Config/empty.ini"), "");

    EXPECT_FALSE(ZFileUtil::WriteAtomically((home.Path() + "/missing/x.ini").c_str(), "x", 1));
    EXPECT_FALSE(fs::exists(home.Path() + "/missing"));
    // A folder in the way is not replaced.
    EXPECT_FALSE(ZFileUtil::WriteAtomically((home.Path() + "/Config").c_str(), "x", 1));
    EXPECT_TRUE(IsFolder(home.Path() + "/Config"));
}

TEST(ZFileUtil, WrittenFilesAlwaysLetTheirOwnerReadAndWrite)
{
    ZTempHome home;
    // A new file gets 0666 less the umask, a replaced one keeps its old mode whatever the umask,
    // and 0600 is added to both. Umask 0277 alone would leave 0400, which becomes 0600; an old
    // 0066 under umask 077 becomes 0666.
    const struct
    {
        const char* what;
        mode_t umask;
        int oldMode; // -1: no file before
        mode_t expected;
    } cases[] = {
        {"new file", 022, -1, 0644},
        {"new file, umask 077", 077, -1, 0600},
        {"new file, umask 002", 002, -1, 0664},
        {"new file, a umask that takes the owner's writing", 0277, -1, 0600},
        {"no permission at all", 077, 0000, 0600},
        {"read-only", 022, 0444, 0644},
        {"group and others only", 077, 0066, 0666},
        {"owner's only", 0, 0600, 0600},
    };
    // The test program's own umask is back however the test ends.
    const struct KeptUmask
    {
        // The former mask, which the umask call in the initializer returns while it sets 022. The
        // mask belongs to the whole process, so one left behind would reach the tests that run
        // later.
        mode_t mask;
        ~KeptUmask() { umask(mask); }
    } kept{umask(022)};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        umask(c.umask);
        const std::string file = home.Path() + "/history.txt";
        std::remove(file.c_str());
        if (c.oldMode >= 0)
        {
            home.WriteFile("history.txt", "old");
            // chmod sets the exact bits, whereas the mode of a file being created is reduced by
            // the umask set above.
            ASSERT_EQ(chmod(file.c_str(), static_cast<mode_t>(c.oldMode)), 0);
        }
        ASSERT_TRUE(ZFileUtil::WriteAtomically(file.c_str(), "new", 3));
        struct stat st;
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.expected);
        EXPECT_EQ(ZTempHome::ReadFile(file), "new");
    }
}

namespace
{
// A temporary as a writer of another copy of the game holds it: open and
// locked until it is renamed.
struct HeldTemporary
{
    int fd = -1;
    explicit HeldTemporary(const std::string& path)
    {
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        // A flock lock belongs to this opening of the file, so a second opening conflicts with it
        // even in the same process. That lets one program play both the writer and the copy that
        // starts up.
        EXPECT_EQ(flock(fd, LOCK_EX), 0);
        EXPECT_EQ(write(fd, "half", 4), 4);
    }
    // Closing releases the lock. In the test below this comes at the end of a pass, after the
    // rename, so the file stays locked for as long as it bears the temporary name.
    ~HeldTemporary()
    {
        if (fd >= 0)
            close(fd);
    }
};
} // namespace

// Start-up removes the temporaries that killed writes left, but not one
// that a writer still at work holds: that writer's rename still succeeds.
TEST(ZFileUtil, StartUpRemovesOnlyTemporariesWhoseWriterIsGone)
{
    ZTempHome home;
    LogCapture log;
    const std::string folder = home.Path() + "/Config/";
    const std::string file = home.WriteFile("Config/ConsoleMemory.txt", "MemoryLine00: old\n");
    // Both names have the form of a temporary for this file, a dot, the file's name, a dot and six
    // characters, so the lock is what tells them apart.
    const std::string held = folder + ".ConsoleMemory.txt.Wr1ter";
    const std::string stale = folder + ".ConsoleMemory.txt.St4le0";
    for (bool holdLines : {false, true})
    {
        SCOPED_TRACE(holdLines ? "lines held for the caller" : "lines logged");
        home.WriteFile("Config/.ConsoleMemory.txt.St4le0", "killed midway");
        HeldTemporary writer(held);
        ZArray<ZString> lines;
        EXPECT_EQ(ZFileUtil::RemoveStaleTemporaries(file.c_str(), holdLines ? &lines : nullptr), 1);
        EXPECT_FALSE(fs::exists(stale));
        ASSERT_TRUE(fs::exists(held));
        const std::string line = "Removed " + stale + ", the temporary file of a write of " + file;
        if (holdLines)
        {
            ASSERT_EQ(lines.Count(), 1u);
            EXPECT_EQ(std::string(lines[0].GetText()).find(line), 0u);
            // This one is from the first pass, as log lives through both. Lines held for the
            // caller go to the list and not to the log, or the count would be 2.
            EXPECT_EQ(log.Count(line), 1);
        }
        else
        {
            EXPECT_EQ(lines.Count(), 0u);
            EXPECT_EQ(log.Count(line), 1);
        }
        EXPECT_EQ(log.Count(held), 0);

        // The writer finishes: its file takes the place of the old one.
        ASSERT_EQ(rename(held.c_str(), file.c_str()), 0);
        EXPECT_EQ(ZTempHome::ReadFile(file), "half");
    }
}

// One copy of the game writes its file again and again while another
// starts up (and cleans up) again and again: no write is lost.
TEST(ZFileUtil, WritesOfOneCopyOutliveTheStartUpsOfAnother)
{
    ZTempHome home;
    LogCapture log;
    const std::string file = home.WriteFile("Saves/autosave.zsd", "first");
    const std::string bytes(1 << 20, 's');
    std::atomic<bool> done{false};
    std::atomic<int> sawWriter{0};
    std::thread startUps([&] {
        while (!done)
        {
            // Counts the temporaries seen right before the clean-up that could remove them.
            for (const auto& e : fs::directory_iterator(home.Path() + "/Saves"))
                if (e.path().filename().string().rfind(".autosave.zsd.", 0) == 0)
                    ++sawWriter;
            ZFileUtil::RemoveStaleTemporaries(file.c_str());
        }
    });
    int failed = 0;
    // At least 20 writes are made, then more until there are 50 sightings, with 2000 as a limit so
    // that the test ends.
    int writes = 0;
    // Until the start-ups have found a write at work often enough to have
    // removed its temporary, were they to remove it.
    for (; writes < 2000 && (writes < 20 || sawWriter < 50); ++writes)
        failed += ZFileUtil::WriteAtomically(file.c_str(), bytes.data(), static_cast<u32>(bytes.size())) ? 0 : 1;
    // Must be set before the join, or the thread would not leave its loop.
    done = true;
    startUps.join();
    // With fewer sightings the two threads hardly met, and the absence of failed writes would
    // prove little.
    EXPECT_GE(sawWriter, 50);
    EXPECT_EQ(failed, 0) << "of " << writes << " writes";
    EXPECT_EQ(ZTempHome::ReadFile(file), bytes);
    for (const auto& e : fs::directory_iterator(home.Path() + "/Saves"))
        EXPECT_EQ(e.path().filename(), "autosave.zsd");
}
