// Dialog definitions, the walk of the running tree, choices, the text of a
// step, callbacks and the loc proxy.
#include "components/DialogWorld.h"

namespace
{
// Steps are compared with this by address and not by content, so a closing step has to use this
// constant itself; a literal with the same characters would count as a text.
const char* const kEnd = "<end>";

struct Step
{
    // Handed to ShowNext as the index into the options offered by the step before, with -1 for no
    // choice. It is not used in a case's first step, which opening the dialog has already taken.
    i32 chosen;
    const char* text; // kEnd when the dialog has no more text
    std::vector<std::string> options;
    i32 counter; // the speaker's "N" afterwards; -1 not looked at
};

struct WalkCase
{
    const char* name;
    const char* dialog; // the children of the DialogProvider node
    std::vector<Step> steps;
};

class DialogProviderTest : public DialogWorld
{
protected:
    // A speaker with the counter N at 0 and the dialog, opened to a
    // listener.
    ZDialogProviderComponent* Open(const std::string& dialog)
    {
        speaker = Speaker(Counters({"N"}) + "<DialogProvider Name=\"Demo\">" + dialog + "</DialogProvider>");
        listener = Listener();
        // The qualified name is needed because this class's own Open hides the one of the base.
        DialogWorld::Open(speaker, listener);
        return ProviderOf(speaker);
    }

    // A speaker whose provider is defined only after the callbacks are in.
    ZDialogProviderComponent* Unparsed()
    {
        speaker = Speaker(Counters({"N"}));
        // No listener is made and no dialog started. A test that wants to run the dialog has to
        // set the provider's consumer and call StartDialog itself.
        return AddComponent<ZDialogProviderComponent>(speaker);
    }

    // The shape spells the tree as text: R with the dialog's name for the root, O for an option, T
    // for a text, and children in parentheses after their parent.
    static std::string Running(const ZDialogProviderComponent* p) { return Shape(p->GetRunningRoot()); }

    // Both are replaced by each new speaker and listener, and point at nothing valid once
    // DestroyLiveEntities has run.
    ZEntity* speaker = nullptr;
    ZEntity* listener = nullptr;
};

ZDialogElementGroup* MakeActionWithChild(ZDialogProviderComponent*, ZHandle, const EZNode& node,
                                         ZDialogElementGroup* parent, bool)
{
    // The new element is only returned, not added to the parent; the code that called the factory
    // puts it in the tree. The text hangs under the action, so the walk has to go into an action's
    // children to find it. Without a Say attribute the text is empty.
    ZDialogActionElement* action = new ZDialogActionElement();
    action->command = "add Self N 1";
    ZDialogTextElement* text = new ZDialogTextElement();
    text->textKey = node.FindValue(ZHashedString("Say")) ? *node.FindValue(ZHashedString("Say")) : ZString();
    text->noLoc = true;
    action->AddChild(text);
    return action;
}
} // namespace

