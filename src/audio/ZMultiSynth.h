// The MultiSynth: tunes (.zms) and the synthesizer that plays them.
//
// A tune drives four channels in the manner of an 8-bit console's sound
// chip: two pulse channels (0 and 1) with four duty cycles, a 16-step
// triangle channel (2) and a noise channel (3) driven by a 15-bit shift
// register, with drum sounds chosen by MIDI percussion keys. Any number of
// tunes play at once; higher priorities can take channels from lower ones.
// The mix passes through an optional reverb of chained feedback delay lines
// and becomes 16-bit mono samples at 44100 Hz.
//
// ZMultiSynth holds no device: it renders into its own sample ring against
// the cursors of a streaming buffer (UpdatePass, used by ZMultiSynthVoice on
// the music thread) or straight into a caller's buffer (Render). It takes no
// lock; the voice serializes every call under the voice mutex.
#pragma once

#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZTypes.h"

// One event of a tune, 12 bytes as in the file.
struct ZTuneEvent
{
    f32 time = 0.0f;   // seconds from the start of the tune
    u8 command = 0;    // 0x80 + channel; 0xC3 = pitched noise on channel 3
    u8 note = 0;       // top bit set: MIDI note in the low 7 bits
    u8 velocity = 0;   // top bit set: velocity 0..127 in the low 7 bits
    u8 bend = 0;       // top bit set: bend in the low 7 bits, 64 = none
    u8 endMarker = 0;  // top bit set: low 7 bits 0 = end, else jump to the loop event
    u8 unused[3] = {};
};
static_assert(sizeof(ZTuneEvent) == 12, "tune events are 12 bytes");

struct ZMultiSynthTune
{
    ZArray<ZTuneEvent> events;
    i32 priority = 0;
    u8 channelMask = 0xFF;  // bit c enables channel c
    i32 channelVolume[4] = {15, 15, 15, 15};
    i32 channelDuty[4] = {2, 2, 2, 2};
    i32 loopEvent = -1;  // -1: none
};

struct ZVersion
{
    // True for version 1.1 and later (signed comparisons).
    static bool IsAtLeast1_1(i32 major, i32 revision);
};

// A playing tune.
struct ZTuneInstance
{
    ZMultiSynthTune tune;
    f32 time = 0.0f;  // tune time of the next sample
    f32 phase[4] = {};
    f32 increment[4] = {};
    f32 targetAmplitude[4] = {};
    f32 amplitude[4] = {};
    f32 bend[4] = {};  // semitones
    i32 nextEvent = 0;
    i32 renderPosition = -1;  // byte offset in the ring; -1 before the first pass
    bool ended = false;
    ZHashedString name;
    u32 volumeClass = 0;  // 1 music, 2 sound, other unscaled
    bool exclusive = false;
    // 1.0594631^bend[c], kept with the bend so the per-sample step needs no pow.
    f32 bendFactor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// A feedback delay line of the reverb. Its values are held within
// ±kLimit (four times full scale): a line that feeds back all of its echo
// (wet 1 with no attenuation) would otherwise grow without end, through the
// chain, to infinity.
struct ZReverbLine
{
    static constexpr f32 kLimit = 4.0f;

    ZReverbLine(u32 length, f32 dry, f32 wet, f32 attenuation);
    ~ZReverbLine();
    ZReverbLine(const ZReverbLine&) = delete;
    ZReverbLine& operator=(const ZReverbLine&) = delete;

    u32 length;
    f32* committed;
    f32* preview;
    f32 dry;
    f32 wet;
    u32 committedIndex = 0;
    u32 previewIndex = 0;
    f32 attenuation;
};

// The mixing record of one sample of the ring.
struct ZMixRecord
{
    f32 value[4];
    u8 owner[4];  // priority of the tune that owns the channel; 0xFF none
};

// The audio manager's settings the synthesizer reads.
struct ZMultiSynthSettings
{
    f32 musicVolume = 1.0f;
    f32 soundVolume = 1.0f;
    bool exclusiveChannels = false;
    f32 streamWriteDelay = 0.05f;      // seconds after the write cursor a new tune starts
    f32 streamUpdateFraction = 0.25f;  // fraction of the buffer that must have played
};

class ZMultiSynth
{
public:
    static constexpr u32 kSampleRate = 44100;
    static constexpr u32 kBytesPerSecond = kSampleRate * 2;

    // A synthesizer over a ring of bufferBytes bytes (rounded down to whole
    // samples) playing the empty tune.
    explicit ZMultiSynth(u32 bufferBytes);
    ~ZMultiSynth();
    ZMultiSynth(const ZMultiSynth&) = delete;
    ZMultiSynth& operator=(const ZMultiSynth&) = delete;

