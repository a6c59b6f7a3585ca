// Stand-ins for the parts of the entity and component framework that the
// application framework calls and that are not built yet: the script
// command and condition hook lists. Only what the framework calls is here.
#pragma once

#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZTypes.h"

// The script hook lists, consulted in list order.
typedef bool (*ZScriptCommandFn)(const char* line);
typedef bool (*ZScriptConditionFn)(const char* line);

ZArray<ZScriptCommandFn>& ScriptCommandList();
ZArray<ZScriptConditionFn>& ScriptConditionList();

// The engine's entries: nothing to run yet.
bool RunEngineScriptCommand(const char* line);
bool EvaluateEngineScriptCondition(const char* line);