TEST_F(DialogProviderTest, WalkShowsTextsInDocumentOrder)
{
    // Each step lists the choice, the text, the options offered and N afterwards. In the first
    // case N is 1 at "a", as only the first action has run, and 11 at "b". Where the option is
    // offered twice, the action before "second" has still run only once, so choosing the second
    // entry gives 1 + 5 = 6. For the chosen "no", N stays 0 during "own child" and becomes 7 only
    // when the option's own children run.
    const WalkCase cases[] = {
        {"actions run where they stand",
         R"(<Action Text="add Self N 1"/><Dialog Text="a" NoLoc="true"/><Action Text="add Self N 10"/>
            <Dialog Text="b" NoLoc="true"/>)",
         {{-1, "a", {}, 1}, {-1, "b", {}, 11}, {-1, kEnd, {}, 11}}},
        {"a query takes its branch; Event nodes in it make nothing",
         R"(<Query Text="N eq 0"><True><Event Name="X"/><Dialog Text="yes" NoLoc="true"/></True>
            <False><Dialog Text="no" NoLoc="true"/></False></Query>)",
         {{-1, "yes", {}, 0}, {-1, kEnd, {}, 0}}},
        {"each template reference inserts its own copy",
         R"(<TempSrc Name="greet"><Action Text="add Self N 1"/><Dialog Text="hi" NoLoc="true"/></TempSrc>
            <TempDest Name="greet"/><TempDest Name="nobody"/><TempDest Name="greet"/>)",
         {{-1, "hi", {}, 1}, {-1, "hi", {}, 2}, {-1, kEnd, {}, 2}}},
        {"options met on the way are offered with the next text",
         R"(<Option Text="x" NoLoc="true"/><Option Text="y" NoLoc="true"/><Dialog Text="q" NoLoc="true"/>
            <Option Text="late" NoLoc="true"/>)",
         {{-1, "q", {"x", "y"}, 0}, {-1, kEnd, {"late"}, 0}}},
        {"an action ending the current text's children makes the walk enter it again",
         R"(<Dialog Text="first" NoLoc="true"><Option Text="o" NoLoc="true"/><Action Text="add Self N 1"/>
            </Dialog><Dialog Text="second" NoLoc="true"/>)",
         {{-1, "first", {}, 0}, {-1, "second", {"o", "o"}, 1}, {0, kEnd, {}, 1}}},
        {"the same, choosing the second entry of the option offered twice",
         R"(<Dialog Text="first" NoLoc="true"><Option Text="o" NoLoc="true"><Action Text="add Self N 5"/>
            </Option><Action Text="add Self N 1"/></Dialog><Dialog Text="second" NoLoc="true"/>)",
         {{-1, "first", {}, 0}, {-1, "second", {"o", "o"}, 1}, {1, kEnd, {}, 6}}},
        {"a chosen option's children run after the current text's own",
         R"(<Option Text="yes" NoLoc="true"><Dialog Text="chose yes" NoLoc="true"/></Option>
            <Option Text="no" NoLoc="true"><Action Text="add Self N 7"/><Dialog Text="chose no" NoLoc="true"/>
            </Option><Dialog Text="ask" NoLoc="true"><Dialog Text="own child" NoLoc="true"/></Dialog>)",
         {{-1, "ask", {"yes", "no"}, 0}, {1, "own child", {}, 0}, {-1, "chose no", {}, 7}, {-1, kEnd, {}, 7}}},
        {"a last query with an empty branch sends the walk back to the root",
         R"(<Dialog Text="a" NoLoc="true"/><Dialog Text="b" NoLoc="true"/><Query Text="N eq 5"><True>
            <Dialog Text="never" NoLoc="true"/></True></Query>)",
         {{-1, "a", {}, 0}, {-1, "b", {}, 0}, {-1, "a", {}, 0}, {-1, "b", {}, 0}, {-1, kEnd, {}, 0}}},
        {"a chosen index that matches no entry deletes every option",
         R"(<Option Text="x" NoLoc="true"><Dialog Text="x!" NoLoc="true"/></Option>
            <Dialog Text="q" NoLoc="true"/><Dialog Text="after" NoLoc="true"/>)",
         {{-1, "q", {"x"}, 0}, {4, "after", {}, 0}, {-1, kEnd, {}, 0}}},
    };
    for (const WalkCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZDialogProviderComponent* p = Open(c.dialog);
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            SCOPED_TRACE(i);
            const Step& step = c.steps[i];
            // Opening the dialog has already shown the first text, so step 0 only looks at the
            // current element. Calling ShowNext there would skip a text.
            const bool found = i == 0 ? p->current != nullptr : p->ShowNext(step.chosen, false, false);
            EXPECT_EQ(found, step.text != kEnd);
            if (found)
            {
                EXPECT_STREQ(p->text.GetText(), step.text);
            }
            // Checked on the closing step too, because options found after the last text are still
            // offered there, like "late" above.
            EXPECT_EQ(OptionTexts(p->options), step.options);
            if (step.counter >= 0)
            {
                EXPECT_EQ(Count(speaker, "N"), step.counter);
            }
            EXPECT_EQ(p->dialogName, ZString("Demo"));
        }
        // The next case builds its own speaker, so N starts from 0 again.
        DestroyLiveEntities();
    }
}

