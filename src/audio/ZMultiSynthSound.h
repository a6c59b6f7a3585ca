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

class ZMultiSynthVoice : public ZSynthVoiceOf<ZMultiSynth>
{
public:
    explicit ZMultiSynthVoice(u32 bufferBytes);

    // The reverb word (see ZMultiSynth::SetReverbWord).
    void DoCommand(u32 word) override;

    // All under the voice mutex (see ZMultiSynth).
    virtual void GetPlayingTunes(ZArray<ZTuneInstance>& out);
    virtual void PlayTune(const ZMultiSynthTune& tune, ZHashedString name, u32 volumeClass, bool exclusive);
    virtual void StopAllTunes();
    virtual bool IsTunePlaying(ZHashedString name);
    virtual void StopTune(ZHashedString name);

protected:
    // Music and sound volume, exclusive channels, stream write delay and
    // update fraction (plain words, read without a lock).
    void ReadSettings() override;
};
