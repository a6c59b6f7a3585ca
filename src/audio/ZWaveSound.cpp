/*
 * Parses RIFF wave files and supplies their samples, either once for a fully loaded buffer or
 * continuously for a streaming voice. Load walks the chunks and records where the samples start
 * and how many bytes of whole frames there are; Fill then reads the first buffer-full and
 * UnlockAll closes the loading handle. A streaming voice opens its own handle in OnStart and
 * continues after what the buffer already holds. Both routes read through ReadData, where the
 * handle's position is the only record of progress.
 */
#include "audio/ZWaveSound.h"

#include <cstring>

#include "audio/ZAudioMgr.h"
#include "core/ZLog.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempString.h"

namespace
{
bool ReadBytes(FILE* source, void* out, u32 bytes, u32& position, u32 size)
{
    // Comparing with the remainder avoids the overflow that position + bytes could have; it relies
    // on position never exceeding size.
    if (bytes > size - position)
        return false;
    if (std::fread(out, 1, bytes, source) != bytes)
        return false;
    position += bytes;
    return true;
}

bool ReadU32(FILE* source, u32& out, u32& position, u32 size)
{
    u8 b[4];
    if (!ReadBytes(source, b, 4, position, size))
        return false;
    // Wave files are little-endian, so the value is built byte by byte whatever the host's order:
    // 44 AC 00 00 gives 44100.
    out = static_cast<u32>(b[0]) | static_cast<u32>(b[1]) << 8 | static_cast<u32>(b[2]) << 16 |
          static_cast<u32>(b[3]) << 24;
    return true;
}

bool ReadU16(FILE* source, u16& out, u32& position, u32 size)
{
    u8 b[2];
    if (!ReadBytes(source, b, 2, position, size))
        return false;
    out = static_cast<u16>(b[0] | b[1] << 8);
    return true;
}

// Skips a chunk of `bytes` (and the pad byte of an odd size) that must lie
// inside the file.
bool SkipChunk(FILE* source, u32 bytes, u32& position, u32 size)
{
    // Widened to 64 bits so that a size of 0xFFFFFFFF plus its pad byte cannot wrap to 0 and pass
    // the check. A 5-byte chunk skips 6.
    const u64 skip = static_cast<u64>(bytes) + (bytes & 1);
    if (skip > size - position)
        return false;
    if (std::fseek(source, static_cast<long>(skip), SEEK_CUR) != 0)
        return false;
    position += static_cast<u32>(skip);
    return true;
}
} // namespace

ZWaveSound::~ZWaveSound()
{
    if (file)
        std::fclose(file);
    file = nullptr;
}

bool ZWaveSound::ReadHeader(FILE* source, u32 size)
{
    header = ZWaveHeader();
    u32 position = 0;
    if (!ReadBytes(source, header.riffTag, 4, position, size) || !ReadU32(source, header.riffSize, position, size) ||
        !ReadBytes(source, header.waveTag, 4, position, size) ||
        !ReadBytes(source, header.formatTag, 4, position, size))
        return false;
    while (std::memcmp(header.formatTag, "fmt ", 4) != 0)
    {
        u32 skip = 0;
        if (!ReadU32(source, skip, position, size) || !SkipChunk(source, skip, position, size) ||
            !ReadBytes(source, header.formatTag, 4, position, size))
            return false;
    }
    // The fields read here take 16 bytes; a smaller size would also make the subtraction in the
    // skip below wrap.
    if (!ReadU32(source, header.formatSize, position, size) || header.formatSize < 16 ||
        !ReadU16(source, header.formatCode, position, size) || !ReadU16(source, header.channels, position, size) ||
        !ReadU32(source, header.samplesPerSec, position, size) ||
        !ReadU32(source, header.bytesPerSec, position, size) || !ReadU16(source, header.blockAlign, position, size) ||
        !ReadU16(source, header.bitsPerSample, position, size))
        return false;
    // A longer format chunk (an extension size and fields) is skipped by its
    // size, so that the next tag is read where it is.
    if (!SkipChunk(source, header.formatSize - 16, position, size) ||
        !ReadBytes(source, header.dataTag, 4, position, size))
        return false;
    while (std::memcmp(header.dataTag, "data", 4) != 0)
    {
        u32 skip = 0;
        if (!ReadU32(source, skip, position, size) || !SkipChunk(source, skip, position, size) ||
            !ReadBytes(source, header.dataTag, 4, position, size))
            return false;
    }
    if (!ReadU32(source, header.dataSize, position, size))
        return false;
    return true;
}

