// Recording and playback of the game's controls, step by step.
//
// While recording, every fixed game step samples the controls of every
// group except "General", "Utility", "Menus" and "VisOnly" and stores one
// event per change of a value; while playing, each step puts the recorded
// values back into the control map before any other object of the step
// reads them. The framework toggles the modes (Ctrl+R, Ctrl+P) and, while a
// mode is on, advances the game in steps of stepLength.
//
// The replay object ticks in the per-step and after-steps phases with
// priority -10000. Its ticking parts are defined here in full, so the code
// that creates it links the entity library's tick manager itself. A
// recording refers to controls by index and lives in memory only.
#pragma once

#include "core/ZArray.h"
#include "core/ZTickManager.h"
#include "core/ZTypes.h"
#include "input/ZControlMap.h"

struct ZReplayEvent
{
    i32 state = 0;
    f32 value = 0.0f;
    i32 frame = 0;
};

// The recorder and player without its place in the tick phases.
class ZInputRecorder
{
public:
    static constexpr i32 kModeOff = 0;
    static constexpr i32 kModeRecording = 1;
    static constexpr i32 kModePlaying = 2;

    // While recording: stop; otherwise stop what runs and start recording.
    void ToggleRecording();
    // While playing: stop; otherwise stop what runs and start playing.
    void TogglePlayback();
    // One game step: sample or play back, then count the step.
    void Step();

    i32 mode = kModeOff;
    i32 frame = 0;
    ZArray<ZControlState> states;
    ZArray<ZReplayEvent> events;
    f32 stepLength = 0.0f;

private:
    void Stop();
    void Start(i32 newMode);
};

class ZInputReplay : public ZTickable, public ZInputRecorder
{
public:
    static constexpr i32 kTickPriority = -10000;

    static ZInputReplay* GetInstance()
    {
        if (!instance)
            instance = new ZInputReplay();
        return instance;
    }
    static ZInputReplay* GetExisting() { return instance; }
    static void DestroyInstance()
    {
        ZInputReplay* doomed = instance;
        instance = nullptr;
        delete doomed;
    }

    void Tick(f32 dt, u8 phase) override
    {
        if (phase == kPhaseFixed)
            Step();
    }
    void PostTick(f32 dt, u8 phase) override {}

private:
    ZInputReplay() : ZTickable(kPhaseFixed | kPhaseLate) { SetTickPriority(kTickPriority); }
    ~ZInputReplay() override = default;

    static inline ZInputReplay* instance = nullptr;
};
