/*
 * Connects the PC-speaker synthesizer to the voice system, adding the locking and the setting that
 * it does not fetch itself.
 */
#include "audio/ZPCSpeakerSound.h"

#include <mutex>

#include "audio/ZAudioMgr.h"

ZVoice* ZPCSpeakerSound::CreateVoice()
{
    return HandOver(new ZPCSpeakerVoice(bufferDesc.bufferBytes));
}

ZPCSpeakerVoice::ZPCSpeakerVoice(u32 bufferBytes) : ZSynthVoiceOf(bufferBytes)
{
}

void ZPCSpeakerVoice::ParseNotes(const char* text, ZArray<ZToneNote>& out)
{
    ZPCSpeakerSynth::ParseNotes(text, out);
}

void ZPCSpeakerVoice::AddSequence(const ZToneSequence& sequence)
{
    // writePosition is read under the same lock as the add, so no other holder of the mutex can
    // move it in between.
    std::lock_guard<std::recursive_mutex> lock(GetVoiceMutex());
    synth.AddSequence(sequence, writePosition);
}

void ZPCSpeakerVoice::StopSequences()
{
    std::lock_guard<std::recursive_mutex> lock(GetVoiceMutex());
    synth.StopSequences();
}

void ZPCSpeakerVoice::ReadSettings()
{
    synth.streamUpdateFraction = ZAudioMgr::GetInstance()->streamUpdatePercent;
}
