#include "audio/ZPCSpeakerSound.h"

#include <cstring>
#include <mutex>

#include "audio/ZAudioMgr.h"

void CopyRing(const i16* ring, u32 ringBytes, u32 start, void* first, u32 firstBytes, void* second,
              u32 secondBytes)
{
    const u8* bytes = reinterpret_cast<const u8*>(ring);
    if (first && start < ringBytes)
        std::memcpy(first, bytes + start, firstBytes < ringBytes - start ? firstBytes : ringBytes - start);
    if (second)
        std::memcpy(second, bytes, secondBytes < ringBytes ? secondBytes : ringBytes);
}

ZVoice* ZPCSpeakerSound::CreateVoice()
{
    return HandOver(new ZPCSpeakerVoice(bufferDesc.bufferBytes));
}

ZPCSpeakerVoice::ZPCSpeakerVoice(u32 bufferBytes) : synth(bufferBytes)
{
}

void ZPCSpeakerVoice::ParseNotes(const char* text, ZArray<ZToneNote>& out)
{
    ZPCSpeakerSynth::ParseNotes(text, out);
}

void ZPCSpeakerVoice::AddSequence(const ZToneSequence& sequence)
{
    std::lock_guard<std::recursive_mutex> lock(GetVoiceMutex());
    synth.AddSequence(sequence, writePosition);
}

void ZPCSpeakerVoice::StopSequences()
{
    std::lock_guard<std::recursive_mutex> lock(GetVoiceMutex());
    synth.StopSequences();
}

void ZPCSpeakerVoice::ThreadUpdate()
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
        if (ended && play == 0 && write == 0)
            DoStop();
        return;
    }
    buffer->GetCurrentPosition(&play, &write);
    synth.streamUpdateFraction = ZAudioMgr::GetInstance()->streamUpdatePercent;
    u32 start = 0, bytes = 0;
    if (!synth.UpdatePass(play, write, writePosition, &start, &bytes))
        return;
    void* first = nullptr;
    void* second = nullptr;
    u32 firstBytes = 0, secondBytes = 0;
    if (buffer->Lock(start, bytes, &first, &firstBytes, &second, &secondBytes, 0) == kSoundOk)
    {
        CopyRing(synth.GetRing(), synth.GetBufferBytes(), start, first, firstBytes, second, secondBytes);
        buffer->Unlock(first, firstBytes, second, secondBytes);
    }
    buffer->GetCurrentPosition(&play, &write);
    writePosition = play;
}
