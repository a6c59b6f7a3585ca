#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/LogCapture.h"
#include "game/GameTestUtil.h"
#include "game/ZConfigVars.h"

namespace
{
struct Owner
{
    i32 number = -1;
    f32 real = -1.0f;
    bool flag = true;
    u32 id = 0;
    f32 color[4] = {9, 9, 9, 9};
};

int g_calls = 0;
void CountCall()
{
    ++g_calls;
}

const ZHashedString kTop;
const ZHashedString kTest("CfgTest");

class ConfigVarsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZConfigVars::Clear();
        g_calls = 0;
    }
    void TearDown() override { ZConfigVars::Clear(); }

    // Registers one variable of every type in the test section.
    void RegisterAll()
    {
        ZConfigVars::RegisterInt(kTest, ZHashedString("Number"), &o.number, 5, CountCall);
        ZConfigVars::RegisterFloat(kTest, ZHashedString("Real"), &o.real, 0.5f, CountCall);
        ZConfigVars::RegisterBool(kTest, ZHashedString("Flag"), &o.flag, false, CountCall);
        ZConfigVars::RegisterHashedString(kTest, ZHashedString("Id"), &o.id, ZHashedString("").GetValue(),
                                          CountCall);
        ZConfigVars::RegisterColor(kTest, ZHashedString("Tint"), o.color, 0, 0, 0, 1);
    }

    std::string Line(const char* name, bool qualified)
    {
        ZString out;
        ZConfigVars::Print(kTest, *ZConfigVars::FindOrAddVar(kTest, ZHashedString(name)), out, qualified);
        return out.GetText();
    }

    Owner o;
};
} // namespace

TEST_F(ConfigVarsTest, RegistrationStoresDefaultsAndCallsEachCallbackOnce)
{
    RegisterAll();
    EXPECT_EQ(o.number, 5);
    EXPECT_EQ(o.real, 0.5f);
    EXPECT_FALSE(o.flag);
    EXPECT_EQ(o.id, ZHashedString("").GetValue());
    EXPECT_EQ(o.color[0], 0.0f);
    EXPECT_EQ(o.color[3], 1.0f);
    EXPECT_EQ(g_calls, 4); // colours have no callback

    ZConfigVar* var = ZConfigVars::FindOrAddVar(kTest, ZHashedString("NUMBER"));
    EXPECT_EQ(var->type, kConfigVarInt);
    EXPECT_FALSE(var->hasRange);
    EXPECT_EQ(var->member, &o.number);
}

// Text is read whole as a value of the variable's type; text that is none
// gives the default (5, 0.5, false, and 0, 0, 0, 1 for the colour).
TEST_F(ConfigVarsTest, SetFromTextConvertsByType)
{
    RegisterAll();
    struct Case
    {
        const char* name;
        const char* text;
        f64 value; // the number, the bool as 0 or 1
    };
    const Case cases[] = {
        {"Number", " -7", -7},
        {"Number", "+12", 12},
        {"Number", "12.0", 12},
        {"Number", "1e3", 1000},
        {"Number", "2147483647", 2147483647.0},
        {"Number", "-2147483648", -2147483648.0},
        {"Number", "42abc", 5},
        {"Number", "abc", 5},
        {"Number", "", 5},
        {"Number", "12.5", 5},
        {"Number", "1,5", 5},
        {"Number", "0x10", 5},
        {"Number", "1e40", 5},
        {"Number", "2147483648", 5},
        {"Real", "1.25", 1.25},
        {"Real", "-.5", -0.5},
        {"Real", " 3 ", 3},
        {"Real", "2.5e1", 25},
        {"Real", "2.5e1x", 0.5},
        {"Real", "junk", 0.5},
        {"Real", "1,5", 0.5},
        {"Real", "", 0.5},
        {"Real", "nan", 0.5},
        {"Real", "inf", 0.5},
        {"Real", "0x1p3", 0.5},
        {"Real", "1e40", FLT_MAX}, // beyond a float: the largest of its sign
        {"Real", "-1e400", -FLT_MAX},
        {"Flag", "yes", 1},
        {"Flag", "OFF", 0},
        {"Flag", "2", 1},
        {"Flag", "0", 0},
        {"Flag", "maybe", 0},
        {"Flag", "ture", 0},
        {"Flag", "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " <- \"" + c.text + "\"");
        // Neither the default nor the value given, so that each is seen.
        o.number = -99;
        o.real = -99.0f;
        o.flag = !(c.value != 0.0);
        g_calls = 0;
        EXPECT_TRUE(ZConfigVars::SetFromText(c.text, kTest, ZHashedString(c.name)));
        EXPECT_EQ(g_calls, 1); // the callback runs either way
        if (std::string(c.name) == "Number")
        {
            EXPECT_EQ(o.number, static_cast<i32>(c.value));
        }
        else if (std::string(c.name) == "Real")
        {
            EXPECT_EQ(o.real, static_cast<f32>(c.value));
        }
        else
        {
            EXPECT_EQ(o.flag, c.value != 0.0);
        }
    }

    EXPECT_TRUE(ZConfigVars::SetFromText("Some Text", kTest, ZHashedString("Id")));
    EXPECT_EQ(o.id, ZHashedString("some text").GetValue());
}

