// The game's script commands so far: groups, equipment and loot, unknown
// names, and lines shorter than a command reads.
#include <string>
#include <vector>

#include "entity/EntityWorld.h"
#include "entity/ZDataComponent.h"
#include "entity/ZEntityCreation.h"
#include "entity/ZEntityFactories.h"
#include "game/world/EquipmentComponent.h"
#include "game/world/GameEntities.h"
#include "game/world/GameScriptCommands.h"
#include "core/ZWorldUp.h"
#include "game/world/RoomMap.h"
#include "game/world/WorldRegistration.h"
#include "game/world/WorldServices.h"
#include "physics/ZBasingComponent.h"
#include "physics/ZSpatialComponent.h"

namespace
{
class GameScriptCommandsTest : public EntityWorld
{
protected:
    void SetUp() override
    {
        EntityWorld::SetUp();
        ZComponentFactoryList().Add(&CreateGameComponent);
        ZEntityFactoryList().Add(&CreateGameEntity);
        manager = CreateEntity<GroupManager>(ZHashedString().GetValue(), ZHandle(), 0xFFFFFFFFu);
        GroupManager::SetCurrent(ZHandle::FromObject(static_cast<ZEntity*>(manager)));
        Define("Coin.zdd", "<E><Spatial/></E>");
        Define("Member.zdd", R"(<E><Data><Datum Name="Open" Type="Int" Value="0"/></Data><Group Name="Gate"/>
            <Equipment><Location Name="Primary" Capacity="1"/></Equipment>
            <Spatial/><Loot><Opportunity><Roll Drop="Coin" Weight="1"/></Opportunity></Loot></E>)");
    }
    void TearDown() override
    {
        GroupManager::SetCurrent(ZHandle());
        EntityWorld::TearDown();
    }

