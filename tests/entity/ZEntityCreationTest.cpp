// Entities made from their definitions and destroyed, with their GUIDs,
// saved state and handle ids; the factory lists and the component factory.
#include "components/ZGameplayComponents.h"
#include "entity/EntityWorld.h"
#include "entity/ZActorEntity.h"
#include "entity/ZCameraComponent.h"
#include "entity/ZDataComponent.h"
#include "entity/ZDeleteComponent.h"
#include "entity/ZGUIDComponent.h"
#include "entity/ZScriptComponent.h"
#include "physics/ZPhysicsComponents.h"

namespace
{
// Adds nothing to EntityWorld; deriving from it gives these tests the shared set-up under a suite
// name of their own.
class EntityCreationTest : public EntityWorld
{
};

// Reads the GUID from the entity's own component, while LiveGUID is checked beside it in the
// tests. A null entity and one without a GUID component both give kNoGUID, so assert the entity
// first where the difference matters.
u32 GUIDOf(ZEntity* entity)
{
    ZGUIDComponent* guid = entity ? entity->GetComponent<ZGUIDComponent>() : nullptr;
    return guid ? guid->GetGUID() : ZGUIDComponent::kNoGUID;
}

// Gives -999 for a null entity, an entity without a data component and an unknown name alike, so
// no definition here may use -999 as a real value. The datum's type is not checked: intValue is
// read as it stands.
i32 IntDatum(ZEntity* entity, const char* name)
{
    ZDatum value;
    ZDataComponent* data = entity ? entity->GetComponent<ZDataComponent>() : nullptr;
    if (!data || !data->GetDatum(ZHashedString(name), value))
        return -999;
    return value.intValue;
}

// One component can be entered under several identifiers, because a lookup by a base class adds an
// entry, so counting entries would give too many. Entries without a component are skipped. The
// entity must not be null.
u32 ComponentCount(ZEntity* entity)
{
    // Distinct components behind the entries.
    ZArray<ZComponent*> seen;
    for (auto it = entity->ComponentsBegin(); it.IsValid(); it.Next())
        if (it.Value())
            seen.AddUnique(it.Value());
    return seen.Count();
}
} // namespace

TEST_F(EntityCreationTest, ClassComesFromTheLastClassChild)
{
    // Both names are classes the factories can make, so the result shows which child decided: the
    // second, ZPlainEntity.
    Define("Plain.zdd", R"(<E><Class Name="ZDialogBackdrop"/><Class Name="ZPlainEntity"/></E>)");
    ZEntity* entity = Make<ZEntity>("Plain.zdd");
    ASSERT_NE(entity, nullptr);
    EXPECT_NE(DynamicCast<ZPlainEntity>(entity), nullptr);
    // The name is asked for in lower case on purpose: identifiers are hashed without regard to
    // case.
    EXPECT_EQ(entity->GetNameId(), Id("plain.zdd"));
    EXPECT_EQ(LiveGUID(entity), ZGUIDComponent::kNoGUID);
    EXPECT_EQ(host.spawned, 1u);

    // Made, but not the class asked for: null, and the entity stays.
    EXPECT_EQ(Make<ZDialogBackdrop>("Plain.zdd"), nullptr);
    // Two, since the cast fails only after the second entity has been made. A caller that gets
    // null for this reason has still added an entity to the live list.
    EXPECT_EQ(ZEntity::LiveEntities.Count(), 2u);
}

TEST_F(EntityCreationTest, AliasesMakeOneComponentDefinedFromEachNode)
{
    // Three names for physics and two for the camera, with one node in lower case. Each physics
    // node carries its own event, which shows whether that node was read.
    Define("Jumper.zdd", R"(<E>
        <Physics><Event Name="A"/></Physics>
        <Jump><Event Name="B"/></Jump>
        <gravity><Event Name="C"/></gravity>
        <Cam/><Camera/>
        <Bullet/>
    </E>)");
    ZEntity* entity = Make<ZEntity>("Jumper.zdd");
    ASSERT_NE(entity, nullptr);
    ZPhysicsComponent* physics = entity->GetComponent<ZPhysicsComponent>();
    ASSERT_NE(physics, nullptr);
    // One event from each of the three nodes: a later node adds to the component the first one
    // made and does not replace what it holds.
    EXPECT_EQ(physics->GetEvents().Count(), 3u);
    EXPECT_NE(entity->GetComponent<ZCameraComponent>(), nullptr);
    EXPECT_EQ(ComponentCount(entity), 2u); // "Bullet" is no engine name
}

