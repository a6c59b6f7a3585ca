/*
 * Answers engine condition words by looking up their hash in a map from name to predicate and
 * calling the predicate found. The map is filled on the first evaluation, so nothing has to be
 * registered beforehand. One predicate goes to the three-word comparison. The others forward to
 * function pointers that are read at each call, so these may be installed or replaced after the
 * map is filled.
 */
#include "entity/ZScriptConditions.h"

#include "core/ZMap.h"
#include "entity/ZScriptLogic.h"

namespace
{
typedef ZScriptConditions::Predicate Predicate;

ZMap<ZHashedString, Predicate>& ConditionMap()
{
    static ZMap<ZHashedString, Predicate> map;
    return map;
}

Predicate canSpawnTest = nullptr;
Predicate canMoveTest = nullptr;
Predicate facingPlayerTest = nullptr;

bool Data(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    // In the line "data ge 3" word 0 is also the left operand, so a value named "data" is compared
    // with 3.
    return EvaluateComparison(words, context, other);
}

bool CanSpawn(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    return canSpawnTest && canSpawnTest(words, context, other);
}

bool CanMove(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    return canMoveTest && canMoveTest(words, context, other);
}

bool FacingPlayer(ZArray<ZString>& words, ZHandle context, ZHandle other)
{
    return facingPlayerTest && facingPlayerTest(words, context, other);
}
} // namespace

void ZScriptConditions::Register()
{
    ZMap<ZHashedString, Predicate>& map = ConditionMap();
    // The entries are inserted together, so a count other than zero means the work is done.
    if (map.Count() != 0)
        return;
    map.Insert(ZHashedString("data"), &Data);
    map.Insert(ZHashedString("canspawn"), &CanSpawn);
    map.Insert(ZHashedString("canmove"), &CanMove);
    map.Insert(ZHashedString("facingplayer"), &FacingPlayer);
}

void ZScriptConditions::SetComponentTests(Predicate canSpawn, Predicate canMove, Predicate facingPlayer)
{
    canSpawnTest = canSpawn;
    canMoveTest = canMove;
    facingPlayerTest = facingPlayer;
}

bool EvaluateEngineScriptCondition(bool& result, const ZHashedString& name, ZArray<ZString>& words,
                                   ZHandle context, ZHandle other)
{
    ZScriptConditions::Register();
    const auto* entry = ConditionMap().FindNode(name);
    if (!entry || !entry->value)
        return false;
    result = entry->value(words, context, other);
    return true;
}
