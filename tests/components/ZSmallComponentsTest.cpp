// Name, mana, inventory and shader-parameter components; respawning again
// and again, and from inside the entity's own running event.
#include "components/GameplayWorld.h"

namespace
{
class SmallComponentsTest : public GameplayWorld
{
};

class RespawnTest : public GameplayWorld
{
};

// A plain function pointer can carry no captured state, so the owner handed to the callback gets
// back to the test through this global.
ZEntity* seenOwner = nullptr;
// Answers any parameter with 0.5 and true. The number left in the parameter and the owner left in
// seenOwner then show that the callback itself was reached.
bool AnswerParam(ZEntity* owner, ZEffectParam* param, ZHashedString, ZRenderObject*, bool)
{
    seenOwner = owner;
    param->SetFloat(0.5f);
    return true;
}
} // namespace

TEST_F(SmallComponentsTest, ManaDefinitions)
{
    // Mana is kept within 0 and the maximum: a default of -4 becomes 0, and 9 becomes 3. With a
    // maximum of -1 the upper bound wins over the zero, so both values end at -1. Reading
    // "Default" before "Max" would cut the 4 of the seventh row to the built-in maximum of 3.
    const struct
    {
        const char* keys;
        i32 mana, maxMana;
    } cases[] = {
        {"", 3, 3},
        {R"(Max="5")", 3, 5},
        {R"(Max="2")", 2, 2},
        {R"(Default="0")", 0, 3},
        {R"(Default="-4")", 0, 3},
        {R"(Default="9")", 3, 3},
        {R"(Default="4" Max="6")", 4, 6}, // "Max" first, whatever the order
        {R"(Max="-1")", -1, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keys);
        ZEntity* e = Entity(std::string("<E><Mana ") + c.keys + "/></E>");
        ZManaComponent* mana = e->GetComponent<ZManaComponent>();
        EXPECT_EQ(mana->Mana, c.mana);
        EXPECT_EQ(mana->MaxMana, c.maxMana);
    }
    // The cooldown runs down in the fixed step, below zero too.
    ZManaComponent* mana = Entity("<E><Mana/></E>")->GetComponent<ZManaComponent>();
    // 0.25 less 0.5 is -0.25; a cooldown held at zero would fail here.
    mana->Cooldown = 0.25f;
    Step(0.5f);
    EXPECT_FLOAT_EQ(mana->Cooldown, -0.25f);
}

TEST_F(SmallComponentsTest, NamesItemsAndShaderParameters)
{
    EXPECT_EQ(Entity(R"(<E><Name Name="Door A"/></E>)")->GetComponent<ZNameComponent>()->Name, ZHashedString("Door A"));
    // An empty name and an absent one both end as the null name.
    EXPECT_TRUE(Entity(R"(<E><Name Name=""/></E>)")->GetComponent<ZNameComponent>()->Name.IsNull());
    EXPECT_TRUE(Entity("<E><Name/></E>")->GetComponent<ZNameComponent>()->Name.IsNull());

    // The held items go with their holder.
    ZEntity* holder = Entity("<E><Inventory/></E>");
    ZInventoryComponent* inventory = holder->GetComponent<ZInventoryComponent>();
    EXPECT_EQ(inventory->SlotCount, 4);
    EXPECT_EQ(inventory->Selected, -1);
    ZEntity* sword = Entity("<E/>");
    ZEntity* shield = Entity("<E/>");
    inventory->Items.Add(sword);
    // A null entry among the items must do no harm when the holder goes.
    inventory->Items.Add(nullptr);
    inventory->Items.Add(shield);
    // Taken while the sword still lives. After the holder is destroyed the raw pointer dangles,
    // and only the handle can be asked whether the object is gone.
    const ZHandle swordHandle = ZHandle::FromObject(sword);
    const u32 before = ZEntity::LiveEntities.Count();
    ZEntity::Destroy(holder);
    EXPECT_EQ(Resolve(swordHandle), nullptr);
    // The holder, the sword and the shield make three; the null entry counts for nothing.
    EXPECT_EQ(ZEntity::LiveEntities.Count(), before - 3);

    // Shader parameters: the callback, else the parent, else false.
    ZEntity* e = Entity("<E><SPI/><Shield/><Walk/></E>");
    ZSPIComponent* spi = e->GetComponent<ZSPIComponent>();
    EXPECT_NE(e->GetComponent<ZShieldComponent>(), nullptr);
    EXPECT_NE(e->GetComponent<ZWalkComponent>(), nullptr);
    RecordingParam param("Anything");
    EXPECT_FALSE(spi->SetShaderParam(&param, ZHashedString(), nullptr));
    ZRenderObject parent;
    spi->SetParent(&parent);
    EXPECT_FALSE(spi->SetShaderParam(&param, ZHashedString(), nullptr)); // the parent's own answer
    // The parent is still set and has just answered false, so the true can come only from the
    // callback.
    spi->ParamCallback = &AnswerParam;
    EXPECT_TRUE(spi->SetShaderParam(&param, ZHashedString(), nullptr));
    EXPECT_EQ(seenOwner, e);
    EXPECT_EQ(param.number, 0.5f);
    // The parent is a local of this test and the entity is not destroyed here, so the component
    // must let go of the pointer before the local dies.
    spi->SetParent(nullptr);
}

