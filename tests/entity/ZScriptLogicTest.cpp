/*
 * Covers script logic from a single line of text up to nested XML conditions, deferred actions and
 * operations on an entity's data. A line is split into words, the first of which names a command
 * or condition; conditions that no handler claims become comparisons of two operands looked up on
 * the entities involved. The fixture supplies one entity with data as the usual context and a
 * command that records its argument, so tests can see what ran and in which order. The later tests
 * pin down the limits on line length, word count, nesting and deferred actions per pass.
 */
#include "ScriptTestUtil.h"
#include "entity/ZScriptConditions.h"

namespace
{
class ScriptLogicTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // Handlers are asked in the order they are registered, so one that a test adds later sees
        // just the names these two decline.
        RegisterScriptConditionHandler(&EvaluateEngineScriptCondition);
        RegisterScriptCommandHandler(&RecordingHandler);
    }

    bool Condition(const char* line) { return EvaluateConditionText(ZString(line), H(&self.entity), ZHandle()); }

    DataEntity self;
};

TEST_F(ScriptLogicTest, ComparisonTable)
{
    self.Set("HP", ZDatum::MakeInt(12));
    self.Set("Speed", ZDatum::MakeFloat(12.0f));
    self.Set("Name", ZDatum::MakeString(ZString("abc")));
    self.Set("Flag", ZDatum::MakeBool(true));
    self.Set("Tag", ZDatum::MakeHashedString(ZHashedString("abc")));
    self.Set("Empty", ZDatum());
    self.Set("True", ZDatum::MakeInt(0)); // a keyword: never read as a value

    struct Case
    {
        const char* line;
        bool expected;
    };
    // The left operand's type picks the field that is read from both sides, with no conversion.
    // "HP gt 12.0" therefore compares int 12 with 0 and holds, and "Speed ge 20" compares 12.0
    // with 0.0. A word that names no datum stays a string, which is why "Nothing eq Nothing" is
    // false.
    const Case cases[] = {
        {"HP ge 10", true},
        {"HP GE 13", false},
        {"HP eq 12", true},
        {"HP eq 12.0", false}, // the float operand's int field is 0
        {"HP gt 12.0", true},
        {"HP ne 12", false},
        {"HP lt -1", false},
        {"HP le HP", true},
        {"Speed ge 20", true}, // the int operand's float field is 0
        {"Speed eq 12.0", true},
        {"Speed lt 12.5", true},
        {"Name eq abc", false}, // a left string is false for every operator
        {"Name ne abc", false},
        {"Name ne xyz", false},
        {"Nothing eq Nothing", false},
        {"Empty eq Empty", false},
        {"Flag eq True", true},
        {"Flag gt False", true},
        {"Flag eq 1", false}, // the int operand's bool field is false
        {"Tag eq Tag", true},
        {"Tag ne Tag", false},
        {"True eq True", true},
        {"true EQ TRUE", true},
        {"True eq False", false},
        {"False lt True", true},
        {"- eq 0", true}, // a lone minus reads as int 0
        {"-5 lt 0", true},
        {"-0.5 lt 0.0", true},
        {"HP is 12", false}, // no operator
        {"HP", false},       // missing words are empty: no operator
        {"HP ge", false},
        {"", false},
        {"data eq data", false}, // the "data" handler: two string operands
        {"playerxprox lt 100", false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Condition(k.line), k.expected) << k.line;
}

TEST_F(ScriptLogicTest, OperandsAreLookedUpInContextOtherThenPlayer)
{
    DataEntity other;
    DataEntity player;
    PlayerHost host;
    host.player = H(&player.entity);
    ZEntityHost::Set(&host);

    // The values tell which entity answered: A is on the context and the other, B on the other and
    // the player, C on the player alone.
    self.Set("A", ZDatum::MakeInt(1));
    other.Set("A", ZDatum::MakeInt(2));
    other.Set("B", ZDatum::MakeInt(2));
    player.Set("B", ZDatum::MakeInt(3));
    player.Set("C", ZDatum::MakeInt(3));

    struct Case
    {
        const char* word;
        u32 type;
        i32 value;
    };
    // "b" finds B because names ignore case. "D" is found nowhere, so the word itself becomes a
    // string operand whose int field stays 0.
    const Case cases[] = {{"A", kDatumInt, 1}, {"b", kDatumInt, 2}, {"C", kDatumInt, 3}, {"D", kDatumString, 0}};
    for (const Case& k : cases)
    {
        ZDatum out;
        ReadExpressionOperand(H(&self.entity), H(&other.entity), ZString(k.word), out);
        EXPECT_EQ(out.type, k.type) << k.word;
        EXPECT_EQ(out.intValue, k.value) << k.word;
    }

    ZDatum quoted;
    // Quotes mark a literal: they are stripped, and no entity is needed to read it.
    ReadExpressionOperand(ZHandle(), ZHandle(), ZString("'abc'"), quoted);
    EXPECT_EQ(quoted.type, kDatumString);
    EXPECT_STREQ(quoted.stringValue.GetText(), "abc");
}

TEST_F(ScriptLogicTest, PlayerProximityNeedsBothPositions)
{
    DataEntity player;
    PlayerHost host;
    host.player = H(&player.entity);
    ZEntityHost::Set(&host);

    ZDatum out;
    ReadExpressionOperand(H(&self.entity), ZHandle(), ZString("playerxprox"), out);
    EXPECT_EQ(out.type, kDatumNone); // no position query: left unchanged

    // The query below is a lambda without captures, so it reaches the entity through a static. The
    // assignment stands apart because a static's initializer runs just once per process, while the
    // entity is new in each run.
    static ZEntity* playerEntity = nullptr;
    playerEntity = &player.entity;
    SetScriptPositionQuery([](ZEntity* e, ZVector3& p) {
        p = e == playerEntity ? ZVector3(10, -4, 0) : ZVector3(3, 2, 0);
        return true;
    });
    ReadExpressionOperand(H(&self.entity), ZHandle(), ZString("playerxprox"), out);
    EXPECT_EQ(out.type, kDatumFloat);
    // The distance is absolute and taken per axis: 10 - 3 gives 7 for x, and -4 - 2 gives -6 for
    // y, which is read as 6.
    EXPECT_EQ(out.floatValue, 7.0f);
    ReadExpressionOperand(H(&self.entity), ZHandle(), ZString("PlayerYProx"), out);
    EXPECT_EQ(out.floatValue, 6.0f);
    // The limit needs its decimal point. The left side is a float, so a plain 5 would be compared
    // through its float field, which is 0.
    EXPECT_TRUE(Condition("playeryprox gt 5.5"));
}

TEST_F(ScriptLogicTest, CombinationLogicTable)
{
    struct Case
    {
        const char* xml;
        bool expected;
    };
    // An empty AND holds because nothing in it fails, and an empty OR fails because nothing in it
    // holds. A missing or unknown Logic is false even when its expression is true. In the last
    // case the Text on the outer element decides, and the false condition inside it does not
    // count.
    const Case cases[] = {
        {R"(<Query><Condition><Combination Logic="AND"/></Condition></Query>)", true},
        {R"(<Query><Condition><Combination Logic="OR"/></Condition></Query>)", false},
        {R"(<Query><Condition><Combination Logic="and"><Expression Text="True eq True"/>
             <Expression Text="1 lt 2"/></Combination></Condition></Query>)", true},
        {R"(<Query><Condition><Combination Logic="AND"><Expression Text="True eq True"/>
             <Expression Text="1 gt 2"/></Combination></Condition></Query>)", false},
        {R"(<Query><Condition><Combination Logic="or"><Expression Text="1 gt 2"/>
             <Expression Text="2 gt 1"/></Combination></Condition></Query>)", true},
        {R"(<Query><Condition><Combination Logic="XOR"><Expression Text="True eq True"/></Combination></Condition></Query>)", false},
        {R"(<Query><Condition><Combination><Expression Text="True eq True"/></Combination></Condition></Query>)", false},
        // A nested condition inside an expression of a combination.
        {R"(<Query><Condition><Combination Logic="AND"><Expression><Condition><Combination Logic="OR">
             <Expression Text="1 eq 1"/></Combination></Condition></Expression></Combination></Condition></Query>)", true},
        // The expression beside a combination decides alone.
        {R"(<Query><Condition><Expression Text="1 gt 2"/><Combination Logic="AND"/></Condition></Query>)", false},
        {R"(<Query><Condition><Expression/><Combination Logic="AND"/></Condition></Query>)", false},
        {R"(<Query/>)", false},
        {R"(<Query Text="1 eq 1"><Condition><Expression Text="1 eq 2"/></Condition></Query>)", true},
    };
    for (const Case& k : cases)
        EXPECT_EQ(EvaluateCondition(ElementFromXml(k.xml), ZHandle(), ZHandle()), k.expected) << k.xml;
}

TEST_F(ScriptLogicTest, CombinationStopsAtTheFirstDecidingExpression)
{
    static i32 asked = 0;
    // The static keeps its value if the test is repeated in one process, so it is set back here.
    asked = 0;
    RegisterScriptConditionHandler([](bool& result, const ZHashedString& name, ZArray<ZString>& words, ZHandle,
                                      ZHandle) {
        if (name != ZHashedString("probe"))
            return false;
        ++asked;
        result = ScriptWord(words, 1).EqualsNoCase("yes");
        return true;
    });
    EXPECT_FALSE(EvaluateCondition(ElementFromXml(R"(<Q><Condition><Combination Logic="AND">
        <Expression Text="probe no"/><Expression Text="probe yes"/></Combination></Condition></Q>)"),
                                   ZHandle(), ZHandle()));
    // The first expression is already false, so AND does not ask "probe yes".
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(EvaluateCondition(ElementFromXml(R"(<Q><Condition><Combination Logic="OR">
        <Expression Text="probe yes"/><Expression Text="probe no"/></Combination></Condition></Q>)"),
                                  ZHandle(), ZHandle()));
    // The counter runs on from 1, so 2 means that OR asked a single expression.
    EXPECT_EQ(asked, 2);
}

TEST_F(ScriptLogicTest, TargetWords)
{
    DataEntity other;
    DataEntity player;
    PlayerHost host;
    host.player = H(&player.entity);
    ZEntityHost::Set(&host);
    // Context given as a component: its entity is the target.
    const ZHandle ctx = H(self.data);
    const ZHandle oth = H(&other.entity);

    struct Case
    {
        const char* word;
        ZEntity* expected;
    };
    // No allegiance query is set in this test, and without one both Enemy and Friend give the
    // other entity.
    const Case cases[] = {{"Self", &self.entity},     {"context", &self.entity}, {"OTHER", &other.entity},
                          {"Player", &player.entity}, {"World", nullptr},        {"Nobody", nullptr},
                          {"Enemy", &other.entity},   {"Friend", &other.entity}};
    for (const Case& k : cases)
        EXPECT_EQ(ResolveTargetEntity(ZHashedString(k.word).GetValue(), ctx, oth), k.expected) << k.word;

    // A missing other gives null; the player that the host knows is not used in its place.
    EXPECT_EQ(ResolveTargetEntity(ZHashedString("Other").GetValue(), ctx, ZHandle()), nullptr);
}

TEST_F(ScriptLogicTest, EnemyAndFriendFollowAllegiance)
{
    DataEntity other;
    // Statics again, because the query lambda cannot capture. Both arrays share an index:
    // allegiance[i] belongs to entities[i].
    static i32 allegiance[2];
    static ZEntity* entities[2];
    entities[0] = &self.entity;
    entities[1] = &other.entity;
    SetScriptAllegianceQuery([](ZRTTIBase* object, i32& out) {
        for (i32 i = 0; i < 2; ++i)
        {
            if (ComponentCast<ZEntity>(object) == entities[i] && allegiance[i] >= 0)
            {
                out = allegiance[i];
                return true;
            }
        }
        return false;
    });

    struct Case
    {
        i32 mine, theirs; // -1: no allegiance component
        bool enemy, friendly;
    };
    // Different allegiances make an enemy and equal ones a friend. If either side has none, both
    // words resolve, so Enemy is not simply the opposite of Friendly.
    const Case cases[] = {{1, 2, true, false}, {1, 1, false, true}, {-1, 1, true, true}, {1, -1, true, true}};
    for (const Case& k : cases)
    {
        allegiance[0] = k.mine;
        allegiance[1] = k.theirs;
        const ZHandle ctx = H(&self.entity);
        const ZHandle oth = H(&other.entity);
        EXPECT_EQ(ResolveTargetEntity(ZHashedString("Enemy").GetValue(), ctx, oth) != nullptr, k.enemy);
        EXPECT_EQ(ResolveTargetEntity(ZHashedString("Friendly").GetValue(), ctx, oth) != nullptr, k.friendly);
    }
}

TEST_F(ScriptLogicTest, DeferredActionsRunOnceAtTheNextStep)
{
    DeferAction(ZString("rec one"), ZHandle(), ZHandle());
    DeferAction(ZString("rec two"), ZHandle(), ZHandle());
    EXPECT_TRUE(Recorded().empty());
    RunDeferredActions();
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(GetDeferredActions().Count(), 0u);
    // The first pass emptied the queue, so this one adds nothing to the two records.
    RunDeferredActions();
    EXPECT_EQ(Recorded().size(), 2u);
}

// An action deferred while the queue runs runs in the same pass.
bool DeferringHandler(const ZHashedString& name, ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    if (name != ZHashedString("later"))
        return false;
    // The new action joins the end of the queue, behind those already waiting.
    DeferAction(ZString("rec ") + ScriptWord(words, 1), context, other);
    return true;
}

TEST_F(ScriptLogicTest, ActionsDeferredDuringThePassRunInThatPass)
{
    RegisterScriptCommandHandler(&DeferringHandler);
    DeferAction(ZString("later inner"), ZHandle(), ZHandle());
    DeferAction(ZString("rec outer"), ZHandle(), ZHandle());
    RunDeferredActions();
    // "later inner" ran first, but its action was queued behind "rec outer", so "inner" is
    // recorded last.
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"outer", "inner"}));
    EXPECT_EQ(GetDeferredActions().Count(), 0u);
}