// A colour is four numbers separated by commas, each written whole as any
// number setting's; anything else gives the default (0, 0, 0, 1) and one
// line naming the setting. Each of the four lies within 0 to 1: one
// outside is moved to the nearer end, the others kept, with one line for
// the colour; one that misses an end by the file's six decimals is that
// end, quietly. Each text is read as a person would leave it in the file
// (after a comment, without a final line break) and typed with "set".
TEST_F(ConfigVarsTest, ColourIsFourNumbersEachWrittenWhole)
{
    RegisterAll();
    enum Read
    {
        kColour,     // the colour written
        kMoved,      // the colour written, moved into its range
        kNotAColour, // the default
    };
    const struct
    {
        const char* text;
        f32 r, g, b, a;
        Read read;
    } cases[] = {
        {"0.1,0.2,0.3,0.4", 0.1f, 0.2f, 0.3f, 0.4f, kColour},
        {"1.000000, 0.950000, 0.900000, 0.000000", 1.0f, 0.95f, 0.9f, 0.0f, kColour}, // as the file writes it
        {"1.000000,0.000000,0.000000,1.000000", 1.0f, 0.0f, 0.0f, 1.0f, kColour},     // as the listing shows it
        {" 1, 2, 3, 4 ", 1, 1, 1, 1, kMoved},
        {"0.5 ,0.25 , -1,2.5e-1", 0.5f, 0.25f, 0, 0.25f, kMoved},
        {"1e-40, 1, 1, 1", 0, 1, 1, 1, kColour}, // nearer 0 than the file's six decimals
        {"-1,0,0,1", 0, 0, 0, 1, kMoved},
        {"1,2,3,4", 1, 1, 1, 1, kMoved},
        {"3.4e38,0,0,1", 1, 0, 0, 1, kMoved},
        {"-3.4e38, 0.5, 1.5, -0.25", 0, 0.5f, 1, 0, kMoved},
        {"1.000001, -0.000001, 0.5, 1", 1, 0, 0.5f, 1, kColour}, // an end missed by the file's decimals
        {"12abc", 0, 0, 0, 1, kNotAColour},
        {"0x10", 0, 0, 0, 1, kNotAColour},
        {"16", 0, 0, 0, 1, kNotAColour},
        {"1e40", 0, 0, 0, 1, kNotAColour},
        {"0.5, 0.25", 0, 0, 0, 1, kNotAColour},
        {"1, 2, 3", 0, 0, 0, 1, kNotAColour},
        {"1, 2, 3, 4,", 0, 0, 0, 1, kNotAColour},
        {"1, 2, 3, 4, 5", 0, 0, 0, 1, kNotAColour},
        {"1,,3,4", 0, 0, 0, 1, kNotAColour},
        {"1; 2; 3; 4", 0, 0, 0, 1, kNotAColour},
        {"1 2 3 4", 0, 0, 0, 1, kNotAColour},
        {"1,5, 0, 0, 1", 0, 0, 0, 1, kNotAColour},
        {"0x10, 0, 0, 1", 0, 0, 0, 1, kNotAColour},
        {"1, 0, 0, 1abc", 0, 0, 0, 1, kNotAColour},
        {"1, 0, 0, 1 ; red", 0, 0, 0, 1, kNotAColour}, // no comment after a value, as for every number
        {"1e40, 0, 0, 1", 0, 0, 0, 1, kNotAColour},
        {"nan, 1, 1, 1", 0, 0, 0, 1, kNotAColour},
        {"1, inf, 1, 1", 0, 0, 0, 1, kNotAColour},
        {"nothing", 0, 0, 0, 1, kNotAColour},
        {"", 0, 0, 0, 1, kNotAColour},
    };
    TempFolder folder;
    const std::string path = folder.File("Config.ini");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        char used[128];
        std::snprintf(used, sizeof(used), "%g, %g, %g, %g", static_cast<f64>(c.r), static_cast<f64>(c.g),
                      static_cast<f64>(c.b), static_cast<f64>(c.a));
        for (const bool typed : {false, true})
        {
            SCOPED_TRACE(typed ? "typed" : "in the file");
            // The file's reader leaves out the blanks around a value.
            std::string quoted = c.text;
            if (!typed)
            {
                quoted.erase(0, quoted.find_first_not_of(' '));
                quoted.erase(quoted.find_last_not_of(' ') + 1);
            }
            const std::string setting = "The setting CfgTest.Tint \"" + quoted + "\" ";
            for (f32& component : o.color)
                component = 9.0f;
            LogCapture log;
            if (typed)
            {
                ASSERT_TRUE(ZConfigVars::SetFromText(c.text, kTest, ZHashedString("Tint")));
            }
            else
            {
                ASSERT_TRUE(WriteFileBytes(path, std::string("[CfgTest]\r\n; the tint\r\nTint: ") + c.text));
                ZConfigVars::Load(path.c_str());
                EXPECT_EQ(ZConfigVars::WasReplacedByLoad(kTest, ZHashedString("Tint")), c.read != kColour);
            }
            EXPECT_EQ(log.Count("The setting "), c.read == kColour ? 0 : 1);
            EXPECT_EQ(log.Count(setting + "is not a colour; its default 0, 0, 0, 1 is used."),
                      c.read == kNotAColour ? 1 : 0);
            EXPECT_EQ(log.Count(setting + "lies outside its range 0 to 1 for each of red, green, blue and alpha: " +
                                used + " is used."),
                      c.read == kMoved ? 1 : 0);
            EXPECT_FLOAT_EQ(o.color[0], c.r);
            EXPECT_FLOAT_EQ(o.color[1], c.g);
            EXPECT_FLOAT_EQ(o.color[2], c.b);
            EXPECT_FLOAT_EQ(o.color[3], c.a);
        }
    }

    // What the file holds after any of them reads back as itself, quietly.
    ZConfigVars::SetFromText("0.25, 1e-7, 123456.5, -2", kTest, ZHashedString("Tint"));
    ASSERT_TRUE(ZConfigVars::Save(path.c_str()));
    const std::string written = ReadFileBytes(path);
    EXPECT_NE(written.find("Tint: 0.250000, 0.000000, 1.000000, 0.000000\r\n"), std::string::npos) << written;
    ZConfigVars::Load(path.c_str());
    EXPECT_EQ(ZConfigVars::GetLoadReport().Count(), 0u);
    EXPECT_FLOAT_EQ(o.color[2], 1.0f);
    ASSERT_TRUE(ZConfigVars::Save(path.c_str()));
    EXPECT_EQ(ReadFileBytes(path), written);
}