TEST_F(EntityCreationTest, ComponentFactoryTable)
{
    // All rows create on this one entity, which is what lets aliases in a row meet the component
    // made earlier.
    ZEntity entity;
    BuildComponentFactoryMap();
    EXPECT_EQ(GetComponentFactoryMapCount(), 61u);
    const struct
    {
        // Rows with fewer than four names are filled up with null pointers, which the loop below
        // has to skip before hashing.
        const char* names[4];
        u32 type;
    } rows[] = {
        {{"Physics", "Jump", "Gravity", "PHYSICS"}, TypeId<ZPhysicsComponent>()},
        {{"Script", "Scripts", "Scripted", "scripting"}, TypeId<ZScriptComponent>()},
        {{"Coll", "Collision", "Collide"}, TypeId<ZCollisionComponent>()},
        {{"Delete", "Deletion"}, TypeId<ZDeleteComponent>()},
        {{"Space", "Spatial"}, TypeId<ZSpatialComponent>()},
        {{"GUID"}, TypeId<ZGUIDComponent>()},
    };
    for (const auto& row : rows)
    {
        ZComponent* first = nullptr;
        for (const char* name : row.names)
        {
            if (!name)
                continue;
            SCOPED_TRACE(name);
            ZComponent* component = CreateEngineComponentByName(&entity, Id(name));
            ASSERT_NE(component, nullptr);
            EXPECT_TRUE(component->IsA(row.type));
            if (!first)
                first = component;
            // The first name of a row makes the component and the others must return that same
            // pointer. For "Jump" after "Physics" a second ZPhysicsComponent would pass the IsA
            // check but fail here.
            EXPECT_EQ(component, first);
        }
    }
    for (const char* unknown : {"Bullet", "Door", "Class"})
        EXPECT_EQ(CreateEngineComponentByName(&entity, Id(unknown)), nullptr);
    // Still the count from before the lookups: asking for an unknown name must not leave an entry
    // in the map.
    EXPECT_EQ(GetComponentFactoryMapCount(), 61u);
}

TEST_F(EntityCreationTest, FactoryListsAskInOrderAndSkipNullEntries)
{
    // Static so that the lambda can count without a capture; a lambda with captures does not
    // convert to a plain function pointer.
    static u32 gameCalls;
    // Set here as well, because a static keeps its value when the test is run again in the same
    // process.
    gameCalls = 0;
    ZEntityFactory game = [](u32) -> ZEntity* {
        ++gameCalls;
        return new ZEntity();
    };
    ZEntityFactoryList().Clear();
    EXPECT_EQ(RunEntityFactories(TypeId<ZEntity>()), nullptr);
    ZEntityFactoryList().Add(nullptr);
    ZEntityFactoryList().Add(&CreateEngineEntityByType);
    ZEntityFactoryList().Add(game);
    // The null entry is passed over, the engine factory makes the entity, and the search ends
    // there: the game factory is not called.
    ZEntity* plain = RunEntityFactories(TypeId<ZPlainEntity>());
    EXPECT_NE(DynamicCast<ZPlainEntity>(plain), nullptr);
    EXPECT_EQ(gameCalls, 0u);
    // The engine factory has no such class and gives null, so the question goes on to the game
    // factory, which answers for any identifier.
    ZEntity* other = RunEntityFactories(Id("SomethingElse"));
    EXPECT_EQ(gameCalls, 1u);
    // Entities straight from RunEntityFactories belong to the caller.
    delete plain;
    delete other;

    ZComponentFactoryList().Clear();
    ZEntity entity;
    // With the list empty even a component name used in the definitions here gives null: only the
    // listed factories are asked.
    EXPECT_EQ(RunComponentFactories(&entity, Id("Health")), nullptr);
}

TEST_F(EntityCreationTest, NoFactoryForTheClassGivesNull)
{
    // The GUID node is there to show that an entity which could not be made leaves nothing live
    // behind.
    Define("Ghost.zdd", R"(<E><Class Name="NoSuchClass"/><GUID GUID="77"/></E>)");
    EXPECT_EQ(Make<ZEntity>("Ghost.zdd"), nullptr);
    EXPECT_EQ(ZEntity::LiveEntities.Count(), 0u);
    // A definition name outside the content is not looked up.
    Define("Inside.zdd", R"(<E><Class Name="ZPlainEntity"/></E>)");
    // The result is an entity, but a plain one: had the definition been read through "..", it
    // would be a ZPlainEntity.
    ZEntity* entity = CreateEntity<ZEntity>(Id("../Inside.zdd"), ZHandle(), 0xFFFFFFFFu);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(DynamicCast<ZPlainEntity>(entity), nullptr);
    EXPECT_FALSE(IsContentName("/etc/passwd"));
    EXPECT_FALSE(IsContentName("C:\\x.zdd"));
    // A ".." between backslashes counts as a step up, just as with slashes.
    EXPECT_FALSE(IsContentName("a\\..\\b.zdd"));
    // Accepted, because "..x.zdd" is a file name that merely begins with two dots; only a whole
    // ".." part is refused.
    EXPECT_TRUE(IsContentName("Levels\\..x.zdd"));
}

