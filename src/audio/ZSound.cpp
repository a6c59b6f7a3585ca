/*
 * Provides the common base of sounds and voices and two ways of playing them. A streamed voice
 * turns calls into commands; ThreadUpdate performs them later, and ServeStream refills the part of
 * the looping buffer that has already played. A static wave voice instead starts a duplicate of
 * the sound's buffer for each accepted Play and keeps the instances until they stop. The streamed
 * voices share one mutex, which guards their command lists and stream state. Volume and pan go
 * through the same conversion to hundredths of a decibel in both kinds.
 */
#include "audio/ZSound.h"

#include <cmath>
#include <cstring>

#include "audio/ZAudioMgr.h"
#include "core/ZLog.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempString.h"
#include "core/ZTimer.h"

// ---------------------------------------------------------------- ZSound

ZSound::ZSound()
{
    waveFormat.formatTag = 1;
}

ZSound::~ZSound()
{
    if (buffer)
        buffer->Release();
    buffer = nullptr;
}

bool ZSound::Load(const char* fileName)
{
    return fileName ? LocateFile(fileName) : true;
}

bool ZSound::LocateFile(const char* fileName)
{
    i32 size = -1;
    i32 offset = -1;
    ZStreamMgr::GetInstance()->GetFileLocation(fileName, &size, &offset, &sourcePath);
    if (size < 0 || offset < 0 || sourcePath.IsEmpty())
    {
        ZLog::LogLine(ZTempString::Format("Sound file %s was not found.", fileName));
        return false;
    }
    entrySize = static_cast<u32>(size);
    entryOffset = static_cast<u32>(offset);
    return true;
}

void ZSound::SetupBuffer(bool streamedBuffer)
{
    // Set first, because GetBufferBytes chooses between the stream and the full size by it.
    streamed = streamedBuffer;
    // GetStreamBufferBytes needs both derived fields. For 16-bit stereo at 44100 Hz they are 16 *
    // 2 / 8 = 4 and 4 * 44100 = 176400.
    waveFormat.blockAlign = static_cast<u16>(waveFormat.bitsPerSample * waveFormat.channels / 8);
    waveFormat.avgBytesPerSec = waveFormat.blockAlign * waveFormat.samplesPerSec;
    bufferDesc = ZSoundBufferDesc();
    bufferDesc.size = 36;
    bufferDesc.flags = ZSoundDevice::kBufferGetCurrentPosition2 | ZSoundDevice::kBufferCtrlVolume |
                       ZSoundDevice::kBufferCtrlPan;
    ZAudioMgr* manager = ZAudioMgr::GetInstance();
    if (!manager->muteWhenUnfocused)
        bufferDesc.flags |= ZSoundDevice::kBufferGlobalFocus;
    bufferDesc.bufferBytes = GetBufferBytes();
    // Points into this sound, so the descriptor is usable only while the sound lives.
    bufferDesc.format = &waveFormat;
}

bool ZSound::LockAll(void** first, u32* firstBytes, void** second, u32* secondBytes)
{
    *first = nullptr;
    *second = nullptr;
    *firstBytes = 0;
    *secondBytes = 0;
    if (!buffer)
        return false;
    buffer->GetCaps(&bufferCapsFlags, &bufferCapsBytes);
    return buffer->Lock(0, 0, first, firstBytes, second, secondBytes, ZSoundDevice::kLockEntireBuffer) == kSoundOk;
}

void ZSound::Fill(void* first, u32 firstBytes, void* second, u32 secondBytes)
{
}

void ZSound::UnlockAll(void* first, u32 firstBytes, void* second, u32 secondBytes)
{
    if (!buffer)
        return;
    buffer->Unlock(first, firstBytes, second, secondBytes);
    buffer->SetCurrentPosition(0);
}

ZVoice* ZSound::CreateVoice()
{
    return nullptr;
}

u32 ZSound::GetBufferBytes()
{
    return streamed ? GetStreamBufferBytes() : GetFullBufferBytes();
}

