// Group values shared through the group manager: set and get across
// entities, letter case, the null group name, a reset, and over-long names.
#include <string>

#include "entity/EntityWorld.h"
#include "entity/ZDataComponent.h"
#include "entity/ZEntityCreation.h"
#include "entity/ZEntityFactories.h"
#include "entity/ZGUIDComponent.h"
#include "game/world/GameEntities.h"
#include "game/world/GroupComponent.h"
#include "game/world/WorldServices.h"

namespace
{
// Checks that a value stored by one entity under its group can be read by another entity of that
// group, by way of the data component of the current group manager. Member makes entities with an
// Open value and an optional group name; a test sets from one, gets into another and reads the
// result with Open. SetUp makes a manager for each test and must make it current before any member
// sets or gets.
class GroupTest : public EntityWorld
{
protected:
    void SetUp() override
    {
        EntityWorld::SetUp();
        ZComponentFactoryList().Add(&CreateGameComponent);
        ZEntityFactoryList().Add(&CreateGameEntity);
        manager = CreateEntity<GroupManager>(ZHashedString().GetValue(), ZHandle(), 0xFFFFFFFFu);
        // A fatal failure in SetUp makes the framework skip the test body, so the tests may use
        // manager without checking it.
        ASSERT_NE(manager, nullptr);
        GroupManager::SetCurrent(ZHandle::FromObject(static_cast<ZEntity*>(manager)));
    }
    void TearDown() override
    {
        GroupManager::SetCurrent(ZHandle());
        EntityWorld::TearDown();
    }

    // A null group leaves the Name attribute out altogether, which is not the same as an empty
    // name. Returns null if the entity could not be made.
    GroupComponent* Member(const char* group, i32 value)
    {
        // Each call defines a new file, Member1.zdd, then Member2.zdd, so members with different
        // values never share a definition.
        const std::string name = "Member" + std::to_string(++made) + ".zdd";
        const std::string text = std::string("<E><Data><Datum Name=\"Open\" Type=\"Int\" Value=\"") +
                                 std::to_string(value) + "\"/></Data><Group" +
                                 (group ? std::string(" Name=\"") + group + "\"" : "") + "/></E>";
        Define(name.c_str(), text.c_str());
        ZEntity* e = Make<ZEntity>(name.c_str());
        return e ? e->GetComponent<GroupComponent>() : nullptr;
    }

    // Goes through the owner to its data component, which must exist; a missing datum reads as -1.
    static i32 Open(GroupComponent* g)
    {
        ZDatum value;
        return g->GetOwner()->GetComponent<ZDataComponent>()->GetDatum(ZHashedString("Open"), value) ? value.intValue
                                                                                                    : -1;
    }

    GroupManager* manager = nullptr;
    int made = 0;
};

TEST_F(GroupTest, TheManagerHasItsDataAndFixedGUID)
{
    EXPECT_NE(manager->GetComponent<ZDataComponent>(), nullptr);
    ASSERT_NE(manager->GetComponent<ZGUIDComponent>(), nullptr);
    EXPECT_EQ(manager->GetComponent<ZGUIDComponent>()->GetGUID(), 0x80000003u);
}

TEST_F(GroupTest, MembersShareValuesThroughTheManager)
{
    struct Case
    {
        const char* setter;
        const char* getter;
        i32 expected;
    } cases[] = {
        {"Gate", "Gate", 1},
        {"Gate", "gATE", 1},    // names fold letter case
        {nullptr, nullptr, 1},  // no "Name": the null group, shared
        {"Gate", "Other", 7},   // another group: keeps its own
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.setter ? c.setter : "-") + "/" + (c.getter ? c.getter : "-"));
        // Clears what the case before stored, or "Gate" could find an old value there.
        manager->GetComponent<ZDataComponent>()->ClearData();
        GroupComponent* a = Member(c.setter, 1);
        // Starts at 7 so that the result tells the outcomes apart: 1 came from the manager, 7
        // means that the member kept its own value.
        GroupComponent* b = Member(c.getter, 7);
        a->SetGroupVariable(ZHashedString("Open"));
        b->GetGroupVariable(ZHashedString("open"));
        EXPECT_EQ(Open(b), c.expected);
    }
    // Held under the hashed "GROUP_<group>_<variable>"; the null name's
    // text is "NULL".
    EXPECT_TRUE(manager->GetComponent<ZDataComponent>()->HasDatum(ZHashedString("GROUP_Gate_Open")));
    GroupComponent* nameless = Member(nullptr, 3);
    nameless->SetGroupVariable(ZHashedString("Open"));
    EXPECT_TRUE(manager->GetComponent<ZDataComponent>()->HasDatum(ZHashedString("GROUP_NULL_Open")));

    // After a reset the values are gone and the member keeps its own.
    manager->GetComponent<ZDataComponent>()->ClearData();
    GroupComponent* late = Member("Gate", 4);
    late->GetGroupVariable(ZHashedString("Open"));
    EXPECT_EQ(Open(late), 4);
}

