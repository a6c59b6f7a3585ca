/*
 * Checks how a defined component turns XML events into script commands. Define collects the
 * messages of each named event, FireEvent delivers them in order, and an Action hands its text to
 * the registered command handlers, while a Query picks branches by the result of its condition.
 * The recording handler notes each "rec" line, so a test compares the list of lines with the
 * expected order. Deferred actions reach that list only once the queue is run.
 */
#include <cmath>

#include "ScriptTestUtil.h"
#include "entity/ZDefinedComponent.h"

namespace
{
class DefinedComponentTest : public ScriptTest
{
protected:
    // The base SetUp empties the handler lists, so the registration has to come after it.
    void SetUp() override
    {
        ScriptTest::SetUp();
        RegisterScriptCommandHandler(&RecordingHandler);
    }

    // Each call adds a component to the fixture's entity, which also deletes it; the returned
    // pointer is good only until then.
    ZDefinedComponent* Define(const char* xml)
    {
        ZDefinedComponent* c = entity.Add<ZDefinedComponent>();
        c->Define(NodeFromXml(xml), false);
        return c;
    }

    // The component's own handle goes along as the context, which is what lets a command find its
    // way back to the entity.
    void Fire(ZDefinedComponent* c, const char* event) { c->FireEvent(ZHashedString(event), H(c), ZHandle()); }

    TestEntity entity;
};

// "OnTouch" and "ontouch" are one name, so their actions run as A, B, C, D. An event without a
// name and an element that is not an Event are left out.
TEST_F(DefinedComponentTest, EventsOfOneNameMergeInDefinitionOrder)
{
    ZDefinedComponent* c = Define(R"(
        <Event Name="OnTouch"><Action Text="rec A"/><Action Text="rec B"/></Event>
        <Event><Action Text="rec never"/></Event>
        <Other Name="OnTouch"><Action Text="rec never"/></Other>
        <Event Name="ontouch"><Action Text="rec C"/><Action Text="rec D"/></Event>)");
    EXPECT_EQ(c->GetEvents().Count(), 1u);

    Fire(c, "OnTouch");
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"A", "B", "C", "D"}));

    // Firing an unknown name runs nothing and must not create an empty event either.
    Fire(c, "OnMissing");
    EXPECT_EQ(Recorded().size(), 4u);
    EXPECT_EQ(c->GetEvents().Count(), 1u);
}

// The new actions are added behind the existing ones rather than replacing them, even when the
// nodes are marked as saved state.
TEST_F(DefinedComponentTest, SecondDefineAppendsToTheEvent)
{
    ZDefinedComponent* c = Define(R"(<Event Name="E"><Action Text="rec 1"/></Event>)");
    c->Define(NodeFromXml(R"(<Event Name="E"><Action Text="rec 2"/></Event>)"), true);
    Fire(c, "E");
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"1", "2"}));
}

TEST_F(DefinedComponentTest, DeferRunsOnlyForTheWordTrue)
{
    struct Case
    {
        const char* defer; // null: no attribute
        bool deferred;
    };
    const Case cases[] = {{"true", true}, {"TRUE", true}, {"True", true}, {"yes", false}, {"1", false},
                          {"", false},    {nullptr, false}};
    for (const Case& k : cases)
    {
        // Reset also removes the handlers, so the recording one is registered again for each case.
        Reset();
        RegisterScriptCommandHandler(&RecordingHandler);
        EZNode action = ElementFromXml(R"(<Action Text="rec x"/>)");
        if (k.defer)
            action.SetValue(ZHashedString("Defer"), k.defer);
        ZDefinedComponent::RunAction(action, ZHandle(), ZHandle());
        EXPECT_EQ(Recorded().size(), k.deferred ? 0u : 1u) << (k.defer ? k.defer : "(none)");
        EXPECT_EQ(GetDeferredActions().Count(), k.deferred ? 1u : 0u);
        // Afterwards each case has exactly one line: a deferred action has now run, and an
        // immediate one has not run twice.
        RunDeferredActions();
        EXPECT_EQ(Recorded().size(), 1u);
    }
}