u32 ZSound::GetStreamBufferBytes()
{
    const f32 length = ZAudioMgr::GetInstance()->streamLength;
    // A negative or NaN length gives 0. With 4-byte frames, a result of 58799 bytes is cut to
    // 58796 below.
    u32 bytes = static_cast<u32>(static_cast<f32>(waveFormat.avgBytesPerSec) * (length > 0.0f ? length : 0.0f));
    // Whole frames, so that every region starts on a sample.
    if (waveFormat.blockAlign)
        bytes -= bytes % waveFormat.blockAlign;
    return bytes;
}

u32 ZSound::GetFullBufferBytes()
{
    return 0;
}

// ---------------------------------------------------------------- ZVoice

ZVoice::~ZVoice()
{
    if (group)
    {
        ZAudioMgr* manager = ZAudioMgr::GetExisting();
        if (manager)
            ZSoundGroup::RemoveVoice(manager, group->GetNameId(), this);
        group = nullptr;
    }
    // The voice owns its sound, and with it the buffer that the sound's destructor releases.
    delete sound;
    sound = nullptr;
}

ZVoice* ZVoice::Play(bool loop) { return nullptr; }
void ZVoice::Pause() {}
void ZVoice::Stop() {}
void ZVoice::Update() {}
void ZVoice::SetVolume(f32 value) {}
void ZVoice::ApplyVolume() {}
void ZVoice::SetPan(f32 value) {}
void ZVoice::ApplyPan() {}
void ZVoice::SendCommand(u32 word) {}
ZDSoundVoice* ZVoice::AsDSoundVoice() { return nullptr; }
void ZVoice::Lock() {}
void ZVoice::Unlock() {}

f32 ZVoice::GetGroupVolume()
{
    ZAudioMgr* manager = ZAudioMgr::GetInstance();
    return manager->masterVolume * (group ? group->volume : 1.0f);
}

i32 ZVoice::VolumeToHundredths(f32 value)
{
    // Each halving costs 600: 0.5 gives -600 and 0.25 gives -1200. The negated test sends zero,
    // negative and NaN values to the minimum; a value above 1 comes out positive and is left to
    // ClampVolume.
    if (!(value > 0.00001f))
        return ZSoundDevice::kVolumeMin;
    return static_cast<i32>(-600.0f * std::log2(1.0f / value));
}

i32 ZVoice::PanToHundredths(f32 value)
{
    // The level left on the quieter side. A pan of 0.5 leaves 0.5 and gives 600, -0.5 gives -600.
    // At 1 or beyond in either direction nothing is left, and the logarithm must not be taken.
    const f32 d = 1.0f - std::fabs(value);
    if (d > 0.99999f)
        return 0;
    if (!(d > 0.00001f))
        return value < 0.0f ? ZSoundDevice::kPanLeft : ZSoundDevice::kPanRight;
    const f32 magnitude = 600.0f * std::log2(1.0f / d);
    return static_cast<i32>(value < 0.0f ? -magnitude : magnitude);
}

namespace
{
// The buffer takes volumes from -10000 to 0 and pans from -10000 to 10000;
// settings above 1 would otherwise be refused and leave the old value.
i32 ClampVolume(i32 hundredths)
{
    return hundredths > 0 ? 0 : (hundredths < ZSoundDevice::kVolumeMin ? ZSoundDevice::kVolumeMin : hundredths);
}

i32 ClampPan(i32 hundredths)
{
    return hundredths > ZSoundDevice::kPanRight ? ZSoundDevice::kPanRight
                                                : (hundredths < ZSoundDevice::kPanLeft ? ZSoundDevice::kPanLeft : hundredths);
}
} // namespace

// ---------------------------------------------------------------- ZDSoundVoice

std::recursive_mutex& ZDSoundVoice::GetVoiceMutex()
{
    // One mutex for all streamed voices. It is recursive because ThreadUpdate and ServeStream hold
    // it while they call methods such as DoStop that lock it again.
    static std::recursive_mutex voiceMutex;
    return voiceMutex;
}

