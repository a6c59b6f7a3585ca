/*
 * Tick adds frame time to idleTime or clears it on input, and PostTick compares it with the limit
 * for play or pause and opens the popup.
 */
#include "game/world/IdleComponent.h"

#include "game/ZBaseGame.h"
#include "input/ZControlMap.h"
#include "ui/ZMenuEvent.h"
#include "ui/ZMenuMgr.h"

IdleComponent::IdleComponent() : ZTickable(kPhaseFrame)
{
}

void IdleComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Idle");
    out = name;
}

void IdleComponent::Tick(f32 dt, u8 phase)
{
    if (!(phase & kPhaseFrame))
        return;
    const ZControlMap* controls = ZControlMap::GetExisting();
    if (controls && controls->IsAnyControlActive())
    {
        idleTime = 0.0f;
        return;
    }
    ZMenu* top = ZMenuMgr::GetInstance()->GetTopMenu();
    // Time also counts when no menu is open at all.
    if (!top || top->AllowsIdleTimer())
        idleTime += dt;
}

void IdleComponent::PostTick(f32 dt, u8 phase)
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    if (!game || !game->DemoMode)
        return;
    const bool paused = game->IsPaused();
    if ((paused && idleTime > 15.0f) || (!paused && idleTime > 45.0f))
    {
        // Cleared before the popup opens, so the next frame does not open a second one.
        idleTime = 0.0f;
        ZMenuMgr::GetInstance()->OpenMenu(new DemoIdleMenu(false, -1.0f));
    }
}