bool ZWaveSound::ReadLayout(FILE* source, const char* fileName)
{
    const bool headerRead = ReadHeader(source, entrySize);
    // These limits also keep the frame size computed below at 1, 2 or 4 bytes, so it can serve as
    // a divisor.
    const bool formatKnown = headerRead && (header.bitsPerSample == 8 || header.bitsPerSample == 16) &&
                             (header.channels == 1 || header.channels == 2) &&
                             header.samplesPerSec >= ZSoundDevice::kFrequencyMin &&
                             header.samplesPerSec <= ZSoundDevice::kFrequencyMax;
    if (!formatKnown)
    {
        ZLog::LogLine(ZTempString::Format(headerRead ? "Sound file %s: unsupported wave format."
                                                     : "Sound file %s is damaged: its wave header cannot be read.",
                                          fileName));
        return false;
    }
    // The handle's position counts from the start of the source, while ReadHeader counted from the
    // entry's start; hence the comparison with entryOffset.
    const long position = std::ftell(source);
    if (position < static_cast<long>(entryOffset) || position > static_cast<long>(entryOffset + entrySize))
        return false;
    dataStart = static_cast<u32>(position);
    // The data chunk ends at its size or at the source's end, whichever comes
    // first: chunks after it are not samples.
    const u32 available = entryOffset + entrySize - dataStart;
    dataBytes = header.dataSize < available ? header.dataSize : available;
    const u32 frame = header.channels * header.bitsPerSample / 8;
    // Drops a partial last frame: 16-bit stereo has 4-byte frames, so 1003 bytes become 1000. A
    // loop then joins on a frame boundary and keeps its channels in order.
    dataBytes -= dataBytes % frame;
    return true;
}

bool ZWaveSound::Load(const char* fileName)
{
    if (!fileName || !LocateFile(fileName))
        return false;
    if (ZStreamMgr::GetInstance()->OpenFile(fileName, &file) != 0 || !file)
    {
        ZLog::LogLine(ZTempString::Format("Unable to open sound file %s.", fileName));
        file = nullptr;
        return false;
    }
    if (!ReadLayout(file, fileName))
    {
        std::fclose(file);
        file = nullptr;
        return false;
    }
    waveFormat.channels = header.channels;
    waveFormat.samplesPerSec = header.samplesPerSec;
    waveFormat.bitsPerSample = header.bitsPerSample;
    return true;
}

u32 ZWaveSound::GetFullBufferBytes()
{
    return dataBytes;
}

// Fills the whole destination from the handle's current position and returns true when the data
// ended, even if it ended exactly on the last requested byte. At the end of the data a loop seeks
// back to dataStart and reads on, while a one-shot pads with silence. With 1000 data bytes, the
// handle 900 in and 300 requested, a loop gets the last 100 and the first 200; a one-shot gets 100
// and 200 of silence.
bool ZWaveSound::ReadData(void* destination, u32 bytes, bool oneShot, FILE* source)
{
    u8* out = static_cast<u8*>(destination);
    bool ended = dataBytes == 0 || !source;
    u32 idle = 0;
    const u32 end = dataStart + dataBytes;
    while (!ended && bytes > 0)
    {
        const long at = std::ftell(source);
        if (at < static_cast<long>(dataStart) || at > static_cast<long>(end))
        {
            std::fseek(source, static_cast<long>(dataStart), SEEK_SET);
            continue;
        }
        const u32 remaining = end - static_cast<u32>(at);
        const u32 k = bytes < remaining ? bytes : remaining;
        const u32 got = k ? static_cast<u32>(std::fread(out, 1, k, source)) : 0;
        out += got;
        bytes -= got;
        if (got < k)
        {
            // The file is shorter than its header says: that is its end.
            std::fseek(source, static_cast<long>(dataStart), SEEK_SET);
            // A loop may start over after one short read; a second in the same call ends it, so a
            // file that yields no samples cannot keep it rewinding forever.
            if (oneShot || ++idle > 1)
                ended = true;
            continue;
        }
        // A handle already at the end gives k = 0 and lands here too: a loop rewinds without
        // having read, a one-shot ends.
        if (k == remaining)
        {
            std::fseek(source, static_cast<long>(dataStart), SEEK_SET);
            if (oneShot)
                ended = true;
        }
    }
    // Eight-bit wave samples are unsigned, so their silence is 0x80 rather than 0.
    if (bytes > 0)
        std::memset(out, waveFormat.bitsPerSample == 8 ? 0x80 : 0, bytes);
    return ended;
}

