#include "game/standins/EntityStandIn.h"

#include "game/ZBaseGame.h"

void DestroyEntity(ZEntity* entity)
{
    if (!entity)
        return;
    if (ZBaseGame* game = ZBaseGame::GetExistingGame())
        game->OnEntityRemoved(entity);
    delete entity;
}

ZArray<ZEntityFactoryFn>& EntityFactoryList()
{
    static ZArray<ZEntityFactoryFn> list;
    return list;
}

ZArray<ZComponentFactoryFn>& ComponentFactoryList()
{
    static ZArray<ZComponentFactoryFn> list;
    return list;
}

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

ZEntity* CreateEngineEntityByType(ZHashedString typeId)
{
    return nullptr;
}

ZComponent* CreateEngineComponentByName(ZHashedString name)
{
    return nullptr;
}

bool RunEngineScriptCommand(const char* line)
{
    return false;
}

bool EvaluateEngineScriptCondition(const char* line)
{
    return false;
}
