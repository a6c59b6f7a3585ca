#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "audio/SynthStreamHarness.h"
#include "audio/ZPCSpeaker.h"

namespace
{
constexpr u32 kSpeakerRing = 44100;  // 0.5 s of 16-bit mono
constexpr f32 kOneSample = 1.0f / 44100.0f;

struct Note
{
    i32 note;
    f32 duration;
    f32 gate = 1.0f;
};

ZToneSequence Sequence(const char* text, i32 priority, bool loop = false)
{
    ZToneSequence sequence;
    ZPCSpeakerSynth::ParseNotes(text, sequence.notes);
    sequence.priority = priority;
    sequence.loop = loop;
    return sequence;
}

u32 CountSignChanges(const std::vector<i16>& s, size_t from, size_t to)
{
    u32 changes = 0;
    for (size_t i = from + 1; i < to; ++i)
        changes += (s[i] < 0) != (s[i - 1] < 0);
    return changes;
}
} // namespace

TEST(ZPCSpeaker, Notation)
{
    const struct
    {
        const char* text;
        std::vector<Note> notes;
    } cases[] = {
        {"T120 4A", {{57, 0.5f}}},
        {"T120 L4A", {{57, 0.5f}}},  // L means nothing and is skipped
        {"C#", {{49, 0.5f}}},
        {"Db", {{49, 0.5f}}},
        {"B#", {{60, 0.5f}}},
        {"A9", {{107, 0.5f}}},
        {"<<<<<<C", {{0, 0.5f}}},
        {"P50 C", {{48, 0.5f, 0.5f}}},
        {"C.", {{48, 0.75f}}},
        {"2R4 C", {{-1, 1.0f}, {48, 0.5f}}},
        {"O5C>C<<C", {{60, 0.5f}, {72, 0.5f}, {48, 0.5f}}},
        {"C5 D", {{60, 0.5f}, {62, 0.5f}}},
        {"T60 8C O D", {{48, 0.5f}, {50, 0.5f}}},
        {"c d e\t\r\n", {}},
        {"", {}},
        // Guards: a tempo or length of 0 leaves the one in force, numbers
        // saturate, every note lasts at least one sample.
        {"T0 C", {{48, 0.5f}}},
        {"0C T60 0 R", {{48, 0.5f}, {-1, 1.0f}}},
        {"T99999999999999999999 C", {{48, kOneSample}}},
        {"999999999999999999999C", {{48, kOneSample}}},
        {"O99999999999 C", {{107, 0.5f}}},
        {"C99999999999", {{107, 0.5f}}},
        {"P99999999999 C P0 D", {{48, 0.5f, 1.0f}, {50, 0.5f, 0.0f}}},
    };
    for (const auto& c : cases)
    {
        ZArray<ZToneNote> notes;
        notes.Add(ZToneNote());
        ZPCSpeakerSynth::ParseNotes(c.text, notes);
        ASSERT_EQ(notes.Count(), c.notes.size()) << c.text;
        for (u32 i = 0; i < notes.Count(); ++i)
        {
            EXPECT_EQ(notes[i].note, c.notes[i].note) << c.text << " #" << i;
            EXPECT_FLOAT_EQ(notes[i].duration, c.notes[i].duration) << c.text << " #" << i;
            EXPECT_FLOAT_EQ(notes[i].gate, c.notes[i].gate) << c.text << " #" << i;
        }
    }
}

TEST(ZPCSpeaker, QuarterNoteASamples)
{
    ZPCSpeakerSynth synth(kSpeakerRing);
    synth.AddSequence(Sequence("T120 4A", 1), 0);
    std::vector<i16> s(22050 + 200);
    synth.Render(s.data(), static_cast<u32>(s.size()));

    EXPECT_EQ(s[0], 8191);
    // (The note's end may fall a few samples early: its time adds up in
    // single precision.)
    for (u32 i = 0; i < 22040; ++i)
        ASSERT_TRUE(s[i] == 8191 || s[i] == -8193) << i;
    // 440 Hz for 0.5 s: a sign change every 50.1 samples.
    EXPECT_NEAR(CountSignChanges(s, 0, 22050), 440.0, 2.0);
    for (u32 i = 22052; i < s.size(); ++i)
        ASSERT_EQ(s[i], 0) << i;

    // The finished track goes at the next pass; the silent track stays.
    EXPECT_EQ(synth.GetTrackCount(), 2u);
    synth.Render(s.data(), 1);
    EXPECT_EQ(synth.GetTrackCount(), 1u);
}

