// The readers of files that come from outside the program: sizes checked
// before anything is read, and a player's file that failed to load kept
// beside before it is written over.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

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

    // How often the log holds the text.
    size_t LogCount(const std::string& text)
    {
        const std::string log = LogText();
        size_t count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }

    std::string LogText()
    {
        char path[ZFileUtil::kMaxPath];
        char resolved[ZFileUtil::kMaxPath];
        if (!ZLog::GetInstance()->GetLogFilePath(path, sizeof(path)) ||
            !ZFileUtil::ResolvePath(path, resolved, sizeof(resolved)))
            return "";
        return ReadFileBytes(resolved);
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

        const size_t refusals = LogCount("it is not read.");
        const long before = MaxResidentKilobytes();
        c.read(c.path);
        EXPECT_LT(MaxResidentKilobytes() - before, 64L * 1024L); // kilobytes: far below the file's size

        EXPECT_EQ(LogCount("it is not read."), refusals + 1);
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
        const std::string kept = c.path + ".damaged";
        ASSERT_TRUE(WriteFileBytes(kept, "an older damaged file"));
        ASSERT_TRUE(c.damage());

        // Loading leaves the file alone; the first write keeps it beside,
        // replacing the older one, and writes a good file in its place.
        c.load();
        EXPECT_TRUE(c.sameBytes(c.path));
        EXPECT_EQ(ReadFileBytes(kept), "an older damaged file");
        ASSERT_TRUE(c.save());
        EXPECT_TRUE(c.sameBytes(kept));
        EXPECT_EQ(LogCount("is kept beside as " + kept), 1u);

        // The file written in its place loads, and its next write keeps
        // nothing beside.
        std::remove(kept.c_str());
        c.load();
        ASSERT_TRUE(c.save());
        EXPECT_FALSE(ZFileUtil::FileExists(kept.c_str()));
    }
    EXPECT_TRUE(game->VSync);
}

TEST_F(FileReadersTest, AConfigurationThatCannotBeWrittenIsLogged)
{
    const std::string folder = UserConfigFile("Blocked");
    ASSERT_TRUE(WriteFileBytes(folder, "a file where a folder should be"));
    EXPECT_FALSE(ZConfigVars::Save((folder + "/Config.ini").c_str()));
    EXPECT_NE(LogText().find("Could not write the configuration file " + folder + "/Config.ini."), std::string::npos);
}
