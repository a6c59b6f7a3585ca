/*
 * Mixes the game's sounds in software and hands the result to SDL. A buffer holds a play position,
 * gains and a rate of its own over sample data it may share with duplicates; the device lists its
 * buffers, and Mix adds the playing ones into one block of floats, which AudioCallback converts to
 * the format the output took. A device must be opened, with an output or without one, before it
 * creates buffers. The device's mutex guards the list and the buffers' playing state, since SDL
 * calls the mixer on a thread of its own. Each buffer holds a reference to its device, so the
 * device outlives its buffers.
 */
#include "platform/ZSoundDevice.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>

#include "core/ZTempString.h"
#include "platform/ZStderrCapture.h"

// Sample data shared by a buffer and its duplicates.
struct ZSoundBufferData
{
    // One reference for each buffer that plays this data: the one it was created with, and one for
    // each duplicate.
    std::atomic<u32> references{1};
    u8* bytes = nullptr;
    u32 size = 0;
    ZWaveFormat format;

    // Frees the samples with the last buffer that uses them. fetch_sub gives the count before the
    // decrement, so 1 means that no other buffer is left.
    void Release()
    {
        if (references.fetch_sub(1) == 1)
        {
            delete[] bytes;
            delete this;
        }
    }
};

namespace
{
// A frame is one sample for each channel, blockAlign bytes in all: 4000 bytes of 16-bit stereo (4
// bytes a frame) are 1000 frames.
u32 FrameCount(const ZSoundBufferData& data)
{
    return data.format.blockAlign ? data.size / data.format.blockAlign : 0;
}

// One channel of one frame as a float in -1..1.
inline f32 ReadSample(const ZSoundBufferData& data, u32 frame, u32 channel)
{
    // Nothing is checked here: the caller keeps frame below FrameCount and channel below the
    // format's channel count.
    const u8* at = data.bytes + frame * data.format.blockAlign;
    if (data.format.bitsPerSample == 8)
        return (static_cast<f32>(at[channel]) - 128.0f) * (1.0f / 128.0f);
    // 16-bit samples are signed: -32768 gives -1 and 16384 gives 0.5. The 8-bit ones above are
    // unsigned around 128: 0 gives -1, 128 gives 0, and 255 gives about 0.992.
    i16 value;
    std::memcpy(&value, at + channel * 2, 2);
    return static_cast<f32>(value) * (1.0f / 32768.0f);
}

// Buffers are summed without a limit, so two loud ones can pass 1; the callback cuts the sum here
// before it converts to integers, which would overflow otherwise.
inline f32 Clamp1(f32 v)
{
    return v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
}
} // namespace

// ---------------------------------------------------------------- buffer

ZSoundBuffer::~ZSoundBuffer()
{
    if (data)
        data->Release();
}

u32 ZSoundBuffer::AddRef()
{
    return references.fetch_add(1) + 1;
}

// Drops a reference and returns how many are left; at 0 the buffer is gone and the caller's
// pointer with it.
u32 ZSoundBuffer::Release()
{
    const u32 left = references.fetch_sub(1) - 1;
    if (left == 0)
    {
        // The order matters. The device is remembered first, as the member goes with the buffer;
        // the buffer leaves the list before it is deleted, so the mixer cannot reach freed memory;
        // the device's reference goes last, because it may be the one that destroys the device and
        // the mutex Unregister needs.
        ZSoundDevice* owner = device;
        owner->Unregister(this);
        delete this;
        owner->Release();
    }
    return left;
}

i32 ZSoundBuffer::GetCaps(u32* outFlags, u32* bufferBytes)
{
    if (outFlags)
        *outFlags = flags;
    if (bufferBytes)
        *bufferBytes = data->size;
    return kSoundOk;
}

i32 ZSoundBuffer::GetFormat(ZWaveFormat* out)
{
    if (!out)
        return kSoundErrInvalidParam;
    *out = data->format;
    return kSoundOk;
}

// Gives byte offsets, either pointer may be null. The write cursor runs writeLead bytes ahead of
// the play cursor while the buffer plays, wrapping at its end, and equals it while stopped.
i32 ZSoundBuffer::GetCurrentPosition(u32* play, u32* write)
{
    std::lock_guard<std::mutex> lock(device->mutex);
    // The position counts frames in 32.32 fixed point: the high half is the whole frame, the low
    // half the fraction towards the next. Frame 10 of a 4-byte format is byte 40, whatever the
    // fraction.
    const u32 playByte = static_cast<u32>(position >> 32) * data->format.blockAlign;
    if (play)
        *play = playByte;
    if (write)
        *write = (status & ZSoundDevice::kStatusPlaying) ? (playByte + writeLead) % data->size : playByte;
    return kSoundOk;
}