ZDSoundVoice::ZDSoundVoice()
{
    GetVoiceMutex();
    commands.SetNoShrink(true);
}

ZDSoundVoice::~ZDSoundVoice() = default;

void ZDSoundVoice::Queue(u32 type, u32 word)
{
    ZVoiceCommand command;
    command.type = type;
    command.value.word = word;
    std::lock_guard<std::recursive_mutex> lock(GetVoiceMutex());
    commands.Add(command);
}

// Only queues; the buffer starts when ThreadUpdate next performs the command. Volume and pan are
// queued behind it, so the buffer receives the current values as well. The voice is returned even
// if it has no buffer.
ZVoice* ZDSoundVoice::Play(bool loop)
{
    ZVoiceCommand command;
    command.type = ZVoiceCommand::kPlay;
    command.value.flag = loop;
    {
        std::lock_guard<std::recursive_mutex> lock(GetVoiceMutex());
        commands.Add(command);
    }
    ApplyVolume();
    ApplyPan();
    return this;
}

void ZDSoundVoice::Pause() { Queue(ZVoiceCommand::kPause, 0); }
void ZDSoundVoice::Stop() { Queue(ZVoiceCommand::kStop, 0); }

void ZDSoundVoice::SetVolume(f32 value)
{
    volume = value;
    ApplyVolume();
}

void ZDSoundVoice::ApplyVolume()
{
    ZVoiceCommand command;
    command.type = ZVoiceCommand::kVolume;
    // The product is taken now, on the calling thread. A later change of the group or master
    // volume reaches the buffer only through another ApplyVolume.
    command.value.real = volume * GetGroupVolume();
    std::lock_guard<std::recursive_mutex> lock(GetVoiceMutex());
    commands.Add(command);
}

void ZDSoundVoice::SetPan(f32 value)
{
    pan = value;
    ApplyPan();
}

void ZDSoundVoice::ApplyPan()
{
    ZVoiceCommand command;
    command.type = ZVoiceCommand::kPan;
    command.value.real = pan;
    std::lock_guard<std::recursive_mutex> lock(GetVoiceMutex());
    commands.Add(command);
}

void ZDSoundVoice::SendCommand(u32 word) { Queue(ZVoiceCommand::kCommand, word); }

void ZDSoundVoice::Lock() { GetVoiceMutex().lock(); }
void ZDSoundVoice::Unlock() { GetVoiceMutex().unlock(); }

void ZDSoundVoice::OnStart() {}
void ZDSoundVoice::OnStop() {}

void ZDSoundVoice::ThreadUpdate()
{
    std::lock_guard<std::recursive_mutex> lock(GetVoiceMutex());
    // Count is read on each turn and the command is copied, so a handler may append to the list:
    // the new command runs in this pass, and growth of the array cannot invalidate the one in
    // hand.
    for (u32 i = 0; i < commands.Count(); ++i)
    {
        const ZVoiceCommand command = commands[i];
        switch (command.type)
        {
        case ZVoiceCommand::kPlay: DoPlay(command.value.flag, false); break;
        case ZVoiceCommand::kPause: DoPause(); break;
        case ZVoiceCommand::kStop: DoStop(); break;
        case ZVoiceCommand::kVolume: DoSetVolume(command.value.real); break;
        case ZVoiceCommand::kPan: DoSetPan(command.value.real); break;
        case ZVoiceCommand::kCommand: DoCommand(command.value.word); break;
        default: break;
        }
    }
    commands.Reset();
}

// Asks the buffer, not the queue: a Play still waiting counts as stopped, and so does a paused
// voice or one without a buffer.
bool ZDSoundVoice::IsStopped()
{
    std::lock_guard<std::recursive_mutex> lock(GetVoiceMutex());
    u32 status = 0;
    if (sound && sound->buffer)
        sound->buffer->GetStatus(&status);
    return (status & ZSoundDevice::kStatusPlaying) == 0;
}