    static bool Run(const std::string& line, ZEntity* context)
    {
        ZArray<ZString> words;
        size_t start = 0;
        while (start < line.size())
        {
            const size_t end = line.find(' ', start);
            words.Add(ZString(line.substr(start, end - start).c_str()));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return RunGameScriptCommand(ZHashedString(words.Count() ? words[0].GetText() : ""), words,
                                    ZHandle::FromObject(context), ZHandle());
    }

    static i32 Open(ZEntity* e)
    {
        ZDatum value;
        return e->GetComponent<ZDataComponent>()->GetDatum(ZHashedString("Open"), value) ? value.intValue : -1;
    }

    GroupManager* manager = nullptr;
};

TEST_F(GameScriptCommandsTest, GroupCommandsShareAValue)
{
    ZEntity* a = Make<ZEntity>("Member.zdd");
    ZEntity* b = Make<ZEntity>("Member.zdd");
    ZDatum one = ZDatum::MakeInt(1);
    a->GetComponent<ZDataComponent>()->SetDatum(ZHashedString("Open"), one);
    EXPECT_TRUE(Run("groupset Open", a));
    EXPECT_TRUE(Run("GroupGet open", b));
    EXPECT_EQ(Open(b), 1);
}

TEST_F(GameScriptCommandsTest, EquipAndDropLoot)
{
    ZEntity* e = Make<ZEntity>("Member.zdd");
    EXPECT_TRUE(Run("equip Self Primary \"Knife\"", e));
    const EquipmentLocation& primary = e->GetComponent<EquipmentComponent>()->GetLocation(ZHashedString("Primary"));
    ASSERT_EQ(primary.names.Count(), 1u);
    EXPECT_STREQ(primary.names[0].GetText(), "Knife");

    EXPECT_TRUE(Run("droploot", e));
    ASSERT_EQ(host.spawnedEntities.Count(), 1u);
    EXPECT_EQ(host.spawnedEntities[0]->GetComponent<ZSpatialComponent>()->Current.Velocity.y, -200.0f);
}

TEST_F(GameScriptCommandsTest, ShortLinesReadEmptyWordsAndUnknownNamesAreNotTaken)
{
    ZEntity* e = Make<ZEntity>("Member.zdd");
    // Every command with fewer words than it reads: known, and no read past
    // the line (the sanitizer build checks).
    for (const char* line : {"groupset", "groupget", "equip", "equip Self", "equip Self Primary"})
        EXPECT_TRUE(Run(line, e)) << line;
    EXPECT_FALSE(Run("nosuchcommand a b", e));
    EXPECT_FALSE(Run("set Self Open 1", e)); // the engine's, not the game's
}

TEST_F(GameScriptCommandsTest, MotionCommandsCheckTheirWordCounts)
{
    const ZVector3 up = WorldUp;
    WorldUp = ZVector3(0.0f, -1.0f, 0.0f);
    struct Case
    {
        const char* line;
        ZVector3 velocity;
        ZVector3 acceleration;
    } cases[] = {
        {"setvel Self 3 4", ZVector3(3, 4, 0), ZVector3()},
        {"setvel Self 3", ZVector3(9, 9, 9), ZVector3()},       // three words: nothing
        {"setvel Self 3 4 5", ZVector3(9, 9, 9), ZVector3()},   // five words: nothing
        {"setacc Self 1 2", ZVector3(9, 9, 9), ZVector3(1, 2, 0)},
        {"setacc Self", ZVector3(9, 9, 9), ZVector3()},
        {"killvel Self", ZVector3(), ZVector3()},
        {"killvel", ZVector3(9, 9, 9), ZVector3()},
        {"setgrav Self 300", ZVector3(9, 9, 9), ZVector3(0, 300, 0)},
        {"setgrav Self", ZVector3(9, 9, 9), ZVector3()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        ZEntity* e = Make<ZEntity>("Member.zdd");
        ZSpatialComponent* spatial = e->GetComponent<ZSpatialComponent>();
        spatial->Current.Velocity = ZVector3(9, 9, 9);
        spatial->ResetTransformHistory();
        EXPECT_TRUE(Run(c.line, e));
        EXPECT_EQ(spatial->Current.Velocity.x, c.velocity.x);
        EXPECT_EQ(spatial->Current.Velocity.y, c.velocity.y);
        EXPECT_EQ(spatial->Current.Acceleration.x, c.acceleration.x);
        EXPECT_EQ(spatial->Current.Acceleration.y, c.acceleration.y);
        EXPECT_EQ(spatial->Previous.Velocity.x, spatial->Current.Velocity.x);
    }
    WorldUp = up;
    EXPECT_TRUE(Run("checkach Anything", nullptr));
}

TEST_F(GameScriptCommandsTest, BlowUpWorksAtTheContextsPosition)
{
    RoomMap map;
    SetCollisionRoomMap(&map);
    ZEntity* e = Make<ZEntity>("Member.zdd");
    e->GetComponent<ZSpatialComponent>()->Current.Position = ZVector3(100.0f, 100.0f, 0.0f);
    // No tiles in an empty map, but the request runs without a crash; with
    // no context it does nothing.
    EXPECT_TRUE(Run("blowup", e));
    EXPECT_TRUE(Run("blowup", nullptr));
    EXPECT_EQ(map.BrokenTiles.Count(), 0u);
    SetCollisionRoomMap(nullptr);
}

TEST_F(GameScriptCommandsTest, FakeDeleteHidesAndDisablesButKeepsTheEntity)
{
    Define("Block.zdd", R"(<E><Spatial/><Renderable/><Collision/><Basing CanBeBase="true" CanRide="true"/></E>)");
    ZEntity* e = Make<ZEntity>("Block.zdd");
    const ZHandle handle = ZHandle::FromObject(e);
    EXPECT_TRUE(Run("fakedelete Self", e));
    EXPECT_EQ(Resolve(handle), e);
    if (ZBasingComponent* basing = e->GetComponent<ZBasingComponent>())
    {
        EXPECT_FALSE(basing->CanBeBase);
        EXPECT_FALSE(basing->CanRide);
    }
    // A line without a target word, and reprop without a player, do nothing.
    EXPECT_TRUE(Run("fakedelete", nullptr));
    EXPECT_TRUE(Run("reprop", nullptr));
}
} // namespace
