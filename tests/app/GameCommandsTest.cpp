// The game's console commands (their table, completion, the respawn names,
// "multisynth", the save commands), the last-save text and the save's
// thumbnail.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/ZHealthComponent.h"
#include "core/ZFileUtil.h"
#include "core/ZHashedString.h"
#include "core/ZTempHome.h"
#include "entity/EntityWorld.h"
#include "entity/ZEntityCreation.h"
#include "entity/ZSaveData.h"
#include "game/ZConfigVars.h"
#include "game/ZConsoleCommands.h"
#include "game/app/OstrelGame.h"
#include "game/world/GameEntities.h"
#include "game/world/WorldEntities.h"
#include "game/world/WorldServices.h"
#include "render/ZBitmap.h"
#include "render/ZRenderer.h"
#include "render/ZEffect.h"
#include "render/ZTextureMgr.h"
#include "ui/ZLocMgr.h"

namespace
{
// Runs the game's console commands against a real OstrelGame instance and checks what they leave
// behind: the player's health, the autosave file and the console's lines. SetUp registers the
// factories, config variables and commands on a new game; TearDown undoes this with the entities
// first. A test usually makes a player with MakePlayer, sends a line through Run and reads the
// result back through ConsoleLines or SavesFolder. The remaining tests cover the last-save text
// and the thumbnail, for which a derived fixture adds a renderer.
class GameCommandsTest : public EntityWorld
{
protected:
    void SetUp() override
    {
        EntityWorld::SetUp();
        ZEntityFactoryList().Add(&CreateGameEntity);
        ZComponentFactoryList().Add(&CreateGameComponent);
        ZConfigVars::Clear();
        // Drops any instance an earlier test left, so GetInstance below builds a new game with
        // default state.
        ZCore::DestroyInstance();
        game = OstrelGame::GetInstance();
        game->DoLogging = false;
        game->registerConfigVars();
        // Set again because registering the config variables may touch the flag; logging stays off
        // either way.
        game->DoLogging = false;
        game->RegisterConsoleCommands();
    }

    void TearDown() override
    {
        // Entities go while the game instance still exists; the singletons they may use are
        // destroyed after them.
        DestroyLiveEntities();
        ZCore::DestroyInstance();
        ZConfigVars::Clear();
        ZLocMgr::DestroyInstance();
        EntityWorld::TearDown();
    }

    // Hands the words straight to ExecuteCommand, so the typed line itself is not echoed and tests
    // can compare the whole of ConsoleLines with what the command printed.
    void Run(const char* line)
    {
        ZWordList words;
        ZConsole::Tokenize(line, words);
        game->ExecuteCommand(words);
        ZConsole::Tokenize("", words);
    }

    // Skips empty lines, so a cleared console gives an empty vector.
    std::vector<std::string> ConsoleLines()
    {
        std::vector<std::string> lines;
        for (i32 i = 0; i < ZConsole::kLineCount; ++i)
            if (!game->Console.GetLine(i).IsEmpty())
                lines.push_back(game->Console.GetLine(i).GetText());
        return lines;
    }

    // A player of the class with 3 hit points, made the game's player.
    template <class T>
    ZHealthComponent* MakePlayer(const char* className)
    {
        // The definition is named after the class, so "Player" becomes Player.zdd, and the hash of
        // that same name is what CreateEntity looks up.
        const std::string file = std::string(className) + ".zdd";
        Define(file.c_str(), (std::string("<E><Class Name=\"") + className +
                              "\"/><Spatial/><Health Max=\"3\"/><Allegiance Name=\"Hero\"/></E>")
                                 .c_str());
        T* player = CreateEntity<T>(ZHashedString(file.c_str()).GetValue(), ZHandle(), 0xFFFFFFFFu);
        EXPECT_NE(player, nullptr);
        if (!player)
            return nullptr;
        // The game finds its player through this handle, so commands act on the entity made here.
        game->Player = ZHandle::FromObject(static_cast<ZEntity*>(player));
        // The template keyword is required because player's type depends on T.
        ZHealthComponent* health = player->template GetComponent<ZHealthComponent>();
        EXPECT_NE(health, nullptr);
        if (health)
            health->health = 3;
        return health;
    }

