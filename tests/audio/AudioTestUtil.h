// Shared pieces of the audio tests: a temporary content folder, wave and
// Ogg Vorbis files written at test time, and a manager over a mixer that
// the test pulls itself.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include "common/TestTempFolder.h"
#include "audio/ZAudioMgr.h"
#include "audio/ZSound.h"
#include "core/ZHashedString.h"
#include "core/ZStreamMgr.h"

namespace audiotest
{
inline std::string MakeTempFolder()
{
    return MakeTestTempFolder("zaudio-test");
}

// Writes the bytes as one whole file, replacing what was there; an empty vector still leaves a
// file of zero length, which the damaged file test uses. The ASSERT returns from this function
// alone, so after a failed open the calling test runs on with the failure recorded.
inline void WriteFile(const std::string& path, const std::vector<u8>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Reads in blocks of 64 KB until fread returns 0. A file that can't be opened gives an empty
// vector, the same answer as for an empty file.
inline std::vector<u8> ReadFile(const std::string& path)
{
    std::vector<u8> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    u8 block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof(block), f)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    std::fclose(f);
    return bytes;
}

// Lowest byte first, as RIFF stores its numbers: 0x01020304 goes out as 04 03 02 01, whatever the
// byte order of the host.
inline void Put32(std::vector<u8>& out, u32 v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<u8>(v >> (8 * i)));
}

inline void Put16(std::vector<u8>& out, u16 v)
{
    out.push_back(static_cast<u8>(v));
    out.push_back(static_cast<u8>(v >> 8));
}

// The tag must have at least four characters; a terminating null is not written.
inline void PutTag(std::vector<u8>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<u8>(tag[i]));
}

// A 16-bit PCM wave file of the samples (interleaved when stereo). Extra
// bytes lengthen the format chunk; a "LIST" chunk of listBytes goes before
// the data chunk when listBytes is not 0.
inline std::vector<u8> MakeWave(const std::vector<i16>& samples, u16 channels, u32 rate, u32 extraFormatBytes = 0,
                                 u32 listBytes = 0)
{
    std::vector<u8> out;
    PutTag(out, "RIFF");
    // A placeholder for the RIFF size, filled in at the end when the length is known.
    Put32(out, 0);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    // Without extra bytes the fields have fixed offsets: format chunk size at 16, bits per sample
    // at 34, data tag at 36. The damaged file test patches and cuts the file by these offsets.
    Put32(out, 16 + extraFormatBytes);
    Put16(out, 1);
    Put16(out, channels);
    Put32(out, rate);
    Put32(out, rate * channels * 2);
    Put16(out, static_cast<u16>(channels * 2));
    Put16(out, 16);
    for (u32 i = 0; i < extraFormatBytes; ++i)
        out.push_back(0xEE);
    if (listBytes)
    {
        PutTag(out, "LIST");
        Put32(out, listBytes);
        for (u32 i = 0; i < listBytes; ++i)
            out.push_back('d');
        // RIFF chunks start at even offsets, so an odd chunk gets a pad byte that its size field
        // doesn't count: a LIST of 7 bytes says 7 but takes up 8 after its header.
        if (listBytes & 1)
            out.push_back(0);
    }
    PutTag(out, "data");
    Put32(out, static_cast<u32>(samples.size() * 2));
    for (i16 s : samples)
        Put16(out, static_cast<u16>(s));
    // The RIFF size leaves out the tag and the size field themselves, hence the 8: 100 mono
    // samples make a file of 244 bytes and a size of 236.
    const u32 riff = static_cast<u32>(out.size() - 8);
    std::memcpy(out.data() + 4, &riff, 4);
    return out;
}

// Starts at phase 0 and rounds to the nearest integer. The amplitude is in sample units and must
// stay within 32767, or the cast no longer holds the value.
inline std::vector<i16> Sine(u32 frames, f64 hz, f64 amplitude, u32 rate = 44100)
{
    std::vector<i16> out(frames);
    for (u32 i = 0; i < frames; ++i)
        out[i] = static_cast<i16>(std::lrint(amplitude * std::sin(2.0 * M_PI * hz * i / rate)));
    return out;
}

