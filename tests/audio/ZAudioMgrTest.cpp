// The manager, its voices, wave and Ogg Vorbis sounds and the music thread,
// over a mixer the test pulls itself.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "AudioTestUtil.h"
#include "common/TestClock.h"
#include "common/WaitUntil.h"
#include "audio/ZOggSound.h"
#include "audio/ZWaveSound.h"
#include "core/ZLog.h"
#include "core/ZTimer.h"

using audiotest::AudioMgrTest;

namespace
{
// Seconds on the global timer, as the static wave voice reads it.
void WaitOnGlobalTimer(f64 seconds)
{
    // The elapsed time moves only when Update is called, so the timer is refreshed before the
    // start is taken and again after each sleep. With a stale start, the time since the previous
    // Update would count as waited and the wait would end too early.
    ZTimer& timer = ZTimer::GetGlobalTimer();
    timer.Update();
    const f64 start = timer.GetElapsedTime();
    while (timer.GetElapsedTime() - start < seconds)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        timer.Update();
    }
}

// Carries the test's folder to LogFolder, whose signature has no room for it. It must be set
// before anything is logged.
std::string logFolder;

bool LoggingOn()
{
    return true;
}

bool LogFolder(char* out, u32 size)
{
    // Writes at most size bytes including the terminator, so a longer path is cut short instead of
    // overrunning the buffer.
    std::snprintf(out, size, "%s", logFolder.c_str());
    return true;
}

// Samples climb by 13 from -15000 and wrap before passing 15010: sample 2308 is 15004 and sample
// 2309 is -14994. As 13 and 30011 share no factor, no value returns within 30011 samples, so a
// skipped, repeated or shifted sample shows in an exact comparison. The ramp runs on through the
// interleaved channels, so left and right differ as well.
std::vector<i16> Ramp(u32 n, u32 channels = 1)
{
    std::vector<i16> v(n * channels);
    for (u32 i = 0; i < n * channels; ++i)
        v[i] = static_cast<i16>(static_cast<i32>(i * 13 % 30011) - 15000);
    return v;
}

// What the focus query answers (the game's window focus).
bool windowFocus = true;
} // namespace

TEST_F(AudioMgrTest, NamesAreCountedAndGroupsMadeOnDemand)
{
    AddFile("boop.wav", audiotest::MakeWave(Ramp(1000), 1, 44100));
    ZVoice* voice = audio->CreateSound("boop.wav", Id("Boop"), Id("Effects"), false);
    ASSERT_NE(voice, nullptr);
    // A known name wins over the other arguments: the same voice comes back although file, group
    // and streaming differ, and other.wav doesn't even exist. The call raises the count to 2,
    // which is why two releases follow.
    EXPECT_EQ(audio->CreateSound("other.wav", Id("Boop"), 0, true), voice);
    ZSoundGroup* group = audio->FindSoundGroup(Id("Effects"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->volume, 1.0f);
    ASSERT_EQ(group->voices.Count(), 1u);
    EXPECT_EQ(voice->group, group);

    audio->ReleaseSound(Id("Boop"));
    EXPECT_EQ(audio->FindSound(Id("Boop")), voice);
    audio->ReleaseSound(Id("Boop"));
    EXPECT_EQ(audio->FindSound(Id("Boop")), nullptr);
    // The last release takes the voice out of its group, but the group itself stays and can still
    // be read here.
    EXPECT_EQ(group->voices.Count(), 0u);
    EXPECT_FALSE(audio->PlaySound(Id("Never")));

    // No group: own volume times the master volume.
    ZVoice* loose = audio->CreateSound("boop.wav", Id("Loose"), ZHashedString("").GetValue(), false);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->group, nullptr);
    audio->SetMasterVolume(0.5f);
    EXPECT_EQ(loose->GetGroupVolume(), 0.5f);
}

