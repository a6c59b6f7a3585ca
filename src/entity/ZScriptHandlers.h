// The script command and condition handler lists.
//
// The engine and the game each register one command handler and one
// condition handler during start-up (the engine's first). A command or
// condition is offered to the handlers in list order until one knows its
// name; later handlers never see that name. Null entries are skipped.
//
// A handler reads its arguments from the words of the line (word 0 is the
// name itself). Lines may be shorter than a handler expects: read words
// with ScriptWord, which gives the empty string past the end of the line,
// never a word left over from an earlier line.
#pragma once

#include "core/ZArray.h"
#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

// True when the handler knows the name (whether or not the command then
// found anything to act on).
typedef bool (*ZScriptCommandHandler)(const ZHashedString& name, ZArray<ZString>& words, ZHandle context,
                                      ZHandle other);

// True when the handler knows the name; it then stores the condition's
// value in result. When it answers false it leaves result alone.
typedef bool (*ZScriptConditionHandler)(bool& result, const ZHashedString& name, ZArray<ZString>& words,
                                        ZHandle context, ZHandle other);

void RegisterScriptCommandHandler(ZScriptCommandHandler handler);
void RegisterScriptConditionHandler(ZScriptConditionHandler handler);

ZArray<ZScriptCommandHandler>& GetScriptCommandHandlers();
ZArray<ZScriptConditionHandler>& GetScriptConditionHandlers();

// Offers the command to the handlers in turn; true when one accepted it.
bool RunScriptCommand(const ZHashedString& name, ZArray<ZString>& words, ZHandle context, ZHandle other);

// Offers the condition to the handlers in turn; true when one accepted it,
// result then holding the condition's value.
bool EvaluateScriptCondition(bool& result, const ZHashedString& name, ZArray<ZString>& words, ZHandle context,
                             ZHandle other);

// Word index of the line, or the shared empty string past its end.
const ZString& ScriptWord(const ZArray<ZString>& words, u32 index);