void ZDSoundVoice::DoPlay(bool loop, bool once)
{
    std::lock_guard<std::recursive_mutex> lock(GetVoiceMutex());
    // The buffer loops even for a one-shot, because it is a ring that ServeStream keeps refilling;
    // oneShot tells the stream reader to end with the data. ThreadUpdate passes once as false.
    oneShot = !loop;
    if (sound && sound->buffer)
        sound->buffer->Play(once ? 0 : ZSoundDevice::kPlayLooping);
}

// The cursor and writePosition stay where they are, so the next play goes on from there.
void ZDSoundVoice::DoPause()
{
    std::lock_guard<std::recursive_mutex> lock(GetVoiceMutex());
    if (sound && sound->buffer)
        sound->buffer->Stop();
}

void ZDSoundVoice::DoStop()
{
    std::lock_guard<std::recursive_mutex> lock(GetVoiceMutex());
    // Cleared before Refill, which may set both again when a one-shot fits into the buffer.
    ended = false;
    tailBytes = 0;
    if (!sound || !sound->buffer)
        return;
    ZSoundBuffer* soundBuffer = sound->buffer;
    soundBuffer->Stop();
    soundBuffer->SetCurrentPosition(0);
    void* first = nullptr;
    void* second = nullptr;
    u32 firstBytes = 0;
    u32 secondBytes = 0;
    if (soundBuffer->Lock(0, 0, &first, &firstBytes, &second, &secondBytes, ZSoundDevice::kLockEntireBuffer) ==
        kSoundOk)
    {
        // A lock of the entire buffer from offset 0 does not wrap, so the first region covers it
        // all.
        Refill(first, firstBytes);
        soundBuffer->Unlock(first, firstBytes, second, secondBytes);
    }
    writePosition = 0;
}

void ZDSoundVoice::DoSetVolume(f32 value)
{
    std::lock_guard<std::recursive_mutex> lock(GetVoiceMutex());
    if (sound && sound->buffer)
        sound->buffer->SetVolume(ClampVolume(VolumeToHundredths(value)));
}

void ZDSoundVoice::DoSetPan(f32 value)
{
    std::lock_guard<std::recursive_mutex> lock(GetVoiceMutex());
    if (sound && sound->buffer)
        sound->buffer->SetPan(ClampPan(PanToHundredths(value)));
}

void ZDSoundVoice::DoCommand(u32 word) {}

void ZDSoundVoice::Refill(void* destination, u32 bytes)
{
    FillSilence(destination, bytes);
}

void ZDSoundVoice::FillSilence(void* destination, u32 bytes)
{
    if (!destination || !bytes)
        return;
    // 8-bit samples are unsigned with their midpoint at 0x80; 16-bit samples are signed around 0.
    std::memset(destination, sound && sound->waveFormat.bitsPerSample == 8 ? 0x80 : 0, bytes);
}

bool ZDSoundVoice::ReadStream(void* destination, u32 bytes)
{
    FillSilence(destination, bytes);
    return false;
}

