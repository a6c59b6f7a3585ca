/*
 * Builds, shares and tears down the program's sounds over one output device. A creation request
 * picks the sound class from the file ending or from a fixed name, loads the data, makes and fills
 * the buffer and only then enters the voice under its hashed name. The count of users sits on the
 * sound, not on the voice, and the voice goes when it reaches zero. Groups and voices point at
 * each other, so joining, leaving and deleting a group update both sides. A null device means
 * silent play, and creation then fails early.
 */
#include "audio/ZAudioMgr.h"

#include <cstdio>
#include <cstring>

#include "audio/ZMultiSynthSound.h"
#include "audio/ZOggSound.h"
#include "audio/ZPCSpeakerSound.h"
#include "audio/ZSound.h"
#include "audio/ZWaveSound.h"
#include "core/ZHashedString.h"
#include "core/ZLog.h"
#include "core/ZTempString.h"

namespace
{
ZAudioMgr* instance = nullptr;

// Compares the tail byte by byte, so case matters: "a.wav" matches ".wav" at offset 1, "a.WAV"
// does not. The length test comes first because a text shorter than the ending would put the
// compared address before its start.
bool EndsWith(const char* text, const char* ending)
{
    const size_t length = std::strlen(text);
    const size_t endingLength = std::strlen(ending);
    return length >= endingLength && std::memcmp(text + length - endingLength, ending, endingLength) == 0;
}

// With no sound device the game plays on, silent: one line on the
// terminal and one in the log (with the reason) say so.
void ReportNoSoundDevice(const char* why)
{
    const ZString named = ZSoundDevice::DescribeNamedDriver();
    const ZString where = named.IsEmpty() ? ZString() : ZString(ZTempString::Format(" with %s", named.GetText()));
    std::fprintf(stderr, "No sound device was found%s: the game plays without sound.\n", where.GetText());
    ZLog::LogToFile(ZTempString::Format("No sound device was found%s (%s): the game plays without sound.",
                                        where.GetText(), why && why[0] ? why : "no reason given"));
}
} // namespace

// ---------------------------------------------------------------- groups

void ZSoundGroup::RemoveVoice(ZAudioMgr* manager, u32 groupName, ZVoice* voice)
{
    // The group is looked up by name, not through voice->group. When none is found nothing
    // changes, and the voice keeps the pointer it had.
    ZSoundGroup* group = manager ? manager->FindSoundGroup(groupName) : nullptr;
    if (!group)
        return;
    voice->group = nullptr;
    for (u32 i = 0; i < group->voices.Count(); ++i)
    {
        if (group->voices[i] == voice)
        {
            group->voices.RemoveAt(i);
            return;
        }
    }
}

// Neither duplicates nor an earlier group are looked for: a voice that is still in another group
// has to leave it first, or that group's list would go on holding it.
void ZSoundGroup::AddVoice(ZVoice* voice)
{
    voice->group = this;
    voices.Add(voice);
}

// ---------------------------------------------------------------- manager

ZAudioMgr* ZAudioMgr::GetInstance()
{
    // Made on the first call, and again on the first call after DestroyInstance, so the answer is
    // never null. GetExisting is for callers that must not bring a manager into being.
    if (!instance)
        instance = new ZAudioMgr();
    return instance;
}

ZAudioMgr* ZAudioMgr::GetExisting()
{
    return instance;
}

void ZAudioMgr::DestroyInstance()
{
    // The pointer is cleared only after the delete, so GetExisting still answers the manager while
    // its destructor runs.
    ZAudioMgr* doomed = instance;
    delete doomed;
    instance = nullptr;
}

ZAudioMgr::~ZAudioMgr()
{
    // Shutdown comes before the maps are cleared because it walks the group map to detach the
    // voices and delete the groups.
    Shutdown();
    soundGroups.Clear();
    sounds.Clear();
}

void ZAudioMgr::Init(void* window)
{
    // A second call changes nothing while a device is open. After a failed open the member is
    // still null, so a later call tries again.
    if (device)
        return;
    ZSoundDevice* created = new ZSoundDevice();
    lastResult = created->Open();
    if (lastResult != kSoundOk)
    {
        ReportNoSoundDevice(created->GetOpenFailure());
        created->Release();
        return;
    }
    // An open device answers both.
    device = created;
    device->GetCaps(&deviceCaps);
    device->GetSpeakerConfig(&speakerConfig);
    StartMusicThread();
}

