/*
 * Checks how script commands and conditions are handed down a list of registered handlers. Small
 * handlers note that they were asked in one shared list, so a test compares the order of asking as
 * well as the answer. A command stops at the first handler that accepts it; a condition does the
 * same, and a line that all handlers decline is evaluated as a comparison. The last test uses the
 * engine's own condition handler, whose component tests are replaceable callbacks that have to be
 * reset afterwards.
 */
#include "ScriptTestUtil.h"
#include "entity/ZScriptConditions.h"

namespace
{
// The handlers are plain functions without a state argument, so they record through this static
// list. It outlives a test and must be emptied before each run that is compared.
std::vector<std::string>& Asked()
{
    static std::vector<std::string> asked;
    return asked;
}

// Knows "a" only.
bool First(const ZHashedString& name, ZArray<ZString>&, ZHandle, ZHandle)
{
    Asked().push_back("first");
    return name == ZHashedString("a");
}

// Knows "a" and "b".
bool Second(const ZHashedString& name, ZArray<ZString>&, ZHandle, ZHandle)
{
    Asked().push_back("second");
    return name == ZHashedString("a") || name == ZHashedString("b");
}

// The return value says whether the name is known; the answer itself goes into result.
bool FirstCondition(bool& result, const ZHashedString& name, ZArray<ZString>&, ZHandle, ZHandle)
{
    Asked().push_back("first");
    if (name != ZHashedString("never"))
        return false;
    // Answering false is not the same as declining: the search ends here, so SecondCondition is
    // not asked about "never" although it knows the word.
    result = false;
    return true;
}

bool SecondCondition(bool& result, const ZHashedString& name, ZArray<ZString>& words, ZHandle, ZHandle)
{
    Asked().push_back("second");
    if (name != ZHashedString("always") && name != ZHashedString("never"))
        return false;
    // Word 0 is the name itself, so "always" alone holds and "ALWAYS but" does not.
    result = ScriptWord(words, 1).IsEmpty();
    return true;
}

class ScriptHandlersTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        Asked().clear();
    }
};

TEST_F(ScriptHandlersTest, CommandsAreOfferedInTurnUntilOneAccepts)
{
    RegisterScriptCommandHandler(&First);
    // A null handler is stored and counted like the others, so dispatch has to step over it to
    // reach Second.
    RegisterScriptCommandHandler(nullptr);
    RegisterScriptCommandHandler(&Second);
    EXPECT_EQ(GetScriptCommandHandlers().Count(), 3u);

    struct Case
    {
        const char* line;
        std::vector<std::string> asked;
        bool accepted;
    };
    // "a" stops at First although Second knows it too, and "B" matches "b" because hashed names
    // ignore case.
    const Case cases[] = {{"a 1", {"first"}, true},
                          {"B", {"first", "second"}, true},
                          {"c", {"first", "second"}, false}};
    for (const Case& k : cases)
    {
        Asked().clear();
        ZArray<ZString> words;
        ZTokenizer::Tokenize(ZString(k.line), words);
        EXPECT_EQ(RunScriptCommand(ZHashedString(words[0].GetText()), words, ZHandle(), ZHandle()), k.accepted)
            << k.line;
        EXPECT_EQ(Asked(), k.asked) << k.line;
    }
}

TEST_F(ScriptHandlersTest, ConditionsAreOfferedInTurnBeforeTheComparison)
{
    // No handler: every line is a comparison.
    EXPECT_TRUE(EvaluateConditionText(ZString("2 gt 1"), ZHandle(), ZHandle()));
    // Without a handler "always" is just a comparison that lacks its operator, which is false.
    EXPECT_FALSE(EvaluateConditionText(ZString("always"), ZHandle(), ZHandle()));

    RegisterScriptConditionHandler(&FirstCondition);
    RegisterScriptConditionHandler(nullptr);
    RegisterScriptConditionHandler(&SecondCondition);

    struct Case
    {
        const char* line;
        bool result;
        std::vector<std::string> asked;
    };
    const Case cases[] = {{"never", false, {"first"}},
                          {"always", true, {"first", "second"}},
                          {"ALWAYS but", false, {"first", "second"}},
                          {"2 gt 1", true, {"first", "second"}}};
    for (const Case& k : cases)
    {
        Asked().clear();
        EXPECT_EQ(EvaluateConditionText(ZString(k.line), ZHandle(), ZHandle()), k.result) << k.line;
        EXPECT_EQ(Asked(), k.asked) << k.line;
    }

    // A handler that answers false leaves the result alone.
    bool result = true;
    ZArray<ZString> words;
    EXPECT_FALSE(EvaluateScriptCondition(result, ZHashedString("other"), words, ZHandle(), ZHandle()));
    EXPECT_TRUE(result);
}

TEST_F(ScriptHandlersTest, EngineConditions)
{
    RegisterScriptConditionHandler(&EvaluateEngineScriptCondition);
    DataEntity self;
    self.Set("data", ZDatum::MakeInt(3));
    const ZHandle ctx = H(&self.entity);

    // Tests of the components of the layers above: none installed yet.
    EXPECT_FALSE(EvaluateConditionText(ZString("canmove"), ctx, ZHandle()));
    EXPECT_FALSE(EvaluateConditionText(ZString("canspawn"), ctx, ZHandle()));
    EXPECT_FALSE(EvaluateConditionText(ZString("facingplayer"), ctx, ZHandle()));

    // The order is canspawn, canmove, facingplayer. The null in the middle keeps canmove false
    // while its neighbours answer.
    ZScriptConditions::SetComponentTests([](ZArray<ZString>&, ZHandle, ZHandle) { return true; }, nullptr,
                                         [](ZArray<ZString>&, ZHandle c, ZHandle) { return c.GetId() != 0; });
    struct Case
    {
        const char* line;
        bool expected;
    };
    const Case cases[] = {
        {"CanSpawn", true},      {"canmove", false},       {"facingplayer", true},
        {"data eq 3", true},     {"data lt 3", false},     {"data eq data", true},
        {"data", false},         {"datax eq datax", false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(EvaluateConditionText(ZString(k.line), ctx, ZHandle()), k.expected) << k.line;
    // The installed test wants a context with a nonzero id, which a null handle does not have.
    EXPECT_FALSE(EvaluateConditionText(ZString("facingplayer"), ZHandle(), ZHandle()));
    // The callbacks are static state, so they would otherwise still answer in later tests.
    ZScriptConditions::SetComponentTests(nullptr, nullptr, nullptr);

    // The handler knows only its four words.
    bool result = true;
    ZArray<ZString> words;
    EXPECT_FALSE(EvaluateEngineScriptCondition(result, ZHashedString("spawn"), words, ctx, ZHandle()));
    EXPECT_TRUE(result);
}
} // namespace