TEST(ZPCSpeaker, GateAndDot)
{
    ZPCSpeakerSynth synth(kSpeakerRing);
    synth.AddSequence(Sequence("P50 C. 4D", 1), 0);
    std::vector<i16> s(44100);
    synth.Render(s.data(), static_cast<u32>(s.size()));
    // C lasts 0.75 s and sounds for its first half.
    for (u32 i = 0; i < 16500; ++i)
        ASSERT_NE(s[i], 0) << i;
    for (u32 i = 16600; i < 33000; ++i)
        ASSERT_EQ(s[i], 0) << i;
    for (u32 i = 33200; i < 44000; ++i)
        ASSERT_NE(s[i], 0) << i;
}

TEST(ZPCSpeaker, BadNotesFromCodeAreMadePlayable)
{
    ZPCSpeakerSynth synth(kSpeakerRing);
    synth.AddSequence(ZToneSequence(), 0);  // no notes: nothing added
    EXPECT_EQ(synth.GetTrackCount(), 1u);

    ZToneSequence sequence;
    sequence.loop = true;
    sequence.priority = 3;
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    for (const ZToneNote& n : {ZToneNote{500, 0.0f, 1.0f}, ZToneNote{-7, -1.0f, nan}, ZToneNote{57, nan, 2.0f}})
        sequence.notes.Add(n);
    synth.AddSequence(sequence, 0);
    ASSERT_EQ(synth.GetTrackCount(), 2u);
    std::vector<i16> s(44100);
    synth.Render(s.data(), static_cast<u32>(s.size()));  // returns: every note lasts a sample
    for (i16 v : s)
        ASSERT_TRUE(v == 0 || v == 8191 || v == -8193);
    EXPECT_EQ(synth.GetTrack(1).notes[0].note, 107);
    EXPECT_EQ(synth.GetTrack(1).notes[1].note, -1);

    synth.StopSequences();
    ASSERT_EQ(synth.GetTrackCount(), 1u);
    EXPECT_TRUE(synth.GetTrack(0).loop);
    EXPECT_EQ(synth.GetTrack(0).notes[0].note, -1);
}

// A lower-priority track added while a higher one plays is heard only after
// the higher one has finished (its rests write silence); when every track but
// the silent one has finished, the buffer goes silent.
TEST(ZPCSpeaker, PrioritiesAndHoldOffWhileStreaming)
{
    ZPCSpeakerSynth synth(kSpeakerRing);
    SynthStreamHarness<ZPCSpeakerSynth> device(synth, 882);
    synth.AddSequence(Sequence("T120 4A4R4A", 10), device.writePosition);
    for (u32 i = 0; i < 3; ++i)
        device.Advance(11024);
    synth.AddSequence(Sequence("T120 1C C", 5), device.writePosition);
    while (device.heard.size() < 7 * 44100)
        device.Advance(11024);

    // Windows of 0.1 s: 'A' (440 Hz), 'C' (261.6 Hz), '0' silent, '?' mixed.
    std::string windows;
    for (size_t at = 0; at + 4410 <= device.heard.size(); at += 4410)
    {
        bool silent = true;
        for (size_t i = at; i < at + 4410; ++i)
            silent = silent && device.heard[i] == 0;
        const u32 changes = CountSignChanges(device.heard, at, at + 4410);
        windows += silent ? '0' : std::abs(i32(changes) - 88) <= 2 ? 'A' : std::abs(i32(changes) - 52) <= 2 ? 'C' : '?';
    }
    const size_t lastA = windows.rfind('A');
    const size_t firstC = windows.find('C');
    ASSERT_NE(lastA, std::string::npos) << windows;
    ASSERT_NE(firstC, std::string::npos) << windows;
    EXPECT_LT(lastA, firstC) << windows;
    // The rest of the higher track is silent.
    EXPECT_NE(windows.substr(windows.find('A'), lastA - windows.find('A')).find("0000"), std::string::npos) << windows;
    EXPECT_NE(windows.find("CCCCCCCCCC"), std::string::npos) << windows;
    EXPECT_EQ(windows.substr(windows.size() - 5), "00000") << windows;
    EXPECT_EQ(synth.GetTrackCount(), 1u);
}