TEST_F(ConfigVarsTest, DefaultWordResetsAndFiresTheCallback)
{
    RegisterAll();
    for (const char* word : {"def", "DEFAULT", "Def"})
    {
        ZConfigVars::SetFromText("9", kTest, ZHashedString("Number"));
        ZConfigVars::SetFromText("some", kTest, ZHashedString("Id"));
        g_calls = 0;
        EXPECT_TRUE(ZConfigVars::SetFromText(word, kTest, ZHashedString("Number")));
        EXPECT_TRUE(ZConfigVars::SetFromText(word, kTest, ZHashedString("Id")));
        EXPECT_EQ(o.number, 5);
        EXPECT_EQ(o.id, ZHashedString("").GetValue()); // "def" can never be a hashed-string value
        EXPECT_EQ(g_calls, 2);
    }
    o.number = 77;
    g_calls = 0;
    EXPECT_TRUE(ZConfigVars::ResetVar(kTest, ZHashedString("number")));
    EXPECT_EQ(o.number, 5);
    EXPECT_EQ(g_calls, 1);

    ZConfigVars::SetFromText("1", kTest, ZHashedString("Flag"));
    ZConfigVars::SetFromText("3", kTest, ZHashedString("Real"));
    ZConfigVars::ResetSection(kTest);
    EXPECT_FALSE(o.flag);
    EXPECT_EQ(o.real, 0.5f);
}

