// The sound named "PCSpeaker": mono 16-bit 44100 Hz, always streamed, and
// its voice, which plays note sequences through the PC-speaker synthesizer
// on the music thread.
#pragma once

#include "audio/ZPCSpeaker.h"
#include "audio/ZSound.h"
#include "audio/ZSynthSound.h"

// Copies the ring's bytes at [start, start + firstBytes + secondBytes) into
// the two locked regions of a streaming buffer (the second one from 0).
void CopyRing(const i16* ring, u32 ringBytes, u32 start, void* first, u32 firstBytes, void* second,
              u32 secondBytes);

class ZPCSpeakerSound : public ZSynthSound
{
public:
    ZPCSpeakerSound() : ZSynthSound(ZPCSpeakerSynth::kSampleRate) {}

    // A ZPCSpeakerVoice with a ring of the buffer's size, handed to the
    // music thread.
    ZVoice* CreateVoice() override;
};

class ZPCSpeakerVoice : public ZDSoundVoice
{
public:
    explicit ZPCSpeakerVoice(u32 bufferBytes);

    // The notation (see ZPCSpeakerSynth::ParseNotes); no lock.
    static void ParseNotes(const char* text, ZArray<ZToneNote>& out);

    // Synthesizes into the streaming buffer after the queued commands.
    void ThreadUpdate() override;

    // Adds a track; under the voice mutex.
    virtual void AddSequence(const ZToneSequence& sequence);
    // Removes every track and adds the silent one; under the voice mutex.
    virtual void StopSequences();

    // The synthesizer (tests); take the voice mutex while the music thread runs.
    ZPCSpeakerSynth& GetSynth() { return synth; }

private:
    ZPCSpeakerSynth synth;
};
