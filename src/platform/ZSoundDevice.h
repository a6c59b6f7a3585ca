// The engine's sound output: secondary sound buffers mixed in float by a
// small software mixer and handed to an SDL audio device.
//
// A buffer holds PCM samples (8-bit unsigned or 16-bit signed, one or two
// channels) and plays them at a volume in hundredths of a decibel, a pan and
// a frequency, once (it stops at its end and rewinds) or looping. Its play
// cursor is the byte the mixer reads next; its write cursor lies a fixed
// lead after it: the bytes between the two may already be on their way to
// the device and must not be changed. Lock hands out one or two regions of
// the buffer's own memory (a region that wraps past the end is split), so
// writing into them needs no copy. A duplicate shares the original's sample
// data but plays with its own position, status, volume, pan and frequency.
//
// Buffers and the device are reference counted: a buffer keeps its device
// alive, Release answers the count that is left and deletes at zero.
//
// The mixer can run without a device (OpenWithoutOutput): then nothing pulls
// samples except Mix, which tests and benchmarks call directly.
//
// Focus: a buffer made without kBufferGlobalFocus is heard only while the
// device has the focus (SetFocus, from whoever knows the window's focus);
// without it such a buffer plays on, its cursors moving, but silently.
#pragma once

#include <atomic>
#include <mutex>

#include "core/ZArray.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

// PCM format of a buffer (the layout of a wave file's format chunk).
struct ZWaveFormat
{
    u16 formatTag = 1;  // 1: integer PCM
    u16 channels = 0;
    u32 samplesPerSec = 0;
    u32 avgBytesPerSec = 0;
    u16 blockAlign = 0;
    u16 bitsPerSample = 0;
    u16 extraSize = 0;
};

// What a new buffer looks like.
struct ZSoundBufferDesc
{
    u32 size = 36;
    u32 flags = 0;            // ZSoundDevice::kBuffer*
    u32 bufferBytes = 0;
    u32 reserved = 0;
    const ZWaveFormat* format = nullptr;
};

// Results: kSoundOk or one of the negative errors.
enum : i32
{
    kSoundOk = 0,
    kSoundErrGeneric = -1,
    kSoundErrInvalidParam = -2,
    kSoundErrBadFormat = -3,
    kSoundErrControlUnavailable = -4,
    kSoundErrNoDriver = -5,
    kSoundErrOutOfMemory = -6,
    kSoundErrUninitialized = -7,
};

class ZSoundDevice;
struct ZSoundBufferData;

// What a machine offers the sound drivers that need something of it to
// work: SDL tries them one after the other, and a try that cannot work
// prints the library's complaints (ALSA's with no sound card) to the
// terminal.
struct ZSoundMachine
{
    bool soundCard = false;       // ALSA: /dev/snd, and a card in /proc/asound/cards
    bool pulseServer = false;     // PulseAudio's socket (also PipeWire's), or PULSE_SERVER
    bool pipewireServer = false;  // PipeWire's own socket, or PIPEWIRE_REMOTE
    bool ossDevice = false;       // /dev/dsp, or AUDIODEV
    bool sndioServer = false;     // sndiod's socket folder, or AUDIODEVICE

    // This machine, from its file system and environment.
    static ZSoundMachine Look();
    // Whether the text of /proc/asound/cards lists a card (a line that
    // begins with its number; "--- no soundcards ---" without one).
    static bool ListsASoundCard(const char* text, u32 size);
};

class ZSoundBuffer
{
public:
    i32 GetCaps(u32* flags, u32* bufferBytes);
    i32 GetFormat(ZWaveFormat* out);
    // Play and write cursor in bytes; either pointer may be null. While the
    // buffer plays the write cursor is GetWriteLead bytes after the play
    // cursor (wrapping); while it is stopped both are the position.
    i32 GetCurrentPosition(u32* play, u32* write);
    // The fixed distance of the write cursor: 10 ms of the buffer's format,
    // whole frames, at most half the buffer.
    u32 GetWriteLead() const { return writeLead; }
    i32 GetStatus(u32* status);
    // Flags 0: plays to the end of the buffer, then stops and rewinds to 0.
    // ZSoundDevice::kPlayLooping: wraps from the end to the start.
    i32 Play(u32 flags);
    // Stops where it is; the position stays.
    i32 Stop();
    i32 SetCurrentPosition(u32 bytes);
    // Hundredths of a decibel, kVolumeMin (silence) to 0 (as recorded).
    i32 SetVolume(i32 volume);
    i32 GetVolume(i32* volume);
    // Hundredths of a decibel taken off the other side: -10000 is the left
    // side alone, +10000 the right side alone.
    i32 SetPan(i32 pan);
    i32 GetPan(i32* pan);
    // Samples per second; 0 goes back to the format's rate.
    i32 SetFrequency(u32 frequency);
    i32 GetFrequency(u32* frequency);
    // Bytes [offset, offset + bytes) of the buffer as one or two regions
    // (the second is null and 0 unless the range wraps). kLockFromWriteCursor
    // starts at the write cursor, kLockEntireBuffer takes the whole buffer.
    i32 Lock(u32 offset, u32 bytes, void** first, u32* firstBytes, void** second, u32* secondBytes, u32 flags);
    i32 Unlock(void* first, u32 firstBytes, void* second, u32 secondBytes);

    u32 AddRef();
    u32 Release();

private:
    friend class ZSoundDevice;
    ZSoundBuffer() = default;
    ~ZSoundBuffer();

