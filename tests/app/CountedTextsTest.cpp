// The texts that count what the player carries agree with it: Marrow's
// greeting and the Ember's last words, read in the game with none, one,
// two and many coins (one coin in words, and in Marrow's greeting no coin
// too), and Marrow's word on the knives as he hands over the satchel, with
// fewer knives than three, three and more, in English and in German.
#include <algorithm>
#include <iterator>
#include <string>

#include "GameRun.h"
#include "components/ZDialogConsumerComponent.h"
#include "entity/ZDataComponent.h"
#include "game/ZLanguageSetting.h"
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
    {0, "\"A traveller, and not a coin to your name.", "You carry not a coin, but one small sun."},
    {1, "\"A traveller, and one coin to your name.", "You carry one coin and one small sun."},
    {2, "\"A traveller, and 2 coins to your name.", "You carry 2 coins and one small sun."},
    {37, "\"A traveller, and 37 coins to your name.", "You carry 37 coins and one small sun."},
};

void SetCarried(GameRun& run, const char* name, i32 count)
{
    ZDataComponent* data = run.Player()->GetComponent<ZDataComponent>();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->SetDatum(ZHashedString(name), ZDatum::MakeInt(count)));
}

void SetCoins(GameRun& run, i32 coins)
{
    SetCarried(run, "Coins", coins);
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

// Page on (Accept, which also takes an offered option's default) until a
// page shows the words.
bool PageOnUntil(GameRun& run, const char* words)
{
    for (int page = 0; page < 8; ++page)
    {
        if (run.StepUntil([&] { return PageText(run).find(words) != std::string::npos; }, 180))
            return true;
        if (!run.Play("group Menus\n0.1 press Accept 0.1\n"))
            return false;
        run.StepToEnd();
    }
    return false;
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

// The knives carried when the satchel is handed over, what they come to,
// and what Marrow says of them (in English, or in the language named).
const struct
{
    i32 carried, after;
    const char* said;
    const char* language;
} kKnives[] = {
    {0, 3, "made yours up to three", ""},
    {2, 3, "made yours up to three", ""},
    {3, 3, "still carry 3 of them", ""},
    {5, 5, "still carry 5 of them", ""},
    {1, 3, "wieder auf drei aufgef\xC3\xBCllt", "Deutsch"},
    {4, 4, "noch 4 St\xC3\xBC" "ck", "Deutsch"},
};

// The satchel is given once a journey: one run for each count.
void MarrowTellsOfTheKnives(i32 index)
{
    const auto& k = kKnives[index];
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    ZLanguageSetting::Apply(k.language);
    ASSERT_TRUE(run.StartAt("Ostrel_Village", 1, 0));
    SetCarried(run, "Ammo", k.carried);
    TalkTo(run, 0x304, "Marrow");
    // The greeting, the question (its default answer fetches the Ember),
    // the satchel, the knives.
    EXPECT_TRUE(PageOnUntil(run, k.said)) << k.carried << ": " << PageText(run);
    EXPECT_EQ(run.DataValue("Ammo"), k.after) << k.carried;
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

TEST(CountedTextsTest, MarrowsWordOnTheKnivesIsTrueOfWhatThePlayerCarries)
{
    for (i32 i = 0; i < static_cast<i32>(std::size(kKnives)); ++i)
        RunGameInChild([i] { MarrowTellsOfTheKnives(i); });
}

TEST(CountedTextsTest, TheEmbersLastWordsCountTheCoinsInTheirNumber)
{
    for (i32 i = 0; i < static_cast<i32>(std::size(kCounts)); ++i)
        RunGameInChild([i] { TheEmberCountsTheCoins(i); });
}
} // namespace