TEST_F(ConfigVarsTest, UnknownNamesChangeNothing)
{
    RegisterAll();
    g_calls = 0;
    EXPECT_FALSE(ZConfigVars::SetFromText("3", kTest, ZHashedString("Missing")));
    EXPECT_FALSE(ZConfigVars::ResetVar(kTest, ZHashedString("Missing")));
    // Variables are looked up in their own section only.
    EXPECT_FALSE(ZConfigVars::SetFromText("3", kTop, ZHashedString("Number")));
    EXPECT_EQ(o.number, 5);
    EXPECT_EQ(g_calls, 0);
}

TEST_F(ConfigVarsTest, NameRegisteredTwiceHasTwoRecords)
{
    i32 first = 0, second = 0;
    ZConfigVars::RegisterInt(kTest, ZHashedString("Twice"), &first, 1, CountCall);
    ZConfigVars::RegisterInt(kTest, ZHashedString("Twice"), &second, 2, CountCall);
    g_calls = 0;
    EXPECT_TRUE(ZConfigVars::SetFromText("8", kTest, ZHashedString("Twice")));
    EXPECT_EQ(first, 8);
    EXPECT_EQ(second, 8);
    EXPECT_EQ(g_calls, 2);
    EXPECT_TRUE(ZConfigVars::ResetVar(kTest, ZHashedString("Twice")));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(ZConfigVars::FindOrAddVar(kTest, ZHashedString("Twice"))->member, &first);
    EXPECT_EQ(ZConfigVars::BuildFileText().GetText(), std::string("[CfgTest]\r\nTwice: 1\r\nTwice: 2\r\n"));
}

TEST_F(ConfigVarsTest, ListingLines)
{
    RegisterAll();
    EXPECT_EQ(Line("Number", false), "    Number: 5");
    EXPECT_EQ(Line("Real", false), "    Real: 0.500000");
    EXPECT_EQ(Line("Flag", false), "    Flag: false");
    EXPECT_EQ(Line("Id", false), "    Id: ");
    EXPECT_EQ(Line("Tint", false), "    Tint: 0.000000,0.000000,0.000000,1.000000");

    ZConfigVars::SetFromText("6", kTest, ZHashedString("Number"));
    ZConfigVars::SetFromText("0.75", kTest, ZHashedString("Real"));
    ZConfigVars::SetFromText("on", kTest, ZHashedString("Flag"));
    ZConfigVars::SetFromText("xbox", kTest, ZHashedString("Id"));
    ZConfigVars::SetFromText("1,0,0,1", kTest, ZHashedString("Tint"));
    EXPECT_EQ(Line("Number", true), "CfgTest.Number: 6* (default: 5)");
    EXPECT_EQ(Line("Real", true), "CfgTest.Real: 0.750000* (default: 0.500000)");
    EXPECT_EQ(Line("Flag", false), "    Flag: true* (default: false)");
    EXPECT_EQ(Line("Id", false), "    Id: xbox* (default: )");
    EXPECT_EQ(Line("Tint", false),
              "    Tint: 1.000000,0.000000,0.000000,1.000000* (default: 0.000000,0.000000,0.000000,1.000000)");

    ZArray<ZString> lines;
    ZConfigVars::ListSection(kTest, lines);
    ASSERT_EQ(lines.Count(), 5u);
    EXPECT_STREQ(lines[0].GetText(), "    Number: 6* (default: 5)");
}