TEST_F(AudioMgrTest, StartsOfAFullyLoadedWave50MillisecondsApart)
{
    AddFile("tone.wav", audiotest::MakeWave(audiotest::Sine(22050, 441.0, 8000.0), 1, 44100));
    ZStaticWaveVoice* voice =
        static_cast<ZStaticWaveVoice*>(audio->CreateSound("tone.wav", Id("Tone"), 0, false));
    ASSERT_NE(voice, nullptr);
    // The rule reads the global timer: the test says how much time passes.
    TestClock clock;
    // Moves the test clock and then updates the timer, since the timer shows new time only after
    // Update. No real time has to pass, so the millisecond limits below are exact.
    const auto pass = [&clock](f64 seconds) {
        clock.Advance(seconds);
        ZTimer::GetGlobalTimer().Update();
    };
    pass(0.06);
    ASSERT_NE(voice->Play(false), nullptr);
    EXPECT_EQ(voice->Play(false), nullptr);  // at once: refused
    pass(0.03);
    EXPECT_EQ(voice->Play(false), nullptr);  // 30 ms later: refused
    pass(0.019);
    EXPECT_EQ(voice->Play(false), nullptr);  // 49 ms later: refused
    // A refused start adds no instance.
    EXPECT_EQ(voice->instances.Count(), 1u);
    pass(0.002);
    EXPECT_NE(voice->Play(false), nullptr);  // 51 ms after the first
    EXPECT_EQ(voice->instances.Count(), 2u);
    // Now 81 ms after the first start but only 30 ms after the second.
    pass(0.03);
    EXPECT_EQ(voice->Play(false), nullptr);  // the 50 ms count from the latest start
    EXPECT_EQ(voice->instances.Count(), 2u);

    // Both play, overlapping; once they have played out, the frame update
    // deletes them.
    std::vector<f32> out(4410 * 2);
    // Nothing was mixed between the two starts, so both instances begin at frame 0 and add up
    // exactly. At 441 Hz a period is 100 frames, so frame 25 is the peak: 2 * 8000 / 32768, about
    // 0.488. The tolerance covers the rounding to 16 bits.
    audio->GetDevice()->Mix(out.data(), 4410);
    EXPECT_NEAR(out[2 * 25], 2.0f * 8000.0f * std::sin(2.0 * M_PI * 441.0 * 25 / 44100) / 32768.0f, 1e-4);
    std::vector<f32> rest(22050 * 2);
    // With the 4410 frames above this makes 26460, more than the 22050 of the sound. The instances
    // are deleted by UpdateSounds, not by the mixing.
    audio->GetDevice()->Mix(rest.data(), 22050);
    audio->UpdateSounds();
    EXPECT_EQ(voice->instances.Count(), 0u);
}

TEST_F(AudioMgrTest, OwnerVolumeAndPanReachTheInstanceBuffer)
{
    AddFile("flat.wav", audiotest::MakeWave(std::vector<i16>(4410, 16384), 1, 44100));
    ZVoice* voice = audio->CreateSound("flat.wav", Id("Flat"), Id("SFX"), false);
    ASSERT_NE(voice, nullptr);
    // Volume and pan are set on the group and the owning voice before Play, so the new instance
    // has to take them over when it starts.
    audio->FindSoundGroup(Id("SFX"))->volume = 0.5f;
    voice->SetPan(-1.0f);
    WaitOnGlobalTimer(0.06);
    ZVoice* instance = voice->Play(false);
    ASSERT_NE(instance, nullptr);
    i32 volume = 0, pan = 0;
    ZWaveInstance* wave = static_cast<ZWaveInstance*>(instance);
    wave->buffer->GetVolume(&volume);
    wave->buffer->GetPan(&pan);
    // Volumes are in hundredths of a decibel: half the amplitude is about -6 dB, so -600. A pan of
    // -10000 is fully left, which leaves the right channel silent.
    EXPECT_EQ(volume, -600);
    EXPECT_EQ(pan, -10000);
    std::vector<f32> out(200);
    audio->GetDevice()->Mix(out.data(), 100);
    // The sample 16384 is 0.5, and -6 dB scales it by about 0.501, giving 0.2506; hence a
    // tolerance rather than an exact match. Indices 10 and 11 are left and right of frame 5.
    EXPECT_NEAR(out[10], 0.25f, 0.001f);  // half of 0.5
    EXPECT_EQ(out[11], 0.0f);

    // Muting reaches the running instance through ApplyVolume.
    audio->SetMasterVolume(0.0f);
    // Neither Mix nor UpdateSounds runs in between, so the change has to reach the buffer within
    // SetMasterVolume itself.
    wave->buffer->GetVolume(&volume);
    EXPECT_EQ(volume, -10000);
}

