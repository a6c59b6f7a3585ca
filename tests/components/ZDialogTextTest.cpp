// Placeholders in dialog texts: every form, brackets left open, values not
// scanned again, and formats from string tables checked before use.
#include <cmath>
#include <limits>

#include "components/DialogWorld.h"
#include "components/ZDialogText.h"
#include "input/ZControlMap.h"

namespace
{
// Fixture with a speaker that owns the values and a listener that owns only L, so a test can tell
// whose data a placeholder was read from.
class DialogTextTest : public DialogWorld
{
protected:
    void SetUp() override
    {
        DialogWorld::SetUp();
        // The trailing spaces here and in the minutes format are all that separates the parts:
        // 3725 seconds become "1h 02m 05s".
        dialogHost.localized[DialogHost::K("General", "DialogHints", "Hours")] = "%dh ";
        dialogHost.localized[DialogHost::K("General", "DialogHints", "Minutes")] = "%02dm ";
        dialogHost.localized[DialogHost::K("General", "DialogHints", "Seconds")] = "%02ds";
        dialogHost.strings[DialogHost::K("Strings", "Bob", "Greeting")] = "Hi there";
        // S holds a placeholder in its own value, to show that inserted text is not expanded
        // again. V has a type the formatter gives no text for, so it reports a missing name.
        speaker = Speaker(R"(<Data><Datum Name="I" Type="Int" Value="12"/><Datum Name="J" Type="Int" Value="14"/>
            <Datum Name="Z" Type="Int" Value="0"/><Datum Name="Neg" Type="Int" Value="-3"/>
            <Datum Name="F" Type="Float" Value="3725.9"/><Datum Name="B" Type="Bool" Value="yes"/>
            <Datum Name="S" Type="String" Value="a [I] b"/><Datum Name="H" Type="HashedString" Value="Hero"/>
            <Datum Name="V" Type="Vec3" Value="1 2 3"/></Data>
            <LocProxy Key="Greeting" Section="Bob" Text="x"/><DialogProvider/>)");
        listener = Entity(R"(<Entity><Data><Datum Name="L" Type="Int" Value="7"/></Data><DialogConsumer/></Entity>)");
        provider = ProviderOf(speaker);
        // Brackets are expanded only while the provider has a consumer. Without this line each
        // "[...]" would come back as written.
        provider->consumer = ZHandle::FromObject(ConsumerOf(listener));
    }

    // FormatDialogText edits its string in place, so the text is copied first. The result is built
    // from the length rather than up to a terminator, so every byte of an inline code is compared.
    // The provider may be null.
    std::string Format(ZDialogProviderComponent* p, const char* text)
    {
        ZString s(text);
        FormatDialogText(p, s);
        return std::string(s.GetText(), static_cast<size_t>(s.Length()));
    }

    ZEntity* speaker = nullptr;
    ZEntity* listener = nullptr;
    ZDialogProviderComponent* provider = nullptr;
};

// An inline code's bytes for the tag fields.
std::string Code(const char* set, const char* cell, bool literal)
{
    // Lets ParseMarkup produce the expected bytes, so no test spells out the encoding. Code("ui",
    // "s_l", true) parses "<img>ui:s_l:no<img>".
    const ZString code = ZString::ParseMarkup(ZString((std::string("<img>") + set + ":" + cell +
                                                       (literal ? ":no" : "") + "<img>").c_str()));
    return std::string(code.GetText(), static_cast<size_t>(code.Length()));
}
} // namespace

