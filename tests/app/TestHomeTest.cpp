// A game that a test's checks start in a home of their own has ended when
// that home hands HOME back: its shut-down writes the player's files
// (Config.ini, the console's history, the log) into the home it ran in,
// never into the one handed back.
#include <filesystem>
#include <string>

#include "GameStartTestUtil.h"

namespace
{
TEST(TestHomeTest, AGameEndsWithTheHomeItRanIn)
{
    RunGameInChild([] {
        ScopedHome before;
        {
            ScopedHome home;
            OstrelGame* game = StartGameInHome(home, "DoLogging: true\r\n\r\n[Video]\r\nFullscreen: false\r\n");
            ASSERT_NE(game->Window, nullptr);
        }
        EXPECT_EQ(ZBaseGame::GetExistingGame(), nullptr) << "the game runs on in the home handed back";
        EXPECT_FALSE(std::filesystem::exists(before.ProductFolder("Palovex")))
            << "the game wrote into the home handed back";
    });
}
} // namespace
