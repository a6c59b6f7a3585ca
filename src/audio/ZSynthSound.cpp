/*
 * Carries synthesizer output from a ring in memory into a playing sound buffer. On each pass the
 * voice applies its queued commands, takes the shared voice mutex and lets the synthesizer choose
 * a region. That region is copied to the same offset in the buffer, so ring and buffer must be
 * equal in size.
 */
#include "audio/ZSynthSound.h"

#include <cstring>
#include <mutex>

#include "audio/ZAudioMgr.h"

void CopyRing(const i16* ring, u32 ringBytes, u32 start, void* first, u32 firstBytes, void* second,
              u32 secondBytes)
{
    const u8* bytes = reinterpret_cast<const u8*>(ring);
    // The clamp keeps a long region from reading past the ring's end; the wrapped remainder comes
    // from the ring's start.
    if (first && start < ringBytes)
        std::memcpy(first, bytes + start, firstBytes < ringBytes - start ? firstBytes : ringBytes - start);
    if (second)
        std::memcpy(second, bytes, secondBytes < ringBytes ? secondBytes : ringBytes);
}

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

void ZSynthVoice::ThreadUpdate()
{
    ZDSoundVoice::ThreadUpdate();
    std::lock_guard<std::recursive_mutex> lock(GetVoiceMutex());
    if (!sound || !sound->buffer)
        return;
    ZSoundBuffer* buffer = sound->buffer;
    u32 play = 0, write = 0;
    if (IsStopped())
    {
        buffer->GetCurrentPosition(&play, &write);
        // DoStop clears ended, so this refill happens once and not on every idle pass.
        if (ended && play == 0 && write == 0)
            DoStop();
        return;
    }
    buffer->GetCurrentPosition(&play, &write);
    ReadSettings();
    u32 start = 0, bytes = 0;
    if (!UpdatePass(play, write, &start, &bytes))
        return;
    void* first = nullptr;
    void* second = nullptr;
    u32 firstBytes = 0, secondBytes = 0;
    if (buffer->Lock(start, bytes, &first, &firstBytes, &second, &secondBytes, 0) == kSoundOk)
    {
        CopyRing(GetRing(), GetRingBytes(), start, first, firstBytes, second, secondBytes);
        buffer->Unlock(first, firstBytes, second, secondBytes);
    }
    buffer->GetCurrentPosition(&play, &write);
    // The next pass measures played bytes from this fresh play cursor, not from the end of the
    // region just written.
    writePosition = play;
}
