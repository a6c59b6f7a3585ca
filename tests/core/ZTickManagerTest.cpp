/*
 * Runs objects through the tick manager's phases and compares the order of calls, written to a
 * shared log, with the expected one. A phase is a bit (1, 2 or 4) and an object's mask names the
 * phases it joins; constructing a probe registers it and destroying it takes it out. A run first
 * takes in the phase's pending objects and orders the list by priority, then makes every Tick call
 * before the first PostTick. Hooks inside the probes change the registry in the middle of a run,
 * where the rules are subtle. The manager is one shared instance, so the fixture destroys it
 * around each test.
 */
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/ZTickManager.h"

namespace
{

// Records "<name>T<phase>" for each Tick and "<name>P<phase>" for each
// PostTick into a shared log; optional hooks run inside the calls.
class Probe : public ZTickable
{
public:
    Probe(std::string* log, char name, u8 mask, i32 priority = 0) : ZTickable(mask), log(log), name(name)
    {
        // Set after the base class has registered the object. This is early enough, as the order
        // is settled only when a run starts.
        SetTickPriority(priority);
    }

    void Tick(f32 dt, u8 phase) override
    {
        lastDt = dt;
        *log += std::string(1, name) + "T" + std::to_string(phase) + " ";
        // Runs after the call is logged, so whatever the hook changes, this Tick is already on
        // record.
        if (onTick)
            onTick();
    }

    void PostTick(f32, u8 phase) override
    {
        *log += std::string(1, name) + "P" + std::to_string(phase) + " ";
        if (onPostTick)
            onPostTick();
    }

    std::string* log;
    char name;
    // A value no test passes as a time step, so it shows that Tick has not run yet.
    f32 lastDt = -1.0f;
    std::function<void()> onTick;
    std::function<void()> onPostTick;
};

class TickManagerTest : public ::testing::Test
{
protected:
    // GetInstance builds a new manager on demand, so each test begins with empty groups.
    void SetUp() override { ZTickManager::DestroyInstance(); }
    void TearDown() override { ZTickManager::DestroyInstance(); }

    ZTickManager* Manager() { return ZTickManager::GetInstance(); }
    // Takes the phase's bit, as RunPhase does, not an index. The count is of slots, whether or not
    // they still hold an object.
    u32 Listed(u32 phase) { return Manager()->GetGroup(phase)->objects.Count(); }
    u32 Pending(u32 phase) { return Manager()->GetGroup(phase)->pending.Count(); }