TEST_F(DialogProviderTest, ChoiceRestoresTheSnapshotAndReshapesTheTree)
{
    ZDialogProviderComponent* p =
        Open(R"(<Option Text="keep" NoLoc="true" Default="true"><Dialog Text="kept" NoLoc="true"/></Option>
                <Option Text="drop" NoLoc="true"/><Option Text="last" NoLoc="true" Default="true"/>
                <Dialog Text="ask" NoLoc="true"><Dialog Text="own" NoLoc="true"/></Dialog>)");
    EXPECT_EQ(p->defaultOption, 2); // the later default wins
    EXPECT_EQ(Running(p), "R:Demo(O:keep(T:kept),O:drop,O:last,T:ask(T:own))");
    // A change of the speaker's values after the offer is undone by the
    // choice.
    SetTargetDatum(ZHandle::FromObject(speaker), ZHashedString("N"), ZDatum::MakeInt(9));
    // This value did not exist when the options were offered, so the choice has to remove it and
    // not just set old values back. Count gives -1 for a value that is missing.
    SetTargetDatum(ZHandle::FromObject(speaker), ZHashedString("Extra"), ZDatum::MakeInt(1));
    // Index 0 picks "keep", although the default is 2: the default is only a mark on the offer and
    // does not override the choice.
    ASSERT_TRUE(p->ShowNext(0, false, false));
    EXPECT_EQ(Count(speaker, "N"), 0);
    EXPECT_EQ(Count(speaker, "Extra"), -1);
    // The chosen option's children moved under the current text, after its
    // own; the other options are gone.
    EXPECT_EQ(Running(p), "R:Demo(T:ask(T:own,T:kept))");
    EXPECT_STREQ(p->text.GetText(), "own");
    // The parsed tree is never changed.
    EXPECT_EQ(Shape(p->GetParsedRoot()), "R:Demo(O:keep(T:kept),O:drop,O:last,T:ask(T:own))");
}

TEST_F(DialogProviderTest, TextsJoinLookUpAndFormat)
{
    // The stored string holds a backslash followed by an n, not a line break; the expected text
    // has a real one, so the lookup's result must be unescaped.
    dialogHost.strings[DialogHost::K("Strings", "Sign", "Hello")] = "Hello,\\nwanderer";
    dialogHost.localized[DialogHost::K("Other", "Sign", "Hello")] = "From a file";
    dialogHost.strings[DialogHost::K("Strings", "Sign", "Key7")] = "seven";
    dialogHost.strings[DialogHost::K("Strings", "Sign", "Press")] = "press <img>ui:s_l<img> now";
    // A text with NoStop pulls the next one into the same step. "three" has none, so the step ends
    // there and "four" stays out. NoBreak drops only the line break after its own text, which
    // gives "onetwo" and then "three" on a new line. A null text marks the case whose result holds
    // an inline code and is checked by its sizes.
    const struct
    {
        const char* dialog;
        const char* text;
    } cases[] = {
        {R"(<Dialog Text="Hello" Section="Sign"/>)", "Hello,\nwanderer"},
        {R"(<Dialog Text="Hello" Section="Sign" File="Other"/>)", "From a file"},
        {R"(<Dialog Text="Hello" Section="Sign" NoLoc="true"/>)", "Hello"},
        // The key is formatted before it is looked up.
        {R"(<Dialog Text="Key[7]" Section="Sign"/>)", "seven"},
        {R"(<Dialog Text="one" NoLoc="true" NoStop="true"/><Dialog Text="two" NoLoc="true" NoStop="true"/>
            <Dialog Text="three" NoLoc="true"/><Dialog Text="four" NoLoc="true"/>)",
         "one\ntwo\nthree"},
        {R"(<Dialog Text="one" NoLoc="true" NoStop="true" NoBreak="True"/>
            <Dialog Text="two" NoLoc="true" NoStop="true"/><Dialog Text="three" NoLoc="true"/>)",
         "onetwo\nthree"},
        // An empty text joined adds no line break.
        {R"(<Dialog Text="one" NoLoc="true" NoStop="true"/><Dialog Text="" NoLoc="true" NoStop="true"/>
            <Dialog Text="three" NoLoc="true"/>)",
         "one\nthree"},
        {R"(<Dialog Text="Press" Section="Sign"/>)", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dialog);
        ZDialogProviderComponent* p = Open(c.dialog);
        if (c.text)
            EXPECT_STREQ(p->text.GetText(), c.text);
        else
        {
            // One inline code in place of the tag: 6 + 1 + 4 characters.
            EXPECT_EQ(p->text.CharCount(), 11);
            // CharCount takes the inline code as one character while Length takes all its bytes.
            // "press " fills the bytes 0 to 5, so the code starts at byte 6.
            EXPECT_EQ(p->text.Length(), 6 + ZString::kInlineCodeSize + 4);
            EXPECT_EQ(static_cast<u8>(p->text.GetText()[6]), ZString::kInlineCodeByte);
        }
        DestroyLiveEntities();
    }
}