// An Ogg Vorbis stream of the interleaved float samples, encoded here.
inline std::vector<u8> EncodeOgg(const std::vector<f32>& samples, int channels, long rate)
{
    std::vector<u8> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // A combination of channels and rate that the encoder doesn't support ends here with an empty
    // vector, so callers can check for empty.
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0)
        return out;
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "test tone");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    auto append = [&](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    // Flushing forces the three header packets out even though they don't fill a page, because
    // Vorbis audio has to begin on a fresh page.
    while (ogg_stream_flush(&stream, &page))
        append(page);
    const size_t frames = samples.size() / channels;
    size_t done = 0;
    bool eos = false;
    while (!eos)
    {
        const size_t chunk = frames - done < 1024 ? frames - done : 1024;
        if (chunk == 0)
        {
            // Writing 0 frames tells the encoder that the input has ended. It then marks its last
            // packet as end of stream, the page holding that packet sets eos, and the outer loop
            // stops. Without this call the loop would not end.
            vorbis_analysis_wrote(&dsp, 0);
        }
        else
        {
            // The encoder wants one array per channel, so the interleaved input is split: in
            // stereo, frame 3 of the right channel comes from samples[7].
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            for (size_t i = 0; i < chunk; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(done + i) * channels + c];
            vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
            done += chunk;
        }
        // A chunk written doesn't mean a block ready: the encoder holds samples back until it has
        // enough for its overlapping windows, so this may run zero times or several.
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                while (!eos && ogg_stream_pageout(&stream, &page))
                {
                    append(page);
                    eos = ogg_page_eos(&page) != 0;
                }
            }
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    // The info goes last, since the analysis state refers to it.
    vorbis_info_clear(&info);
    return out;
}

// libvorbisfile's own decode of a whole file: 16-bit interleaved samples.
inline std::vector<i16> DecodeOggFile(const std::string& path)
{
    std::vector<i16> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    OggVorbis_File vf;
    // On success the decoder owns the FILE and ov_clear closes it; on failure it still belongs to
    // this function and is closed by hand.
    if (!f || ov_open_callbacks(f, &vf, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0)
    {
        if (f)
            std::fclose(f);
        return out;
    }
    char block[4096];
    int section = 0;
    long got;
    // Arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples. Each call may return far
    // less than the block, so only 0 (the end) or a negative error stops the loop; got counts
    // bytes, hence got / 2 samples.
    while ((got = ov_read(&vf, block, sizeof(block), 0, 2, 1, &section)) > 0)
    {
        const i16* s = reinterpret_cast<const i16*>(block);
        out.insert(out.end(), s, s + got / 2);
    }
    ov_clear(&vf);
    return out;
}

// A manager over a mixer without output; no music thread unless asked. The
// test serves the voices and pulls the mixer itself.
class AudioMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = MakeTempFolder();
        // The folder is registered while still empty; tests add their files to it later through
        // AddFile.
        ZStreamMgr::GetInstance()->AddFolderSource((folder + "/").c_str());
        ASSERT_TRUE(ZAudioMgr::GetInstance()->InitWithoutOutput(44100, 2, false));
        audio = ZAudioMgr::GetInstance();
    }

    void TearDown() override
    {
        audio->ReleaseAllSounds();
        // No music thread runs here, so this call makes the serving pass between the release of
        // the sounds and the end of the manager.
        audio->ServeVoices();
        ZAudioMgr::DestroyInstance();
        ZStreamMgr::DestroyInstance();
        std::error_code error;
        // The overload with an error code doesn't throw; a folder that can't be removed fails the
        // test but lets the teardown finish.
        std::filesystem::remove_all(folder, error);
        if (error)
            ADD_FAILURE() << "could not remove " << folder << ": " << error.message();
    }

    void AddFile(const char* name, const std::vector<u8>& bytes) { WriteFile(folder + "/" + name, bytes); }

    static u32 Id(const char* name) { return ZHashedString(name).GetValue(); }

    // Serves the voices as the music thread would, then mixes a block, and
    // so on; stereo frames.
    std::vector<f32> Pull(u32 frames, u32 block = 1024)
    {
        std::vector<f32> out(frames * 2);
        for (u32 done = 0; done < frames; done += block)
        {
            // The last block is cut to what remains: 2500 frames with the default block are mixed
            // as 1024, 1024 and 452. The block must not be 0, or the loop would never advance.
            const u32 n = frames - done < block ? frames - done : block;
            audio->ServeVoices();
            audio->GetDevice()->Mix(out.data() + done * 2, n);
        }
        return out;
    }

    std::string folder;
    ZAudioMgr* audio = nullptr;
};
} // namespace audiotest