// All branches that match the result are delivered, not just the first. The nested query runs in
// its place inside the second True branch, so "nested" comes before "after". A query without a
// matching branch delivers nothing.
TEST_F(DefinedComponentTest, QueryDeliversEveryBranchOfTheResultInOrder)
{
    ZDefinedComponent* c = Define(R"(
        <Event Name="Yes">
          <Query Text="True eq True">
            <True><Action Text="rec t1"/></True>
            <False><Action Text="rec f"/></False>
            <True><Action Text="rec t2"/>
              <Query Text="1 gt 2"><True><Action Text="rec never"/></True><False><Action Text="rec nested"/></False></Query>
            </True>
          </Query>
          <Action Text="rec after"/>
        </Event>
        <Event Name="No">
          <Query><Condition><Expression Text="True eq False"/></Condition>
            <True><Action Text="rec t"/></True><False><Action Text="rec f"/></False></Query>
          <Query Text="True eq False"><True><Action Text="rec no branch"/></True></Query>
        </Event>)");
    Fire(c, "Yes");
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"t1", "t2", "nested", "after"}));
    Recorded().clear();
    Fire(c, "No");
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"f"}));
}

TEST_F(DefinedComponentTest, UnknownMessageIsSkippedAndTheEventGoesOn)
{
    ZDefinedComponent* c = Define(R"(<Event Name="E"><Wait Time="1"/><Action Text="rec next"/></Event>)");
    // False means that the element's name is not a known message. An Action counts as handled even
    // without any text.
    EXPECT_FALSE(c->HandleMessage(ElementFromXml("<Wait/>"), ZHandle(), ZHandle()));
    EXPECT_TRUE(c->HandleMessage(ElementFromXml("<Action/>"), ZHandle(), ZHandle()));
    Fire(c, "E");
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"next"}));
}

// A message that destroys the delivering component (a respawn does) ends
// the delivery: nothing reads the freed component or its events.
bool DeleteComponentsHandler(const ZHashedString& name, ZArray<ZString>&, ZHandle context, ZHandle)
{
    // Returning false passes the command on, so this handler and the recording one can share the
    // list.
    if (name != ZHashedString("wipe"))
        return false;
    // The context is the component's handle; the cast leads from it to the owning entity.
    if (ZEntity* e = ComponentCast<ZEntity>(ResolveHandle(context)))
        e->DeleteComponents();
    return true;
}

// The "rec gone" lines sit at the three places where delivery could wrongly go on: the same
// branch, the next matching branch and the rest of the event. After Fire the pointer c is dead, so
// the last check asks the entity instead.
TEST_F(DefinedComponentTest, DeliveryStopsWhenAMessageDestroysTheComponent)
{
    RegisterScriptCommandHandler(&DeleteComponentsHandler);
    ZDefinedComponent* c = Define(R"(
        <Event Name="E"><Action Text="rec before"/>
          <Query Text="True eq True"><True><Action Text="wipe"/><Action Text="rec gone"/></True>
                                     <True><Action Text="rec gone"/></True></Query>
          <Action Text="rec gone"/></Event>)");
    Fire(c, "E");
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"before"}));
    EXPECT_EQ(entity.GetComponent<ZDefinedComponent>(), nullptr);
}

// ReadVector starts from zero, while ReadVectorInto overwrites only the components that are given,
// so a scale of (1, 1, 1) keeps its x and z.
TEST(DefinedComponentReaders, VectorScaleAndRotation)
{
    const EZNode y = ElementFromXml(R"(<P Y="2.5"/>)");
    const ZVector3 v = ZDefinedComponent::ReadVector(y);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 2.5f);
    EXPECT_EQ(v.z, 0.0f);

    ZVector3 s(1, 1, 1);
    ZDefinedComponent::ReadVectorInto(s, y);
    EXPECT_EQ(s.x, 1.0f);
    EXPECT_EQ(s.y, 2.5f);
    EXPECT_EQ(s.z, 1.0f);

    // The angle is in radians and the axis is normalised: half of 3.14159 gives w near 0, and the
    // Z of 5 becomes 1.
    const ZQuaternion q = ZDefinedComponent::ReadRotation(ElementFromXml(R"(<R Angle="3.14159"><Axis Z="5"/></R>)"));
    EXPECT_NEAR(q.w, 0.0f, 1e-5f);
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.y, 0.0f, 1e-6f);
    EXPECT_NEAR(q.z, 1.0f, 1e-5f);

    // Without an axis the vector part stays zero and only w = cos(0.5), about 0.878, is filled in.
    const ZQuaternion noAxis = ZDefinedComponent::ReadRotation(ElementFromXml(R"(<R Angle="1"/>)"));
    EXPECT_NEAR(noAxis.w, std::cos(0.5f), 1e-6f);
    EXPECT_EQ(noAxis.x, 0.0f);
    EXPECT_EQ(noAxis.y, 0.0f);
    EXPECT_EQ(noAxis.z, 0.0f);
}
} // namespace
