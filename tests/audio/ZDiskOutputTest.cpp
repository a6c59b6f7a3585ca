// End to end through SDL's "disk" audio driver: a wave played by the audio
// manager reaches the driver's output file as the expected tone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "AudioTestUtil.h"
#include "audio/ZSound.h"
#include "core/ZTimer.h"

namespace
{
// One channel of the output file as floats, by the device's format.
std::vector<f32> ReadChannel(const std::vector<u8>& bytes, const ZSoundDeviceCaps& caps, u32 channel)
{
    std::vector<f32> out;
    const u32 sampleBytes = caps.outputBits / 8;
    const u32 frameBytes = sampleBytes * caps.outputChannels;
    // The offset starts at the channel's own sample and advances by whole frames; for 16-bit
    // stereo, channel 1 reads from bytes 2, 6 and 10. A sample cut off at the end of the file is
    // dropped.
    for (size_t at = channel * sampleBytes; at + sampleBytes <= bytes.size(); at += frameBytes)
    {
        const u8* p = bytes.data() + at;
        f32 v = 0.0f;
        if (caps.outputFloat)
            std::memcpy(&v, p, 4);
        else if (sampleBytes == 4)
        {
            i32 s;
            std::memcpy(&s, p, 4);
            v = static_cast<f32>(s / 2147483648.0);
        }
        else if (sampleBytes == 2)
        {
            u16 raw;
            std::memcpy(&raw, p, 2);
            // Unsigned samples are centred on 32768, so 49152 reads as 0.5, while the same bits
            // taken as signed give -0.5.
            v = caps.outputSigned ? static_cast<i16>(raw) / 32768.0f : (raw - 32768) / 32768.0f;
        }
        else
            v = caps.outputSigned ? static_cast<i8>(*p) / 128.0f : (*p - 128) / 128.0f;
        out.push_back(v);
    }
    return out;
}
} // namespace

TEST(DiskOutputTest, PlayedWaveReachesTheDriverAsTheTone)
{
    const std::string folder = audiotest::MakeTempFolder();
    const std::string output = folder + "/out.raw";
    // Both variables must be set before Init, because SDL picks the driver and its output file
    // when audio starts.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    ZStreamMgr::GetInstance()->AddFolderSource((folder + "/").c_str());
    // 0.4 s of 441 Hz at 0.8 of full scale, played at volume 0.5.
    audiotest::WriteFile(folder + "/tone.wav", audiotest::MakeWave(audiotest::Sine(17640, 441.0, 26214.0), 1, 44100));

    ZAudioMgr* audio = ZAudioMgr::GetInstance();
    audio->Init(nullptr);
    audio->ReleaseMusicMutex();
    ASSERT_NE(audio->GetDevice(), nullptr);
    ZSoundDeviceCaps caps;
    // The caps are copied out now because they are still needed to decode the file after the
    // device is gone.
    ASSERT_EQ(audio->GetDevice()->GetCaps(&caps), kSoundOk);
    ASSERT_TRUE(caps.hasOutput);
    ZVoice* voice = audio->CreateSound("tone.wav", ZHashedString("Tone").GetValue(), 0, false);
    ASSERT_NE(voice, nullptr);
    voice->SetVolume(0.5f);
    ZTimer::GetGlobalTimer().Update();
    ZWaveInstance* instance = static_cast<ZWaveInstance*>(voice->Play(false));
    ASSERT_NE(instance, nullptr);
    // The driver writes in real time: wait until the tone has played out.
    for (int i = 0; i < 500 && instance->IsPlaying(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(instance->IsPlaying());
    // The pause gives the driver time to write out what it still holds before the shutdown and the
    // reading of the file.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    audio->ReleaseAllSounds();
    ZAudioMgr::DestroyInstance();
    ZStreamMgr::DestroyInstance();
    // Later tests in the same process that start audio then get the dummy driver and not the disk
    // one.
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    const std::vector<f32> left = ReadChannel(audiotest::ReadFile(output), caps, 0);
    ASSERT_GT(left.size(), caps.outputRate / 2);
    // The tone: the stretch above a small threshold.
    size_t first = 0, last = 0;
    for (size_t i = 0; i < left.size(); ++i)
        if (std::fabs(left[i]) > 0.05f)
        {
            // Zero doubles as "not found yet", so a loud sample at index 0 would not be kept as
            // the start.
            if (!first)
                first = i;
            last = i;
        }
    // This also keeps seconds above zero for the division that gives the frequency.
    ASSERT_GT(last, first);
    const f64 seconds = static_cast<f64>(last - first) / caps.outputRate;
    EXPECT_NEAR(seconds, 0.4, 0.01);
    f32 peak = 0.0f;
    u32 crossings = 0;
    for (size_t i = first + 1; i <= last; ++i)
    {
        peak = std::max(peak, std::fabs(left[i]));
        if ((left[i - 1] < 0.0f) != (left[i] < 0.0f))
            ++crossings;
    }
    // A sine crosses zero twice per cycle, so 0.4 s at 441 Hz gives about 353 crossings.
    EXPECT_NEAR(crossings / 2.0 / seconds, 441.0, 5.0);
    // The wave peaks at 26214 / 32768 = 0.8; times the expected gain of 0.501 that is about 0.401.
    EXPECT_NEAR(peak, 0.8f * 0.501f, 0.02f);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