TEST_F(DialogProviderTest, SecondDefinitionAppendsAndRenames)
{
    ZDialogProviderComponent* p = Unparsed();
    p->Define(Node(R"(<DialogProvider Name="First"><Dialog Text="a" NoLoc="true"/></DialogProvider>)"), false);
    // A second definition adds to the same root and replaces its name. The nested provider, the
    // unknown node and the callbacks with an unregistered name or none at all must add no child
    // and must not stop the parsing.
    p->Define(Node(R"(<DialogProvider Name="Second"><Dialog Text="b" NoLoc="true"/>
                      <DialogProvider Name="Nested"><Dialog Text="c"/></DialogProvider>
                      <Unknown/><Callback Name="NoSuchFactory"/><Callback/></DialogProvider>)"),
              false);
    // Other node names define nothing.
    p->Define(Node(R"(<Dialog Text="x"/>)"), false);
    EXPECT_EQ(Shape(p->GetParsedRoot()), "R:Second(T:a,T:b)");
}

TEST_F(DialogProviderTest, ProviderWithoutDefinitionStartsNothing)
{
    ZDialogProviderComponent* p = Unparsed();
    // Starting without a parsed tree must leave no running tree behind, and asking for the next
    // text then has to report the end.
    p->StartDialog();
    EXPECT_EQ(p->GetRunningRoot(), nullptr);
    EXPECT_FALSE(p->ShowNext(0, false, false));
}

TEST_F(DialogProviderTest, CallbacksMakeElementsByFactoryOrFromACopyOfTheFallback)
{
    ZDialogTextElement fallback;
    fallback.textKey = "from the fallback";
    fallback.noLoc = true;
    // The second round uses the fallback again after the first round's entities are destroyed. Had
    // the element itself been put in a tree, it would have gone down with that tree although it
    // lives on this function's stack.
    for (int round = 0; round < 2; ++round)
    {
        ZDialogProviderComponent* p = Unparsed();
        // An entry holds a factory and a fallback element, and here each has just one of the two.
        // Both are registered before Define, which looks the names up while it builds the tree.
        p->RegisterCallback(ZHashedString("Make"), {&MakeActionWithChild, nullptr});
        p->RegisterCallback(ZHashedString("Fixed"), {nullptr, &fallback});
        p->Define(Node(R"(<DialogProvider><Callback Name="Make" Say="made"/><Callback Name="Fixed"/>
                          <Callback Name="Fixed"/></DialogProvider>)"),
                  false);
        const ZDialogRootElement* parsed = p->GetParsedRoot();
        ASSERT_EQ(parsed->children.Count(), 3u);
        // The fallback element itself is never put in a tree.
        EXPECT_NE(parsed->children[1], &fallback);
        EXPECT_NE(parsed->children[2], &fallback);
        listener = Listener();
        // Done by hand because this test does not go through Open, which otherwise joins the
        // speaker and the listener.
        p->consumer = ZHandle::FromObject(ConsumerOf(listener));
        p->StartDialog();
        // The action's child runs right after it.
        EXPECT_STREQ(p->text.GetText(), "made");
        EXPECT_EQ(Count(speaker, "N"), 1);
        ASSERT_TRUE(p->ShowNext(-1, false, false));
        EXPECT_STREQ(p->text.GetText(), "from the fallback");
        DestroyLiveEntities();
    }
    EXPECT_EQ(fallback.children.Count(), 0u);
    EXPECT_STREQ(fallback.textKey.GetText(), "from the fallback");
}

TEST_F(DialogProviderTest, SelfReferringTemplatesAreBoundedInOneStep)
{
    // In the first case each expansion leaves two more references, so the walk gets to "end" only
    // once the allowance is used up and references insert nothing. In the second each text is a
    // single character joined without a line break, so the length equals the number of texts
    // taken.
    const struct
    {
        const char* dialog;
        u32 length; // of the step's text
    } cases[] = {
        // Grows the tree with each expansion and finds no text.
        {R"(<TempSrc Name="loop"><TempDest Name="loop"/><TempDest Name="loop"/></TempSrc><TempDest Name="loop"/>
            <Dialog Text="end" NoLoc="true"/>)",
         3},
        // Each expansion brings a no-stop text that pulls in the next.
        {R"(<TempSrc Name="loop"><Dialog Text="x" NoLoc="true" NoStop="true" NoBreak="true"/>
            <TempDest Name="loop"/></TempSrc><TempDest Name="loop"/>)",
         // One text per expansion; once the references insert nothing the
         // walk goes back to the root and takes each of them again.
         2 * ZDialogProviderComponent::kMaxTemplateExpansions},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dialog);
        // The limit is already reached in here, since opening the dialog takes the first step.
        ZDialogProviderComponent* p = Open(c.dialog);
        EXPECT_EQ(static_cast<u32>(p->text.Length()), c.length);
        // The next step has its own allowance, and the dialog ends.
        while (p->ShowNext(-1, false, false))
        {
        }
        DestroyLiveEntities();
    }
}

