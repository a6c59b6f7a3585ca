// Equipment locations: capacities, the items' "OnEquipped" events found
// through the alias table or the name, and the saved form.
#include <string>
#include <vector>

#include "components/ZDialogElements.h"
#include "components/ZDialogProviderComponent.h"
#include "core/ZDataFileCache.h"
#include "entity/EntityWorld.h"
#include "entity/ZDataComponent.h"
#include "game/world/EquipmentComponent.h"
#include "game/world/GameEntities.h"
#include "game/world/WorldServices.h"

namespace
{
class EquipmentTest : public EntityWorld
{
protected:
    void SetUp() override
    {
        EntityWorld::SetUp();
        ZComponentFactoryList().Add(&CreateGameComponent);
        // Each item's event sets A to its own mark, then adds to B.
        Define("ItemA.zdd", Item(R"(<Action Text="set Self A 1"/><Action Text="add Self B 1"/>)").c_str());
        Define("ItemB.zdd", Item(R"(<Action Text="set Self A 2"/><Action Text="add Self B 1"/>)").c_str());
        // Two "Equipment" children: both events, in order.
        Define("Twice.zdd", (std::string("<Item>") +
                             R"(<Equipment><Event Name="OnEquipped"><Action Text="set Self A 5"/></Event></Equipment>
                                <Equipment><Event Name="onequipped"><Action Text="add Self A 10"/></Event></Equipment>)" +
                             "</Item>")
                                .c_str());
        ZDataFileCache::GetInstance()->AddName(ZHashedString("Knife"), ZHashedString("ItemB.zdd"));
        Define("Holder.zdd", R"(<E><DialogProvider/><Data><Datum Name="A" Type="Int" Value="0"/><Datum Name="B" Type="Int" Value="0"/></Data>
            <Equipment><Location Name="Primary" Capacity="1"><Equipment Definition="ItemA.zdd"/></Location>
                       <Location Name="Bag" Capacity="3"><Equipment Definition="x"/><Equipment/>
                           <Equipment Definition="y"/></Location>
                       <Location Name="NoCapacity"/></Equipment></E>)");
        holder = Make<ZEntity>("Holder.zdd");
        ASSERT_NE(holder, nullptr);
        equipment = holder->GetComponent<EquipmentComponent>();
        ASSERT_NE(equipment, nullptr);
    }
    void TearDown() override
    {
        ZDataFileCache::GetInstance()->ClearNames();
        EntityWorld::TearDown();
    }

    static std::string Item(const char* actions)
    {
        return std::string(R"(<Item><Equipment><Event Name="OnEquipped">)") + actions + "</Event></Equipment></Item>";
    }

    i32 Value(const char* name) const
    {
        ZDatum value;
        return holder->GetComponent<ZDataComponent>()->GetDatum(ZHashedString(name), value) ? value.intValue : -1;
    }

    std::vector<std::string> Names(const char* location) const
    {
        std::vector<std::string> out;
        const EquipmentLocation& l = equipment->GetLocation(ZHashedString(location));
        for (u32 i = 0; i < l.names.Count(); ++i)
            out.push_back(l.names[i].GetText());
        return out;
    }

    ZEntity* holder = nullptr;
    EquipmentComponent* equipment = nullptr;
};

TEST_F(EquipmentTest, DefinitionFillsLocations)
{
    EXPECT_EQ(equipment->GetLocation(ZHashedString("Primary")).capacity, 1);
    EXPECT_EQ(Names("Primary"), std::vector<std::string>({"ItemA.zdd"}));
    EXPECT_EQ(Names("Bag"), std::vector<std::string>({"x", "y"}));
    EXPECT_FALSE(equipment->locations.Contains(ZHashedString("NoCapacity")));
    // Never inserts.
    EXPECT_EQ(equipment->GetLocation(ZHashedString("Unused")).capacity, 0);
    EXPECT_FALSE(equipment->locations.Contains(ZHashedString("Unused")));
}

TEST_F(EquipmentTest, EquippingFollowsCapacityAndRunsTheItemsEvents)
{
    struct Case
    {
        const char* location;
        const char* item;
        std::vector<std::string> after;
        i32 a, b;
    } cases[] = {
        // Capacity 1: replaced, and the new item's event runs (by file name).
        {"Primary", "ItemB.zdd", {"ItemB.zdd"}, 2, 1},
        // By its alias.
        {"Primary", "Knife", {"Knife"}, 2, 2},
        // Room in the bag: appended; "z" has no definition and runs nothing.
        {"Bag", "z", {"x", "y", "z"}, 2, 2},
        // Full: ignored, no event.
        {"Bag", "ItemA.zdd", {"x", "y", "z"}, 2, 2},
        // Both "Equipment" children's events, in order.
        {"Primary", "Twice.zdd", {"Twice.zdd"}, 15, 2},
        // An undeclared location is made with capacity 0 and takes nothing.
        {"Pocket", "ItemA.zdd", {}, 15, 2},
        // The empty name is equipped and runs nothing.
        {"Primary", "", {""}, 15, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.location) + " " + c.item);
        equipment->Equip(ZHashedString(c.location), ZString(c.item));
        EXPECT_EQ(Names(c.location), c.after);
        EXPECT_EQ(Value("A"), c.a);
        EXPECT_EQ(Value("B"), c.b);
    }
    EXPECT_TRUE(equipment->locations.Contains(ZHashedString("Pocket")));
}

