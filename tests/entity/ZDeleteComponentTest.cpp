// Deferred deletion with followers, the delete component's saved form, and
// the GUID component's definition.
#include "components/ZGameplayComponents.h"
#include "entity/EntityWorld.h"
#include "entity/ZComponentFactory.h"
#include "entity/ZDeleteComponent.h"
#include "entity/ZGUIDComponent.h"

namespace
{
// Drives deferred deletion through a list of entities. Listed builds an entity with a delete
// component and puts it in the list, RequestDelete marks it, and ProcessPendingDeletes then takes
// marked entities out of the list and tells their followers. Record is the callback that notes
// what a follower was told, in a static array that SetUp empties before each test. The last two
// tests leave the list alone: one saves a delete component to a node and reads it back, the other
// defines GUID components from XML nodes.
class DeleteComponentTest : public EntityWorld
{
protected:
    // A listed entity with a delete component (and a callback when asked).
    ZEntity* Listed(bool withCallback, u32 guid = 0xFFFFFFFFu)
    {
        ZEntity* entity = Make<ZEntity>(nullptr, guid);
        ZDeleteComponent* del = AddComponent<ZDeleteComponent>(entity);
        // The callback decides whether this entity can follow another one: AddFollower makes no
        // link for an entity without it.
        if (withCallback)
            del->SetFollowedDeletedCallback(&Record);
        list.Add(entity);
        return entity;
    }

    // Static, so there is no fixture object to write to; that is why the calls are kept in a
    // static array.
    static bool Record(ZEntity* follower, ZEntity* deleted)
    {
        calls.Add({follower, deleted});
        return true;
    }

    struct Call
    {
        ZEntity* follower;
        ZEntity* deleted;
    };
    // Shared by every test in the process, so counts are only right because SetUp clears it.
    static inline ZArray<Call> calls;
    ZArray<ZEntity*> list;

    void SetUp() override
    {
        EntityWorld::SetUp();
        calls.Clear();
    }
};
} // namespace

TEST_F(DeleteComponentTest, SpawnedEntityDeletedFirstTellsItsSpawnerOnce)
{
    ZEntity* spawner = Listed(true);
    ZEntity* spawned = Listed(false);
    // The link is held by the entity being watched: the spawner is added to the spawned entity's
    // followers, so it hears of the spawned entity's deletion and not the other way round.
    spawned->GetComponent<ZDeleteComponent>()->AddFollower(spawner);
    ASSERT_EQ(spawned->GetComponent<ZDeleteComponent>()->GetFollowers().Count(), 1u);

    spawned->GetComponent<ZDeleteComponent>()->RequestDelete(false);
    ZDeleteComponent::ProcessPendingDeletes(list);
    ASSERT_EQ(calls.Count(), 1u);
    EXPECT_EQ(calls[0].follower, spawner);
    EXPECT_EQ(calls[0].deleted, spawned);
    // Two entities were listed and only the marked one has gone.
    EXPECT_EQ(list.Count(), 1u);

    // Nothing follows the spawner, so its own deletion adds no call and the count stays at 1.
    spawner->GetComponent<ZDeleteComponent>()->RequestDelete(false);
    ZDeleteComponent::ProcessPendingDeletes(list);
    EXPECT_EQ(calls.Count(), 1u);
    EXPECT_EQ(list.Count(), 0u);
}

TEST_F(DeleteComponentTest, SpawnerDeletedFirstLeavesItsSpawnedLists)
{
    ZEntity* spawner = Listed(true);
    ZEntity* a = Listed(false);
    ZEntity* b = Listed(false);
    a->GetComponent<ZDeleteComponent>()->AddFollower(spawner);
    b->GetComponent<ZDeleteComponent>()->AddFollower(spawner);

    // The spawner goes while two entities still name it as a follower. It has to be taken out of
    // both lists, or their later deletion would call back for an entity that no longer exists.
    spawner->GetComponent<ZDeleteComponent>()->RequestDelete(false);
    ZDeleteComponent::ProcessPendingDeletes(list);
    EXPECT_EQ(a->GetComponent<ZDeleteComponent>()->GetFollowers().Count(), 0u);
    EXPECT_EQ(b->GetComponent<ZDeleteComponent>()->GetFollowers().Count(), 0u);

    // Two dead neighbours go in one pass; nobody is told.
    a->GetComponent<ZDeleteComponent>()->RequestDelete(false);
    b->GetComponent<ZDeleteComponent>()->RequestDelete(true);
    ZDeleteComponent::ProcessPendingDeletes(list);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(calls.Count(), 0u);
    // The entities themselves are destroyed, not just dropped from the list.
    EXPECT_EQ(ZEntity::LiveEntities.Count(), 0u);
}