TEST_F(AudioMgrTest, WaveHeadersWithLongFormatAndOtherChunksLoad)
{
    const std::vector<i16> samples = Ramp(3000, 2);
    struct Case { const char* name; u32 extra; u32 list; };
    // The format chunks are 16, 18 and 40 bytes long, the extra bytes being filler that a loader
    // has to skip by the chunk's own size. The LIST chunk has an odd length, so its pad byte must
    // be skipped too before the data chunk is found.
    const Case cases[] = {{"plain.wav", 0, 0}, {"ext.wav", 2, 0}, {"ext22.wav", 22, 0}, {"list.wav", 0, 7}};
    for (const Case& c : cases)
    {
        AddFile(c.name, audiotest::MakeWave(samples, 2, 44100, c.extra, c.list));
        ZVoice* voice = audio->CreateSound(c.name, Id(c.name), 0, false);
        ASSERT_NE(voice, nullptr) << c.name;
        ZWaveSound* sound = static_cast<ZWaveSound*>(voice->sound);
        EXPECT_EQ(sound->waveFormat.channels, 2) << c.name;
        // Only sample data counts: 3000 stereo frames are 12000 bytes, whatever other chunks the
        // file has.
        EXPECT_EQ(sound->GetFullBufferBytes(), samples.size() * 2) << c.name;
        // The name is new in each round, but every start is still preceded by more than the 50 ms
        // that the static voice demands between starts.
        WaitOnGlobalTimer(0.06);
        ASSERT_NE(voice->Play(false), nullptr);
        std::vector<f32> out(6000);
        audio->GetDevice()->Mix(out.data(), 3000);
        // The file has the mixer's rate and channel count and plays at full volume, so each sample
        // must come out exactly, with no tolerance.
        for (u32 i = 0; i < 6000; ++i)
            ASSERT_EQ(out[i], samples[i] / 32768.0f) << c.name << " " << i;
        audio->ReleaseSound(Id(c.name));
    }
}

TEST_F(AudioMgrTest, DamagedWaveFilesAreRefused)
{
    const std::vector<u8> good = audiotest::MakeWave(Ramp(100), 1, 44100);
    // Ends after 10 of the 16 format bytes.
    std::vector<u8> truncated(good.begin(), good.begin() + 30);
    std::vector<u8> longChunk = good;
    longChunk[16] = 0xFF;  // format chunk size far past the end
    longChunk[17] = 0xFF;
    std::vector<u8> shortFormat = good;
    // A format chunk of 12 bytes stops before the field for bits per sample.
    shortFormat[16] = 12;
    std::vector<u8> wideSamples = good;
    wideSamples[34] = 24;  // 24-bit samples
    // Header and format chunk are whole, but the file ends where the data chunk would start.
    std::vector<u8> noData(good.begin(), good.begin() + 36);
    const std::pair<const char*, std::vector<u8>> cases[] = {
        {"truncated.wav", truncated}, {"longchunk.wav", longChunk}, {"shortformat.wav", shortFormat},
        {"wide.wav", wideSamples}, {"nodata.wav", noData}, {"empty.wav", {}},
    };
    logFolder = folder + "/";
    // Drops a log that may exist already, so that the one used below is made with the two queries
    // in place.
    ZLog::DestroyInstance();
    ZLog::SetEnabledQuery(LoggingOn);
    ZLog::SetFolderQuery(LogFolder);
    for (const auto& c : cases)
    {
        AddFile(c.first, c.second);
        // Both the fully loaded and the streamed path must refuse the file. A refusal must also
        // leave the name unregistered: otherwise the second call would find it and return a voice.
        EXPECT_EQ(audio->CreateSound(c.first, Id(c.first), 0, false), nullptr) << c.first;
        EXPECT_EQ(audio->CreateSound(c.first, Id(c.first), 0, true), nullptr) << c.first;
        EXPECT_EQ(audio->FindSound(Id(c.first)), nullptr) << c.first;
    }
    EXPECT_EQ(audio->CreateSound("missing.wav", Id("missing"), 0, false), nullptr);
    // The queries are taken back so that later tests don't log into this folder, and the log is
    // destroyed before Log.txt is read.
    ZLog::SetEnabledQuery(nullptr);
    ZLog::SetFolderQuery(nullptr);
    ZLog::DestroyInstance();

    const std::vector<u8> bytes = audiotest::ReadFile(folder + "/Log.txt");
    const std::string log(bytes.begin(), bytes.end());
    // Most entries are only the start of a message. The file with 24-bit samples has a readable
    // header, so it is reported as unsupported and not as damaged. For empty.wav only the refusal
    // is checked, not the message.
    for (const char* line : {"Sound file truncated.wav is damaged: its wave header cannot be read.",
                             "Sound file longchunk.wav is damaged", "Sound file shortformat.wav is damaged",
                             "Sound file wide.wav: unsupported wave format.", "Sound file nodata.wav is damaged",
                             "Sound file missing.wav was not found."})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST_F(AudioMgrTest, StreamedWaveLoopsWithoutASeam)
{
    // 1.3 buffers of data: every refill wraps at a different place.
    const std::vector<i16> samples = Ramp(28665, 2);
    AddFile("loop.wav", audiotest::MakeWave(samples, 2, 44100));
    ZVoice* voice = audio->CreateSound("loop.wav", Id("Loop"), 0, true);
    ASSERT_NE(voice, nullptr);
    voice->Play(true);
    // 88200 frames over a loop of 28665 pass the end of the data three times. The modulo runs over
    // interleaved samples, so a seam that is off by even one sample, or swaps the channels, fails.
    const std::vector<f32> out = Pull(44100 * 2, 1000);
    for (u32 i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], samples[i % samples.size()] / 32768.0f) << i;
}

