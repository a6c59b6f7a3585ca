/*
 * Returns the installed host, or a static default while none is set.
 */
#include "input/ZInputHost.h"

namespace
{
ZInputHost gDefaultHost;
ZInputHost* gHost = nullptr;
}  // namespace

ZInputHost* ZInputHost::Get()
{
    return gHost ? gHost : &gDefaultHost;
}

void ZInputHost::Set(ZInputHost* host)
{
    gHost = host;
}
