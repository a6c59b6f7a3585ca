// The two synthesizer sounds created through the audio manager over a mixer
// without output: the music-thread pass is run by hand and the mixer is
// pulled for the samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/ZAudioMgr.h"
#include "audio/ZMultiSynthSound.h"
#include "audio/ZPCSpeakerSound.h"
#include "core/ZHashedString.h"

namespace
{
// Creates each synthesizer voice by the hash of its name, gives it notes and measures the pitch of
// the mixed output by counting sign changes. Pull takes turns between mixing a period and serving
// the voices, so both run on the test's thread in a fixed order. The manager is a single shared
// instance, destroyed after each test so that the next one starts anew.
class SynthVoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = ZAudioMgr::GetInstance();
        // One channel, so Pull needs one float a frame and an index into its result is a time in
        // samples.
        ASSERT_TRUE(manager->InitWithoutOutput(44100, 1, false));
    }
    void TearDown() override { ZAudioMgr::DestroyInstance(); }

    // Mixes `seconds` of output in periods of 125 ms, serving the voices
    // after each period as the music thread does.
    std::vector<f32> Pull(f32 seconds)
    {
        std::vector<f32> out;
        const u32 period = 5512;
        std::vector<f32> block(period);
        // Whole periods are added, so the result may be longer than asked: 1.5 s is 66150 samples,
        // 12 periods give 66144, and a 13th brings 71656.
        while (out.size() < seconds * 44100)
        {
            manager->GetDevice()->Mix(block.data(), period);
            out.insert(out.end(), block.begin(), block.end());
            manager->ServeVoices();
        }
        return out;
    }

    static u32 SignChanges(const std::vector<f32>& s, size_t from, size_t to)
    {
        // A tone has two changes a cycle, so 440 Hz gives 880 a second. Zero counts as positive,
        // so silence adds none.
        u32 changes = 0;
        for (size_t i = from + 1; i < to; ++i)
            changes += (s[i] < 0.0f) != (s[i - 1] < 0.0f);
        return changes;
    }

    ZAudioMgr* manager = nullptr;
};
} // namespace

TEST_F(SynthVoiceTest, MultiSynthPlaysATuneAndTakesTheReverbWord)
{
    ZVoice* voice = manager->CreateSound(nullptr, ZHashedString("MultiSynth").GetValue(), ZHashedString("").GetValue(),
                                         true);
    ASSERT_NE(voice, nullptr);
    auto* synth = dynamic_cast<ZMultiSynthVoice*>(voice);
    ASSERT_NE(synth, nullptr);
    voice->Play(true);

    ZMultiSynthTune tune;
    ZTuneEvent note;
    note.command = 0x80;
    note.note = 0x80 | 69;
    note.velocity = 0xFF;
    tune.events.Add(note);
    tune.priority = 1;
    synth->PlayTune(tune, ZHashedString("BGMusicTune"), 0, false);
    EXPECT_TRUE(synth->IsTunePlaying(ZHashedString("BGMusicTune")));
    // The two words differ only in bits 4 to 7, 0 and then 8. The three lines found after Pull
    // show that the second word replaced the first.
    voice->SendCommand(100u << 20 | 30u << 12 | 15u << 8 | 0u << 4 | 4u);  // wet 0: no lines
    voice->SendCommand(100u << 20 | 30u << 12 | 15u << 8 | 8u << 4 | 4u);

    // The pitch is counted over one second from sample 22050, which leaves out the start of the
    // sound.
    const std::vector<f32> out = Pull(1.5f);
    EXPECT_EQ(synth->GetSynth().GetReverbLineCount(), 3u);
    // The reverb colours the level; the pitch stays 440 Hz.
    EXPECT_NEAR(SignChanges(out, 22050, 66150), 880.0, 8.0);
    const f32 peak = *std::max_element(out.begin() + 22050, out.end());
    EXPECT_GT(peak, 0.1f);
    EXPECT_LT(peak, 0.5f);

    synth->StopAllTunes();
    EXPECT_FALSE(synth->IsTunePlaying(ZHashedString("BGMusicTune")));
    manager->ReleaseSound(ZHashedString("MultiSynth").GetValue());
    // The voice count is checked after one more pass, not straight after the release.
    manager->ServeVoices();
    EXPECT_EQ(manager->GetActiveVoiceCount(), 0u);
}

TEST_F(SynthVoiceTest, PCSpeakerPlaysItsNotation)
{
    ZVoice* voice = manager->CreateSound(nullptr, ZHashedString("PCSpeaker").GetValue(), ZHashedString("").GetValue(),
                                         true);
    auto* speaker = dynamic_cast<ZPCSpeakerVoice*>(voice);
    ASSERT_NE(speaker, nullptr);
    voice->Play(true);
    ZToneSequence sequence;
    ZPCSpeakerVoice::ParseNotes("T120 4A", sequence.notes);
    sequence.priority = 1;
    // This pass comes before the sequence is added, so the output may begin with silence and the
    // start of the note has to be searched for.
    manager->ServeVoices();
    speaker->AddSequence(sequence);

    const std::vector<f32> out = Pull(1.5f);
    // 0.5 s of 440 Hz at +-0.25, then silence again.
    u32 start = 0;
    while (start < out.size() && std::fabs(out[start]) < 0.2f)
        ++start;
    // Also keeps start + 22100 inside the output.
    ASSERT_LT(start, 22050u);
    // The note lasts 22050 samples; counting stops 50 short of its end and the silence check
    // begins 50 past it, which leaves room for rounding in its length.
    EXPECT_NEAR(SignChanges(out, start, start + 22000), 440.0, 3.0);
    EXPECT_NEAR(std::fabs(out[start + 100]), 0.25f, 0.01f);
    for (size_t i = start + 22100; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0.0f) << i;

    speaker->StopSequences();
    // The track left over is the synthesizer's own silent one.
    EXPECT_EQ(speaker->GetSynth().GetTrackCount(), 1u);
    manager->ReleaseSound(ZHashedString("PCSpeaker").GetValue());
    manager->ServeVoices();
}
