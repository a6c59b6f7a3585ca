// The shared part of the synthesizer sounds ("PCSpeaker", "MultiSynth"):
// mono 16-bit at the synthesizer's rate, no file, silence as the first
// fill; the voice each one creates is handed to the music thread.
#pragma once

#include "audio/ZSound.h"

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
