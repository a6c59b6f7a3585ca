// The run function and main loop, the game-object accessors, pause
// counting, the program's command line and the entity bookkeeping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameObjectTestUtil.h"
#include "common/TestClock.h"
#include "components/ZGameplayComponents.h"
#include "entity/ZDeleteComponent.h"
#include "entity/ZEntityHost.h"
#include "platform/ZPlatform.h"

namespace
{
// A game whose start-up and shut-down only record that they ran, and whose
// loop steps record their order.
class RecordingGame : public ZBaseGame
{
public:
    void preinit() override { calls.push_back("preinit"); }
    void init() override { calls.push_back("init"); }
    void postinit() override
    {
        calls.push_back("postinit");
        // The request is left before the first pass, so a test can check that it ends the run with
        // no loop step recorded.
        if (quitAfterPostinit)
            RequestQuit();
    }
    void Update() override
    {
        // The name goes in before the base call, so calls is ordered by entry, and whatever the
        // base step calls in turn is listed after it.
        calls.push_back("Update");
        ZBaseGame::Update();
        if (exitInUpdate)
            Exit();
    }
    void StepGame() override
    {
        calls.push_back("StepGame");
        ZBaseGame::StepGame();
    }
    // Unlike Update, StepGame and Render, the steps that only push their name leave the base
    // version out.
    void LateUpdate() override { calls.push_back("LateUpdate"); }
    void PreRender() override { calls.push_back("PreRender"); }
    void Render() override
    {
        // The flag is read on entry, which tells a Render that follows Exit within the same pass
        // from an ordinary one.
        calls.push_back(EngineExiting ? "Render(exiting)" : "Render");
        ZBaseGame::Render();
    }
    void PostRender() override { calls.push_back("PostRender"); }
    bool IsNotMinimized() override { return !minimized; }
    void Exit() override
    {
        // Counts the call and still runs the base Exit, so the exit flag that the loop and the
        // accessors depend on is really set.
        ++exits;
        ZBaseGame::Exit();
    }
    // The base Shutdown does not run here; the singletons are left for ResetGameSingletons in
    // TearDown.
    void Shutdown() override { calls.push_back("Shutdown"); }

    std::vector<std::string> calls;
    bool quitAfterPostinit = false;
    bool exitInUpdate = false;
    bool minimized = false;
    int exits = 0;
};

// Gives each test its own RecordingGame as the game singleton, with video started and the event
// queue emptied, so the recorded calls and exits come from that test alone.
class GameLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before GetGameInstance below, so that no game object from an earlier test is
        // still registered when the RecordingGame is asked for.
        ResetGameSingletons();
        ASSERT_TRUE(ZPlatform::InitEvents());
        // With the video running the run has nothing to decide about
        // drawing: these tests watch the loop, not the device.
        ASSERT_TRUE(ZPlatform::StartVideo());
        // Events already waiting, for example from starting the video, would be handled by the
        // first pump and upset tests that count exits or expect an empty queue.
        ZPlatformEvent drain;
        while (ZPlatform::PollEvent(drain))
        {
        }
        game = ZCore::GetGameInstance<RecordingGame>();
        game->DoLogging = false;
        // Some tests call RunLoopPass or PumpMessages directly instead of going through run, so
        // the fixture allocates the rings itself.
        game->AllocateTimingRings();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the game objects go first, while the event system is still up.
        ResetGameSingletons();
        ZPlatform::ShutdownEvents();
    }

    // As a member it is built before SetUp runs and destroyed after TearDown, so it covers the
    // whole life of the game object.
    ScopedHome home;
    // Points at the singleton and does not own it; a test that destroys the instance itself has to
    // clear this pointer.
    RecordingGame* game = nullptr;
};

TEST_F(GameLoopTest, QuitLeftByPostinitSkipsEveryPass)
{
    game->quitAfterPostinit = true;
    ZBaseGame::run(game, nullptr, nullptr, "", 1);
    // The three start-up calls are followed directly by Shutdown: no StepGame or Render entry
    // means that no pass was begun.
    EXPECT_EQ(game->calls, (std::vector<std::string>{"preinit", "init", "postinit", "Shutdown"}));
    EXPECT_EQ(game->exits, 1);
    EXPECT_TRUE(ZCore::EngineExiting);
}