i32 ZSoundBuffer::GetStatus(u32* out)
{
    if (!out)
        return kSoundErrInvalidParam;
    std::lock_guard<std::mutex> lock(device->mutex);
    *out = status;
    return kSoundOk;
}

// Sound goes on from the current position, so a stopped buffer resumes where it was. The status is
// replaced, not added to: playing a looping buffer again without the looping flag lets it end at
// its last frame.
i32 ZSoundBuffer::Play(u32 playFlags)
{
    std::lock_guard<std::mutex> lock(device->mutex);
    status = ZSoundDevice::kStatusPlaying;
    if (playFlags & ZSoundDevice::kPlayLooping)
        status |= ZSoundDevice::kStatusLooping;
    return kSoundOk;
}

// Leaves the position alone, so a later Play resumes there; a restart from the beginning needs
// SetCurrentPosition(0) as well.
i32 ZSoundBuffer::Stop()
{
    std::lock_guard<std::mutex> lock(device->mutex);
    status = 0;
    return kSoundOk;
}

// Moves to the frame that holds the given byte: with 4-byte frames, byte 7 becomes frame 1, and
// the fraction is cleared. An offset at or past the end is refused, which keeps the position
// inside the data, as MixBuffer needs.
i32 ZSoundBuffer::SetCurrentPosition(u32 bytes)
{
    if (bytes >= data->size)
        return kSoundErrInvalidParam;
    std::lock_guard<std::mutex> lock(device->mutex);
    position = static_cast<u64>(bytes / data->format.blockAlign) << 32;
    return kSoundOk;
}

// Works only on a buffer created with volume control. The value is in hundredths of a decibel, 0
// being full volume.
i32 ZSoundBuffer::SetVolume(i32 value)
{
    if (!(flags & ZSoundDevice::kBufferCtrlVolume))
        return kSoundErrControlUnavailable;
    if (value < ZSoundDevice::kVolumeMin || value > ZSoundDevice::kVolumeMax)
        return kSoundErrInvalidParam;
    std::lock_guard<std::mutex> lock(device->mutex);
    volume = value;
    const f32 gain = ZSoundDevice::DecibelsToGain(volume);
    // The mixer reads only the two gains, so they are worked out anew from both volume and pan
    // whenever either changes; SetPan does the same. Pan turns down the far side and never raises
    // the near one: volume -600 and pan 1000 give about 0.50 on the right and 0.50 * 0.32 = 0.16
    // on the left.
    leftGain = gain * (pan > 0 ? ZSoundDevice::DecibelsToGain(-pan) : 1.0f);
    rightGain = gain * (pan < 0 ? ZSoundDevice::DecibelsToGain(pan) : 1.0f);
    return kSoundOk;
}

i32 ZSoundBuffer::GetVolume(i32* out)
{
    if (!out)
        return kSoundErrInvalidParam;
    std::lock_guard<std::mutex> lock(device->mutex);
    *out = volume;
    return kSoundOk;
}

// A positive pan moves the sound to the right by turning the left side down by that many
// hundredths of a decibel, a negative one the reverse; 0 leaves both sides at the volume's gain.
i32 ZSoundBuffer::SetPan(i32 value)
{
    if (!(flags & ZSoundDevice::kBufferCtrlPan))
        return kSoundErrControlUnavailable;
    if (value < ZSoundDevice::kPanLeft || value > ZSoundDevice::kPanRight)
        return kSoundErrInvalidParam;
    std::lock_guard<std::mutex> lock(device->mutex);
    pan = value;
    const f32 gain = ZSoundDevice::DecibelsToGain(volume);
    leftGain = gain * (pan > 0 ? ZSoundDevice::DecibelsToGain(-pan) : 1.0f);
    rightGain = gain * (pan < 0 ? ZSoundDevice::DecibelsToGain(pan) : 1.0f);
    return kSoundOk;
}

i32 ZSoundBuffer::GetPan(i32* out)
{
    if (!out)
        return kSoundErrInvalidParam;
    std::lock_guard<std::mutex> lock(device->mutex);
    *out = pan;
    return kSoundOk;
}

