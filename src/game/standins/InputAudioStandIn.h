// Stand-ins for the input handler, the control map and the input recorder
// (the input subsystem is not built yet). Only
// what the application framework calls is here; none of them touches a
// device.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZTypes.h"
#include "game/standins/ZStandInSingleton.h"

// The audio manager is the real one now.
#include "audio/ZAudioMgr.h"

class ZInputHandler : public ZStandInSingleton<ZInputHandler>
{
public:
    // Copies the current key state to the previous one; there are no devices
    // to read yet, so the current state stays as it is.
    void PollDevices(f32 frameDelta, i32 activeFamily);

    // The hashed device name of the selected controller: none yet.
    ZHashedString GetSelectedControllerId() const { return ZHashedString(); }

    u8 keys[256] = {};
    u8 previousKeys[256] = {};
    bool paused = false;
    f32 mouseSensitivity = 1.0f;
    bool reacquireRequested = false;
    i32 selectedXInputPad = -1;
    bool vibrationActive = false;
    u32 pollCount = 0;
};

class ZControlMap : public ZStandInSingleton<ZControlMap>
{
public:
    // Input families: 1 keyboard and mouse, 2 XInput pads, 3 joysticks.
    i32 GetActiveDeviceFamily() const { return activeFamily; }
    void DetectActiveDevice() { activeFamily = 1; }
    // Phase 1 per frame, 2 per fixed step; there are no bindings to evaluate.
    void Update(f32 dt, f32 time, i32 phase);
    // The bindings file belongs to the control map; nothing to write yet.
    bool SaveBindings(const char* path) { return false; }

    i32 activeFamily = 1;
    u32 frameUpdates = 0;
    u32 stepUpdates = 0;
};

class ZInputReplay : public ZStandInSingleton<ZInputReplay>
{
public:
    static constexpr i32 kModeOff = 0;
    static constexpr i32 kModeRecording = 1;
    static constexpr i32 kModePlaying = 2;

    i32 mode = kModeOff;
    f32 stepLength = 0.0f;
};
