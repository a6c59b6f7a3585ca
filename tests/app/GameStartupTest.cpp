// Start-up of the game object with an empty home: its content sources in
// order, the saves folder, the identity, and the bindings file.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../game/GameObjectTestUtil.h"
#include "core/ZStreamMgr.h"
#include "game/ZConfigVars.h"
#include "game/app/OstrelGame.h"
#include "input/ZControlMap.h"

namespace
{
// Runs single start-up steps of the shared OstrelGame object against real files in a temporary
// home, then looks at what they left in the shared stream manager and control map. The fixture
// gives each test a reset game, no stream sources and a new working directory, so relative file
// names land in the program folder. One test fills the folders before adding sources, one feeds
// version texts into the game's settings, and one loads bindings twice around a rewritten file.
// Since the state is process-wide, the clean-up at both ends is what keeps tests independent.
bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

void Copy(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

// Runs the body in a fresh folder as the working directory (the program's
// folder), with the game object and its settings.
class GameStartupTest : public ::testing::Test
{
protected:
    // Singletons are reset before GetInstance, so the test gets a new game object instead of one
    // used earlier. The old working directory has to be stored before chdir, because TearDown
    // returns to it.
    void SetUp() override
    {
        ResetGameSingletons();
        ZConfigVars::Clear();
        ZStreamMgr::GetInstance()->ClearSources();
        char previous[4096];
        ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
        before = previous;
        program = home.Path() + "/program";
        ASSERT_EQ(mkdir(program.c_str(), 0755), 0);
        ASSERT_EQ(chdir(program.c_str()), 0);
        game = OstrelGame::GetInstance();
        game->DoLogging = false;
    }
    // Runs before the fixture's members are destroyed, so the process has left the program folder
    // by the time home goes away.
    void TearDown() override
    {
        ZStreamMgr::GetInstance()->ClearSources();
        ResetGameSingletons();
        ZConfigVars::Clear();
        EXPECT_EQ(chdir(before.c_str()), 0);
    }
    ScopedHome home;
    std::string before;
    std::string program;
    OstrelGame* game = nullptr;
};
} // namespace

TEST_F(GameStartupTest, SourcesInOrderWithTheSavesFolderAndAMissingPackageSkipped)
{
    const std::string run = std::string(PALOVEX_RUN_DIR) + "/";
    Copy(run + "Engine.zpk", "Engine.zpk");
    Copy(run + "Ostrel.zpk", "Ostrel.zpk");
    // Only the presence of a package at its index is checked, so Ostrel.zpk's bytes serve under
    // this name too.
    Copy(run + "Ostrel.zpk", "OstrelVersion.zpk"); // OstrelHeavy.zpk is missing
    const std::string product = home.ProductFolder("Palovex");
    std::error_code notMade;
    std::filesystem::create_directories(product + "/Mods", notMade);
    ASSERT_FALSE(notMade) << notMade.message();
    Copy(run + "Ostrel.zpk", product + "/Mods/extra.opk");

    game->addStreamSources();
    ZStreamMgr* streams = ZStreamMgr::GetInstance();
    // Fatal on a mismatch because the checks below rely on fixed indexes: with OstrelHeavy.zpk
    // skipped, OstrelVersion.zpk follows Ostrel.zpk directly, at 4 after 3.
    ASSERT_EQ(streams->GetSourceCount(), 6u);
    ASSERT_NE(streams->GetFolderSource(0), nullptr);
    EXPECT_NE(std::string(streams->GetFolderSource(0)).find("Mods"), std::string::npos);
    EXPECT_NE(streams->GetPackageSource(1), nullptr); // Engine.zpk
    ASSERT_NE(streams->GetFolderSource(2), nullptr);
    EXPECT_NE(std::string(streams->GetFolderSource(2)).find("Saves"), std::string::npos);
    // The test body creates Mods but not Saves.
    EXPECT_TRUE(Exists(product + "/Saves"));
    EXPECT_NE(streams->GetPackageSource(3), nullptr); // Ostrel.zpk
    EXPECT_NE(streams->GetPackageSource(4), nullptr); // OstrelVersion.zpk
    EXPECT_NE(streams->GetPackageSource(5), nullptr); // the mod package
    // The program's folder is no source: a loose file there is not found.
    std::ofstream("Loose.txt") << "x";
    // FindSource gives the index of the source holding the file, or a negative number when none
    // does.
    EXPECT_LT(streams->FindSource("Loose.txt", false), 0);
    // Version.ini comes from Engine.zpk.
    EXPECT_EQ(streams->FindSource("Version.ini", false), 1);
}

TEST_F(GameStartupTest, IdentityAndVersion)
{
    EXPECT_STREQ(game->GetProductName(), "Palovex");
    EXPECT_STREQ(game->GetGameName(), "Palovex");
    EXPECT_EQ(game->GetIconResourceId(), 101);
    EXPECT_STREQ(game->GetLanguageListFileName(), "Ostrel Language List.ini");
    // No version data: version 0.
    EXPECT_EQ(game->GetGameVersion(), 0);
    EXPECT_STREQ(game->GetVersionString(), "0.01.0000");
    struct Case
    {
        const char* text;
        i32 version;
        const char* shown;
    };
    // Leading digits count and the rest is dropped, so "45abc" gives 45, while a text that starts
    // with no digit gives 0. The shown form pads the number to four digits.
    const Case cases[] = {{"123", 123, "0.01.0123"}, {"45abc", 45, "0.01.0045"}, {"x1", 0, "0.01.0000"}};
    for (const Case& c : cases)
    {
        game->VersionInfo.Clear();
        game->VersionInfo.SetValue(ZHashedString("Version"), ZHashedString("GameVersion"), c.text);
        EXPECT_EQ(game->GetGameVersion(), c.version) << c.text;
        EXPECT_STREQ(game->GetVersionString(), c.shown) << c.text;
        EXPECT_EQ(game->GetProjectChangeList(), c.version) << c.text;
    }
}

TEST_F(GameStartupTest, BindingsFileWrittenWithTheDefaultsAndReadBack)
{
    game->registerConfigVars();
    game->DoLogging = false;
    ZBaseGame::InstallInputHost();
    game->CreateControls();
    // The new home holds no bindings file yet, so this first load leaves the defaults in the map
    // and writes them out.
    game->LoadControlBindings();
    const std::string path = home.ProductFolder("Palovex") + "/Config/ControlBindings.bnd";
    EXPECT_TRUE(Exists(path));
    ZControlMap* map = ZControlMap::GetInstance();
    // Lists only keyboard buttons, in binding order; this is why MoveLeft shows three codes
    // although it has seven bindings.
    const auto codes = [map](const char* control) {
        std::vector<i32> out;
        for (const ZInputBinding& b : map->GetControl(ZHashedString("Gameplay"), ZHashedString(control))->bindings)
            if (b.kind == ZInputBinding::kKindButton && b.source == ZInputBinding::kDeviceKey)
                out.push_back(static_cast<i32>(b.code));
        return out;
    };
    EXPECT_EQ(codes("MoveLeft"), (std::vector<i32>{203, 75, 30}));
    EXPECT_EQ(map->GetControl(ZHashedString("Gameplay"), ZHashedString("MoveLeft"))->bindings.Count(), 7u);

    // A file naming only "Jump", with Space.
    std::vector<u8> bytes;
    const auto tag = [&bytes](const char* t) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<u8>(t[i]));
    };
    // Lowest byte first: 57 becomes 57, 0, 0, 0.
    const auto word = [&bytes](u32 v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<u8>(v >> (8 * i)));
    };
    // The length counts the closing zero, so "Jump" is written as 5 followed by five bytes.
    const auto name = [&](const char* n) {
        const u32 len = static_cast<u32>(std::string(n).size() + 1);
        word(len);
        bytes.insert(bytes.end(), n, n + len);
    };
    tag("obnd");
    word(3);
    tag("zolt");
    word(1);
    name("Gameplay");
    word(1);
    name("Jump");
    word(1);
    word(1);
    word(1);
    word(57);
    // Opening the path empties the defaults file, and the temporary stream closes at the end of
    // the statement, so the bytes are on disk before the next load.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    game->LoadControlBindings();
    EXPECT_EQ(codes("Jump"), (std::vector<i32>{57}));
    // Counts bindings of every kind, which codes would not show: the file's single entry replaced
    // Jump's defaults instead of joining them.
    EXPECT_EQ(map->GetControl(ZHashedString("Gameplay"), ZHashedString("Jump"))->bindings.Count(), 1u);
    // Enter is not named in the file and still has its default keys.
    EXPECT_EQ(codes("Enter"), (std::vector<i32>{200, 72, 17}));

    // Shared sets: the up arrow on "ClimbUp" stays on "Jump"'s set; E on
    // "Bomb" leaves "Interact".
    map->SetBinding(ZHashedString("Gameplay"), ZHashedString("ClimbUp"),
                    ZInputBinding::Button(ZInputBinding::kDeviceKey, 200));
    // Key 200 now sits on ClimbUp as well, yet Enter keeps it.
    EXPECT_EQ(codes("Enter"), (std::vector<i32>{200, 72, 17}));
    map->SetBinding(ZHashedString("Gameplay"), ZHashedString("Bomb"), ZInputBinding::Button(ZInputBinding::kDeviceKey, 18));
    // Bomb and Interact do not share keys, so giving 18 to Bomb takes it from Interact and leaves
    // that control with no key.
    EXPECT_EQ(codes("Interact"), (std::vector<i32>{}));
}
