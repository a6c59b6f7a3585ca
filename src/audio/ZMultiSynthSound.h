// The sound named "MultiSynth": mono 16-bit 44100 Hz, always streamed, and
// its voice, which plays tunes through the MultiSynth on the music thread.
#pragma once

#include "audio/ZMultiSynth.h"
#include "audio/ZSound.h"
#include "audio/ZSynthSound.h"

class ZMultiSynthSound : public ZSynthSound
{
public:
    ZMultiSynthSound() : ZSynthSound(ZMultiSynth::kSampleRate) {}

    // A ZMultiSynthVoice with a ring and mixing records of the buffer's
    // size, handed to the music thread.
    ZVoice* CreateVoice() override;
};

class ZMultiSynthVoice : public ZDSoundVoice
{
public:
    explicit ZMultiSynthVoice(u32 bufferBytes);

    // Synthesizes into the streaming buffer after the queued commands.
    void ThreadUpdate() override;
    // The reverb word (see ZMultiSynth::SetReverbWord).
    void DoCommand(u32 word) override;

    // All under the voice mutex (see ZMultiSynth).
    virtual void GetPlayingTunes(ZArray<ZTuneInstance>& out);
    virtual void PlayTune(const ZMultiSynthTune& tune, ZHashedString name, u32 volumeClass, bool exclusive);
    virtual void StopAllTunes();
    virtual bool IsTunePlaying(ZHashedString name);
    virtual void StopTune(ZHashedString name);

    // The synthesizer (tests); take the voice mutex while the music thread runs.
    ZMultiSynth& GetSynth() { return synth; }

private:
    ZMultiSynth synth;
};