TEST_F(DialogProviderTest, CommandThatRestartsOrDestroysTheSpeakerEndsTheStep)
{
    const struct
    {
        const char* dialog;
        const char* text; // after the second step
        bool respawned;   // the speaker is rebuilt in the deferred pass
    } cases[] = {
        // "initdialog" from inside the dialog starts it over.
        {R"(<Dialog Text="a" NoLoc="true"/><Action Text="initdialog Other"/><Dialog Text="b" NoLoc="true"/>)", "a", false},
        {R"(<Dialog Text="a" NoLoc="true"/><Query Text="N eq 0"><True><Action Text="initdialog Other"/>
            <Dialog Text="never" NoLoc="true"/></True></Query>)",
         "a", false},
        // A respawn waits until the step is over.
        {R"(<Dialog Text="a" NoLoc="true"/><Action Text="respawn Self"/><Dialog Text="b" NoLoc="true"/>)", "b", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dialog);
        speaker = Speaker(Counters({"N"}) + "<Respawn/><DialogProvider>" + std::string(c.dialog) +
                          "</DialogProvider>");
        listener = Listener();
        DialogWorld::Open(speaker, listener);
        ZDialogConsumerComponent* consumer = ConsumerOf(listener);
        // Marking the whole page as revealed makes Advance go on to the next step, where the
        // command under test runs.
        consumer->revealed = consumer->page.CharCount();
        const bool shown = consumer->Advance();
        // True in all cases: a restarted dialog shows its first text again, and a speaker due to
        // respawn is still there to show "b".
        EXPECT_TRUE(shown);
        EXPECT_STREQ(consumer->page.GetText(), c.text);
        // Kept as a handle because the deferred pass may destroy the provider; a plain pointer
        // could not tell whether it is gone.
        const ZHandle provider = ZHandle::FromObject(ProviderOf(speaker));
        RunDeferredActions();
        EXPECT_EQ(Resolve(provider) == nullptr, c.respawned);
        if (c.respawned)
        {
            EXPECT_EQ(consumer->GetProvider(), nullptr);
        }
        DestroyLiveEntities();
    }
}

TEST_F(DialogProviderTest, LocProxyRecordsSectionsOfKeys)
{
    // Both node names end up in the same component. The second has a Section but no Text
    // attribute, and its key is expected to have no section.
    ZEntity* e = Speaker(R"(<LocProxy Key="Name" Section="Bob" Text="x"/><Loc Key="NoText" Section="S"/>)");
    ZLocProxyComponent* proxy = e->GetComponent<ZLocProxyComponent>();
    ASSERT_NE(proxy, nullptr);
    ZHashedString dataName;
    proxy->GetDataName(dataName);
    EXPECT_EQ(dataName, ZHashedString("LocProxy"));
    // The key differs only in case and replaces the entry of "Name". Its Text is present but
    // empty, so it is the attribute's presence that counts and not its content.
    proxy->Define(Node(R"(<LocProxy Key="name" Section="Robert" Text=""/>)"), false);
    proxy->Define(Node(R"(<LocProxy Key="Other" Text="x"/>)"), false);
    // A null node must be accepted and change nothing.
    proxy->Define(EZNode::GetNullNode(), false);
    const struct
    {
        const char* key;
        u32 section;
    } cases[] = {
        {"Name", ZHashedString("Robert").GetValue()},
        {"NoText", 0u},
        {"Other", 0u},
        {"Unknown", 0u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(proxy->GetSection(ZHashedString(c.key)).GetValue(), c.section) << c.key;
    // An unknown key now has its entry.
    EXPECT_TRUE(proxy->sections.Contains(ZHashedString("Unknown")));
}
