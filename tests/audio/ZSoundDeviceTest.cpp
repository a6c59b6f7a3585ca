// The mixer pulled directly: volume, pan, looping and one-shot play,
// cursors, locks, duplicates and frequency, measured on the samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "audio/ZSound.h"
#include "platform/ZSoundDevice.h"

namespace
{
// Fills mono 16-bit buffers through their locks, pulls stereo floats from a device opened without
// output and compares them with the source samples. The tests move playback on by calling Mix, so
// cursors are checked as exact byte offsets: 500 source frames played are byte 1000. Each test
// releases the buffers it made before TearDown, which expects the device's own Release to return
// 0. The conversion, driver choice and card list tests use no device and run static functions over
// tables of cases.
class SoundDeviceTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running. The 2 channels set the layout the
    // tests index: the left sample of frame i is out[2 * i], the right one out[2 * i + 1].
    void SetUp() override { ASSERT_EQ(device->OpenWithoutOutput(44100, 2), kSoundOk); }
    void TearDown() override { EXPECT_EQ(device->Release(), 0u); }

    // A mono 16-bit buffer holding the samples.
    ZSoundBuffer* MakeBuffer(const std::vector<i16>& samples, u32 rate = 44100, u32 flags = 0)
    {
        ZWaveFormat format;
        format.channels = 1;
        format.samplesPerSec = rate;
        format.bitsPerSample = 16;
        format.blockAlign = 2;
        format.avgBytesPerSec = rate * 2;
        ZSoundBufferDesc desc;
        // Volume and pan control are set for every buffer; the frequency test passes its own flag
        // in addition.
        desc.flags = flags | ZSoundDevice::kBufferCtrlVolume | ZSoundDevice::kBufferCtrlPan;
        desc.bufferBytes = static_cast<u32>(samples.size() * 2);
        desc.format = &format;
        ZSoundBuffer* buffer = nullptr;
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
        EXPECT_EQ(device->CreateSoundBuffer(desc, &buffer), kSoundOk);
        void* first = nullptr;
        u32 firstBytes = 0;
        // Locking the entire buffer gives one piece, so the second pointer and size may be null.
        // The copy below takes its length from firstBytes, which must not exceed the bytes in
        // samples.
        EXPECT_EQ(buffer->Lock(0, 0, &first, &firstBytes, nullptr, nullptr, ZSoundDevice::kLockEntireBuffer), kSoundOk);
        std::memcpy(first, samples.data(), firstBytes);
        buffer->Unlock(first, firstBytes, nullptr, 0);
        return buffer;
    }

    std::vector<f32> Mix(u32 frames)
    {
        // 99 lies far outside the range of mixed samples, so a frame the mixer left unwritten
        // fails the comparison; a fill of 0 would pass for silence.
        std::vector<f32> out(frames * 2, 99.0f);
        device->Mix(out.data(), frames);
        return out;
    }

    ZSoundDevice* device = new ZSoundDevice();
};

// Steps of 37 from -10000, wrapping below 10000: sample 540 is 9980, sample 541 is -9983. In the
// lengths used here no value repeats and none is 0, so a shift by one frame or a gap of silence
// shows. The cast to i32 comes before the subtraction, which in u32 would wrap.
std::vector<i16> RampSamples(u32 n)
{
    std::vector<i16> v(n);
    for (u32 i = 0; i < n; ++i)
        v[i] = static_cast<i16>(static_cast<i32>(i * 37 % 20000) - 10000);
    return v;
}

TEST(VoiceConversionTest, VolumeAndPanInHundredthsOfADecibel)
{
    struct Case { f32 value; i32 volume; i32 pan; };
    // Each halving counts as 600, not the exact 602, so 0.25 gives -1200. Pan weakens the opposite
    // side to 1 - |pan|: 0.25 leaves 0.75, which is 249 down. By that scale 0.00001 would be about
    // -9966, yet it is expected at the floor of -10000, as are zero and negative volumes.
    const Case cases[] = {
        {1.0f, 0, 10000}, {0.5f, -600, 600}, {0.25f, -1200, 249}, {0.0f, -10000, 0},
        {0.00001f, -10000, 0}, {-1.0f, -10000, -10000}, {-0.5f, -10000, -600},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ZVoice::VolumeToHundredths(c.value), c.volume) << c.value;
        EXPECT_EQ(ZVoice::PanToHundredths(c.value), c.pan) << c.value;
    }
}

