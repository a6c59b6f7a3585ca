/*
 * Keeps two lists of function pointers and offers each script line to one of them in the order of
 * registration, stopping at the first handler that accepts. Each list is a function-local static
 * built on first use, so registering works even from another file's static initialiser. Entries
 * are tested for null before the call.
 */
#include "entity/ZScriptHandlers.h"

ZArray<ZScriptCommandHandler>& GetScriptCommandHandlers()
{
    static ZArray<ZScriptCommandHandler> list;
    return list;
}

ZArray<ZScriptConditionHandler>& GetScriptConditionHandlers()
{
    static ZArray<ZScriptConditionHandler> list;
    return list;
}

void RegisterScriptCommandHandler(ZScriptCommandHandler handler) { GetScriptCommandHandlers().Add(handler); }

void RegisterScriptConditionHandler(ZScriptConditionHandler handler)
{
    GetScriptConditionHandlers().Add(handler);
}

bool RunScriptCommand(const ZHashedString& name, ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    const ZArray<ZScriptCommandHandler>& list = GetScriptCommandHandlers();
    bool accepted = false;
    for (u32 i = 0; i < list.Count() && !accepted; ++i)
    {
        if (list[i])
            accepted = list[i](name, words, context, other);
    }
    return accepted;
}

bool EvaluateScriptCondition(bool& result, const ZHashedString& name, ZArray<ZString>& words, ZHandle context,
                             ZHandle other)
{
    const ZArray<ZScriptConditionHandler>& list = GetScriptConditionHandlers();
    bool accepted = false;
    for (u32 i = 0; i < list.Count() && !accepted; ++i)
    {
        if (list[i])
            accepted = list[i](result, name, words, context, other);
    }
    return accepted;
}

const ZString& ScriptWord(const ZArray<ZString>& words, u32 index)
{
    static const ZString empty;
    // The reference points into words or at the shared static, so it must not be kept past a
    // refill of the list.
    return index < words.Count() ? words[index] : empty;
}