void ZWaveSound::Fill(void* first, u32 firstBytes, void* second, u32 secondBytes)
{
    if (first && firstBytes)
        ReadData(first, firstBytes, true, file);
    if (second && secondBytes)
        ReadData(second, secondBytes, true, file);
}

void ZWaveSound::UnlockAll(void* first, u32 firstBytes, void* second, u32 secondBytes)
{
    ZSound::UnlockAll(first, firstBytes, second, secondBytes);
    if (file)
        std::fclose(file);
    file = nullptr;
}

ZVoice* ZWaveSound::CreateVoice()
{
    if (!streamed)
        return new ZStaticWaveVoice();
    ZWaveVoice* voice = new ZWaveVoice(this);
    ZAudioMgr::GetInstance()->QueueVoiceAdd(voice);
    return voice;
}

// ---------------------------------------------------------------- ZWaveVoice

ZWaveVoice::ZWaveVoice(ZWaveSound* sound) : waveSound(sound)
{
}

ZWaveVoice::~ZWaveVoice()
{
    if (file)
        std::fclose(file);
    file = nullptr;
}

void ZWaveVoice::OnStart()
{
    // A repeated call keeps the open handle and its place in the data.
    if (file || !waveSound)
        return;
    file = std::fopen(waveSound->sourcePath.GetText(), "rb");
    // With no handle, ReadData reports the end at once and delivers only silence.
    if (!file)
        return;
    // The buffer already holds the first buffer-full (all of a short sound).
    const u32 length = waveSound->bufferDesc.bufferBytes;
    // With an 8000-byte buffer and 3000 data bytes the skip is 3000, which puts the handle at the
    // end of the data; the next read then wraps or ends.
    const u32 skip = length < waveSound->dataBytes ? length : waveSound->dataBytes;
    std::fseek(file, static_cast<long>(waveSound->dataStart + skip), SEEK_SET);
}

void ZWaveVoice::OnStop()
{
    if (file)
        std::fclose(file);
    // Cleared so that the destructor does not close it again and a later OnStart can reopen it.
    file = nullptr;
}

void ZWaveVoice::ThreadUpdate()
{
    ZDSoundVoice::ThreadUpdate();
    ServeStream();
}

bool ZWaveVoice::ReadStream(void* destination, u32 bytes)
{
    return waveSound->ReadData(destination, bytes, oneShot, file);
}

void ZWaveVoice::Refill(void* destination, u32 bytes)
{
    if (!file)
    {
        FillSilence(destination, bytes);
        return;
    }
    std::fseek(file, static_cast<long>(waveSound->dataStart), SEEK_SET);
    // Read as a one-shot: a sound shorter than the buffer is followed by
    // silence, not by a second copy.
    if (waveSound->ReadData(destination, bytes, true, file) && oneShot)
    {
        // The whole sound fits in the buffer: it plays out from here.
        ended = true;
        // Only a one-shot sets these. For a looping voice whose data ran out, ReadData has left
        // the handle at dataStart, where the next ReadStream begins the second round.
        tailBytes = waveSound->bufferDesc.bufferBytes;
    }
}