// Sets how many of the buffer's frames are played in a second, and so its pitch: 44100 on a 22050
// format sounds an octave higher. 0 brings back the format's own rate. MixBuffer reads it at its
// next block, so a playing buffer changes without a restart.
i32 ZSoundBuffer::SetFrequency(u32 value)
{
    if (!(flags & ZSoundDevice::kBufferCtrlFrequency))
        return kSoundErrControlUnavailable;
    if (value != 0 && (value < ZSoundDevice::kFrequencyMin || value > ZSoundDevice::kFrequencyMax))
        return kSoundErrInvalidParam;
    std::lock_guard<std::mutex> lock(device->mutex);
    frequency = value ? value : data->format.samplesPerSec;
    return kSoundOk;
}

i32 ZSoundBuffer::GetFrequency(u32* out)
{
    if (!out)
        return kSoundErrInvalidParam;
    std::lock_guard<std::mutex> lock(device->mutex);
    *out = frequency;
    return kSoundOk;
}

// Hands out pointers straight into the sample memory, in two parts when the range runs past the
// end. Duplicates share that memory, so what is written through the pointers is heard from them
// too.
i32 ZSoundBuffer::Lock(u32 offset, u32 bytes, void** first, u32* firstBytes, void** second, u32* secondBytes,
                       u32 lockFlags)
{
    if (!first || !firstBytes)
        return kSoundErrInvalidParam;
    const u32 size = data->size;
    if (lockFlags & ZSoundDevice::kLockEntireBuffer)
    {
        offset = 0;
        bytes = size;
    }
    else if (lockFlags & ZSoundDevice::kLockFromWriteCursor)
    {
        // The caller's offset is replaced by the write cursor. GetCurrentPosition takes the
        // device's mutex, which is not recursive, so this method must not hold it here.
        GetCurrentPosition(nullptr, &offset);
    }
    if (offset >= size || bytes == 0 || bytes > size)
        return kSoundErrInvalidParam;
    // The first part ends at the buffer's end and the rest wraps to its start: in 1000 bytes, 300
    // from offset 900 are 100 at 900 and 200 at 0. A caller that passes no second pair gets an
    // error for such a range.
    const u32 head = size - offset < bytes ? size - offset : bytes;
    *first = data->bytes + offset;
    *firstBytes = head;
    if (head < bytes)
    {
        if (!second || !secondBytes)
            return kSoundErrInvalidParam;
        *second = data->bytes;
        *secondBytes = bytes - head;
    }
    else
    {
        if (second)
            *second = nullptr;
        if (secondBytes)
            *secondBytes = 0;
    }
    return kSoundOk;
}

// Only checks that the regions lie inside the sample memory, as those given by Lock do; a null
// region is skipped, so an unused second one passes.
i32 ZSoundBuffer::Unlock(void* first, u32 firstBytes, void* second, u32 secondBytes)
{
    // The regions are the buffer's own memory: nothing to copy back.
    const u8* begin = data->bytes;
    const u8* end = data->bytes + data->size;
    const u8* a = static_cast<const u8*>(first);
    const u8* b = static_cast<const u8*>(second);
    if (a && (a < begin || a + firstBytes > end))
        return kSoundErrInvalidParam;
    if (b && (b < begin || b + secondBytes > end))
        return kSoundErrInvalidParam;
    return kSoundOk;
}

// ---------------------------------------------------------------- device

ZSoundDevice::~ZSoundDevice()
{
    Close();
}

u32 ZSoundDevice::AddRef()
{
    return references.fetch_add(1) + 1;
}

