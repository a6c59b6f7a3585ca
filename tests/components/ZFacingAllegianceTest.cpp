// The facing and allegiance components: their definitions, saved facing,
// directions and scales, whether the player is faced, and sides.
#include "components/ZGameplayComponents.h"
#include "entity/EntityWorld.h"

namespace
{
// Builds each entity from a definition written in the test, so a case can state its components as
// text.
class FacingAllegianceTest : public EntityWorld
{
protected:
    ZEntity* Entity(const char* definition)
    {
        // The counter gives each definition a name of its own, E1.zdd, E2.zdd and so on, so no two
        // calls share one.
        const std::string name = "E" + std::to_string(++made) + ".zdd";
        Define(name.c_str(), definition);
        return Make<ZEntity>(name.c_str());
    }

    u32 made = 0;
};
} // namespace

TEST_F(FacingAllegianceTest, FacingValues)
{
    const struct
    {
        // Null means the attribute is absent, while "" means it is present but empty. Names are
        // matched without regard to case.
        const char* text;
        // The facing before and after Define. "sideways" starts from 3 and stays 3, which shows
        // that an unknown name keeps the old value instead of resetting it to 0.
        i32 before, after;
        // Y grows downward, so up is -1. Only left mirrors the sprite, through a scale of -1 in x;
        // up and down keep the unmirrored scale.
        ZVector3 direction, scale;
        // Saved names are in lower case whatever the definition used. Facing 0 writes no
        // attribute.
        const char* saved; // null: nothing saved
    } cases[] = {
        {"left", 0, 1, {-1, 0, 0}, {-1, 1, 1}, "left"},
        {"Left", 2, 1, {-1, 0, 0}, {-1, 1, 1}, "left"},
        {"right", 0, 2, {1, 0, 0}, {1, 1, 1}, "right"},
        {"Up", 0, 3, {0, -1, 0}, {1, 1, 1}, "up"},
        {"DOWN", 0, 4, {0, 1, 0}, {1, 1, 1}, "down"},
        {"sideways", 3, 3, {0, -1, 0}, {1, 1, 1}, "up"},
        {"", 0, 0, {0, 0, 0}, {1, 1, 1}, nullptr},
        {nullptr, 2, 2, {1, 0, 0}, {1, 1, 1}, "right"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text ? c.text : "(no attribute)");
        ZEntity* entity = Make<ZEntity>(nullptr);
        ZFacingComponent* facing = AddComponent<ZFacingComponent>(entity);
        // Set before Define, so the table can tell a kept value from a newly read one.
        facing->facing = c.before;
        EZNode node;
        if (c.text)
            node.SetValue(ZHashedString("Facing"), c.text);
        facing->Define(node, false);
        EXPECT_EQ(facing->facing, c.after);
        const ZVector3 direction = facing->GetDirection();
        EXPECT_EQ(direction.x, c.direction.x);
        EXPECT_EQ(direction.y, c.direction.y);
        const ZVector3 scale = facing->FacingToScale();
        EXPECT_EQ(scale.x, c.scale.x);
        EXPECT_EQ(scale.y, 1.0f);

        EZNode state;
        facing->SerializeState(state);
        const ZString* saved = state.FindValue(ZHashedString("Facing"));
        // Stops when only one side is null, so the text comparison below runs only with both
        // present.
        ASSERT_EQ(saved != nullptr, c.saved != nullptr);
        if (saved)
        {
            EXPECT_STREQ(saved->GetText(), c.saved);
        }
    }
}

TEST_F(FacingAllegianceTest, SavedFacingComesBack)
{
    Define("Guard.zdd", R"(<E><GUID GUID="77"/><Facing Facing="right"/></E>)");
    ZEntity* guard = Make<ZEntity>("Guard.zdd");
    ASSERT_NE(guard, nullptr);
    // Differs from the definition's "right", so finding left again later cannot come from the
    // definition.
    guard->GetComponent<ZFacingComponent>()->facing = ZFacingComponent::kLeft;
    // The facing has to be kept at this point, because the next guard is a new object that shares
    // only the definition and its GUID.
    ZEntity::Destroy(guard);
    guard = Make<ZEntity>("Guard.zdd");
    EXPECT_EQ(guard->GetComponent<ZFacingComponent>()->facing, ZFacingComponent::kLeft);
}

