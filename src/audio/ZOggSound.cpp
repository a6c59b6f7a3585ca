/*
 * Plays Ogg Vorbis streams piece by piece through libvorbisfile, with callbacks that keep the
 * decoder inside one entry of a file. Load opens the stream to learn its format, Fill decodes the
 * first buffer-full and closes decoder and file, and the voice then opens its own file on the
 * music thread and carries on behind that data. The decoder lives in the sound but is driven by
 * the voice, so the two share one stream position. Close must run before the FILE the decoder
 * reads from is closed.
 */
#include "audio/ZOggSound.h"

#include <cstring>

#include "audio/ZAudioMgr.h"
#include "core/ZLog.h"
#include "core/ZTempString.h"

namespace
{
// Works like fread, but counts from the entry's start and cuts the request at the entry's end.
// With an entry of 100 bytes and position 90, a request for 50 single bytes reads 10; at the end
// it returns 0.
size_t ReadEntry(void* out, size_t size, size_t count, void* user)
{
    ZOggSource* source = static_cast<ZOggSource*>(user);
    if (!source || !source->file || size == 0)
        return 0;
    const u64 left = source->position < source->size ? source->size - source->position : 0;
    u64 wanted = static_cast<u64>(size) * count;
    if (wanted > left)
        wanted = left;
    if (wanted == 0)
        return 0;
    // The file's own position is not relied on: each read seeks to the entry offset plus position,
    // so position alone decides what comes next.
    if (std::fseek(source->file, static_cast<long>(source->offset + source->position), SEEK_SET) != 0)
        return 0;
    const size_t got = std::fread(out, 1, static_cast<size_t>(wanted), source->file);
    source->position += got;
    return got / size;
}

// Moves position without touching the file; the next ReadEntry does the real seek. The entry's end
// is itself a valid target, while one outside the entry fails and leaves position unchanged.
int SeekEntry(void* user, ogg_int64_t offset, int whence)
{
    ZOggSource* source = static_cast<ZOggSource*>(user);
    if (!source || !source->file)
        return -1;
    i64 base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<i64>(source->position);
    else if (whence == SEEK_END)
        base = static_cast<i64>(source->size);
    else if (whence != SEEK_SET)
        return -1;
    const i64 target = base + offset;
    if (target < 0 || target > static_cast<i64>(source->size))
        return -1;
    source->position = static_cast<u64>(target);
    return 0;
}

long TellEntry(void* user)
{
    ZOggSource* source = static_cast<ZOggSource*>(user);
    return source && source->file ? static_cast<long>(source->position) : -1;
}

void LogStreamLine(const char* text)
{
    if (ZLog::IsLoggingEnabled())
        ZLog::LogLine(text);
}
} // namespace

ZOggSound::~ZOggSound()
{
    Close();
    if (file)
        std::fclose(file);
    file = nullptr;
}

bool ZOggSound::Open(FILE* stream)
{
    Close();
    source.file = stream;
    source.offset = entryOffset;
    source.size = entrySize;
    source.position = 0;
    ov_callbacks callbacks;
    callbacks.read_func = &ReadEntry;
    callbacks.seek_func = &SeekEntry;
    // Without a close callback ov_clear leaves the FILE open, so whoever opened it must close it.
    callbacks.close_func = nullptr;
    callbacks.tell_func = &TellEntry;
    if (!stream || ov_open_callbacks(&source, &decoder, nullptr, 0, callbacks) != 0)
    {
        std::memset(&decoder, 0, sizeof(decoder));
        return false;
    }
    decoderOpen = true;
    info = ov_info(&decoder, -1);
    if (ZLog::IsLoggingEnabled())
    {
        if (vorbis_comment* comments = ov_comment(&decoder, -1))
        {
            for (i32 i = 0; i < comments->comments; ++i)
                LogStreamLine(ZTempString::Format("%s\n", comments->user_comments[i]));
            if (info)
                LogStreamLine(ZTempString::Format("\nBitstream is %d channel, %ldHz\n", info->channels, info->rate));
            LogStreamLine(ZTempString::Format("\nDecoded length: %ld samples\n",
                                              static_cast<long>(ov_pcm_total(&decoder, -1))));
            LogStreamLine(ZTempString::Format("Encoded by: %s\n\n", comments->vendor ? comments->vendor : ""));
        }
    }
    return info != nullptr;
}

void ZOggSound::Close()
{
    if (decoderOpen)
        ov_clear(&decoder);
    decoderOpen = false;
    info = nullptr;
}

bool ZOggSound::Load(const char* fileName)
{
    if (!fileName || !LocateFile(fileName))
        return false;
    file = std::fopen(sourcePath.GetText(), "rb");
    if (!file || std::fseek(file, static_cast<long>(entryOffset), SEEK_SET) != 0 || !Open(file))
    {
        ZLog::LogLine(ZTempString::Format("Sound file %s is not a readable Ogg Vorbis stream.", fileName));
        Close();
        if (file)
            std::fclose(file);
        file = nullptr;
        return false;
    }
    if (info->channels < 1 || info->channels > 2 || info->rate < static_cast<long>(ZSoundDevice::kFrequencyMin) ||
        info->rate > static_cast<long>(ZSoundDevice::kFrequencyMax))
    {
        ZLog::LogLine(ZTempString::Format("Sound file %s: unsupported Ogg Vorbis format (%d channels, %ld Hz).",
                                          fileName, info->channels, info->rate));
        Close();
        std::fclose(file);
        file = nullptr;
        return false;
    }
    waveFormat.channels = static_cast<u16>(info->channels);
    waveFormat.samplesPerSec = static_cast<u32>(info->rate);
    waveFormat.bitsPerSample = 16;
    return true;
}