TEST_F(ConfigVarsTest, ChangedTopLevelVariableIsListedWithNullPrefix)
{
    bool top = false, same = false;
    ZConfigVars::RegisterBool(kTop, ZHashedString("TopFlag"), &top, false);
    ZConfigVars::RegisterBool(kTop, ZHashedString("SameFlag"), &same, false);
    RegisterAll();
    top = true;

    ZArray<ZString> changed;
    ZConfigVars::ListChanged(changed);
    ASSERT_EQ(changed.Count(), 1u);
    EXPECT_STREQ(changed[0].GetText(), "NULL.TopFlag: true* (default: false)");

    ZArray<ZString> sections;
    ZConfigVars::ListSections(sections);
    ASSERT_EQ(sections.Count(), 2u);
    EXPECT_STREQ(sections[0].GetText(), "    NULL");
    EXPECT_STREQ(sections[1].GetText(), "    CfgTest");
}

TEST_F(ConfigVarsTest, FloatsDifferRelativeToTheSmallerMagnitude)
{
    f32 value = 0.0f;
    ZConfigVars::RegisterFloat(kTest, ZHashedString("Small"), &value, 0.0f);
    const ZConfigVar& var = *ZConfigVars::FindOrAddVar(kTest, ZHashedString("Small"));
    EXPECT_FALSE(var.DiffersFromDefault());
    value = 0.000001f;
    EXPECT_TRUE(var.DiffersFromDefault()); // nothing is nearly equal to 0 but 0

    f32 big = 1000.0f;
    ZConfigVars::RegisterFloat(kTest, ZHashedString("Big"), &big, 1000.0f);
    const ZConfigVar& bigVar = *ZConfigVars::FindOrAddVar(kTest, ZHashedString("Big"));
    big = 1000.005f;
    EXPECT_FALSE(bigVar.DiffersFromDefault());
    big = 1000.02f;
    EXPECT_TRUE(bigVar.DiffersFromDefault());
}

TEST_F(ConfigVarsTest, LookingUpAnUnknownNameLeavesAnEmptyRecord)
{
    RegisterAll();
    const ZHashedString fresh("FreshSection");
    ZConfigVar* empty = ZConfigVars::FindOrAddVar(fresh, ZHashedString("Ghost"));
    EXPECT_EQ(empty->type, kConfigVarNone);
    EXPECT_EQ(empty->member, nullptr);

    ZArray<ZString> lines;
    ZConfigVars::ListSection(fresh, lines);
    ASSERT_EQ(lines.Count(), 1u);
    EXPECT_STREQ(lines[0].GetText(), "    ");
    // The name exists now: setting it answers true and stores nothing.
    EXPECT_TRUE(ZConfigVars::SetFromText("1", fresh, ZHashedString("Ghost")));
    // Its section header is written, its line is not.
    const std::string text = ZConfigVars::BuildFileText().GetText();
    EXPECT_NE(text.find("\r\n[FreshSection]\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Ghost"), std::string::npos);
}

TEST_F(ConfigVarsTest, FileTextLayout)
{
    i32 a = 0;
    f32 tiny = 0.0f;
    u32 empty = 0;
    ZConfigVars::RegisterInt(kTop, ZHashedString("A"), &a, 3);
    ZConfigVars::RegisterFloat(kTop, ZHashedString("Tiny"), &tiny, 0.0000004f);
    ZConfigVars::RegisterHashedString(kTop, ZHashedString("Empty"), &empty, ZHashedString("").GetValue());
    RegisterAll();
    ZConfigVars::FindOrAddSection(ZHashedString("Later"));
    EXPECT_EQ(std::string(ZConfigVars::BuildFileText().GetText()),
              "A: 3\r\n"
              "Tiny: 0.000000\r\n"
              "Empty: \r\n"
              "\r\n[CfgTest]\r\n"
              "Number: 5\r\n"
              "Real: 0.500000\r\n"
              "Flag: false\r\n"
              "Id: \r\n"
              "Tint: 0.000000, 0.000000, 0.000000, 1.000000\r\n"
              "\r\n[Later]\r\n");
}