TEST_F(RespawnTest, RebuildsAgainAndAgain)
{
    Define("Blob.zdd", R"(<E><Respawn/><Data><Datum Name="N" Type="Int" Value="3"/></Data></E>)");
    ZEntity* blob = Make<ZEntity>("Blob.zdd");
    ZEntity* other = Entity("<E/>");
    // Each round needs the definition's name to outlive the rebuild before it. Were it lost, the
    // second respawn would do nothing and N would stay 7.
    for (int i = 0; i < 3; ++i)
    {
        // Moves N away from the defined 3, so that reading 3 afterwards proves a rebuild and not
        // an untouched value.
        RunActionNow(ZString("set Self N 7"), ZHandle::FromObject(blob), ZHandle());
        // Asked by another entity: at once.
        RunActionNow(ZString("respawn Other"), ZHandle::FromObject(other), ZHandle::FromObject(blob));
        EXPECT_EQ(Count(blob, "N"), 3);
        ASSERT_NE(blob->GetComponent<ZRespawnComponent>(), nullptr);
        EXPECT_EQ(blob->GetComponent<ZRespawnComponent>()->Definition, ZHashedString("Blob.zdd"));
    }
    // Without a definition (an entity not made from one) nothing happens.
    ZEntity* loose = Entity("<E/>");
    ZRespawnComponent* respawn = AddComponent<ZRespawnComponent>(loose);
    respawn->Respawn(ZHandle());
    // The same pointer as before: without a definition the component is neither replaced nor
    // removed.
    EXPECT_EQ(loose->GetComponent<ZRespawnComponent>(), respawn);
}

TEST_F(RespawnTest, FromInsideItsOwnEventItWaitsForThePass)
{
    // N starts at 0, the first add makes it 1, the query then holds and the second add makes it
    // 11. A respawn carried out at once would put N back to 0 and pull the running component out
    // from under its own event.
    Define("Coin.zdd", R"(<E><Respawn/><Data><Datum Name="N" Type="Int" Value="0"/></Data>
        <Collect Role="collectable"><Event Name="OnCollected">
            <Action Text="respawn Self"/><Action Text="add Self N 1"/><Action Text="respawn Self"/>
            <Query Text="N eq 1"><True><Action Text="respawn Other"/><Action Text="add Self N 10"/></True></Query>
        </Event></Collect></E>)");
    const struct
    {
        const char* what;
        int afterPass; // N after the deferred pass; -1: the entity is gone
    } cases[] = {{"rebuilt once", 0}, {"entity gone", -1}, {"definition cleared", 11}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZEntity* coin = Make<ZEntity>("Coin.zdd");
        ZEntity* picker = Entity(R"(<E><Collect Role="collector"/></E>)");
        const ZHandle coinHandle = ZHandle::FromObject(coin);
        // Names this one component, not whichever the entity has later, so it stops resolving once
        // the entity is rebuilt.
        const ZHandle collect = ZHandle::FromObject(coin->GetComponent<ZCollectComponent>());
        RunActionNow(ZString("trycollect"), coinHandle, ZHandle::FromObject(picker));
        // The event ran to its end on the live component.
        EXPECT_EQ(Count(coin, "N"), 11);
        EXPECT_EQ(Resolve(collect), coin->GetComponent<ZCollectComponent>());
        // Queued once.
        EXPECT_EQ(GetDeferredActions().Count(), 1u);
        // Changes the world between queueing and running: the queued respawn must cope with an
        // entity that is gone and with a definition that has been cleared.
        if (c.afterPass < 0)
            ZEntity::Destroy(coin);
        else if (c.afterPass == 11)
            coin->GetComponent<ZRespawnComponent>()->Definition = ZHashedString();
        RunDeferredActions();
        // In the destroyed case coin dangles and must not be read.
        if (c.afterPass >= 0)
        {
            EXPECT_EQ(Count(coin, "N"), c.afterPass);
        }
        // A rebuild and a destroyed entity both end the old component. Only with the definition
        // cleared does it survive, and N keeps its 11.
        EXPECT_EQ(Resolve(collect) == nullptr, c.afterPass != 11);
        // Clears this row's coin and picker away before the next row makes its own.
        DestroyLiveEntities();
    }
}
