// The texts that count the player's coins agree with the number: Marrow's
// greeting and the Ember's last words, read in the game with none, one,
// two and many coins.
#include <algorithm>
#include <iterator>
#include <string>

#include "GameRun.h"
#include "components/ZDialogConsumerComponent.h"
#include "entity/ZDataComponent.h"
#include "physics/ZSpatialComponent.h"

namespace
{
// The dialog's page, its lines joined by spaces.
std::string PageText(const GameRun& run)
{
    ZDialogConsumerComponent* consumer = run.Player()->GetComponent<ZDialogConsumerComponent>();
    std::string page = consumer && consumer->page.GetText() ? consumer->page.GetText() : "";
    std::replace(page.begin(), page.end(), '\n', ' ');
    return page;
}

const struct
{
    i32 coins;
    const char* greeting;
    const char* taken;
} kCounts[] = {
    {0, "\"A traveller, and 0 coins to your name.", "You carry 0 coins and one small sun."},
    {1, "\"A traveller, and one coin to your name.", "You carry one coin and one small sun."},
    {2, "\"A traveller, and 2 coins to your name.", "You carry 2 coins and one small sun."},
    {37, "\"A traveller, and 37 coins to your name.", "You carry 37 coins and one small sun."},
};

void SetCoins(GameRun& run, i32 coins)
{
    ZDataComponent* data = run.Player()->GetComponent<ZDataComponent>();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->SetDatum(ZHashedString("Coins"), ZDatum::MakeInt(coins)));
}

// The player put on the floor left of the entity, facing it, presses
// "Interact": the dialog of that name opens.
void TalkTo(GameRun& run, u32 guid, const char* dialog)
{
    ZEntity* speaker = GameRun::FindByGuid(guid);
    ASSERT_NE(speaker, nullptr) << std::hex << guid;
    const ZVector3 at = GameRun::PositionOf(speaker);
    run.PutPlayer(ZVector3(at.x - 14.0f, run.PlayerAt().y, 0.0f));
    ASSERT_TRUE(run.Play("group Gameplay\n0.1 press MoveRight 0.02\n0.4 press Interact\n"));
    run.StepToEnd();
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog() == dialog; }, 120)) << dialog;
}

void CloseDialog(GameRun& run)
{
    run.Player()->GetComponent<ZDialogConsumerComponent>()->CloseDialog();
    ASSERT_TRUE(run.StepUntil([&] { return run.OpenDialog().empty(); }, 60));
}

void MarrowCountsTheCoins()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    for (const auto& c : kCounts)
    {
        ASSERT_TRUE(run.StartAt("Ostrel_Village", 1, 0));
        SetCoins(run, c.coins);
        TalkTo(run, 0x304, "Marrow");
        EXPECT_TRUE(run.StepUntil([&] { return PageText(run).find("to your name.") != std::string::npos; }, 600))
            << c.coins << ": " << PageText(run);
        EXPECT_NE(PageText(run).find(c.greeting), std::string::npos) << c.coins << ": " << PageText(run);
        CloseDialog(run);
    }
}

// Taken, the Ember is gone from its room: one run for each count.
void TheEmberCountsTheCoins(i32 index)
{
    const auto& c = kCounts[index];
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.StartAt("Ostrel_Cave", 2, 0));
    SetCoins(run, c.coins);
    TalkTo(run, 0x120, "Ember");
    // The first page finds it; the next one takes it.
    ASSERT_TRUE(run.StepUntil([&] { return PageText(run).find("asleep in the sun.") != std::string::npos; }, 600));
    run.StepFor(2.0f);  // typed out
    ASSERT_TRUE(run.Play("group Menus\n0.1 press Accept 0.1\n"));
    run.StepToEnd();
    EXPECT_TRUE(run.StepUntil([&] { return PageText(run).find("small sun.") != std::string::npos; }, 600))
        << c.coins << ": " << PageText(run);
    EXPECT_NE(PageText(run).find(c.taken), std::string::npos) << c.coins << ": " << PageText(run);
}

TEST(CountedTextsTest, MarrowsGreetingCountsTheCoinsInTheirNumber)
{
    RunGameInChild(&MarrowCountsTheCoins);
}

TEST(CountedTextsTest, TheEmbersLastWordsCountTheCoinsInTheirNumber)
{
    for (i32 i = 0; i < static_cast<i32>(std::size(kCounts)); ++i)
        RunGameInChild([i] { TheEmberCountsTheCoins(i); });
}
} // namespace