TEST_F(ConfigVarsTest, FirstSectionGetsNoLeadingBlankLine)
{
    RegisterAll();
    EXPECT_EQ(std::string(ZConfigVars::BuildFileText().GetText()).rfind("[CfgTest]\r\nNumber: 5\r\n", 0), 0u);
}

TEST_F(ConfigVarsTest, SaveReplacesTheFileWhole)
{
    RegisterAll();
    TempFolder folder;
    const std::string path = folder.File("Config.ini");
    ASSERT_TRUE(WriteFileBytes(path, "old contents that are longer than the new ones ......................"
                                     "..............................................................."));
    ASSERT_TRUE(ZConfigVars::Save(path.c_str()));
    EXPECT_EQ(ReadFileBytes(path), ZConfigVars::BuildFileText().GetText());

    // A folder that does not exist: nothing is written, failure answered.
    EXPECT_FALSE(ZConfigVars::Save(folder.File("missing/Config.ini").c_str()));
}

TEST_F(ConfigVarsTest, NumbersUseTheCLocaleWhateverTheUsersLocale)
{
    CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no locale with a decimal comma available";
    RegisterAll();
    ZConfigVars::SetFromText("1.25", kTest, ZHashedString("Real"));
    EXPECT_EQ(o.real, 1.25f);
    ZConfigVars::SetFromText("0.5,0.25,1,1", kTest, ZHashedString("Tint"));
    EXPECT_EQ(o.color[1], 0.25f);
    EXPECT_EQ(Line("Real", false), "    Real: 1.250000* (default: 0.500000)");
    const std::string text = ZConfigVars::BuildFileText().GetText();
    EXPECT_NE(text.find("Real: 1.250000\r\n"), std::string::npos);
    EXPECT_NE(text.find("Tint: 0.500000, 0.250000, 1.000000, 1.000000\r\n"), std::string::npos);
}

namespace
{
// What the callback of the ranged float below saw.
f32 g_angle = 0.0f;
f32 g_angleSeen = 0.0f;
void SeeAngle()
{
    g_angleSeen = g_angle;
}
} // namespace

