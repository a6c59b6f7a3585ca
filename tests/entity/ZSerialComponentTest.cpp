/*
 * Tests how component state is kept as text in a node tree and read back. The ZStateValues setters
 * put each value in a child named "EZNode" of the node they are given, and the getters look in
 * that same child. StoreState adds one more level: a child with the component's data name, which
 * holds what SerializeState wrote. Entity references pass through the tree as GUID text, so the
 * handle test depends on the process-wide LiveEntities table and has to clean up after itself.
 */
#include <functional>

#include "ScriptTestUtil.h"
#include "entity/ZGUIDComponent.h"
#include "entity/ZSerialComponent.h"

namespace
{
// A component whose output each test chooses through write. GetDataName gives "Thing", the name of
// the child in which StoreState keeps this component's state.
class StateComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(StateComponent, ZSerialComponent)

public:
    void GetDataName(ZHashedString& out) const override { out = ZHashedString("Thing"); }
    void SerializeState(EZNode& out) override
    {
        // Calling an empty std::function throws, so an unset write stands for a component that has
        // nothing to store.
        if (write)
            write(out);
    }
    std::function<void(EZNode&)> write;
};

// Reads the raw text past the typed getters, so a setter's format is checked on its own; a missing
// key gives "(none)".
std::string ValueText(const EZNode& node, const char* key)
{
    const EZNode& values = node.FindChild(0, ZHashedString("EZNode"));
    const ZString* text = values.FindValue(ZHashedString(key));
    return text ? text->GetText() : "(none)";
}

