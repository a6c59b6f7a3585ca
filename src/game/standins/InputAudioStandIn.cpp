#include "game/standins/InputAudioStandIn.h"

#include <cstring>

void ZInputHandler::PollDevices(f32 frameDelta, i32 activeFamily)
{
    std::memcpy(previousKeys, keys, sizeof(keys));
    ++pollCount;
}

void ZControlMap::Update(f32 dt, f32 time, i32 phase)
{
    if (phase == 1)
        ++frameUpdates;
    else
        ++stepUpdates;
}
