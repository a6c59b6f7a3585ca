// The shared part of the synthesizer sounds ("PCSpeaker", "MultiSynth"):
// mono 16-bit at the synthesizer's rate, no file, silence as the first
// fill; the voice each one creates is handed to the music thread.
#pragma once

#include "audio/ZSound.h"

// Copies the ring's bytes at [start, start + firstBytes + secondBytes) into
// the two locked regions of a streaming buffer (the second one from 0).
void CopyRing(const i16* ring, u32 ringBytes, u32 start, void* first, u32 firstBytes, void* second,
              u32 secondBytes);

class ZSynthSound : public ZSound
{
public:
    explicit ZSynthSound(u32 sampleRate) : sampleRate(sampleRate) {}

    // Mono, 16 bits, the synthesizer's rate; no file.
    bool Load(const char* fileName) override;
    // Silence.
    void Fill(void* first, u32 firstBytes, void* second, u32 secondBytes) override;

protected:
    // Queues the voice for the music thread and returns it.
    static ZVoice* HandOver(ZDSoundVoice* voice);

private:
    u32 sampleRate;
};

// The voice of a synthesizer sound. Each music-thread pass applies the
// queued commands; then, while the buffer plays, the synthesizer renders
// into its ring for the region an update pass plans at the buffer's
// cursors, and that region is copied into the buffer. A stopped one-shot
// that has played out (at position 0) is rewound and refilled.
class ZSynthVoice : public ZDSoundVoice
{
public:
    void ThreadUpdate() override;

protected:
    // Under the voice mutex, before every update pass: copies the manager's
    // settings that the synthesizer reads.
    virtual void ReadSettings() = 0;
    // The synthesizer's update pass at the cursors, from the voice's write
    // position: true with the region of the ring to copy.
    virtual bool UpdatePass(u32 play, u32 write, u32* start, u32* bytes) = 0;
    // The synthesizer's ring and its size in bytes (the buffer's size).
    virtual const i16* GetRing() const = 0;
    virtual u32 GetRingBytes() const = 0;
};

// A synthesizer voice over its synthesizer (ZPCSpeakerSynth, ZMultiSynth):
// the update pass and the ring are the synthesizer's.
template <class Synth>
class ZSynthVoiceOf : public ZSynthVoice
{
public:
    // A synthesizer with a ring of the buffer's size.
    explicit ZSynthVoiceOf(u32 bufferBytes) : synth(bufferBytes) {}

    // The synthesizer (tests); take the voice mutex while the music thread runs.
    Synth& GetSynth() { return synth; }

protected:
    bool UpdatePass(u32 play, u32 write, u32* start, u32* bytes) override
    {
        return synth.UpdatePass(play, write, writePosition, start, bytes);
    }
    const i16* GetRing() const override { return synth.GetRing(); }
    u32 GetRingBytes() const override { return synth.GetBufferBytes(); }

    Synth synth;
};
