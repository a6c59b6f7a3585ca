// The engine's script condition handler: "data", "canspawn", "canmove" and
// "facingplayer" as the first word of a condition line.
//
// "data" compares the line's own words (word 0, the word "data", as left
// operand). The other three test components of the context's entity; the
// layers that own those components install the tests, and a missing test,
// context or component is false.
#pragma once

#include "core/ZArray.h"
#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZString.h"

class ZScriptConditions
{
public:
    typedef bool (*Predicate)(ZArray<ZString>& words, ZHandle context, ZHandle other);

    // Fills the condition map when it is empty.
    static void Register();

    // The component tests behind "canspawn", "canmove" and "facingplayer";
    // null leaves a word false.
    static void SetComponentTests(Predicate canSpawn, Predicate canMove, Predicate facingPlayer);
};

// A script condition handler (register it first in the condition list).
bool EvaluateEngineScriptCondition(bool& result, const ZHashedString& name, ZArray<ZString>& words,
                                   ZHandle context, ZHandle other);
