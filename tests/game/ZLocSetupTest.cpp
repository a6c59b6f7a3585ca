/*
 * Checks what a game registers with the ZLocMgr singleton: its list of string files, and the
 * languages it reads from "Language List.ini". The fixture adds a temporary folder to ZStreamMgr
 * as a source, so a list written there by a test is what AddLocLanguages reads. Results are read
 * back from ZLocMgr rather than from the game object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ZStreamMgr.h"
#include "game/GameTestUtil.h"

namespace
{
class LocSetupTest : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ZStreamMgr::GetInstance()->AddFolderSource((content.path + "/").c_str());
    }
    void TearDown() override
    {
        // Done here because content, a member, outlives TearDown: the manager holding its path
        // goes first.
        ZStreamMgr::DestroyInstance();
        GameTest::TearDown();
    }

    // Joins each language as "name=folder", for example "English=en", so one comparison covers
    // names, folders and order.
    std::vector<std::string> Languages()
    {
        std::vector<std::string> out;
        for (const auto& l : ZLocMgr::GetInstance()->languages)
            out.push_back(std::string(l.value.name.GetText()) + "=" + l.value.folder.GetText());
        return out;
    }

    TempFolder content;
};

// A game that adds a string file of its own after the engine's.
class GameWithStrings : public ZBaseGame
{
public:
    void AddLocStringFiles() override
    {
        // The base call must come first: the test expects Story.txt after the five engine files.
        ZBaseGame::AddLocStringFiles();
        ZLocMgr::GetInstance()->AddStringFile("Story.txt");
    }
};
} // namespace

TEST_F(LocSetupTest, EngineStringFilesComeFirstInOrder)
{
    GameWithStrings custom;
    custom.DoLogging = false;
    custom.AddLocStringFiles();
    ZArray<ZString> files;
    ZLocMgr::GetInstance()->GetStringFiles(files);
    std::vector<std::string> names;
    for (const ZString& f : files)
        names.push_back(f.GetText());
    EXPECT_EQ(names, (std::vector<std::string>{"Startup.txt", "General.txt", "Input.txt", "EngineControls.txt",
                                               "Menus.txt", "Story.txt"}));
    // Index 0 is Startup.txt and index 4 is Menus.txt.
    EXPECT_TRUE(ZLocMgr::GetInstance()->stringFiles[0].startup);
    EXPECT_FALSE(ZLocMgr::GetInstance()->stringFiles[4].startup);
}

TEST_F(LocSetupTest, LanguagesComeFromThePrefixesSection)
{
    // Only the two entries under [prefixes] may register, one written with a colon and one with an
    // equals sign; the others stand before any section or in another one.
    ASSERT_TRUE(WriteFileBytes(content.File("Language List.ini"), "Outside: ignored\r\n"
                                                                   "[Names]\r\n"
                                                                   "Klingon: kl\r\n"
                                                                   "[prefixes]\r\n"
                                                                   "English: en\r\n"
                                                                   "Deutsch = de\r\n"
                                                                   "[Other]\r\n"
                                                                   "Vulcan: vu\r\n"));
    game->AddLocLanguages();
    std::vector<std::string> expected = {"English=en", "Deutsch=de"};
    // In the order of the names' identifiers.
    if (ZHashedString("Deutsch") < ZHashedString("English"))
        std::swap(expected[0], expected[1]);
    EXPECT_EQ(Languages(), expected);
}

TEST_F(LocSetupTest, MissingOrEmptyLanguageListRegistersNothing)
{
    game->AddLocLanguages();
    EXPECT_TRUE(Languages().empty());
    // The list now exists but has no [prefixes] section, so its English entry must not count.
    ASSERT_TRUE(WriteFileBytes(content.File("Language List.ini"), "[Names]\r\nEnglish: en\r\n"));
    game->AddLocLanguages();
    EXPECT_TRUE(Languages().empty());
}
