/*
 * Checks the run-time class information behind the casts. A class identifier is the hash of the
 * class name, and IsA compares an identifier with the object's class and then with each parent.
 * DynamicCast gives the object or null by the same rule. The table test covers the chains of
 * entities and components, including sibling classes that must not match.
 */
#include <memory>

#include <gtest/gtest.h>

#include "EntityTestTypes.h"
#include "core/ZHashedString.h"
#include "core/ZRTTIBase.h"

namespace
{

TEST(RTTITest, IdentifierIsTheHashedClassNameInAnyCase)
{
    EXPECT_EQ(TypeIdOf<ZEntity>(), ZHashedString("ZEntity").GetValue());
    // The hash ignores case, so a class name from a data file matches however it is written.
    EXPECT_EQ(TypeIdOf<ZEntity>(), ZHashedString("zentity").GetValue());
    EXPECT_EQ(TypeIdOf<ZRTTIBase>(), ZHashedString("ZRTTIBASE").GetValue());
    EXPECT_EQ(TypeIdOf<ZComponent>(), ZHashedString("ZComponent").GetValue());
    EXPECT_EQ(TypeIdOf<TestPlayerControllerComponent>(),
              ZHashedString("testplayercontrollercomponent").GetValue());
}

TEST(RTTITest, IdentifiersAreStableAndDistinct)
{
    const u32 entity = TypeIdOf<ZEntity>();
    const u32 component = TypeIdOf<ZComponent>();
    u32 out = 0;
    // The identifier is written through the pointer and the same pointer is returned, so both are
    // checked.
    EXPECT_EQ(ZEntity::StaticTypeId(&out), &out);
    EXPECT_EQ(out, entity);
    EXPECT_EQ(TypeIdOf<ZComponent>(), component);
    EXPECT_NE(entity, component);
}

TEST(RTTITest, ObjectsAnswerForTheirDynamicClass)
{
    // Held through the root class, so the answer has to come from the virtual call and not from
    // the static type.
    std::unique_ptr<ZRTTIBase> object = std::make_unique<TestPlayerEntity>();
    u32 out = 0;
    EXPECT_EQ(object->GetTypeId(&out), &out);
    EXPECT_EQ(out, TypeIdOf<TestPlayerEntity>());
}

// Each row: an object of one class, a class identifier, the expected IsA.
struct IsACase
{
    const char* what;
    // Returns a new object that the caller owns. Each row makes its own, so the table can mix
    // unrelated classes.
    std::function<ZRTTIBase*()> make;
    u32 id;
    bool expected;
};

TEST(RTTITest, IsAWalksExactlyTheParentChain)
{
    auto entity = [] { return new ZEntity(); };
    auto player = [] { return new TestPlayerEntity(); };
    auto world = [] { return new TestWorldEntity(); };
    auto guid = [] { return new TestGUIDComponent(); };
    auto health = [] { return new TestHealthComponent(); };
    auto playerController = [] { return new TestPlayerControllerComponent(); };
    // The class is named "ZEntity", so the name without its first letter belongs to no class and
    // must fail for entities and components alike.
    const u32 unknown = ZHashedString("Entity").GetValue();

    const IsACase cases[] = {
        {"entity is root", entity, TypeIdOf<ZRTTIBase>(), true},
        {"entity is entity", entity, TypeIdOf<ZEntity>(), true},
        {"entity is not component", entity, TypeIdOf<ZComponent>(), false},
        {"entity is not actor", entity, TypeIdOf<TestActorEntity>(), false},
        {"entity, unknown name", entity, unknown, false},
        {"player is actor", player, TypeIdOf<TestActorEntity>(), true},
        {"player is entity", player, TypeIdOf<ZEntity>(), true},
        {"player is root", player, TypeIdOf<ZRTTIBase>(), true},
        {"world is not actor", world, TypeIdOf<TestActorEntity>(), false},
        {"guid is defined", guid, TypeIdOf<TestDefinedComponent>(), true},
        {"guid is component", guid, TypeIdOf<ZComponent>(), true},
        {"guid is not serial", guid, TypeIdOf<TestSerialComponent>(), false},
        {"health is serial", health, TypeIdOf<TestSerialComponent>(), true},
        {"health is not controller", health, TypeIdOf<TestControllerComponent>(), false},
        {"player controller is controller", playerController, TypeIdOf<TestControllerComponent>(), true},
        {"player controller is root", playerController, TypeIdOf<ZRTTIBase>(), true},
        {"player controller is not AI", playerController, TypeIdOf<TestAIControllerComponent>(), false},
        {"player controller is not entity", playerController, TypeIdOf<ZEntity>(), false},
        {"component, unknown name", health, unknown, false},
    };
    for (const IsACase& c : cases)
    {
        // Takes ownership, so the object is deleted through ZRTTIBase even when an expectation
        // fails.
        std::unique_ptr<ZRTTIBase> object(c.make());
        EXPECT_EQ(object->IsA(c.id), c.expected) << c.what;
    }
    // The static form answers for a class without an object. The two lines differ because the
    // player controller has the serial class among its parents and the GUID component does not.
    EXPECT_TRUE(TestPlayerControllerComponent::StaticIsA(TypeIdOf<TestSerialComponent>()));
    EXPECT_FALSE(TestGUIDComponent::StaticIsA(TypeIdOf<TestSerialComponent>()));
}

TEST(RTTITest, DynamicCastFollowsIsA)
{
    TestPlayerEntity player;
    ZRTTIBase* object = &player;
    EXPECT_EQ(DynamicCast<TestActorEntity>(object), &player);
    EXPECT_EQ(DynamicCast<ZEntity>(object), &player);
    EXPECT_EQ(DynamicCast<ZComponent>(object), nullptr);
    // Both classes are entities, but neither is a parent of the other.
    EXPECT_EQ(DynamicCast<TestWorldEntity>(object), nullptr);
    // A null object gives null, so callers can cast the result of a failed lookup without checking
    // it first.
    EXPECT_EQ(DynamicCast<ZEntity>(static_cast<ZRTTIBase*>(nullptr)), nullptr);
}

} // namespace