TEST_F(GameLoopTest, AGameThatCannotDrawEndsAfterItsStartUp)
{
    // Set before run, yet all three start-up calls are still expected; the run then returns false
    // and exits once without a pass.
    game->CannotDraw = true;
    EXPECT_FALSE(ZBaseGame::run(game, nullptr, nullptr, "", 1));
    EXPECT_EQ(game->calls, (std::vector<std::string>{"preinit", "init", "postinit", "Shutdown"}));
    EXPECT_EQ(game->exits, 1);
}

TEST_F(GameLoopTest, ExitDuringUpdateFinishesThePassThenShutsDown)
{
    game->exitInUpdate = true;
    game->StartupThrottlingDone = true;
    ZBaseGame::run(game, nullptr, nullptr, "", 1);
    // Exit is called inside Update, but LateUpdate through PostRender still follow; only the next
    // pass is dropped. Render sees the flag already set.
    EXPECT_EQ(game->calls, (std::vector<std::string>{"preinit", "init", "postinit", "StepGame", "Update",
                                                      "LateUpdate", "PreRender", "Render(exiting)", "PostRender",
                                                      "Shutdown"}));
}

TEST_F(GameLoopTest, EveryQuitEventOfOnePumpIsHandledAndTheQueueDrained)
{
    // Two events are posted for a single pump: a pump that stopped at the first quit would give
    // one exit and leave the second event in the queue.
    ASSERT_TRUE(ZPlatform::PostQuit());
    ASSERT_TRUE(ZPlatform::PostQuit());
    EXPECT_FALSE(game->PumpMessages());
    EXPECT_EQ(game->exits, 2);
    ZPlatformEvent left;
    EXPECT_FALSE(ZPlatform::PollEvent(left));
    // Once exiting, every later pump answers false.
    EXPECT_FALSE(game->PumpMessages());
}

TEST_F(GameLoopTest, PumpWithoutEventsKeepsRunning)
{
    EXPECT_TRUE(game->PumpMessages());
    EXPECT_EQ(game->exits, 0);
}

TEST_F(GameLoopTest, MinimisedPassRunsTimingOnlyAndDropsItsSteps)
{
    game->StartupThrottlingDone = true;
    game->minimized = true;
    // At 0.01 s a step, the 0.25 s that pass below would be worth 25 fixed steps. None may run,
    // and SteppedTime must stay 0.
    game->FixedStepLength = 0.01f;
    ZControlMap::GetInstance()->AddGroup(ZHashedString("Frame"), false, false, true, false);
    ZControl* control = ZControlMap::GetInstance()->AddControl(ZHashedString("Frame"), ZHashedString("C"), false);
    // Gives the per-frame services something visible to do: the timer counts down by the frame
    // time, from 1.0 to 1.0 - 0.25 = 0.75.
    control->repeatTimer = 1.0f;
    // A quarter second passes before the pass, however long the set-up took.
    TestClock clock;
    // Sets the timer's starting point on the test clock, so the next update measures just the 0.25
    // s advanced below and not the set-up time.
    ZTimer::GetGlobalTimer().Update();
    clock.Advance(0.25);
    game->RunLoopPass();
    EXPECT_TRUE(game->calls.empty());
    EXPECT_EQ(game->SteppedTime, 0.0f);
    EXPECT_FLOAT_EQ(game->FrameDelta, 0.25f);
    EXPECT_FLOAT_EQ(control->repeatTimer, 0.75f); // per-frame services ran
}

TEST_F(GameLoopTest, AccessorsFollowThePointerAndTheExitFlag)
{
    EXPECT_EQ(ZBaseGame::GetInstance(), game);
    EXPECT_EQ(ZCore::GetInstance(), game);
    // Exit only raises the flag. The object goes away with DestroyInstance, and from then on the
    // flag keeps GetInstance from making a new one.
    game->Exit();
    EXPECT_EQ(ZBaseGame::GetInstance(), game); // the existing object stays reachable
    ZCore::DestroyInstance();
    EXPECT_EQ(ZCore::GetInstance(), nullptr); // exiting: nothing is created
    EXPECT_EQ(ZBaseGame::GetInstance(), nullptr);
    // The object is gone, so the fixture's pointer would dangle.
    game = nullptr;
}