bool ZAudioMgr::InitWithoutOutput(u32 rate, u32 channels, bool startMusicThread)
{
    // An open device is kept, and the caller learns from the false answer that its rate and
    // channels were not taken.
    if (device)
        return false;
    ZSoundDevice* created = new ZSoundDevice();
    lastResult = created->OpenWithoutOutput(rate, channels);
    if (lastResult != kSoundOk)
    {
        created->Release();
        return false;
    }
    device = created;
    device->GetCaps(&deviceCaps);
    device->GetSpeakerConfig(&speakerConfig);
    if (startMusicThread)
        StartMusicThread();
    return true;
}

ZSoundBuffer* ZAudioMgr::CreateSoundBuffer(const ZSoundBufferDesc& desc)
{
    if (!device)
    {
        // Stored so that GetLastResult tells a missing device from a buffer the device refused;
        // both give null here.
        lastResult = kSoundErrUninitialized;
        return nullptr;
    }
    ZSoundBuffer* buffer = nullptr;
    lastResult = device->CreateSoundBuffer(desc, &buffer);
    return lastResult == kSoundOk ? buffer : nullptr;
}

ZSoundBuffer* ZAudioMgr::DuplicateSoundBuffer(ZSoundBuffer* original)
{
    if (!device)
    {
        lastResult = kSoundErrUninitialized;
        return nullptr;
    }
    ZSoundBuffer* buffer = nullptr;
    lastResult = device->DuplicateSoundBuffer(original, &buffer);
    return lastResult == kSoundOk ? buffer : nullptr;
}

ZVoice* ZAudioMgr::CreateSound(const char* fileName, u32 name, u32 group, bool streamed)
{
    // For a name in use the file name, group and streaming flag are ignored: the first creation
    // decided them. The caller gets one more reference, to be given back with ReleaseSound.
    if (ZVoice* existing = sounds.Get(name))
    {
        if (existing->sound)
            ++existing->sound->refCount;
        return existing;
    }

    // Without a device the game plays without sound, as Init has said once:
    // nothing to load, nor to report for each sound.
    if (!device)
    {
        lastResult = kSoundErrUninitialized;
        return nullptr;
    }

    // Used in log lines only. A sound without a file is reported by its hashed name's text, if
    // that text is known.
    const char* label = fileName ? fileName : ZHashedString::FromValue(name).GetString();
    if (!label)
        label = "(unnamed)";
    ZSound* sound = nullptr;
    if (fileName)
    {
        // A file name decides by its ending alone. The fixed names below count only when there is
        // no file name, so a file with an unknown ending is not played by them.
        if (EndsWith(fileName, ".wav"))
            sound = new ZWaveSound();
        else if (EndsWith(fileName, ".ogg"))
            sound = new ZOggSound();
    }
    else if (name == ZHashedString("PCSpeaker").GetValue())
        sound = new ZPCSpeakerSound();
    else if (name == ZHashedString("MultiSynth").GetValue())
        sound = new ZMultiSynthSound();
    if (!sound)
    {
        ZLog::LogLine(ZTempString::Format("No sound class plays %s.", label));
        return nullptr;
    }

    if (!sound->Load(fileName))
    {
        // Load has logged why.
        delete sound;
        return nullptr;
    }
    sound->SetupBuffer(streamed);
    // A size of 0 skips the device call. lastResult would then hold the outcome of some earlier
    // call, which is why the message below reports a bad format instead.
    sound->buffer = sound->bufferDesc.bufferBytes ? CreateSoundBuffer(sound->bufferDesc) : nullptr;
    if (!sound->buffer)
    {
        ZLog::LogLine(ZTempString::Format("Unable to create the sound buffer of %s: %s", label,
                                          ZSoundDevice::GetErrorName(sound->bufferDesc.bufferBytes
                                                                         ? lastResult
                                                                         : kSoundErrBadFormat)));
        delete sound;
        return nullptr;
    }

    void* first = nullptr;
    void* second = nullptr;
    u32 firstBytes = 0;
    u32 secondBytes = 0;
    // The lock can answer two ranges, which Fill and UnlockAll take together. When it fails the
    // sound is still created, with its buffer left unfilled here.
    if (sound->LockAll(&first, &firstBytes, &second, &secondBytes))
    {
        sound->Fill(first, firstBytes, second, secondBytes);
        sound->UnlockAll(first, firstBytes, second, secondBytes);
    }

    ZVoice* voice = sound->CreateVoice();
    if (!voice)
    {
        delete sound;
        return nullptr;
    }
    voice->sound = sound;
    voice->SetVolume(1.0f);
    voice->SetPan(0.0f);
    // Entered only now that nothing more can fail. The failures above delete the sound and leave
    // the map untouched, so a later call with the same name starts afresh.
    sounds.Insert(name, voice);

    if (group != ZHashedString("").GetValue())
    {
        // A group is made on first use, so a caller need not create it before the first sound that
        // names it.
        ZSoundGroup* soundGroup = FindSoundGroup(group);
        if (!soundGroup)
            soundGroup = CreateSoundGroup(group);
        soundGroup->AddVoice(voice);
    }
    ++sound->refCount;
    return voice;
}

