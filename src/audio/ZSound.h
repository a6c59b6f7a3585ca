// Sounds and voices.
//
// Every named sound of the audio manager is a pair: a ZSound, which owns the
// sound buffer, its wave format and its source, and a ZVoice, which game code
// plays, stops and sets the volume and pan of. Deleting a voice deletes its
// sound.
//
// Two families of voices: a voice over a fully loaded wave
// (ZStaticWaveVoice) plays on the calling thread and fans out into play
// instances, one duplicated buffer per start; every other voice is a
// ZDSoundVoice served by the music thread: the main thread queues commands,
// the music thread applies them, refills and synthesizes, all under one
// recursive voice mutex shared by every ZDSoundVoice.
#pragma once

#include <mutex>

#include "core/ZArray.h"
#include "core/ZString.h"
#include "core/ZTypes.h"
#include "platform/ZSoundDevice.h"

class ZVoice;
class ZDSoundVoice;
class ZSoundGroup;
class ZWaveInstance;

class ZSound
{
public:
    ZSound();
    virtual ~ZSound();

    // Reads what the class needs to know the format. False when the file is
    // missing or damaged (the reason is logged); the manager then drops the
    // sound.
    virtual bool Load(const char* fileName);
    // Fills the buffer description (and the format's block align and average
    // bytes per second) for a streaming or a fully loaded buffer.
    virtual void SetupBuffer(bool streamed);
    // Locks the whole buffer: two regions (the second one empty).
    virtual bool LockAll(void** first, u32* firstBytes, void** second, u32* secondBytes);
    // Writes the first buffer-full of sound.
    virtual void Fill(void* first, u32 firstBytes, void* second, u32 secondBytes);
    // Unlocks and rewinds the buffer to 0.
    virtual void UnlockAll(void* first, u32 firstBytes, void* second, u32 secondBytes);
    virtual ZVoice* CreateVoice();
    virtual u32 GetBufferBytes();
    // Average bytes per second x the manager's stream length, whole frames.
    virtual u32 GetStreamBufferBytes();
    virtual u32 GetFullBufferBytes();

    // Where the file's data lies (content stream manager's file location);
    // false (and a log line) when no source holds the name.
    bool LocateFile(const char* fileName);

    ZWaveFormat waveFormat;
    ZSoundBufferDesc bufferDesc;
    ZSoundBuffer* buffer = nullptr;
    u32 bufferCapsFlags = 0;
    u32 bufferCapsBytes = 0;
    u32 entrySize = 0;
    u32 entryOffset = 0;
    ZString sourcePath;
    bool streamed = false;
    i32 refCount = 0;
};

class ZVoice
{
public:
    ZVoice() = default;
    // Leaves its group and deletes its sound.
    virtual ~ZVoice();

    // Starts the voice; the result is the voice (or play instance) started,
    // null when the start was refused.
    virtual ZVoice* Play(bool loop);
    virtual void Pause();
    // Stops and rewinds.
    virtual void Stop();
    // Once per frame from ZAudioMgr::UpdateSounds.
    virtual void Update();
    virtual void SetVolume(f32 volume);
    virtual void ApplyVolume();
    virtual void SetPan(f32 pan);
    virtual void ApplyPan();
    // A synthesizer parameter word.
    virtual void SendCommand(u32 word);
    virtual ZDSoundVoice* AsDSoundVoice();
    // Master volume x the group's volume (1 without a group).
    virtual f32 GetGroupVolume();
    virtual void Lock();
    virtual void Unlock();

    // Linear volume to hundredths of a decibel: -600 per halving, -10000 at
    // 0.00001 and below; truncated toward zero.
    static i32 VolumeToHundredths(f32 volume);
    // Pan -1 (left) .. +1 (right) to the buffer's pan in hundredths of a
    // decibel; truncated toward zero.
    static i32 PanToHundredths(f32 pan);

    ZSoundGroup* group = nullptr;
    ZSound* sound = nullptr;
};

// One queued command of a ZDSoundVoice.
struct ZVoiceCommand
{
    enum : u32
    {
        kPlay = 1,
        kPause = 2,
        kStop = 3,
        kVolume = 4,
        kPan = 5,
        kCommand = 6,
    };