// The buffers hold references too, so the device stays until the creator and the last of its
// buffers have let go; destroying it closes the output.
u32 ZSoundDevice::Release()
{
    const u32 left = references.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

// Turns hundredths of a decibel into an amplitude factor, 10^(h / 2000): -600 gives about 0.50 and
// -2000 gives 0.1. At kVolumeMin or below the result is exact silence, and values of 0 or more
// give 1, so nothing is amplified.
f32 ZSoundDevice::DecibelsToGain(i32 hundredths)
{
    if (hundredths <= kVolumeMin)
        return 0.0f;
    if (hundredths >= 0)
        return 1.0f;
    return std::pow(10.0f, static_cast<f32>(hundredths) / 2000.0f);
}

// Opens the device with no SDL output behind it: no callback runs, and the buffers advance only
// when Mix is called. It is refused on a device already open.
i32 ZSoundDevice::OpenWithoutOutput(u32 rate, u32 channels)
{
    if (open)
        return kSoundErrGeneric;
    if (rate < kFrequencyMin || rate > kFrequencyMax || channels < 1 || channels > 2)
        return kSoundErrInvalidParam;
    outputRate = rate;
    outputChannels = channels;
    open = true;
    return kSoundOk;
}

// ---------------------------------------------------------------- machine

bool ZSoundMachine::ListsASoundCard(const char* text, u32 size)
{
    // A card's line starts, after blanks, with its number. " 0 [Card ]" counts, while "--- no
    // soundcards ---" does not: its first character ends the line start, and digits later in the
    // line are passed over.
    bool lineStart = true;
    for (u32 i = 0; i < size; ++i)
    {
        const char c = text[i];
        if (c == '\n')
            lineStart = true;
        else if (lineStart && c >= '0' && c <= '9')
            return true;
        else if (c != ' ' && c != '\t')
            lineStart = false;
    }
    return false;
}

// Gathers signs of what could play sound from the environment and from device and socket paths,
// without connecting to anything. A sign says that a driver is worth trying, not that it will
// open.
ZSoundMachine ZSoundMachine::Look()
{
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && value[0];
    };
    const auto exists = [](const std::string& path) {
        struct stat info;
        return !path.empty() && stat(path.c_str(), &info) == 0;
    };
    // Gives an empty path when the variable is unset or empty, which exists() then answers with
    // false, so no path at the root is tried by mistake.
    const auto inFolder = [&](const char* variable, const char* name) {
        return set(variable) ? std::string(std::getenv(variable)) + "/" + name : std::string();
    };

    ZSoundMachine machine;
    struct stat snd;
    if (stat("/dev/snd", &snd) == 0 && S_ISDIR(snd.st_mode))
    {
        // A small file, however the kernel lays it out: its start tells.
        if (FILE* cards = std::fopen("/proc/asound/cards", "rb"))
        {
            char text[4096];
            const size_t size = std::fread(text, 1, sizeof(text), cards);
            std::fclose(cards);
            machine.soundCard = ListsASoundCard(text, static_cast<u32>(size));
        }
    }
    machine.pulseServer = set("PULSE_SERVER") || exists(inFolder("XDG_RUNTIME_DIR", "pulse/native")) ||
                          exists("/run/pulse/native") || exists("/var/run/pulse/native");
    machine.pipewireServer = set("PIPEWIRE_REMOTE") || exists(inFolder("PIPEWIRE_RUNTIME_DIR", "pipewire-0")) ||
                             exists(inFolder("XDG_RUNTIME_DIR", "pipewire-0"));
    machine.ossDevice = set("AUDIODEV") || exists("/dev/dsp");
    machine.sndioServer = set("AUDIODEVICE") || exists("/tmp/sndio");
    return machine;
}

// Builds the comma-separated list that SDL tries in order, keeping the order of names. Drivers
// that this machine shows no sign of are dropped, and so are "disk" and "dummy", which would open
// without a sound being heard. A name not tested here is kept. With a card but no server, alsa,
// pulseaudio and dummy give "alsa".
ZString ZSoundDevice::ChooseDrivers(const char* const* names, u32 count, const ZSoundMachine& machine)
{
    ZString drivers;
    for (u32 i = 0; i < count; ++i)
    {
        const char* name = names[i];
        if (!name || !name[0])
            continue;
        const auto is = [name](const char* driver) { return std::strcmp(name, driver) == 0; };
        if (is("disk") || is("dummy") || (is("alsa") && !machine.soundCard) ||
            (is("pulseaudio") && !machine.pulseServer) || (is("pipewire") && !machine.pipewireServer) ||
            (is("dsp") && !machine.ossDevice) || (is("sndio") && !machine.sndioServer))
            continue;
        if (!drivers.IsEmpty())
            drivers += ",";
        drivers += name;
    }
    return drivers;
}

// ---------------------------------------------------------------- device

ZString ZSoundDevice::DescribeNamedDriver()
{
    const char* named = std::getenv("SDL_AUDIODRIVER");
    if (!named || !named[0])
        return ZString();
    return ZString(ZTempString::Format("the sound driver \"%s\" named by SDL_AUDIODRIVER", named));
}

