// The game object's command machinery: registering commands, running a
// console line, completion, and the process's command line at start-up.
#include <cstring>

#include "core/ZFileUtil.h"
#include "core/ZTempString.h"
#include "game/ZBaseGame.h"
#include "game/ZConsoleCommands.h"
#include "render/ZFontGenerator.h"
#include "game/ZUIHooks.h"

void ZBaseGame::RegisterConsoleCommand(ZHashedString name, ZConsoleCommandHandler handler, const ZString& help,
                                       bool developer)
{
    ZConsoleCommands::Register(Commands, name, handler, help, developer);
}

void ZBaseGame::ExecuteCommand(ZWordList& words)
{
    ZConsoleCommands::Execute(Commands, words, Console);
}

i32 ZBaseGame::GetCommandCompletions(const char* line, ZArray<ZHashedStringPair>& completions)
{
    return ZConsoleCommands::GetCompletions(Commands, line, completions, DevMode);
}

// Echoes the line before running it, so that a command's own output appears below the echo. The
// history is saved after each line, empty and unrecognized ones included, unless no config path is
// available.
void ZBaseGame::RunConsoleLine(const char* line)
{
    if (!line)
        line = "";
    Console.AddLine(ZTempString::Format("> %s", line));
    ZWordList words;
    ZConsole::Tokenize(line, words);
    ExecuteCommand(words);
    // The words point into the shared token buffer, which the next Tokenize overwrites; tokenizing
    // an empty text empties the list, so no stale pointer stays in it.
    ZConsole::Tokenize("", words);

    char path[ZFileUtil::kMaxPath];
    if (GetConfigFilePath(GetConsoleMemoryFileName(), path, sizeof(path)))
        Console.SaveHistory(path);
}

void ZBaseGame::RunCommandLine(const char* commandLine, i32 pass)
{
    if (!commandLine || !*commandLine)
        return;
    ZWordList words;
    ZConsole::Tokenize(commandLine, words);
    RunCommandLineModes(words, pass);
    ZConsole::Tokenize("", words);
}

// Acts only on pass 0. Words match in any letter case and at any position, and others are passed
// over silently: "other testloc fontgen" turns the placeholder on, then tries to run the
// generator.
void ZBaseGame::RunCommandLineModes(ZWordList& words, i32 pass)
{
    if (pass != 0)
        return;
    for (const char* word : words)
    {
        const ZString text(word);
        if (text.EqualsNoCase("FontGen"))
        {
            // The generator writes below the user's folder only.
            char folder[ZFileUtil::kMaxPath];
            if (GetUserFolderPath(nullptr, folder, sizeof(folder), GetProductName(), true))
                ZFontGenerator::Run(folder);
        }
        else if (text.EqualsNoCase("TestLoc"))
            ZUIHooks::Get()->SetPlaceholder(true);
    }
}
