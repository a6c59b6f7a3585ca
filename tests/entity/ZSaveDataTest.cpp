// The save store and autosave.zsd: writing, reading every version, refusing
// damaged files, and drawing GUIDs.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "common/LogCapture.h"
#include "core/ZFileUtil.h"
#include "entity/EntityWorld.h"

namespace
{
// Little-endian byte builders for hand-made save files.
std::string U16(u16 v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
std::string U32(u32 v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}
std::string Text(const std::string& t)
{
    return U32(static_cast<u32>(t.size())) + t;
}
// A node record with one value and no children.
std::string NodeRecord(const std::string& name, const std::string& key, const std::string& value)
{
    return Text(name) + U32(1) + U32(0) + Text(key) + Text(value);
}
std::string Header(u16 upper, u16 lower)
{
    return ".zsd" + U16(upper) + U16(lower);
}

class SaveDataTest : public EntityWorld
{
protected:
    ZSaveData* Save() { return ZSaveData::GetInstance(); }
    // A file of the saves folder, written / read whole.
    bool WriteBytes(const char* name, const std::string& bytes)
    {
        FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
        if (!file)
            return false;
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        return std::fclose(file) == 0 && ok;
    }
    std::string ReadBytes(const char* name)
    {
        std::string bytes;
        if (FILE* file = std::fopen((folder + "/" + name).c_str(), "rb"))
        {
            char chunk[4096];
            for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), file)) > 0;)
                bytes.append(chunk, n);
            std::fclose(file);
        }
        return bytes;
    }
    bool LoadBytes(const std::string& bytes) { return Save()->LoadFromMemory(bytes.data(), bytes.size(), "test"); }
    std::string Path()
    {
        char path[4096];
        EXPECT_TRUE(Save()->GetPath(path, sizeof(path), 0));
        return path;
    }
    static std::string ValueOf(const EZNode& node, const char* key)
    {
        const ZString* text = node.FindValue(ZHashedString(key));
        return text ? text->GetText() : "<none>";
    }
};
} // namespace

