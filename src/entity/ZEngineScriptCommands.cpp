/*
 * Runs script commands by name. A table pairs each name with a function, and a map built on first
 * use leads from the hashed name to the row. RunEngineScriptCommand calls the function of that row
 * with the command's words, and SetEngineScriptCommand puts a function into a row, which is how
 * the null rows come to be served. The data commands share one routine and differ only in the
 * operation they pass to it.
 */
#include "entity/ZEngineScriptCommands.h"

#include "core/ZMap.h"
#include "entity/ZDataComponent.h"
#include "entity/ZDeleteComponent.h"
#include "entity/ZScriptComponent.h"
#include "entity/ZScriptHandlers.h"

namespace
{
// The shared signature is what lets one routine serve all six commands. The bool result is
// dropped, so a script does not learn whether the operation worked.
typedef bool (*TargetDatumOperation)(ZHandle target, ZHashedString name, const ZDatum& operand);

// The six data commands: operand (word 3) first, then target (word 1) and
// value name (word 2).
void RunDatumCommand(TargetDatumOperation operation, ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZDatum operand;
    // Word 0 is the command itself: in "add T N 5", T is the target, N the value name and 5 the
    // operand.
    ReadExpressionOperand(context, other, ScriptWord(words, 3), operand);
    ZEntity* target = ResolveTargetEntity(HashScriptWord(ScriptWord(words, 1)).GetValue(), context, other);
    operation(ZHandle::FromObject(target), HashScriptWord(ScriptWord(words, 2)), operand);
}

void Cmd_Add(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    RunDatumCommand(&AddToTargetDatum, words, context, other);
}

void Cmd_Sub(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    RunDatumCommand(&SubtractFromTargetDatum, words, context, other);
}

void Cmd_Min(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    RunDatumCommand(&MinTargetDatum, words, context, other);
}

void Cmd_Max(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    RunDatumCommand(&MaxTargetDatum, words, context, other);
}

void Cmd_Set(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    RunDatumCommand(&SetTargetDatum, words, context, other);
}

void Cmd_Init(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    RunDatumCommand(&InitTargetDatum, words, context, other);
}

void Cmd_Clear(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    // Takes only a target: no value name or operand is read, and the call covers the target's data
    // as a whole.
    ZEntity* target = ResolveTargetEntity(HashScriptWord(ScriptWord(words, 1)).GetValue(), context, other);
    ClearTargetData(ZHandle::FromObject(target));
}

void Cmd_Delete(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    ZDeleteComponent* del = GetTargetComponent<ZDeleteComponent>(ScriptWord(words, 1), context, other);
    // The count is tested before words[2] is read. Only the first four letters matter, in any
    // case: "perm" and "Permanent" both make the deletion permanent, while "per" or a missing word
    // does not.
    const bool permanent = words.Count() > 2 && words[2].Length() >= 4 && words[2].Left(4).EqualsNoCase("perm");
    if (del)
        del->RequestDelete(permanent);
}

void Cmd_Spawn(ZArray<ZString>& words, ZHandle context, ZHandle other) {}

void Cmd_Run(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    // Word 1 names the target and word 2 the function; a target without a script component is
    // passed over.
    if (ZScriptComponent* script = GetTargetComponent<ZScriptComponent>(ScriptWord(words, 1), context, other))
        script->RunFunction(ScriptWord(words, 2), context, other);
}

// A null function marks a name that is known but not served yet.
struct CommandRow
{
    const char* name;
    ZScriptCommandFunction function;
};

// The command names in the order the map is filled. The framework serves its
// own commands; the physics and gameplay libraries fill the others when they
// register.
CommandRow commands[] = {
    {"add", &Cmd_Add},
    {"inc", &Cmd_Add},
    {"sub", &Cmd_Sub},
    {"dec", &Cmd_Sub},
    {"min", &Cmd_Min},
    {"max", &Cmd_Max},
    {"cs", &Cmd_Set},
    {"set", &Cmd_Set},
    {"init", &Cmd_Init},
    {"clear", &Cmd_Clear},
    {"damage", nullptr},
    {"heal", nullptr},
    {"delete", &Cmd_Delete},
    {"pickup", nullptr},
    {"initdialog", nullptr},
    {"spawn", &Cmd_Spawn},
    {"rest", nullptr},
    {"run", &Cmd_Run},
    {"runscript", &Cmd_Run},
    {"runfunction", &Cmd_Run},
    {"timer", nullptr},
    {"anim", nullptr},
    {"render", nullptr},
    {"collision", nullptr},
    {"initphysics", nullptr},
    {"zeromovement", nullptr},
    {"respawn", nullptr},
    {"checkpoint", nullptr},
    {"rejump", nullptr},
    {"setpal", nullptr},
    {"ai", nullptr},
    {"trycollect", nullptr},
    {"suppressphysics", nullptr},
};

// Each name to the index of its row.
ZMap<ZHashedString, u32>& CommandMap()
{
    // Holds row indexes, so a function put into a row later is found without touching the map.
    static ZMap<ZHashedString, u32> map;
    return map;
}
} // namespace

ZHashedString HashScriptWord(const ZString& word)
{
    // An empty word gives the default hashed string, and its text is not hashed.
    return word.IsEmpty() ? ZHashedString() : ZHashedString(word.GetText());
}

void BuildComponentCommandMap()
{
    ZMap<ZHashedString, u32>& map = CommandMap();
    // A map with entries is already built, so callers may call this every time.
    if (map.Count() != 0)
        return;
    // The stored index is the row's position, for example 2 for "sub", so rows must not move once
    // the map is built. The loop bound follows the array, and a new row needs no other change.
    for (u32 i = 0; i < sizeof(commands) / sizeof(commands[0]); ++i)
        map.Insert(ZHashedString(commands[i].name), i);
}

bool SetEngineScriptCommand(const char* name, ZScriptCommandFunction function)
{
    // Built here too, so that a library can register its functions before any command has run.
    BuildComponentCommandMap();
    const auto* node = CommandMap().FindNode(ZHashedString(name));
    // Only names already in the table can be set; any other name is refused and no row is added.
    if (!node)
        return false;
    // Changes this row only: a new function for "set" leaves "cs" with its old one. Passing null
    // makes the command unserved again.
    commands[node->value].function = function;
    return true;
}

bool RunEngineScriptCommand(const ZHashedString& name, ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    BuildComponentCommandMap();
    const auto* node = CommandMap().FindNode(name);
    // An unknown name and a row without a function give the same answer, false.
    if (!node || !commands[node->value].function)
        return false;
    commands[node->value].function(words, context, other);
    // True means that a function was called, not that it had an effect, since the functions return
    // nothing.
    return true;
}