TEST_F(DeleteComponentTest, WatcherWithoutCallbackIsNotLinkedAndRequestsHide)
{
    ZEntity* watcher = Listed(false);
    ZEntity* watched = Listed(false);
    watched->GetComponent<ZDeleteComponent>()->AddFollower(watcher);
    EXPECT_EQ(watched->GetComponent<ZDeleteComponent>()->GetFollowers().Count(), 0u);
    EXPECT_EQ(watcher->GetComponent<ZDeleteComponent>()->GetFollowed().Count(), 0u);

    ZRenderableComponent* renderable = AddComponent<ZRenderableComponent>(watched);
    renderable->AddDrawable(ZHashedString("Quad"), new ZDrawable());
    EXPECT_TRUE(renderable->IsVisible());
    // Hiding happens at the request itself; no ProcessPendingDeletes is run before the check.
    watched->GetComponent<ZDeleteComponent>()->RequestDelete(false);
    EXPECT_FALSE(renderable->IsVisible());
}

TEST_F(DeleteComponentTest, SavedForm)
{
    // Given a fixed GUID because followers are saved by GUID, as lower-case hex text.
    ZEntity* spawner = Listed(true, 0xC0000000u);
    ZEntity* spawned = Listed(false);
    ZDeleteComponent* del = spawned->GetComponent<ZDeleteComponent>();
    del->AddFollower(spawner);

    // Both rows use the same component, the permanent request last. The component is therefore
    // permanently dead when it is saved again below.
    const struct
    {
        bool permanent;
        const char* dead;
    } cases[] = {{false, nullptr}, {true, "true"}};
    for (const auto& c : cases)
    {
        del->RequestDelete(c.permanent);
        EZNode out;
        del->SerializeState(out);
        const ZString* dead = out.FindValue(ZHashedString("Dead"));
        // A plain request writes no "Dead" value; only a permanent one does.
        EXPECT_EQ(dead != nullptr, c.dead != nullptr);
        // Starts at a value no row expects, so a read that leaves it alone cannot pass for 1.
        i32 count = -1;
        EXPECT_TRUE(ZStateValues::GetInt(out, ZHashedString("NumFollowers"), count));
        EXPECT_EQ(count, 1);
        EXPECT_TRUE(ZStateValues::GetInt(out, ZHashedString("NumFollowed"), count));
        EXPECT_EQ(count, 0);
        ZString text;
        EXPECT_TRUE(ZStateValues::GetString(out, ZHashedString("Followers[0]"), text));
        EXPECT_STREQ(text.GetText(), "c0000000");
    }

    // Read back into a fresh component; a damaged count reads as no list.
    EZNode out;
    del->SerializeState(out);
    ZEntity* reader = Make<ZEntity>(nullptr);
    ZDeleteComponent* copy = AddComponent<ZDeleteComponent>(reader);
    copy->Define(out, true);
    EXPECT_TRUE(copy->IsPermanentlyDead());
    ASSERT_EQ(copy->GetFollowers().Count(), 1u);
    // The saved hex GUID has been turned back into a handle to the live spawner.
    EXPECT_EQ(Resolve(copy->GetFollowers()[0]), spawner);
    // The node has no entries to go with this count. Define must neither make room for two
    // thousand million of them nor keep empty ones.
    ZStateValues::SetInt(out, ZHashedString("NumFollowed"), 2000000000);
    ZDeleteComponent* damaged = AddComponent<ZDeleteComponent>(Make<ZEntity>(nullptr));
    damaged->Define(out, true);
    EXPECT_EQ(damaged->GetFollowed().Count(), 0u);
}

TEST_F(DeleteComponentTest, GUIDComponentDefinition)
{
    // The text is read as hex in either case, with or without 0x, so "0x10" gives 16. A character
    // that is no hex digit counts as a zero digit: "12-3" gives 1, 2, 0, 3, or 0x1203.
    const struct
    {
        const char* node;
        u32 expected; // 0 = drawn from the counter
    } cases[] = {
        {R"(<GUID GUID="1a2B"/>)", 0x1A2Bu},
        {R"(<GUID GUID="0x10"/>)", 16u},
        {R"(<GUID GUID="12-3"/>)", 0x1203u},
        {R"(<GUID/>)", 0xFFFFFFFFu},
        {R"(<GUID GUID="ASSIGN"/>)", 0u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.node);
        ZEntity* entity = Make<ZEntity>(nullptr);
        ZGUIDComponent* guid = AddComponent<ZGUIDComponent>(entity);
        const EZNode node = Node(c.node);
        // Set again for each row, so the ASSIGN row gets exactly this number whatever was drawn
        // before.
        ZSaveData::GetInstance()->SetNextGUID(0xC0000007u);
        guid->Define(node, false);
        const u32 first = guid->GetGUID();
        EXPECT_EQ(first, c.expected ? c.expected : 0xC0000007u);
        guid->Define(node, true); // a second Define draws nothing new
        EXPECT_EQ(guid->GetGUID(), first);
    }
}