    // Fills the tune from a .zms file found through the stream manager and
    // returns it. A file that cannot be read or is damaged (short, a count
    // or loop event out of range, a volume above 15, a channel flag other
    // than 0 or 1, a command byte naming no channel) is refused with a log
    // line and gives the empty tune (with the priority and default mask).
    static ZMultiSynthTune& LoadTune(ZMultiSynthTune& tune, const char* fileName, i32 priority, u8 defaultMask);
    // The same from bytes in memory; false (and the empty tune) when refused.
    // The name only labels the log line.
    static bool ReadTune(ZMultiSynthTune& tune, const u8* data, u32 size, i32 priority, u8 defaultMask,
                         const char* name);

    // The engine's empty hashed string (of ""): the name of the empty tune.
    static ZHashedString EmptyName();
    // The empty hashed string or the null one: a tune without a name.
    static bool IsEmptyName(ZHashedString name);

    // When the name is not empty and a tune of that name plays, nothing;
    // otherwise starts a copy of the tune.
    void PlayTune(const ZMultiSynthTune& tune, ZHashedString name, u32 volumeClass, bool exclusive);
    void StopTune(ZHashedString name);
    bool IsTunePlaying(ZHashedString name) const;
    // Stops every tune, then plays the empty tune.
    void StopAllTunes();
    void GetPlayingTunes(ZArray<ZTuneInstance>& out) const;

    // The reverb word: bits 20..29 high delay (ms), 12..19 low delay (ms),
    // 8..11 dry (/15), 4..7 wet (/15), 0..3 attenuation speed. Ignored
    // when either of the top two bits is set; 0 turns the reverb off.
    void SetReverbWord(u32 word);
    // Replaces the lines: from the high delay down by the golden ratio while
    // not below the low delay (a low delay of 0 stands for one sample).
    void SetReverb(u32 highDelayMs, u32 lowDelayMs, f32 dry, f32 wet, f32 attenuation);
    u32 GetReverbLineCount() const { return reverbLines.Count(); }
    u32 GetReverbLineLength(u32 index) const { return reverbLines[index]->length; }
    const ZReverbLine& GetReverbLine(u32 index) const { return *reverbLines[index]; }

    // One update pass against a streaming buffer of the ring's size: the
    // play and write cursors as read now and the write position of the last
    // pass (byte offsets). When there is enough to write, renders and
    // converts, and answers true with the region [start, start + bytes)
    // (it may wrap) whose ring bytes the caller copies into the buffer.
    bool UpdatePass(u32 playCursor, u32 writeCursor, u32 writePosition, u32* start, u32* bytes);

    // Renders the next count samples straight into out: tunes ended earlier
    // are removed first, every sample is final (no lookahead).
    void Render(i16* out, u32 count);

    // One sample of one tune into a mixing record.
    void StepInstance(ZTuneInstance& instance, ZMixRecord& record, u32 muteMask);
    // StepInstance over count consecutive records.
    void StepRun(ZTuneInstance& instance, ZMixRecord* records, u32 count, u32 muteMask);
    // Every tune's samples from its render position up to the play cursor or
    // writeCursor + n.
    void RenderTunes(u32 playCursor, u32 writeCursor, u32 n);

    const i16* GetRing() const { return ring; }
    u32 GetBufferBytes() const { return samples * 2; }
    u16 GetNoiseRegister() const { return noiseRegister; }
    u32 GetTuneCount() const { return instances.Count(); }
    const ZTuneInstance& GetTune(u32 index) const { return instances[index]; }

    // The sample of a mix value r: -32768 - trunc((r + 1) * 0.5 * -65535),
    // clamped to 16 bits.
    static i16 ToSample(f32 r);

    ZMultiSynthSettings settings;

private:
    void SortInstances();
    u32 MuteMaskFor(u32 index) const;
    void ApplyEvents(ZTuneInstance& instance);
    void ClearReverb();
    // Passes the block of mix values through the reverb lines in place,
    // with the committed or the preview state.
    void PassReverb(f32* x, u32 count, bool preview);

    ZArray<ZTuneInstance> instances;
    f32 pitch[216];
    f32 drumRate[47];
    f32 drumLevel[47];
    u16 noiseRegister = 1;
    u32 samples;  // ring length in samples
    ZMixRecord* records;
    i16* ring;
    u32 committedPosition = 0;  // sample index
    ZArray<ZReverbLine*> reverbLines;
};
