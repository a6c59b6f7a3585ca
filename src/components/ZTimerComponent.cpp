/*
 * Keeps an entity's named count-down timers in a map and delivers a timer's messages when it runs
 * out. Define creates or updates entries, RunCommand changes their state, and Tick advances them
 * through ZTimerEntry::Advance. Delivered messages may call back into this component or delete it,
 * so Tick works from copies and checks that the component still exists after each delivery.
 * SerializeState writes nodes that Define can read back over the entries made from the definition.
 */
#include "components/ZTimerComponent.h"

#include <cmath>
#include <cstdio>

#include "core/ZArray.h"
#include "core/ZString.h"
#include "entity/ZEntity.h"

namespace
{
struct TimerNames
{
    ZHashedString timer{"Timer"};
    ZHashedString name{"Name"};
    ZHashedString duration{"Duration"};
    ZHashedString looping{"Looping"};
    ZHashedString onElapsed{"OnElapsed"};
    ZHashedString remaining{"Remaining"};
    ZHashedString active{"Active"};
};

const TimerNames& Names()
{
    static const TimerNames names;
    return names;
}
} // namespace

bool ZTimerEntry::Advance(f32 dt)
{
    if (!Active)
        return false;
    // Written as a negation so that a period that is not a number is refused too.
    if (!(Duration > 0.0f))
        return false;
    Remaining -= dt;
    if (!(Remaining <= 0.0f)) // not a number keeps counting
        return false;
    // A one-shot timer switches itself off here; a looping one stays on.
    Active = Looping;
    // One step of catch-up, however small the period: the remainder of
    // the overshoot within one period, brought into (0, Duration].
    Remaining = Duration + std::fmod(Remaining, Duration);
    // The remainder is zero or negative. With Duration 2, an overshoot to -3 leaves -1 and
    // Remaining 1; an overshoot to -4 leaves 0 and a full 2. The negated test also refills when an
    // infinite step made the remainder not a number.
    if (!(Remaining > 0.0f))
        Remaining = Duration;
    else if (Remaining > Duration)
        Remaining = Duration;
    return true;
}

ZTimerComponent::ZTimerComponent() : ZTickable(kPhaseFixed | kPhaseLate) {}

ZTimerComponent::~ZTimerComponent()
{
    for (auto& entry : timers)
        entry.value.OnElapsed.Clear();
    timers.Clear();
}

void ZTimerComponent::GetDataName(ZHashedString& out) const
{
    static const ZHashedString name("Timer");
    out = name;
}

void ZTimerComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    const TimerNames& n = Names();
    // The children are collected first: the node may be one of this
    // component's own messages.
    ZArray<EZNode> children;
    for (const EZNode& child : definition.GetChildren())
        if (child.GetName() == n.timer)
            children.Add(child);
    for (const EZNode& child : children)
    {
        if (child.GetValues().Count() == 0)
            continue;
        const ZString* name = child.FindValue(n.name);
        if (!name)
            continue;
        ZTimerEntry& entry = GetTimer(ZHashedString(name->GetText()));
        if (const ZString* duration = child.FindValue(n.duration))
        {
            // Remaining is worked out before Duration is overwritten, since it needs the old
            // period. With 4 of 10 seconds left, a new period of 15 gives 15 - (10 - 4) = 9. A new
            // period of 3 gives -3, so an active timer elapses in its next step.
            const f32 d = duration->ToFloat();
            // A timer that has run keeps the time already run.
            if (!(entry.Remaining < 0.0f))
                entry.Remaining = d - (entry.Duration - entry.Remaining);
            else
                entry.Remaining = d;
            entry.Duration = d;
        }
        if (const ZString* looping = child.FindValue(n.looping))
            entry.Looping = looping->EqualsNoCase("true");
        const EZNode& onElapsed = child.FindChild(0, n.onElapsed);
        if (!onElapsed.IsNull())
            entry.OnElapsed = onElapsed;
        // Comes after the duration so that a saved remaining time replaces the derived one.
        if (const ZString* remaining = child.FindValue(n.remaining))
            entry.Remaining = remaining->ToFloat();
        if (const ZString* active = child.FindValue(n.active))
            entry.Active = active->ToBool();
    }
}

void ZTimerComponent::SerializeState(EZNode& out)
{
    const TimerNames& n = Names();
    for (const auto& entry : timers)
    {
        EZNode child;
        child.SetName(n.timer);
        const char* text = entry.key.GetString();
        child.SetValue(n.name, text ? text : "");
        char remaining[64];
        // The longest finite value takes 47 characters with its sign and six decimals, so 64 bytes
        // are enough.
        std::snprintf(remaining, sizeof(remaining), "%f", static_cast<double>(entry.value.Remaining));
        child.SetValue(n.remaining, remaining);
        child.SetValue(n.active, entry.value.Active ? "true" : "false");
        out.GetChildren().Add(child);
    }
}

void ZTimerComponent::Tick(f32 dt, u8 phase)
{
    // The constructor asks for the late phase as well; counting there too would make the timers
    // run fast.
    if (!(phase & kPhaseFixed))
        return;
    // The keys first: messages may add timers (or take the component away).
    ZArray<ZHashedString> keys;
    for (const auto& entry : timers)
        keys.Add(entry.key);
    const ZHandle self = ZHandle::FromObject(this);
    for (const ZHashedString& key : keys)
    {
        // Looked up afresh because an earlier message may have changed the map. Timers added by
        // messages are not among the keys and first advance in the next step.
        auto* node = timers.Find(key);
        if (!node || !node->value.Advance(dt))
            continue;
        // A copy: a message may define the timer again.
        const EZNode messages(node->value.OnElapsed);
        // Advance has already refilled or stopped the timer, so a message that restarts or stops
        // it has the last word.
        DeliverMessages(this, messages, ZHandle::FromObject(GetOwner()), ZHandle());
        // After a message has deleted the component, its members must not be touched, not even to
        // go on with the loop.
        if (ZHandleTable::GetInstance()->Resolve(self) != this)
            return;
    }
}

bool ZTimerComponent::RunCommand(const ZString& verb, ZHashedString name)
{
    enum
    {
        kStart,
        kRestart,
        kStop,
        kReset,
        kPause,
    } action;
    if (verb.EqualsNoCase("start"))
        action = kStart;
    else if (verb.EqualsNoCase("restart"))
        action = kRestart;
    else if (verb.EqualsNoCase("stop"))
        action = kStop;
    else if (verb.EqualsNoCase("reset"))
        action = kReset;
    else if (verb.EqualsNoCase("pause"))
        action = kPause;
    else
        return false;
    ZTimerEntry& timer = GetTimer(name);
    switch (action)
    {
    case kStart:
        // A paused timer goes on from where it stood; only a negative remaining time is refilled.
        if (timer.Remaining < 0.0f)
            timer.Remaining = timer.Duration;
        timer.Active = true;
        break;
    case kRestart:
        timer.Remaining = timer.Duration;
        timer.Active = true;
        break;
    case kStop:
        timer.Remaining = timer.Duration;
        timer.Active = false;
        break;
    case kReset:
        timer.Remaining = timer.Duration;
        break;
    // A toggle: a second "pause" lets the timer run on.
    case kPause:
        timer.Active = !timer.Active;
        break;
    }
    return true;
}
