/*
 * Keeps the two script hook lists as function statics, built on first use, and engine entries that
 * return false for every line.
 */
#include "game/standins/EntityStandIn.h"

ZArray<ZScriptCommandFn>& ScriptCommandList()
{
    static ZArray<ZScriptCommandFn> list;
    return list;
}

ZArray<ZScriptConditionFn>& ScriptConditionList()
{
    static ZArray<ZScriptConditionFn> list;
    return list;
}

bool RunEngineScriptCommand(const char* line)
{
    return false;
}

bool EvaluateEngineScriptCondition(const char* line)
{
    return false;
}