TEST_F(AudioMgrTest, SoundsMadeWhileMuteWhenUnfocusedIsOnAreSilentWithoutTheFocus)
{
    // One looping stream made with the setting on (left), one with it off
    // (right); the frame update hands the window's focus to the mixer.
    const std::vector<i16> samples = Ramp(28665, 1);
    AddFile("loop.wav", audiotest::MakeWave(samples, 1, 44100));
    // The query reads the global flag, so the test changes the focus by setting windowFocus.
    audio->SetFocusQuery([] { return windowFocus; });
    // The setting is read when a sound is made: switching it off again before the second
    // CreateSound leaves the first sound muted by focus and the second not.
    audio->muteWhenUnfocused = true;
    ZVoice* muted = audio->CreateSound("loop.wav", Id("Muted"), 0, true);
    audio->muteWhenUnfocused = false;
    ZVoice* kept = audio->CreateSound("loop.wav", Id("Kept"), 0, true);
    ASSERT_NE(muted, nullptr);
    ASSERT_NE(kept, nullptr);
    // Hard left and hard right keep the two streams apart, so each output channel carries just one
    // of them.
    muted->SetPan(-1.0f);
    kept->SetPan(1.0f);
    muted->Play(true);
    kept->Play(true);

    // The muted stream plays on without the focus: it comes back where it
    // has got to, not where it fell silent.
    const struct
    {
        bool focus;
        u32 frames;
    } phases[] = {{true, 10000}, {false, 30000}, {true, 20000}, {false, 5000}};
    // Runs on across the phases and is never reset. The third phase starts at frame 40000, so the
    // stream that was silent for 30000 frames must return at sample 40000 - 28665 = 11335.
    u32 at = 0;
    for (const auto& phase : phases)
    {
        windowFocus = phase.focus;
        // The mixer learns of the new focus only here, so this has to come before the phase is
        // pulled.
        audio->UpdateSounds();
        const std::vector<f32> out = Pull(phase.frames, 1000);
        for (u32 i = 0; i < phase.frames; ++i, ++at)
        {
            const f32 expected = samples[at % samples.size()] / 32768.0f;
            ASSERT_EQ(out[2 * i], phase.focus ? expected : 0.0f) << at;
            ASSERT_EQ(out[2 * i + 1], expected) << at;
        }
    }
    windowFocus = true;
}

