// The engine's console commands that edit and list the configuration, and
// the language command. Every handler reports through the console and
// never fails otherwise.
#include "core/ZTempString.h"
#include "game/ZBaseGame.h"
#include "game/ZConfigVars.h"
#include "game/ZLanguageSetting.h"

namespace
{
ZBaseGame* Game()
{
    return ZBaseGame::GetExistingGame();
}

void Print(const char* text)
{
    if (ZBaseGame* game = Game())
        game->Console.AddLine(text);
}

bool WordIs(const char* word, const char* expected)
{
    return ZString(word).EqualsNoCase(expected);
}

const char* IdText(ZHashedString id)
{
    const char* text = id.GetString();
    return text ? text : "";
}

void PrintNotFound(ZWordList& words, bool withSection, u32 sectionWord, u32 variableWord)
{
    if (withSection)
        Print(ZTempString::Format("variable \"[%s].%s\" not found", words[sectionWord], words[variableWord]));
    else
        Print(ZTempString::Format("variable \"%s\" not found", words[variableWord]));
}

// set, unset, reset, unsetall, resetall: word 0 decides.
void ConfigCommand(ZWordList& words)
{
    const u32 n = words.Count();
    const char* command = words[0];
    if (WordIs(command, "Set"))
    {
        if (n >= 4)
        {
            if (!ZConfigVars::SetFromText(words[3], ZHashedString(words[1]), ZHashedString(words[2])))
                PrintNotFound(words, true, 1, 2);
        }
        else if (n == 3)
        {
            if (!ZConfigVars::SetFromText(words[2], ZHashedString(), ZHashedString(words[1])))
                PrintNotFound(words, false, 0, 1);
        }
        else
        {
            Print("\"set\" command requires optional section name and variable name and value");
        }
    }
    else if (WordIs(command, "Unset") || WordIs(command, "Reset"))
    {
        if (n >= 3)
        {
            if (!ZConfigVars::ResetVar(ZHashedString(words[1]), ZHashedString(words[2])))
                PrintNotFound(words, true, 1, 2);
        }
        else if (n == 2)
        {
            if (!ZConfigVars::ResetVar(ZHashedString(), ZHashedString(words[1])))
                PrintNotFound(words, false, 0, 1);
        }
        else
        {
            Print(ZTempString::Format("\"%s\" command requires variable name", command));
        }
    }
    else if (WordIs(command, "UnsetAll") || WordIs(command, "ResetAll"))
    {
        if (n >= 2)
            ZConfigVars::ResetSection(ZHashedString(words[1]));
        else
            Print(ZTempString::Format("\"%s\" command requires section name", command));
    }
    if (ZBaseGame* game = Game())
        game->SaveConfig();
}

void ShowVariableCommand(ZWordList& words)
{
    const u32 n = words.Count();
    if (n <= 1)
    {
        Print(ZTempString::Format("\"%s\" command requires variable name", words[0]));
        return;
    }
    const bool withSection = n >= 3;
    const ZHashedString section = withSection ? ZHashedString(words[1]) : ZHashedString();
    const ZHashedString name(words[withSection ? 2 : 1]);
    // Asking for a name that was never registered leaves an empty record
    // behind, as every lookup of the registry does.
    const ZConfigVar* var = ZConfigVars::FindOrAddVar(section, name);
    if (var->type == kConfigVarNone)
    {
        PrintNotFound(words, withSection, 1, withSection ? 2 : 1);
        return;
    }
    ZString line;
    ZConfigVars::Print(section, *var, line, true);
    Print(line.GetText());
}

void PrintLines(const ZArray<ZString>& lines)
{
    for (const ZString& line : lines)
        Print(line.GetText());
}

void ListConfigCommand(ZWordList& words)
{
    const ZHashedString section = words.Count() >= 2 ? ZHashedString(words[1]) : ZHashedString();
    Print(ZTempString::Format("Variables in config section [%s] are:", IdText(section)));
    ZArray<ZString> lines;
    ZConfigVars::ListSection(section, lines);
    PrintLines(lines);
}

void ListConfigSectionsCommand(ZWordList& words)
{
    Print("Config sections are:");
    ZArray<ZString> lines;
    ZConfigVars::ListSections(lines);
    PrintLines(lines);
}

void ListConfigDeltasCommand(ZWordList& words)
{
    Print("Config deltas are:");
    ZArray<ZString> lines;
    ZConfigVars::ListChanged(lines);
    PrintLines(lines);
}

// Sets Language directly (no change callback; the next configuration save
// writes it) and puts the language into effect.
void LanguageCommand(ZWordList& words)
{
    const char* name = words.Count() >= 2 ? words[1] : "";
    if (ZBaseGame* game = Game())
        game->Language = ZHashedString(name).GetValue();
    ZLanguageSetting::Apply(name);
}
} // namespace

void ZBaseGame::RegisterConsoleCommands()
{
    const ZString none("");
    RegisterConsoleCommand(ZHashedString("set"), ConfigCommand, ZString("[section] variable value"), false);
    RegisterConsoleCommand(ZHashedString("unset"), ConfigCommand, ZString("[section] variable"), false);
    RegisterConsoleCommand(ZHashedString("reset"), ConfigCommand, ZString("[section] variable"), false);
    RegisterConsoleCommand(ZHashedString("unsetall"), ConfigCommand, ZString("section"), false);
    RegisterConsoleCommand(ZHashedString("resetall"), ConfigCommand, ZString("section"), false);
    RegisterConsoleCommand(ZHashedString("show"), ShowVariableCommand, ZString("[section] variable"), false);
    RegisterConsoleCommand(ZHashedString("listconfig"), ListConfigCommand, ZString("[section]"), false);
    RegisterConsoleCommand(ZHashedString("listconfigsections"), ListConfigSectionsCommand, none, false);
    RegisterConsoleCommand(ZHashedString("listconfigdeltas"), ListConfigDeltasCommand, none, false);
    RegisterConsoleCommand(ZHashedString("language"), LanguageCommand, ZString("[path]"), false);
    RegisterConsoleCommand(ZHashedString("setlanguage"), LanguageCommand, ZString("[path]"), false);
}