// writePosition marks where the last refill stopped. The bytes from there to the play cursor have
// been played and may be replaced.
void ZDSoundVoice::ServeStream()
{
    std::lock_guard<std::recursive_mutex> lock(GetVoiceMutex());
    ZSoundBuffer* soundBuffer = sound ? sound->buffer : nullptr;
    if (!soundBuffer)
        return;
    const u32 size = sound->bufferDesc.bufferBytes;
    u32 status = 0;
    u32 play = 0;
    u32 write = 0;
    soundBuffer->GetStatus(&status);
    soundBuffer->GetCurrentPosition(&play, &write);
    // A paused voice also comes here and keeps its place. The test below holds only after the tail
    // has played out, and DoStop clears that state, so the refill happens once.
    if (!(status & ZSoundDevice::kStatusPlaying))
    {
        // A one-shot that has played out: rewind and refill, ready for the
        // next Play.
        if (ended && tailBytes == 0 && play == 0 && write == 0)
            DoStop();
        return;
    }

    const u32 played = BytesPlayedSince(play);
    if (ended && tailBytes > 0)
    {
        // Playing out the end: what has played becomes silence.
        if (played > 0)
        {
            void* first = nullptr;
            void* second = nullptr;
            u32 firstBytes = 0;
            u32 secondBytes = 0;
            if (soundBuffer->Lock(writePosition, played, &first, &firstBytes, &second, &secondBytes, 0) == kSoundOk)
            {
                FillSilence(first, firstBytes);
                FillSilence(second, secondBytes);
                soundBuffer->Unlock(first, firstBytes, second, secondBytes);
            }
        }
        tailBytes = played >= tailBytes ? 0 : tailBytes - played;
        writePosition = play;
        if (tailBytes == 0)
        {
            soundBuffer->Stop();
            soundBuffer->SetCurrentPosition(0);
        }
        return;
    }

    const f32 fraction = ZAudioMgr::GetInstance()->streamUpdatePercent;
    // Small advances are left to gather. With 4000 bytes and a fraction of 0.25 the limit is 1000,
    // so 900 played bytes wait while 1200 are refilled.
    if (played <= static_cast<u32>(fraction * static_cast<f32>(size)))
        return;
    void* regions[2] = {nullptr, nullptr};
    u32 regionBytes[2] = {0, 0};
    // A region that runs past the buffer's end comes back in two pieces. If the lock fails,
    // writePosition stays, so the next pass still has these bytes to cover.
    if (soundBuffer->Lock(writePosition, played, &regions[0], &regionBytes[0], &regions[1], &regionBytes[1], 0) !=
        kSoundOk)
        return;
    for (u32 r = 0; r < 2; ++r)
    {
        if (!regions[r] || !regionBytes[r])
            continue;
        // Also true for the second piece when the first has just met the end, so the sound does
        // not start over there.
        if (ended)
        {
            FillSilence(regions[r], regionBytes[r]);
        }
        else if (ReadStream(regions[r], regionBytes[r]))
        {
            // The end lies within the buffer ahead: one more buffer length
            // from here plays it, the rest is silence.
            ended = true;
            tailBytes = size;
        }
    }
    soundBuffer->Unlock(regions[0], regionBytes[0], regions[1], regionBytes[1]);
    writePosition = play;
}

u32 ZDSoundVoice::BytesPlayedSince(u32 playCursor) const
{
    const u32 size = sound && sound->buffer ? sound->bufferDesc.bufferBytes : 0;
    if (size == 0)
        return 0;
    // With 4000 bytes, writePosition 3500 and the cursor at 200, this is 4000 - 3500 + 200 = 700.
    // Equal positions give 0, so a full lap looks like no movement, and passes must come more
    // often than that.
    return playCursor >= writePosition ? playCursor - writePosition : size - writePosition + playCursor;
}

// ---------------------------------------------------------------- ZStaticWaveVoice

ZStaticWaveVoice::~ZStaticWaveVoice()
{
    // Deleted here, before the base destructor deletes the sound, while the owner they point back
    // to is still whole.
    for (ZWaveInstance* instance : instances)
        delete instance;
    instances.Clear();
}

bool ZStaticWaveVoice::CanPlay()
{
    // Allows one start per 0.05 seconds: after one at 1.00, a call at 1.04 is refused and one at
    // 1.06 accepted. Accepting records the time, so merely asking uses up the start.
    const f32 now = static_cast<f32>(ZTimer::GetGlobalTimer().GetElapsedTime());
    if (now > lastStartTime + 0.05f)
    {
        lastStartTime = now;
        return true;
    }
    return false;
}

// The voice keeps ownership of the instance it returns: Update deletes it once it no longer plays,
// and Stop deletes it at once, so callers must not use the pointer after that. Null means too soon
// after the last start, no buffer or no duplicate.
ZVoice* ZStaticWaveVoice::Play(bool loop)
{
    if (!CanPlay() || !sound || !sound->buffer)
        return nullptr;
    ZSoundBuffer* duplicate = ZAudioMgr::GetInstance()->DuplicateSoundBuffer(sound->buffer);
    if (!duplicate)
        return nullptr;
    ZWaveInstance* instance = new ZWaveInstance(this, duplicate);
    instance->Play(loop);
    instances.Add(instance);
    return instance;
}