TEST_F(AudioMgrTest, StreamedOneShotEndsInSilenceAndStartsAgainFromItsBeginning)
{
    const std::vector<i16> samples = Ramp(30000, 1);
    AddFile("once.wav", audiotest::MakeWave(samples, 1, 44100));
    ZDSoundVoice* voice = static_cast<ZDSoundVoice*>(audio->CreateSound("once.wav", Id("Once"), 0, true));
    ASSERT_NE(voice, nullptr);
    for (int round = 0; round < 2; ++round)
    {
        // The second round checks that a voice which ran out by itself plays the whole file again,
        // not just its remaining silence.
        voice->Play(false);
        const std::vector<f32> out = Pull(60000, 1000);
        for (u32 i = 0; i < 60000; ++i)
            ASSERT_EQ(out[2 * i], i < 30000 ? samples[i] / 32768.0f : 0.0f) << round << " " << i;
        EXPECT_TRUE(voice->IsStopped());
        Pull(2000);  // the next pass rewinds and refills
        // No Stop in between: the next Play starts from the beginning.
    }
}

TEST_F(AudioMgrTest, OggOutputEqualsLibvorbisfileDecode)
{
    // 105840 floats, or 52920 stereo frames: 1.2 seconds. The channels differ in pitch and level,
    // so swapped channels would show.
    std::vector<f32> tone(44100 * 2 * 6 / 5);
    for (size_t i = 0; i < tone.size() / 2; ++i)
    {
        tone[2 * i] = 0.5f * std::sin(2.0 * M_PI * 440.0 * i / 44100.0);
        tone[2 * i + 1] = 0.25f * std::sin(2.0 * M_PI * 660.0 * i / 44100.0);
    }
    const std::vector<u8> ogg = audiotest::EncodeOgg(tone, 2, 44100);
    ASSERT_FALSE(ogg.empty());
    AddFile("tone.ogg", ogg);
    const std::vector<i16> reference = audiotest::DecodeOggFile(folder + "/tone.ogg");
    // Guards the comparison below: an empty or short reference would let it pass while checking
    // little. 88200 samples are one second of stereo.
    ASSERT_GT(reference.size(), 88200u);

    ZVoice* voice = audio->CreateSound("tone.ogg", Id("Ogg"), 0, true);
    ASSERT_NE(voice, nullptr);
    voice->Play(false);
    const u32 frames = static_cast<u32>(reference.size() / 2);
    // Pulls 30000 frames past the end to check that silence follows the last decoded sample, with
    // nothing left over from earlier buffer contents.
    const std::vector<f32> out = Pull(frames + 30000, 1000);
    for (u32 i = 0; i < frames * 2; ++i)
        ASSERT_EQ(out[i], reference[i] / 32768.0f) << i;
    for (u32 i = frames * 2; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0.0f) << i;
}

