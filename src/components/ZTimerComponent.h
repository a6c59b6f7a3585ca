// The timer component: any number of named count-down timers of one entity.
//
// Each timer counts down in the fixed step while it is active and, when it
// runs out, delivers the messages of its "OnElapsed" node (actions and
// queries) with the owner entity as context. A looping timer stays active
// with its period added back; another one stops with its remaining time
// already refilled. Timers advance and fire in ascending order of their
// hashed names read as signed 32-bit numbers, and are saved in that order.
// Data name "Timer".
//
// Definition: one "Timer" child per timer, with "Name" (required),
// "Duration" (seconds; the time already run still counts when a running
// timer is defined again), "Looping" ("true", any case), an "OnElapsed"
// child, "Remaining" and "Active". Saved state: one "Timer" child per timer
// with "Name", "Remaining" and "Active"; Duration, Looping and the messages
// come from the definition.
#pragma once

#include "core/EZNode.h"
#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZTickManager.h"
#include "core/ZTypes.h"
#include "entity/ZSerialComponent.h"

struct ZTimerEntry
{
    // The messages run when the timer elapses (its children, in order).
    EZNode OnElapsed;
    // Period in seconds; a timer with a period of 0 or less never elapses.
    f32 Duration = -1.0f;
    bool Looping = false;
    // Seconds left; negative until the timer is first started.
    f32 Remaining = -1.0f;
    bool Active = false;

    // One step of dt seconds: true when the timer elapsed in it. However
    // long the step, an elapsing timer fires once and ends with Remaining
    // in (0, Duration].
    bool Advance(f32 dt);
};

class ZTimerComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(ZTimerComponent, ZSerialComponent)

public:
    ZTimerComponent();
    ~ZTimerComponent() override;

    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override;

    // Advances every active timer in the fixed step and runs the messages
    // of those that elapse; nothing in the other phases.
    void Tick(f32 dt, u8 phase) override;
    void PostTick(f32 dt, u8 phase) override {}

    // The timer of the name, made with the default values when missing.
    ZTimerEntry& GetTimer(ZHashedString name) { return timers.FindOrInsert(name); }
    bool HasTimer(ZHashedString name) const { return timers.Contains(name); }

    // The "timer" command's sub-commands ("start", "restart", "stop",
    // "reset", "pause", any case) on the named timer, made when missing.
    // False, and no timer made, for another word.
    bool RunCommand(const ZString& verb, ZHashedString name);

    const ZMap<ZHashedString, ZTimerEntry>& GetTimers() const { return timers; }

private:
    ZMap<ZHashedString, ZTimerEntry> timers;
};