// Uses no fixture, so it resets the singletons itself at both ends. With no object and no exit
// under way, GetInstance makes a bare core, which GetExistingGame does not count as a game.
TEST(GameObjectAccessorTest, BareCoreStandsInUntilTheGameObjectReplacesIt)
{
    ResetGameSingletons();
    ZCore* bare = ZCore::GetInstance();
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->IsBareCore());
    EXPECT_FALSE(bare->IsLoggingEnabled());
    EXPECT_STREQ(bare->GetProductName(), "ZOLT Core");
    EXPECT_EQ(ZBaseGame::GetExistingGame(), nullptr);

    // From here on GetInstance answers the game, and the test no longer touches the bare pointer.
    ZBaseGame* game = ZCore::GetGameInstance<ZBaseGame>();
    EXPECT_FALSE(game->IsBareCore());
    EXPECT_EQ(ZCore::GetInstance(), game);
    EXPECT_EQ(ZBaseGame::GetExistingGame(), game);
    EXPECT_STREQ(game->GetProductName(), "ZOLT Base Game");
    ResetGameSingletons();
}

using GameObjectBasicsTest = GameObjectTest;

TEST_F(GameObjectBasicsTest, PauseRequestsAreCounted)
{
    // If this release took the count to -1, the two requests and one release below would end at 0
    // instead of 1.
    game->PushPause(false); // unbalanced release: ignored
    EXPECT_EQ(game->PauseCount, 0);
    game->PushPause(true);
    game->PushPause(true);
    game->PushPause(false);
    EXPECT_EQ(game->PauseCount, 1);
    // One request is still open after 2 - 1, so input stays paused; only the last release frees
    // it.
    EXPECT_TRUE(ZInputHandler::GetInstance()->paused);
    game->PushPause(false);
    EXPECT_FALSE(ZInputHandler::GetInstance()->paused);
}

TEST_F(GameObjectBasicsTest, EngineVersionComesFromTheVersionFile)
{
    EXPECT_STREQ(game->GetEngineVersionString(), "1.08.0000");
    // The value is padded to four digits in the version string, so 123 reads as 0123, while the
    // change list is the plain number. Without a value the string ends in 0000.
    game->VersionInfo.SetValue(ZHashedString("Version"), ZHashedString("EngineVersion"), "123");
    EXPECT_STREQ(game->GetEngineVersionString(), "1.08.0123");
    EXPECT_EQ(game->GetEngineChangeList(), 123);
}

// Joins the arguments to one console line and splits it again; each word must come back unchanged,
// whatever quoting the join chose.
TEST(JoinArgumentsTest, WordsSurviveTokenizing)
{
    struct Case
    {
        std::vector<const char*> args;
        const char* line;
    };
    // A word is quoted only when it needs it: double quotes around a space or an empty word,
    // single quotes around a word that holds double quotes. The apostrophe in it's needs none.
    const Case cases[] = {
        {{}, ""},
        {{"TestLoc"}, "TestLoc"},
        {{"QuickStart", "Map One", "2"}, "QuickStart \"Map One\" 2"},
        {{"say \"hi\""}, "'say \"hi\"'"},
        {{""}, "\"\""},
        {{"it's"}, "it's"},
    };
    for (const Case& c : cases)
    {
        const ZString line = ZBaseGame::JoinArguments(static_cast<i32>(c.args.size()), c.args.data());
        EXPECT_STREQ(line.GetText(), c.line);
        ZWordList words;
        ZConsole::Tokenize(line.GetText(), words);
        // Has to stop the test on a mismatch, because the loop below indexes c.args by the word
        // count.
        ASSERT_EQ(words.Count(), static_cast<u32>(c.args.size())) << c.line;
        for (u32 i = 0; i < words.Count(); ++i)
            EXPECT_STREQ(words[i], c.args[i]);
    }
}

// An entity that can be given stand-in components and counts its deletion.
class CountedEntity : public ZEntity
{
public:
    // The counter lives outside the entity, since it is read after the entity has been deleted.
    explicit CountedEntity(int* deaths) : deaths(deaths) {}
    ~CountedEntity() override { ++*deaths; }
    // Stores the component under the type id it reports, which is how the tests find it again
    // through GetComponent, and makes this entity its owner.
    void Attach(ZComponent* component)
    {
        u32 id;
        component->GetTypeId(&id);
        component->SetOwner(this);
        components.Insert(static_cast<i32>(id), component);
    }
    int* deaths;
};

class EntityBookkeepingTest : public GameObjectTest
{
protected:
    // Lists a new entity with one drawable. The delete component is optional because deferred
    // deletion can only mark an entity that has one.
    CountedEntity* Add(bool withDeleteComponent)
    {
        CountedEntity* e = new CountedEntity(&deaths);
        if (withDeleteComponent)
            e->Attach(new ZDeleteComponent());
        ZRenderableComponent* renderable = new ZRenderableComponent();
        renderable->AddDrawable(ZHashedString("Quad"), new ZDrawable());
        e->Attach(renderable);
        game->EntityList.Add(e);
        return e;
    }
    int deaths = 0;
};