    std::string log;
};

TEST_F(TickManagerTest, CallsEveryTickBeforeAnyPostTickInPriorityOrder)
{
    Probe a(&log, 'a', 2, 100);
    Probe b(&log, 'b', 2, -50);
    Probe c(&log, 'c', 2, 0);
    Manager()->RunPhase(2, 0.25f);
    // Created as a, b, c with 100, -50 and 0: lower priorities go first, so the order is b, c, a
    // in both halves.
    EXPECT_EQ(log, "bT2 cT2 aT2 bP2 cP2 aP2 ");
    EXPECT_FLOAT_EQ(a.lastDt, 0.25f);
}

TEST_F(TickManagerTest, EqualPrioritiesFollowTheLowerOne)
{
    // 5, -1, 5: the -1 object first, the two 5s in either order.
    Probe a(&log, 'a', 1, 5);
    Probe b(&log, 'b', 1, -1);
    Probe c(&log, 'c', 1, 5);
    for (int run = 0; run < 5; ++run)
    {
        log.clear();
        Manager()->RunPhase(1, 0.0f);
        // Equal objects may come in either order, but one run keeps the same order for its Tick
        // and PostTick calls, so only two logs are accepted.
        EXPECT_TRUE(log == "bT1 aT1 cT1 bP1 aP1 cP1 " || log == "bT1 cT1 aT1 bP1 cP1 aP1 ") << log;
    }
}

TEST_F(TickManagerTest, SortsLargeListsOfMixedAndEqualPriorities)
{
    std::string sink;
    std::vector<std::unique_ptr<Probe>> probes;
    // The priorities cycle through -2, 2, 1, 0, -1 as i grows, so the list is neither sorted nor
    // free of ties. The second loop adds a long stretch of equal ones.
    for (int i = 0; i < 3000; ++i)
        probes.push_back(std::make_unique<Probe>(&sink, 'x', 4, (i * 7919) % 5 - 2));
    for (int i = 0; i < 3000; ++i)
        probes.push_back(std::make_unique<Probe>(&sink, 'x', 4, 0));
    Manager()->RunPhase(4, 0.0f);
    const ZTickGroup* group = Manager()->GetGroup(4);
    ASSERT_EQ(group->objects.Count(), 6000u);
    for (u32 i = 1; i < group->objects.Count(); ++i)
        ASSERT_LE(group->objects[i - 1]->GetTickPriority(), group->objects[i]->GetTickPriority()) << i;
}

TEST_F(TickManagerTest, PhasesSelectTheirOwnObjects)
{
    Probe frame(&log, 'f', 1);
    // Mask 6 is 2 + 4, so this object runs in both of these phases and not in phase 1.
    Probe stepped(&log, 's', 6);
    Probe ignored(&log, 'i', 8); // no such phase
    Manager()->RunPhase(1, 0.0f);
    Manager()->RunPhase(2, 0.0f);
    Manager()->RunPhase(4, 0.0f);
    Manager()->RunPhase(8, 0.0f);
    EXPECT_EQ(log, "fT1 fP1 sT2 sP2 sT4 sP4 ");
}

TEST_F(TickManagerTest, RegistrationDuringAPhaseWaitsForTheNextStartOfEachPhase)
{
    std::unique_ptr<Probe> late;
    Probe maker(&log, 'm', 1);
    maker.onTick = [&] { late = std::make_unique<Probe>(&log, 'n', 7); };
    Manager()->RunPhase(1, 0.0f);
    EXPECT_EQ(log, "mT1 mP1 ");
    // A mask-7 object made during phase 1 waits on all three pending lists.
    EXPECT_EQ(Pending(1), 1u);
    EXPECT_EQ(Pending(2), 1u);
    EXPECT_EQ(Pending(4), 1u);

    maker.onTick = nullptr;
    log.clear();
    Manager()->RunPhase(2, 0.0f);
    EXPECT_EQ(log, "nT2 nP2 ");
    EXPECT_EQ(Pending(2), 0u);
    // A run takes in only its own phase's pending list; the entry for phase 4 waits for that phase
    // to start.
    EXPECT_EQ(Pending(4), 1u);
}

TEST_F(TickManagerTest, RemovalDuringAPhaseStopsFurtherCalls)
{
    auto a = std::make_unique<Probe>(&log, 'a', 2, 0);
    Probe b(&log, 'b', 2, 1);
    // b destroys a after a's Tick already ran: a gets no PostTick.
    b.onTick = [&] { a.reset(); };
    Manager()->RunPhase(2, 0.0f);
    EXPECT_EQ(log, "aT2 bT2 bP2 ");
    EXPECT_EQ(Listed(2), 2u); // the emptied slot stays until the next start
    b.onTick = nullptr;
    log.clear();
    Manager()->RunPhase(2, 0.0f);
    EXPECT_EQ(log, "bT2 bP2 ");
    EXPECT_EQ(Listed(2), 1u);
}

TEST_F(TickManagerTest, ObjectMadeAndDestroyedWithinOneRunLeavesNoEntry)
{
    Probe a(&log, 'a', 6);
    // The brief object dies at the end of the hook, while phase 2 is still running. Its entries
    // for phases 2 and 4 have to go with it, or a later run would call a dead object.
    a.onTick = [&] { Probe brief(&log, 'z', 6); };
    Manager()->RunPhase(2, 0.0f);
    a.onTick = nullptr;
    Manager()->RunPhase(2, 0.0f);
    Manager()->RunPhase(4, 0.0f);
    EXPECT_EQ(log.find('z'), std::string::npos);
    EXPECT_EQ(Listed(2), 1u);
    EXPECT_EQ(Listed(4), 1u);
    EXPECT_EQ(Pending(4), 0u);
}

TEST_F(TickManagerTest, RemovalBetweenPhasesAlsoDropsAPendingEntry)
{
    std::unique_ptr<Probe> late;
    Probe maker(&log, 'm', 1);
    maker.onTick = [&] { late = std::make_unique<Probe>(&log, 'n', 2); };
    Manager()->RunPhase(1, 0.0f);
    ASSERT_EQ(Pending(2), 1u);
    // No phase is running now, so the destructor removes the waiting entry at once.
    late.reset();
    EXPECT_EQ(Pending(2), 0u);
    log.clear();
    maker.onTick = nullptr;
    Manager()->RunPhase(2, 0.0f);
    EXPECT_EQ(log, "");
}

TEST_F(TickManagerTest, PausedObjectsAreSkippedAndKeepTheirPlace)
{
    Probe a(&log, 'a', 1, 0);
    Probe b(&log, 'b', 1, 1);
    Probe c(&log, 'c', 1, 2);
    b.SetTickPaused(true);
    Manager()->RunPhase(1, 0.0f);
    EXPECT_EQ(log, "aT1 cT1 aP1 cP1 ");

    // Paused by another object's Tick: c misses its own PostTick too.
    b.SetTickPaused(false);
    a.onTick = [&] { c.SetTickPaused(true); };
    log.clear();
    Manager()->RunPhase(1, 0.0f);
    EXPECT_EQ(log, "aT1 bT1 aP1 bP1 ");
    EXPECT_EQ(c.GetTickPriority(), 2);
    // Pausing only skips the calls; the entry and its priority stay.
    EXPECT_EQ(Listed(1), 3u);
}

TEST_F(TickManagerTest, DoubleRegistrationTicksTwiceUntilOneRemoval)
{
    Probe a(&log, 'a', 1);
    // The constructor has already registered the object once, so this adds a second entry for the
    // same phase.
    Manager()->Register(&a, 1);
    Manager()->RunPhase(1, 0.0f);
    EXPECT_EQ(log, "aT1 aT1 aP1 aP1 ");
    // Takes out one of the two entries, not both.
    Manager()->Unregister(&a, 1);
    log.clear();
    Manager()->RunPhase(1, 0.0f);
    EXPECT_EQ(log, "aT1 aP1 ");
}

TEST_F(TickManagerTest, PriorityChangeTakesEffectAtTheNextRun)
{
    Probe a(&log, 'a', 2, 0);
    Probe b(&log, 'b', 2, 1);
    // Priority 2 belongs behind b's 1, but the running phase keeps the order it started with,
    // PostTick calls included.
    a.onTick = [&] { a.SetTickPriority(2); };
    Manager()->RunPhase(2, 0.0f);
    EXPECT_EQ(log, "aT2 bT2 aP2 bP2 ");
    a.onTick = nullptr;
    log.clear();
    Manager()->RunPhase(2, 0.0f);
    EXPECT_EQ(log, "bT2 aT2 bP2 aP2 ");
}

TEST_F(TickManagerTest, ObjectsOutlivingTheManagerAreLeftAlone)
{
    auto a = std::make_unique<Probe>(&log, 'a', 1);
    ZTickManager::DestroyInstance();
    a.reset(); // no manager: nothing to remove, nothing re-created
    // GetExisting only looks, whereas GetInstance would build a new manager and hide the result.
    EXPECT_EQ(ZTickManager::GetExisting(), nullptr);
}

} // namespace
