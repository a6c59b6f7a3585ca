/*
 * Records control changes as events stamped with a step number and writes them back at the same
 * step on playback. Start collects the control states, whose indices the events carry, and Step
 * then samples or replays through the control map. Stop drops the states but keeps the events, so
 * a finished recording can be played.
 */
#include "input/ZInputReplay.h"

void ZInputRecorder::Stop()
{
    mode = kModeOff;
    frame = 0;
    states.Clear();
}

void ZInputRecorder::Start(i32 newMode)
{
    mode = newMode;
    ZArray<ZHashedString> excluded;
    excluded.Add(ZHashedString("General"));
    excluded.Add(ZHashedString("Utility"));
    excluded.Add(ZHashedString("Menus"));
    excluded.Add(ZHashedString("VisOnly"));
    ZControlMap::GetInstance()->CollectControlStates(excluded, states);
}

void ZInputRecorder::ToggleRecording()
{
    const bool wasRecording = mode == kModeRecording;
    Stop();
    if (!wasRecording)
        Start(kModeRecording);
}

void ZInputRecorder::TogglePlayback()
{
    const bool wasPlaying = mode == kModePlaying;
    Stop();
    if (!wasPlaying)
        Start(kModePlaying);
}

void ZInputRecorder::Step()
{
    ZControlMap* map = ZControlMap::GetInstance();
    if (mode == kModeRecording)
    {
        map->SampleControlStates(states);
        for (u32 i = 0; i < states.Count(); ++i)
        {
            // An unchanged control stores nothing; playback holds its last value instead.
            if (states[i].change == 0.0f)
                continue;
            ZReplayEvent event;
            event.state = static_cast<i32>(i);
            event.value = states[i].value;
            event.frame = frame;
            events.Add(event);
        }
    }
    else if (mode == kModePlaying)
    {
        for (u32 i = 0; i < states.Count(); ++i)
        {
            ZControlState& state = states[i];
            // The cursor stays on the last event applied, so the next step resumes there rather
            // than rescanning from the start.
            for (u32 e = static_cast<u32>(state.cursor); e < events.Count(); ++e)
            {
                const ZReplayEvent& event = events[e];
                if (event.frame > frame)
                    break;
                if (event.state != static_cast<i32>(i))
                    continue;
                state.value = event.value;
                state.cursor = static_cast<i32>(e);
            }
            // Written on every step, not only at an event, so the value holds between events.
            if (ZControl* control = map->GetControlAt(state.group, state.control))
                control->value = state.value;
        }
    }
    frame = (mode == kModeOff) ? 0 : frame + 1;
}