bool ZOggSound::Decode(void* destination, u32 bytes, bool oneShot)
{
    char* out = static_cast<char*>(destination);
    bool ended = !decoderOpen;
    // Counted per call: the ninth error fills the rest with silence but does not mark the sound as
    // ended.
    u32 failures = 0;
    bool emptyPass = false;
    while (!ended && bytes > 0)
    {
        int section = 0;
        // ov_read may deliver far less than asked, hence the loop. The arguments 0, 2, 1 select
        // little-endian, 16-bit, signed samples.
        const long got = ov_read(&decoder, out, static_cast<int>(bytes), 0, 2, 1, &section);
        if (got == 0)
        {
            // The end of the stream: back to its start.
            ov_raw_seek(&decoder, 0);
            if (oneShot)
                ended = true;
            else if (emptyPass)
                ended = true;  // a stream without samples cannot loop
            emptyPass = true;
            continue;
        }
        if (got < 0)
        {
            // A hole or a damaged page: skip on, and give up on a stream that
            // keeps failing (silence, never stale samples).
            if (++failures > 8)
                break;
            continue;
        }
        emptyPass = false;
        out += got;
        bytes -= static_cast<u32>(got);
    }
    if (bytes > 0)
        std::memset(out, 0, bytes);
    return ended;
}

void ZOggSound::Fill(void* first, u32 firstBytes, void* second, u32 secondBytes)
{
    if (first && firstBytes)
        Decode(first, firstBytes, true);
    if (second && secondBytes)
        Decode(second, secondBytes, true);
    // The voice opens its own file in OnStart, so nothing needs to stay open until then.
    Close();
    if (file)
        std::fclose(file);
    file = nullptr;
}

ZVoice* ZOggSound::CreateVoice()
{
    ZOggVoice* voice = new ZOggVoice(this);
    ZAudioMgr::GetInstance()->QueueVoiceAdd(voice);
    return voice;
}

// ---------------------------------------------------------------- ZOggVoice

ZOggVoice::ZOggVoice(ZOggSound* sound) : oggSound(sound)
{
}

ZOggVoice::~ZOggVoice()
{
    // The music thread calls OnStop before it deletes a voice; this second call then finds file
    // null and has nothing left to close.
    OnStop();
}

void ZOggVoice::OnStart()
{
    if (file || !oggSound)
        return;
    file = std::fopen(oggSound->sourcePath.GetText(), "rb");
    if (!file || !oggSound->Open(file))
        return;
    // The buffer already holds the first buffer-full.
    const ogg_int64_t frames = oggSound->bufferDesc.bufferBytes / (2 * oggSound->waveFormat.channels);
    // Bytes become frames by dividing by 2 bytes times the channels: 8000 bytes of stereo are 2000
    // frames. A stream no longer than the buffer is positioned at its end, so the next read meets
    // the end. A negative total is an error code, not a length.
    const ogg_int64_t total = ov_pcm_total(&oggSound->decoder, -1);
    if (total >= 0 && frames >= total)
        ov_pcm_seek(&oggSound->decoder, total);
    else
        ov_pcm_seek(&oggSound->decoder, frames);
}

void ZOggVoice::OnStop()
{
    // The decoder is closed only if it reads from this voice's file, and before that file goes
    // away.
    if (oggSound && oggSound->source.file == file)
    {
        oggSound->Close();
        oggSound->source.file = nullptr;
    }
    if (file)
        std::fclose(file);
    file = nullptr;
}

void ZOggVoice::ThreadUpdate()
{
    // Commands go first, so a queued Play or Stop takes effect before the stream is topped up.
    ZDSoundVoice::ThreadUpdate();
    ServeStream();
}

bool ZOggVoice::ReadStream(void* destination, u32 bytes)
{
    return oggSound->Decode(destination, bytes, oneShot);
}

void ZOggVoice::Refill(void* destination, u32 bytes)
{
    if (!oggSound || !oggSound->decoderOpen)
    {
        FillSilence(destination, bytes);
        return;
    }
    // DoStop calls this to restore the opening of the sound. Decoding leaves the stream just
    // behind the buffer-full, where ServeStream goes on.
    ov_raw_seek(&oggSound->decoder, 0);
    // A stream shorter than the buffer is followed by silence.
    if (oggSound->Decode(destination, bytes, true) && oneShot)
    {
        // The whole sound is in the buffer, so one buffer length is left to play and ServeStream
        // decodes nothing more.
        ended = true;
        tailBytes = oggSound->bufferDesc.bufferBytes;
    }
}