TEST_F(GroupTest, OverlongNamesAreRefusedAndChangeNothing)
{
    ZHashedString out("untouched");
    // 6 + 120 + 1 + 128 = 255 characters is the longest name that still fits.
    EXPECT_TRUE(GroupManager::MakeVariableName(out, ZHashedString(std::string(120, 'g').c_str()),
                                               ZHashedString(std::string(128, 'v').c_str())));
    // 6 + 120 + 1 + 129 = 256 characters: refused.
    const ZHashedString before = out;
    EXPECT_FALSE(GroupManager::MakeVariableName(out, ZHashedString(std::string(120, 'g').c_str()),
                                                ZHashedString(std::string(129, 'v').c_str())));
    // A refused name must leave the output as it was, not empty or cut short.
    EXPECT_EQ(out, before);

    // 6 + 250 + 1 + 4 = 261 characters, over the limit, so set stores nothing and get finds
    // nothing.
    const std::string longGroup(250, 'x');
    GroupComponent* a = Member(longGroup.c_str(), 1);
    GroupComponent* b = Member(longGroup.c_str(), 7);
    a->SetGroupVariable(ZHashedString("Open"));
    b->GetGroupVariable(ZHashedString("Open"));
    EXPECT_EQ(Open(b), 7);
    EXPECT_EQ(manager->GetComponent<ZDataComponent>()->GetData().Count(), 0u);
}

// Set has no value to read and get has no place to write, so both must return quietly and leave
// the manager's data empty.
TEST_F(GroupTest, WithoutADataComponentNothingHappens)
{
    Define("Bare.zdd", R"(<E><Group Name="Gate"/></E>)");
    ZEntity* e = Make<ZEntity>("Bare.zdd");
    GroupComponent* g = e->GetComponent<GroupComponent>();
    g->SetGroupVariable(ZHashedString("Open"));
    g->GetGroupVariable(ZHashedString("Open"));
    EXPECT_EQ(manager->GetComponent<ZDataComponent>()->GetData().Count(), 0u);
}
} // namespace

TEST_F(GroupTest, AGameStartBringsTheSavedVariablesBack)
{
    GroupComponent* a = Member("Gate", 1);
    a->SetGroupVariable(ZHashedString("Open"));
    // Must run before the clear, since it keeps the state that FinishCurrentLoad brings back.
    ZEntity::StoreSavedState(manager);
    manager->GetComponent<ZDataComponent>()->ClearData(); // the world reset
    GroupComponent* b = Member("Gate", 0);
    b->GetGroupVariable(ZHashedString("Open"));
    // The live data is empty here, so b keeps its 0; this shows that the 1 read at the end comes
    // from the saved state.
    EXPECT_EQ(Open(b), 0);
    GroupManager::FinishCurrentLoad();
    b->GetGroupVariable(ZHashedString("Open"));
    EXPECT_EQ(Open(b), 1);
}