// An action that defers itself again would hold the step forever; one pass
// runs a bounded number and the rest wait.
bool ForeverHandler(const ZHashedString& name, ZArray<ZString>&, ZHandle context, ZHandle other)
{
    if (name != ZHashedString("again"))
        return false;
    Recorded().push_back("again");
    DeferAction(ZString("again"), context, other);
    return true;
}

TEST_F(ScriptLogicTest, SelfDeferringActionIsBoundedPerPass)
{
    RegisterScriptCommandHandler(&ForeverHandler);
    DeferAction(ZString("again"), ZHandle(), ZHandle());
    RunDeferredActions();
    // Each run records once and queues itself once. When the pass stops at the limit, exactly the
    // action queued by the last run is left.
    EXPECT_EQ(Recorded().size(), kMaxDeferredPerPass);
    EXPECT_EQ(GetDeferredActions().Count(), 1u);
    // The leftover action stays queued. With the handlers gone, nothing would accept it if the
    // queue were run again.
    GetScriptCommandHandlers().Clear();
}

// Words of a short line never come from the line before it.
bool WordProbe(const ZHashedString& name, ZArray<ZString>& words, ZHandle, ZHandle)
{
    if (name != ZHashedString("probe"))
        return false;
    std::string seen;
    // Reads three arguments however short the line is; ScriptWord gives an empty string past the
    // last word.
    for (u32 i = 1; i < 4; ++i)
        seen += std::string("[") + ScriptWord(words, i).GetText() + "]";
    // The slots a longer line used are emptied too.
    for (u32 i = words.Count(); i < words.Capacity(); ++i)
        seen += words.Data()[i].IsEmpty() ? "" : "!";
    Recorded().push_back(seen);
    return true;
}

