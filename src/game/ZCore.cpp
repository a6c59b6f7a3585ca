/*
 * Keeps the process-wide game pointer: lazy creation, and deletion that empties the pointer first.
 */
#include "game/ZCore.h"

ZCore* ZCore::instance = nullptr;
bool ZCore::EngineExiting = false;

ZCore::~ZCore() = default;

ZCore* ZCore::GetInstance()
{
    if (!instance && !EngineExiting)
        instance = new ZCore();
    return instance;
}

void ZCore::DestroyInstance()
{
    ZCore* doomed = instance;
    // Cleared before the delete, so destructors that ask GetExisting get null.
    instance = nullptr;
    delete doomed;
}

void ZCore::ReleaseBareCore()
{
    if (instance && instance->IsBareCore())
    {
        ZCore* bare = instance;
        instance = nullptr;
        delete bare;
    }
}