    // Callers append a file name directly, so the returned path has to end in a separator.
    std::string SavesFolder()
    {
        char path[ZFileUtil::kMaxPath];
        EXPECT_TRUE(game->GetUserFolderPath("Saves/", path, sizeof(path), game->GetProductName(), true));
        return path;
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it outlasts the
    // game that writes saves.
    ZTempHome home;
    // Not owned: ZCore::DestroyInstance in TearDown frees it.
    OstrelGame* game = nullptr;
};

TEST_F(GameCommandsTest, GameCommandsFollowTheEnginesInOrder)
{
    struct Row
    {
        const char* name;
        const char* help;
        bool developer;
    } rows[] = {{"nukesave", "", false}, {"forcesave", "", false}, {"forceload", "", false},
                {"multisynth", "", false}, {"stuck", "", false}, {"unstuck", "", false},
                {"spawn", "", false}, {"respawn", "", false}, {"die", "", false},
                {"kill", "", false}, {"suicide", "", false}, {"daily", "check|claim", true}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Found by hashed name, so the order of the rows plays no part. A missing command ends the
        // test before node is dereferenced.
        const auto* node = game->Commands.FindNode(ZHashedString(row.name));
        ASSERT_NE(node, nullptr);
        EXPECT_NE(node->value.handler, nullptr);
        EXPECT_EQ(node->value.help, ZHashedString(row.help));
        EXPECT_EQ(node->value.developer, row.developer);
    }
}

TEST_F(GameCommandsTest, DailyIsOfferedByCompletionOnlyInDevModeAndRunsEitherWay)
{
    for (bool devMode : {false, true})
    {
        SCOPED_TRACE(devMode);
        game->DevMode = devMode;
        ZArray<ZHashedStringPair> completions;
        game->GetCommandCompletions("dail", completions);
        bool offered = false;
        for (const ZHashedStringPair& pair : completions)
            offered = offered || pair.a == ZHashedString("daily");
        EXPECT_EQ(offered, devMode);
        // Cleared on each pass, so the second mode's message is not counted together with the
        // first's.
        game->Console.ClearLines();
        Run("daily");
        EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"\"daily\" command requires action"});
    }
}

TEST_F(GameCommandsTest, RespawnNamesKillTheSideViewPlayerOnly)
{
    // The world is the cause of the death, as of the environment's.
    Define("World.zdd", "<E><Renderable/><Collision/><Spatial/><Allegiance Name=\"Environmental\"/></E>");
    // The last two spellings show that command names match regardless of case.
    for (const char* name : {"stuck", "unstuck", "spawn", "respawn", "die", "kill", "suicide", "KILL", "Respawn"})
    {
        SCOPED_TRACE(name);
        ZHealthComponent* health = MakePlayer<Player>("Player");
        ASSERT_NE(health, nullptr);
        game->World = CreateEntity<WorldEntity>(ZHashedString("World.zdd").GetValue(), ZHandle(), 0xFFFFFFFFu);
        ASSERT_NE(game->World, nullptr);
        Run(name);
        EXPECT_LE(health->health, 0);
        DestroyLiveEntities();
        // World is a plain pointer to an entity just destroyed, so it must not survive into the
        // next pass.
        game->World = nullptr;
    }
    // On the overworld nothing happens, and with no player neither.
    ZHealthComponent* walker = MakePlayer<MapPlayer>("MapPlayer");
    ASSERT_NE(walker, nullptr);
    Run("respawn");
    EXPECT_EQ(walker->health, 3);
    DestroyLiveEntities();
    game->Player = ZHandle();
    Run("kill");
    // The console is never cleared in this test, so this also shows that none of the earlier names
    // printed anything.
    EXPECT_TRUE(ConsoleLines().empty());
}

TEST_F(GameCommandsTest, MultisynthWithoutAVoiceCountsNothing)
{
    ASSERT_EQ(game->TuneVoice, nullptr);
    Run("MultiSynth");
    EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"The multisynth is playing 0 tunes:"});
}

TEST_F(GameCommandsTest, ForceSaveNukeSaveAndForceLoad)
{
    ZHealthComponent* health = MakePlayer<Player>("Player");
    ASSERT_NE(health, nullptr);
    const std::string file = SavesFolder() + "autosave.zsd";
    Run("forcesave");
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
    Run("nukesave");
    EXPECT_FALSE(std::filesystem::exists(file));
    // Nothing to load: the world stays as it is.
    health->health = 2;
    Run("forceload");
    EXPECT_EQ(health->health, 2);
    EXPECT_FALSE(std::filesystem::exists(file));
    // A second nukesave without a file only empties the store.
    Run("nukesave");
    EXPECT_TRUE(ConsoleLines().empty());
}

