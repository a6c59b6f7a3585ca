#include "audio/ZMultiSynthSound.h"

#include <cstring>
#include <mutex>

#include "audio/ZAudioMgr.h"
#include "audio/ZPCSpeakerSound.h"

ZVoice* ZMultiSynthSound::CreateVoice()
{
    return HandOver(new ZMultiSynthVoice(bufferDesc.bufferBytes));
}

ZMultiSynthVoice::ZMultiSynthVoice(u32 bufferBytes) : synth(bufferBytes)
{
}

void ZMultiSynthVoice::DoCommand(u32 word)
{
    std::lock_guard<std::recursive_mutex> lock(GetVoiceMutex());
    synth.SetReverbWord(word);
}

void ZMultiSynthVoice::GetPlayingTunes(ZArray<ZTuneInstance>& out)
{
    std::lock_guard<std::recursive_mutex> lock(GetVoiceMutex());
    synth.GetPlayingTunes(out);
}

void ZMultiSynthVoice::PlayTune(const ZMultiSynthTune& tune, ZHashedString name, u32 volumeClass, bool exclusive)
{
    std::lock_guard<std::recursive_mutex> lock(GetVoiceMutex());
    synth.PlayTune(tune, name, volumeClass, exclusive);
}

void ZMultiSynthVoice::StopAllTunes()
{
    std::lock_guard<std::recursive_mutex> lock(GetVoiceMutex());
    synth.StopAllTunes();
}

bool ZMultiSynthVoice::IsTunePlaying(ZHashedString name)
{
    std::lock_guard<std::recursive_mutex> lock(GetVoiceMutex());
    return synth.IsTunePlaying(name);
}

void ZMultiSynthVoice::StopTune(ZHashedString name)
{
    std::lock_guard<std::recursive_mutex> lock(GetVoiceMutex());
    synth.StopTune(name);
}

void ZMultiSynthVoice::ThreadUpdate()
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

    // The manager's settings, read without a lock (plain words).
    const ZAudioMgr* manager = ZAudioMgr::GetInstance();
    synth.settings.musicVolume = manager->musicVolume;
    synth.settings.soundVolume = manager->soundVolume;
    synth.settings.exclusiveChannels = manager->multiSynthExclusiveChannels;
    synth.settings.streamWriteDelay = manager->streamWriteDelay;
    synth.settings.streamUpdateFraction = manager->streamUpdatePercent;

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
