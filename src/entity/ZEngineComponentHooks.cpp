/*
 * Keeps the single hook table, built with null slots on first use.
 */
#include "entity/ZEngineComponentHooks.h"

ZEngineComponentHooks& EngineComponentHooks()
{
    static ZEngineComponentHooks hooks;
    return hooks;
}