// Starts SDL's audio, opens the default output and sets it playing. On failure it leaves the
// device closed and the reason in openFailure; a driver named in SDL_AUDIODRIVER is left to SDL as
// it is.
i32 ZSoundDevice::Open()
{
    if (open)
        return kSoundErrGeneric;
    openFailure[0] = 0;
    const auto fail = [this](const char* why) {
        // The text is copied, cut to the array's size, so it stays readable after SDL's own error
        // text changes.
        std::snprintf(openFailure, sizeof(openFailure), "%s", why && why[0] ? why : "no reason given");
        return kSoundErrNoDriver;
    };
    const char* named = std::getenv("SDL_AUDIODRIVER");
    if (!named || !named[0])
    {
        const char* names[32];
        u32 count = 0;
        for (i32 i = 0; i < SDL_GetNumAudioDrivers() && count < 32; ++i)
            names[count++] = SDL_GetAudioDriver(i);
        const ZString drivers = ChooseDrivers(names, count, ZSoundMachine::Look());
        // An empty list would have SDL try every driver.
        if (drivers.IsEmpty())
            return fail("no sound card, sound server or sound device on this machine");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, drivers.GetText());
    }
    // ALSA and the sound servers' client libraries write their complaints
    // to the terminal.
    ZStderrCapture held;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return fail(SDL_GetError());
    sdlAudioStarted = true;

    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &ZSoundDevice::AudioCallback;
    want.userdata = this;
    SDL_AudioSpec have;
    // SDL may answer with another rate, format or channel count than asked; the mixer adapts to
    // what it gets, which spares a conversion inside SDL.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (id != 0)
    {
        // These are the formats AudioCallback has a case for; the two lists must stay in step, as
        // a format accepted here without a case there would play nothing.
        const bool known = have.format == AUDIO_F32SYS || have.format == AUDIO_S32SYS ||
                           have.format == AUDIO_S16SYS || have.format == AUDIO_U16SYS ||
                           have.format == AUDIO_S8 || have.format == AUDIO_U8;
        if (!known || have.channels < 1)
        {
            // A format this mixer does not write: let SDL convert from float.
            SDL_CloseAudioDevice(id);
            // Format changes are not allowed this time, so the callback is given floats, while the
            // rate and channel count may still differ.
            id = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                     SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        }
    }
    if (id == 0 || have.channels < 1 || have.freq < static_cast<i32>(kFrequencyMin))
    {
        // SDL's error text is copied before the calls that close things down, which could replace
        // it.
        const std::string why = id == 0 ? SDL_GetError() : "the device offers no usable format";
        if (id != 0)
            SDL_CloseAudioDevice(id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudioStarted = false;
        return fail(why.c_str());
    }
    sdlDevice = id;
    sdlFormat = have.format;
    outputRate = static_cast<u32>(have.freq);
    outputChannels = have.channels;
    scratch.SetNoShrink(true);
    // Room for twice the samples of one callback, made before the sound starts so that the audio
    // thread rarely has to allocate.
    scratch.Resize(static_cast<u32>(have.samples) * outputChannels * 2);
    open = true;
    // SDL opens a device paused. It is let go only now, when the format, rate, channels and
    // scratch memory that the callback reads are all set.
    SDL_PauseAudioDevice(id, 0);
    return kSoundOk;
}

// Undoes what Open did, in reverse; a second call finds nothing left to do. SDL waits for a
// running callback before the device is closed, so the mutex that Mix takes must not be held here.
void ZSoundDevice::Close()
{
    if (sdlDevice != 0)
    {
        SDL_CloseAudioDevice(sdlDevice);
        sdlDevice = 0;
    }
    if (sdlAudioStarted)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudioStarted = false;
    }
    open = false;
}

i32 ZSoundDevice::GetCaps(ZSoundDeviceCaps* caps)
{
    if (!caps)
        return kSoundErrInvalidParam;
    if (!open)
        return kSoundErrUninitialized;
    caps->outputRate = outputRate;
    caps->outputChannels = outputChannels;
    caps->hasOutput = sdlDevice != 0;
    // Without an output the format told is that of Mix itself, 32-bit floats.
    caps->outputBits = caps->hasOutput ? SDL_AUDIO_BITSIZE(sdlFormat) : 32;
    caps->outputFloat = caps->hasOutput ? SDL_AUDIO_ISFLOAT(sdlFormat) != 0 : true;
    caps->outputSigned = caps->hasOutput ? SDL_AUDIO_ISSIGNED(sdlFormat) != 0 : true;
    std::lock_guard<std::mutex> lock(mutex);
    caps->buffers = buffers.Count();
    return kSoundOk;
}

