/*
 * Answers a player entity's input queries by forwarding them to the control map. Each call goes
 * through Controls() afresh, so nothing is kept between calls and pausing takes effect at the very
 * next query; a null map becomes 0 or false.
 */
#include "components/ZControllerComponents.h"

#include "entity/ZEntityHost.h"
#include "input/ZControlMap.h"

namespace
{
// Passed to the button queries; GetValue hands back the map's value without it, and
// IsPressedRepeating takes no threshold.
constexpr f32 kThreshold = 0.5f;

// The control map to ask, or null while the game is paused.
ZControlMap* Controls()
{
    if (ZEntityHost::Get()->IsGamePaused())
        return nullptr;
    return ZControlMap::GetExisting();
}
} // namespace

f32 ZPlayerControllerComponent::GetValue(ZHashedString group, ZHashedString action)
{
    ZControlMap* controls = Controls();
    return controls ? controls->GetValue(group, action) : 0.0f;
}

bool ZPlayerControllerComponent::WasPressed(ZHashedString group, ZHashedString action)
{
    ZControlMap* controls = Controls();
    return controls && controls->WasPressed(group, action, kThreshold);
}

bool ZPlayerControllerComponent::WasReleased(ZHashedString group, ZHashedString action)
{
    ZControlMap* controls = Controls();
    return controls && controls->WasReleased(group, action, kThreshold);
}

bool ZPlayerControllerComponent::IsDown(ZHashedString group, ZHashedString action)
{
    ZControlMap* controls = Controls();
    return controls && controls->IsDown(group, action, kThreshold);
}

// While the game is paused this is false, as IsDown is, so neither may be read as the opposite of
// the other.
bool ZPlayerControllerComponent::WasUp(ZHashedString group, ZHashedString action)
{
    ZControlMap* controls = Controls();
    return controls && controls->WasUp(group, action, kThreshold);
}

bool ZPlayerControllerComponent::IsPressedRepeating(ZHashedString group, ZHashedString action)
{
    ZControlMap* controls = Controls();
    return controls && controls->IsPressedRepeating(group, action);
}

bool ZPlayerControllerComponent::AreInputsDown(ZHashedString group, ZHashedString action)
{
    ZControlMap* controls = Controls();
    return controls && controls->AreInputsDown(group, action, kThreshold);
}
