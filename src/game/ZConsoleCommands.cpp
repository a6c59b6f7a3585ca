/*
 * Works on a command table owned by the caller: enters commands by hashed name, runs the one that
 * a line's first word names, and lists the names that match a partly typed word. Words arrive as
 * pointers into the shared token buffer, so they must be used before the next Tokenize.
 */
#include "game/ZConsoleCommands.h"

#include <cstring>

#include "core/ZStringUtil.h"
#include "core/ZTempString.h"


void ZConsoleCommands::Register(ZConsoleCommandTable& table, ZHashedString name, ZConsoleCommandHandler handler,
                                const ZString& help, bool developer)
{
    // Registering a name again replaces the handler, help and developer flag of its existing
    // entry.
    ZConsoleCommand& command = table.FindOrInsert(name);
    command.handler = handler;
    command.help = ZHashedString(help.GetText());
    command.developer = developer;
}

bool ZConsoleCommands::Execute(const ZConsoleCommandTable& table, ZWordList& words, ZConsole& console)
{
    if (words.Count() == 0)
        return false;
    const ZHashedString id(words[0]);
    const auto* node = table.FindNode(id);
    if (!node || !node->value.handler)
    {
        const char* text = id.GetString();
        console.AddLine(ZTempString::Format("command \"%s\" unrecognized", text ? text : words[0]));
        return false;
    }
    // The handler gets the whole list, so words[0] is the command's name and arguments start at 1.
    // The true returned next means that a handler ran, not that it succeeded.
    node->value.handler(words);
    return true;
}

i32 ZConsoleCommands::GetCompletions(const ZConsoleCommandTable& table, const char* line,
                                     ZArray<ZHashedStringPair>& completions, bool devMode)
{
    completions.Reset();
    ZWordList words;
    const bool endedBySpace = ZConsole::Tokenize(line, words);
    if (words.Count() == 0)
        return 0;

    const char* typed = words[0];
    const size_t typedLength = strlen(typed);
    for (const auto& node : table)
    {
        const ZConsoleCommand& command = node.value;
        if (command.developer && !devMode)
            continue;
        const char* name = node.key.GetString();
        if (!name)
            continue;
        const size_t nameLength = strlen(name);
        if (nameLength < typedLength)
            continue;

        u32 offset = 0;
        if (endedBySpace)
        {
            // A word ended by white space or a closing quote counts as complete: "help " matches
            // only a command named help, in any letter case.
            if (!ZStringUtil::EqualsNoCase(name, typed))
                continue;
        }
        else
        {
            char* scratch = ZStringUtil::GetScratch();
            const size_t copied = nameLength < ZStringUtil::kScratchSize - 1 ? nameLength
                                                                             : ZStringUtil::kScratchSize - 1;
            memcpy(scratch, name, copied);
            scratch[copied] = 0;
            const char* found = ZStringUtil::FindNoCaseInScratch(typed);
            if (!found)
                continue;
            // Where the match starts within the name: "lp" typed against "Help" gives 2, and 0
            // means the name begins with the typed word.
            offset = static_cast<u32>(found - scratch);
        }

        ZHashedStringPair completion;
        completion.a = node.key;
        completion.b = command.help;
        completion.value = offset;
        completions.Add(completion);
    }
    // The length of the first word, returned even when no command matched.
    return static_cast<i32>(typedLength);
}
