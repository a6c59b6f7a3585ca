// The sound named "PCSpeaker": mono 16-bit 44100 Hz, always streamed, and
// its voice, which plays note sequences through the PC-speaker synthesizer
// on the music thread.
#pragma once

#include "audio/ZPCSpeaker.h"
#include "audio/ZSound.h"
#include "audio/ZSynthSound.h"

class ZPCSpeakerSound : public ZSynthSound
{
public:
    ZPCSpeakerSound() : ZSynthSound(ZPCSpeakerSynth::kSampleRate) {}

    // A ZPCSpeakerVoice with a ring of the buffer's size, handed to the
    // music thread.
    ZVoice* CreateVoice() override;
};

class ZPCSpeakerVoice : public ZSynthVoiceOf<ZPCSpeakerSynth>
{
public:
    explicit ZPCSpeakerVoice(u32 bufferBytes);

    // The notation (see ZPCSpeakerSynth::ParseNotes); no lock.
    static void ParseNotes(const char* text, ZArray<ZToneNote>& out);

    // Adds a track; under the voice mutex.
    virtual void AddSequence(const ZToneSequence& sequence);
    // Removes every track and adds the silent one; under the voice mutex.
    virtual void StopSequences();

protected:
    // The stream update fraction.
    void ReadSettings() override;
};
