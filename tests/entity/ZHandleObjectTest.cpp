/*
 * Checks the table that turns handles into objects. Each object gets an identifier when it is
 * constructed, and its handle resolves to null once the object is gone. An identifier comes back
 * only through a GUID: UnregisterGUID records it while the old entity still lives, and
 * RegisterGUID gives it to the next entity with that GUID. The table is shared by all tests in the
 * process, so they compare identifiers with each other and use different GUIDs.
 */
#include <memory>

#include <gtest/gtest.h>

#include "EntityTestTypes.h"
#include "core/ZArray.h"
#include "core/ZHandle.h"
#include "core/ZRTTIBase.h"

namespace
{

ZRTTIBase* Resolve(const ZHandle& handle)
{
    return ZHandleTable::GetInstance()->Resolve(handle);
}

TEST(HandleObjectTest, ObjectsConstructedInARowGetConsecutiveIdentifiers)
{
    ZEntity a;
    ZEntity b;
    TestHealthComponent c;
    EXPECT_NE(a.GetHandleId(), 0u);
    // Holds only because nothing else is constructed between the three objects.
    EXPECT_EQ(b.GetHandleId(), a.GetHandleId() + 1);
    EXPECT_EQ(c.GetHandleId(), b.GetHandleId() + 1);
    EXPECT_EQ(ZHandle::FromObject(&b).GetId(), b.GetHandleId());
    EXPECT_EQ(ZHandle::FromObject(nullptr).GetId(), 0u);
    EXPECT_EQ(ZHandle::FromObject(static_cast<ZEntity*>(nullptr)).GetId(), 0u);
}

TEST(HandleObjectTest, HandleResolvesToNullOnceTheObjectIsGone)
{
    auto entity = std::make_unique<ZEntity>();
    const ZHandle handle = ZHandle::FromObject(entity.get());
    EXPECT_EQ(Resolve(handle), entity.get());
    const u32 id = handle.GetId();
    entity.reset();
    EXPECT_EQ(Resolve(handle), nullptr);

    // Later objects never take the identifier again.
    ZEntity later1;
    ZEntity later2;
    EXPECT_GT(later1.GetHandleId(), id);
    EXPECT_EQ(Resolve(handle), nullptr);
}

TEST(HandleObjectTest, EntityRecreatedWithItsGUIDTakesItsIdentifierBack)
{
    ZHandleTable* table = ZHandleTable::GetInstance();
    const u32 guid = 0xC0000010u;

    auto first = std::make_unique<TestEntity>();
    const ZHandle kept = ZHandle::FromObject(first.get());
    // Must come before the reset, while the entity can still tell its identifier.
    EXPECT_EQ(table->UnregisterGUID(guid, first->GetHandleId()).GetId(), kept.GetId());
    first.reset();
    EXPECT_EQ(Resolve(kept), nullptr);
    EXPECT_EQ(table->GetGUIDOfHandle(kept.GetId()), guid);

    auto second = std::make_unique<TestEntity>();
    const u32 fresh = second->GetHandleId();
    table->RegisterGUID(second.get(), guid);
    EXPECT_EQ(second->GetHandleId(), kept.GetId());
    EXPECT_EQ(Resolve(kept), second.get());
    // The identifier the second entity was constructed with is given up, so handles made from it
    // before RegisterGUID find nothing.
    EXPECT_EQ(Resolve(ZHandle(fresh)), nullptr);
    // The record is used up by the reclaim, in both directions; a third entity with this GUID
    // would keep its own identifier.
    EXPECT_EQ(table->GetHandleOfGUID(guid), 0u);
    EXPECT_EQ(table->GetGUIDOfHandle(kept.GetId()), ZHandleTable::kNoGUID);

    // Its destructor removes the reclaimed identifier.
    second.reset();
    EXPECT_EQ(Resolve(kept), nullptr);
}

TEST(HandleObjectTest, EntityWithoutARecordKeepsItsFreshIdentifier)
{
    // Deleted for good: no record was made, so a new entity with the GUID
    // does not take the old identifier and the old handle stays null.
    auto first = std::make_unique<TestEntity>();
    const ZHandle kept = ZHandle::FromObject(first.get());
    first.reset();
    TestEntity second;
    const u32 fresh = second.GetHandleId();
    ZHandleTable::GetInstance()->RegisterGUID(&second, 0xC0000011u);
    EXPECT_EQ(second.GetHandleId(), fresh);
    EXPECT_EQ(Resolve(kept), nullptr);
    // A null entity has to be accepted; returning from the call is all that is checked.
    ZHandleTable::GetInstance()->RegisterGUID(static_cast<TestEntity*>(nullptr), 0xC0000011u);
}

TEST(HandleObjectTest, RemoveObjectTakesTheFirstHandleOfTheSameObject)
{
    ZEntity a;
    ZEntity b;
    auto gone = std::make_unique<ZEntity>();
    ZArray<ZHandle> list;
    list.Add(ZHandle::FromObject(&a));
    list.Add(ZHandle::FromObject(gone.get()));
    list.Add(ZHandle::FromObject(&b));
    list.Add(ZHandle::FromObject(&b));
    // Deleted only after its handle went into the list, which leaves an element at index 1 that
    // resolves to nothing.
    gone.reset();

    list.RemoveObject(ZHandle::FromObject(&b));
    ASSERT_EQ(list.Count(), 3u);
    // From a, gone, b, b the element at index 2 is taken out, leaving a, gone, b; the second
    // handle to the same object stays.
    EXPECT_EQ(list[2].GetId(), b.GetHandleId());

    // A handle to nothing matches the first element that resolves to nothing.
    list.RemoveObject(ZHandle());
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list[0].GetId(), a.GetHandleId());
    EXPECT_EQ(list[1].GetId(), b.GetHandleId());
}

} // namespace