// A number outside the recorded range is moved to the nearer end before the
// callback runs; text that is no number takes the default. Records
// without a range (or marked by a menu control without one: minimum and
// maximum both 0) keep what they are given.
TEST_F(ConfigVarsTest, ValuesOutsideTheRecordedRangeAreMovedToItsNearerEnd)
{
    RegisterAll();
    ZConfigVars::RegisterFloat(kTest, ZHashedString("Angle"), &g_angle, 15.0f, SeeAngle);
    ZConfigVar* angle = ZConfigVars::FindOrAddVar(kTest, ZHashedString("Angle"));
    angle->hasRange = true;
    angle->step = ZConfigValue::FromFloat(2.0f);
    angle->minimum = ZConfigValue::FromFloat(0.05f);
    angle->maximum = ZConfigValue::FromFloat(60.0f);
    ZConfigVar* number = ZConfigVars::FindOrAddVar(kTest, ZHashedString("Number"));
    number->hasRange = true;
    number->minimum = ZConfigValue::FromInt(-3);
    number->maximum = ZConfigValue::FromInt(3);
    f32 open = 0.0f, marked = 0.0f;
    ZConfigVars::RegisterFloat(kTest, ZHashedString("Open"), &open, 1.0f);
    ZConfigVars::RegisterFloat(kTest, ZHashedString("Marked"), &marked, 1.0f);
    ZConfigVars::FindOrAddVar(kTest, ZHashedString("Marked"))->hasRange = true;

    const struct
    {
        const char* name;
        const char* text;
        f32 kept;
    } cases[] = {
        {"Angle", "0", 0.05f},     {"Angle", "180", 60.0f},  {"Angle", "-30", 0.05f},  {"Angle", "inf", 15.0f},
        {"Angle", "-inf", 15.0f},  {"Angle", "nan", 15.0f},  {"Angle", "0.05", 0.05f}, {"Angle", "60", 60.0f},
        {"Angle", "30", 30.0f},    {"Angle", "1e30", 60.0f}, {"Angle", "-1e30", 0.05f}, {"Angle", "abc", 15.0f},
        {"Angle", "1e40", 60.0f},  {"Angle", "-1e40", 0.05f}, {"Angle", "1e400", 60.0f},
        {"Number", "7", 3.0f},     {"Number", "-9", -3.0f},  {"Number", "2", 2.0f},    {"Number", "2147483647", 3.0f},
        {"Open", "180", 180.0f}, {"Open", "-30", -30.0f}, {"Marked", "180", 180.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        ASSERT_TRUE(ZConfigVars::SetFromText(c.text, kTest, ZHashedString(c.name)));
        const ZConfigValue value = ZConfigVars::FindOrAddVar(kTest, ZHashedString(c.name))->GetCurrent();
        const bool isInt = std::string(c.name) == "Number";
        EXPECT_EQ(isInt ? static_cast<f32>(value.GetInt()) : value.GetFloat(), c.kept);
        if (std::string(c.name) == "Angle")
        {
            EXPECT_EQ(g_angleSeen, c.kept); // the callback never sees the value given
        }
    }
}

// The file keeps six decimals: an end of a range that is not a six-decimal
// number is written a little beyond itself. Read back, that is the end
// again, without a line; so the file the registry writes reads back as
// itself, quietly.
TEST_F(ConfigVarsTest, TheWrittenEndsOfARangeReadBackQuietly)
{
    f32 tint = 0.0f;
    ZConfigVars::RegisterFloat(kTest, ZHashedString("Tint"), &tint, 5.1831856f);
    ZConfigVar* var = ZConfigVars::FindOrAddVar(kTest, ZHashedString("Tint"));
    var->hasRange = true;
    var->minimum = ZConfigValue::FromFloat(4.6831856f);
    var->maximum = ZConfigValue::FromFloat(5.6831856f);
    TempFolder folder;
    const std::string path = folder.File("Config.ini");
    for (const char* text : {"9", "-9"})
    {
        SCOPED_TRACE(text);
        ASSERT_TRUE(ZConfigVars::SetFromText(text, kTest, ZHashedString("Tint")));
        const f32 end = tint;
        ASSERT_TRUE(ZConfigVars::Save(path.c_str()));
        const std::string written = ReadFileBytes(path);
        ZConfigVars::Load(path.c_str());
        EXPECT_NEAR(tint, end, 0.000001f);
        EXPECT_GE(tint, 4.6831856f);
        EXPECT_LE(tint, 5.6831856f);
        EXPECT_EQ(ZConfigVars::GetLoadReport().Count(), 0u);
        ASSERT_TRUE(ZConfigVars::Save(path.c_str()));
        EXPECT_EQ(ReadFileBytes(path), written);
    }
    // Beyond the six decimals it is a number outside, with its line.
    ASSERT_TRUE(WriteFileBytes(path, "[CfgTest]\r\nTint: 5.6832\r\n"));
    ZConfigVars::Load(path.c_str());
    EXPECT_EQ(tint, 5.6831856f);
    ASSERT_EQ(ZConfigVars::GetLoadReport().Count(), 1u);
    EXPECT_STREQ(ZConfigVars::GetLoadReport()[0].GetText(),
                 "The setting CfgTest.Tint \"5.6832\" lies outside its range 4.68319 to 5.68319: 5.68319 is used.");
}

// A setting whose 0 means "off" keeps 0 beside its range; a number below 0
// is 0 and one between 0 and the range is its lower end. A number nearer 0
// than the file's six decimals is 0. Load notes which of its texts were not
// used as written (the last text of a name counts).
// (A name no other test registers: the report names a setting by the text
// its hashed name was first made with, whichever test made it first.)
TEST_F(ConfigVarsTest, ZeroAsOffBesideARangeAndTheTextsLoadReplaced)
{
    f32 rate = 0.0f, plain = 1.0f;
    ZConfigVars::RegisterFloat(kTest, ZHashedString("CfgRate"), &rate, 0.0f);
    ZConfigVars::RegisterFloat(kTest, ZHashedString("Plain"), &plain, 1.0f);
    ZConfigVar* var = ZConfigVars::FindOrAddVar(kTest, ZHashedString("CfgRate"));
    var->hasRange = true;
    var->minimum = ZConfigValue::FromFloat(10.0f);
    var->maximum = ZConfigValue::FromFloat(1000.0f);
    var->zeroIsOff = true;
    const struct
    {
        const char* text;
        f32 kept;
        bool replaced;
    } cases[] = {
        {"0", 0.0f, false},       {"-1", 0.0f, true},         {"-1e40", 0.0f, true},      {"5", 10.0f, true},
        {"1e-40", 0.0f, false},   {"-0.0000001", 0.0f, false}, {"60", 60.0f, false},      {"1e9", 1000.0f, true},
        {"9.9999999", 10.0f, false}, {"abc", 0.0f, true},
    };
    TempFolder folder;
    const std::string path = folder.File("Config.ini");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(WriteFileBytes(path, std::string("[CfgTest]\r\nCfgRate: ") + c.text + "\r\nPlain: 1e-40"));
        ZConfigVars::Load(path.c_str());
        EXPECT_EQ(rate, c.kept);
        EXPECT_EQ(plain, 0.0f);
        EXPECT_EQ(ZConfigVars::WasReplacedByLoad(kTest, ZHashedString("CfgRate")), c.replaced);
        EXPECT_FALSE(ZConfigVars::WasReplacedByLoad(kTest, ZHashedString("Plain")));
        EXPECT_EQ(ZConfigVars::GetLoadReport().Count(), c.replaced ? 1u : 0u);
    }
    // Given twice, the last text decides.
    ASSERT_TRUE(WriteFileBytes(path, "[CfgTest]\r\nCfgRate: 5\r\nCfgRate: 50\r\nPlain: abc\r\nPlain: 2\r\n"));
    ZConfigVars::Load(path.c_str());
    EXPECT_FALSE(ZConfigVars::WasReplacedByLoad(kTest, ZHashedString("CfgRate")));
    EXPECT_FALSE(ZConfigVars::WasReplacedByLoad(kTest, ZHashedString("Plain")));
    ASSERT_TRUE(WriteFileBytes(path, "[CfgTest]\r\nCfgRate: 50\r\nCfgRate: 5000\r\n"));
    ZConfigVars::Load(path.c_str());
    EXPECT_TRUE(ZConfigVars::WasReplacedByLoad(kTest, ZHashedString("CfgRate")));
    EXPECT_EQ(rate, 1000.0f);
    EXPECT_STREQ(ZConfigVars::GetLoadReport()[0].GetText(),
                 "The setting CfgTest.CfgRate \"5000\" lies outside its range 0 or 10 to 1000: 1000 is used.");
}

