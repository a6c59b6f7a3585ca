/*
 * Keeps the installed hooks pointer, with a neutral object behind it so Get never returns null.
 */
#include "game/ZUIHooks.h"

namespace
{
ZUIHooks gNeutralHooks;
ZUIHooks* gInstalledHooks = nullptr;
}  // namespace

ZUIHooks* ZUIHooks::Get()
{
    return gInstalledHooks ? gInstalledHooks : &gNeutralHooks;
}

void ZUIHooks::Set(ZUIHooks* hooks)
{
    gInstalledHooks = hooks;
}