ZVoice* ZAudioMgr::FindSound(u32 name)
{
    return sounds.Get(name);
}

bool ZAudioMgr::PlaySound(u32 name)
{
    ZVoice* voice = sounds.Get(name);
    if (!voice)
        return false;
    return voice->Play(false) != nullptr;
}

// Callers take the voice out of the sound map first, so that no lookup by name can find it while
// it waits for the music thread to delete it.
void ZAudioMgr::DeleteVoice(ZVoice* voice)
{
    if (ZDSoundVoice* streaming = voice->AsDSoundVoice())
    {
        // The music thread deletes it; the groups belong to this thread, so
        // the voice leaves its group here.
        if (streaming->group)
            ZSoundGroup::RemoveVoice(this, streaming->group->GetNameId(), streaming);
        QueueVoiceDelete(streaming);
    }
    else
        delete voice;
}

void ZAudioMgr::ReleaseSound(u32 name)
{
    ZVoice* voice = sounds.Get(name);
    if (!voice)
        return;
    // A sound created twice has a count of 2: the first release leaves 1 and returns, the second
    // reaches 0 and goes on to the deletion. A voice without a sound has no count and goes at
    // once.
    if (voice->sound && --voice->sound->refCount > 0)
        return;
    sounds.Erase(name);
    DeleteVoice(voice);
}

void ZAudioMgr::ReleaseAllSounds()
{
    // Deletion waits until the walk is over and the map is cleared, so that no voice is destroyed
    // while the map still points at it.
    ZArray<ZVoice*> released;
    for (auto it = sounds.Begin(); it.IsValid(); it.Next())
    {
        ZVoice* voice = it.Value();
        if (!voice->sound || --voice->sound->refCount <= 0)
            released.Add(voice);
    }
    sounds.Clear();
    for (ZVoice* voice : released)
        DeleteVoice(voice);
}

void ZAudioMgr::StopAllSounds()
{
    for (auto it = sounds.Begin(); it.IsValid(); it.Next())
        it.Value()->Stop();
}

void ZAudioMgr::UpdateSounds()
{
    // The focus is passed on before the voices run, so their updates in this frame already work
    // with the current state.
    if (device)
        device->SetFocus(!focusQuery || focusQuery());
    for (auto it = sounds.Begin(); it.IsValid(); it.Next())
        it.Value()->Update();
}

void ZAudioMgr::SetMasterVolume(f32 volume)
{
    masterVolume = volume;
    for (auto it = sounds.Begin(); it.IsValid(); it.Next())
        it.Value()->ApplyVolume();
}

ZSoundGroup* ZAudioMgr::CreateSoundGroup(u32 name)
{
    // The new group starts at volume 1 even when it replaces one; only the voices are carried
    // over.
    ZSoundGroup* group = new ZSoundGroup();
    group->nameId = name;
    if (ZSoundGroup* previous = soundGroups.Get(name))
    {
        // A second group of the same name replaces the first; its voices
        // move over so that none keeps a pointer to the deleted group.
        for (ZVoice* voice : previous->voices)
            group->AddVoice(voice);
        delete previous;
    }
    soundGroups.Insert(name, group);
    return group;
}

ZSoundGroup* ZAudioMgr::FindSoundGroup(u32 name)
{
    return soundGroups.Get(name);
}

void ZAudioMgr::ReleaseSoundGroups()
{
    for (auto it = soundGroups.Begin(); it.IsValid(); it.Next())
    {
        ZSoundGroup* group = it.Value();
        // Voices outlive their groups: they must not reach a deleted one.
        for (ZVoice* voice : group->voices)
            voice->group = nullptr;
        delete group;
    }
    soundGroups.Clear();
}

void ZAudioMgr::Shutdown()
{
    // The order matters: the groups let go of their voices, then the thread stops, and the device
    // goes last so that the thread is not running when it is released. With the member null again,
    // Init can open a new device.
    ReleaseSoundGroups();
    StopMusicThread();
    if (device)
    {
        releaseCount = device->Release();
        device = nullptr;
    }
}
