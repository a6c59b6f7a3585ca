/*
 * Exercises the table that maps numeric identifiers to objects, and the side records that tie a
 * GUID to an identifier. The first four tests share the one table of the process, so they compare
 * identifiers with each other instead of expecting fixed numbers, and unregister their objects at
 * the end. GUID records can outlive a test, which is why each test that makes them uses GUIDs of
 * its own. The last test shuts the table down and therefore runs apart from the rest.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "core/ZHandle.h"

namespace
{

// The table never looks inside an object; distinct addresses stand in for
// objects here.
int slots[8];
// The result must only be compared, never dereferenced; i has to stay within 0 to 7.
ZRTTIBase* Object(int i)
{
    return reinterpret_cast<ZRTTIBase*>(&slots[i]);
}

TEST(HandleTableTest, RegisterResolveUnregister)
{
    ZHandleTable* table = ZHandleTable::GetInstance();
    const ZHandle a = table->Register(Object(0));
    const ZHandle b = table->Register(Object(1));
    EXPECT_NE(a.GetId(), 0u);
    // Holds only while nothing else registers between the two calls, since both draw on one
    // counter.
    EXPECT_EQ(b.GetId(), a.GetId() + 1);
    EXPECT_EQ(table->Resolve(a), Object(0));
    EXPECT_EQ(table->Resolve(b), Object(1));

    table->Unregister(a.GetId());
    table->Unregister(a.GetId()); // unknown by now: nothing happens
    EXPECT_EQ(table->Resolve(a), nullptr);
    EXPECT_EQ(table->Resolve(b), Object(1));

    const ZHandle c = table->Register(Object(2));
    // The identifier freed by a is not handed out again, so a stale handle cannot come to mean a
    // newer object.
    EXPECT_EQ(c.GetId(), b.GetId() + 1);
    EXPECT_EQ(table->Resolve(a), nullptr);
    EXPECT_EQ(table->Resolve(ZHandle()), nullptr);
    EXPECT_EQ(table->Resolve(ZHandle(c.GetId() + 1000)), nullptr);
    table->Unregister(b.GetId());
    table->Unregister(c.GetId());
}

TEST(HandleTableTest, GUIDRecordsAndTheirLookups)
{
    ZHandleTable* table = ZHandleTable::GetInstance();
    const ZHandle live = table->Register(Object(3));
    // Leaves an identifier that was really issued but has no object; a GUID record needs only the
    // number.
    table->Unregister(live.GetId());

    EXPECT_EQ(table->RecordGUIDHandle(0xC0000001u, live.GetId()).GetId(), live.GetId());
    // A second record of the same GUID keeps the first.
    EXPECT_EQ(table->RecordGUIDHandle(0xC0000001u, 12345u).GetId(), 0u);
    EXPECT_EQ(table->GetHandleOfGUID(0xC0000001u), live.GetId());
    EXPECT_EQ(table->GetGUIDOfHandle(live.GetId()), 0xC0000001u);
    EXPECT_EQ(table->GetGUIDOfHandle(12345u), ZHandleTable::kNoGUID);
    EXPECT_EQ(table->GetHandleOfGUID(0xC0000002u), 0u);

    // Identifier 0 takes a fresh identifier from the registration counter.
    const ZHandle fresh = table->RecordGUIDHandle(0xC0000002u, 0);
    // Recording an explicit identifier, 12345 included, did not move the counter: live is still
    // the last one issued.
    EXPECT_EQ(fresh.GetId(), live.GetId() + 1);
    const ZHandle next = table->Register(Object(4));
    EXPECT_EQ(next.GetId(), fresh.GetId() + 1);
    table->Unregister(next.GetId());
}

TEST(HandleTableTest, TakingOverARecordedIdentifier)
{
    ZHandleTable* table = ZHandleTable::GetInstance();
    const ZHandle old = table->Register(Object(5));
    table->Unregister(old.GetId());
    table->RecordGUIDHandle(0xC0000003u, old.GetId());

    const ZHandle current = table->Register(Object(6));
    // Object(6) moves from its current identifier to the recorded one, and the record is used up,
    // as the next four checks show.
    EXPECT_EQ(table->TakeOverGUIDHandle(Object(6), current.GetId(), 0xC0000003u), old.GetId());
    EXPECT_EQ(table->Resolve(old), Object(6));
    EXPECT_EQ(table->Resolve(current), nullptr);
    EXPECT_EQ(table->GetHandleOfGUID(0xC0000003u), 0u);
    EXPECT_EQ(table->GetGUIDOfHandle(old.GetId()), ZHandleTable::kNoGUID);

    // Without a record, or for no object, nothing changes.
    EXPECT_EQ(table->TakeOverGUIDHandle(Object(6), old.GetId(), 0xC0000003u), old.GetId());
    table->RecordGUIDHandle(0xC0000004u, 0);
    // With no object the call returns 0 and the record must survive for a later take-over.
    EXPECT_EQ(table->TakeOverGUIDHandle(nullptr, 0, 0xC0000004u), 0u);
    EXPECT_NE(table->GetHandleOfGUID(0xC0000004u), 0u);
    EXPECT_EQ(table->Resolve(old), Object(6));
    table->Unregister(old.GetId());
}

TEST(HandleTableTest, SameObject)
{
    ZHandleTable* table = ZHandleTable::GetInstance();
    const ZHandle a = table->Register(Object(7));
    const ZHandle gone = table->Register(Object(7));
    table->Unregister(gone.GetId());
    EXPECT_TRUE(ZHandle::SameObject(a, ZHandle(a.GetId())));
    // Both handles were made for Object(7), but gone no longer resolves, so it matches only a
    // handle that resolves to nothing.
    EXPECT_FALSE(ZHandle::SameObject(a, gone));
    EXPECT_TRUE(ZHandle::SameObject(gone, ZHandle()));
    table->Unregister(a.GetId());
}

// The exit code carries both results out of the child. GetExisting has to be asked before
// GetInstance, because the latter creates a table again.
TEST(HandleTableTest, ShutDownStopsHandlesFromMakingATable)
{
    // In a child process: the shut-down flag lasts for the rest of a run.
    EXPECT_EXIT(
        {
            const ZHandle kept = ZHandleTable::GetInstance()->Register(Object(0));
            ZHandleTable::ShutDown();
            { ZHandle h(kept.GetId()); }
            const bool noTable = ZHandleTable::GetExisting() == nullptr;
            // Resolution makes a new, empty table.
            const bool emptyAfter = ZHandleTable::GetInstance()->Resolve(kept) == nullptr;
            std::exit(noTable && emptyAfter ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