    u32 type = 0;
    union
    {
        bool flag;
        f32 real;
        u32 word;
    } value{};
};

class ZDSoundVoice : public ZVoice
{
public:
    ZDSoundVoice();
    ~ZDSoundVoice() override;

    ZVoice* Play(bool loop) override;
    void Pause() override;
    void Stop() override;
    void SetVolume(f32 volume) override;
    void ApplyVolume() override;
    void SetPan(f32 pan) override;
    void ApplyPan() override;
    void SendCommand(u32 word) override;
    ZDSoundVoice* AsDSoundVoice() override { return this; }
    void Lock() override;
    void Unlock() override;

    // Music thread: taken over / about to be deleted.
    virtual void OnStart();
    virtual void OnStop();
    // Music thread, every pass: applies the queued commands. Subclasses call
    // it first, then do their own work.
    virtual void ThreadUpdate();
    // The buffer does not report playing.
    virtual bool IsStopped();
    // one-shot = not loop; plays looping unless once.
    virtual void DoPlay(bool loop, bool once);
    virtual void DoPause();
    // Clears ended, stops and rewinds the buffer, refills it from the start.
    virtual void DoStop();
    virtual void DoSetVolume(f32 volume);
    virtual void DoSetPan(f32 pan);
    virtual void DoCommand(u32 word);
    // Writes the first bytes of the sound into the region (silence here).
    virtual void Refill(void* destination, u32 bytes);

    // The mutex shared by every ZDSoundVoice (command queues and buffers).
    static std::recursive_mutex& GetVoiceMutex();

    // Bytes played from the write position to the play cursor (wrapping).
    u32 BytesPlayedSince(u32 playCursor) const;

    u32 writePosition = 0;
    bool oneShot = false;
    bool ended = false;
    f32 volume = 1.0f;
    f32 pan = 0.0f;
    ZArray<ZVoiceCommand> commands;

protected:
    // The streaming voices' pass after the commands: refills what has played
    // through ReadStream. A one-shot whose data ended plays on over silence
    // until one more buffer length has played (so its last samples are
    // heard and nothing stale follows), then stops at position 0; its next
    // pass rewinds and refills it for the next Play.
    void ServeStream();
    // Streaming voices: fills the bytes from the voice's source; true when a
    // one-shot reached the end of its data (the rest is silence).
    virtual bool ReadStream(void* destination, u32 bytes);
    // Silence for the sound's sample size.
    void FillSilence(void* destination, u32 bytes);

    // Bytes still to play after a one-shot's data ended; 0 otherwise.
    u32 tailBytes = 0;

private:
    void Queue(u32 type, u32 word);
};

// The voice of a fully loaded wave: every start plays a duplicate of the
// sound's buffer; starts closer together than 50 ms are refused.
class ZStaticWaveVoice : public ZVoice
{
public:
    ~ZStaticWaveVoice() override;

    ZVoice* Play(bool loop) override;
    void Pause() override;
    void Stop() override;
    void Update() override;
    void SetVolume(f32 volume) override;
    // Every instance re-applies (a group or master volume changed).
    void ApplyVolume() override;
    void SetPan(f32 pan) override;
    void ApplyPan() override;
    void SendCommand(u32 word) override;

    // True, and the last start time set to now, when now is more than
    // 50 ms after the last start.
    virtual bool CanPlay();

    f32 lastStartTime = -1.0f;
    ZArray<ZWaveInstance*> instances;
    f32 volume = 1.0f;
    f32 pan = 0.0f;
};

// One start of a fully loaded wave, over a duplicated buffer.
class ZWaveInstance : public ZVoice
{
public:
    ZWaveInstance(ZStaticWaveVoice* owner, ZSoundBuffer* buffer);
    ~ZWaveInstance() override;

    ZVoice* Play(bool loop) override;
    void Pause() override;
    void Stop() override;
    void SetVolume(f32 volume) override;
    void ApplyVolume() override;
    void SetPan(f32 pan) override;
    void ApplyPan() override;
    bool IsPlaying();

    ZStaticWaveVoice* owner = nullptr;
    ZSoundBuffer* buffer = nullptr;
    f32 volume = 1.0f;
    f32 pan = 0.0f;
};
