/*
 * Checks how an entity finds, orders and deletes its components. Each component is entered under
 * the identifier of its own class. A lookup first tries the entry under the asked identifier, and
 * if there is none it walks the entries in key order and enters a match under the asked identifier
 * too. Several entries can therefore lead to one component, which the deletion has to allow for.
 * ComponentCast builds on the same lookup and reaches from a component through its owner to the
 * others.
 */
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "EntityTestTypes.h"
#include "entity/ZEntity.h"

namespace
{

TEST(EntityTest, DirectLookupFindsTheComponentUnderItsOwnIdentifier)
{
    TestEntity entity;
    TestHealthComponent* health = entity.Add<TestHealthComponent>();
    EXPECT_EQ(health->GetOwner(), &entity);
    EXPECT_EQ(entity.GetComponent<TestHealthComponent>(), health);
    EXPECT_EQ(entity.EntryCount(), 1u);
    EXPECT_EQ(entity.GetNameId(), ZHashedString().GetValue());
}

TEST(EntityTest, WalkedLookupIsCachedUnderTheAskedIdentifier)
{
    TestEntity entity;
    entity.Add<TestHealthComponent>();
    TestPlayerControllerComponent* controller = entity.Add<TestPlayerControllerComponent>();
    ASSERT_EQ(entity.EntryCount(), 2u);

    EXPECT_EQ(entity.GetComponent<TestControllerComponent>(), controller);
    // The third entry is the cached answer: the base class identifier now leads to the same
    // component. Asking again finds it directly and adds nothing.
    EXPECT_EQ(entity.EntryCount(), 3u);
    EXPECT_EQ(entity.GetComponent<TestControllerComponent>(), controller);
    EXPECT_EQ(entity.EntryCount(), 3u);
}

TEST(EntityTest, MissIsNotCached)
{
    TestEntity entity;
    entity.Add<TestHealthComponent>();
    // Asked twice, because an entry wrongly made by the first miss would show in the second round.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(entity.GetComponent<TestControllerComponent>(), nullptr);
        EXPECT_EQ(entity.GetComponent<TestDeleteComponent>(), nullptr);
        EXPECT_EQ(entity.EntryCount(), 1u);
    }
}

TEST(EntityTest, AnExistingEntryDecidesWithoutAWalk)
{
    // An entry under the controller identifier whose component is not a
    // controller answers null, although a controller sits elsewhere.
    TestEntity entity;
    entity.Add<TestPlayerControllerComponent>();
    TestHealthComponent* health = entity.Add<TestHealthComponent>();
    entity.Enter(TypeIdOf<TestControllerComponent>(), health);
    EXPECT_EQ(entity.GetComponent<TestControllerComponent>(), nullptr);
}

TEST(EntityTest, SeveralMatchesTheSmallestKeyWins)
{
    TestEntity entity;
    TestPlayerControllerComponent* player = entity.Add<TestPlayerControllerComponent>();
    TestAIControllerComponent* ai = entity.Add<TestAIControllerComponent>();
    // Keys are ordered as signed numbers, so an identifier from 0x80000000 up comes before the
    // smaller unsigned ones. The expected winner is worked out from the keys, not from the order
    // of adding.
    const bool playerFirst = static_cast<i32>(TypeIdOf<TestPlayerControllerComponent>()) <
                             static_cast<i32>(TypeIdOf<TestAIControllerComponent>());
    ZComponent* expected = playerFirst ? static_cast<ZComponent*>(player) : ai;
    EXPECT_EQ(entity.GetComponent<TestControllerComponent>(), expected);
}

TEST(EntityTest, ComponentsBeginWalksInAscendingSignedKeyOrder)
{
    TestEntity entity;
    entity.Add<TestHealthComponent>();
    entity.Add<TestGUIDComponent>();
    entity.Add<TestDeleteComponent>();
    i32 previous = INT32_MIN;
    u32 seen = 0;
    for (auto it = entity.ComponentsBegin(); it.IsValid(); it.Next(), ++seen)
    {
        // Strictly greater, so a key that turned up twice would fail as well.
        EXPECT_GT(it.Key(), previous);
        previous = it.Key();
    }
    EXPECT_EQ(seen, 3u);
}

TEST(EntityTest, DeletingTheEntityDeletesEachComponentOnce)
{
    // Declared before the entity, so they outlive it even if an assertion ends the test early; the
    // callbacks write to them by reference.
    std::map<TestDefinedComponent*, int> deletions;
    // What each destructor sees of its entity's lookups.
    std::map<TestDefinedComponent*, bool> healthVisible;

    auto entity = std::make_unique<TestEntity>();
    TestHealthComponent* health = entity->Add<TestHealthComponent>();
    TestPlayerControllerComponent* controller = entity->Add<TestPlayerControllerComponent>();
    TestGUIDComponent* guid = entity->Add<TestGUIDComponent>();
    ASSERT_EQ(entity->GetComponent<TestControllerComponent>(), controller); // cache entry
    ASSERT_EQ(entity->GetComponent<TestSerialComponent>() != nullptr, true);
    // Three components under their own identifiers and two cache entries, for the controller and
    // the serial base class. Deleting once per entry would delete some component twice.
    ASSERT_EQ(entity->EntryCount(), 5u);

    // The callbacks need a plain pointer, because reset() empties the unique_ptr before it deletes
    // the entity.
    TestEntity* raw = entity.get();
    for (TestDefinedComponent* c : {static_cast<TestDefinedComponent*>(health),
                                    static_cast<TestDefinedComponent*>(controller),
                                    static_cast<TestDefinedComponent*>(guid)})
    {
        c->onDestroy = [&, raw](TestDefinedComponent* self) {
            ++deletions[self];
            // Runs while the entity is being destroyed, so lookups must still work then and must
            // not return a component whose destructor has begun.
            healthVisible[self] = raw->GetComponent<TestHealthComponent>() != nullptr;
        };
    }
    entity.reset();

    EXPECT_EQ(deletions.size(), 3u);
    for (const auto& [component, count] : deletions)
        EXPECT_EQ(count, 1);
    // The health component reads null in its own destructor.
    EXPECT_FALSE(healthVisible[health]);
}

TEST(EntityTest, ComponentCastReachesThroughTheEntity)
{
    TestEntity entity;
    TestHealthComponent* health = entity.Add<TestHealthComponent>();
    TestGUIDComponent* guid = entity.Add<TestGUIDComponent>();
    TestEntity lonely;
    TestHealthComponent orphan;

    EXPECT_EQ(ComponentCast<TestHealthComponent>(nullptr), nullptr);
    EXPECT_EQ(ComponentCast<TestHealthComponent>(&entity), health);
    EXPECT_EQ(ComponentCast<TestHealthComponent>(guid), health);
    EXPECT_EQ(ComponentCast<TestHealthComponent>(health), health);
    EXPECT_EQ(ComponentCast<TestHealthComponent>(&lonely), nullptr);
    // The object itself is tried before its owner, so a component without an entity can still be
    // cast to its own class.
    EXPECT_EQ(ComponentCast<TestHealthComponent>(&orphan), &orphan);
    EXPECT_EQ(ComponentCast<TestGUIDComponent>(&orphan), nullptr); // no owner

    EXPECT_EQ(ComponentCast<ZEntity>(&entity), &entity);
    EXPECT_EQ(ComponentCast<ZEntity>(health), &entity);
    // The owner is reached, but it is a TestEntity and no actor, so the class check gives null.
    EXPECT_EQ(ComponentCast<TestActorEntity>(health), nullptr);
}

} // namespace
