/*
 * Plays small hand-built event lists through ZMultiSynth and checks the rendered 16-bit samples,
 * along with the phases, noise register, reverb lines and tune list the synth exposes. Most tests
 * build a tune, start it with PlayTune and pull samples straight from the synth; two others drive
 * it through a simulated streaming device. A new synth already holds an empty tune at index 0, so
 * the first tune a test plays is at index 1. The last group builds tune files byte by byte and
 * passes them to ReadTune, or to LoadTune through the stream manager.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "audio/SynthStreamHarness.h"
#include "audio/ZMultiSynth.h"
#include "core/ZLog.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempHome.h"

namespace
{
// The size is in bytes, so the ring holds 22050 samples.
constexpr u32 kRing = 44100;  // 0.5 s of 16-bit mono
// Silence is taken from ToSample and not assumed to be 0: the tests expect 3931 for +0.12 and
// -3933 for -0.12, and the midpoint of those is -1.
const i16 kSilence = ZMultiSynth::ToSample(0.0f);

// The tests set the top bit of note, velocity and bend over a 7-bit value: 0x80 | 69 is note 69,
// 0xFF is full velocity and 0x80 is velocity zero. An endMarker of 0x80 ends the tune and 0x81
// jumps to its loopEvent.
ZTuneEvent Ev(f32 time, u8 command, u8 note, u8 velocity, u8 bend = 0, u8 endMarker = 0)
{
    ZTuneEvent e;
    e.time = time;
    e.command = command;
    e.note = note;
    e.velocity = velocity;
    e.bend = bend;
    e.endMarker = endMarker;
    return e;
}

// Duty, volume and loopEvent keep the tune's defaults unless a test changes them afterwards.
// Events are added in the order given, so callers list them by time.
ZMultiSynthTune Tune(std::initializer_list<ZTuneEvent> events, i32 priority = 1, u8 mask = 0xFF)
{
    ZMultiSynthTune tune;
    for (const ZTuneEvent& e : events)
        tune.events.Add(e);
    tune.priority = priority;
    tune.channelMask = mask;
    return tune;
}

// The synth keeps its position between calls, so a second Render continues where the first one
// stopped.
std::vector<i16> Render(ZMultiSynth& synth, u32 count)
{
    std::vector<i16> out(count);
    synth.Render(out.data(), count);
    return out;
}

// Compares neighbours within [from, to), so the sample at from serves only as the first reference.
// Zero counts as positive.
u32 SignChanges(const std::vector<i16>& s, u32 from, u32 to)
{
    u32 changes = 0;
    for (u32 i = from + 1; i < to; ++i)
        changes += (s[i] < 0) != (s[i - 1] < 0);
    return changes;
}

// A4 (MIDI 69) at full velocity on channel 0.
const ZTuneEvent kA440 = Ev(0.0f, 0x80, 0x80 | 69, 0xFF);
} // namespace

TEST(ZMultiSynth, PulseNoteGivesExactSamplesAfterFiveMilliseconds)
{
    ZMultiSynth synth(kRing);
    synth.PlayTune(Tune({kA440}), ZHashedString("A"), 0, false);
    const std::vector<i16> s = Render(synth, 44100);

    // The amplitude rises by 200/44100 per sample and reaches 1.0 at the
    // 221st sample; from then on the values are exactly -0.12 and +0.12.
    EXPECT_TRUE(s[219] != 3931 && s[219] != -3933) << s[219];
    // Index 220 is the 221st sample. After 220 steps the amplitude is 220 * 200 / 44100 = 0.998,
    // and the next step takes it to its ceiling of 1.0.
    u32 low = 0;
    for (u32 i = 220; i < s.size(); ++i)
    {
        ASSERT_TRUE(s[i] == 3931 || s[i] == -3933) << i << ": " << s[i];
        low += s[i] == -3933;
    }
    // 440 Hz: 880 sign changes per second; duty 2 is 50 %.
    EXPECT_NEAR(SignChanges(s, 220, 44100), 880.0 * (44100 - 220) / 44100, 2.0);
    EXPECT_NEAR(static_cast<f64>(low) / (44100 - 220), 0.5, 0.01);
}

TEST(ZMultiSynth, PulseDutyCycles)
{
    // Duty is the share of a cycle spent at the low value. The index 7 lies past the four defined
    // duties and is expected to act like 2, the 50 % one.
    const struct
    {
        i32 duty;
        f64 lowFraction;
    } cases[] = {{0, 0.125}, {1, 0.25}, {2, 0.5}, {3, 0.75}, {7, 0.5}};
    for (const auto& c : cases)
    {
        ZMultiSynth synth(kRing);
        ZMultiSynthTune tune = Tune({kA440});
        // Channel 0 is the one kA440 plays on, so its duty is the one that shapes the output.
        tune.channelDuty[0] = c.duty;
        synth.PlayTune(tune, ZHashedString("A"), 0, false);
        const std::vector<i16> s = Render(synth, 44100);
        u32 low = 0;
        for (u32 i = 220; i < s.size(); ++i)
            low += s[i] < 0;
        EXPECT_NEAR(static_cast<f64>(low) / (44100 - 220), c.lowFraction, 0.01) << "duty " << c.duty;
    }
}

TEST(ZMultiSynth, VelocityZeroFadesOutWithinFiveMilliseconds)
{
    ZMultiSynth synth(kRing);
    synth.PlayTune(Tune({kA440, Ev(0.1f, 0x80, 0x80 | 69, 0x80)}), ZHashedString("A"), 0, false);
    const std::vector<i16> s = Render(synth, 8820);
    EXPECT_TRUE(s[4400] == 3931 || s[4400] == -3933);
    // The velocity event falls at 0.1 s, which is sample 4410. Five milliseconds are 220.5
    // samples, so 222 leaves about one sample of margin.
    for (u32 i = 4410 + 222; i < s.size(); ++i)
        ASSERT_EQ(s[i], kSilence) << i;
}

TEST(ZMultiSynth, PitchBend)
{
    // The low seven bits of the bend count from a centre of 64 in steps of 1/32 semitone: 0xFF
    // gives (127 - 64) / 32 = 63/32, and 0x80 gives (0 - 64) / 32 = -2.
    const struct
    {
        u8 bend;
        f32 semitones;
    } cases[] = {{0xC0, 0.0f}, {0xFF, 63.0f / 32.0f}, {0x80, -2.0f}};
    for (const auto& c : cases)
    {
        ZMultiSynth synth(kRing);
        synth.PlayTune(Tune({Ev(0.0f, 0x80, 0x80 | 69, 0xFF, c.bend)}), ZHashedString("A"), 0, false);
        const std::vector<i16> s = Render(synth, 44100);
        EXPECT_FLOAT_EQ(synth.GetTune(1).bend[0], c.semitones);
        // A 440 Hz pulse changes sign 880 times per second, and a bend scales that by 2^(semitones
        // / 12); two semitones down leaves about 784. The last factor takes off the 220 samples of
        // the rise.
        const f64 expected = 880.0 * std::pow(2.0, c.semitones / 12.0) * (44100 - 220) / 44100;
        EXPECT_NEAR(SignChanges(s, 220, 44100), expected, 3.0) << "bend " << int(c.bend);
    }
}

TEST(ZMultiSynth, NoiseRegisterStepRates)
{
    // Drums by MIDI percussion key, and pitched noise (0xC3: note + 60).
    const struct
    {
        u8 command;
        u8 key;
        f64 stepsPerSecond;
        f32 target;
    } cases[] = {
        {0x83, 36, 1760.0, 0.5f},
        {0x83, 38, 10560.0, 0.8f},
        {0x83, 42, 28160.0, 1.0f},
        {0xC3, 12, 440.0 * std::pow(2.0, (72.0 - 69.0) / 12.0), 1.0f},
    };
    for (const auto& c : cases)
    {
        ZMultiSynth synth(kRing);
        synth.PlayTune(Tune({Ev(0.0f, c.command, 0x80 | c.key, 0xFF)}), ZHashedString("D"), 0, false);
        // The register must not start at 0: with the feedback of bit 0 ^ bit 1 a zero register
        // would stay zero for good.
        EXPECT_EQ(synth.GetNoiseRegister(), 1);
        u32 steps = 0;
        i16 sample = 0;
        for (u32 i = 0; i < 44100; ++i)
        {
            // Rendering one sample at a time lets each step be seen as a change of the register.
            // That counts correctly because the fastest case, 28160 steps per second, stays below
            // one step per sample, and a step always changes a nonzero register.
            const u16 before = synth.GetNoiseRegister();
            synth.Render(&sample, 1);
            steps += synth.GetNoiseRegister() != before;
        }
        EXPECT_NEAR(steps, c.stepsPerSecond, 1.0) << "key " << int(c.key);
        // Index 3 is the noise channel, which all four commands address. The drum keys carry their
        // own loudness, so full velocity on key 36 still aims at 0.5.
        EXPECT_FLOAT_EQ(synth.GetTune(1).targetAmplitude[3], c.target) << "key " << int(c.key);
    }
}

TEST(ZMultiSynth, NoiseRegisterIsAFifteenBitShiftRegister)
{
    ZMultiSynth synth(kRing);
    synth.PlayTune(Tune({Ev(0.0f, 0x83, 0x80 | 42, 0xFF)}), ZHashedString("D"), 0, false);
    std::vector<u16> seen;
    i16 sample = 0;
    // Key 42 steps about 0.64 times per sample, so three changes take around five samples. From 1,
    // the bits 1 ^ 0 put a 1 at bit 14 while the old bit 0 drops out, giving 0x4000; after that
    // the two low bits are 0 and the single bit just moves right.
    while (seen.size() < 3)
    {
        const u16 before = synth.GetNoiseRegister();
        synth.Render(&sample, 1);
        if (synth.GetNoiseRegister() != before)
            seen.push_back(synth.GetNoiseRegister());
    }
    // From 1: the new bit (bit 0 ^ bit 1) enters at bit 14.
    EXPECT_EQ(seen, (std::vector<u16>{0x4000, 0x2000, 0x1000}));
}

TEST(ZMultiSynth, ChannelMaskSilencesChannelsAndKeepsTheirPhase)
{
    const ZMultiSynthTune all = Tune({Ev(0.0f, 0x80, 0x80 | 69, 0xFF), Ev(0.0f, 0x81, 0x80 | 64, 0xFF),
                                      Ev(0.0f, 0x82, 0x80 | 57, 0xFF), Ev(0.0f, 0x83, 0x80 | 42, 0xFF)});
    // Bit c of the mask lets channel c play: 0xA is binary 1010, so channels 1 and 3 sound.
    for (u8 mask : {0x0, 0x1, 0x4, 0xA, 0xF})
    {
        ZMultiSynth synth(kRing);
        ZMultiSynthTune tune = all;
        tune.channelMask = mask;
        synth.PlayTune(tune, ZHashedString("M"), 0, false);
        const std::vector<i16> s = Render(synth, 2000);
        // A masked channel is not advanced at all, so its phase is still exactly 0 after 2000
        // samples, while a sounding one has moved on.
        for (u32 c = 0; c < 4; ++c)
            EXPECT_EQ(synth.GetTune(1).phase[c] != 0.0f, (mask >> c) & 1) << "mask " << int(mask) << " channel " << c;
        bool silent = true;
        for (i16 v : s)
            silent = silent && v == kSilence;
        EXPECT_EQ(silent, mask == 0) << "mask " << int(mask);
    }
}

TEST(ZMultiSynth, ExclusiveChannelOwnership)
{
    // Background: priority 1 on channels 0 and 1; effect: priority 110 on
    // channel 0 alone.
    const ZMultiSynthTune background =
        Tune({Ev(0.0f, 0x80, 0x80 | 57, 0xFF), Ev(0.0f, 0x81, 0x80 | 64, 0xFF)}, 1, 0xFF);
    const ZMultiSynthTune effect = Tune({Ev(0.0f, 0x80, 0x80 | 81, 0xFF)}, 110, 0x1);
    const struct
    {
        // Either switch is enough to mute the background's channel 0: the synth-wide setting or
        // the exclusive argument of the effect's own PlayTune.
        bool setting;
        bool effectExclusive;
        bool backgroundMuted;
    } cases[] = {{false, false, false}, {false, true, true}, {true, false, true}};
    for (const auto& c : cases)
    {
        ZMultiSynth synth(kRing);
        synth.settings.exclusiveChannels = c.setting;
        synth.PlayTune(background, ZHashedString("BG"), 1, false);
        synth.PlayTune(effect, ZHashedString("FX"), 2, c.effectExclusive);
        const std::vector<i16> both = Render(synth, 4410);
        // A phase of exactly 0 shows that the muted channel was not advanced, and not merely mixed
        // at zero volume. Channel 1 is not in the effect's mask, so it must keep running.
        EXPECT_EQ(synth.GetTune(1).phase[0] == 0.0f, c.backgroundMuted);
        EXPECT_NE(synth.GetTune(1).phase[1], 0.0f);

        // Muted, the mix is the effect and background channel 1 alone.
        ZMultiSynth reference(kRing);
        reference.settings.exclusiveChannels = c.setting;
        ZMultiSynthTune channelOne = background;
        // Mask 0x2 takes channel 0 away from the background by hand, which builds the expected mix
        // without relying on the exclusive rule.
        channelOne.channelMask = 0x2;
        reference.PlayTune(channelOne, ZHashedString("BG"), 1, false);
        reference.PlayTune(effect, ZHashedString("FX"), 2, false);
        // The comparison works both ways: without muting, the background's channel 0 must make the
        // two mixes differ.
        EXPECT_EQ(both == Render(reference, 4410), c.backgroundMuted)
            << "setting " << c.setting << " exclusive " << c.effectExclusive;
    }
}

TEST(ZMultiSynth, MusicAndSoundVolumesScaleTheirClasses)
{
    // Class 0 ignores both volumes, class 1 follows musicVolume and class 2 follows soundVolume.
    // The two settings differ so that mixing up the classes would show.
    const struct
    {
        u32 volumeClass;
        i16 high;
    } cases[] = {{0, 3931}, {1, ZMultiSynth::ToSample(0.12f * 0.5f)}, {2, ZMultiSynth::ToSample(0.12f * 0.25f)}};
    for (const auto& c : cases)
    {
        ZMultiSynth synth(kRing);
        synth.settings.musicVolume = 0.5f;
        synth.settings.soundVolume = 0.25f;
        synth.PlayTune(Tune({kA440}), ZHashedString("A"), c.volumeClass, false);
        const std::vector<i16> s = Render(synth, 1000);
        // Skipping 300 samples passes the 221-sample rise, so the maximum is the settled high
        // level of the pulse.
        EXPECT_EQ(*std::max_element(s.begin() + 300, s.end()), c.high) << "class " << c.volumeClass;
    }
}

TEST(ZMultiSynth, ReverbLineLengths)
{
    // The fields from the top are ten bits of high delay and eight of low delay, both in
    // milliseconds, then four bits each of dry, wet and attenuation. For example, word(100, 30,
    // 15, 8, 4) is 0x0641EF84.
    auto word = [](u32 high, u32 low, u32 dry, u32 wet, u32 attenuation) {
        return high << 20 | low << 12 | dry << 8 | wet << 4 | attenuation;
    };
    // Each line is the one before divided by the golden ratio, as long as the delay is not below
    // the low one: 100 ms gives 4410, 2725 and 1684 samples, and the next, 23.6 ms, is under 30
    // ms. The division runs on the unrounded delay; from 1 ms the fourth line is 44.1 / 4.236 =
    // 10.4, so 10, where dividing the truncated 16 would give 9. A wet of 0, or a low delay above
    // the high one, makes no lines.
    const struct
    {
        u32 word;
        std::vector<u32> lengths;
    } cases[] = {
        {word(100, 30, 15, 8, 4), {4410, 2725, 1684}},
        // A low delay of 0 ends the chain at one sample.
        {word(1, 0, 15, 15, 0), {44, 27, 16, 10, 6, 3, 2, 1}},
        {word(100, 100, 15, 8, 0), {4410}},
        {0, {}},
        {word(100, 101, 15, 8, 0), {}},
        {word(100, 30, 15, 0, 0), {}},
    };
    for (const auto& c : cases)
    {
        ZMultiSynth synth(kRing);
        synth.SetReverbWord(c.word);
        std::vector<u32> lengths;
        for (u32 i = 0; i < synth.GetReverbLineCount(); ++i)
            lengths.push_back(synth.GetReverbLineLength(i));
        EXPECT_EQ(lengths, c.lengths) << std::hex << c.word;
    }

    // Every low delay of 0 ends, with lines of at least one sample.
    for (u32 high = 1; high < 1024; high += 61)
    {
        ZMultiSynth synth(kRing);
        synth.SetReverbWord(word(high, 0, 15, 15, 0));
        ASSERT_GT(synth.GetReverbLineCount(), 0u);
        // The chain cannot skip past one sample: a delay of 2 or more samples divided by 1.618 is
        // still at least 1.23, so some line always truncates to 1.
        EXPECT_EQ(synth.GetReverbLineLength(synth.GetReverbLineCount() - 1), 1u) << high;
    }
}

TEST(ZMultiSynth, ReverbWordWithTopBitsIsIgnored)
{
    ZMultiSynth synth(kRing);
    // 0xF84 is dry 15, wet 8 and attenuation 4, the word that gives three lines in the length
    // test.
    synth.SetReverbWord(100u << 20 | 30u << 12 | 0xF84);
    ASSERT_EQ(synth.GetReverbLineCount(), 3u);
    // Bits 31 and 30 lie above the ten bits of the high delay. A word with either set leaves the
    // present lines alone, whereas 0 is accepted and removes them.
    synth.SetReverbWord(0x80000000u);
    synth.SetReverbWord(0x40000000u);
    EXPECT_EQ(synth.GetReverbLineCount(), 3u);
    synth.SetReverbWord(0);
    EXPECT_EQ(synth.GetReverbLineCount(), 0u);
}

// Every reverb word the settings can make, at the corners of its fields
// (longest and shortest delays, full dry and wet, no attenuation and the
// most), under a loud four-channel chord and after it: the lines hold only
// finite values, within their limit, and all of them together never hold
// more than the longest chain the word's ten bits of delay can ask for.
TEST(ZMultiSynth, ReverbStaysFiniteAndBoundedAtEveryCorner)
{
    ZMultiSynthTune chord = Tune({Ev(0.0f, 0x80, 0x80 | 69, 0xFF), Ev(0.0f, 0x81, 0x80 | 64, 0xFF),
                                  Ev(0.0f, 0x82, 0x80 | 45, 0xFF), Ev(0.0f, 0x83, 0x80 | 38, 0xFF)});
    // With high 1 and low 255 no lines are made, so that corner only shows that playing works
    // without them.
    for (u32 high : {1u, 1023u})
        for (u32 low : {0u, 255u})
            for (u32 wet : {1u, 14u, 15u})
                for (u32 attenuation : {0u, 1u, 15u})
                {
                    const u32 word = high << 20 | low << 12 | 15u << 8 | wet << 4 | attenuation;
                    SCOPED_TRACE(testing::Message() << "high " << high << " low " << low << " wet " << wet
                                                    << " attenuation " << attenuation);
                    ZMultiSynth synth(kRing);
                    synth.SetReverbWord(word);
                    synth.PlayTune(chord, ZHashedString("C"), 0, false);
                    // Two seconds of the chord load the lines; the six seconds after StopAllTunes
                    // then run on feedback alone, where a gain that is too high would keep
                    // growing.
                    Render(synth, 2 * 44100);
                    synth.StopAllTunes();
                    Render(synth, 6 * 44100);
                    // The powers 1 + 1/1.618 + ... sum to about 2.618, so the longest chain is
                    // 1023 * 44.1 * 2.618, or about 118000 samples, below the bound of 132300.
                    u32 held = 0;
                    for (u32 l = 0; l < synth.GetReverbLineCount(); ++l)
                    {
                        const ZReverbLine& line = synth.GetReverbLine(l);
                        held += line.length;
                        // Each line keeps two sets of values, committed and preview, and the limit
                        // has to hold in both.
                        for (const f32* values : {line.committed, line.preview})
                            for (u32 k = 0; k < line.length; ++k)
                                ASSERT_TRUE(std::isfinite(values[k]) && std::fabs(values[k]) <= ZReverbLine::kLimit)
                                    << "line " << l << " value " << k << ": " << values[k];
                    }
                    // 1023 ms times the sum of the golden ratio's powers.
                    EXPECT_LE(held, 3u * 44100u);
                }
}

TEST(ZMultiSynth, ReverbEchoArrivesAfterTheLineDelay)
{
    // One line of 100 ms (4410 samples), dry 1, wet 0.5: a 20 ms note comes
    // back at half its value 4410 samples later.
    ZMultiSynth synth(kRing);
    // Equal high and low delays stop the chain after its first line, so a single clean echo can be
    // measured.
    synth.SetReverb(100, 100, 1.0f, 0.5f, 0.0f);
    ASSERT_EQ(synth.GetReverbLineCount(), 1u);
    synth.PlayTune(Tune({kA440, Ev(0.02f, 0x80, 0x80 | 69, 0x80)}), ZHashedString("A"), 0, false);
    const std::vector<i16> s = Render(synth, 10000);
    // The note ends at sample 882 and has faded by about 1104, so from 1200 until the echo arrives
    // at 4410 there must be silence.
    for (u32 i = 1200; i < 4410; ++i)
        ASSERT_EQ(s[i], kSilence) << i;
    // The window lies after the echo's own 221-sample rise and before its end at 882. The level is
    // 0.12 * 0.5 = 0.06, which gives 1965 and -1967.
    for (u32 i = 4410 + 300; i < 4410 + 800; ++i)
        ASSERT_TRUE(s[i] == 1965 || s[i] == -1967) << i << ": " << s[i];
}

TEST(ZMultiSynth, PlayStopAndRestartByName)
{
    ZMultiSynth synth(kRing);
    const ZHashedString name("BGMusicTune");
    synth.PlayTune(Tune({kA440}), name, 1, false);
    // Playing a name that is already in the list replaces that tune and does not add a second one.
    synth.PlayTune(Tune({kA440}), name, 1, false);
    EXPECT_EQ(synth.GetTuneCount(), 2u);  // the empty tune and one BGMusicTune
    // Tunes without a name can play more than once.
    synth.PlayTune(Tune({}), ZMultiSynth::EmptyName(), 0, false);
    synth.PlayTune(Tune({}), ZHashedString(), 0, false);
    EXPECT_EQ(synth.GetTuneCount(), 4u);
    synth.StopTune(ZMultiSynth::EmptyName());  // the player's own empty tune too
    synth.StopTune(ZHashedString());
    // With the unnamed tunes gone, BGMusicTune has moved down to index 0.
    ASSERT_EQ(synth.GetTuneCount(), 1u);
    Render(synth, 100);
    // The time has to be above zero here, or the check for zero after the restart would prove
    // nothing.
    EXPECT_GT(synth.GetTune(0).time, 0.0f);

    synth.StopTune(name);
    EXPECT_FALSE(synth.IsTunePlaying(name));
    synth.PlayTune(Tune({kA440}), name, 1, false);
    ASSERT_TRUE(synth.IsTunePlaying(name));
    EXPECT_EQ(synth.GetTune(0).time, 0.0f);

    // StopAllTunes does not leave the list bare: one empty tune without events remains, as in a
    // new synth.
    synth.StopAllTunes();
    ZArray<ZTuneInstance> playing;
    synth.GetPlayingTunes(playing);
    ASSERT_EQ(playing.Count(), 1u);
    EXPECT_EQ(playing[0].name, ZMultiSynth::EmptyName());
    EXPECT_EQ(playing[0].tune.events.Count(), 0u);
}

TEST(ZMultiSynth, EndMarkerEndsAndLoopMarkerJumps)
{
    ZMultiSynth synth(kRing);
    synth.PlayTune(Tune({kA440, Ev(0.01f, 0x80, 0, 0, 0, 0x80)}), ZHashedString("End"), 0, false);
    ZMultiSynthTune looping = Tune({kA440, Ev(0.01f, 0x80, 0, 0, 0, 0x81)});
    looping.loopEvent = 0;
    synth.PlayTune(looping, ZHashedString("Loop"), 0, false);

    Render(synth, 44100);
    ASSERT_EQ(synth.GetTuneCount(), 3u);
    // The end marker is reached at sample 441, but the tune is only flagged as ended and stays in
    // the list until the next Render.
    EXPECT_TRUE(synth.GetTune(1).ended);
    // The jump goes back to event 0 at time 0, so even after a full second the tune's time stays
    // near 0.01 s; the extra 0.0005 s allows about 22 samples.
    EXPECT_LT(synth.GetTune(2).time, 0.0105f);
    EXPECT_FALSE(synth.GetTune(2).ended);

    Render(synth, 1);  // ended tunes go at the next pass
    EXPECT_FALSE(synth.IsTunePlaying(ZHashedString("End")));
    EXPECT_TRUE(synth.IsTunePlaying(ZHashedString("Loop")));
}

TEST(ZMultiSynth, EventsNamingNoChannelAreIgnored)
{
    ZMultiSynth synth(kRing);
    // 0x00 lacks the top bit and 0x84 names channel 4, one past the last. The other fields are
    // filled so that an event wrongly accepted would be heard.
    ZMultiSynthTune tune = Tune({Ev(0.0f, 0x00, 0xFF, 0xFF, 0xFF), Ev(0.0f, 0x84, 0xC5, 0xFF),
                                 Ev(0.0f, 0xFF, 0xC5, 0xFF, 0xFF, 0x81)});
    tune.loopEvent = 7;  // past the events: never followed
    synth.PlayTune(tune, ZHashedString("Bad"), 0, false);
    const std::vector<i16> s = Render(synth, 1000);
    for (i16 v : s)
        ASSERT_EQ(v, kSilence);
    // Ignored events are still stepped over, so they cannot hold up the ones after them.
    EXPECT_EQ(synth.GetTune(1).nextEvent, 3);
}

// The streaming passes against a simulated buffer give the same samples as
// the straight render, delayed by the write delay after the first pass's
// write cursor. (Each pass writes twice what played since the last one, so
// the steps never outrun that lookahead.)
TEST(ZMultiSynth, StreamingPassesMatchTheStraightRender)
{
    // All four channels play, and the later events add a new note, a bend and a drum change. The
    // loop marker at 0.45 s returns to event 4 at 0.15 s, so the 0.3 s section repeats and passes
    // also fall across the jump.
    ZMultiSynthTune tune = Tune({Ev(0.0f, 0x80, 0x80 | 69, 0xFF), Ev(0.0f, 0x81, 0x80 | 64, 0xC0),
                                 Ev(0.0f, 0x82, 0x80 | 45, 0xFF), Ev(0.0f, 0x83, 0x80 | 38, 0xFF),
                                 Ev(0.15f, 0x80, 0x80 | 72, 0xFF, 0xD0), Ev(0.3f, 0x83, 0x80 | 36, 0xFF),
                                 Ev(0.45f, 0x81, 0x80 | 60, 0x80, 0, 0x81)});
    tune.loopEvent = 4;
    const u32 reverb = 100u << 20 | 30u << 12 | 15u << 8 | 8u << 4 | 4u;
    // The steps are in bytes: 11024 bytes are 5512 samples, or 125 ms. The uneven patterns move
    // the pass boundaries to different places in the tune.
    const std::vector<std::vector<u32>> stepPatterns = {{11024}, {9000, 13000}, {13230, 11024, 12000}};
    for (const std::vector<u32>& steps : stepPatterns)
    {
        ZMultiSynth streamed(kRing);
        streamed.SetReverbWord(reverb);
        streamed.PlayTune(tune, ZHashedString("T"), 0, false);
        SynthStreamHarness<ZMultiSynth> device(streamed, 882);
        EXPECT_FALSE(device.Pass());  // nothing has played yet
        for (u32 i = 0; device.heard.size() < 3 * 44100; ++i)
            device.Advance(steps[i % steps.size()]);

        ZMultiSynth straight(kRing);
        straight.SetReverbWord(reverb);
        straight.PlayTune(tune, ZHashedString("T"), 0, false);
        // The first pass finds the write cursor 882 bytes beyond the first step, and the write
        // delay adds 2204 bytes. For a step of 11024 that makes 14110 bytes, or 7055 samples.
        const u32 offset = (steps[0] + 882 + 2204) / 2;
        const std::vector<i16> expected = Render(straight, static_cast<u32>(device.heard.size()) - offset);
        const std::vector<i16> heard(device.heard.begin() + offset, device.heard.end());
        EXPECT_EQ(heard, expected) << "first step " << steps[0];
        // Before the offset the device plays either the buffer's untouched zeros or silence
        // written by the synth, and both are allowed.
        for (u32 i = 0; i < offset; ++i)
            ASSERT_TRUE(device.heard[i] == 0 || device.heard[i] == kSilence) << i;
    }
}

TEST(ZMultiSynth, PriorityZeroTuneIsSilentUntilRecordsAreCommitted)
{
    ZMultiSynth synth(kRing);
    synth.PlayTune(Tune({kA440}, 0), ZHashedString("Zero"), 0, false);
    SynthStreamHarness<ZMultiSynth> device(synth, 882);
    while (device.heard.size() < 2 * 44100)
        device.Advance(11024);
    // Samples 20000 to 30000 are left unchecked, so the exact moment the tune becomes audible is
    // open. The ring's length of 22050 samples falls inside that gap.
    for (u32 i = 0; i < 20000; ++i)
        ASSERT_TRUE(device.heard[i] == 0 || device.heard[i] == kSilence) << i;
    bool sounded = false;
    for (u32 i = 30000; i < 2 * 44100; ++i)
        sounded = sounded || device.heard[i] == 3931;
    EXPECT_TRUE(sounded);
}

namespace
{
struct ZmsBytes
{
    std::vector<u8> b;
    void U32(u32 v)
    {
        // The low byte goes first, whatever the byte order of the machine running the test.
        for (u32 i = 0; i < 4; ++i)
            b.push_back(static_cast<u8>(v >> (8 * i)));
    }
    void Event(f32 time, u8 command, u8 note, u8 velocity)
    {
        // The float is stored as its bit pattern, so the time reads back exactly.
        u32 bits;
        std::memcpy(&bits, &time, 4);
        U32(bits);
        // Five zero bytes fill the record up to 12 bytes: four for the time and eight here.
        for (u8 v : {command, note, velocity, u8(0), u8(0), u8(0), u8(0), u8(0)})
            b.push_back(v);
    }
};

// A file of the version with two events; flags and the loop word only from
// version 1.1.
std::vector<u8> Zms(u32 major, u32 revision, std::initializer_list<u8> flags = {1, 1, 1, 1}, i32 loop = 1,
                    u8 command = 0x80)
{
    ZmsBytes z;
    z.U32(0x534D5A);
    z.U32(major);
    z.U32(revision);
    // From 1.1 on, each channel takes 9 bytes and a loop word follows the events, so a two-event
    // file has 80 bytes; an older one has 72.
    const bool v11 = major > 1 || (major == 1 && revision >= 1);
    // The iterator moves once per channel even when no flag is written, so the list must hold four
    // flags for every version. That is why the version test passes four ones in place of an empty
    // list.
    auto flag = flags.begin();
    for (u32 c = 0; c < 4; ++c, ++flag)
    {
        // Volume 10 + c and duty c differ for each channel, so a reader that swaps channels or
        // fields is noticed.
        z.U32(10 + c);
        z.U32(c);
        if (v11)
            z.b.push_back(*flag);
    }
    z.U32(2);
    z.Event(0.0f, command, 0xC5, 0xFF);
    z.Event(0.5f, 0x89, 0xA4, 0xFF);
    if (v11)
        z.U32(static_cast<u32>(loop));
    return z.b;
}

bool Read(ZMultiSynthTune& tune, const std::vector<u8>& bytes, u8 defaultMask = 0x1)
{
    return ZMultiSynth::ReadTune(tune, bytes.data(), static_cast<u32>(bytes.size()), 100, defaultMask, "test.zms");
}

// A refused tune goes back to the defaults of volume 15, duty 2 and no loop event, but it keeps
// the priority of 100 the caller passed in.
void ExpectEmpty(const ZMultiSynthTune& tune)
{
    EXPECT_EQ(tune.events.Count(), 0u);
    EXPECT_EQ(tune.priority, 100);
    EXPECT_EQ(tune.loopEvent, -1);
    EXPECT_EQ(tune.channelVolume[0], 15);
    EXPECT_EQ(tune.channelDuty[3], 2);
}
} // namespace

TEST(ZMultiSynthTune, VersionsFlagsAndMasks)
{
    const struct
    {
        u32 major, revision;
        std::initializer_list<u8> flags;
        u8 mask;
        i32 loop;
    } cases[] = {
        {1, 0, {}, 0x1, -1},        // 1.0: channels of 8 bytes, no loop word, the caller's mask
        {0, 9, {}, 0x1, -1},        //
        {1, 1, {1, 0, 1, 0}, 5, 1},  // flags 1, 0, 1, 0 give 5
        {1, 1, {0, 0, 0, 1}, 8, 0},
        {2, 0, {1, 1, 1, 1}, 0xF, 1},  // 2.0 reads like 1.1
    };
    for (const auto& c : cases)
    {
        ZMultiSynthTune tune;
        ASSERT_TRUE(Read(tune, Zms(c.major, c.revision, c.flags.size() ? c.flags : std::initializer_list<u8>{1, 1, 1, 1},
                                  c.loop)))
            << c.major << "." << c.revision;
        EXPECT_EQ(tune.channelMask, c.mask) << c.major << "." << c.revision;
        EXPECT_EQ(tune.loopEvent, c.loop);
        EXPECT_EQ(tune.priority, 100);
        ASSERT_EQ(tune.events.Count(), 2u);
        EXPECT_EQ(tune.channelVolume[2], 12);
        EXPECT_EQ(tune.channelDuty[3], 3);
        EXPECT_EQ(tune.events[0].note, 0xC5);
        EXPECT_FLOAT_EQ(tune.events[1].time, 0.5f);
    }
}

TEST(ZMultiSynthTune, CommandSubstitutions)
{
    // Only 0x88 and 0x89 are rewritten on reading, to pitched noise and drums on channel 3.
    // Commands that already name a channel pass through unchanged.
    const struct
    {
        u8 in, out;
    } cases[] = {{0x88, 0xC3}, {0x89, 0x83}, {0x80, 0x80}, {0xC2, 0xC2}};
    for (const auto& c : cases)
    {
        ZMultiSynthTune tune;
        ASSERT_TRUE(Read(tune, Zms(1, 1, {1, 1, 1, 1}, 1, c.in)));
        EXPECT_EQ(tune.events[0].command, c.out);
        EXPECT_EQ(tune.events[1].command, 0x83);  // 0x89 in the file: a drum on channel 3
    }
}

TEST(ZMultiSynthTune, EventCountsOfZeroAndBelow)
{
    // A negative count is read as no events, so the loop word follows directly. Its value 3 is
    // kept even though no event has that index.
    for (i32 count : {0, -5})
    {
        ZmsBytes z;
        for (u32 v : {0u, 1u, 1u})
            z.U32(v);
        for (u32 c = 0; c < 4; ++c)
        {
            z.U32(15);
            z.U32(2);
            z.b.push_back(1);
        }
        z.U32(static_cast<u32>(count));
        z.U32(3);  // loop word
        ZMultiSynthTune tune;
        ASSERT_TRUE(Read(tune, z.b)) << count;
        EXPECT_EQ(tune.events.Count(), 0u);
        EXPECT_EQ(tune.loopEvent, 3);
    }
}

TEST(ZMultiSynthTune, DamagedFilesAreRefused)
{
    const std::vector<u8> good = Zms(1, 1);
    std::vector<std::vector<u8>> damaged;
    // Every cut-short file.
    for (size_t length = 0; length < good.size(); ++length)
        damaged.emplace_back(good.begin(), good.begin() + static_cast<long>(length));
    // A count running past the end, a loop event past the last event, a
    // volume above 15, a channel flag of 2, commands naming no channel.
    std::vector<u8> bigCount = good;
    // The count starts at byte 48, after the 12-byte header and four channels of 9 bytes. Setting
    // its low byte to 3 claims one more event than the file holds.
    bigCount[12 + 4 * 9] = 3;
    damaged.push_back(bigCount);
    // The count is now 0x7F000003, and that many 12-byte records would overflow a 32-bit size, so
    // a bounds check has to survive the multiplication.
    bigCount[12 + 4 * 9 + 3] = 0x7F;
    damaged.push_back(bigCount);
    // With two events the valid loop indices are 0 and 1, which makes 2 the first one refused.
    damaged.push_back(Zms(1, 1, {1, 1, 1, 1}, 2));
    std::vector<u8> loud = good;
    loud[12] = 16;
    damaged.push_back(loud);
    damaged.push_back(Zms(1, 1, {1, 2, 1, 1}));
    for (u8 command : {0x00, 0x84, 0x90, 0xC4, 0xFF})
        damaged.push_back(Zms(1, 1, {1, 1, 1, 1}, 1, command));

    for (size_t i = 0; i < damaged.size(); ++i)
    {
        ZMultiSynthTune tune;
        // The event added beforehand shows that a failed read clears the tune and does not just
        // leave it untouched.
        tune.events.Add(ZTuneEvent());
        EXPECT_FALSE(Read(tune, damaged[i])) << "case " << i;
        ExpectEmpty(tune);
    }
}

namespace
{
bool SynthLoggingOn()
{
    return true;
}
} // namespace

TEST(ZMultiSynthTune, LoadTuneThroughTheStreamManagerAndLogRefusals)
{
    ZTempHome home;
    // Any existing log is dropped once the temporary home is in place, so that the next message
    // opens a new log there.
    ZLog::DestroyInstance();
    ZLog::SetEnabledQuery(SynthLoggingOn);
    const std::string folder = home.Path() + "/content/";
    std::filesystem::create_directories(folder);
    auto write = [&](const char* name, const std::vector<u8>& bytes) {
        std::ofstream(folder + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              static_cast<std::streamsize>(bytes.size()));
    };
    write("theme.zms", Zms(1, 1, {1, 0, 1, 0}));
    const std::vector<u8> good = Zms(1, 1);
    // Ten bytes end inside the 12-byte header, which is the reason the log message has to give.
    write("broken.zms", std::vector<u8>(good.begin(), good.begin() + 10));
    ZStreamMgr::GetInstance()->AddFolderSource(folder.c_str());

    ZMultiSynthTune tune;
    EXPECT_EQ(&ZMultiSynth::LoadTune(tune, "theme.zms", 100, 0xFF), &tune);
    EXPECT_EQ(tune.events.Count(), 2u);
    EXPECT_EQ(tune.channelMask, 5);
    // The tune still holds the theme's two events at this point, so the check after it proves that
    // LoadTune resets it on a refusal.
    ZMultiSynth::LoadTune(tune, "broken.zms", 100, 0xFF);
    ExpectEmpty(tune);
    ZMultiSynth::LoadTune(tune, "missing.zms", 100, 0xFF);
    ExpectEmpty(tune);

    const std::string log = ZTempHome::ReadFile(home.Path() + "/Documents/My Games/ZOLT Core/Logs/Log.txt");
    EXPECT_NE(log.find("ZMultiSynth: refused damaged tune broken.zms: the header is cut short"), std::string::npos)
        << log;
    EXPECT_NE(log.find("ZMultiSynth: cannot read tune missing.zms"), std::string::npos) << log;

    // The stream manager, the query and the log are shared by the whole process, so they are put
    // back for the tests that follow.
    ZStreamMgr::DestroyInstance();
    ZLog::SetEnabledQuery(nullptr);
    ZLog::DestroyInstance();
}
