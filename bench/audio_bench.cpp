// The mixer's cost per active voice: looping 16-bit stereo buffers mixed
// into 1024 float frames, at the output rate (no interpolation) and at
// another rate (interpolated).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/ZSoundDevice.h"

namespace
{
// A device opened without output mixes only when the timed loop asks it to, so the cost measured
// is that of Mix alone. All voices are created, filled and set playing before the loop and
// released after it. The two wrappers differ only in the buffers' sample rate, which either
// matches the device's 44100 or makes the mixer convert.
void MixVoices(benchmark::State& state, u32 bufferRate)
{
    const u32 voices = static_cast<u32>(state.range(0));
    ZSoundDevice* device = new ZSoundDevice();
    device->OpenWithoutOutput(44100, 2);
    ZWaveFormat format;
    format.channels = 2;
    format.samplesPerSec = bufferRate;
    format.bitsPerSample = 16;
    // Two channels of two bytes each make a frame of 4 bytes, the factor used in the sizes below.
    format.blockAlign = 4;
    format.avgBytesPerSec = bufferRate * 4;
    ZSoundBufferDesc desc;
    desc.flags = ZSoundDevice::kBufferCtrlVolume | ZSoundDevice::kBufferCtrlPan;
    // 22050 frames last half a second at 44100, so the voices have to loop to stay active.
    desc.bufferBytes = 22050 * 4;
    desc.format = &format;
    std::vector<ZSoundBuffer*> buffers;
    for (u32 v = 0; v < voices; ++v)
    {
        ZSoundBuffer* buffer = nullptr;
        device->CreateSoundBuffer(desc, &buffer);
        void* data = nullptr;
        u32 bytes = 0;
        buffer->Lock(0, 0, &data, &bytes, nullptr, nullptr, ZSoundDevice::kLockEntireBuffer);
        i16* samples = static_cast<i16*>(data);
        // The index runs over single 16-bit samples, left and right alike, and each voice starts 7
        // samples further into the sine.
        for (u32 i = 0; i < bytes / 2; ++i)
            samples[i] = static_cast<i16>(3000.0 * std::sin(0.01 * (i + v * 7)));
        buffer->Unlock(data, bytes, nullptr, 0);
        // Volumes cycle through 0, -300, -600 and -900, and pans through -1000 to 1000 in steps of
        // 500, so neighbouring voices differ in gain.
        buffer->SetVolume(-300 * static_cast<i32>(v % 4));
        buffer->SetPan(static_cast<i32>(v % 5) * 500 - 1000);
        buffer->Play(ZSoundDevice::kPlayLooping);
        buffers.push_back(buffer);
    }
    std::vector<f32> out(1024 * 2);
    for (auto _ : state)
    {
        device->Mix(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    // Voice-frames mixed per second, and the time one voice costs per
    // second of output.
    state.SetItemsProcessed(static_cast<i64>(state.iterations()) * 1024 * voices);
    state.counters["voices"] = voices;
    // The rate flag divides by the time used and the invert flag turns that over, giving seconds
    // of work per voice-second. With 8 voices, 1000 passes make about 185.8 voice-seconds; if they
    // took 0.1 seconds, the counter shows about 0.00054.
    state.counters["cpu_per_voice_second"] = benchmark::Counter(
        static_cast<f64>(state.iterations()) * 1024 * voices / 44100.0,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (ZSoundBuffer* buffer : buffers)
        buffer->Release();
    device->Release();
}

void BM_MixerPerVoice(benchmark::State& state) { MixVoices(state, 44100); }
// At 32000 a block of 1024 output frames uses up only about 743 buffer frames, so most output
// falls between two of them.
void BM_MixerPerVoiceResampled(benchmark::State& state) { MixVoices(state, 32000); }
} // namespace

BENCHMARK(BM_MixerPerVoice)->Arg(1)->Arg(8)->Arg(32)->Arg(64);
BENCHMARK(BM_MixerPerVoiceResampled)->Arg(1)->Arg(8)->Arg(32);

BENCHMARK_MAIN();