TEST_F(EquipmentTest, SavedStateRoundTripsAndReplacesOnlyNamedLocations)
{
    equipment->Equip(ZHashedString("Pocket"), ZString("q"));
    EZNode saved;
    equipment->SerializeState(saved);
    // Pocket is written with capacity 0 and no items.
    bool pocketSeen = false;
    for (const EZNode& location : saved.GetChildren())
    {
        if (location.FindValue(ZHashedString("Name"))->EqualsNoCase("Pocket"))
        {
            pocketSeen = true;
            EXPECT_STREQ(location.FindValue(ZHashedString("Capacity"))->GetText(), "0");
            EXPECT_EQ(location.GetChildren().Count(), 0u);
        }
    }
    EXPECT_TRUE(pocketSeen);

    Define("Other.zdd", R"(<E><Equipment><Location Name="Bag" Capacity="5"><Equipment Definition="old"/></Location>
                              <Location Name="Keep" Capacity="2"><Equipment Definition="k"/></Location></Equipment></E>)");
    ZEntity* other = Make<ZEntity>("Other.zdd");
    EquipmentComponent* restored = other->GetComponent<EquipmentComponent>();
    restored->Define(saved, true);
    EXPECT_EQ(restored->GetLocation(ZHashedString("Bag")).capacity, 3);
    EXPECT_EQ(restored->GetLocation(ZHashedString("Bag")).names.Count(), 2u);
    EXPECT_EQ(restored->GetLocation(ZHashedString("Keep")).names.Count(), 1u);
    EXPECT_STREQ(restored->GetLocation(ZHashedString("Primary")).names[0].GetText(), "ItemA.zdd");
}
} // namespace

namespace
{
// The status screen's "Equipment" callback lists a line per item of the
// callback's location (the titles come from the game's strings, which this
// host leaves empty), from the provider's equipment, else the consumer's.
TEST_F(EquipmentTest, TheStatusCallbackListsTheLocationsItems)
{
    Define("Speaker.zdd", "<E><DialogProvider/></E>");
    ZEntity* speaker = Make<ZEntity>("Speaker.zdd");
    ASSERT_NE(holder->GetComponent<ZDialogProviderComponent>(), nullptr);
    const EZNode bag = Node(R"(<Callback Name="Equipment"><List Location="Bag"/></Callback>)");
    struct Case
    {
        ZDialogProviderComponent* provider;
        ZHandle consumer;
        const char* text;
    } cases[] = {
        {holder->GetComponent<ZDialogProviderComponent>(), ZHandle(), "Equipment\n\n\n"},
        {speaker->GetComponent<ZDialogProviderComponent>(), ZHandle::FromObject(holder), "Equipment\n\n\n"},
        {speaker->GetComponent<ZDialogProviderComponent>(), ZHandle(), "Equipment\n"},
    };
    for (const Case& c : cases)
    {
        ZDialogElementGroup* element = BuildEquipmentDialog(c.provider, c.consumer, bag, nullptr, false);
        ASSERT_NE(element, nullptr);
        ASSERT_EQ(element->GetKind(), ZDialogElementGroup::kText);
        EXPECT_STREQ(static_cast<ZDialogTextElement*>(element)->textKey.GetText(), c.text);
        delete element;
    }
}

// The game's strings as "section.key".
class TitleHost : public TestHost
{
public:
    ZString ResolveString(ZHashedString, ZHashedString section, ZHashedString key) override
    {
        return ZString((std::string(section.IsNull() ? "-" : section.GetString()) + "." + key.GetString()).c_str());
    }
};

// Each item's definition is found as equip and throw find it: by its alias
// first (the campaign names its items so), then as a file; its last
// "Title" with a "Text" names it.
TEST_F(EquipmentTest, TheStatusCallbackFindsEachItemsTitleByAliasThenFile)
{
    Define("Blade.zdd", R"(<Item><Title Section="Items" Text="Sword"/></Item>)");
    Define("Dagger.zdd", R"(<Item><Title Section="Items" Text="Old"/><Title Text="Plain"/>
                            <Title Section="Items" Text="Knife"/><Title Section="Items"/></Item>)");
    // A file of the alias's own name is not the one meant.
    Define("Sword", R"(<Item><Title Section="Items" Text="NotThisOne"/></Item>)");
    ZDataFileCache::GetInstance()->AddName(ZHashedString("Sword"), ZHashedString("Blade.zdd"));
    EquipmentLocation& pack = equipment->FindOrAddLocation(ZHashedString("Pack"));
    for (const char* item : {"Sword", "Dagger.zdd", "Nowhere", "Knife"})
        pack.names.Add(ZString(item));
    TitleHost strings;
    ZEntityHost::Set(&strings);
    ZDialogElementGroup* element = BuildEquipmentDialog(
        holder->GetComponent<ZDialogProviderComponent>(), ZHandle(),
        Node(R"(<Callback Name="Equipment"><List Location="Pack"/></Callback>)"), nullptr, false);
    ZEntityHost::Set(&host);
    ASSERT_NE(element, nullptr);
    // "Nowhere" has no definition: an empty line; the alias "Knife" leads
    // to a definition without a title: an empty line too.
    EXPECT_STREQ(static_cast<ZDialogTextElement*>(element)->textKey.GetText(),
                 "Equipment\n\nItems.Sword\nItems.Knife\n\n");
    delete element;
}
} // namespace