TEST_F(EntityCreationTest, BareEntitiesFromTheEmptyName)
{
    ZEntity* bare = Make<ZEntity>(nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(ComponentCount(bare), 0u);
    EXPECT_EQ(LiveGUID(bare), ZGUIDComponent::kNoGUID);

    // No definition here either, yet a GUID passed by the caller is enough to get a GUID component
    // and a registration.
    ZEntity* withGUID = Make<ZEntity>(nullptr, 0x55);
    ASSERT_NE(withGUID, nullptr);
    EXPECT_EQ(GUIDOf(withGUID), 0x55u);
    EXPECT_EQ(LiveGUID(withGUID), 0x55u);
}

TEST_F(EntityCreationTest, DefinitionGUIDWinsAndIsRegistered)
{
    // GUID text is hexadecimal without a prefix, so "1a2b" is 0x1A2B.
    Define("Door.zdd", R"(<E><GUID GUID="1a2b"/><Delete/></E>)");
    // The caller's 0x99 competes with the GUID of the definition and must lose, both in the
    // component and in the registration.
    ZEntity* door = Make<ZEntity>("Door.zdd", 0x99);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(GUIDOf(door), 0x1A2Bu);
    EXPECT_EQ(LiveGUID(door), 0x1A2Bu);
    EXPECT_EQ(ZEntity::FindByGUID(0x1A2B), door);
}

TEST_F(EntityCreationTest, HandleSurvivesRecreationByGUID)
{
    Define("Door.zdd", R"(<E><GUID GUID="1a2b"/><Delete/></E>)");
    ZEntity* door = Make<ZEntity>("Door.zdd");
    ASSERT_NE(door, nullptr);
    const ZHandle handle = ZHandle::FromObject(door);
    // Besides deleting the entity, Destroy stores its state and records which handle id belonged
    // to the GUID. The recreation below depends on that record.
    ZEntity::Destroy(door);
    EXPECT_EQ(Resolve(handle), nullptr);
    EXPECT_EQ(ZHandleTable::GetInstance()->GetHandleOfGUID(0x1A2B), handle.GetId());
    EXPECT_TRUE(ZSaveData::GetInstance()->HasEntityState(0x1A2B));
    EXPECT_EQ(host.removed, 1u);

    ZEntity* again = Make<ZEntity>("Door.zdd");
    ASSERT_NE(again, nullptr);
    // The new entity gives up the id it was constructed with and takes the recorded one, so the
    // handle taken before the destruction finds it without being updated.
    EXPECT_EQ(again->GetHandleId(), handle.GetId());
    EXPECT_EQ(Resolve(handle), again);
}

TEST_F(EntityCreationTest, SavedDeadStateBlocksCreation)
{
    Define("Door.zdd", R"(<E><GUID GUID="1a2b"/><Delete/></E>)");
    // The state is written by hand before any entity exists, so the refusal can come only from the
    // save data.
    EZNode& state = ZSaveData::GetInstance()->FindOrAddEntityState(0x1A2B);
    state.GetChildren().Add(Node(R"(<Delete Dead="TRUE"/>)"));
    EXPECT_EQ(Make<ZEntity>("Door.zdd"), nullptr);
    EXPECT_EQ(ZEntity::LiveEntities.Count(), 0u);

    // A permanent deletion writes that state.
    ZSaveData::GetInstance()->Clear();
    ZEntity* door = Make<ZEntity>("Door.zdd");
    ASSERT_NE(door, nullptr);
    // The request marks the deletion as permanent; the entity is still there until Destroy, which
    // then writes the dead state.
    door->GetComponent<ZDeleteComponent>()->RequestDelete(true);
    ZEntity::Destroy(door);
    // Only the definition name is given, so the GUID 0x1A2B has to be taken from the definition to
    // find the dead state.
    EXPECT_FALSE(ZEntity::ShouldCreate(0xFFFFFFFFu, Id("Door.zdd")));
    // An ordinary destruction records the handle id for the GUID. A permanent one must not, so
    // that old handles stay null.
    EXPECT_EQ(ZHandleTable::GetInstance()->GetHandleOfGUID(0x1A2B), 0u);
}

TEST_F(EntityCreationTest, AssignedGUIDsLeaveNoStateWhenDeletedForGood)
{
    // "Assign" stands in place of a number: the entity draws its GUID from the assigned range,
    // 0xC0000000 to 0xFFFFFFFE, when it is made.
    Define("Coin.zdd", R"(<E><GUID GUID="Assign"/><Delete/></E>)");
    ZEntity* coin = Make<ZEntity>("Coin.zdd");
    ASSERT_NE(coin, nullptr);
    const u32 guid = GUIDOf(coin);
    EXPECT_GE(guid, 0xC0000000u);
    EXPECT_NE(guid, 0xFFFFFFFFu);
    EXPECT_EQ(LiveGUID(coin), guid);
    coin->GetComponent<ZDeleteComponent>()->RequestDelete(true);
    // Asked before Destroy, while the pointer is still valid. A permanent deletion writes a dead
    // state for the fixed GUID of Door.zdd, but none for a GUID that was assigned.
    EXPECT_FALSE(ZEntity::ShouldStoreState(coin));
    ZEntity::Destroy(coin);
    EXPECT_FALSE(ZSaveData::GetInstance()->HasEntityState(guid));
}

TEST_F(EntityCreationTest, SavedStateIsLaidOverTheDefinition)
{
    Define("Chest.zdd", R"(<E><GUID GUID="30"/>
        <Data><Datum Name="Coins" Type="Int" Value="1"/><Datum Name="Keys" Type="Int" Value="2"/></Data>
    </E>)");
    ZEntity* chest = Make<ZEntity>("Chest.zdd");
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(IntDatum(chest, "Coins"), 1);
    ZDatum five = ZDatum::MakeInt(5);
    // Changes only the live component. The 5 reaches the next entity by way of the state that
    // Destroy stores under GUID 0x30.
    chest->GetComponent<ZDataComponent>()->SetDatum(ZHashedString("Coins"), five);
    ZEntity::Destroy(chest);

    ZEntity* again = Make<ZEntity>("Chest.zdd");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(IntDatum(again, "Coins"), 5);
    // Defined as 2 and never changed, so laying the saved state over the definition must leave it
    // as it was.
    EXPECT_EQ(IntDatum(again, "Keys"), 2);
}

TEST_F(EntityCreationTest, ScriptMessagesRunOnLoadFullyLoadedAndByFunction)
{
    // Each message adds to a named value, so the counts show what ran.
    Define("Scripted.zdd", R"(<E><GUID GUID="40"/>
        <Data><Datum Name="Load" Type="Int" Value="0"/><Datum Name="Always" Type="Int" Value="0"/>
              <Datum Name="Serial" Type="Int" Value="0"/><Datum Name="Fresh" Type="Int" Value="0"/>
              <Datum Name="Fn" Type="Int" Value="0"/></Data>
        <Script>
            <OnLoad><Action Text="add Self Load 1"/></OnLoad>
            <OnLoad><Action Text="add Self Load 10"/></OnLoad>
            <OnFullyLoaded><Action Text="add Self Always 1"/></OnFullyLoaded>
            <OnFullyLoaded WithSerial="true"><Action Text="add Self Serial 1"/></OnFullyLoaded>
            <OnFullyLoaded WithSerial="false"><Action Text="add Self Fresh 1"/></OnFullyLoaded>
            <Function Name="Ring"><Action Text="add Self Fn 1"/></Function>
            <Function Name="RING"><Action Text="add Self Fn 10"/></Function>
            <Function Name="Other"><Action Text="add Self Fn 100"/></Function>
        </Script>
    </E>)");
    ZEntity* entity = Make<ZEntity>("Scripted.zdd");
    ASSERT_NE(entity, nullptr);
    // Both "OnLoad" nodes run, 1 + 10 = 11; a single one would leave 1 or 10.
    EXPECT_EQ(IntDatum(entity, "Load"), 11);
    EXPECT_EQ(IntDatum(entity, "Always"), 1);
    EXPECT_EQ(IntDatum(entity, "Serial"), 0);
    // There is no saved state for GUID 0x40 yet, so the branch marked "false" ran and the one
    // marked "true" did not. The node without the attribute runs in either case.
    EXPECT_EQ(IntDatum(entity, "Fresh"), 1);
    RunActionNow(ZString("run Self ring"), ZHandle::FromObject(entity), ZHandle());
    // "ring" matches "Ring" and "RING", so 1 + 10 = 11. Running "Other" as well would have made it
    // 111.
    EXPECT_EQ(IntDatum(entity, "Fn"), 11);

    // With saved state (none of it for the data): "OnLoad" runs at both
    // Defines, and the serial branch instead of the fresh one.
    ZEntity::Destroy(entity);
    // Destroy has just stored the counts reached above. They are cleared so that the second entity
    // counts from the zeros of its definition.
    ZSaveData::GetInstance()->Clear();
    ZSaveData::GetInstance()->FindOrAddEntityState(0x40).GetChildren().Add(Node("<Other/>"));
    ZEntity* again = Make<ZEntity>("Scripted.zdd");
    ASSERT_NE(again, nullptr);
    // 11 from the definition and another 11 from the saved state.
    EXPECT_EQ(IntDatum(again, "Load"), 22);
    EXPECT_EQ(IntDatum(again, "Always"), 1);
    EXPECT_EQ(IntDatum(again, "Serial"), 1);
    EXPECT_EQ(IntDatum(again, "Fresh"), 0);
}

TEST_F(EntityCreationTest, RespawnRebuildsTheSameEntity)
{
    Define("Blob.zdd", R"(<E><Respawn/><Health/><Data><Datum Name="N" Type="Int" Value="3"/></Data></E>)");
    ZEntity* blob = Make<ZEntity>("Blob.zdd");
    ASSERT_NE(blob, nullptr);
    const u32 handleId = blob->GetHandleId();
    ZHealthComponent* oldHealth = blob->GetComponent<ZHealthComponent>();
    // Health and N are moved away from their defined values, so that the rebuild can be seen to
    // restore them.
    oldHealth->health = 0;
    ZDatum zero = ZDatum::MakeInt(0);
    blob->GetComponent<ZDataComponent>()->SetDatum(ZHashedString("N"), zero);

    // Asked by the entity itself: rebuilt in the deferred pass.
    RunActionNow(ZString("respawn Self"), ZHandle::FromObject(blob), ZHandle());
    // Nothing has changed yet: the entity is running this very action, and rebuilding at once
    // would replace its components beneath it.
    EXPECT_EQ(blob->GetComponent<ZHealthComponent>(), oldHealth);
    RunDeferredActions();
    EXPECT_EQ(blob->GetHandleId(), handleId);
    EXPECT_EQ(IntDatum(blob, "N"), 3);
    // Looked up again, since oldHealth may no longer be used once the rebuild has run.
    ASSERT_NE(blob->GetComponent<ZHealthComponent>(), nullptr);
    EXPECT_EQ(blob->GetComponent<ZHealthComponent>()->health, 1);
    // The respawn component keeps the name of the definition, which is what the entity is rebuilt
    // from.
    EXPECT_EQ(blob->GetComponent<ZRespawnComponent>()->Definition, ZHashedString("Blob.zdd"));
    // The entity object itself stays and only its contents are rebuilt, which is also why the
    // handle id is unchanged.
    EXPECT_EQ(ZEntity::LiveEntities.Count(), 1u);
}

TEST_F(EntityCreationTest, AStoredStateIsInTheSaveDataAndEntriesAreFound)
{
    Define("Chest.zdd", R"(<E><GUID GUID="31"/><Data><Datum Name="Coins" Type="Int" Value="4"/></Data></E>)");
    // Entry names are matched without regard to case; a file that does not exist simply has no
    // entries.
    EXPECT_TRUE(DataFileHasEntry(Id("Chest.zdd"), Id("data")));
    EXPECT_FALSE(DataFileHasEntry(Id("Chest.zdd"), Id("Health")));
    EXPECT_FALSE(DataFileHasEntry(Id("Missing.zdd"), Id("Data")));

    ZEntity* chest = Make<ZEntity>("Chest.zdd");
    ASSERT_NE(chest, nullptr);
    // Making an entity with a GUID does not write a state; that happens when it is stored or
    // destroyed.
    EXPECT_FALSE(ZSaveData::GetInstance()->HasEntityState(0x31));
    ZEntity::StoreSavedState(chest);
    const EZNode& state = ZSaveData::GetInstance()->GetEntityState(0x31);
    EXPECT_FALSE(state.FindChild(0, ZHashedString("Data")).IsNull());
    // Storing leaves the entity alive, unlike Destroy, which stores the state on the way to
    // deleting it.
    EXPECT_EQ(ZEntity::LiveEntities.Count(), 1u);
}
