#include "audio/ZSynthSound.h"

#include <cstring>

#include "audio/ZAudioMgr.h"

bool ZSynthSound::Load(const char* fileName)
{
    waveFormat.channels = 1;
    waveFormat.samplesPerSec = sampleRate;
    waveFormat.bitsPerSample = 16;
    return true;
}

void ZSynthSound::Fill(void* first, u32 firstBytes, void* second, u32 secondBytes)
{
    if (first)
        std::memset(first, 0, firstBytes);
    if (second)
        std::memset(second, 0, secondBytes);
}

ZVoice* ZSynthSound::HandOver(ZDSoundVoice* voice)
{
    ZAudioMgr::GetInstance()->QueueVoiceAdd(voice);
    return voice;
}