TEST_F(FacingAllegianceTest, FacingThePlayer)
{
    // The player stands at (0, -5), straight above the tested entities, which have no position of
    // their own and stay at the origin.
    ZEntity* player = Entity(R"(<E><Spatial><Position><Vector Y="-5"/></Position></Spatial></E>)");
    // The results fit a product of direction and offset that must not be negative. Facing right
    // gives 1 * 0 + 0 * -5 = 0, which still counts as faced; down gives -5 and does not; up gives
    // 5. Facing none has a zero direction and so always passes, but a missing component fails.
    const struct
    {
        const char* what;
        const char* definition;
        bool withPlayer;
        bool faced;
    } cases[] = {
        {"player straight above, facing right", R"(<E><Spatial/><Facing Facing="right"/></E>)", true, true},
        {"facing down, away from the player", R"(<E><Spatial/><Facing Facing="down"/></E>)", true, false},
        {"facing up toward the player", R"(<E><Spatial/><Facing Facing="up"/></E>)", true, true},
        {"facing none faces everything", R"(<E><Spatial/><Facing/></E>)", true, true},
        {"no facing component", R"(<E><Spatial/></E>)", true, false},
        {"no spatial component", R"(<E><Facing Facing="up"/></E>)", true, false},
        {"no player", R"(<E><Spatial/><Facing Facing="up"/></E>)", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Assigned in each round, so the case without a player does not inherit the handle of the
        // one before.
        host.player = c.withPlayer ? ZHandle::FromObject(player) : ZHandle();
        ZEntity* entity = Entity(c.definition);
        EXPECT_EQ(IsFacingPlayer(entity), c.faced);
        // Any object of the entity will do.
        if (ZFacingComponent* facing = entity->GetComponent<ZFacingComponent>())
        {
            EXPECT_EQ(IsFacingPlayer(facing), c.faced);
        }
        EXPECT_FALSE(IsFacingPlayer(nullptr));
    }
}

TEST_F(FacingAllegianceTest, Allegiances)
{
    const struct
    {
        const char* a;
        const char* b;
        // Only the first entity's code is checked: 1 for Player, 3 for Environmental, and 0 for an
        // absent or unknown name.
        i32 codeA;
        bool differ;
    } cases[] = {
        {R"(Name="Player")", R"(Name="Enemy")", 1, true},
        {"", "", 0, false},
        {R"(Name="Environmental")", R"(Name="environmental")", 3, false},
        {R"(Name="PLAYER")", R"(Name="None")", 1, true},
        {R"(Name="Bogus")", R"(Name="")", 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        ZEntity* a = Entity((std::string("<E><Allegiance ") + c.a + "/></E>").c_str());
        // Uses the short tag on purpose: "Alleg" and "Allegiance" must create the same component.
        ZEntity* b = Entity((std::string("<E><Alleg ") + c.b + "/></E>").c_str());
        ZAllegianceComponent* first = a->GetComponent<ZAllegianceComponent>();
        ZAllegianceComponent* second = b->GetComponent<ZAllegianceComponent>();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first->allegiance, c.codeA);
        EXPECT_EQ(first->Differs(*second), c.differ);
        // Asked from both sides, since the answer must not depend on which one is asked.
        EXPECT_EQ(second->Differs(*first), c.differ);
    }
    // An unknown name leaves the allegiance as it was.
    ZEntity* e = Entity(R"(<E><Allegiance Name="Enemy"/></E>)");
    ZAllegianceComponent* allegiance = e->GetComponent<ZAllegianceComponent>();
    // Defines the live component a second time, so the value that must survive is the Enemy read
    // before.
    allegiance->Define(Node(R"(<Allegiance Name="Friends"/>)"), false);
    EXPECT_EQ(allegiance->allegiance, ZAllegianceComponent::kEnemy);
}