TEST_F(SoundDeviceTest, VolumeAndPanScaleTheChannels)
{
    // left and right are the expected gains. A positive pan weakens the left side: 600 gives
    // 10^(-600/2000), about 0.501.
    struct Case { i32 volume; i32 pan; f32 left; f32 right; };
    const Case cases[] = {
        {0, 0, 1.0f, 1.0f},
        {ZVoice::VolumeToHundredths(0.5f), 0, 0.501f, 0.501f},  // -600: about half
        {0, ZVoice::PanToHundredths(-1.0f), 1.0f, 0.0f},       // pan -1: the right side is silent
        {0, ZVoice::PanToHundredths(1.0f), 0.0f, 1.0f},
        {0, 600, 0.501f, 1.0f},
        {-10000, 0, 0.0f, 0.0f},
    };
    // 16384 / 32768 is 0.5, hence the factor in the checks. As the input is constant, out[198],
    // the left sample of the last frame, must equal out[0]: the gain holds from the first frame
    // on.
    const std::vector<i16> constant(4410, 16384);
    for (const Case& c : cases)
    {
        ZSoundBuffer* buffer = MakeBuffer(constant);
        ASSERT_EQ(buffer->SetVolume(c.volume), kSoundOk);
        ASSERT_EQ(buffer->SetPan(c.pan), kSoundOk);
        buffer->Play(0);
        const std::vector<f32> out = Mix(100);
        EXPECT_NEAR(out[0], 0.5f * c.left, 0.001f) << c.volume << " " << c.pan;
        EXPECT_NEAR(out[1], 0.5f * c.right, 0.001f) << c.volume << " " << c.pan;
        EXPECT_EQ(out[198], out[0]);
        buffer->Release();
    }
}

TEST_F(SoundDeviceTest, OneShotStopsAtItsEndAndRewindsLoopingWrapsWithoutASeam)
{
    const std::vector<i16> samples = RampSamples(1000);
    ZSoundBuffer* once = MakeBuffer(samples);
    once->Play(0);
    // 500 frames more than the buffer holds, so both the end and the silence after it are seen.
    // The comparison can be exact, since a 16-bit value over 32768 fits a float without rounding.
    std::vector<f32> out = Mix(1500);
    for (u32 i = 0; i < 1500; ++i)
        ASSERT_EQ(out[2 * i], i < 1000 ? samples[i] / 32768.0f : 0.0f) << i;
    // Starting at 1 shows that the calls really write the zeros expected below.
    u32 status = 1, play = 1, write = 1;
    once->GetStatus(&status);
    once->GetCurrentPosition(&play, &write);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, 0u);
    once->Release();

    ZSoundBuffer* loop = MakeBuffer(samples);
    loop->Play(ZSoundDevice::kPlayLooping);
    // Three full turns and 333 frames, so the end is crossed three times; frame 1000 must be
    // samples[0] again.
    out = Mix(3333);
    for (u32 i = 0; i < 3333; ++i)
        ASSERT_EQ(out[2 * i + 1], samples[i % 1000] / 32768.0f) << i;
    loop->GetStatus(&status);
    EXPECT_EQ(status, ZSoundDevice::kStatusPlaying | ZSoundDevice::kStatusLooping);
    loop->Release();
}

TEST_F(SoundDeviceTest, CursorsLeadAndLocksSplitAtTheEnd)
{
    ZSoundBuffer* buffer = MakeBuffer(std::vector<i16>(44100, 0));
    u32 play = 0, write = 0;
    buffer->GetCurrentPosition(&play, &write);
    EXPECT_EQ(write, play);  // stopped: no lead
    buffer->Play(ZSoundDevice::kPlayLooping);
    // Stops 100 frames before the end so that the write cursor wraps: play is 88000, and 88000 +
    // 882 comes to 682 in a buffer of 88200 bytes.
    Mix(44100 - 100);
    buffer->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, (44100u - 100) * 2);
    EXPECT_EQ(buffer->GetWriteLead(), 441u * 2);  // 10 ms
    EXPECT_EQ(write, (play + 882) % 88200);

    void* first = nullptr;
    void* second = nullptr;
    u32 firstBytes = 0, secondBytes = 0;
    // 200 bytes remain after offset 88000, so the other 800 come from the start of the buffer.
    // Both pointers lead into the same block, which the check of second + 88000 against first
    // proves.
    ASSERT_EQ(buffer->Lock(88000, 1000, &first, &firstBytes, &second, &secondBytes, 0), kSoundOk);
    EXPECT_EQ(firstBytes, 200u);
    EXPECT_EQ(secondBytes, 800u);
    EXPECT_EQ(static_cast<u8*>(second) + 88000, static_cast<u8*>(first));
    EXPECT_EQ(buffer->Unlock(first, firstBytes, second, secondBytes), kSoundOk);
    // An offset equal to the buffer's size is already out of range.
    EXPECT_NE(buffer->Lock(88200, 10, &first, &firstBytes, &second, &secondBytes, 0), kSoundOk);
    buffer->Release();
}

TEST_F(SoundDeviceTest, DuplicatesShareDataButPlayOnTheirOwn)
{
    const std::vector<i16> samples = RampSamples(2000);
    // Silent when duplicated; the ramp is written afterwards through the original, so the copy can
    // play it only if both use the same memory.
    ZSoundBuffer* original = MakeBuffer(std::vector<i16>(2000, 0));
    ZSoundBuffer* copy = nullptr;
    ASSERT_EQ(device->DuplicateSoundBuffer(original, &copy), kSoundOk);
    void* first = nullptr;
    u32 firstBytes = 0;
    original->Lock(0, 0, &first, &firstBytes, nullptr, nullptr, ZSoundDevice::kLockEntireBuffer);
    std::memcpy(first, samples.data(), firstBytes);
    original->Unlock(first, firstBytes, nullptr, 0);
    original->Release();  // the duplicate keeps the data

    copy->SetPan(ZSoundDevice::kPanLeft);
    copy->Play(0);
    const std::vector<f32> out = Mix(500);
    for (u32 i = 0; i < 500; ++i)
    {
        ASSERT_EQ(out[2 * i], samples[i] / 32768.0f) << i;
        ASSERT_EQ(out[2 * i + 1], 0.0f) << i;
    }
    copy->Release();
}