TEST(StateValues, WrittenTextsAndReadBack)
{
    EZNode node;
    ZStateValues::SetInt(node, ZHashedString("NumFollowers"), 3);
    // An ASSERT, because the next line indexes the first child.
    ASSERT_EQ(node.GetChildren().Count(), 1u);
    EXPECT_EQ(node.GetChildren()[0].GetName(), ZHashedString("EZNode"));
    EXPECT_EQ(ValueText(node, "NumFollowers"), "3");
    // Setting the same key again replaces its text.
    ZStateValues::SetInt(node, ZHashedString("NumFollowers"), -7);
    EXPECT_EQ(ValueText(node, "NumFollowers"), "-7");

    ZStateValues::SetFloat(node, ZHashedString("Rate"), 0.1234567f);
    ZStateValues::SetBool(node, ZHashedString("On"), true);
    ZStateValues::SetString(node, ZHashedString("Label"), ZString("two words"));
    ZStateValues::SetVec3(node, ZHashedString("Pos"), ZVector3(1.5f, -2.0f, 0.25f));
    ZStateValues::SetInt(node, ZStateValues::IndexedKey("Followers[%d]", 2), 9);
    // Five more keys have gone in and all share the one values child.
    EXPECT_EQ(node.GetChildren().Count(), 1u);

    struct Case
    {
        const char* key;
        const char* text;
    };
    // Floats keep six decimals, so 0.1234567 becomes "0.123457". The lower-case "followers[2]"
    // finds the entry stored as "Followers[2]", since key lookup ignores case.
    const Case cases[] = {{"Rate", "0.123457"},
                          {"On", "true"},
                          {"Label", "two words"},
                          {"Pos", "1.500000 -2.000000 0.250000"},
                          {"followers[2]", "9"}};
    for (const Case& k : cases)
        EXPECT_EQ(ValueText(node, k.key), k.text) << k.key;

    i32 i = 0;
    f32 f = 0;
    bool b = false;
    ZString s;
    ZVector3 v;
    EXPECT_TRUE(ZStateValues::GetInt(node, ZHashedString("numfollowers"), i));
    EXPECT_EQ(i, -7);
    EXPECT_TRUE(ZStateValues::GetFloat(node, ZHashedString("Rate"), f));
    // Compared with the rounded number, not the one stored: the digits dropped from the text are
    // lost.
    EXPECT_EQ(f, 0.123457f);
    EXPECT_TRUE(ZStateValues::GetBool(node, ZHashedString("On"), b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(ZStateValues::GetString(node, ZHashedString("Label"), s));
    EXPECT_STREQ(s.GetText(), "two words");
    EXPECT_TRUE(ZStateValues::GetVec3(node, ZHashedString("Pos"), v));
    EXPECT_EQ(v.y, -2.0f);

    // Missing keys leave the out value alone.
    i = 42;
    EXPECT_FALSE(ZStateValues::GetInt(node, ZHashedString("Missing"), i));
    EXPECT_EQ(i, 42);
}

TEST(StateValues, ReadersLookOnlyInsideTheValuesChild)
{
    EZNode node;
    // Set on the node itself rather than in its "EZNode" child, so GetInt misses it; the failed
    // read must not create that child either.
    node.SetValue(ZHashedString("NumFollowers"), "3");
    i32 i = 1;
    EXPECT_FALSE(ZStateValues::GetInt(node, ZHashedString("NumFollowers"), i));
    EXPECT_EQ(i, 1);
    EXPECT_EQ(node.GetChildren().Count(), 0u);
}

TEST(StateValues, TextForms)
{
    struct Case
    {
        const char* text;
        bool boolean;
        ZVector3 vec;
    };
    // Each text is read both as a boolean and as a vector. Absent or non-numeric components become
    // 0 ("1 2" gives 1, 2, 0) and a fourth number is dropped.
    const Case cases[] = {{"Yes", true, {}},      {"ON", true, {}},    {"2", true, {2, 0, 0}},
                          {"off", false, {}},     {"N", false, {}},    {"0", false, {}},
                          {"1 2", true, {1, 2, 0}}, {"4 5 6 7", true, {4, 5, 6}}};
    for (const Case& k : cases)
    {
        EZNode node;
        ZStateValues::GetOrAddEntry(node, ZHashedString("EZNode")).SetValue(ZHashedString("K"), k.text);
        // Starts as the opposite of the expected result, and the vector as nines, so a getter that
        // leaves its output untouched is caught.
        bool b = !k.boolean;
        ZVector3 v(9, 9, 9);
        EXPECT_TRUE(ZStateValues::GetBool(node, ZHashedString("K"), b));
        EXPECT_EQ(b, k.boolean) << k.text;
        EXPECT_TRUE(ZStateValues::GetVec3(node, ZHashedString("K"), v));
        EXPECT_EQ(v.x, k.vec.x) << k.text;
        EXPECT_EQ(v.y, k.vec.y) << k.text;
        EXPECT_EQ(v.z, k.vec.z) << k.text;
    }
}

TEST(StateValues, HandlesAreWrittenAsGUIDs)
{
    const ZHashedString key("Target");
    EZNode node;

    auto* first = new TestEntity();
    // The top bit is set, which shows that the GUID is written as unsigned hex digits.
    first->Add<ZGUIDComponent>()->SetGUID(0xC0000000u);
    const ZHandle handle = ZHandle::FromObject(first);
    ZStateValues::SetHandle(node, key, handle);
    EXPECT_EQ(ValueText(node, "Target"), "c0000000");

    // Gone, and no GUID recorded for its handle: eight f digits, read back
    // as the null handle.
    delete first;
    ZStateValues::SetHandle(node, key, handle);
    EXPECT_EQ(ValueText(node, "Target"), "ffffffff");
    ZHandle out = handle;
    EXPECT_TRUE(ZStateValues::GetHandle(node, key, out));
    EXPECT_EQ(out.GetId(), 0u);

    // A live entity entered with the GUID is found again.
    auto* second = new TestEntity();
    second->Add<ZGUIDComponent>()->SetGUID(0x1A2Bu);
    // FindByGUID and GetHandle's lookup are checked against this entry, made by hand here.
    ZEntity::LiveEntities.Insert(second, 0x1A2Bu);
    ZStateValues::SetHandle(node, key, ZHandle::FromObject(second));
    EXPECT_EQ(ValueText(node, "Target"), "00001a2b");
    EXPECT_TRUE(ZStateValues::GetHandle(node, key, out));
    EXPECT_EQ(ResolveHandle(out), second);
    EXPECT_EQ(ZEntity::FindByGUID(0x1A2Bu), second);
    // The table outlives the test, so the entry goes while its entity still exists.
    ZEntity::LiveEntities.Erase(second);
    delete second;
}

TEST(SerialComponent, StoreStateReplacesOnlyWhenSomethingWasWritten)
{
    TestEntity entity;
    StateComponent* c = entity.Add<StateComponent>();

    EZNode state;
    // Carries the component's data name, so it is the child that StoreState would replace.
    EZNode& earlier = ZStateValues::GetOrAddEntry(state, ZHashedString("Thing"));
    earlier.SetValue(ZHashedString("Old"), "1");

    c->StoreState(state); // writes nothing: the earlier child stays
    ASSERT_EQ(state.GetChildren().Count(), 1u);
    EXPECT_NE(state.GetChildren()[0].FindValue(ZHashedString("Old")), nullptr);

    c->write = [](EZNode& out) { ZStateValues::SetInt(out, ZHashedString("Count"), 2); };
    c->StoreState(state);
    ASSERT_EQ(state.GetChildren().Count(), 1u);
    const EZNode& child = state.GetChildren()[0];
    EXPECT_EQ(child.GetName(), ZHashedString("Thing"));
    // The old value is gone, so the child was replaced and not merged; Count lies one level
    // deeper, in the child's own "EZNode".
    EXPECT_EQ(child.GetValues().Count(), 0u);
    ASSERT_EQ(child.GetChildren().Count(), 1u);
    EXPECT_EQ(ValueText(child, "Count"), "2");
}

TEST(SerialComponent, MatchesTheGUIDOfItsEntity)
{
    TestEntity entity;
    StateComponent* c = entity.Add<StateComponent>();
    // Without a GUID component on the entity, nothing matches.
    EXPECT_FALSE(c->MatchesGUID(5));
    entity.Add<ZGUIDComponent>()->SetGUID(5);
    EXPECT_TRUE(c->MatchesGUID(5));
    EXPECT_FALSE(c->MatchesGUID(6));
}
} // namespace