TEST_F(AudioMgrTest, OggDecoderReadsOnlyItsEntry)
{
    std::vector<f32> first(22050), second(44100);
    for (size_t i = 0; i < first.size(); ++i)
        first[i] = 0.3f * std::sin(2.0 * M_PI * 300.0 * i / 44100.0);
    for (size_t i = 0; i < second.size(); ++i)
        second[i] = 0.3f * std::sin(2.0 * M_PI * 900.0 * i / 44100.0);
    const std::vector<u8> entry = audiotest::EncodeOgg(first, 1, 44100);
    const std::vector<u8> neighbour = audiotest::EncodeOgg(second, 1, 44100);
    audiotest::WriteFile(folder + "/entry.ogg", entry);
    const std::vector<i16> reference = audiotest::DecodeOggFile(folder + "/entry.ogg");

    // The entry between other data, followed by another stream that an
    // unbounded reader would take for a chained section.
    std::vector<u8> pack(1000, 0x5A);
    pack.insert(pack.end(), entry.begin(), entry.end());
    pack.insert(pack.end(), neighbour.begin(), neighbour.end());
    audiotest::WriteFile(folder + "/pack.bin", pack);

    ZOggSound sound;
    sound.entryOffset = 1000;
    sound.entrySize = static_cast<u32>(entry.size());
    FILE* file = std::fopen((folder + "/pack.bin").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // The file is handed over already positioned at the start of the entry, matching entryOffset.
    std::fseek(file, 1000, SEEK_SET);
    ASSERT_TRUE(sound.Open(file));
    // With -1 the total covers all chained sections, so a decoder that read on into the neighbour
    // would report its 44100 samples as well.
    EXPECT_EQ(ov_pcm_total(&sound.decoder, -1), static_cast<ogg_int64_t>(reference.size()));
    // The 500 samples beyond the end are preset to 7, so the 0 expected in the last one proves
    // that Decode wrote silence there. Its size argument is in bytes, hence the factor 2.
    std::vector<i16> decoded(reference.size() + 500, 7);
    EXPECT_TRUE(sound.Decode(decoded.data(), static_cast<u32>(decoded.size() * 2), true));
    for (size_t i = 0; i < reference.size(); ++i)
        ASSERT_EQ(decoded[i], reference[i]) << i;
    EXPECT_EQ(decoded.back(), 0);
    // The decoder is closed before the file it reads from; the FILE stays with the test, which
    // closes it itself.
    sound.Close();
    std::fclose(file);
}

TEST(MusicThreadTest, SleepRule)
{
    struct Case { f32 fraction; f32 length; f32 elapsed; i32 sleep; };
    // The rows fit fraction times length, less the elapsed time, less 16 ms, and never below 0.
    // First row: 125 - 10 - 16 = 99. Third row: 125 - 110 - 16 is negative, so 0.
    const Case cases[] = {
        {0.25f, 0.5f, 0.010f, 99}, {0.25f, 0.5f, 0.0f, 109}, {0.25f, 0.5f, 0.11f, 0},
        {0.25f, 0.5f, 0.2f, 0}, {0.5f, 1.0f, 0.1f, 384},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZAudioMgr::GetMusicSleepMilliseconds(c.fraction, c.length, c.elapsed), c.sleep) << c.elapsed;
}

TEST(MusicThreadTest, WaitsForTheSettingsServesVoicesAndStops)
{
    const std::string folder = audiotest::MakeTempFolder();
    ZStreamMgr::GetInstance()->AddFolderSource((folder + "/").c_str());
    audiotest::WriteFile(folder + "/s.wav", audiotest::MakeWave(Ramp(44100), 1, 44100));

    // Never started: stopping returns at once.
    ZAudioMgr::GetInstance()->StopMusicThread();
    // The next GetInstance then starts from a fresh manager.
    ZAudioMgr::DestroyInstance();

    ZAudioMgr* audio = ZAudioMgr::GetInstance();
    ASSERT_TRUE(audio->InitWithoutOutput(44100, 2, true));
    ASSERT_TRUE(audio->IsMusicThreadRunning());
    ZVoice* voice = audio->CreateSound("s.wav", ZHashedString("S").GetValue(), 0, true);
    ASSERT_NE(voice, nullptr);
    // Gives the running thread time to serve the voice too early, so that the zero below means it
    // is really being held.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(audio->GetActiveVoiceCount(), 0u);  // held until the settings are in
    audio->ReleaseMusicMutex();
    // The thread picks the voice up in its own time, so the test polls instead of expecting it at
    // once.
    EXPECT_TRUE(WaitUntil([&] { return audio->GetActiveVoiceCount() != 0; }));
    EXPECT_EQ(audio->GetActiveVoiceCount(), 1u);

    // Released while the thread still runs; once the thread has stopped, no active voice may be
    // left.
    audio->ReleaseSound(ZHashedString("S").GetValue());
    audio->StopMusicThread();
    EXPECT_FALSE(audio->IsMusicThreadRunning());
    EXPECT_EQ(audio->GetActiveVoiceCount(), 0u);
    audio->StopMusicThread();  // again: returns at once
    ZAudioMgr::DestroyInstance();
    ZStreamMgr::DestroyInstance();
    std::error_code ignored;
    // Unlike in the fixture, a folder that can't be removed doesn't fail this test.
    std::filesystem::remove_all(folder, ignored);
}