TEST_F(ScriptLogicTest, ShortLinesReadMissingWordsAsEmpty)
{
    RegisterScriptCommandHandler(&WordProbe);
    RunActionNow(ZString("probe a b c"), ZHandle(), ZHandle());
    RunActionNow(ZString("probe x"), ZHandle(), ZHandle());
    RunActionNow(ZString("probe"), ZHandle(), ZHandle());
    // A "!" in one of these would mean that a slot past the word count still held text from a
    // longer line.
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"[a][b][c]", "[x][][]", "[][][]"}));

    self.Set("HP", ZDatum::MakeInt(12));
    // The full comparison comes first on purpose: if its words lingered, the two short lines below
    // would read "ge 10" or "10" from it and hold.
    EXPECT_TRUE(Condition("HP ge 10"));
    EXPECT_FALSE(Condition("HP"));
    EXPECT_FALSE(Condition("HP ge"));
}

TEST_F(ScriptLogicTest, OverlongLinesAreNotRun)
{
    std::string longLine = "rec " + std::string(kMaxScriptLineBytes, 'a');
    RunActionNow(ZString(longLine.c_str()), ZHandle(), ZHandle());
    // The name counts as a word, so "rec" and kMaxScriptWords arguments are one too many.
    std::string manyWords = "rec";
    for (u32 i = 0; i < kMaxScriptWords; ++i)
        manyWords += " w";
    RunActionNow(ZString(manyWords.c_str()), ZHandle(), ZHandle());
    EXPECT_TRUE(Recorded().empty());
    // The limit applies to the raw text: "1 eq 1" alone would hold, but the trailing spaces make
    // the line too long, and a refused condition is false.
    EXPECT_FALSE(EvaluateConditionText(ZString(("1 eq 1 " + std::string(kMaxScriptLineBytes, ' ')).c_str()),
                                       ZHandle(), ZHandle()));

    // Cuts one " w", which is two characters, leaving the name and kMaxScriptWords - 1 arguments.
    manyWords.resize(manyWords.size() - 2); // exactly the limit
    RunActionNow(ZString(manyWords.c_str()), ZHandle(), ZHandle());
    EXPECT_EQ(Recorded().size(), 1u);
}

