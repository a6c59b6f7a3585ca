#include "ui/ZTransition.h"

#include "game/ZBaseGame.h"
#include "input/ZControlMap.h"
#include "input/ZInputHandler.h"

namespace
{
struct SkipControls
{
    ZHashedString menus{"Menus"};
    ZHashedString gameTime{"GameTimeSubs"};
    ZHashedString actions[3] = {ZHashedString("Accept"), ZHashedString("Cancel"), ZHashedString("Click")};
};

const SkipControls& Controls()
{
    static const SkipControls names;
    return names;
}

// The first of the three actions pressed in this update of the group, or -1.
i32 FindPress(ZControlMap* controls, ZHashedString group)
{
    for (i32 i = 0; i < 3; ++i)
        if (controls->WasPressed(group, Controls().actions[i], 0.5f))
            return i;
    return -1;
}
}  // namespace

void ZTransition::Begin()
{
    elapsed = 0.0f;
}

void ZTransition::End() {}

f32 ZTransition::GetElapsed()
{
    return elapsed;
}

bool ZTransition::HasDuration()
{
    return duration > 0.0001f || duration < -0.0001f;
}

bool ZTransition::Update(f32 time, f32 dt)
{
    if (promptCountdown >= 0.0f)
        promptCountdown -= dt;

    ZBaseGame* game = ZBaseGame::GetExistingGame();
    if (skipDelay >= 0.0f && elapsed >= skipDelay && !(game && game->IsPaused()))
    {
        const SkipControls& n = Controls();
        ZControlMap* controls = ZControlMap::GetInstance();
        i32 pressed = FindPress(controls, fixedStep ? n.gameTime : n.menus);
        // While the input handler is paused or has lost its devices, what it
        // reports is no press.
        const ZInputHandler* input = ZInputHandler::GetExisting();
        if (input && (input->paused || input->deviceLost))
            pressed = -1;
        if (pressed >= 0)
        {
            if (promptTime <= 0.0f || promptCountdown > 0.0f)
                finished = true;
            else
            {
                promptCountdown = promptTime;
                const i32 shown = FindPress(controls, n.menus);
                promptBinding.group = n.menus;
                promptBinding.control = n.actions[shown >= 0 ? shown : pressed];
            }
        }
    }

    elapsed += dt;
    if (duration >= 0.0f && duration <= elapsed)
        finished = true;
    return !finished;
}