// A damaged file's section or name holding control bytes names nothing and
// adds no section, and a text setting given such bytes keeps its default:
// the file written next is text again.
TEST_F(ConfigVarsTest, ControlBytesOfADamagedFileReachNeitherTheRegistryNorTheNextFile)
{
    RegisterAll();
    TempFolder folder;
    const std::string path = folder.File("Config.ini");
    const u32 sections = ZConfigVars::GetSectionCount();
    ASSERT_TRUE(WriteFileBytes(path, "[W\x16" "b]\r\nUnknown: 1\r\n[CfgTest]\r\nId: a\x01" "b\r\nNumber: 7\r\n"));
    ZConfigVars::Load(path.c_str());
    EXPECT_TRUE(ZConfigVars::IsLoadedFileDamaged());
    EXPECT_EQ(ZConfigVars::GetSectionCount(), sections);
    EXPECT_EQ(o.id, ZHashedString("").GetValue());
    EXPECT_EQ(o.number, 7);
    const ZArray<ZString>& report = ZConfigVars::GetLoadReport();
    ASSERT_EQ(report.Count(), 2u);
    EXPECT_STREQ(report[1].GetText(), "The setting CfgTest.Id \"a?b\" is not text; its default  is used.");

    ASSERT_TRUE(ZConfigVars::Save(path.c_str()));
    ZConfigVars::Load(path.c_str());
    EXPECT_FALSE(ZConfigVars::IsLoadedFileDamaged());
    EXPECT_EQ(ZConfigVars::GetLoadReport().Count(), 0u);
    EXPECT_EQ(o.number, 7);
}