void ZStaticWaveVoice::Pause()
{
    for (ZWaveInstance* instance : instances)
        instance->Pause();
}

void ZStaticWaveVoice::Stop()
{
    for (ZWaveInstance* instance : instances)
        delete instance;
    instances.Reset();
}

void ZStaticWaveVoice::Update()
{
    // The index moves on only past a kept instance, because RemoveAt brings the next one to the
    // same place.
    for (u32 i = 0; i < instances.Count();)
    {
        if (!instances[i]->IsPlaying())
        {
            delete instances[i];
            instances.RemoveAt(i);
        }
        else
        {
            ++i;
        }
    }
}

void ZStaticWaveVoice::SetVolume(f32 value)
{
    volume = value;
    ApplyVolume();
}

void ZStaticWaveVoice::ApplyVolume()
{
    for (ZWaveInstance* instance : instances)
        instance->ApplyVolume();
}

void ZStaticWaveVoice::SetPan(f32 value)
{
    pan = value;
    ApplyPan();
}

void ZStaticWaveVoice::ApplyPan()
{
    for (ZWaveInstance* instance : instances)
        instance->ApplyPan();
}

void ZStaticWaveVoice::SendCommand(u32 word)
{
    for (ZWaveInstance* instance : instances)
        instance->SendCommand(word);
}

// ---------------------------------------------------------------- ZWaveInstance

ZWaveInstance::ZWaveInstance(ZStaticWaveVoice* ownerVoice, ZSoundBuffer* duplicate)
    : owner(ownerVoice), buffer(duplicate)
{
}

ZWaveInstance::~ZWaveInstance()
{
    if (buffer)
        buffer->Release();
    buffer = nullptr;
}

ZVoice* ZWaveInstance::Play(bool loop)
{
    if (buffer)
        buffer->Play(loop ? ZSoundDevice::kPlayLooping : 0);
    ApplyVolume();
    ApplyPan();
    return this;
}

void ZWaveInstance::Pause()
{
    if (buffer)
        buffer->Stop();
}

void ZWaveInstance::Stop()
{
    // Stops and rewinds this start alone; the owner deletes it on its next
    // Update.
    if (buffer)
    {
        buffer->Stop();
        buffer->SetCurrentPosition(0);
    }
}

void ZWaveInstance::SetVolume(f32 value)
{
    volume = value;
    ApplyVolume();
}

void ZWaveInstance::ApplyVolume()
{
    if (!buffer)
        return;
    // An owned instance takes the group and master volume through its owner. With instance and
    // owner both at 0.5 and a group volume of 1 the product is 0.25, which converts to -1200.
    f32 effective = volume;
    if (owner)
        effective *= owner->volume * owner->GetGroupVolume();
    else
        effective *= GetGroupVolume();
    buffer->SetVolume(ClampVolume(VolumeToHundredths(effective)));
}

void ZWaveInstance::SetPan(f32 value)
{
    pan = value;
    ApplyPan();
}

void ZWaveInstance::ApplyPan()
{
    if (!buffer)
        return;
    // The owner's pan and the instance's own add up.
    f32 effective = pan + (owner ? owner->pan : 0.0f);
    // Clamped after the sum: 0.75 and 0.5 make 1.25, which becomes 1, fully to the right.
    effective = effective > 1.0f ? 1.0f : (effective < -1.0f ? -1.0f : effective);
    buffer->SetPan(ClampPan(PanToHundredths(effective)));
}

bool ZWaveInstance::IsPlaying()
{
    // Stays 0 without a buffer, so such an instance reads as finished and the owner's Update
    // deletes it.
    u32 status = 0;
    if (buffer)
        buffer->GetStatus(&status);
    return (status & ZSoundDevice::kStatusPlaying) != 0;
}