i32 ZSoundDevice::GetSpeakerConfig(u32* channels)
{
    if (!channels)
        return kSoundErrInvalidParam;
    if (!open)
        return kSoundErrUninitialized;
    *channels = outputChannels;
    return kSoundOk;
}

i32 ZSoundDevice::CreateSoundBuffer(const ZSoundBufferDesc& desc, ZSoundBuffer** out)
{
    if (!out)
        return kSoundErrInvalidParam;
    *out = nullptr;
    if (!open)
        return kSoundErrUninitialized;
    const ZWaveFormat* format = desc.format;
    if (!format)
        return kSoundErrInvalidParam;
    // ReadSample and MixBuffer rely on these limits: 8 or 16 bits, one or two channels, and frames
    // without padding, so 16-bit stereo must have a blockAlign of 2 * 16 / 8 = 4.
    if (format->formatTag != 1 || (format->bitsPerSample != 8 && format->bitsPerSample != 16) ||
        format->channels < 1 || format->channels > 2 || format->samplesPerSec < kFrequencyMin ||
        format->samplesPerSec > kFrequencyMax ||
        format->blockAlign != format->channels * format->bitsPerSample / 8)
        return kSoundErrBadFormat;
    // At least one frame, and whole frames only, so that no read of a last frame runs past the
    // memory.
    if (desc.bufferBytes < format->blockAlign || desc.bufferBytes > (1u << 30) ||
        desc.bufferBytes % format->blockAlign != 0)
        return kSoundErrInvalidParam;

    // Each allocation is tried only if the one before it succeeded, so a null buffer stands for
    // any failure. The bytes are freed on their own there, as data does not hold them yet.
    ZSoundBufferData* data = new (std::nothrow) ZSoundBufferData();
    u8* bytes = data ? new (std::nothrow) u8[desc.bufferBytes] : nullptr;
    ZSoundBuffer* buffer = bytes ? new (std::nothrow) ZSoundBuffer() : nullptr;
    if (!buffer)
    {
        delete[] bytes;
        delete data;
        return kSoundErrOutOfMemory;
    }
    // Silence: 0 for 16-bit samples, 128 for 8-bit ones.
    std::memset(bytes, format->bitsPerSample == 8 ? 0x80 : 0, desc.bufferBytes);
    data->bytes = bytes;
    data->size = desc.bufferBytes;
    data->format = *format;
    buffer->data = data;
    buffer->flags = desc.flags;
    buffer->frequency = format->samplesPerSec;
    // The write cursor leads by a hundredth of a second, at most half the buffer: 441 frames at
    // 44100, but 50 in a buffer of 100 frames.
    u32 leadFrames = format->samplesPerSec / 100;
    const u32 frames = desc.bufferBytes / format->blockAlign;
    if (leadFrames > frames / 2)
        leadFrames = frames / 2;
    buffer->writeLead = leadFrames * format->blockAlign;
    buffer->device = this;
    AddRef();
    {
        // From here on the audio thread can reach the buffer, so everything the mixer reads is
        // filled in before.
        std::lock_guard<std::mutex> lock(mutex);
        buffers.Add(buffer);
    }
    *out = buffer;
    return kSoundOk;
}

// Makes a second player over the same samples, with a position and state of its own, so one sound
// can overlap itself. It starts at the format's rate, not at one set on the original, whose volume
// and pan are not carried over either.
i32 ZSoundDevice::DuplicateSoundBuffer(ZSoundBuffer* original, ZSoundBuffer** out)
{
    if (!out || !original || original->device != this)
        return kSoundErrInvalidParam;
    *out = nullptr;
    ZSoundBuffer* buffer = new (std::nothrow) ZSoundBuffer();
    if (!buffer)
        return kSoundErrOutOfMemory;
    // Counted only once the new buffer exists, so a failed allocation leaves the shared data's
    // count as it was.
    original->data->references.fetch_add(1);
    buffer->data = original->data;
    buffer->flags = original->flags;
    buffer->writeLead = original->writeLead;
    buffer->frequency = original->data->format.samplesPerSec;
    buffer->device = this;
    AddRef();
    {
        std::lock_guard<std::mutex> lock(mutex);
        buffers.Add(buffer);
    }
    *out = buffer;
    return kSoundOk;
}

// Waits for a mix in progress to finish; once it returns, the mixer no longer knows the buffer and
// it can be deleted. A buffer not in the list is ignored.
void ZSoundDevice::Unregister(ZSoundBuffer* buffer)
{
    std::lock_guard<std::mutex> lock(mutex);
    for (u32 i = 0; i < buffers.Count(); ++i)
    {
        if (buffers[i] == buffer)
        {
            buffers.RemoveAt(i);
            return;
        }
    }
}

