// The readers of files that come from outside the program: sizes checked
// before anything is read, and a player's file that failed to load kept
// beside before it is written over.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "GameObjectTestUtil.h"
#include "core/ContentTestUtil.h"
#include "core/ZLog.h"
#include "core/ZPackage.h"
#include "core/ZStreamMgr.h"
#include "entity/ZSaveData.h"
#include "game/GameTestUtil.h"
#include "input/ZControlMap.h"

namespace
{
// Far above every limit; sparse, so it takes no disk and no memory unless
// something reads it.
constexpr off_t kHugeBytes = off_t(1) << 30;

long MaxResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A file of the given bytes followed by a hole up to the given size.
bool MakeSparseFile(const std::string& path, const std::string& head, off_t size)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
                    ftruncate(fd, size) == 0;
    close(fd);
    return ok;
}

// A package whose one entry, "Huge.dds", spans the hole after the
// directory.
bool MakeSparsePackage(const std::string& path)
{
    std::string head = ".zpk";
    content_test::PutU16(head, ZPackage::kVersion);
    content_test::PutU16(head, 0);
    content_test::PutU32(head, ZPackage::kHeaderSize); // the directory right after the header
    content_test::PutU32(head, ZPackage::kEntrySize);
    std::string name = "Huge.dds";
    name.resize(ZPackageEntry::kNameSize, '\0');
    head += name;
    const u32 dataAt = 4096;
    content_test::PutU32(head, dataAt);
    content_test::PutU32(head, static_cast<u32>(kHugeBytes));
    return MakeSparseFile(path, head, dataAt + kHugeBytes);
}

// The file's first count bytes.
std::string ReadHead(const std::string& path, size_t count)
{
    std::string bytes(count, '\0');
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return "";
    bytes.resize(std::fread(bytes.data(), 1, count, f));
    std::fclose(f);
    return bytes;
}

off_t FileSize(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

class FileReadersTest : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        RegisterEngineVars();
        game->DoLogging = true;
        game->CreateControls();
        ZStreamMgr::DestroyInstance();
    }

    void TearDown() override
    {
        game->DoLogging = false;
        ZStreamMgr::DestroyInstance();
        ZControlMap::DestroyInstance();
        GameTest::TearDown();
    }

    static void ReadContent(const char* name)
    {
        char* buffer = reinterpret_cast<char*>(1);
        i32 size = 0;
        ZStreamMgr::GetInstance()->ReadFile(name, &buffer, &size);
        EXPECT_EQ(buffer, nullptr);
        EXPECT_EQ(size, -1);
    }
};
}  // namespace