TEST_F(GameCommandsTest, LastSaveTextFillsBothPlaceholders)
{
    // %1 becomes the time text and %2 the AtCheckpoint string, wherever and however often they
    // occur; a text without placeholders passes through unchanged.
    struct Case
    {
        const char* name;
        const char* lastSave;
        const char* expected;
    } cases[] = {
        {"both, twice", "%2: gespeichert %1 (%1)", "am Kontrollpunkt: gespeichert some time ago (some time ago)"},
        {"none", "Kein Hinweis", "Kein Hinweis"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The manager is dropped so that each case reads its newly written files rather than the
        // previous case's strings.
        ZLocMgr::DestroyInstance();
        std::filesystem::create_directories(folder + "/Fixture");
        // The default strings differ from the Fixture ones, so a match proves that the localized
        // file was used.
        std::ofstream(folder + "/OstrelMenus.txt") << "[PauseMenu]\nLastSave: %1 %2\nAtCheckpoint: here\n";
        std::ofstream(folder + "/Fixture/OstrelMenus.txt")
            << "[PauseMenu]\nLastSave: " << c.lastSave << "\nAtCheckpoint: am Kontrollpunkt\n";
        ZLocMgr* loc = ZLocMgr::GetInstance();
        loc->AddStringFile("OstrelMenus.txt");
        loc->AddLanguage("Fixture", "Fixture/");
        loc->SetDefaultPath(false);
        loc->SetLocalizedPath("Fixture", false);
        EXPECT_STREQ(game->GetLastSaveText().GetText(), c.expected);
    }
}

TEST(SaveThumbnailPathTest, APathThatDoesNotFitIsRefused)
{
    // "autosave.bmp" and the zero byte take 13 bytes of the path buffer.
    char out[ZFileUtil::kMaxPath];
    // These characters plus 13 bytes fill the buffer exactly; the longer path below is one byte
    // over, and its refusal must leave an empty string.
    const std::string fits(ZFileUtil::kMaxPath - 13, 'a');
    EXPECT_TRUE(OstrelGame::BuildThumbnailPath(fits.c_str(), out, sizeof(out)));
    EXPECT_EQ(std::string(out), fits + "autosave.bmp");
    const std::string tooLong(ZFileUtil::kMaxPath - 12, 'a');
    EXPECT_FALSE(OstrelGame::BuildThumbnailPath(tooLong.c_str(), out, sizeof(out)));
    EXPECT_STREQ(out, "");
}

class SaveThumbnailTest : public GameCommandsTest
{
protected:
    void SetUp() override
    {
        GameCommandsTest::SetUp();
        i32 width = 16, height = 16;
        bool vsync = false, fullscreen = false;
        ZArray<ZHashedString> missing;
        ZRenderer::GetInstance()->init(nullptr, &width, &height, &vsync, &fullscreen, missing);
        ASSERT_TRUE(ZRenderer::GetInstance()->IsInitialised());
        // The fallback picture is 2 by 2 and the save's is 3 by 5, so the texture's size tells
        // which one was loaded.
        WriteBitmap(folder + "/blank.bmp", 2, 2);
    }

    void TearDown() override
    {
        // The shader and texture managers go before the renderer, and the game last.
        ZShaderMgr::DestroyInstance();
        ZTextureMgr::DestroyInstance();
        ZRenderer::DestroyInstance();
        GameCommandsTest::TearDown();
    }

    // Has to return void because ASSERT_TRUE returns from it; a failure leaves this helper but
    // does not stop the calling test.
    static void WriteBitmap(const std::string& path, i32 w, i32 h)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ZBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateDIB(w, h, 1, 24));
        ASSERT_TRUE(bitmap.SaveBMP(path.c_str()));
    }
};

TEST_F(SaveThumbnailTest, TheSavesPictureOrBlankHeldOnce)
{
    static const ZHashedString kId("Texture_Thumbnail");
    ZTextureMgr* textures = ZTextureMgr::GetInstance();
    // Loading twice must replace the texture, not add a reference, hence the count of 1.
    for (i32 load = 0; load < 2; ++load)
        OstrelGame::LoadSaveThumbnail(game);
    ASSERT_NE(textures->FindTexture(kId), nullptr);
    EXPECT_EQ(textures->FindTexture(kId)->width, 2);
    EXPECT_EQ(textures->GetRefCount(kId), 1);

    // With a picture now in the saves folder, the next load must drop the blank held under the
    // same id.
    WriteBitmap(SavesFolder() + "autosave.bmp", 3, 5);
    for (i32 load = 0; load < 2; ++load)
        OstrelGame::LoadSaveThumbnail(game);
    ASSERT_NE(textures->FindTexture(kId), nullptr);
    EXPECT_EQ(textures->FindTexture(kId)->width, 3);
    EXPECT_EQ(textures->FindTexture(kId)->height, 5);
    EXPECT_EQ(textures->GetRefCount(kId), 1);
}

} // namespace