TEST_F(DialogTextTest, PlaceholdersOfEveryForm)
{
    // An unlisted conversion is plain text: "[I:abc]" gives "abc", while an empty format gives the
    // default "12". Roman numerals have no zero or negatives, so Z and Neg leave nothing between
    // the bars. F prints as 3725.899902 because a 32-bit float cannot hold 3725.9 exactly. A name
    // in neither data set is reported in the text, but an unknown control group simply vanishes.
    const struct
    {
        const char* text;
        // Owns its bytes, because some entries are temporaries returned by Code.
        std::string expected;
    } cases[] = {
        {"I have [I] coins.", "I have 12 coins."},
        {"[I:%03d]", "012"},
        {"[I:%x] [I:%+5d] [I:%%%d%%] [I:abc] [I:]", "c   +12 %12% abc 12"},
        {"[J:roman] [Z:roman]|[Neg:ROMAN]|", "XIV ||"},
        {"[F:time]", "1h 02m 05s"},
        {"[F] [F:%.1f] [F:%e]", "3725.899902 3725.9 3.725900e+03"},
        {"[B] [H] [L]", "true Hero 7"},
        {"[\"quoted\"] [5] [2.5:%.2f] [True]", "quoted 5 2.50 true"},
        // A value that holds a placeholder is not scanned again.
        {"[S]!", "a [I] b!"},
        {"[V]", "['V' not found]"},
        {"[Greeting:loc], [Greeting:LOC]", "Hi there, Hi there"},
        // A key the proxy does not list is looked up in section 0.
        {"[Nobody:loc]", "<missing>"},
        // Two opening brackets: the name starts with the second.
        {"[[I] and [I]", "[I and 12"},
        {"open [I", "open [I"},
        {"[I] {open", "12 {open"},
        {"{img:ui:s_l:no}!", Code("ui", "s_l", true) + "!"},
        {"{IMG:xbox:a}", Code("xbox", "a", false)},
        // Not a set and a cell: left as written.
        {"{img:lonely} {img}", "{img:lonely} "},
        {"{NoSuchGroup:Jump}.", "."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(provider, c.text), c.expected) << c.text;
}

TEST_F(DialogTextTest, HostileFormatsShowTheDefaultForm)
{
    // Each format would read an argument of another type or size, read more or fewer than the one
    // passed, write through a pointer, or pad without a sensible limit. The whole format is then
    // dropped and the value printed as "12".
    const char* const integerFormats[] = {"%s",  "%n",    "%d%d",  "%*d",   "%.*d", "%ld",     "%lld", "%zd",
                                          "%jd", "%1$d",  "%999d", "%.99d", "%f",   "%c",      "%p",   "%",
                                          "%-",  "%5.2",  "%Ld",   "%qd",   "%td",  "%d %n%d", "%lc"};
    for (const char* format : integerFormats)
        EXPECT_EQ(Format(provider, (std::string("[I:") + format + "]").c_str()), "12") << format;
    // The float list mirrors the integer one. A length that fits one kind does not fit the other:
    // "%hf" is refused here, while "%-4hd" is accepted for an integer below.
    const char* const floatFormats[] = {"%d", "%Lf", "%s", "%f%f", "%*f", "%n", "%.100f", "%hf"};
    for (const char* format : floatFormats)
        EXPECT_EQ(Format(provider, (std::string("[F:") + format + "]").c_str()), "3725.899902") << format;
    // Flags, width, precision, "%%" and a harmless length are fine.
    EXPECT_EQ(Format(provider, "[I:%-4hd|] [F:%lf] [F:%08.2f]"), "12  | 3725.899902 03725.90");

    // The localized time formats are checked the same way.
    dialogHost.localized[DialogHost::K("General", "DialogHints", "Hours")] = "%n%s";
    dialogHost.localized[DialogHost::K("General", "DialogHints", "Minutes")] = ":%f:";
    // Each part falls back alone. Hours give "1", minutes give "2" with their colons dropped too,
    // and the intact seconds format gives "05s", which join to "1205s".
    EXPECT_EQ(Format(provider, "[F:time]"), "1205s");
}

TEST_F(DialogTextTest, TimeOfValuesOutsideTheIntegerRangeIsClamped)
{
    dialogHost.localized[DialogHost::K("General", "DialogHints", "Hours")] = "%d:";
    dialogHost.localized[DialogHost::K("General", "DialogHints", "Minutes")] = "%d:";
    dialogHost.localized[DialogHost::K("General", "DialogHints", "Seconds")] = "%d";
    // The seconds are cut toward zero and then split, so a negative time has a minus sign on each
    // nonzero part. The upper limit is 2147483647: 596523 hours leave 847 seconds, which is 14
    // minutes and 7 seconds. The lower limit is one further from zero, hence -8. NaN counts as
    // zero.
    const struct
    {
        f32 seconds;
        const char* expected;
    } cases[] = {
        {3725.9f, "1:2:5"},
        {-3725.9f, "-1:-2:-5"},
        {59.99f, "0:0:59"},
        {1e30f, "596523:14:7"},
        {-1e30f, "-596523:-14:-8"},
        {std::numeric_limits<f32>::infinity(), "596523:14:7"},
        {std::numeric_limits<f32>::quiet_NaN(), "0:0:0"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(FormatDialogTime(c.seconds).GetText(), c.expected) << c.seconds;
}

TEST_F(DialogTextTest, BracesNameBindingsAndBracketsWaitForAListener)
{
    ZControlMap* controls = ZControlMap::GetInstance();
    controls->AddGroup(ZHashedString("Gameplay"), true, true, false, false);
    controls->AddControl(ZHashedString("Gameplay"), ZHashedString("Jump"), false);
    controls->SetBinding(ZHashedString("Gameplay"), ZHashedString("Jump"),
                         ZInputBinding::Button(ZInputBinding::kDeviceKey, 57));
    bool pad = false;
    // The expected name comes from the map itself, so the test does not depend on how a key is
    // spelled.
    const ZString name = controls->GetBindingName(ZHashedString("Gameplay"), ZHashedString("Jump"), pad);
    // With an empty name the next check would pass even if nothing had been inserted.
    EXPECT_FALSE(name.IsEmpty());
    // The lower-case names must find the group and control registered as "Gameplay" and "Jump".
    EXPECT_EQ(Format(provider, "Press {gameplay:jump}!"), "Press " + std::string(name.GetText()) + "!");
    // The map is shared by the whole process, so it is removed before another test can see these
    // bindings. The checks above use EXPECT so that a failure still reaches this line.
    ZControlMap::DestroyInstance();

    // Without a bound listener the brackets stay; braces are still read.
    provider->consumer = ZHandle();
    EXPECT_EQ(Format(provider, "[I] {img:ui:a}"), "[I] " + Code("ui", "a", false));
    EXPECT_EQ(Format(nullptr, "[I]"), "[I]");
    // Text that already holds tags but no braced placeholder is left as it is.
    EXPECT_EQ(Format(provider, "<img>ui:a<img>"), "<img>ui:a<img>");
}

TEST_F(DialogTextTest, TextAttributesOfANodeTreeAreFormattedDepthFirst)
{
    EZNode node = Node(R"(<Query Text="[I] eq 12"><Expression Text="[J:roman]"><Deep Text="[B]" Other="[I]"/>
                          </Expression></Query>)");
    // Works in place through all levels of the tree, and touches only the attribute named here.
    FormatTextAttributes(provider, node, ZHashedString("Text"));
    EXPECT_STREQ(node.FindValue(ZHashedString("Text"))->GetText(), "12 eq 12");
    const EZNode& expression = node.GetChildren()[0];
    EXPECT_STREQ(expression.FindValue(ZHashedString("Text"))->GetText(), "XIV");
    EXPECT_STREQ(expression.GetChildren()[0].FindValue(ZHashedString("Text"))->GetText(), "true");
    // "Other" sits on the same node as a formatted "Text" and must keep its brackets.
    EXPECT_STREQ(expression.GetChildren()[0].FindValue(ZHashedString("Other"))->GetText(), "[I]");
}

TEST_F(DialogTextTest, NewlineEscapesAndTagsSkipInlineCodes)
{
    const std::string code = Code("ui", "a", false);
    // The C++ literal holds a backslash followed by the letter n, not a line break. Unescaping
    // must turn those two characters into one and leave the tag as text.
    const ZString withCode((std::string("a\\nb") + "<img>ui:b<img>").c_str());
    EXPECT_STREQ(UnescapeDialogNewlines(withCode).GetText(), "a\nb<img>ui:b<img>");
    // Mixes a code that is already parsed with an escape and a tag that are not, so both passes
    // must step over the bytes of the first code without changing them.
    ZString mixed = ZString("x") + ZString::ParseMarkup(ZString("<img>ui:a<img>")) + ZString("\\n<img>ui:b<img>");
    ASSERT_TRUE(HasImageTags(mixed));
    const ZString done = ParseDialogMarkup(UnescapeDialogNewlines(mixed));
    EXPECT_EQ(std::string(done.GetText(), static_cast<size_t>(done.Length())),
              "x" + code + "\n" + Code("ui", "b", false));
    EXPECT_FALSE(HasImageTags(done));
    // An inline code counts as one character however many bytes it takes: x, code, line break,
    // code.
    EXPECT_EQ(done.CharCount(), 4);
}
