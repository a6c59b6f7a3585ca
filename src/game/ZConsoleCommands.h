// Console commands: the table that maps command names to handlers with a
// help text, the running of a tokenized line and the name completion that
// the console offers.
//
// The table is a member of the game object, keyed by the hashed id of the
// command name, so names match without regard to case. Aliases are several
// names registered with the same handler; the handler sees the word that was
// typed as word 0. Main thread only.
#pragma once

#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZString.h"
#include "core/ZTypes.h"
#include "game/ZConsole.h"

typedef void (*ZConsoleCommandHandler)(ZWordList& words);

struct ZConsoleCommand
{
    ZConsoleCommandHandler handler = nullptr;
    // Shown beside the name in the completion list (often a usage).
    ZHashedString help;
    // Offered by completion only while DevMode is on; runs either way.
    bool developer = false;
};

typedef ZMap<ZHashedString, ZConsoleCommand> ZConsoleCommandTable;

class ZConsoleCommands
{
public:
    // Finds or inserts the entry and sets its three fields; registering a
    // name again replaces them.
    static void Register(ZConsoleCommandTable& table, ZHashedString name, ZConsoleCommandHandler handler,
                         const ZString& help, bool developer);

    // Looks word 0 up (case-insensitively) and runs its handler. A word the
    // table does not hold prints "command \"%s\" unrecognized" to the
    // console and runs nothing. An empty list runs nothing. Answers whether
    // a handler ran.
    static bool Execute(const ZConsoleCommandTable& table, ZWordList& words, ZConsole& console);

    // Empties the completions and fills them for the line: with word 0
    // ended by white space, the command of exactly that name; otherwise
    // every command whose name contains word 0 (ignoring case). Developer
    // commands only while devMode is on. Each record is {name, help, match
    // offset}. Answers the length of word 0 (0 when the line has no word).
    static i32 GetCompletions(const ZConsoleCommandTable& table, const char* line,
                              ZArray<ZHashedStringPair>& completions, bool devMode);
};
