// The one owner of sound: opens the sound device, runs the music thread,
// creates named sounds on request and hands out their voices by hashed name
// with reference counts, and keeps the sound groups whose volumes the
// application sets.
//
// One sound name always means one voice. Creating a name that exists returns
// its voice and counts one more reference; releasing drops one, and the voice
// and its sound go at zero.
//
// Everything here runs on the main thread; the music thread only reads the
// settings fields (plain words, written without a lock).
#pragma once

#include <mutex>

#include "core/ZArray.h"
#include "core/ZMap.h"
#include "core/ZTypes.h"
#include "platform/ZSoundDevice.h"

class ZVoice;
class ZDSoundVoice;
class ZAudioMgr;
class ZThreadHandle;

class ZSoundGroup
{
public:
    // Finds the group of that name in the manager; when found, clears the
    // voice's group and removes the voice from the group's list.
    static void RemoveVoice(ZAudioMgr* manager, u32 groupName, ZVoice* voice);
    // The voice joins this group.
    void AddVoice(ZVoice* voice);
    u32 GetNameId() const { return nameId; }

    f32 volume = 1.0f;
    ZArray<ZVoice*> voices;
    u32 nameId = 0;
};

class ZAudioMgr
{
public:
    static ZAudioMgr* GetInstance();
    // The manager when it exists, else null.
    static ZAudioMgr* GetExisting();
    // Deletes the manager (engine shut-down, tests).
    static void DestroyInstance();

    // Opens the sound device and starts the music thread, returning with the
    // music mutex held by the calling thread (ReleaseMusicMutex lets the
    // thread run). Without a device (none found, or none would open) one
    // line on standard error and one in the log say that the game plays
    // without sound, and nothing is started.
    void Init(void* window);
    // The same over a mixer without output, pulled by the caller through
    // GetDevice()->Mix (tests, tools); the music thread is started only when
    // asked (then with the mutex held as by Init).
    bool InitWithoutOutput(u32 rate, u32 channels, bool startMusicThread);
    // Lets the music thread start its passes; nothing when the calling
    // thread does not hold the mutex from the start.
    void ReleaseMusicMutex();

    // The voice of the sound (one made before under the name is shared);
    // null when it cannot be made, and at once without a device.
    ZVoice* CreateSound(const char* fileName, u32 name, u32 group, bool streamed);
    ZVoice* FindSound(u32 name);
    bool PlaySound(u32 name);
    void ReleaseSound(u32 name);
    void ReleaseAllSounds();
    void StopAllSounds();
    // Once per frame: tells the device whether the window has the focus
    // (the focus query; focused without one), then runs every voice's
    // Update. Buffers made while muteWhenUnfocused was on are silent while
    // the window lacks the focus.
    void UpdateSounds();
    // Answers whether the application's window has the focus; installed by
    // the application, asked on the main thread.
    typedef bool (*FocusQuery)();
    void SetFocusQuery(FocusQuery query) { focusQuery = query; }
    void SetMasterVolume(f32 volume);

    ZSoundGroup* CreateSoundGroup(u32 name);
    ZSoundGroup* FindSoundGroup(u32 name);
    void ReleaseSoundGroups();

    ZSoundBuffer* CreateSoundBuffer(const ZSoundBufferDesc& desc);
    ZSoundBuffer* DuplicateSoundBuffer(ZSoundBuffer* original);

    // Music thread.
    void StartMusicThread();
    void QueueVoiceAdd(ZDSoundVoice* voice);
    void QueueVoiceDelete(ZDSoundVoice* voice);
    void StopMusicThread();
    static u32 MusicThreadProc(void* parameter);
    // One pass over the voices (hand-over lists and ThreadUpdate), without
    // the sleep; the thread's loop runs it, and callers without a thread.
    void ServeVoices();
    // The sleep after a pass that took `elapsed` seconds: trunc((fraction x
    // length - elapsed) x 1000 - 15.6) ms, 0 when that is not above 0.
    static i32 GetMusicSleepMilliseconds(f32 updateFraction, f32 streamLength, f32 elapsed);
    bool IsMusicThreadRunning() const { return musicThread != nullptr; }
    // Voices the music thread serves now (tests, console).
    u32 GetActiveVoiceCount();

    // Deletes the groups, stops the music thread, releases the device.
    void Shutdown();

    ZSoundDevice* GetDevice() const { return device; }
    i32 GetLastResult() const { return lastResult; }

    // Settings, copied in by the application.
    f32 masterVolume = 1.0f;
    f32 streamLength = 0.5f;
    f32 streamUpdatePercent = 0.25f;
    f32 streamWriteDelay = 0.05f;
    bool muteWhenUnfocused = false;
    bool multiSynthExclusiveChannels = false;
    f32 musicVolume = 1.0f;
    f32 soundVolume = 1.0f;

private:
    ZAudioMgr() = default;
    ~ZAudioMgr();
    ZAudioMgr(const ZAudioMgr&) = delete;
    ZAudioMgr& operator=(const ZAudioMgr&) = delete;

    void DeleteVoice(ZVoice* voice);
    void DeletePendingVoices();

    ZSoundDevice* device = nullptr;
    i32 lastResult = kSoundOk;
    u32 releaseCount = 0;
    ZSoundDeviceCaps deviceCaps;
    u32 speakerConfig = 0;
    ZMap<u32, ZSoundGroup*> soundGroups;
    ZMap<u32, ZVoice*> sounds;
    FocusQuery focusQuery = nullptr;

    // Music thread state.
    std::recursive_mutex musicMutex;
    bool musicMutexHeld = false;  // by the thread that started the music thread
    ZThreadHandle* musicThread = nullptr;
    bool stopRequest = false;
    bool stopped = false;
    ZArray<ZDSoundVoice*> activeVoices;
    ZArray<ZDSoundVoice*> pendingAdditions;
    ZArray<ZDSoundVoice*> pendingDeletions;
};