// Adds one buffer's next frames to the stereo block and moves its position on. The caller holds
// the mutex and has zeroed the block. An inaudible buffer is still walked through with gains of 0,
// so it keeps its time and comes back at the right place.
void ZSoundDevice::MixBuffer(ZSoundBuffer& buffer, f32* stereo, u32 frames, bool audible)
{
    const ZSoundBufferData& data = *buffer.data;
    const u32 total = FrameCount(data);
    if (total == 0)
    {
        buffer.status = 0;
        return;
    }
    const bool looping = (buffer.status & kStatusLooping) != 0;
    const bool stereoSource = data.format.channels == 2;
    const f32 left = audible ? buffer.leftGain : 0.0f;
    const f32 right = audible ? buffer.rightGain : 0.0f;
    // Source frames for each output frame, in 32.32 fixed point: 22050 played into 44100 gives a
    // step of half a frame, so every second output frame falls between two source frames. The
    // widening to 64 bits must come before the shift.
    const u64 step = (static_cast<u64>(buffer.frequency) << 32) / outputRate;
    const u64 end = static_cast<u64>(total) << 32;
    u64 position = buffer.position;
    for (u32 i = 0; i < frames; ++i)
    {
        // The position is below the end at each pass, as setting, wrapping and rewinding all keep
        // it so; this is what keeps the reads inside the data.
        const u32 frame = static_cast<u32>(position >> 32);
        const u32 fraction = static_cast<u32>(position);
        f32 l = ReadSample(data, frame, 0);
        f32 r = stereoSource ? ReadSample(data, frame, 1) : l;
        if (fraction != 0)
        {
            // Linear interpolation towards the next frame (the first one
            // again when looping; the last one holds at a one-shot's end).
            const u32 next = frame + 1 < total ? frame + 1 : (looping ? 0 : frame);
            const f32 t = static_cast<f32>(fraction) * (1.0f / 4294967296.0f);
            const f32 nl = ReadSample(data, next, 0);
            const f32 nr = stereoSource ? ReadSample(data, next, 1) : nl;
            l += (nl - l) * t;
            r += (nr - r) * t;
        }
        stereo[2 * i] += l * left;
        stereo[2 * i + 1] += r * right;
        position += step;
        if (position >= end)
        {
            if (looping)
            {
                // The remainder keeps the fraction, so a loop has no jump in time at its seam, and
                // it holds even when one step is longer than the whole buffer.
                position %= end;
            }
            else
            {
                // A one-shot stops at its end and rewinds.
                buffer.status = 0;
                position = 0;
                break;
            }
        }
    }
    buffer.position = position;
}

