// Synthesizer cost in seconds of audio per second of CPU ("audio_x", target
// at least 500x real time for the MultiSynth): a four-channel looping tune
// with the reverb on, through the streaming passes the music thread runs
// (125 ms periods against a 0.5 s buffer) and through the straight render.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "audio/ZMultiSynth.h"
#include "audio/ZPCSpeaker.h"

namespace
{
constexpr u32 kBufferBytes = 44100;  // 0.5 s of 16-bit mono
// 5512 whole samples. An exact eighth of a second would be 11025 bytes, an odd number that would
// split a 16-bit sample.
constexpr u32 kPeriodBytes = 11024;  // 125 ms
constexpr u32 kWriteLead = 882;      // 10 ms
// Five values packed at bits 20, 12, 8, 4 and 0, each small enough not to run into the next: the
// word is 0x0641EF84.
const u32 kReverbWord = 100u << 20 | 30u << 12 | 15u << 8 | 8u << 4 | 4u;

// Two seconds of pulse melody and harmony, a triangle bass and drums, with
// bends, looping back to its start.
ZMultiSynthTune FourChannelTune()
{
    ZMultiSynthTune tune;
    tune.priority = 1;
    tune.channelDuty[1] = 1;
    const u8 melody[8] = {69, 72, 76, 74, 72, 71, 69, 67};
    // 40 steps of 0.05 s make the two seconds; the last step starts at 1.95 s and the eight-note
    // melody runs five times.
    for (u32 step = 0; step < 40; ++step)
    {
        const f32 time = static_cast<f32>(step) * 0.05f;
        // One event is reused for all four channels of the step, so a field not set again carries
        // over to the next Add.
        ZTuneEvent e;
        e.time = time;
        e.command = 0x80;
        e.note = static_cast<u8>(0x80 | melody[step % 8]);
        e.velocity = 0xFF;
        e.bend = static_cast<u8>(0x80 | (60 + step % 8));
        tune.events.Add(e);
        e.command = 0x81;
        // The melody three steps ahead, an octave down: step 0 takes melody[3] = 74 and plays 62.
        e.note = static_cast<u8>(0x80 | (melody[(step + 3) % 8] - 12));
        e.velocity = static_cast<u8>(0x80 | 90);
        // Clears the melody's bend, which would otherwise carry over to the harmony, bass and
        // drums.
        e.bend = 0;
        tune.events.Add(e);
        e.command = 0x82;
        // Two steps on 45, then two on 40.
        e.note = static_cast<u8>(0x80 | (step % 4 < 2 ? 45 : 40));
        e.velocity = 0xFF;
        tune.events.Add(e);
        e.command = step % 4 == 3 ? 0x83 : 0xC3;
        e.note = static_cast<u8>(0x80 | (step % 2 ? 38 : 36));
        e.velocity = static_cast<u8>(0x80 | 100);
        tune.events.Add(e);
    }
    ZTuneEvent jump;
    // Placed one step after the last notes, so those keep their full 0.05 s before the jump.
    jump.time = 2.0f;
    jump.command = 0x80;
    jump.endMarker = 0x81;
    tune.events.Add(jump);
    // An index into events: playback resumes at the very first one added.
    tune.loopEvent = 0;
    return tune;
}

void SetAudioRate(benchmark::State& state, f64 audioSecondsPerIteration)
{
    // Seconds of audio made, divided by the time spent: 1000 iterations of 0.1 s in 0.2 s of CPU
    // time give 500.
    state.counters["audio_x"] = benchmark::Counter(audioSecondsPerIteration * static_cast<f64>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

void BM_MultiSynthStreamingPasses(benchmark::State& state)
{
    ZMultiSynth synth(kBufferBytes);
    synth.SetReverbWord(kReverbWord);
    synth.PlayTune(FourChannelTune(), ZHashedString("BGMusicTune"), 1, false);
    // Stands in for the sound device's buffer, so the copy out of the ring is part of the measured
    // cost.
    std::vector<u8> device(kBufferBytes);
    u32 play = 0, writePosition = 0;
    for (auto _ : state)
    {
        // The play position moves on one period per pass and wraps. The buffer is not a whole
        // number of periods, so the fifth pass lands on 11020, not 11024, and the wrap point
        // shifts from round to round.
        play = (play + kPeriodBytes) % kBufferBytes;
        u32 start = 0, bytes = 0;
        if (synth.UpdatePass(play, (play + kWriteLead) % kBufferBytes, writePosition, &start, &bytes))
        {
            const u8* ring = reinterpret_cast<const u8*>(synth.GetRing());
            // Splits a block that runs past the end of the ring. With start 40000 and 11024 bytes,
            // 4100 go to the end and 6924 to the front; without a wrap the second copy is empty.
            const u32 first = bytes < kBufferBytes - start ? bytes : kBufferBytes - start;
            std::memcpy(device.data() + start, ring + start, first);
            std::memcpy(device.data(), ring, bytes - first);
            // Remembers the play position of this pass, not the end of the copied block, and hands
            // it to the next UpdatePass. It stays put when a pass delivers nothing.
            writePosition = play;
        }
        benchmark::DoNotOptimize(device.data());
    }
    // 5512 samples at 44100 Hz, just under 0.125 s per pass.
    SetAudioRate(state, kPeriodBytes / 2 / 44100.0);
}
BENCHMARK(BM_MultiSynthStreamingPasses);

void BM_MultiSynthRender(benchmark::State& state)
{
    ZMultiSynth synth(kBufferBytes);
    synth.SetReverbWord(kReverbWord);
    synth.PlayTune(FourChannelTune(), ZHashedString("BGMusicTune"), 1, false);
    // A tenth of a second at 44100 Hz, which is the figure given to SetAudioRate below.
    std::vector<i16> out(4410);
    for (auto _ : state)
    {
        // Twenty iterations play the tune through once; its loop keeps later ones rendering notes
        // instead of silence.
        synth.Render(out.data(), static_cast<u32>(out.size()));
        benchmark::DoNotOptimize(out.data());
    }
    SetAudioRate(state, 0.1);
}
BENCHMARK(BM_MultiSynthRender);

void BM_PCSpeakerRender(benchmark::State& state)
{
    ZPCSpeakerSynth synth(kBufferBytes);
    ZToneSequence sequence;
    ZPCSpeakerSynth::ParseNotes("T180 O4 8CDEFGAB>C<BAGFEDC", sequence.notes);
    // Repeats the sequence, so long runs do not go on to time an idle synthesizer.
    sequence.loop = true;
    sequence.priority = 1;
    synth.AddSequence(sequence, 0);
    std::vector<i16> out(4410);
    for (auto _ : state)
    {
        synth.Render(out.data(), static_cast<u32>(out.size()));
        benchmark::DoNotOptimize(out.data());
    }
    SetAudioRate(state, 0.1);
}
BENCHMARK(BM_PCSpeakerRender);
} // namespace

BENCHMARK_MAIN();
