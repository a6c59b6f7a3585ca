/*
 * Wraps the synthesizer as a streamed voice: tune and reverb calls take the voice mutex and pass
 * straight to the synth, which has no lock of its own.
 */
#include "audio/ZMultiSynthSound.h"

#include <mutex>

#include "audio/ZAudioMgr.h"

ZVoice* ZMultiSynthSound::CreateVoice()
{
    // The ring takes the streaming buffer's size because UpdatePass applies that buffer's cursors
    // to the ring as byte offsets.
    return HandOver(new ZMultiSynthVoice(bufferDesc.bufferBytes));
}

ZMultiSynthVoice::ZMultiSynthVoice(u32 bufferBytes) : ZSynthVoiceOf(bufferBytes)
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
    // The check for a tune already playing under this name and the start share one lock, so two
    // threads cannot both start it.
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
    // The answer can be outdated once the lock is released.
    return synth.IsTunePlaying(name);
}

void ZMultiSynthVoice::StopTune(ZHashedString name)
{
    std::lock_guard<std::recursive_mutex> lock(GetVoiceMutex());
    synth.StopTune(name);
}

void ZMultiSynthVoice::ReadSettings()
{
    const ZAudioMgr* manager = ZAudioMgr::GetInstance();
    synth.settings.musicVolume = manager->musicVolume;
    synth.settings.soundVolume = manager->soundVolume;
    synth.settings.exclusiveChannels = manager->multiSynthExclusiveChannels;
    synth.settings.streamWriteDelay = manager->streamWriteDelay;
    // Copied unscaled, so despite its name the manager's value must be a fraction: 0.25 means a
    // quarter of the buffer.
    synth.settings.streamUpdateFraction = manager->streamUpdatePercent;
}