// Fills out with frames * outputChannels floats, silence where nothing plays. The sum is not
// clamped here. The mutex is held throughout, so a buffer's state does not change in the middle of
// a block.
void ZSoundDevice::Mix(f32* out, u32 frames)
{
    if (!out || frames == 0)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    f32* stereo = out;
    // Mixing is done in stereo. With two output channels it goes straight into out; otherwise it
    // needs memory of its own, as a mono out has room for only half of it.
    if (outputChannels != 2)
    {
        stereoScratch.SetNoShrink(true);
        if (stereoScratch.Count() < frames * 2)
            stereoScratch.Resize(frames * 2);
        stereo = stereoScratch.Data();
    }
    std::memset(stereo, 0, sizeof(f32) * frames * 2);
    // Without the focus only the buffers made with global focus are heard.
    const bool focus = focused.load();
    for (ZSoundBuffer* buffer : buffers)
    {
        if (buffer->status & kStatusPlaying)
            MixBuffer(*buffer, stereo, frames, focus || (buffer->flags & kBufferGlobalFocus) != 0);
    }
    // Mono takes the mean of both sides, so a sound equal on both keeps its level. With more than
    // two channels, the first two carry the sound and the others are silent.
    if (outputChannels == 1)
    {
        for (u32 i = 0; i < frames; ++i)
            out[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
    }
    else if (outputChannels > 2)
    {
        for (u32 i = 0; i < frames; ++i)
        {
            f32* frame = out + i * outputChannels;
            frame[0] = stereo[2 * i];
            frame[1] = stereo[2 * i + 1];
            for (u32 c = 2; c < outputChannels; ++c)
                frame[c] = 0.0f;
        }
    }
}

// Called by SDL on its audio thread whenever it wants length bytes. For 16-bit stereo, 4096 bytes
// are 2048 samples, or 1024 frames.
void ZSoundDevice::AudioCallback(void* user, u8* stream, i32 length)
{
    ZSoundDevice* device = static_cast<ZSoundDevice*>(user);
    const u32 sampleBytes = SDL_AUDIO_BITSIZE(device->sdlFormat) / 8;
    const u32 samples = static_cast<u32>(length) / sampleBytes;
    const u32 frames = samples / device->outputChannels;
    if (device->scratch.Count() < samples)
        device->scratch.Resize(samples);
    f32* mixed = device->scratch.Data();
    device->Mix(mixed, frames);
    // Zeroed first, so that bytes past the last whole frame do not hold leftovers.
    std::memset(stream, 0, static_cast<size_t>(length));
    const u32 written = frames * device->outputChannels;
    switch (device->sdlFormat)
    {
    case AUDIO_F32SYS:
        for (u32 i = 0; i < written; ++i)
        {
            const f32 v = Clamp1(mixed[i]);
            std::memcpy(stream + 4 * i, &v, 4);
        }
        break;
    case AUDIO_S32SYS:
        for (u32 i = 0; i < written; ++i)
        {
            // Scaled in f64 because a 32-bit float cannot hold 2147483647: it would round up to
            // 2147483648, which overflows an i32 at full level.
            const i32 v = static_cast<i32>(static_cast<f64>(Clamp1(mixed[i])) * 2147483647.0);
            std::memcpy(stream + 4 * i, &v, 4);
        }
        break;
    case AUDIO_S16SYS:
        for (u32 i = 0; i < written; ++i)
        {
            const i16 v = static_cast<i16>(std::lrint(Clamp1(mixed[i]) * 32767.0f));
            std::memcpy(stream + 2 * i, &v, 2);
        }
        break;
    case AUDIO_U16SYS:
        for (u32 i = 0; i < written; ++i)
        {
            // Unsigned formats have their middle at half the range: 0 becomes 32768, -1 becomes 1,
            // and 1 becomes 65535. The 8-bit case does the same around 128.
            const u16 v = static_cast<u16>(std::lrint(Clamp1(mixed[i]) * 32767.0f) + 32768);
            std::memcpy(stream + 2 * i, &v, 2);
        }
        break;
    case AUDIO_S8:
        for (u32 i = 0; i < written; ++i)
            stream[i] = static_cast<u8>(static_cast<i8>(std::lrint(Clamp1(mixed[i]) * 127.0f)));
        break;
    case AUDIO_U8:
        for (u32 i = 0; i < written; ++i)
            stream[i] = static_cast<u8>(std::lrint(Clamp1(mixed[i]) * 127.0f) + 128);
        break;
    default:
        break;
    }
}

// Gives a fixed string that the caller must not free; a code not listed gets the generic name, as
// in GetErrorDescription.
const char* ZSoundDevice::GetErrorName(i32 result)
{
    switch (result)
    {
    case kSoundOk: return "SOUND_OK";
    case kSoundErrInvalidParam: return "SOUNDERR_INVALIDPARAM";
    case kSoundErrBadFormat: return "SOUNDERR_BADFORMAT";
    case kSoundErrControlUnavailable: return "SOUNDERR_CONTROLUNAVAIL";
    case kSoundErrNoDriver: return "SOUNDERR_NODRIVER";
    case kSoundErrOutOfMemory: return "SOUNDERR_OUTOFMEMORY";
    case kSoundErrUninitialized: return "SOUNDERR_UNINITIALIZED";
    default: return "SOUNDERR_GENERIC";
    }
}

const char* ZSoundDevice::GetErrorDescription(i32 result)
{
    switch (result)
    {
    case kSoundOk: return "The call succeeded.";
    case kSoundErrInvalidParam: return "An invalid parameter was passed to the returning function.";
    case kSoundErrBadFormat: return "The specified wave format is not supported.";
    case kSoundErrControlUnavailable: return "The buffer control requested by the caller is not available.";
    case kSoundErrNoDriver: return "No sound driver is available for use.";
    case kSoundErrOutOfMemory: return "Not enough free memory is available to complete the operation.";
    case kSoundErrUninitialized: return "The sound device has not been opened.";
    default: return "An undetermined error occurred inside the sound device.";
    }
}