TEST_F(FileReadersTest, OversizedFilesAreRefusedWithoutBeingRead)
{
    const std::string mods = home.Path() + "/Mods/";
    ASSERT_TRUE(std::filesystem::create_directories(mods + "Textures"));
    struct Case
    {
        const char* what;
        std::string path;
        std::function<void(const std::string&)> read;
    } cases[] = {
        {"configuration", UserConfigFile("Config.ini"), [](const std::string& p) { ZConfigVars::Load(p.c_str()); }},
        {"bindings", UserConfigFile("ControlBindings.bnd"),
         [](const std::string& p) { ZControlMap::GetInstance()->LoadBindings(p.c_str()); }},
        {"console history", UserConfigFile("ConsoleMemory.txt"),
         [this](const std::string& p) { game->Console.LoadHistory(p.c_str()); }},
        {"loose file in Mods", mods + "Textures/Huge.dds",
         [&mods](const std::string&) {
             ZStreamMgr::GetInstance()->AddFolderSource(mods.c_str());
             ReadContent("Textures\\Huge.dds");
         }},
        {"save", home.Path() + "/autosave.zsd",
         [](const std::string& p) { EXPECT_FALSE(ZSaveData::GetInstance()->Load(p.c_str())); }},
        {"package entry", home.Path() + "/Huge.opk",
         [](const std::string& p) {
             ZStreamMgr::GetInstance()->AddPackageSource(p.c_str());
             ReadContent("Huge.dds");
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZStreamMgr::DestroyInstance();
        const bool package = c.path.size() > 4 && c.path.compare(c.path.size() - 4, 4, ".opk") == 0;
        ASSERT_TRUE(package ? MakeSparsePackage(c.path) : MakeSparseFile(c.path, "[x]\r\n", kHugeBytes));
        const off_t size = FileSize(c.path);

        const size_t refusals = CountInLog("it is not read.");
        const long before = MaxResidentKilobytes();
        c.read(c.path);
        EXPECT_LT(MaxResidentKilobytes() - before, 64L * 1024L); // kilobytes: far below the file's size

        EXPECT_EQ(CountInLog("it is not read."), refusals + 1);
        EXPECT_EQ(FileSize(c.path), size); // and not written over either
        std::remove(c.path.c_str());
    }
    // The player's refused settings did not apply.
    EXPECT_TRUE(game->VSync);
}

TEST_F(FileReadersTest, PlayerFilesThatFailedToLoadAreKeptBesideBeforeTheFirstWrite)
{
    ZControlMap* map = ZControlMap::GetInstance();
    const std::string config = UserConfigFile("Config.ini");
    const std::string bindings = UserConfigFile("ControlBindings.bnd");
    // A configuration file too large to read, with the player's text at its
    // start; bindings bytes that are not a bindings file.
    const std::string configText = "[Video]\r\nVSync: false\r\n";
    const off_t configSize = static_cast<off_t>(ZFileUtil::kMaxSettingsFileBytes) + 1;
    const std::string damagedBindings("obnd\x03\x00\x00\x00zolt\xFF", 13);
    struct Case
    {
        const char* what;
        std::string path;
        std::function<bool()> damage;
        std::function<void()> load;
        std::function<bool()> save;
        std::function<bool(const std::string&)> sameBytes; // the kept file holds the player's bytes
    } cases[] = {
        {"configuration", config,
         [&] { return MakeSparseFile(config, configText, configSize); },
         [&] { ZConfigVars::Load(config.c_str()); }, [&] { return ZConfigVars::Save(config.c_str()); },
         [&](const std::string& kept) {
             return FileSize(kept) == configSize && ReadHead(kept, configText.size()) == configText;
         }},
        {"bindings", bindings, [&] { return WriteFileBytes(bindings, damagedBindings); },
         [&] { map->LoadBindings(bindings.c_str()); }, [&] { return map->SaveBindings(bindings.c_str()); },
         [&](const std::string& kept) { return ReadFileBytes(kept) == damagedBindings; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string older = c.path + ".damaged";
        const std::string kept = c.path + ".damaged.2";
        ASSERT_TRUE(WriteFileBytes(older, "an older damaged file"));
        ASSERT_TRUE(c.damage());

        // Loading leaves the file alone; the first write keeps it beside,
        // under the next free name as the older one keeps its own, and
        // writes a good file in its place.
        c.load();
        EXPECT_TRUE(c.sameBytes(c.path));
        EXPECT_EQ(ReadFileBytes(older), "an older damaged file");
        ASSERT_TRUE(c.save());
        EXPECT_TRUE(c.sameBytes(kept));
        EXPECT_EQ(ReadFileBytes(older), "an older damaged file");
        EXPECT_EQ(CountInLog("is kept beside as " + kept + " "), 1u);

        // The file written in its place loads, and its next write keeps
        // nothing beside.
        std::remove(kept.c_str());
        std::remove(older.c_str());
        c.load();
        ASSERT_TRUE(c.save());
        EXPECT_FALSE(ZFileUtil::FileExists(kept.c_str()));
        EXPECT_FALSE(ZFileUtil::FileExists(older.c_str()));
    }
    EXPECT_TRUE(game->VSync);
}

TEST_F(FileReadersTest, AConfigurationThatCannotBeWrittenIsLogged)
{
    const std::string folder = UserConfigFile("Blocked");
    ASSERT_TRUE(WriteFileBytes(folder, "a file where a folder should be"));
    EXPECT_FALSE(ZConfigVars::Save((folder + "/Config.ini").c_str()));
    EXPECT_NE(LogFileText().find("Could not write the configuration file " + folder + "/Config.ini."), std::string::npos);
}

namespace
{
// Bytes of a fixed pseudo-random sequence.
std::string Noise(size_t count, u32 seed)
{
    std::string bytes(count, '\0');
    for (char& b : bytes)
    {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// The text as UTF-16 (little-endian, with its byte-order mark), as an editor
// might save it.
std::string Utf16(const std::string& text)
{
    std::string bytes = "\xFF\xFE";
    for (char c : text)
        bytes += std::string{c, '\0'};
    return bytes;
}
}  // namespace

// Settings files that are no text, and bindings no writer of the game
// makes: each is logged, what can be read of it applies, and the first
// write keeps it beside as ".damaged"; the file written then loads quietly.
// (Configuration text a person wrote, however it is laid out, is not
// damaged: see StartupConfigTest.)
TEST_F(FileReadersTest, DamagedSettingsFilesAreLoggedAndKeptBeside)
{
    ZControlMap* map = ZControlMap::GetInstance();
    const std::string config = UserConfigFile("Config.ini");
    const std::string bindings = UserConfigFile("ControlBindings.bnd");
    ZConfigVars::Save(config.c_str());
    const std::string goodConfig = ReadFileBytes(config);
    map->LoadBindings(bindings.c_str());
    const std::string goodBindings = ReadFileBytes(bindings);
    ASSERT_GT(goodConfig.size(), 200u);
    ASSERT_GT(goodBindings.size(), 100u);

    struct Case
    {
        const char* what;
        bool isConfig;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"configuration with control bytes", true, "[Video]\r\nVSync: false\r\n\x01\x02\x1B[0m\r\n",
         "it holds bytes that are no text"},
        {"zero-filled configuration", true, std::string(goodConfig.size(), '\0'), "it holds zero bytes"},
        {"random configuration", true, Noise(goodConfig.size(), 7), "it holds zero bytes"},
        {"UTF-16 configuration", true, Utf16("[Video]\r\nVSync: false\r\n"), "it is UTF-16 text"},
        {"zero-filled bindings", false, std::string(goodBindings.size(), '\0'), "it does not start with \"obnd\""},
        {"random bindings", false, Noise(goodBindings.size(), 11), ""}, // either bindings line
        {"bindings with bytes after the end", false, goodBindings + "tail", "bytes after its last group"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string& path = c.isConfig ? config : bindings;
        const std::string kept = path + ".damaged";
        std::remove(kept.c_str());
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        const std::string line = std::string(c.isConfig ? "The configuration file " : "The bindings file ") + path +
                                 (c.isConfig ? " is damaged (" : " is damaged");
        const size_t before = CountInLog(line);
        const size_t reasons = CountInLog(c.reason);
        const auto load = [&] {
            if (c.isConfig)
                ZConfigVars::Load(path.c_str());
            else
                map->LoadBindings(path.c_str());
        };
        const auto save = [&] { return c.isConfig ? ZConfigVars::Save(path.c_str()) : map->SaveBindings(path.c_str()); };
        load();
        EXPECT_EQ(CountInLog(line), before + 1);
        if (*c.reason)
        {
            EXPECT_EQ(CountInLog(c.reason), reasons + 1);
        }
        EXPECT_EQ(ReadFileBytes(path), c.bytes);
        ASSERT_TRUE(save());
        EXPECT_TRUE(ZFileUtil::FileExists(kept.c_str()));
        EXPECT_EQ(ReadFileBytes(kept), c.bytes);

        std::remove(kept.c_str());
        load();
        ASSERT_TRUE(save());
        EXPECT_FALSE(ZFileUtil::FileExists(kept.c_str()));
        EXPECT_EQ(CountInLog(line), before + 1);
    }
    // The setting the file with control bytes could give applied (and was
    // written back).
    EXPECT_FALSE(game->VSync);
}

// While logging is off (at start-up the file decides), the line about a
// damaged configuration waits until logging is on.
TEST_F(FileReadersTest, TheLineAboutADamagedConfigurationWaitsForTheLog)
{
    const std::string config = UserConfigFile("Config.ini");
    ASSERT_TRUE(WriteFileBytes(config, std::string(64, '\0')));
    const std::string line = "The configuration file " + config + " is damaged (it holds zero bytes)";
    game->DoLogging = false;
    ZConfigVars::Load(config.c_str());
    EXPECT_TRUE(ZConfigVars::IsLoadedFileDamaged());
    EXPECT_FALSE(ZConfigVars::WasSetByLoad(ZHashedString(), ZHashedString("DoLogging")));
    game->DoLogging = true;
    EXPECT_EQ(CountInLog(line), 0u);
    ZConfigVars::LogLoadReport();
    EXPECT_EQ(CountInLog(line), 1u);
    ZConfigVars::LogLoadReport();
    EXPECT_EQ(CountInLog(line), 1u);

    // A file the writer made is not damaged, and what it set is known.
    ASSERT_TRUE(ZConfigVars::Save(config.c_str()));
    ZConfigVars::Load(config.c_str());
    EXPECT_FALSE(ZConfigVars::IsLoadedFileDamaged());
    EXPECT_TRUE(ZConfigVars::WasSetByLoad(ZHashedString(), ZHashedString("DoLogging")));
    EXPECT_TRUE(ZConfigVars::WasSetByLoad(ZHashedString("Video"), ZHashedString("VSync")));
}

// The player's files that are there but cannot be read, or are folders, are
// refused with a line that says so; temporaries an unfinished write left
// beside them go when they are next read.
TEST_F(FileReadersTest, UnreadableFilesFoldersAndStaleTemporaries)
{
    const std::string config = UserConfigFile("Config.ini");
    const std::string bindings = UserConfigFile("ControlBindings.bnd");
    const std::string history = UserConfigFile("ConsoleMemory.txt");
    const std::string save = home.Path() + "/autosave.zsd";
    ZControlMap* map = ZControlMap::GetInstance();
    struct Case
    {
        const char* what;
        std::string path;
        std::function<void()> load;
    } cases[] = {
        {"configuration", config, [&] { ZConfigVars::Load(config.c_str()); }},
        {"bindings", bindings, [&] { map->LoadBindings(bindings.c_str()); }},
        {"console history", history, [&] { game->Console.LoadHistory(history.c_str()); }},
        {"save", save, [&] { ZSaveData::GetInstance()->Load(save.c_str()); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string folder = c.path.substr(0, c.path.rfind('/') + 1);
        const std::string name = c.path.substr(c.path.rfind('/') + 1);

        // Temporaries of this file go; names that only look alike stay.
        std::remove(c.path.c_str());
        const std::string stale[] = {folder + "." + name + ".Ab12Z9", folder + "." + name + ".zzzzzz"};
        const std::string others[] = {folder + "." + name + ".Ab12Z", folder + "." + name + ".Ab12Z9x",
                                      folder + name + ".Ab12Z9", folder + ".x" + name + ".Ab12Z9"};
        for (const std::string& f : stale)
            ASSERT_TRUE(WriteFileBytes(f, "half a write"));
        for (const std::string& f : others)
            ASSERT_TRUE(WriteFileBytes(f, "not ours"));
        c.load();
        for (const std::string& f : stale)
            EXPECT_FALSE(ZFileUtil::FileExists(f.c_str())) << f;
        EXPECT_EQ(CountInLog("the temporary file of a write of " + c.path + " that never finished"), 2u);
        for (const std::string& f : others)
        {
            EXPECT_TRUE(ZFileUtil::FileExists(f.c_str())) << f;
            std::remove(f.c_str());
        }

        // A folder in its place is named as a folder, not given a size.
        std::remove(c.path.c_str());
        ASSERT_TRUE(std::filesystem::create_directories(c.path));
        c.load();
        EXPECT_EQ(CountInLog(c.path + " is a folder, not a file; it is not read."), 1u);
        EXPECT_EQ(CountInLog(std::to_string(std::numeric_limits<long>::max())), 0u);
        std::filesystem::remove_all(c.path);
        std::filesystem::remove_all(c.path + ".damaged");
    }

    // A save that is there but cannot be opened (a link that loops, or no
    // permission where the test is not run by root) is refused with a line.
    ASSERT_EQ(symlink(save.c_str(), save.c_str()), 0);
    EXPECT_FALSE(ZSaveData::GetInstance()->Load(save.c_str()));
    EXPECT_EQ(CountInLog("Save file " + save + " cannot be opened ("), 1u);
    std::remove(save.c_str());
    if (geteuid() != 0)
    {
        ASSERT_TRUE(WriteFileBytes(save, "a save"));
        ASSERT_EQ(chmod(save.c_str(), 0), 0);
        EXPECT_FALSE(ZSaveData::GetInstance()->Load(save.c_str()));
        EXPECT_EQ(CountInLog("Save file " + save + " cannot be opened ("), 2u);
        std::remove(save.c_str());
    }
}

namespace
{
// Config.ini as start-up reads it: the real start-up's first step on the
// engine package, in a home of its own.
class StartupConfigTest : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset()
    {
        ResetGameSingletons();
        ZConfigVars::Clear();
        ZStreamMgr::DestroyInstance();
    }

    // Starts the game's first step with the file holding the bytes; answers
    // the file's path.
    static std::string Preinit(ScopedHome& home, const std::string& bytes)
    {
        const std::string folder = home.ProductFolder() + "/Config";
        EXPECT_TRUE(std::filesystem::create_directories(folder));
        const std::string config = folder + "/Config.ini";
        EXPECT_TRUE(WriteFileBytes(config, bytes));
        ZStreamMgr::GetInstance()->AddPackageSource((BuildRunFolder() + "Engine.zpk").c_str());
        ZCore::GetGameInstance<ZBaseGame>()->preinit();
        return config;
    }

    // A setting's value as a number (a bool as 0 or 1).
    static f64 Value(const char* section, const char* name)
    {
        const ZConfigVar* var =
            ZConfigVars::FindOrAddVar(section ? ZHashedString(section) : ZHashedString(), ZHashedString(name));
        const ZConfigValue value = var->GetCurrent();
        switch (var->type)
        {
        case kConfigVarInt: return value.GetInt();
        case kConfigVarFloat: return value.GetFloat();
        case kConfigVarBool: return value.GetBool() ? 1.0 : 0.0;
        default: ADD_FAILURE() << name << " is no number"; return 0.0;
        }
    }
};
}  // namespace

// A file a person edited is read as the INI rules read it, however it is
// laid out; only bytes that are no text make it damaged. Text that is no
// value of its setting's type gives the default and one line; for
// DoLogging it gives off, the value the load starts from. A file that was
// read leaves logging as it says (off when it does not name it); a damaged
// one that does not name it turns logging on for the run, so its line is
// seen. What start-up then writes back is what the file said, or off.
TEST_F(StartupConfigTest, HandEditedFilesAreReadAndOnlyBytesThatAreNoTextAreDamaged)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool damaged;
        bool logging; // this run
        bool written; // DoLogging as written back
        const char* section;
        const char* name;
        f64 value;
        const char* line; // logged once, or null
    };
    const Case cases[] = {
        {"no line break after the last line", "DoLogging: true\r\n[Audio]\r\nMasterVolume: 0.5", false, true, true,
         "Audio", "MasterVolume", 0.5, nullptr},
        {"no line break, logging not named", "[Audio]\r\nMasterVolume: 0.5", false, false, false, "Audio",
         "MasterVolume", 0.5, nullptr},
        {"a line of free text", "Settings for the laptop\r\n[Audio]\r\nMasterVolume: 0.5\r\n", false, false, false,
         "Audio", "MasterVolume", 0.5, nullptr},
        {"a comment", "; quieter\r\n[Audio]\r\nMasterVolume: 0.5\r\n", false, false, false, "Audio",
         "MasterVolume", 0.5, nullptr},
        {"line feeds, blanks and an equals sign", "  [Audio]\n\tMasterVolume = 0.5  \n", false, false, false,
         "Audio", "MasterVolume", 0.5, nullptr},
        {"high bytes in a line of text", "VSync false\r\n\x8F\xA0\x93 q\r\n[Audio]\r\nMasterVolume: 0.5\r\n",
         false, false, false, "Audio", "MasterVolume", 0.5, nullptr},
        {"a misspelt name", "DoLogging: true\r\n[Audio]\r\nMasterVolme: 0.5\r\n", false, true, true, "Audio",
         "MasterVolume", 0.7, nullptr},
        {"a misspelt value", "DoLogging: true\r\n[Video]\r\nVSync: flase\r\n", false, true, true, "Video", "VSync",
         1, "The setting Video.VSync \"flase\" is not true or false; its default true is used."},
        {"an empty value", "DoLogging: true\r\n[Audio]\r\nMasterVolume:\r\n", false, true, true, "Audio",
         "MasterVolume", 0.7, "The setting Audio.MasterVolume \"\" is not a number; its default 0.7 is used."},
        {"a word for a number", "DoLogging: true\r\n[Audio]\r\nMusicVolume: loud\r\n", false, true, true, "Audio",
         "MusicVolume", 0.3, "The setting Audio.MusicVolume \"loud\" is not a number; its default 0.3 is used."},
        {"a decimal comma", "DoLogging: true\r\n[Video]\r\nPixelSize: 1,5\r\n", false, true, true, "Video",
         "PixelSize", 1, "The setting Video.PixelSize \"1,5\" is not a number; its default 1 is used."},
        {"letters for a number", "DoLogging: true\r\nFOV: abc\r\n", false, true, true, nullptr, "FOV", 75,
         "The setting FOV \"abc\" is not a number; its default 75 is used."},
        {"letters, logging not named", "FOV: abc\r\n", false, false, false, nullptr, "FOV", 75, nullptr},
        {"a number beyond any float", "DoLogging: true\r\n[Audio]\r\nMasterVolume: 1e40", false, true, true,
         "Audio", "MasterVolume", 1,
         "The setting Audio.MasterVolume \"1e40\" lies outside its range 0 to 1: 1 is used."},
        {"a number beyond any double", "DoLogging: true\r\n[Audio]\r\nMasterVolume: -1e400\r\n", false, true,
         true, "Audio", "MasterVolume", 0,
         "The setting Audio.MasterVolume \"-1e400\" lies outside its range 0 to 1: 0 is used."},
        {"logging: a word that is no yes or no", "DoLogging: maybe\r\n[Audio]\r\nMasterVolume: 0.5", false, false,
         false, "Audio", "MasterVolume", 0.5, nullptr},
        {"logging: a misspelling", "; mine\r\nDoLogging: ture\r\n", false, false, false, nullptr, "DoLogging", 0,
         nullptr},
        {"logging: an empty value", "DoLogging:", false, false, false, nullptr, "DoLogging", 0, nullptr},
        {"an empty file", "", false, false, false, "Audio", "MasterVolume", 0.7, nullptr},
        {"UTF-16", Utf16("DoLogging: false\r\n[Audio]\r\nMasterVolume: 0.5\r\n"), true, true, false, "Audio",
         "MasterVolume", 0.7, "is damaged (it is UTF-16 text)"},
        {"zero bytes", std::string(64, '\0'), true, true, false, "Audio", "MasterVolume", 0.7,
         "is damaged (it holds zero bytes)"},
        {"control bytes", "[Audio]\r\nMasterVolume: 0.5\r\n\x01\x02\x1B\r\n", true, true, false, "Audio",
         "MasterVolume", 0.5, "is damaged (it holds bytes that are no text)"},
        {"a control byte in a line of text", "Notes for the \x01laptop\r\n[Audio]\r\nMasterVolume: 0.5", true, true,
         false, "Audio", "MasterVolume", 0.5, "is damaged (it holds bytes that are no text)"},
        {"a control byte, logging on", "DoLogging: yes\r\nNotes \x1B\r\n[Audio]\r\nMasterVolume: 0.5\r\n", true,
         true, true, "Audio", "MasterVolume", 0.5, "is damaged (it holds bytes that are no text)"},
        {"a control byte, logging off", "DoLogging: off\r\nNotes \x1B\r\n", true, false, false, "Audio",
         "MasterVolume", 0.7, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Reset();
        ScopedHome home;
        const std::string config = Preinit(home, c.bytes);
        ZBaseGame* game = ZBaseGame::GetExistingGame();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(ZConfigVars::IsLoadedFileDamaged(), c.damaged);
        EXPECT_EQ(game->IsLoggingEnabled(), c.logging);
        EXPECT_FLOAT_EQ(static_cast<f32>(Value(c.section, c.name)), static_cast<f32>(c.value)) << c.name;
        EXPECT_EQ(ReadFileBytes(config), c.bytes) << "start-up only reads the file";
        if (c.logging)
        {
            EXPECT_EQ(CountInLog("is damaged ("), c.damaged ? 1u : 0u);
            if (c.line)
            {
                EXPECT_EQ(CountInLog(c.line), 1u);
            }
        }

        // Written back: the damaged file kept beside, DoLogging as the file
        // said it, or off.
        ASSERT_TRUE(game->SaveConfig());
        EXPECT_EQ(ZFileUtil::FileExists((config + ".damaged").c_str()), c.damaged);
        const std::string written = ReadFileBytes(config);
        EXPECT_NE(written.find(c.written ? "\r\nDoLogging: true\r\n" : "\r\nDoLogging: false\r\n"),
                  std::string::npos);
        EXPECT_EQ(game->IsLoggingEnabled(), c.logging) << "writing the file changes nothing";
    }
}

// The removal of a temporary that a killed write of Config.ini left is
// logged like the file's other lines: once logging is on (the file itself
// decides it at start-up).
TEST_F(FileReadersTest, TheRemovalOfAStaleConfigurationTemporaryWaitsForTheLog)
{
    const std::string config = UserConfigFile("Config.ini");
    const std::string stale = config.substr(0, config.rfind('/') + 1) + ".Config.ini.K1lled";
    const std::string line = "Removed " + stale + ", the temporary file of a write of " + config + " that never";
    const struct
    {
        const char* what;
        int fileSaysDoLogging; // -1: no file
        bool loggedByLoad;     // else at the report
    } cases[] = {
        {"beside a file that keeps logging off", 0, false},
        {"beside a file that turns logging on", 1, true},
        {"without the file", -1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::remove(config.c_str());
        if (c.fileSaysDoLogging >= 0)
        {
            game->DoLogging = c.fileSaysDoLogging == 1;
            ASSERT_TRUE(ZConfigVars::Save(config.c_str()));
        }
        ASSERT_TRUE(WriteFileBytes(stale, "[Video]\r\nVSync: fal"));
        const size_t before = CountInLog(line);
        game->DoLogging = false;
        ZConfigVars::Load(config.c_str());
        EXPECT_FALSE(std::filesystem::exists(stale));
        EXPECT_FALSE(ZConfigVars::IsLoadedFileDamaged());
        EXPECT_EQ(CountInLog(line), before + (c.loggedByLoad ? 1 : 0));
        game->DoLogging = true;
        ZConfigVars::LogLoadReport();
        EXPECT_EQ(CountInLog(line), before + 1);
    }
}

namespace
{
// Runs the body where a file of mode 000 cannot be read: directly when the
// test is not run by root; for root, in a child process that hands the
// folder to "nobody" and becomes that user. The body's answer, or nullopt
// when root has no such user to become.
std::optional<bool> RunAsPlayer(const std::string& folder, const std::function<bool()>& body)
{
    if (geteuid() != 0)
        return body();
    const passwd* nobody = getpwnam("nobody");
    if (!nobody || nobody->pw_uid == 0)
        return std::nullopt;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        std::error_code error;
        int handedOver = lchown(folder.c_str(), uid, gid) == 0 ? 0 : 1;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            handedOver |= lchown(it->path().c_str(), uid, gid) == 0 ? 0 : 1;
        if (handedOver || error || setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            _exit(2);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

mode_t ModeOf(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 07777;
}
} // namespace

// A player's file that is there but cannot be read (mode 000) is named in
// the log and kept beside as ".damaged" before the first write over it; the
// file written in its place is one its owner can read and write, so the
// next run reads it.
TEST_F(FileReadersTest, UnreadablePlayerFilesAreKeptBesideAndReplacedByReadableOnes)
{
    ZControlMap* map = ZControlMap::GetInstance();
    ZConfigVars::Save(UserConfigFile("Config.ini").c_str());
    map->LoadBindings(UserConfigFile("ControlBindings.bnd").c_str());
    const std::string save = home.Path() + "/autosave.zsd";
    ZSaveData::GetInstance()->FindOrAddEntityState(7).SetValue(ZHashedString("K"), "player's");
    ASSERT_TRUE(ZSaveData::GetInstance()->Save(save.c_str()));
    ZSaveData::GetInstance()->Clear();
    struct Case
    {
        const char* what;
        std::string path;
        std::string loadLine; // names the file when it cannot be read
        std::function<void()> load;
        std::function<bool()> write;
    } cases[] = {
        {"console history", UserConfigFile("ConsoleMemory.txt"),
         "The console history " + UserConfigFile("ConsoleMemory.txt") + " cannot be opened (Permission denied)",
         [&] { game->Console.LoadHistory(UserConfigFile("ConsoleMemory.txt").c_str()); },
         [&] { return game->Console.SaveHistory(UserConfigFile("ConsoleMemory.txt").c_str()); }},
        {"save", save, "Save file " + save + " cannot be opened (Permission denied)",
         [&] { ZSaveData::GetInstance()->Load(save.c_str()); },
         [&] { return ZSaveData::GetInstance()->Save(save.c_str()); }},
        {"configuration", UserConfigFile("Config.ini"), "configuration file " + UserConfigFile("Config.ini"),
         [&] { ZConfigVars::Load(UserConfigFile("Config.ini").c_str()); },
         [&] { return ZConfigVars::Save(UserConfigFile("Config.ini").c_str()); }},
        {"bindings", UserConfigFile("ControlBindings.bnd"), "bindings file " + UserConfigFile("ControlBindings.bnd"),
         [&] { map->LoadBindings(UserConfigFile("ControlBindings.bnd").c_str()); },
         [&] { return map->SaveBindings(UserConfigFile("ControlBindings.bnd").c_str()); }},
    };
    ASSERT_TRUE(WriteFileBytes(cases[0].path, "MemoryLine00: the player's command\r\n"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string kept = c.path + ".damaged";
        const std::string bytes = ReadFileBytes(c.path);
        ASSERT_FALSE(bytes.empty());
        ASSERT_EQ(chmod(c.path.c_str(), 0), 0);

        // A run of the game: the file is read at start and written at the
        // latest at exit.
        const auto run = [&] {
            c.load();
            return c.write();
        };
        const std::optional<bool> ran = RunAsPlayer(home.Path(), run);
        if (!ran)
            GTEST_SKIP() << "running as root without a user \"nobody\" to read as";
        EXPECT_TRUE(*ran);
        EXPECT_EQ(CountInLog(c.loadLine), 1u);
        EXPECT_EQ(CountInLog(c.path + " is kept beside as " + kept), 1u);
        EXPECT_EQ(ModeOf(kept), 0u); // as the player left it
        // Its bytes, read once it may be read: the player, its owner, can
        // give it back its read permission.
        ASSERT_EQ(chmod(kept.c_str(), 0400), 0);
        EXPECT_EQ(ReadFileBytes(kept), bytes);
        EXPECT_EQ(ModeOf(c.path) & 0600, 0600u);

        // The next run reads the new file: nothing more is logged or kept.
        std::remove(kept.c_str());
        const std::string log = LogFileText();
        EXPECT_EQ(RunAsPlayer(home.Path(), run), std::optional<bool>(true));
        EXPECT_EQ(LogFileText().substr(std::min(log.size(), LogFileText().size())).find(c.path), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(kept));
    }
}

// Console histories as a person writes them are read as they are and not
// kept beside; one the reading cannot read whole (it stops at a zero byte),
// one that holds no history entry at all (commands written by hand) or a
// folder in its place is named in the log and kept beside before the
// history is written.
TEST_F(FileReadersTest, ConsoleHistoriesByHandAndDamagedOnes)
{
    const std::string path = UserConfigFile("ConsoleMemory.txt");
    const std::string kept = path + ".damaged";
    struct Case
    {
        const char* what;
        std::string bytes; // empty: a folder
        const char* first; // the first entry read
        const char* line;  // after the path; null: none
    } cases[] = {
        {"no final line break", "MemoryLine00: listconfig", "listconfig", nullptr},
        {"line feeds, blanks and a comment", "; mine\n\nMemoryLine00 = show Video VSync  \n", "show Video VSync",
         nullptr},
        {"a line that is no entry", "my notes\r\nMemoryLine00: set DevMode true\r\n", "set DevMode true", nullptr},
        {"comments only", "; mine\r\n  ; more\n", "", nullptr},
        {"commands written by hand", "room\nset Video Brightness 0.25\r\nforcesave", "",
         " is not one the game wrote (none of its lines is a history entry); it is kept beside as "
         "ConsoleMemory.txt.damaged when the history is next written."},
        {"entries in a section", "[Console]\nMemoryLine00: room\n", "",
         " is not one the game wrote (none of its lines is a history entry); it is kept beside as "
         "ConsoleMemory.txt.damaged when the history is next written."},
        {"a byte-order mark", "\xEF\xBB\xBFMemoryLine00: reset\r\n", "reset", nullptr},
        {"empty", "", "", nullptr},
        {"zero-filled", std::string(600, '\0'), "",
         " is damaged (it holds zero bytes); the entries before the first zero byte are read."},
        {"UTF-16", Utf16("MemoryLine00: listconfig\r\n"), "",
         " is damaged (it holds zero bytes); the entries before the first zero byte are read."},
        {"cut by zero bytes", "MemoryLine00: set\r\n" + std::string(64, '\0'), "set",
         " is damaged (it holds zero bytes); the entries before the first zero byte are read."},
        {"a folder", "", "", " is a folder, not a file; it is not read."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const bool folder = std::string(c.what) == "a folder";
        // Every entry emptied first: a history file of empty entries.
        std::string empties;
        for (int i = 0; i < ZConsole::kHistoryCount; ++i)
            empties += "MemoryLine" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ":\r\n";
        ASSERT_TRUE(WriteFileBytes(path, empties));
        game->Console.LoadHistory(path.c_str());
        ASSERT_STREQ(game->Console.GetHistoryEntry(ZConsole::kHistoryCount - 1), "");
        std::filesystem::remove_all(path);
        std::filesystem::remove_all(kept);
        if (folder)
        {
            ASSERT_TRUE(std::filesystem::create_directory(path));
        }
        else
        {
            ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        }
        const size_t lines = CountInLog(path);
        const size_t named = c.line ? CountInLog(path + c.line) : 0;
        game->Console.LoadHistory(path.c_str());
        EXPECT_STREQ(game->Console.GetHistoryEntry(0), c.first);
        EXPECT_EQ(CountInLog(path), lines + (c.line ? 1u : 0u));
        if (c.line)
        {
            EXPECT_EQ(CountInLog(path + c.line), named + 1);
        }

        game->Console.AddToHistory("quit");
        ASSERT_TRUE(game->Console.SaveHistory(path.c_str()));
        EXPECT_EQ(std::filesystem::exists(kept), c.line != nullptr);
        if (c.line && !folder)
        {
            EXPECT_EQ(ReadFileBytes(kept), c.bytes);
        }
        EXPECT_TRUE(std::filesystem::is_regular_file(path));
        // The written history reads back quietly, and its next save keeps
        // nothing beside.
        std::filesystem::remove_all(kept);
        const size_t after = CountInLog(path);
        game->Console.LoadHistory(path.c_str());
        ASSERT_TRUE(game->Console.SaveHistory(path.c_str()));
        EXPECT_EQ(CountInLog(path), after);
        EXPECT_FALSE(std::filesystem::exists(kept));
    }
}