TEST_F(EntityBookkeepingTest, QuitToTitleDestroysEveryListedEntity)
{
    Add(false);
    game->EntityList.Add(nullptr); // empty entries are skipped
    Add(true);
    game->QuitToTitle(true);
    // Three entries were listed, one of them empty: two deletions, and the list ends with no slots
    // at all.
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(game->EntityList.Count(), 0u);
}

TEST_F(EntityBookkeepingTest, TypeListsSelectWhatIsDestroyed)
{
    Add(false);
    Add(false);
    // An empty list of types selects nothing here, whereas for DestroyEntitiesExceptTypes an empty
    // list spares nothing.
    game->DestroyEntitiesOfTypes(ZArray<ZHashedString>(), false);
    EXPECT_EQ(deaths, 0);
    ZArray<ZHashedString> entityType;
    // CountedEntity declares no type of its own, so it is matched as ZEntity and both entities are
    // spared.
    entityType.Add(ZHashedString("ZEntity"));
    game->DestroyEntitiesExceptTypes(entityType, false);
    EXPECT_EQ(deaths, 0);
    game->DestroyEntitiesExceptTypes(ZArray<ZHashedString>(), false);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(game->EntityList.Count(), 0u);
}

TEST_F(EntityBookkeepingTest, DeferredDeletionMarksAndTheNextStepDestroys)
{
    CountedEntity* kept = Add(false);
    CountedEntity* marked = Add(true);
    // With true, nothing is deleted yet: the marked entity is flagged dead and hidden, and the one
    // without a delete component stays visible and alive.
    game->DestroyAllEntities(true);
    EXPECT_EQ(deaths, 0);
    EXPECT_TRUE(marked->GetComponent<ZDeleteComponent>()->IsDead());
    EXPECT_FALSE(marked->GetComponent<ZDeleteComponent>()->IsPermanent());
    EXPECT_FALSE(marked->GetComponent<ZRenderableComponent>()->IsVisible());
    EXPECT_TRUE(kept->GetComponent<ZRenderableComponent>()->IsVisible());

    game->StepGame();
    EXPECT_EQ(deaths, 1);
    // The step also takes the entry out of the list, so kept moves into slot 0.
    ASSERT_EQ(game->EntityList.Count(), 1u);
    EXPECT_EQ(game->EntityList[0], kept);
}

TEST_F(EntityBookkeepingTest, SpawnedEntitiesJoinTheListAndLeaveTheirSlotEmptyWhenDestroyed)
{
    ZEntityHost* host = ZEntityHost::Get();
    CountedEntity* spawned = new CountedEntity(&deaths);
    // The host passes the entity on to the game's own list, so level teardown reaches spawned
    // entities too.
    host->AddSpawnedEntity(spawned);
    ASSERT_EQ(game->EntityList.Count(), 1u);
    EXPECT_EQ(game->EntityList[0], spawned);
    // Destroyed elsewhere (its owner, say): the list keeps no dangling
    // pointer, and the teardown skips the slot.
    ZEntity::Destroy(spawned);
    EXPECT_EQ(deaths, 1);
    ASSERT_EQ(game->EntityList.Count(), 1u);
    EXPECT_EQ(game->EntityList[0], nullptr);
    // The count must stay at 1: the emptied slot may not lead to a second deletion.
    game->DestroyAllEntities(false);
    EXPECT_EQ(deaths, 1);

    EXPECT_EQ(host->IsGamePaused(), game->IsPaused());
    EXPECT_STREQ(host->BuildDataPath("Ostrel_DemoSpawnling.zdd").GetText(), "Ostrel_DemoSpawnling.zdd");
}

TEST_F(EntityBookkeepingTest, MappedEntitiesAreDestroyedAndTheMapEmptied)
{
    game->EntityMap.Insert(ZHashedString("Depth Backdrop"), new CountedEntity(&deaths));
    game->EntityMap.Insert(ZHashedString("Other"), new CountedEntity(&deaths));
    // The map holds its entities apart from EntityList, so they need this teardown of their own;
    // false deletes them at once.
    game->DestroyMappedEntities(false);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(game->EntityMap.Count(), 0u);
}
}  // namespace
