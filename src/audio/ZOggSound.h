// Streamed Ogg Vorbis sounds, decoded with libvorbisfile. The decoder reads
// through callbacks bounded to the file's entry (its offset and size in the
// package or file that holds it), so a stream inside a package never reads
// or seeks into its neighbours.
#pragma once

#include <cstdio>

#include <vorbis/vorbisfile.h>

#include "audio/ZSound.h"

// Where the decoder reads: a file, and the entry inside it.
struct ZOggSource
{
    FILE* file = nullptr;
    u64 offset = 0;    // entry offset in the file
    u64 size = 0;      // entry size
    u64 position = 0;  // read position inside the entry
};

class ZOggSound : public ZSound
{
public:
    ~ZOggSound() override;

    // File location, then opens and logs the stream; channels and rate from
    // the stream, 16 bits. False (with a log line) when the file is missing
    // or not an Ogg Vorbis stream of one or two channels.
    bool Load(const char* fileName) override;
    // Decodes the first buffer-full as a one-shot, then clears the decoder
    // and closes the file of the first fill.
    void Fill(void* first, u32 firstBytes, void* second, u32 secondBytes) override;
    ZVoice* CreateVoice() override;
    u32 GetFullBufferBytes() override { return 0; }

    // Opens the decoder on a file positioned at the entry's start (logging
    // the stream's comments and format when logging is on).
    bool Open(FILE* source);
    // Clears the decoder (nothing when it is not open).
    void Close();
    // Decodes 16-bit little-endian samples into the destination; at the
    // stream's end it seeks back to the start, and a one-shot ends (the rest
    // is silence). Answers whether the sound has ended.
    bool Decode(void* destination, u32 bytes, bool oneShot);

    OggVorbis_File decoder{};
    vorbis_info* info = nullptr;
    bool decoderOpen = false;
    ZOggSource source;
    FILE* file = nullptr;  // of the first fill
};

class ZOggVoice : public ZDSoundVoice
{
public:
    explicit ZOggVoice(ZOggSound* sound);
    ~ZOggVoice() override;

    void OnStart() override;
    void OnStop() override;
    void ThreadUpdate() override;
    void Refill(void* destination, u32 bytes) override;

    FILE* file = nullptr;
    ZOggSound* oggSound = nullptr;

protected:
    bool ReadStream(void* destination, u32 bytes) override;
};
