/*
 * Checks a table of console commands: running a typed line, reporting an unknown command and
 * completing a partly typed name. Run splits a line into words and executes it against the
 * fixture's table; the handlers leave what they received in g_seen, which the tests then read.
 * Table and console are new for each test, while g_seen is global and has to be cleared in SetUp.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/ZConsoleCommands.h"

namespace
{
std::vector<std::string> g_seen;

void Record(ZWordList& words)
{
    // The words are copied into strings because the list they come from is local to Run and is
    // gone when the test looks at them.
    g_seen.clear();
    for (const char* w : words)
        g_seen.push_back(w);
}

// Leaves a fixed mark instead of the words, so a test can tell which of the two handlers ran.
void Other(ZWordList& words)
{
    g_seen.assign(1, "other");
}

class ConsoleCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_seen.clear();
        Add("cmdset", "[section] variable value", false);
        Add("cmdsetres", "width x height", false);
        Add("cmdreset", "[section] variable", false);
        Add("cmdsecret", "", true);
        Add("cmdshow", "", false);
    }

    void Add(const char* name, const char* help, bool developer)
    {
        ZConsoleCommands::Register(table, ZHashedString(name), Record, ZString(help), developer);
    }

    bool Run(const char* line)
    {
        ZWordList words;
        ZConsole::Tokenize(line, words);
        return ZConsoleCommands::Execute(table, words, console);
    }

    // name:offset pairs, in table order.
    std::vector<std::string> Complete(const char* line, bool devMode, i32* stem = nullptr)
    {
        ZArray<ZHashedStringPair> completions;
        const i32 length = ZConsoleCommands::GetCompletions(table, line, completions, devMode);
        if (stem)
            *stem = length;
        std::vector<std::string> out;
        for (const ZHashedStringPair& c : completions)
            out.push_back(std::string(c.a.GetString()) + ":" + std::to_string(c.value));
        return out;
    }

    ZConsoleCommandTable table;
    ZConsole console;
};

// Applied to both sides of a comparison, so that the table's order does not matter.
std::vector<std::string> Sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}
} // namespace

TEST_F(ConsoleCommandsTest, NamesMatchWithoutRegardToCase)
{
    EXPECT_TRUE(Run("CMDSET Video VSync false"));
    EXPECT_EQ(g_seen, (std::vector<std::string>{"CMDSET", "Video", "VSync", "false"}));

    // Registering a name again replaces its entry.
    ZConsoleCommands::Register(table, ZHashedString("CmdSet"), Other, ZString("new help"), true);
    EXPECT_TRUE(Run("cmdset"));
    EXPECT_EQ(g_seen, std::vector<std::string>{"other"});
    const ZConsoleCommand& entry = table.Find(ZHashedString("cmdset"))->value;
    EXPECT_STREQ(entry.help.GetString(), "new help");
    EXPECT_TRUE(entry.developer);
    // Still the five names from SetUp: "CmdSet" took over the entry of "cmdset".
    EXPECT_EQ(table.Count(), 5u);
}

TEST_F(ConsoleCommandsTest, UnknownWordPrintsTheUnrecognizedLine)
{
    EXPECT_FALSE(Run("NoSuchCommand at all"));
    EXPECT_TRUE(g_seen.empty());
    EXPECT_STREQ(console.GetLine(ZConsole::kLineCount - 1).GetText(), "command \"NoSuchCommand\" unrecognized");

    // A line without words runs nothing and prints nothing.
    EXPECT_FALSE(Run("   "));
    // A second printed line would have pushed the message up to this place.
    EXPECT_STREQ(console.GetLine(ZConsole::kLineCount - 2).GetText(), "");
}

TEST_F(ConsoleCommandsTest, CompletionFindsTheTypedWordAnywhereInTheName)
{
    i32 stem = -1;
    EXPECT_EQ(Sorted(Complete("set", false, &stem)),
              Sorted({"cmdset:3", "cmdsetres:3", "cmdreset:5"}));
    EXPECT_EQ(stem, 3);

    // "cmdsecret" begins with these letters too, but is a developer command and devMode is false.
    EXPECT_EQ(Sorted(Complete("CMDS", false)), Sorted({"cmdset:0", "cmdsetres:0", "cmdshow:0"}));

    // After a space only the command of exactly that name.
    EXPECT_EQ(Complete("cmdset ", false), std::vector<std::string>{"cmdset:0"});
    EXPECT_EQ(Complete("cmdSet Video", false), std::vector<std::string>{"cmdset:0"});
    // Without the space "cmdse" would be found within "cmdset"; with it the name must match whole.
    EXPECT_TRUE(Complete("cmdse ", false).empty());

    EXPECT_TRUE(Complete("", false, &stem).empty());
    // stem still held 3 from the first call, so the 0 was written for the empty line.
    EXPECT_EQ(stem, 0);
    EXPECT_TRUE(Complete("a-name-longer-than-every-command", false).empty());

    // Called directly because Complete drops the help text, held in b.
    ZArray<ZHashedStringPair> completions;
    ZConsoleCommands::GetCompletions(table, "cmdsetres", completions, false);
    ASSERT_EQ(completions.Count(), 1u);
    EXPECT_STREQ(completions[0].b.GetString(), "width x height");
}

TEST_F(ConsoleCommandsTest, DeveloperCommandsAreHiddenFromCompletionButRun)
{
    EXPECT_TRUE(Complete("secret", false).empty());
    EXPECT_EQ(Complete("secret", true), std::vector<std::string>{"cmdsecret:3"});
    EXPECT_TRUE(Run("cmdsecret now"));
    EXPECT_EQ(g_seen, (std::vector<std::string>{"cmdsecret", "now"}));
}