TEST_F(SoundDeviceTest, FrequencyAndFormatOfTheBuffer)
{
    const std::vector<i16> samples = RampSamples(1000);
    ZSoundBuffer* buffer = MakeBuffer(samples, 22050, ZSoundDevice::kBufferCtrlFrequency);
    buffer->Play(0);
    // 1000 output frames use up 500 source frames, hence the play cursor at byte 1000. For i = 2,
    // frame 2 is samples[1] and frame 3 the mean of samples[1] and samples[2]; 65536 is 32768
    // times the two samples averaged.
    const std::vector<f32> out = Mix(1000);
    // Half the output rate: every other output frame is a source frame, the
    // ones between lie half way.
    for (u32 i = 0; i < 400; i += 2)
    {
        ASSERT_EQ(out[2 * i], samples[i / 2] / 32768.0f) << i;
        ASSERT_NEAR(out[2 * i + 2], (samples[i / 2] + samples[i / 2 + 1]) / 65536.0f, 1e-6f) << i;
    }
    u32 play = 0;
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 500u * 2);
    EXPECT_EQ(buffer->SetFrequency(44100), kSoundOk);
    EXPECT_EQ(buffer->SetFrequency(50), kSoundErrInvalidParam);
    buffer->Release();

    // Formats the mixer does not play are refused.
    ZWaveFormat format;
    format.channels = 1;
    format.samplesPerSec = 44100;
    // The block size of 3 and the 300 bytes agree with 24-bit mono, 100 whole frames, so neither
    // is a reason to refuse.
    format.bitsPerSample = 24;
    format.blockAlign = 3;
    ZSoundBufferDesc desc;
    desc.bufferBytes = 300;
    desc.format = &format;
    ZSoundBuffer* refused = nullptr;
    EXPECT_EQ(device->CreateSoundBuffer(desc, &refused), kSoundErrBadFormat);
    EXPECT_EQ(refused, nullptr);
}

// Without SDL_AUDIODRIVER only the drivers that can work on the machine are
// tried, in SDL's order: ALSA where a card is listed, a sound server's
// driver where its socket is, OSS and sndio where their device or server
// is; never those for runs that ask for them; a driver not known here is
// left to its own try.
TEST(SoundDriverChoiceTest, OnlyTheDriversThatCanWorkOnTheMachineAreTried)
{
    const char* const sdl[] = {"pulseaudio", "alsa", "sndio", "pipewire", "dsp", "jack", "disk", "dummy"};
    struct Case
    {
        const char* what;
        bool card, pulse, pipewire, oss, sndio;
        const char* tried;
    };
    // Expected names keep the order of sdl, not of the flags: sndio comes before dsp. No flag
    // stands for jack, so it appears in each case; disk and dummy appear in none.
    const Case cases[] = {
        {"nothing", false, false, false, false, false, "jack"},
        {"a sound card alone", true, false, false, false, false, "alsa,jack"},
        {"PulseAudio over a card", true, true, false, false, false, "pulseaudio,alsa,jack"},
        {"PipeWire with its PulseAudio socket, no card", false, true, true, false, false,
         "pulseaudio,pipewire,jack"},
        {"OSS and sndio", false, false, false, true, true, "sndio,dsp,jack"},
    };
    for (const Case& c : cases)
    {
        ZSoundMachine machine;
        machine.soundCard = c.card;
        machine.pulseServer = c.pulse;
        machine.pipewireServer = c.pipewire;
        machine.ossDevice = c.oss;
        machine.sndioServer = c.sndio;
        // The 8 is the length of sdl and must change with it.
        EXPECT_STREQ(ZSoundDevice::ChooseDrivers(sdl, 8, machine).GetText(), c.tried) << c.what;
    }
    EXPECT_STREQ(ZSoundDevice::ChooseDrivers(sdl, 0, ZSoundMachine()).GetText(), "");
}

TEST(SoundDriverChoiceTest, TheKernelsCardListTellsWhetherThereIsACard)
{
    // A card is an entry with a number and a bracketed name, after any leading blanks or line
    // breaks. Neither the word "soundcards" nor a number elsewhere in the text is enough.
    const struct
    {
        const char* text;
        bool card;
    } cases[] = {
        {"--- no soundcards ---\n", false},
        {"", false},
        {" 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n                      HDA Intel PCH at 0xf7f10000 irq 32\n",
         true},
        {"\n\t12 [Loopback       ]: Loopback - Loopback", true},
        {"cards: 0\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZSoundMachine::ListsASoundCard(c.text, static_cast<u32>(std::strlen(c.text))), c.card) << c.text;
}
} // namespace
