// Sounds from .wav files: loaded whole into one buffer (played through
// ZStaticWaveVoice instances) or streamed through a buffer of the stream
// length that a ZWaveVoice refills on the music thread.
#pragma once

#include <cstdio>

#include "audio/ZSound.h"

// The wave header as read: RIFF and WAVE tags, the format chunk's fields,
// the data chunk's tag and size (44 bytes).
struct ZWaveHeader
{
    char riffTag[4] = {};
    u32 riffSize = 0;
    char waveTag[4] = {};
    char formatTag[4] = {};
    u32 formatSize = 0;
    u16 formatCode = 0;
    u16 channels = 0;
    u32 samplesPerSec = 0;
    u32 bytesPerSec = 0;
    u16 blockAlign = 0;
    u16 bitsPerSample = 0;
    char dataTag[4] = {};
    u32 dataSize = 0;
};

class ZWaveSound : public ZSound
{
public:
    ~ZWaveSound() override;

    // File location, then the header. False (with a log line) when the file
    // is missing or its header is damaged: chunks that run past the file,
    // no format or data chunk, a format chunk shorter than 16 bytes, or a
    // format other than 8- or 16-bit PCM of one or two channels.
    bool Load(const char* fileName) override;
    void Fill(void* first, u32 firstBytes, void* second, u32 secondBytes) override;
    void UnlockAll(void* first, u32 firstBytes, void* second, u32 secondBytes) override;
    ZVoice* CreateVoice() override;
    // The data chunk's size (whole frames, at most the data in the file).
    u32 GetFullBufferBytes() override;

    // Fills bytes at the destination from the file's data, wrapping to the
    // data start at its end; a one-shot ends there and the rest is silence.
    // Answers whether the sound has ended.
    bool ReadData(void* destination, u32 bytes, bool oneShot, FILE* source);

    // Reads the header from a stream positioned at the file's first byte,
    // holding `size` bytes; false when it is damaged. On success the stream
    // stands at the first sample.
    bool ReadHeader(FILE* source, u32 size);
    // Reads the header from the stream positioned at the entry (entry offset
    // and size set), checks the format and finds the data; false with a log
    // line naming the file when it cannot be played.
    bool ReadLayout(FILE* source, const char* fileName);

    FILE* file = nullptr;
    u32 dataStart = 0;
    u32 dataBytes = 0;
    ZWaveHeader header;
};

class ZWaveVoice : public ZDSoundVoice
{
public:
    explicit ZWaveVoice(ZWaveSound* sound);
    ~ZWaveVoice() override;

    void OnStart() override;
    void OnStop() override;
    void ThreadUpdate() override;
    void Refill(void* destination, u32 bytes) override;

    FILE* file = nullptr;
    ZWaveSound* waveSound = nullptr;

protected:
    bool ReadStream(void* destination, u32 bytes) override;
};