    ZSoundDevice* device = nullptr;
    ZSoundBufferData* data = nullptr;
    u32 flags = 0;
    u32 writeLead = 0;
    std::atomic<u32> references{1};
    // Mixer state; guarded by the device's mutex.
    u64 position = 0;       // frames, 32.32 fixed point
    u32 status = 0;
    i32 volume = 0;
    i32 pan = 0;
    u32 frequency = 0;
    f32 leftGain = 1.0f;
    f32 rightGain = 1.0f;
};

// What the device answers about its output.
struct ZSoundDeviceCaps
{
    u32 outputRate = 0;
    u32 outputChannels = 0;
    u32 outputBits = 0;       // bits per sample on the device
    bool outputFloat = false; // float samples on the device
    bool outputSigned = true;
    bool hasOutput = false;   // false when opened without output
    u32 buffers = 0;          // buffers that exist now
};

class ZSoundDevice
{
public:
    static constexpr u32 kBufferCtrlFrequency = 0x20;
    static constexpr u32 kBufferCtrlPan = 0x40;
    static constexpr u32 kBufferCtrlVolume = 0x80;
    static constexpr u32 kBufferGlobalFocus = 0x8000;
    static constexpr u32 kBufferGetCurrentPosition2 = 0x10000;

    static constexpr u32 kPlayLooping = 1;
    static constexpr u32 kStatusPlaying = 1;
    static constexpr u32 kStatusLooping = 4;
    static constexpr u32 kLockFromWriteCursor = 1;
    static constexpr u32 kLockEntireBuffer = 2;

    static constexpr i32 kVolumeMin = -10000;
    static constexpr i32 kVolumeMax = 0;
    static constexpr i32 kPanLeft = -10000;
    static constexpr i32 kPanRight = 10000;
    static constexpr u32 kFrequencyMin = 100;
    static constexpr u32 kFrequencyMax = 200000;

    // Reference count 1, not open.
    ZSoundDevice() = default;

    // Opens the system's default output (SDL; SDL_AUDIODRIVER is honoured,
    // else only the drivers that can work on this machine are tried, see
    // ChooseDrivers) asking for 44100 Hz stereo float and taking whatever
    // rate, channel count and format the device offers; the mixer converts
    // to it. What the sound libraries write to standard error meanwhile is
    // held back. kSoundErrNoDriver when no device could be opened, with
    // the reason in GetOpenFailure.
    i32 Open();
    const char* GetOpenFailure() const { return openFailure; }
    // The sound driver the run names for Open (SDL_AUDIODRIVER), said for
    // a line to the player: "the sound driver "x" named by SDL_AUDIODRIVER";
    // empty when the run names none.
    static ZString DescribeNamedDriver();
    // Of SDL's audio drivers (names), those that can work on the machine,
    // in SDL's order, as a list for SDL_AUDIODRIVER; empty when none can.
    // Drivers only for runs that ask for them (disk, dummy) are left out,
    // drivers this does not know are kept.
    static ZString ChooseDrivers(const char* const* names, u32 count, const ZSoundMachine& machine);
    // Opens the mixer alone at the given rate and channel count (1 or 2).
    i32 OpenWithoutOutput(u32 rate, u32 channels);
    bool IsOpen() const { return open; }

    i32 CreateSoundBuffer(const ZSoundBufferDesc& desc, ZSoundBuffer** out);
    i32 DuplicateSoundBuffer(ZSoundBuffer* original, ZSoundBuffer** out);

    i32 GetCaps(ZSoundDeviceCaps* caps);
    // The output's channel count (1 mono, 2 stereo, ...).
    i32 GetSpeakerConfig(u32* channels);

    // Mixes the next frames of every playing buffer into out (interleaved,
    // GetOutputChannels floats per frame; overwritten, not added to) and
    // moves their positions on.
    void Mix(f32* out, u32 frames);

    // Whether the application's window has the focus; true until told
    // otherwise. Any thread.
    void SetFocus(bool hasFocus) { focused.store(hasFocus); }
    bool HasFocus() const { return focused.load(); }

    u32 GetOutputRate() const { return outputRate; }
    u32 GetOutputChannels() const { return outputChannels; }

    u32 AddRef();
    // Closes the output and deletes the device when the count reaches 0.
    u32 Release();

    static const char* GetErrorName(i32 result);
    static const char* GetErrorDescription(i32 result);

    // Hundredths of a decibel to a linear factor (kVolumeMin and below: 0).
    static f32 DecibelsToGain(i32 hundredths);

private:
    friend class ZSoundBuffer;
    ~ZSoundDevice();

    void Close();
    void Unregister(ZSoundBuffer* buffer);
    static void AudioCallback(void* user, u8* stream, i32 length);
    // Adds the buffer's next frames (silence when not audible, the cursors
    // moving all the same).
    void MixBuffer(ZSoundBuffer& buffer, f32* stereo, u32 frames, bool audible);

    std::mutex mutex;          // buffer list and every buffer's mixer state
    std::atomic<u32> references{1};
    ZArray<ZSoundBuffer*> buffers;
    bool open = false;
    std::atomic<bool> focused{true};
    u32 outputRate = 44100;
    u32 outputChannels = 2;
    // SDL output (when opened with one).
    u32 sdlDevice = 0;
    bool sdlAudioStarted = false;
    u16 sdlFormat = 0;
    char openFailure[256] = {};
    ZArray<f32> scratch;       // the output callback's float frames
    ZArray<f32> stereoScratch; // Mix's stereo accumulation
};