// A command that runs itself again ends at the nesting limit.
bool RecursiveHandler(const ZHashedString& name, ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    if (name != ZHashedString("deeper"))
        return false;
    Recorded().push_back(ScriptWord(words, 1).GetText());
    // At the depth limit this call returns without running anything, which is what ends the
    // recursion.
    RunActionNow(ZString("deeper again"), context, other);
    // This level's words are its own, whatever ran meanwhile.
    Recorded().push_back(std::string("back ") + ScriptWord(words, 1).GetText());
    return true;
}

TEST_F(ScriptLogicTest, NestedActionsAreBoundedAndKeepTheirWords)
{
    RegisterScriptCommandHandler(&RecursiveHandler);
    RunActionNow(ZString("deeper first"), ZHandle(), ZHandle());
    // Each level records once on the way down and once on the way back, hence twice the depth. The
    // outermost level finishes last, so "back first" shows that its words survived the nested
    // lines. The assertion has to stop the test on a mismatch, since front and back need a list
    // that is not empty.
    ASSERT_EQ(Recorded().size(), 2 * kMaxScriptDepth);
    EXPECT_EQ(Recorded().front(), "first");
    EXPECT_EQ(Recorded().back(), "back first");
}

TEST_F(ScriptLogicTest, TargetDataOperations)
{
    const ZHandle t = H(&self.entity);
    const ZHashedString n("Coins");
    ZDatum out;

    // Returns true both when it creates the datum and when it finds one; the value read back tells
    // the two apart.
    EXPECT_TRUE(InitTargetDatum(t, n, ZDatum::MakeInt(5)));
    EXPECT_TRUE(InitTargetDatum(t, n, ZDatum::MakeInt(9))); // exists: unchanged
    ASSERT_TRUE(GetTargetDatum(t, n, out));
    EXPECT_EQ(out.intValue, 5);

    // Starting from 5: adding 2 gives 7, subtracting 1 gives 6, the maximum with 10 gives 10 and
    // the minimum with 8 gives 8.
    EXPECT_TRUE(AddToTargetDatum(t, n, ZDatum::MakeInt(2)));
    EXPECT_TRUE(SubtractFromTargetDatum(t, n, ZDatum::MakeInt(1)));
    EXPECT_TRUE(MaxTargetDatum(t, n, ZDatum::MakeInt(10)));
    EXPECT_TRUE(MinTargetDatum(t, n, ZDatum::MakeInt(8)));
    GetTargetDatum(t, n, out);
    EXPECT_EQ(out.intValue, 8);

    // Arithmetic needs an existing datum, whereas SetTargetDatum creates the one it is given.
    EXPECT_FALSE(AddToTargetDatum(t, ZHashedString("Missing"), ZDatum::MakeInt(1)));
    EXPECT_TRUE(SetTargetDatum(t, ZHashedString("Fresh"), ZDatum::MakeFloat(1.5f)));
    EXPECT_TRUE(ClearTargetData(t));
    EXPECT_EQ(self.data->GetData().Count(), 0u);

    TestEntity bare;
    // An entity without a data component refuses writes and clearing; none is added for it.
    EXPECT_FALSE(SetTargetDatum(H(&bare), n, ZDatum::MakeInt(1)));
    EXPECT_FALSE(ClearTargetData(H(&bare)));
    EXPECT_FALSE(GetTargetDatum(ZHandle(), n, out));
    // The target may also be given as the data component itself, which is then returned as it is.
    EXPECT_EQ(GetTargetDataComponent(H(self.data)), self.data);
}
} // namespace