TEST_F(SaveDataTest, WritesVersion13AndReadsItBack)
{
    host.engineChange = 7;
    host.projectChange = 9;
    Save()->FindOrAddEntityState(0x20).SetValue(ZHashedString("K"), "v");
    Save()->FindOrAddEntityState(0x10); // empty: not written
    Save()->SetNextGUID(0xC0000005u);
    ASSERT_TRUE(Save()->SaveSlot(0));

    FILE* file = std::fopen(Path().c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char head[24];
    ASSERT_EQ(std::fread(head, 1, sizeof(head), file), sizeof(head));
    std::fclose(file);
    EXPECT_EQ(std::string(head, 24), Header(1, 3) + U32(7) + U32(9) + U32(0xC0000005u) + U32(1));
    EXPECT_NE(Path().find("autosave.zsd"), std::string::npos);

    Save()->SetNextGUID(0xC0000000u);
    ASSERT_TRUE(Save()->LoadSlot(5)); // every slot names the one file
    EXPECT_EQ(Save()->GetStateCount(), 1u);
    EXPECT_EQ(ValueOf(Save()->GetEntityState(0x20), "K"), "v");
    EXPECT_FALSE(Save()->HasEntityState(0x10));
    EXPECT_EQ(Save()->GetNextGUID(), 0xC0000005u);
}

TEST_F(SaveDataTest, ReadsOlderVersions)
{
    const std::string entry = U32(0x42) + NodeRecord("S", "K", "old");
    const std::string pairs = U32(0x42) + U32(1) + Text("Key") + Text("Value");
    const struct
    {
        const char* what;
        std::string bytes;
        u32 states;
        u32 counter;
    } cases[] = {
        {"1.3, other change numbers", Header(1, 3) + U32(111) + U32(222) + U32(0xC0000010u) + U32(1) + entry, 1,
         0xC0000010u},
        {"1.2 reads the counter", Header(1, 2) + U32(0xC0000020u) + U32(1) + entry, 1, 0xC0000020u},
        {"1.1 keeps the counter", Header(1, 1) + U32(1) + entry, 1, 0xC0000000u},
        {"1.0 loads as empty", Header(1, 0) + U32(1) + pairs, 0, 0xC0000000u},
        {"40000.3 is newer, read as 1.3", Header(40000, 3) + U32(0) + U32(0) + U32(0xC0000030u) + U32(1) + entry, 1,
         0xC0000030u},
        {"duplicate GUIDs keep the second",
         Header(1, 1) + U32(2) + U32(0x42) + NodeRecord("S", "K", "first") + entry, 1, 0xC0000000u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Save()->SetNextGUID(0xC0000000u);
        EXPECT_TRUE(LoadBytes(c.bytes));
        EXPECT_EQ(Save()->GetStateCount(), c.states);
        EXPECT_EQ(Save()->GetNextGUID(), c.counter);
        if (c.states)
        {
            EXPECT_EQ(ValueOf(Save()->GetEntityState(0x42), "K"), "old");
        }
    }
}

TEST_F(SaveDataTest, RefusesDamagedFilesAndStartsEmpty)
{
    const std::string good = Header(1, 3) + U32(0) + U32(0) + U32(0xC0000009u) + U32(2) + U32(1) +
                             NodeRecord("A", "K", "1") + U32(2) + NodeRecord("B", "K", "2");
    ASSERT_TRUE(LoadBytes(good));
    ASSERT_EQ(Save()->GetStateCount(), 2u);

    // Every truncation of a good file, stray bytes after it, and counts and
    // lengths that run past its end.
    for (size_t n = 0; n < good.size(); ++n)
    {
        SCOPED_TRACE(n);
        Save()->SetNextGUID(0xC0000001u);
        EXPECT_FALSE(LoadBytes(good.substr(0, n)));
        EXPECT_EQ(Save()->GetStateCount(), 0u);
        EXPECT_EQ(Save()->GetNextGUID(), 0xC0000001u);
    }
    const std::string damaged[] = {
        good + "x",
        "XXXX" + good.substr(4),     // other first bytes
        std::string(12, '\0'),       // zero-filled
        std::string(good.size(), '\0'),
        Header(0, 9) + U32(0),       // no version before 1.0 was written
        Header(0, 9) + U32(2) + U32(1) + U32(2),
        Header(1, 2) + U32(0xC0000000u) + U32(0xFFFFFFFFu) + U32(1) + NodeRecord("A", "K", "1"),
        Header(1, 0) + U32(1) + U32(7) + U32(0x40000000u) + Text("a"),
        Header(1, 1) + U32(1) + U32(1) + Text("A") + U32(0xFFFFFFF0u) + U32(0),
    };
    for (const std::string& bytes : damaged)
    {
        EXPECT_FALSE(LoadBytes(bytes));
        EXPECT_EQ(Save()->GetStateCount(), 0u);
    }

    // Through the file: the game starts without it.
    FILE* file = std::fopen(Path().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(good.data(), 1, good.size() - 3, file);
    std::fclose(file);
    EXPECT_FALSE(Save()->LoadSlot(0));
    EXPECT_EQ(Save()->GetStateCount(), 0u);
}

// The game loads the save at start and at each reset: what is wrong with a
// file is one line, however often the same file is loaded; another file in
// its place is reported anew.
TEST_F(SaveDataTest, EachFileIsReportedOnceWhateverTheLoads)
{
    LogCapture log;
    const std::string path = Path();
    const std::string counter = U32(0) + U32(0) + U32(0xC0000001u);
    const struct
    {
        const char* what;
        std::string bytes; // empty: made below
        bool loads;
        std::string line;  // after "Save file <path> "
        std::string other; // bytes of another file at the place, none when empty
        std::string otherLine;
    } cases[] = {
        {"damaged", Header(1, 3) + counter + U32(2), false, "is damaged (fewer entries than counted)",
         Header(1, 3) + counter + U32(2) + "y", "is damaged (fewer entries than counted)"},
        {"a version from the future", Header(9, 9) + counter + U32(1) + U32(1) + NodeRecord("A", "K", "1"), true,
         "claims version 9.9, newer than the 1.3 this program writes; it is read as 1.3.",
         Header(9, 9) + counter + U32(0) + "x", "is damaged (bytes after the last entry)"},
        {"a version before any", Header(0, 9) + U32(0), false,
         "is damaged (it claims version 0.9, older than any save); starting without it.", "", ""},
        {"a version above 32767", Header(40000, 3) + counter + U32(0), true,
         "claims version 40000.3, newer than the 1.3 this program writes; it is read as 1.3.", "", ""},
        {"other first bytes", "XXXX" + U16(1) + U16(3) + counter + U32(0), false,
         "is damaged (its first bytes are not \".zsd\"); starting without it.", std::string(12, '\0'),
         "is damaged (its first bytes are not \".zsd\"); starting without it."},
        {"a folder", "", false, "is a folder, not a file; it is not read.", "", ""},
        {"a link to itself", "", false, "cannot be opened (Too many levels of symbolic links)", "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        if (std::string(c.what) == "a folder")
        {
            ASSERT_TRUE(std::filesystem::create_directory(path));
        }
        else if (std::string(c.what) == "a link to itself")
        {
            ASSERT_EQ(symlink(path.c_str(), path.c_str()), 0);
        }
        else
        {
            ASSERT_TRUE(WriteBytes("autosave.zsd", c.bytes));
        }
        const int lines = log.Count("Save file " + path);
        for (int load = 0; load < 3; ++load)
            EXPECT_EQ(Save()->LoadSlot(0), c.loads);
        EXPECT_EQ(log.Count("Save file " + path + " " + c.line), 1);
        EXPECT_EQ(log.Count("Save file " + path), lines + 1);

        if (c.other.empty())
            continue;
        ASSERT_TRUE(WriteBytes("autosave.zsd", c.other));
        EXPECT_FALSE(Save()->LoadSlot(0));
        EXPECT_FALSE(Save()->LoadSlot(0));
        EXPECT_EQ(log.Count("Save file " + path + " " + c.otherLine), c.otherLine == c.line ? 2 : 1);
        EXPECT_EQ(log.Count("Save file " + path), lines + 2);
    }
    std::filesystem::remove_all(path);
}

// A save that loading refused, or one it read as a newer version's (an
// older program must not write over the newer progress for good), is kept
// beside before a forced save writes a new one in its place; a good one is
// simply replaced, and so is one a second copy of the game wrote there
// meanwhile.
TEST_F(SaveDataTest, ASaveWrittenOverARefusedOrNewerOneKeepsItBeside)
{
    const struct
    {
        const char* what;
        std::string bytes;
        bool loads;
        const char* suffix;
        const char* line; // before the path
    } cases[] = {
        {"damaged", Header(1, 3) + U32(0) + U32(0) + "cut", false, ".damaged", "The unreadable save "},
        {"other first bytes", "XXXX" + U16(1) + U16(3) + U32(0) + U32(0) + U32(0xC0000001u) + U32(0), false,
         ".damaged", "The unreadable save "},
        {"zero-filled", std::string(12, '\0'), false, ".damaged", "The unreadable save "},
        {"a version before 1.0", Header(0, 9) + U32(0), false, ".damaged", "The unreadable save "},
        {"version 40000.3", Header(40000, 3) + U32(0) + U32(0) + U32(0xC0000001u) + U32(0), true, ".newer",
         "The save of a newer version "},
        {"a newer version", Header(1, 4) + U32(0) + U32(0) + U32(0xC0000001u) + U32(1) + U32(1) +
         NodeRecord("A", "K", "1"), true, ".newer", "The save of a newer version "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        const std::string path = Path();
        const std::string kept = path + c.suffix;
        ASSERT_TRUE(WriteBytes("autosave.zsd", c.bytes));
        EXPECT_EQ(Save()->LoadSlot(0), c.loads);
        EXPECT_EQ(ReadBytes("autosave.zsd"), c.bytes);
        Save()->FindOrAddEntityState(1).SetValue(ZHashedString("K"), "new");
        ASSERT_TRUE(Save()->SaveSlot(0));
        EXPECT_EQ(ReadBytes((std::string("autosave.zsd") + c.suffix).c_str()), c.bytes);
        EXPECT_EQ(log.Count(std::string(c.line) + path + " is kept beside as " + kept), 1);

        // The new save loads, and the next save keeps nothing beside.
        std::remove(kept.c_str());
        ASSERT_TRUE(Save()->LoadSlot(0));
        EXPECT_EQ(ValueOf(Save()->GetEntityState(1), "K"), "new");
        ASSERT_TRUE(Save()->SaveSlot(0));
        EXPECT_FALSE(std::filesystem::exists(kept));

        // A second copy of the game saved in its place meanwhile, keeping it
        // beside itself: this save writes over the other's and leaves the
        // kept file alone.
        ASSERT_TRUE(WriteBytes("autosave.zsd", c.bytes));
        EXPECT_EQ(Save()->LoadSlot(0), c.loads);
        ASSERT_TRUE(WriteBytes((std::string("autosave.zsd") + c.suffix).c_str(), c.bytes));
        const std::string others = Header(1, 3) + U32(0) + U32(0) + U32(0xC0000001u) + U32(0);
        ASSERT_TRUE(ZFileUtil::WriteAtomically(path.c_str(), others.data(), static_cast<u32>(others.size())));
        Save()->FindOrAddEntityState(1).SetValue(ZHashedString("K"), "new");
        ASSERT_TRUE(Save()->SaveSlot(0));
        EXPECT_EQ(ReadBytes((std::string("autosave.zsd") + c.suffix).c_str()), c.bytes);
        EXPECT_EQ(log.Count(std::string(c.line) + path + " is kept beside as " + kept), 1);
        ASSERT_TRUE(Save()->LoadSlot(0));
        EXPECT_EQ(ValueOf(Save()->GetEntityState(1), "K"), "new");
        std::remove(kept.c_str());

        // A kept file that is gone by the time of the save is no hindrance.
        ASSERT_TRUE(WriteBytes("autosave.zsd", c.bytes));
        EXPECT_EQ(Save()->LoadSlot(0), c.loads);
        std::remove(path.c_str());
        ASSERT_TRUE(Save()->SaveSlot(0));
        EXPECT_FALSE(std::filesystem::exists(kept));
        Save()->Delete(0);
    }
}

namespace
{
// Save files as another program would leave them.
std::string GoodSave(const std::string& value)
{
    return Header(1, 3) + U32(0) + U32(0) + U32(0xC0000001u) + U32(1) + U32(1) + NodeRecord("A", "K", value);
}
std::string NewerSave()
{
    return Header(1, 4) + U32(0) + U32(0) + U32(0xC0000001u) + U32(1) + U32(1) + NodeRecord("A", "K", "newer");
}
std::string DamagedSave()
{
    return Header(1, 3) + U32(0) + U32(0) + "cut";
}
} // namespace

// Deleting (New Game, "nukesave") removes a save this program reads whole
// and keeps any other beside, as a save over it would: nothing the player
// could still use is thrown away unread.
TEST_F(SaveDataTest, DeleteKeepsASaveItCannotReadWholeBeside)
{
    const struct
    {
        const char* what;
        std::string bytes;
        const char* suffix; // null: removed, nothing kept
        const char* line;   // before the path
    } cases[] = {
        {"this version's", GoodSave("mine"), nullptr, nullptr},
        {"an older version's", Header(1, 2) + U32(0xC0000001u) + U32(0), nullptr, nullptr},
        {"a newer version's", NewerSave(), ".newer", "The save of a newer version "},
        {"a damaged one", DamagedSave(), ".damaged", "The unreadable save "},
        {"an empty file", "", ".damaged", "The unreadable save "},
        {"other first bytes", "XXXX" + GoodSave("mine").substr(4), ".damaged", "The unreadable save "},
        {"zero-filled", std::string(12, '\0'), ".damaged", "The unreadable save "},
        {"a version before 1.0", Header(0, 9) + U32(0), ".damaged", "The unreadable save "},
        {"version 40000.3", Header(40000, 3) + U32(0) + U32(0) + U32(0xC0000001u) + U32(0), ".newer",
         "The save of a newer version "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = Path();
        // Loaded at start, as the game does, or not: the file there decides.
        for (const bool loaded : {true, false})
        {
            SCOPED_TRACE(loaded ? "loaded first" : "not loaded");
            LogCapture log;
            ASSERT_TRUE(WriteBytes("autosave.zsd", c.bytes));
            if (loaded)
                Save()->LoadSlot(0);
            Save()->FindOrAddEntityState(3).SetValue(ZHashedString("K"), "v");
            Save()->Delete(0);
            EXPECT_EQ(Save()->GetStateCount(), 0u);
            EXPECT_FALSE(std::filesystem::exists(path));
            if (c.suffix)
            {
                EXPECT_EQ(ReadBytes((std::string("autosave.zsd") + c.suffix).c_str()), c.bytes);
                EXPECT_EQ(log.Count(std::string(c.line) + path + " is kept beside as " + path + c.suffix +
                                    " before it is removed."),
                          1);
                std::remove((path + c.suffix).c_str());
            }
            EXPECT_EQ(log.Count("kept beside"), c.suffix ? 1 : 0);
        }
    }
}

// Whether a save is kept beside is decided from the file at the path when
// it is written over or removed, not from what this copy loaded: a second
// copy of the game may have put a newer version's save (or a damaged one)
// there since.
TEST_F(SaveDataTest, ASaveAnotherCopyPutInPlaceMeanwhileIsJudgedAsItIsThen)
{
    const struct
    {
        const char* what;
        std::string bytes;
        const char* suffix;
    } cases[] = {
        {"a newer version's", NewerSave(), ".newer"},
        {"a damaged one", DamagedSave(), ".damaged"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = Path();
        const std::string kept = path + c.suffix;
        for (const bool deleting : {false, true})
        {
            SCOPED_TRACE(deleting ? "deleted" : "saved over");
            LogCapture log;
            // This copy loads a good save of its own version ...
            ASSERT_TRUE(WriteBytes("autosave.zsd", GoodSave("mine")));
            ASSERT_TRUE(Save()->LoadSlot(0));
            // ... the other copy replaces it as it writes ...
            ASSERT_TRUE(ZFileUtil::WriteAtomically(path.c_str(), c.bytes.data(), static_cast<u32>(c.bytes.size())));
            // ... and this one saves (or starts a new game) afterwards.
            if (deleting)
                Save()->Delete(0);
            else
                ASSERT_TRUE(Save()->SaveSlot(0));
            EXPECT_EQ(ReadBytes((std::string("autosave.zsd") + c.suffix).c_str()), c.bytes);
            EXPECT_EQ(log.Count(path + " is kept beside as " + kept), 1);
            EXPECT_EQ(std::filesystem::exists(path), !deleting);
            std::remove(kept.c_str());
        }

        // The other way round: what this copy loaded was newer or damaged,
        // but the other copy has written a good save there since. That is
        // written over (or removed) without a copy.
        for (const bool deleting : {false, true})
        {
            SCOPED_TRACE(deleting ? "good one deleted" : "good one saved over");
            LogCapture log;
            ASSERT_TRUE(WriteBytes("autosave.zsd", c.bytes));
            Save()->LoadSlot(0);
            const std::string good = GoodSave("theirs");
            ASSERT_TRUE(ZFileUtil::WriteAtomically(path.c_str(), good.data(), static_cast<u32>(good.size())));
            Save()->FindOrAddEntityState(1).SetValue(ZHashedString("K"), "mine");
            if (deleting)
                Save()->Delete(0);
            else
                ASSERT_TRUE(Save()->SaveSlot(0));
            EXPECT_EQ(log.Count("kept beside"), 0);
            EXPECT_FALSE(std::filesystem::exists(kept));
            EXPECT_EQ(std::filesystem::exists(path), !deleting);
        }
    }
}

// A kept-beside name that is taken (by an older kept file, or a folder)
// gets the next free one; nothing already kept is replaced.
TEST_F(SaveDataTest, ATakenKeptBesideNameGetsTheNextFreeOne)
{
    LogCapture log;
    const std::string path = Path();
    ASSERT_TRUE(WriteBytes("autosave.zsd.newer", "the first kept"));
    ASSERT_TRUE(std::filesystem::create_directory(path + ".newer.2"));
    ASSERT_TRUE(WriteBytes("autosave.zsd", NewerSave()));
    Save()->Delete(0);
    EXPECT_EQ(ReadBytes("autosave.zsd.newer"), "the first kept");
    EXPECT_TRUE(std::filesystem::is_directory(path + ".newer.2"));
    EXPECT_EQ(ReadBytes("autosave.zsd.newer.3"), NewerSave());
    EXPECT_EQ(log.Count(path + " is kept beside as " + path + ".newer.3 before it is removed."), 1);

    // Saving over the next one takes the name after.
    const std::string other = Header(1, 5) + U32(0) + U32(0) + U32(0xC0000001u) + U32(0);
    ASSERT_TRUE(WriteBytes("autosave.zsd", other));
    ASSERT_TRUE(Save()->SaveSlot(0));
    EXPECT_EQ(ReadBytes("autosave.zsd.newer.3"), NewerSave());
    EXPECT_EQ(ReadBytes("autosave.zsd.newer.4"), other);
    EXPECT_TRUE(Save()->LoadSlot(0));

    // Every name taken: the save is not written over, and says so.
    ASSERT_TRUE(WriteBytes("autosave.zsd", NewerSave()));
    for (u32 n = 5; n <= ZFileUtil::kMaxKeptCopies; ++n)
        ASSERT_TRUE(WriteBytes(("autosave.zsd.newer." + std::to_string(n)).c_str(), "x"));
    EXPECT_FALSE(Save()->SaveSlot(0));
    EXPECT_EQ(ReadBytes("autosave.zsd"), NewerSave());
    EXPECT_EQ(log.Count(path + " could not be kept beside: " + path + ".newer and the next"), 1);
    Save()->Delete(0);
    EXPECT_EQ(ReadBytes("autosave.zsd"), NewerSave()) << "not removed either";
}

// A folder where the save belongs, with an older ".damaged" file beside it,
// is moved to the next free name by New Game ("nukesave") and by the first
// save; it does not refuse every save from then on.
TEST_F(SaveDataTest, AFolderAtTheSavePathIsMovedAsideOnceAndSavesGoOn)
{
    LogCapture log;
    const std::string path = Path();
    ASSERT_TRUE(WriteBytes("autosave.zsd.damaged", "an older damaged save"));
    ASSERT_TRUE(std::filesystem::create_directory(path));
    ASSERT_TRUE(WriteBytes("autosave.zsd/note.txt", "the player's"));
    EXPECT_FALSE(Save()->LoadSlot(0));

    // New Game keeps it beside and leaves nothing at the path.
    Save()->Delete(0);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(ReadBytes("autosave.zsd.damaged"), "an older damaged save");
    EXPECT_EQ(ReadBytes("autosave.zsd.damaged.2/note.txt"), "the player's");
    EXPECT_EQ(log.Count("The unreadable save " + path + " is kept beside as " + path +
                        ".damaged.2 before it is removed."),
              1);

    ASSERT_TRUE(std::filesystem::create_directory(path));
    ASSERT_TRUE(WriteBytes("autosave.zsd/note.txt", "the second"));
    Save()->FindOrAddEntityState(1).SetValue(ZHashedString("K"), "first");
    ASSERT_TRUE(Save()->SaveSlot(0));
    EXPECT_EQ(ReadBytes("autosave.zsd.damaged.3/note.txt"), "the second");
    EXPECT_EQ(log.Count(path + " is kept beside as " + path + ".damaged.3 before it is written over."), 1);
    for (const char* value : {"second", "third"})
    {
        Save()->FindOrAddEntityState(1).SetValue(ZHashedString("K"), value);
        ASSERT_TRUE(Save()->SaveSlot(0));
        ASSERT_TRUE(Save()->LoadSlot(0));
        EXPECT_EQ(ValueOf(Save()->GetEntityState(1), "K"), value);
    }
    EXPECT_EQ(log.Count("kept beside"), 2);
}

TEST_F(SaveDataTest, MissingFileLoadsEmptyAndDeleteRemovesTheFile)
{
    Save()->FindOrAddEntityState(1).SetValue(ZHashedString("K"), "v");
    EXPECT_TRUE(Save()->LoadSlot(0));
    EXPECT_EQ(Save()->GetStateCount(), 0u);

    Save()->FindOrAddEntityState(1).SetValue(ZHashedString("K"), "v");
    ASSERT_TRUE(Save()->SaveSlot(0));
    Save()->Delete(0);
    EXPECT_EQ(Save()->GetStateCount(), 0u);
    EXPECT_FALSE(ZFileUtil::FileExists(Path().c_str()));
}

TEST_F(SaveDataTest, AFailedSaveKeepsThePreviousFile)
{
    Save()->FindOrAddEntityState(1).SetValue(ZHashedString("K"), "first");
    ASSERT_TRUE(Save()->SaveSlot(0));
    const std::string path = Path();
    EXPECT_FALSE(Save()->Save((folder + "/no/such/folder/autosave.zsd").c_str()));
    if (geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";

    // The folder refuses new files: the temporary file cannot be made.
    ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
    Save()->FindOrAddEntityState(1).SetValue(ZHashedString("K"), "second");
    const bool saved = Save()->SaveSlot(0);
    chmod(folder.c_str(), 0700);
    EXPECT_FALSE(saved);
    ASSERT_TRUE(Save()->Load(path.c_str()));
    EXPECT_EQ(ValueOf(Save()->GetEntityState(1), "K"), "first");
}

TEST_F(SaveDataTest, AllocateGUIDSkipsStoredStatesAndWraps)
{
    const struct
    {
        const char* what;
        u32 counter;
        u32 stored[2];
        u32 expected;
        u32 nextCounter;
    } cases[] = {
        {"skips stored", 0xC0000000u, {0xC0000000u, 0xC0000001u}, 0xC0000002u, 0xC0000003u},
        {"last of the range", 0xFFFFFFFEu, {0, 0}, 0xFFFFFFFEu, 0xC0000000u},
        {"wraps past stored", 0xFFFFFFFEu, {0xFFFFFFFEu, 0}, 0xC0000000u, 0xC0000001u},
        {"never -1", 0xFFFFFFFFu, {0, 0}, 0xC0000000u, 0xC0000001u},
        {"never below the range", 0x00001234u, {0, 0}, 0xC0000000u, 0xC0000001u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Save()->Clear();
        for (u32 guid : c.stored)
            if (guid)
                Save()->FindOrAddEntityState(guid);
        Save()->SetNextGUID(c.counter);
        EXPECT_EQ(Save()->AllocateGUID(), c.expected);
        EXPECT_EQ(Save()->GetNextGUID(), c.nextCounter);
    }
    // Clear keeps the counter.
    Save()->SetNextGUID(0xC0000100u);
    Save()->Clear();
    EXPECT_EQ(Save()->AllocateGUID(), 0xC0000100u);
}
